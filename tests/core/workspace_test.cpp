#include "core/sequence/workspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/asc/grid_reader.h"
#include "core/render/colouring.h"
#include "core/work/thread_pool.h"
#include "grid_of.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

using testing::GridSpec;
using testing::Ramp;
using testing::Snap;
using testing::TempDir;

const AsciiCaseInsensitiveOrder kOrder;

// Three 4 x 3 frames; each file has its own georeference so the last one read shows.
struct ThreeFrames {
  explicit ThreeFrames(const TempDir& dir)
      : a(dir.Write("a.asc", GridSpec{4, 3, Ramp(4, 3, 0.0f, 0.25f), 100.0f, 1000.0f, 5.0f})),
        b(dir.Write("b.asc", GridSpec{4, 3, Ramp(4, 3, -1.0f, 0.5f), 200.0f, 2000.0f, 10.0f})),
        c(dir.Write("c.asc", GridSpec{4, 3, Ramp(4, 3, 0.0f, 0.0f), 300.0f, 3000.0f, 20.0f})) {}
  std::vector<std::string> Unsorted() const { return {c, a, b}; }
  std::string a, b, c;
};

// Where a grid lies: its lower-left corner and cell size.
struct Lie {
  float xll, yll, cellSize;
};
constexpr Lie kOwnLie{7.0f, 8.0f, 2.0f};
constexpr Lie kLikeA{100.0f, 1000.0f, 5.0f};
constexpr Lie kLikeB{200.0f, 2000.0f, 10.0f};
constexpr Lie kLikeC{300.0f, 3000.0f, 20.0f};

// A 4 x 3 terrain from 10 to 21.
std::string WriteTerrain(const TempDir& dir, const std::string& name = "dem.asc", int32_t cols = 4,
                         int32_t rows = 3, Lie at = kOwnLie) {
  return dir.Write(
      name, GridSpec{cols, rows, Ramp(cols, rows, 10.0f, 1.0f), at.xll, at.yll, at.cellSize});
}

// Every frame's image is its grid coloured over this H range, with the
// sequence's terrain beneath over this Z range.
void ExpectColouredOver(const Workspace& seq, float hMin, float hMax, float zMin = 0.0f,
                        float zMax = 0.0f) {
  RenderParams params;
  params.HMin = hMin;
  params.HMax = hMax;
  params.WetThreshold = Workspace::kWetThreshold;
  params.Dem = seq.DemGrid();
  params.ZMin = zMin;
  params.ZMax = zMax;
  for (const testing::HeldFrame& f : testing::Frames(seq)) {
    FrameImage expected(f.grid.Cols(), f.grid.Rows());
    RenderFrame(expected, &f.grid, params);
    EXPECT_EQ(testing::Words(f.image), testing::Words(expected));
  }
}

TEST(WorkspaceOpen, ReadsSortsRangesAndColoursEveryFrame) {
  TempDir dir;
  ThreeFrames files(dir);
  Workspace seq;
  const std::optional<ShownFrame> shown = seq.Open(files.Unsorted(), kOrder);

  EXPECT_EQ(seq.FileNames(), (std::vector<std::string>{files.a, files.b, files.c}));
  ASSERT_EQ(seq.FrameCount(), 3);
  ASSERT_EQ(testing::Frames(seq).size(), 3u);
  EXPECT_EQ(shown->frame, 0);
  EXPECT_FALSE(seq.TerrainOnly());
  EXPECT_EQ(seq.GridCols(), 4);
  EXPECT_EQ(seq.GridRows(), 3);
  // One range over all frames: b holds the lowest value, a the highest.
  EXPECT_EQ(seq.HMin(), -1.0f);
  EXPECT_EQ(seq.HMax(), 4.5f);
  EXPECT_EQ(seq.HRangeText(), RangeText("H Range: ", -1.0f, 4.5f));
  EXPECT_EQ(seq.ZRangeText(), "");
  // The georeference is the last file's.
  EXPECT_EQ(seq.XllCorner(), 300.0f);
  EXPECT_EQ(seq.YllCorner(), 3000.0f);
  EXPECT_EQ(seq.CellSize(), 20.0f);
  EXPECT_EQ(testing::Frames(seq)[1].grid.At(0, 1), -0.5f);

  ExpectColouredOver(seq, -1.0f, 4.5f);
  EXPECT_EQ(shown->picture->h.get(), seq.Store()->Held(0).get());
}

