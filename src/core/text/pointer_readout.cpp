#include <cmath>

#include "core/raster/float_rounding.h"
#include "core/text/number_format.h"
#include "core/text/status_text.h"

namespace qm {
namespace {

// The lower bound first, so an empty axis ends at -1.
int64_t Limit(int64_t v, int32_t count) {
  if (v < 0) v = 0;
  if (v > int64_t{count} - 1) v = int64_t{count} - 1;
  return v;
}

std::string ValuePart(const char* label, const Grid* grid, int64_t row, int64_t col) {
  const auto r = static_cast<int32_t>(row);
  const auto c = static_cast<int32_t>(col);
  if (!grid || !grid->Covers(r, c)) return {};
  return label + FormatFixed(grid->At(r, c), 7, 3);
}

}  // namespace

std::string LonLatText(double lon, double lat) {
  return "Lon " + FormatFixed(lon, 0, 5) + " Lat " + FormatFixed(lat, 0, 5);
}

PointerMap PointerMapPoint(const ReadoutInput& in, int32_t x, int32_t y) {
  if (in.ZoomSixteenths < 1) return {};
  const int64_t col = int64_t{x} * 16 / in.ZoomSixteenths;
  const int64_t row = int64_t{y} * 16 / in.ZoomSixteenths;
  // The north-west corner of the cell, from col and row before limiting.
  const long double across = in.CellSize;
  const long double down = in.CellHeight != 0 ? in.CellHeight : in.CellSize;
  return {RoundToFloat(static_cast<long double>(col) * across + in.XllCorner),
          RoundToFloat((static_cast<long double>(in.GridRows) * down + in.YllCorner) -
                       static_cast<long double>(row) * down)};
}

Readout PointerReadout(const ReadoutInput& in, int32_t x, int32_t y) {
  const bool nothingLoaded = !in.H && !in.Dem && (in.GridCols < 1 || in.GridRows < 1);
  if (nothingLoaded || in.ZoomSixteenths < 1) return {};
  const int64_t col = int64_t{x} * 16 / in.ZoomSixteenths;
  const int64_t row = int64_t{y} * 16 / in.ZoomSixteenths;
  const PointerMap map = PointerMapPoint(in, x, y);
  const int64_t c = Limit(col, in.GridCols);
  const int64_t r = Limit(row, in.GridRows);
  Readout out;
  out.File = "File: " + FormatInt(c, 4) + " " + FormatInt(r, 4);
  out.Map = "Map: " + FormatFixed(map.X, 10, 1) + " " + FormatFixed(map.Y, 10, 1);
  out.Value = ValuePart("H: ", in.H, r, c) + ValuePart("  Z: ", in.Dem, r, c);
  out.Col = static_cast<int32_t>(c);
  out.Row = static_cast<int32_t>(r);
  return out;
}

}  // namespace qm
