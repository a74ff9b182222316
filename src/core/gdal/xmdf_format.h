// XMDF datasets (HDF5) on a .2dm mesh, as TUFLOW and SMS write them: groups
// of type "DATASET SCALAR" or "DATASET VECTOR" holding Times, Values (per
// step, one per node, or two for a vector) and, optionally, Active (per
// step, one flag per element). The depth is the dataset named Depth, else a
// water level less the nodes' elevations of the .2dm; the maxima and minima
// over the run that TUFLOW writes beside them are not steps.
#pragma once

#include "core/meshfiles/mesh_format.h"

namespace qm {

class XmdfFormat : public MeshFormat {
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