TEST(WorkspaceOpen, ColoursWithTheTerrainBeneathAndKeepsIt) {
  TempDir dir;
  ThreeFrames files(dir);
  Workspace seq;
  seq.LoadTerrain(WriteTerrain(dir, "dem.asc", 4, 3, kLikeB));
  seq.Open({files.a, files.b}, kOrder);

  EXPECT_FALSE(seq.TerrainOnly());
  ASSERT_TRUE(seq.HasTerrain());
  EXPECT_EQ(seq.ZMin(), 10.0f);
  EXPECT_EQ(seq.ZMax(), 21.0f);
  EXPECT_EQ(seq.XllCorner(), 200.0f);  // the frames were read after the terrain
  ExpectColouredOver(seq, -1.0f, 4.5f, 10.0f, 21.0f);
}

// Depth files whose NODATA is positive: those cells are no data, so every
// picture shows them as dry cells (the terrain), over either order of
// loading, and the flood maps leave them out.
TEST(WorkspaceOpen, PositiveNoDataCellsAreDryInEveryPicture) {
  TempDir dir;
  const std::string a = dir.Write(
      "a.asc", GridSpec{4,
                        3,
                        {1e31f, 0.5f, 1.0f, 2.0f, 1e31f, 0, 0.25f, 1.5f, 0, 0, 1e31f, 1.0f},
                        0,
                        0,
                        1,
                        1.0e31});
  const std::string b = dir.Write(
      "b.asc",
      GridSpec{4, 3, {9999, 0.75f, 0, 0, 0, 1.25f, 9999, 0, 9999, 0, 0, 0.5f}, 0, 0, 1, 9999});
  // The same cells with each NODATA cell dry.
  const std::vector<std::vector<float>> dry = {
      {0, 0.5f, 1.0f, 2.0f, 0, 0, 0.25f, 1.5f, 0, 0, 0, 1.0f},
      {0, 0.75f, 0, 0, 0, 1.25f, 0, 0, 0, 0, 0, 0.5f}};
  for (const bool terrainFirst : {true, false}) {
    SCOPED_TRACE(terrainFirst);
    Workspace seq;
    if (terrainFirst) seq.LoadTerrain(WriteTerrain(dir, "dem.asc", 4, 3, Lie{0.0f, 0.0f, 1.0f}));
    ShownFrame shown = *seq.Open({a, b}, kOrder);
    if (!terrainFirst)
      shown = seq.LoadTerrain(WriteTerrain(dir, "dem.asc", 4, 3, Lie{0.0f, 0.0f, 1.0f}), nullptr,
                              shown);
    EXPECT_EQ(seq.HMin(), 0.0f);
    EXPECT_EQ(seq.HMax(), 2.0f);
    RenderParams params{0.0f, 2.0f, Workspace::kWetThreshold, seq.DemGrid(), 10.0f, 21.0f};
    const std::vector<testing::HeldFrame> frames = testing::Frames(seq);
    ASSERT_EQ(frames.size(), 2u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const Grid cells = testing::GridOf(4, 3, dry[k]);
      FrameImage expected(4, 3);
      RenderFrame(expected, &cells, params);
      EXPECT_EQ(testing::Words(frames[k].image), testing::Words(expected)) << k;
    }
    EXPECT_EQ(testing::Words(testing::ShownImage(shown)), testing::Words(frames[0].image));
    const FloodMaps& maps = seq.Maps();
    EXPECT_TRUE(std::isnan(maps.maxDepth.At(0, 0)));  // no data in either frame
    EXPECT_EQ(maps.maxDepth.At(1, 0), 0.0f);          // a's NODATA, b's dry
    EXPECT_EQ(maps.duration.At(2, 2), 0.0f);
    EXPECT_EQ(maps.duration.At(1, 2), 1.0f);  // a's wet, b's NODATA
    EXPECT_EQ(maps.maxDepth.At(1, 2), 0.25f);
    // Each frame's own NODATA reads as no data; the other's value is a depth.
    const FramePicture* first = shown.picture.get();
    EXPECT_EQ(seq.ReadoutAt(first, 16, 0, 0).Value, "H: no data  Z:  10.000");
    EXPECT_EQ(seq.ReadoutAt(first, 16, 2, 1).Value, "H:   0.250  Z:  16.000");
    const FramePicture second = seq.PictureOf(1);
    EXPECT_EQ(seq.ReadoutAt(&second, 16, 2, 1).Value, "H: no data  Z:  16.000");
    EXPECT_EQ(seq.ReadoutAt(&second, 16, 0, 0).Value, "H: no data  Z:  10.000");
  }
}

