// H and Z along a line drawn on the map: the profile.
//
// Sampling rule: a line of map length L from A to B is cut into
// n = ceil(L / s) equal steps, s the smaller of the cells' width and height, or when fewer
// ceil(|dx| / width) + ceil(|dy| / height), the columns and rows crossed (A = B gives n = 0 and
// a single sample), so samples lie at most one cell apart and include both ends.
// Sample i lies at A + (B - A) * i / n, at distance L * i / n from A, and
// takes the cell that holds it: the cell's west and north edges belong to it,
// and the grid's east and south edges belong to the last column and row.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/flood/hydrograph.h"
#include "core/raster/grid_file.h"
#include "core/raster/grid_geometry.h"

namespace qm {

class FrameCells;
class Grid;

// Whether `p` lies on the grid of `georef` (its edges included).
bool OnGrid(const GridHeader& georef, MapPoint p);
// The cell that holds `p` (see the sampling rule); `p` must lie on the grid.
CellIndex CellAt(const GridHeader& georef, MapPoint p);
// The map position of a point of the view, which shows zoomSixteenths / 16
// screen pixels per cell with cell (0, 0) at the top-left corner.
MapPoint ViewToMap(const GridHeader& georef, int32_t zoomSixteenths, double x, double y);

struct ViewPoint {
  double x = 0.0;
  double y = 0.0;
};
// The point of the view that shows `p`: ViewToMap undone.
ViewPoint MapToView(const GridHeader& georef, int32_t zoomSixteenths, MapPoint p);
// `p`, or the nearest point on the grid's edge when it lies beyond.
MapPoint OntoGrid(const GridHeader& georef, MapPoint p);

struct ProfileSample {
  double distance = 0.0;  // from the start, in map units
  CellIndex cell;
  float h = 0.0f;                                         // NaN for no data
  float z = 0.0f;                                         // NaN without a terrain cell there
  float speed = std::numeric_limits<float>::quiet_NaN();  // where the frame has velocity
};

// The samples of the line from `a` to `b`, both on the grid, without values.
std::vector<ProfileSample> ProfileCells(const GridHeader& georef, MapPoint a, MapPoint b);
// The samples with H of frame k and Z of `dem` (may be null; `demNoData` is
// its file's no-data cell value), matched by column and row as the readout
// matches them.
std::vector<ProfileSample> ProfileAlong(const GridHeader& georef, MapPoint a, MapPoint b,
                                        const FrameCells& frames, int32_t k, const Grid* dem,
                                        std::optional<float> demNoData);

// Each sample's speed from the frame's velocity `vx`, `vy` (NaN where
// none), grids of the frames' size.
void AddProfileSpeed(std::vector<ProfileSample>& samples, const Grid& vx, const Grid& vy);

// "distance,col,row,h,z" and one line per sample; empty fields for no data.
// `withSpeed` adds a "speed" column.
std::string ProfileCsv(const std::vector<ProfileSample>& samples, bool withSpeed = false);

}  // namespace qm
