// The flood maps against a plain computation written here, cell by cell and
// frame by frame, on frames with NODATA, NaN, infinities, never-wet and
// always-wet cells, and through every way the frames can be handed over.
#include "core/flood/flood_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "core/flood/frame_cells.h"
#include "core/raster/no_data.h"
#include "core/sequence/workspace.h"
#include "core/work/thread_pool.h"
#include "follow_test_support.h"
#include "grid_of.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kWet = 0.001f;

struct Frames {
  int32_t cols = 0;
  int32_t rows = 0;
  std::vector<Grid> grids;
  std::vector<std::optional<float>> noData;

  GridFrames Cells() const {
    std::vector<const Grid*> pointers;
    for (const Grid& g : grids) pointers.push_back(&g);
    return GridFrames(pointers, noData);
  }
  GridHeader Georef() const {
    GridHeader h;
    h.Cols = cols;
    h.Rows = rows;
    h.XllCorner = 500.0f;
    h.YllCorner = 1000.0f;
    h.CellSize = 2.0f;
    return h;
  }
};

using testing::GridOf;

// The maps as a reader of the definitions would compute them: one cell at a
// time, through every frame in order.
struct Expected {
  std::vector<float> max, arrival, duration;
};

Expected Reference(const Frames& f) {
  const std::size_t cells = static_cast<std::size_t>(f.cols) * static_cast<std::size_t>(f.rows);
  Expected e{std::vector<float>(cells, kNaN), std::vector<float>(cells, kNaN),
             std::vector<float>(cells, kNaN)};
  for (std::size_t i = 0; i < cells; ++i) {
    bool anyData = false;
    float max = 0.0f;
    int wetFrames = 0;
    for (std::size_t k = 0; k < f.grids.size(); ++k) {
      const float h = f.grids[k].Data()[i];
      const bool noData =
          std::isnan(h) || std::isinf(h) || (f.noData[k].has_value() && h == *f.noData[k]);
      if (noData) continue;
      max = anyData ? std::max(max, h) : h;
      anyData = true;
      if (h > kWet) {
        if (wetFrames == 0) e.arrival[i] = static_cast<float>(k + 1);  // numbered from 1
        ++wetFrames;
      }
    }
    if (anyData) {
      e.max[i] = max;
      e.duration[i] = static_cast<float>(wetFrames);
    }
  }
  return e;
}

void ExpectCells(const Grid& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.CellCount(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const float g = got.Data()[i];
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(g)) << what << " cell " << i << ": " << g;
    } else {
      EXPECT_EQ(std::bit_cast<uint32_t>(g), std::bit_cast<uint32_t>(want[i]))
          << what << " cell " << i << ": " << g << " instead of " << want[i];
    }
  }
}

void ExpectMaps(const FloodMaps& maps, const Frames& f) {
  const Expected e = Reference(f);
  ExpectCells(maps.maxDepth, e.max, "maximum depth");
  ExpectCells(maps.arrival, e.arrival, "arrival");
  ExpectCells(maps.duration, e.duration, "duration");
  EXPECT_EQ(maps.frameCount, static_cast<int32_t>(f.grids.size()));
}

// One 4 x 3 case per cell kind: row 0 NODATA and NaN, row 1 never and always
// wet, row 2 wet once, late, at the threshold and negative depth.
Frames SmallFrames() {
  Frames f{4, 3, {}, {}};
  const float nd = -9999.0f;
  f.grids.push_back(
      GridOf(4, 3, {nd, kNaN, nd, 0.5f, 0.0f, 0.3f, 0.001f, -0.5f, 0.0f, 0.0f, 0.001f, nd}));
  f.grids.push_back(
      GridOf(4, 3, {nd, kNaN, kInf, nd, 0.0005f, 0.7f, 0.0f, -0.2f, 2.0f, 0.0f, 0.001f, -9999.0f}));
  f.grids.push_back(GridOf(4, 3,
                           {nd, kNaN, 0.2f, 0.1f, 0.0f, 0.1f, 0.001f, -0.7f, 0.0f, 0.4f,
                            std::nextafter(0.001f, 1.0f), nd}));
  f.noData = {nd, nd, nd};
  return f;
}