TEST(WorkspaceReadout, TerrainNoDataReadsAsNoData) {
  TempDir dir;
  ThreeFrames files(dir);
  GridSpec terrain{4, 3, Ramp(4, 3, 10.0f, 1.0f), 100.0f, 1000.0f, 5.0f};  // lies as a.asc
  terrain.noData = -32768;
  terrain.cells[1] = -32768.0f;
  Workspace seq;
  const ShownFrame view = seq.LoadTerrain(dir.Write("dem.asc", terrain));
  EXPECT_EQ(seq.ReadoutAt(view.picture.get(), 16, 1, 0).Value, "H:   0.000  Z: no data");
  const ShownFrame first = *seq.Open({files.a}, kOrder);
  EXPECT_EQ(seq.ReadoutAt(first.picture.get(), 16, 1, 0).Value, "H:   0.250  Z: no data");
  EXPECT_EQ(seq.ReadoutAt(first.picture.get(), 16, 2, 0).Value, "H:   0.500  Z:  12.000");
}

// A NODATA cell far outside the range the other cells give, which no colour
// index could hold were it water: Open and Refresh take it as a dry cell.
TEST(WorkspaceOpen, NoDataFarOutsideTheRangeOpensAndRefreshes) {
  TempDir dir;
  ThreeFrames files(dir);
  GridSpec outlier{4, 3, Ramp(4, 3, 1.0f, 0.0f)};
  outlier.noData = 0x1p60;
  outlier.cells[5] = 0x1p60f;
  dir.Write("c.asc", outlier);
  Workspace seq;
  seq.Open({files.a, files.c}, kOrder);
  EXPECT_EQ(testing::Words(testing::Frames(seq)[1].image)[5], 0u);
  dir.Write("a.asc", outlier);
  seq.Refresh();
  EXPECT_EQ(seq.HMin(), 1.0f);
  EXPECT_EQ(seq.HMax(), 1.0f);
  for (const testing::HeldFrame& f : testing::Frames(seq))
    EXPECT_EQ(testing::Words(f.image)[5], 0u);
}

