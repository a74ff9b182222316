#include "core/flood/profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/flood/csv_text.h"
#include "core/flood/frame_cells.h"
#include "core/raster/grid.h"
#include "core/raster/no_data.h"
#include "core/raster/quantity.h"

namespace qm {
namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

}  // namespace

bool OnGrid(const GridHeader& g, MapPoint p) {
  return GridGeometry::Of(g).Holds(p);
}

CellIndex CellAt(const GridHeader& g, MapPoint p) {
  return GridGeometry::Of(g).CellAt(p);
}

MapPoint ViewToMap(const GridHeader& g, int32_t zoomSixteenths, double x, double y) {
  const double cellsPerPixel = 16.0 / zoomSixteenths;
  return GridGeometry::Of(g).MapAt({x * cellsPerPixel, y * cellsPerPixel});
}

ViewPoint MapToView(const GridHeader& g, int32_t zoomSixteenths, MapPoint p) {
  const double pixelsPerCell = zoomSixteenths / 16.0;
  const CellPoint c = GridGeometry::Of(g).CellsAt(p);
  return {c.col * pixelsPerCell, c.row * pixelsPerCell};
}

MapPoint OntoGrid(const GridHeader& g, MapPoint p) {
  const GridGeometry geo = GridGeometry::Of(g);
  return {std::clamp(p.x, geo.west, geo.East()), std::clamp(p.y, geo.south, geo.North())};
}

std::vector<ProfileSample> ProfileCells(const GridHeader& g, MapPoint a, MapPoint b) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // At most one cell apart, across or down.
  const GridGeometry geo = GridGeometry::Of(g);
  const double step = std::min(geo.dx, geo.dy);
  // No more than the columns and rows crossed: cells far wider than tall
  // would otherwise ask for a step per cell height all along the width.
  const double crossed =
      std::ceil(std::fabs(b.x - a.x) / geo.dx) + std::ceil(std::fabs(b.y - a.y) / geo.dy);
  const auto steps = static_cast<int64_t>(std::min(std::ceil(length / step), crossed));
  std::vector<ProfileSample> samples;
  samples.reserve(static_cast<std::size_t>(steps + 1));
  for (int64_t i = 0; i <= steps; ++i) {
    const double t = steps == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(steps);
    const MapPoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    samples.push_back({length * t, geo.CellAt(p), kNone, kNone});
  }
  return samples;
}

std::vector<ProfileSample> ProfileAlong(const GridHeader& g, MapPoint a, MapPoint b,
                                        const FrameCells& frames, int32_t k, const Grid* dem,
                                        std::optional<float> demNoData) {
  std::vector<ProfileSample> samples = ProfileCells(g, a, b);
  for (ProfileSample& s : samples) {
    s.h = ValueAt(frames, k,
                  static_cast<std::size_t>(s.cell.row) * static_cast<std::size_t>(g.Cols) +
                      static_cast<std::size_t>(s.cell.col));
    if (dem && dem->Covers(s.cell.row, s.cell.col)) {
      const float z = dem->At(s.cell.row, s.cell.col);
      if (HasData(z, demNoData)) s.z = z;
    }
  }
  return samples;
}

void AddProfileSpeed(std::vector<ProfileSample>& samples, const Grid& vx, const Grid& vy) {
  for (ProfileSample& s : samples) {
    const bool inside = vx.Covers(s.cell.row, s.cell.col) && vy.Covers(s.cell.row, s.cell.col);
    s.speed =
        inside ? SpeedOf(vx.At(s.cell.row, s.cell.col), vy.At(s.cell.row, s.cell.col), kNone, kNone)
               : kNone;
  }
}

std::string ProfileCsv(const std::vector<ProfileSample>& samples, bool withSpeed) {
  std::string out = withSpeed ? "distance,col,row,h,z,speed\n" : "distance,col,row,h,z\n";
  for (const ProfileSample& s : samples) {
    out += CsvNumber(s.distance) + "," + std::to_string(s.cell.col) + "," +
           std::to_string(s.cell.row) + "," + CsvNumber(s.h) + "," + CsvNumber(s.z);
    if (withSpeed) {  // appended piece by piece: GCC 12 at -O3 warns falsely of "," + a temporary
      out += ',';
      out += CsvNumber(s.speed);
    }
    out += "\n";
  }
  return out;
}

}  // namespace qm
