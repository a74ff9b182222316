// SMS's text mesh and datasets: a .2dm mesh (ND nodes, E3T and E4Q elements)
// and an ASCII .dat of scalar or vector values at its nodes per time step, as
// TUFLOW and SMS write them. A .dat's mesh is the .2dm beside it whose name
// is the longest start of the .dat's ("run.2dm" for "run_d.dat"). A .2dm
// opened alone is one step: the nodes' elevations.
#pragma once

#include "core/meshfiles/mesh_format.h"

namespace qm {

class SmsFormat : public MeshFormat {
 public:
  bool Reads(const std::string& path, std::string_view start) const override;
  MeshLayout ReadLayout(const std::string& path, const std::string& name) const override;
  MeshStep ReadDepth(const std::string& path, const std::string& name, const MeshLayout& layout,
                     int32_t step) const override;
  std::array<std::vector<float>, 2> ReadVelocity(const std::string& path, const std::string& name,
                                                 const MeshLayout& layout,
                                                 int32_t step) const override;
};

// The mesh of a .2dm and its nodes' elevations. Throws GridError naming the file.
MeshLayout ReadTwoDm(const std::string& path, const std::string& name);

// The .2dm a dataset of `path` belongs to; throws GridError when there is none.
std::string MeshOfDataset(const std::string& path, const std::string& name);

}  // namespace qm