TEST(WorkspaceOpen, SortsNamesAsTextIgnoringCaseAndKeepsEqualNamesInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> chosen;
    std::vector<std::string> sorted;
  };
  const std::vector<Case> cases = {
      {"numbers compare as text", {"h2.asc", "h10.asc", "h1.asc"}, {"h1.asc", "h10.asc", "h2.asc"}},
      {"zero-padded numbers come in time order",
       {"h10.asc", "h02.asc", "h01.asc"},
       {"h01.asc", "h02.asc", "h10.asc"}},
      {"case is ignored", {"C.asc", "b.asc", "A.asc"}, {"A.asc", "b.asc", "C.asc"}},
      {"equal names keep the chosen order",
       {"x.asc", "X.asc", "a.asc"},
       {"a.asc", "x.asc", "X.asc"}},
      {"equal names keep the chosen order, reversed",
       {"X.asc", "x.asc", "a.asc"},
       {"a.asc", "X.asc", "x.asc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> chosen;
    for (const std::string& name : c.chosen)
      chosen.push_back(dir.Write(name, GridSpec{1, 1, {1.0f}}));
    Workspace seq;
    seq.Open(chosen, kOrder);
    std::vector<std::string> expected;
    for (const std::string& name : c.sorted) expected.push_back(dir.Path(name));
    EXPECT_EQ(seq.FileNames(), expected);
  }
}

TEST(WorkspaceOpen, EmptyChoiceChangesNothing) {
  TempDir dir;
  ThreeFrames files(dir);
  Workspace seq;
  seq.LoadTerrain(WriteTerrain(dir, "dem.asc", 4, 3, kLikeC));
  seq.Open(files.Unsorted(), kOrder);
  const ShownFrame second = testing::Show(seq, 1);
  const testing::Snapshot before = Snap(seq, second);
  EXPECT_FALSE(seq.Open({}, kOrder));
  EXPECT_EQ(Snap(seq, second), before);

  Workspace fresh;
  const testing::Snapshot initial = Snap(fresh);
  fresh.Open({}, kOrder);
  EXPECT_EQ(Snap(fresh), initial);
  EXPECT_EQ(fresh.HRangeText(), "");
}

// Every failing command leaves every observable field as it was and says
// which file failed and why.
TEST(WorkspaceFailure, LeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&, Workspace&)> run;
    std::string inMessage;
  };
  const std::string truncated =
      "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
      "NODATA_value -9999\n1 2 3 4\n5 6";
  const GridSpec wide{5, 3, Ramp(5, 3, 0.0f, 1.0f)};
  const auto open = [](const TempDir& d, Workspace& s, std::vector<std::string> names) {
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(d.Path(n));
    s.Open(paths, kOrder);
  };
  const std::vector<Case> cases = {
      {"open: a missing file",
       [&](const TempDir& d, Workspace& s) {
         open(d, s, {"x.asc", "gone.asc", "y.asc"});
       },
       "gone.asc"},
      {"open: a file cut short",
       [&](const TempDir& d, Workspace& s) {
         d.Write("y.asc", truncated);
         open(d, s, {"x.asc", "y.asc"});
       },
       "y.asc"},
      {"open: frames of another size",
       [&](const TempDir& d, Workspace& s) {
         d.Write("y.asc", wide);
         open(d, s, {"x.asc", "y.asc"});
       },
       "y.asc has 5 columns and 3 rows, but x.asc has 4 columns and 3 rows"},
      {"open: a frame of one row",
       [&](const TempDir& d, Workspace& s) {
         d.Write("y.asc", GridSpec{4, 1, Ramp(4, 1, 1.0f, 0.0f)});
         open(d, s, {"x.asc", "y.asc"});
       },
       "y.asc has 4 columns and 1 row, but x.asc has 4 columns and 3 rows"},
      {"open: not a grid",
       [&](const TempDir& d, Workspace& s) {
         d.Write("y.asc", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
         open(d, s, {"x.asc", "y.asc"});
       },
       "y.asc"},
      {"refresh: a file caught half-written",
       [&](const TempDir& d, Workspace& s) {
         d.Write("b.asc", truncated);
         s.Refresh();
       },
       "ends after 6 of 12 cell values"},
      {"refresh: a file deleted",
       [&](const TempDir& d, Workspace& s) {
         d.Remove("c.asc");
         s.Refresh();
       },
       "c.asc"},
      {"refresh: a file rewritten at another size",
       [&](const TempDir& d, Workspace& s) {
         d.Write("a.asc", wide);
         s.Refresh();
       },
       "a.asc has 5 columns and 3 rows, but the sequence has 4 columns and 3 rows"},
      {"terrain: a missing file",
       [&](const TempDir& d, Workspace& s) { s.LoadTerrain(d.Path("none.asc")); }, "none.asc"},
      {"terrain: a file cut short",
       [&](const TempDir& d, Workspace& s) { s.LoadTerrain(d.Write("t.asc", truncated)); },
       "t.asc"},
      {"terrain: a header entry repeated",
       [&](const TempDir& d, Workspace& s) {
         s.LoadTerrain(d.Write("t.asc", "ncols 4 nrows 3 ncols 4\n"));
       },
       "t.asc: line 1: ncols is given twice (first at line 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ThreeFrames files(dir);
    dir.Write("x.asc", GridSpec{4, 3, Ramp(4, 3, 0.0f, 0.0f)});
    Workspace seq;
    seq.LoadTerrain(WriteTerrain(dir, "dem.asc", 4, 3, kLikeC));
    seq.Open(files.Unsorted(), kOrder);
    const testing::Snapshot before = Snap(seq);
    try {
      c.run(dir, seq);
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snap(seq), before);
  }
}

TEST(WorkspaceFailure, FailedTerrainKeepsTheTerrainOnlyView) {
  TempDir dir;
  Workspace seq;
  seq.LoadTerrain(WriteTerrain(dir));
  const testing::Snapshot before = Snap(seq);
  EXPECT_THROW(seq.LoadTerrain(dir.Write("bad.asc", "ncols 4\nnrows 3\n")), LoadError);
  EXPECT_EQ(Snap(seq), before);
}

TEST(WorkspaceTerrain, AloneBuildsTheTerrainOnlyViewAndRebuildsItForANewTerrain) {
  TempDir dir;
  Workspace seq;
  EXPECT_EQ(seq.LoadTerrain(WriteTerrain(dir, "small.asc", 2, 2)).frame, 0);
  EXPECT_TRUE(seq.TerrainOnly());
  EXPECT_FALSE(seq.HasFrames());
  EXPECT_EQ(seq.FrameCount(), 0);
  EXPECT_TRUE(seq.FileNames().empty());
  EXPECT_EQ(seq.HRangeText(), "");
  EXPECT_EQ(seq.ZRangeText(), RangeText("Z Range: ", 10.0f, 13.0f));

  const ShownFrame shown = seq.LoadTerrain(WriteTerrain(dir, "big.asc", 5, 4));
  EXPECT_TRUE(seq.TerrainOnly());
  EXPECT_EQ(seq.DemCols(), 5);
  EXPECT_EQ(seq.GridCols(), 5);
  EXPECT_EQ(seq.GridRows(), 4);
  EXPECT_EQ(seq.XllCorner(), 7.0f);
  ASSERT_EQ(testing::Frames(seq).size(), 1u);
  const std::vector<testing::HeldFrame> frames = testing::Frames(seq);
  const testing::HeldFrame& view = frames[0];
  EXPECT_EQ(testing::Bits(view.grid), std::vector<uint32_t>(20, 0u));
  ASSERT_EQ(shown.picture->h, view.cells);
  ExpectColouredOver(seq, 0.0f, 0.0f, 10.0f, 29.0f);
  EXPECT_NE(seq.ReadoutAt(shown.picture.get(), 16, 0, 0).Value.find("H:   0.000"),
            std::string::npos);
}

TEST(WorkspaceTerrain, OpenReplacesTheTerrainOnlyViewAndKeepsTheTerrain) {
  TempDir dir;
  ThreeFrames files(dir);
  Workspace seq;
  seq.LoadTerrain(WriteTerrain(dir, "dem.asc", 6, 6));
  seq.Open({files.a}, kOrder);
  EXPECT_FALSE(seq.TerrainOnly());
  EXPECT_EQ(seq.FrameCount(), 1);
  EXPECT_EQ(seq.GridCols(), 4);
  EXPECT_EQ(seq.DemCols(), 6);
  EXPECT_EQ(testing::Frames(seq)[0].image.Width(), 4);
}

TEST(WorkspaceTerrain, UnderASequenceRecoloursEveryFrameAndKeepsTheRest) {
  TempDir dir;
  ThreeFrames files(dir);
  Workspace seq;
  seq.Open(files.Unsorted(), kOrder);
  const ShownFrame second = testing::Show(seq, 1);
  const std::string hText = seq.HRangeText();
  const ShownFrame over =
      seq.LoadTerrain(WriteTerrain(dir, "dem.asc", 4, 3, kLikeC), nullptr, second);
  EXPECT_EQ(over.frame, 1);
  EXPECT_EQ(over.picture->h, second.picture->h);
  EXPECT_EQ(over.picture->dem.get(), seq.DemGrid());
  EXPECT_EQ(seq.HRangeText(), hText);
  EXPECT_EQ(seq.XllCorner(), 300.0f);  // map positions stay the frames'
  EXPECT_EQ(seq.CellSize(), 20.0f);
  ExpectColouredOver(seq, -1.0f, 4.5f, 10.0f, 21.0f);
  seq.Refresh();
  EXPECT_EQ(seq.XllCorner(), 300.0f);
  ExpectColouredOver(seq, -1.0f, 4.5f, 10.0f, 21.0f);
}

TEST(WorkspaceTerrain, SmallerThanTheFramesDrawsUncoveredCellsWithoutTerrain) {
  TempDir dir;
  ThreeFrames files(dir);
  Workspace bare;
  bare.Open({files.c}, kOrder);  // every cell dry
  Workspace seq;
  seq.Open({files.c}, kOrder);
  // 2 x 2 cells over the frames' north-west corner.
  seq.LoadTerrain(WriteTerrain(dir, "small.asc", 2, 2, Lie{300.0f, 3020.0f, 20.0f}));
  const FrameImage with = std::move(testing::Frames(seq)[0].image);
  const FrameImage without = std::move(testing::Frames(bare)[0].image);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c)
      if (r >= 2 || c >= 2) {
        EXPECT_EQ(with.Row(r)[c], without.Row(r)[c]) << r << "," << c;
      }
  EXPECT_NE(with.Row(1)[1], without.Row(1)[1]);  // the terrain's highest cell
  const FramePicture shown = seq.PictureOf(0);
  EXPECT_FALSE(seq.ReadoutAt(&shown, 16, 3, 2).Value.empty());
}