TEST(FloodMaps, MatchThePlainComputationForEveryKindOfCell) {
  const Frames f = SmallFrames();
  const FloodMaps maps = ComputeFloodMaps(f.Cells(), f.Georef(), kWet);
  ExpectMaps(maps, f);
  // The cases the reference is trusted on, spelt out.
  EXPECT_TRUE(std::isnan(maps.maxDepth.At(0, 0)));  // NODATA in every frame
  EXPECT_TRUE(std::isnan(maps.duration.At(0, 1)));  // NaN in every frame
  EXPECT_EQ(maps.maxDepth.At(0, 2), 0.2f);          // NODATA, +inf, then data
  EXPECT_EQ(maps.arrival.At(0, 3), 1.0f);           // wet from the first frame
  EXPECT_TRUE(std::isnan(maps.arrival.At(1, 0)));   // never wet
  EXPECT_EQ(maps.duration.At(1, 0), 0.0f);
  EXPECT_EQ(maps.duration.At(1, 1), 3.0f);   // always wet
  EXPECT_EQ(maps.maxDepth.At(1, 3), -0.2f);  // depths below zero are data
  EXPECT_EQ(maps.arrival.At(2, 1), 3.0f);    // wet in the last frame only
  EXPECT_EQ(maps.duration.At(2, 2), 1.0f);   // 0.001 is dry, the next float wet
  EXPECT_EQ(maps.georef.Cols, 4);
  EXPECT_FALSE(maps.georef.HasNoData);
}

// Random frames of several sizes (across the block size, odd tails) with a
// NODATA value of their own per frame, from one thread and across a pool.
Frames RandomFrames(int32_t cols, int32_t rows, int frames, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> depth(-0.2f, 1.5f);
  std::uniform_int_distribution<int> kind(0, 19);
  Frames f{cols, rows, {}, {}};
  for (int k = 0; k < frames; ++k) {
    const float nd = k % 2 == 0 ? -9999.0f : -1.0f;
    std::vector<float> cells(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    for (float& c : cells) {
      switch (kind(gen)) {
        case 0:
          c = nd;
          break;
        case 1:
          c = kNaN;
          break;
        case 2:
          c = -kInf;
          break;
        case 3:
          c = kWet;
          break;
        case 4:
          c = 0.0f;
          break;
        default:
          c = depth(gen);
      }
    }
    f.grids.push_back(GridOf(cols, rows, cells));
    f.noData.push_back(k == 3 ? std::nullopt : std::optional<float>(nd));
  }
  return f;
}

TEST(FloodMaps, MatchThePlainComputationOnRandomFramesWithAndWithoutAPool) {
  ThreadPool pool(4);
  struct Case {
    int32_t cols, rows;
    int frames;
  };
  const Case cases[] = {{1, 1, 1}, {7, 3, 1}, {70, 61, 5}, {129, 64, 9}, {3, 1, 40}, {0, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows) + ", " +
                 std::to_string(c.frames) + " frames");
    const Frames f =
        RandomFrames(c.cols, c.rows, c.frames, static_cast<unsigned>(c.cols * 31 + c.frames));
    ExpectMaps(ComputeFloodMaps(f.Cells(), f.Georef(), kWet), f);
    ExpectMaps(ComputeFloodMaps(f.Cells(), f.Georef(), kWet, &pool), f);
  }
}

// A holder that hands the cells over in small uneven pieces, as a store that
// brings frames back piece by piece may.
class PieceFrames final : public FrameCells {
 public:
  explicit PieceFrames(const GridFrames& whole) : whole_(whole) {}
  int32_t FrameCount() const override { return whole_.FrameCount(); }
  std::size_t CellCount() const override { return whole_.CellCount(); }
  std::optional<float> NoData(int32_t k) const override { return whole_.NoData(k); }
  void Visit(int32_t k, std::size_t first, std::size_t count,
             const CellVisitor& visit) const override {
    std::size_t piece = 1;
    for (std::size_t done = 0; done < count; piece = piece % 7 + 2) {
      const std::size_t n = std::min(piece, count - done);
      whole_.Visit(k, first + done, n, visit);
      done += n;
    }
  }

 private:
  const GridFrames& whole_;
};

TEST(FloodMaps, AreTheSameWhenTheFramesComeInPieces) {
  ThreadPool pool(3);
  const Frames f = RandomFrames(97, 53, 6, 7);
  const GridFrames whole = f.Cells();
  ExpectMaps(ComputeFloodMaps(PieceFrames(whole), f.Georef(), kWet, &pool), f);
}

