// UGRID NetCDF: a 2D mesh topology's nodes and face-node connectivity (with
// its fill value and start index), and water depth on its nodes or faces per
// CF time step: a `waterdepth` variable, or water level - bed level.
#pragma once

#include "core/meshfiles/mesh_format.h"

namespace qm {

class UgridFormat : public MeshFormat {
 public:
  bool Reads(const std::string& path, std::string_view start) const override;
  MeshLayout ReadLayout(const std::string& path, const std::string& name) const override;
  MeshStep ReadDepth(const std::string& path, const std::string& name, const MeshLayout& layout,
                     int32_t step) const override;
  std::array<std::vector<float>, 2> ReadVelocity(const std::string& path, const std::string& name,
                                                 const MeshLayout& layout,
                                                 int32_t step) const override;
};

// Whether a NetCDF file holds a UGRID 2D mesh topology.
bool HoldsUgridMesh(const std::string& path);

}  // namespace qm