// Reading in parallel gives what one thread gives: the same frames, range and first error.
TEST(WorkspacePool, MatchesAOneThreadRun) {
  // Enough small files of one-digit cells that several are read at once.
  constexpr int kFiles = 40;
  const auto name = [](int i) {
    return std::string(i < 10 ? "f0" : "f") + std::to_string(i) + ".asc";
  };
  const auto frame = [](int i) {
    GridSpec g{8, 8, {}, static_cast<float>(i), 0.0f, 1.0f};
    for (int k = 0; k < 64; ++k) g.cells.push_back(static_cast<float>((k + i) % 10));
    if (i == 23) g.cells[40] = -4.0f;
    if (i == 31) g.cells[3] = 12.0f;
    return g;
  };
  const auto write = [&](const TempDir& d) {
    std::vector<std::string> paths;
    for (int i = kFiles - 1; i >= 0; --i) paths.push_back(d.Write(name(i), frame(i)));
    return paths;
  };
  TempDir dir;
  const std::vector<std::string> good = write(dir);
  const std::string dem = WriteTerrain(dir, "dem.asc", 8, 8);
  ThreadPool pool(4);
  Workspace one;
  Workspace many(&pool);
  for (Workspace* s : {&one, &many}) {
    s->LoadTerrain(dem);
    s->Open(good, kOrder);
  }
  EXPECT_EQ(Snap(many), Snap(one));
  EXPECT_EQ(many.HMin(), -4.0f);
  EXPECT_EQ(many.HMax(), 12.0f);
  EXPECT_EQ(many.XllCorner(), static_cast<float>(kFiles - 1));

  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> broken;  // file index, new contents ("" deletes)
    std::string firstError;
  };
  const std::string cut =
      "ncols 8\nnrows 8\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
      "NODATA_value -9999\n1 2 3";
  const std::string wide = testing::GridText(GridSpec{9, 8, Ramp(9, 8, 0.0f, 1.0f)});
  const std::vector<Case> cases = {
      {"several bad cells", {{37, cut}, {12, cut}, {25, cut}, {13, cut}}, "f12.asc"},
      {"a later missing file after an earlier bad cell", {{16, ""}, {13, cut}}, "f13.asc"},
      {"an earlier missing file before a later bad cell", {{11, ""}, {14, cut}}, "f11.asc"},
      {"another size after a bad cell", {{18, wide}, {34, cut}, {24, cut}}, "f18.asc"},
      {"the first file and the last", {{39, cut}, {0, cut}}, "f00.asc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir bad;
    const std::vector<std::string> paths = write(bad);
    for (const auto& [index, text] : c.broken) {
      if (text.empty())
        bad.Remove(name(index));
      else
        bad.Write(name(index), text);
    }
    std::string messages[2];
    Workspace* runs[2] = {&one, &many};
    for (int r = 0; r < 2; ++r) {
      const testing::Snapshot before = Snap(*runs[r]);
      try {
        runs[r]->Open(paths, kOrder);
        ADD_FAILURE() << "no error";
      } catch (const LoadError& e) {
        messages[r] = e.what();
      }
      EXPECT_EQ(Snap(*runs[r]), before);
    }
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_EQ(messages[0].rfind(c.firstError, 0), 0u) << messages[0];
  }
}

