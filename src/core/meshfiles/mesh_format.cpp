#include "core/meshfiles/mesh_format.h"

#include "core/raster/grid_file.h"

namespace qm {

bool NameEnds(const std::string& path, std::string_view end) {
  if (path.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i) {
    const char a = path[path.size() - end.size() + i];
    const char lower = a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a;
    if (lower != end[i]) return false;
  }
  return true;
}

std::array<std::vector<float>, 2> MeshFormat::ReadVelocity(const std::string&,
                                                           const std::string& name,
                                                           const MeshLayout&, int32_t) const {
  throw GridError(name + " holds no velocity");
}

std::string MeshFormat::ElementName(const MeshLayout&, int32_t face) const {
  return "element " + std::to_string(static_cast<int64_t>(face) + 1);
}

bool NetCdfStart(std::string_view start) {
  return start.starts_with("CDF\x01") || start.starts_with("CDF\x02") ||
         start.starts_with("CDF\x05") || Hdf5Start(start);
}

bool Hdf5Start(std::string_view start) {
  return start.starts_with("\x89HDF\r\n\x1a\n");
}

}  // namespace qm
