#include "core/sources/remote_runs.h"

#include "core/platform/remote_path.h"
#include "core/raster/grid_file.h"
#include "core/sources/gdal_on_demand.h"

namespace qm {

namespace {

// Only '*': an address's '?' starts its query.
bool HasPattern(std::string_view text) {
  return text.find('*') != std::string_view::npos;
}

void AddMatches(const std::string& path, std::vector<std::string>& out) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash + 1);
  const std::string pattern = path.substr(slash + 1);
  if (HasPattern(folder))
    throw GridError(DisplayName(path) + ": only the file name may hold a pattern, not its folders");
  const std::size_t before = out.size();
  for (const std::string& name : ListRemoteFolder(folder))
    if (NameMatches(pattern, name)) out.push_back(folder + name);
  if (out.size() == before)
    throw GridError(DisplayName(path) + ": no file of the folder matches " + pattern);
}

}  // namespace

std::vector<std::string> ResolveLocations(const std::vector<std::string>& given) {
  std::vector<std::string> out;
  for (const std::string& location : given) {
    std::string path = GdalPathOf(location);
    if (IsRemotePath(path) && HasPattern(path)) {
      AddMatches(path, out);
    } else {
      out.push_back(std::move(path));
    }
  }
  return out;
}

}  // namespace qm