TEST(WorkspaceRefresh, RereadsRewrittenFilesAndKeepsTheCurrentFrame) {
  TempDir dir;
  ThreeFrames files(dir);
  ThreadPool pool(3);
  Workspace seq(&pool);
  seq.Open(files.Unsorted(), kOrder);
  const ShownFrame before = testing::Show(seq, 2);
  dir.Write("b.asc", GridSpec{4, 3, Ramp(4, 3, 2.0f, 1.0f), 9.0f, 9.0f, 3.0f});
  dir.Write("c.asc", GridSpec{4, 3, Ramp(4, 3, 1.0f, 0.0f), 1.0f, 2.0f, 3.0f});
  const ShownFrame shown = seq.Refresh(nullptr, before);
  EXPECT_EQ(shown.frame, 2);  // the same files again: the user stays where they were
  EXPECT_EQ(shown.picture->h, seq.PictureOf(2).h);
  EXPECT_NE(shown.picture->h, before.picture->h);
  EXPECT_EQ(seq.FileNames(), (std::vector<std::string>{files.a, files.b, files.c}));
  EXPECT_EQ(seq.HMin(), 0.0f);
  EXPECT_EQ(seq.HMax(), 13.0f);
  EXPECT_EQ(seq.HRangeText(), RangeText("H Range: ", 0.0f, 13.0f));
  EXPECT_EQ(testing::Frames(seq)[1].grid.At(2, 3), 13.0f);
  EXPECT_EQ(seq.XllCorner(), 1.0f);
  EXPECT_EQ(seq.YllCorner(), 2.0f);
  ExpectColouredOver(seq, 0.0f, 13.0f);
}