TEST(FloodMaps, OneFrameOnly) {
  Frames f{3, 2, {}, {}};
  f.grids.push_back(GridOf(3, 2, {-9999.0f, kNaN, 0.0f, 0.5f, 0.001f, 3.0f}));
  f.noData = {-9999.0f};
  const FloodMaps maps = ComputeFloodMaps(f.Cells(), f.Georef(), kWet);
  ExpectMaps(maps, f);
  ExpectCells(maps.maxDepth, {kNaN, kNaN, 0.0f, 0.5f, 0.001f, 3.0f}, "maximum depth");
  ExpectCells(maps.arrival, {kNaN, kNaN, kNaN, 1.0f, kNaN, 1.0f}, "arrival");
  ExpectCells(maps.duration, {kNaN, kNaN, 0.0f, 1.0f, 0.0f, 1.0f}, "duration");
}

// The NODATA value is held as the cells are, a float, so a value written
// with more digits than a float holds still marks the cells written with it.
TEST(FloodMaps, ANoDataValueMarksTheCellsOfItsFloat) {
  GridHeader header;
  header.HasNoData = true;
  header.NoData = 0.1f;  // read from "0.1", as a cell written so is
  EXPECT_EQ(NoDataCell(header), 0.1f);
  header.NoData = -9999.0f;
  EXPECT_EQ(NoDataCell(header), -9999.0f);
  header.HasNoData = false;
  EXPECT_FALSE(NoDataCell(header).has_value());
}

// Open and Refresh make the maps from the files as read; a failed command
// keeps the old ones (the snapshot holds them); the terrain-only view has none.
TEST(FloodMaps, FollowOpenAndRefreshOfTheFiles) {
  using testing::GridSpec;
  testing::TempDir dir;
  const Frames f = SmallFrames();
  std::vector<std::string> paths;
  for (std::size_t k = 0; k < f.grids.size(); ++k) {
    std::vector<float> cells(f.grids[k].Data(), f.grids[k].Data() + f.grids[k].CellCount());
    paths.push_back(dir.Write("h-" + std::to_string(k) + ".asc",
                              GridSpec{4, 3, cells, 10.0f, 20.0f, 5.0f, -9999.0}));
  }
  ThreadPool pool(2);
  Workspace seq(&pool);
  seq.Open({paths[2], paths[0], paths[1]}, AsciiCaseInsensitiveOrder());
  ExpectMaps(seq.Maps(), f);
  EXPECT_EQ(seq.Maps().georef.XllCorner, 10.0f);
  EXPECT_EQ(seq.Cells().FrameCount(), 3);
  EXPECT_EQ(seq.Cells().NoData(1), -9999.0f);

  dir.Write("h-1.asc", GridSpec{4, 3, std::vector<float>(12, 9.0f), 10.0f, 20.0f, 5.0f});
  seq.Refresh();
  EXPECT_EQ(seq.Maps().maxDepth.At(0, 0), 9.0f);
  EXPECT_EQ(seq.Maps().arrival.At(1, 0), 2.0f);

  // A frame that joins later (a followed folder) is in the maps at once.
  std::vector<FrameGrid> later;
  later.push_back(testing::FrameOf(
      dir.Path("h-3.asc"), GridSpec{4, 3, std::vector<float>(12, 0.5f), 10.0f, 20.0f, 5.0f}));
  seq.MergeFrames(std::move(later), AsciiCaseInsensitiveOrder());
  ASSERT_EQ(seq.FrameCount(), 4);
  EXPECT_EQ(seq.Maps().frameCount, 4);
  EXPECT_EQ(seq.Maps().arrival.At(1, 0), 2.0f);
  EXPECT_EQ(seq.Maps().duration.At(1, 0), 2.0f);
  EXPECT_EQ(seq.Maps().maxDepth.At(0, 0), 9.0f);

  Workspace terrainOnly;
  terrainOnly.LoadTerrain(paths[0]);
  EXPECT_EQ(terrainOnly.Maps().frameCount, 0);
  EXPECT_EQ(terrainOnly.Cells().FrameCount(), 0);
}

}  // namespace
}  // namespace qm
