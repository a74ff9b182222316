// ANUGA's .sww: a NetCDF of node x and y (from the file's xllcorner and
// yllcorner), triangles in `volumes`, `elevation` (once, or per step) and
// `stage` per step at the nodes. Depth is stage - elevation.
#pragma once

#include "core/meshfiles/mesh_format.h"

namespace qm {

class SwwFormat : public MeshFormat {
 public:
  bool Reads(const std::string& path, std::string_view start) const override;
  MeshLayout ReadLayout(const std::string& path, const std::string& name) const override;
  MeshStep ReadDepth(const std::string& path, const std::string& name, const MeshLayout& layout,
                     int32_t step) const override;
  std::array<std::vector<float>, 2> ReadVelocity(const std::string& path, const std::string& name,
                                                 const MeshLayout& layout,
                                                 int32_t step) const override;
};

}  // namespace qm