TEST(WorkspaceRefresh, WithoutFramesChangesNothing) {
  TempDir dir;
  Workspace nothing;
  const testing::Snapshot initial = Snap(nothing);
  nothing.Refresh();
  EXPECT_EQ(Snap(nothing), initial);

  Workspace view;
  view.LoadTerrain(WriteTerrain(dir));
  const testing::Snapshot before = Snap(view);
  view.Refresh();
  EXPECT_EQ(Snap(view), before);
}

TEST(WorkspaceReadout, FollowsThePictureGiven) {
  TempDir dir;
  ThreeFrames files(dir);
  Workspace seq;
  seq.Open(files.Unsorted(), kOrder);
  const std::vector<testing::HeldFrame> frames = testing::Frames(seq);
  for (int32_t k = 0; k < seq.FrameCount(); ++k) {
    SCOPED_TRACE(k);
    const FramePicture shown = seq.PictureOf(k);
    EXPECT_EQ(seq.ReadoutAt(&shown, 16, 1, 0).Value,
              PointerReadout(ReadoutInput{16, seq.CellSize(), seq.XllCorner(), seq.YllCorner(), 4,
                                          3, &frames[static_cast<std::size_t>(k)].grid, nullptr},
                             1, 0)
                  .Value);
  }
  Workspace nothing;
  EXPECT_EQ(nothing.PictureCount(), 0);
  EXPECT_EQ(nothing.ReadoutAt(nullptr, 16, 5, 5).Value, "");
}

TEST(WorkspaceMemory, RefusesWhatDoesNotFitBeforeReading) {
  TempDir dir;
  ThreeFrames files(dir);
  testing::MemoryStandIn memory;
  Workspace seq(nullptr, memory.With());
  seq.Open({files.a}, kOrder);
  // Frames of 12 cells of 4 bytes: only the one on display must be in
  // memory, and the three flood maps of 4 bytes per cell.
  memory.bytes = 191;
  const testing::Snapshot before = Snap(seq);
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"open",
       [&] {
         seq.Open({files.b, files.c}, kOrder);
       },
       // The file that cannot fit is named.
       "b.asc: 4 \u00d7 3 cells need 192 bytes; 191 bytes available"},
      // The terrain of 12 cells; the frames are not coloured again.
      {"terrain",
       [&] {
         memory.bytes = 47;
         seq.LoadTerrain(WriteTerrain(dir, "dem.asc", 4, 3, kLikeA));
       },
       "Not enough memory to load the terrain dem.asc: 48 bytes needed, 47 bytes available"},
      {"refresh",
       [&] {
         memory.bytes = 191;
         seq.Refresh();
       },
       "Not enough memory to refresh a.asc: 192 bytes needed, 191 bytes available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.run();
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
    EXPECT_EQ(Snap(seq), before);
  }
  memory.bytes = 192;
  seq.Open({files.b, files.c}, kOrder);
  EXPECT_EQ(seq.FrameCount(), 2);
}

