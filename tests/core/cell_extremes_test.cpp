/*
 * Checks that GatherExtremes, fed a row of cells piece by piece, ends with the same value range
 * and wet extent as ScanGridRange and ScanWetCells find over the whole grid. One CellExtremes is
 * carried from piece to piece and does the merging. Both ways take their NODATA from the same
 * header, and the bounds are compared as bits.
 */
#include "core/raster/cell_extremes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "core/raster/no_data.h"
#include "core/raster/value_range.h"
#include "core/render/colouring_check.h"

namespace qm {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// With == the two zeros would pass as equal and a NaN would differ from itself; the bytes settle
// both.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

Grid Row(const std::vector<float>& cells) {
  Grid g(static_cast<int32_t>(cells.size()), 1);
  for (std::size_t i = 0; i < cells.size(); ++i) g.Data()[i] = cells[i];
  return g;
}

// Gathering in pieces of any size, merged in order, gives the scans' result
// bit for bit: the sign of a zero bound is that of the first zero cell that
// counts, also when the zeros fall in different lanes of a vector.
TEST(GatherExtremes, EqualsTheRangeAndWetScans) {
  std::vector<float> many;
  // 37 and 101 share no factor, so the values run through all steps of 0.25 from -12.5 to 12.5.
  // The lowest, -12.5, falls at i = 0, 101 and 202, so the case with that NODATA loses its first
  // and last cells and its minimum moves to -12.25.
  for (int i = 0; i < 203; ++i) many.push_back(static_cast<float>((i * 37) % 101 - 50) * 0.25f);
  struct Case {
    const char* name;
    std::vector<float> cells;
    std::optional<float> noData;
  };
  const std::vector<Case> cases = {
      {"-0 in lane 1 before 0 in lane 0", {1, -0.0f, 2, 3, 0, 5, 6, 7, 8}, std::nullopt},
      {"0 before -0, maximum", {-1, 0, -2, -3, -0.0f, -5, -6, -7}, std::nullopt},
      {"zeros only", {0, -0.0f, 0, -0.0f, -0.0f, 0, 0, 0}, std::nullopt},
      {"NODATA 0 leaves out both zeros", {-0.0f, 0, 1, 2, 0, -0.0f, 3, 4, 5}, 0.0f},
      {"non-finite and NODATA", {kInf, 2, -kInf, kNaN, -9999, 0.5f, 9999, kNaN, 1}, -9999.0f},
      {"beyond 1e20", {3e20f, 4e20f, -2e20f, 1e20f, -1e20f, 5e20f, 1e20f, 6e20f}, std::nullopt},
      {"many", many, std::nullopt},
      {"many, a NODATA among them", many, -12.5f},
      {"none", {}, std::nullopt},
  };
  // At 0.001 zeros are dry; at -1 they are wet, so the sign of a zero bound is tested in the wet
  // extent too.
  for (const float threshold : {0.001f, -1.0f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", threshold " + std::to_string(threshold));
      const Grid g = Row(c.cells);
      GridHeader header;
      header.HasNoData = c.noData.has_value();
      header.NoData = c.noData.value_or(0.0f);
      ValueRange range;
      ScanGridRange(g, header, range);
      const WetExtent wet = ScanWetCells(g, threshold, ColouringNoData(header));
      const ExtremesRule rule{NoDataCell(header), threshold};
      // Odd sizes shift cells into other vector lanes; 64 splits the 203 cells into 64, 64, 64 and
      // 11; the last size takes the row in one call.
      for (std::size_t piece :
           {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{64}, c.cells.size() + 1}) {
        // For the row without cells nothing is gathered, so a fresh CellExtremes must already
        // equal the scans of an empty grid.
        CellExtremes e;
        for (std::size_t at = 0; at < c.cells.size(); at += piece)
          GatherExtremes(g.Data() + at, std::min(piece, c.cells.size() - at), rule, e);
        EXPECT_TRUE(SameBits(range.Min, e.Range.Min)) << piece << ": " << e.Range.Min;
        EXPECT_TRUE(SameBits(range.Max, e.Range.Max)) << piece << ": " << e.Range.Max;
        EXPECT_TRUE(SameBits(wet.Min, e.Wet.Min)) << piece << ": " << e.Wet.Min;
        EXPECT_TRUE(SameBits(wet.Max, e.Wet.Max)) << piece << ": " << e.Wet.Max;
        EXPECT_EQ(wet.AnyWet, e.Wet.AnyWet);
        EXPECT_EQ(wet.AnyDry, e.Wet.AnyDry);
      }
    }
  }
}

}  // namespace
}  // namespace qm
