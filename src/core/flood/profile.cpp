#include "core/flood/profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/flood/csv_text.h"
#include "core/flood/frame_cells.h"
#include "core/raster/grid.h"
#include "core/raster/no_data.h"

namespace qm {
namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// Cells are CellSize across and CellHeightOf down.
double Height(const GridHeader& g) {
  return static_cast<double>(CellHeightOf(g));
}

double Top(const GridHeader& g) {
  return static_cast<double>(g.YllCorner) + static_cast<double>(g.Rows) * Height(g);
}

int32_t Index(double cells, int32_t count) {
  return static_cast<int32_t>(std::clamp(std::floor(cells), 0.0, static_cast<double>(count - 1)));
}

}  // namespace

bool OnGrid(const GridHeader& g, MapPoint p) {
  const double west = g.XllCorner;
  const double east = west + static_cast<double>(g.Cols) * static_cast<double>(g.CellSize);
  const double south = g.YllCorner;
  return g.Cols > 0 && g.Rows > 0 && p.x >= west && p.x <= east && p.y >= south && p.y <= Top(g);
}

CellIndex CellAt(const GridHeader& g, MapPoint p) {
  const double size = g.CellSize;
  return {Index((p.x - static_cast<double>(g.XllCorner)) / size, g.Cols),
          Index((Top(g) - p.y) / Height(g), g.Rows)};
}

MapPoint ViewToMap(const GridHeader& g, int32_t zoomSixteenths, double x, double y) {
  const double cellsPerPixel = 16.0 / zoomSixteenths;
  const double size = g.CellSize;
  return {static_cast<double>(g.XllCorner) + x * cellsPerPixel * size,
          Top(g) - y * cellsPerPixel * Height(g)};
}

ViewPoint MapToView(const GridHeader& g, int32_t zoomSixteenths, MapPoint p) {
  const double pixelsPerCell = zoomSixteenths / 16.0;
  return {
      (p.x - static_cast<double>(g.XllCorner)) / static_cast<double>(g.CellSize) * pixelsPerCell,
      (Top(g) - p.y) / Height(g) * pixelsPerCell};
}

MapPoint OntoGrid(const GridHeader& g, MapPoint p) {
  const double west = g.XllCorner;
  const double east = west + static_cast<double>(g.Cols) * static_cast<double>(g.CellSize);
  const double south = g.YllCorner;
  return {std::clamp(p.x, west, east), std::clamp(p.y, south, Top(g))};
}

std::vector<ProfileSample> ProfileCells(const GridHeader& g, MapPoint a, MapPoint b) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // At most one cell apart, across or down.
  const double step = std::min(static_cast<double>(g.CellSize), Height(g));
  const auto steps = static_cast<int64_t>(std::ceil(length / step));
  std::vector<ProfileSample> samples;
  samples.reserve(static_cast<std::size_t>(steps + 1));
  for (int64_t i = 0; i <= steps; ++i) {
    const double t = steps == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(steps);
    const MapPoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    samples.push_back({length * t, CellAt(g, p), kNone, kNone});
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

std::string ProfileCsv(const std::vector<ProfileSample>& samples) {
  std::string out = "distance,col,row,h,z\n";
  for (const ProfileSample& s : samples) {
    out += CsvNumber(s.distance) + "," + std::to_string(s.cell.col) + "," +
           std::to_string(s.cell.row) + "," + CsvNumber(s.h) + "," + CsvNumber(s.z) + "\n";
  }
  return out;
}

}  // namespace qm
