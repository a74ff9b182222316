// The status bar's texts: the value ranges and the pointer readout.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/raster/grid.h"
#include "core/raster/grid_geometry.h"
#include "core/text/number_format.h"  // the numbers its texts are made of

namespace qm {

// "H Range: " / "Z Range: " followed by "%5.2f   %5.2f".
std::string RangeText(std::string_view prefix, float lo, float hi);

struct ReadoutInput {
  int32_t ZoomSixteenths = 16;
  double CellSize = 0.0;  // dx: map units across one cell
  double XllCorner = 0.0;
  double YllCorner = 0.0;
  int32_t GridCols = -1;
  int32_t GridRows = -1;
  const Grid* H = nullptr;    // the current frame's grid, or none
  const Grid* Dem = nullptr;  // the terrain, or none
  double CellHeight = 0.0;    // dy: map units down one cell; 0: square cells
  // Cells equal to their file's NODATA read "no data"; NaN equals no cell.
  float HNoData = std::numeric_limits<float>::quiet_NaN();
  float DemNoData = std::numeric_limits<float>::quiet_NaN();
  // The cells the terrain lies under; none: wherever Dem has a cell.
  std::optional<CellWindow> DemCover = std::nullopt;
};

struct Readout {
  std::string File;   // panel 2
  std::string Map;    // panel 3
  std::string Value;  // panel 4
  int32_t Col = -1;   // the cell named in panel 2
  int32_t Row = -1;
};

// The map point panel 3 names for a position on the view: the north-west
// corner of the cell under it, from the column and row before limiting.
MapPoint PointerMapPoint(const ReadoutInput& in, int32_t x, int32_t y);
// The decimals panel 3 shows for cells `step` map units apart: at least one,
// and enough that neighbouring cells never print alike (degrees included).
int MapDecimals(double step);

// Longitude and latitude under the pointer, when the grid names its
// coordinate system.
struct GeoReadout {
  double Lon = 0.0;
  double Lat = 0.0;
  std::string Text;  // "Lon 12.49231 Lat 41.89021"
};

// "Lon 12.49231 Lat 41.89021": degrees to five decimals (about a metre).
std::string LonLatText(double lon, double lat);

// The pointer readout for a position on the view in screen pixels. With
// nothing loaded, or no cell of the frame under the position, all three
// texts are empty: a clamped edge cell would read as the one under the
// pointer.
Readout PointerReadout(const ReadoutInput& in, int32_t x, int32_t y);

}  // namespace qm
