// HEC-RAS 2D results in a plan's HDF5 file (".p01.hdf"): every 2D flow area
// of `Geometry/2D Flow Areas` (its face points, and its cells as polygons of
// up to 8 face points, in order round the cell) with the time series of its
// cells' `Depth`, or of `Water Surface` less the cells' minimum elevation,
// from the unsteady output, at the output's time stamps. The areas are
// drawn as one mesh, each cell a constant value. Cells of fewer than three
// face points are the boundary's virtual cells, which have no area.
#pragma once

#include <optional>

#include "core/meshfiles/mesh_format.h"

namespace qm {

class HecRasFormat : public MeshFormat {
 public:
  bool Reads(const std::string& path, std::string_view start) const override;
  MeshLayout ReadLayout(const std::string& path, const std::string& name) const override;
  MeshStep ReadDepth(const std::string& path, const std::string& name, const MeshLayout& layout,
                     int32_t step) const override;
  // "cell 11 of Main": the cell's number in its area, from 0, as HEC-RAS counts.
  std::string ElementName(const MeshLayout& layout, int32_t face) const override;
};

// A time stamp of HEC's ("02JAN2024 06:30:00", where "24:00:00" ends the
// day) as seconds since 1970; none for another text.
std::optional<double> HecTimeStamp(const std::string& text);

}  // namespace qm