TEST(WorkspaceMemory, RefusesAnImpossibleHeaderWithTheSystemsMemory) {
  TempDir dir;
  const std::string huge =
      dir.Write("huge.asc",
                "ncols 2000000000\nnrows 2000000000\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
                "NODATA_value -9999\n1 2 3\n");
  Workspace seq;
  const testing::Snapshot before = Snap(seq);
  for (const std::function<void()>& run : std::vector<std::function<void()>>{
           [&] { seq.Open({huge}, kOrder); }, [&] { seq.LoadTerrain(huge); }}) {
    try {
      run();
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find("huge.asc"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snap(seq), before);
  }
}

// Among several files, the refusal names the one that cannot fit, and files
// of one name in different folders are told apart by their folders.
TEST(WorkspaceMemory, NamesTheFileThatCannotFit) {
  TempDir dir;
  const std::string big =
      "ncols 2000000000\nnrows 2000000000\nxllcorner 0\nyllcorner 0\n"
      "cellsize 1\n1 2 3\n";
  const std::string small = "ncols 1 nrows 1 xllcorner 0 yllcorner 0 cellsize 1 5\n";
  std::filesystem::create_directories(dir.Path("run1"));
  std::filesystem::create_directories(dir.Path("run2"));
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a huge file beside a small one",
       {dir.Write("huge.asc", big), dir.Write("small.asc", small)},
       "huge.asc: 2000000000 \u00d7 2000000000 cells need more than 16.0 EB; 1.0 KB available"},
      {"one name in two folders",
       {dir.Write("run1/h-1.asc", big), dir.Write("run2/h-1.asc", small)},
       "run1/h-1.asc: 2000000000 \u00d7 2000000000 cells need more than 16.0 EB; 1.0 KB "
       "available"},
      {"a broken file of one name in two folders",
       {dir.Write("run1/h-2.asc", small), dir.Write("run2/h-2.asc", "ncols 1 nrows 1 ncols 1")},
       "run2/h-2.asc: line 1: ncols is given twice (first at line 1)"},
  };
  testing::MemoryStandIn memory{1024};
  Workspace seq(nullptr, memory.With());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      seq.Open(c.paths, kOrder);
      ADD_FAILURE() << "no error";
    } catch (const LoadError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(DistinctName("h.asc", "/a/x/run/h.asc",
                         std::vector<std::string>{"/a/x/run/h.asc", "/a/y/run/h.asc"}),
            "x/run/h.asc");
  EXPECT_EQ(DistinctName("h.asc", "/a/h.asc", std::vector<std::string>{"/a/h.asc", "/a/g.asc"}),
            "h.asc");
}

TEST(WorkspaceProgress, CountsAllTheWorkAndStopsOnCancel) {
  TempDir dir;
  ThreeFrames files(dir);
  ThreadPool pool(4);
  Workspace seq(&pool);
  LoadProgress progress;
  seq.Open(files.Unsorted(), kOrder, &progress);
  const uint64_t bytes = GridFileSize(files.a) + GridFileSize(files.b) + GridFileSize(files.c);
  EXPECT_EQ(progress.total.load(), bytes + 3 * 12);
  EXPECT_EQ(progress.done.load(), progress.total.load());

  const testing::Snapshot before = Snap(seq);
  LoadProgress cancelled;
  cancelled.cancel = true;
  EXPECT_THROW(seq.Open({files.a}, kOrder, &cancelled), ReadCancelled);
  EXPECT_THROW(seq.Refresh(&cancelled), ReadCancelled);
  EXPECT_THROW(seq.LoadTerrain(WriteTerrain(dir), &cancelled), ReadCancelled);
  EXPECT_EQ(Snap(seq), before);
}

// Clear releases everything; at the program's end the frames are let go
// unfreed instead, and the sequence is just as cleared and opens again.
TEST(WorkspaceClear, ReleasesEverything) {
  for (const bool forExit : {false, true}) {
    SCOPED_TRACE(forExit ? "for exit" : "plain");
    TempDir dir;
    ThreeFrames files(dir);
    Workspace seq;
    const testing::Snapshot initial = Snap(seq);
    seq.LoadTerrain(WriteTerrain(dir, "dem.asc", 4, 3, kLikeC));
    std::weak_ptr<const Grid> frame = seq.Open(files.Unsorted(), kOrder)->picture->h;
    const std::weak_ptr<const Grid> terrain = seq.SharedDem();
    if (forExit)
      seq.ClearForExit();
    else
      seq.Clear();
    EXPECT_EQ(Snap(seq), initial);
    EXPECT_EQ(!forExit, frame.expired());
    EXPECT_EQ(!forExit, terrain.expired());
    seq.Open(files.Unsorted(), kOrder);
    EXPECT_EQ(3, seq.FrameCount());
  }
}

}  // namespace
}  // namespace qm
