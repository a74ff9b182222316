#include <algorithm>
#include <cmath>

#include "core/text/number_format.h"
#include "core/text/status_text.h"

namespace qm {
namespace {

// "no data" fills the number's field of 7 exactly.
std::string ValuePart(const char* label, const Grid* grid, float noData, int32_t row, int32_t col) {
  if (!grid || !grid->Covers(row, col)) return {};
  const float v = grid->At(row, col);
  return label + (v == noData ? std::string("no data") : FormatFixed(v, 7, 3));
}

GridGeometry GeometryOf(const ReadoutInput& in) {
  return {in.GridCols,  in.GridRows, in.XllCorner,
          in.YllCorner, in.CellSize, in.CellHeight != 0 ? in.CellHeight : in.CellSize};
}

}  // namespace

std::string LonLatText(double lon, double lat) {
  return "Lon " + FormatFixed(lon, 0, 5) + " Lat " + FormatFixed(lat, 0, 5);
}

MapPoint PointerMapPoint(const ReadoutInput& in, int32_t x, int32_t y) {
  if (in.ZoomSixteenths < 1) return {};
  const int64_t col = int64_t{x} * 16 / in.ZoomSixteenths;
  const int64_t row = int64_t{y} * 16 / in.ZoomSixteenths;
  return GeometryOf(in).MapAt({static_cast<double>(col), static_cast<double>(row)});
}

int MapDecimals(double step) {
  // The last printed digit at most a tenth of a step: neighbours then differ
  // by ten of its units, and a corner of 0.25 m cells prints exactly.
  static constexpr double kUnits[] = {1e-1, 1e-2, 1e-3, 1e-4,  1e-5,  1e-6,
                                      1e-7, 1e-8, 1e-9, 1e-10, 1e-11, 1e-12};
  const double tenth = std::fabs(step) / 10 * (1 + 1e-9);  // 1 m is one decimal
  if (!(tenth > 0) || !std::isfinite(tenth)) return 1;
  int decimals = 1;
  for (const double unit : kUnits) {
    if (unit <= tenth) break;
    ++decimals;
  }
  return std::min(decimals, 12);
}

Readout PointerReadout(const ReadoutInput& in, int32_t x, int32_t y) {
  if (in.ZoomSixteenths < 1 || x < 0 || y < 0) return {};
  const int64_t col = int64_t{x} * 16 / in.ZoomSixteenths;
  const int64_t row = int64_t{y} * 16 / in.ZoomSixteenths;
  if (col >= in.GridCols || row >= in.GridRows) return {};
  const MapPoint map = PointerMapPoint(in, x, y);
  const auto c = static_cast<int32_t>(col);
  const auto r = static_cast<int32_t>(row);
  Readout out;
  out.File = "File: " + FormatInt(c, 4) + " " + FormatInt(r, 4);
  const GridGeometry g = GeometryOf(in);
  const int decimals = MapDecimals(std::min(g.dx, g.dy));
  out.Map = "Map: " + FormatFixed(map.x, 10, decimals) + " " + FormatFixed(map.y, 10, decimals);
  const bool underTerrain = !in.DemCover || in.DemCover->Holds(r, c);
  out.Value = ValuePart("H: ", in.H, in.HNoData, r, c) +
              ValuePart("  Z: ", underTerrain ? in.Dem : nullptr, in.DemNoData, r, c);
  out.Col = c;
  out.Row = r;
  return out;
}

}  // namespace qm
