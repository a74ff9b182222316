// Comparing runs: grids laid over one another, differences and their
// classes, the diverging ramp, and the maps over an ensemble's members.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/compare/depth_change.h"
#include "core/compare/diverging_ramp.h"
#include "core/compare/ensemble.h"
#include "core/compare/frame_pairs.h"
#include "core/compare/grid_alignment.h"
#include "core/sources/file_sources.h"
#include "core/work/thread_pool.h"
#include "grid_of.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::GridOf;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

GridGeometry Geometry(int32_t cols, int32_t rows, double west, double south, double cell) {
  return GridGeometry{cols, rows, west, south, cell, cell};
}

TEST(CompareAlignment, EachBaseCellTakesTheCellUnderItsCentre) {
  struct Case {
    const char* what;
    GridGeometry other;
    std::vector<int32_t> colOf, rowOf;
    bool resampled;
  };
  // The base: 4 x 3 cells of 10 from (0, 0).
  const GridGeometry base = Geometry(4, 3, 0, 0, 10);
  const Case cases[] = {
      {"the same grid", base, {0, 1, 2, 3}, {0, 1, 2}, false},
      {"two columns east, one row north",
       Geometry(4, 3, 20, 10, 10),
       {-1, -1, 0, 1},
       {1, 2, -1},
       false},
      {"one column west", Geometry(4, 3, -10, 0, 10), {1, 2, 3, -1}, {0, 1, 2}, false},
      {"cells half as big", Geometry(8, 6, 0, 0, 5), {1, 3, 5, 7}, {1, 3, 5}, true},
      {"cells twice as big", Geometry(2, 2, 0, 0, 20), {0, 0, 1, 1}, {0, 1, 1}, true},
      {"offset by half a cell", Geometry(4, 3, 5, 0, 10), {0, 1, 2, 3}, {0, 1, 2}, true},
      {"beside it", Geometry(4, 3, 100, 0, 10), {-1, -1, -1, -1}, {0, 1, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GridAlignment a = AlignGrids(base, c.other);
    EXPECT_EQ(a.colOf, c.colOf);
    EXPECT_EQ(a.rowOf, c.rowOf);
    EXPECT_EQ(a.resampled, c.resampled);
    EXPECT_EQ(a.Identity(), std::string(c.what) == "the same grid");
  }
  EXPECT_EQ(AlignGrids(base, Geometry(4, 3, 100, 0, 10)).OverlapCells(), 0u);
  EXPECT_EQ(AlignGrids(base, Geometry(4, 3, 20, 10, 10)).OverlapCells(), 4u);
}

TEST(CompareAlignment, AlignedCellsHaveNoDataBesideTheOtherGrid) {
  const Grid other = GridOf(2, 2, {1, 2, 3, 4});  // cells of 10 from (10, 0)
  const GridAlignment a = AlignGrids(Geometry(3, 2, 0, 0, 10), Geometry(2, 2, 10, 0, 10));
  const Grid on = AlignedCells(other, a);
  const float want[] = {kNaN, 1, 2, kNaN, 3, 4};
  for (std::size_t i = 0; i < 6; ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(on.Data()[i])) << i;
    else
      EXPECT_EQ(on.Data()[i], want[i]) << i;
  }
  EXPECT_EQ(AlignmentNote(a, Geometry(2, 2, 10, 0, 10), "base", "scheme"), "");
  EXPECT_EQ(AlignmentNote(AlignGrids(Geometry(3, 2, 0, 0, 10), Geometry(6, 4, 0, 0, 5)),
                          Geometry(6, 4, 0, 0, 5), "base", "fine"),
            "run fine's cells of 5 x 5 are resampled onto run base's grid of 10 x 10 (each cell "
            "takes the value at its centre)");
}

TEST(CompareDepths, DifferenceAndClassOfEachCell) {
  struct Case {
    float a, b;
    float difference;  // NaN: none
    float change;      // NaN: none
  };
  const float tol = 0.01f;
  const Case cases[] = {
      {kNaN, 1.0f, kNaN, kNaN},                                                // no data in A
      {1.0f, INFINITY, kNaN, kNaN},                                            // nor in B
      {0.0f, 0.0f, 0.0f, static_cast<float>(DepthChange::Unchanged)},          // dry in both
      {0.0005f, 0.001f, 0.0005f, static_cast<float>(DepthChange::Unchanged)},  // at the threshold
      {0.0f, 0.5f, 0.5f, static_cast<float>(DepthChange::NewlyWet)},
      {0.3f, 0.001f, 0.001f - 0.3f, static_cast<float>(DepthChange::NoLongerWet)},
      {1.0f, 1.25f, 0.25f, static_cast<float>(DepthChange::Deeper)},
      {1.25f, 1.0f, -0.25f, static_cast<float>(DepthChange::Shallower)},
      {1.0f, 1.005f, 1.005f - 1.0f, static_cast<float>(DepthChange::Unchanged)},  // within it
      {0.5f, 0.5f + 0.01f, 0.5f + 0.01f - 0.5f, static_cast<float>(DepthChange::Unchanged)},
  };
  std::vector<float> a, b;
  for (const Case& c : cases) {
    a.push_back(c.a);
    b.push_back(c.b);
  }
  const int32_t n = static_cast<int32_t>(a.size());
  ThreadPool pool(2);
  const Grid d = DepthDifference(GridOf(n, 1, a), GridOf(n, 1, b), &pool);
  const Grid classes = DepthChanges(GridOf(n, 1, a), GridOf(n, 1, b), tol, &pool);
  for (int32_t i = 0; i < n; ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const Case& c = cases[i];
    if (std::isnan(c.difference))
      EXPECT_TRUE(std::isnan(d.Data()[i]));
    else
      EXPECT_EQ(d.Data()[i], c.difference);
    if (std::isnan(c.change))
      EXPECT_TRUE(std::isnan(classes.Data()[i]));
    else
      EXPECT_EQ(classes.Data()[i], c.change);
  }
  EXPECT_EQ(LargestChange(d), 0.5f);
  const ChangeSummary s = SummariseChanges(classes, 25.0);
  EXPECT_EQ(s.compared, 8u);
  EXPECT_EQ(s.Count(DepthChange::NewlyWet), 1u);
  EXPECT_EQ(s.Count(DepthChange::NoLongerWet), 1u);
  EXPECT_EQ(s.Count(DepthChange::Unchanged), 4u);
  EXPECT_EQ(s.Area(DepthChange::NewlyWet), 25.0);
}

TEST(CompareRamp, WhiteWithinTheToleranceAndFullAtTheLimit) {
  const DifferenceRange range{1.01f, 0.01f};
  struct Case {
    float d;
    uint32_t word;
  };
  const Case cases[] = {
      {0.0f, 0xFFFFFF},           {0.01f, 0xFFFFFF},       {-0.01f, 0xFFFFFF},
      {1.01f, kDeeperEnd},        {-1.01f, kShallowerEnd}, {50.0f, kDeeperEnd},
      {-INFINITY, kShallowerEnd}, {0.51f, 0xD98C96},  // half way: step 127 of 255 from white toward
                                                      // red
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(DivergingColour(c.d, range), c.word);
  }
  // A flat bar: anything beyond the tolerance is the end colour.
  EXPECT_EQ(DivergingColour(0.02f, DifferenceRange{0.01f, 0.01f}), kDeeperEnd);
  EXPECT_EQ(DifferenceLegendText(range),
            "Difference B - A from -1.01 (blue, shallower) to +1.01 (red, deeper); white within "
            "\u00B10.01.");
}

TEST(CompareFramePairs, ByModelTimeWhereBothHaveOneElseByPlace) {
  const auto elapsed = [](std::vector<double> s) {
    std::vector<ModelTime> t;
    for (double v : s) t.push_back(ModelTime::Elapsed(v));
    return TimeAxis(t);
  };
  struct Case {
    const char* what;
    TimeAxis a, b;
    int32_t aFrames, bFrames;
    std::vector<int32_t> pairs;
    bool byTime;
  };
  const Case cases[] = {
      {"no times", {}, {}, 3, 2, {0, 1, -1}, false},
      {"the same times", elapsed({0, 60, 120}), elapsed({0, 60, 120}), 3, 3, {0, 1, 2}, true},
      {"B saves half as often",
       elapsed({0, 3600, 7200, 10800}),
       elapsed({0, 7200}),
       4,
       2,
       {0, 0, 1, 1},
       true},
      {"B starts later", elapsed({0, 3600, 7200}), elapsed({3600, 7200}), 3, 2, {-1, 0, 1}, true},
      {"B's names out of time order", elapsed({0, 100}), elapsed({90, 10}), 2, 2, {-1, 0}, true},
      {"only A has times", elapsed({0, 60}), {}, 2, 2, {0, 1}, false},
      {"elapsed against dates",
       elapsed({0, 60}),
       TimeAxis({ModelTime::Date(0), ModelTime::Date(60)}),
       2,
       2,
       {0, 1},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FramePairs p = PairFrames(c.a, c.aFrames, c.b, c.bFrames);
    EXPECT_EQ(p.b, c.pairs);
    EXPECT_EQ(p.byTime, c.byTime);
  }
}

TEST(ComparePercentile, LinearBetweenRanksAsNumpy) {
  // numpy.percentile([1, 2, 3, 4], q) for q = 0, 50, 90, 100, and of one value.
  const std::vector<double> v = {1, 2, 3, 4};
  EXPECT_EQ(PercentileOfSorted(v, 0.0), 1.0);
  EXPECT_EQ(PercentileOfSorted(v, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(PercentileOfSorted(v, 0.9), 3.7);
  EXPECT_EQ(PercentileOfSorted(v, 1.0), 4.0);
  EXPECT_EQ(PercentileOfSorted({7.0}, 0.3), 7.0);
}

class CompareEnsemble : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::MakeTempFolder("qm-ensemble"); }
  void TearDown() override { fs::remove_all(dir_); }

  // Frames of 3 x 1 cells of 10 from (west, 0), NODATA -9999.
  std::vector<std::string> Member(const std::string& name, double west,
                                  const std::vector<std::vector<float>>& frames) {
    fs::create_directories(dir_ / name);
    std::vector<std::string> paths;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const fs::path p = dir_ / name / ("h-" + std::to_string(k) + ".asc");
      std::ofstream out(p);
      out << "ncols " << frames[k].size() << "\nnrows 1\nxllcorner " << west
          << "\nyllcorner 0\ncellsize 10\nNODATA_value -9999\n";
      for (float v : frames[k]) out << v << ' ';
      out << '\n';
      paths.push_back(p.string());
    }
    return paths;
  }
  fs::path dir_;
};

void ExpectCells(const Grid& g, const std::vector<float>& want) {
  ASSERT_EQ(g.CellCount(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(g.Data()[i])) << "cell " << i << " is " << g.Data()[i];
    else
      EXPECT_FLOAT_EQ(g.Data()[i], want[i]) << "cell " << i;
  }
}

TEST_F(CompareEnsemble, MapsOverMembersOnTheFirstMembersGrid) {
  const std::vector<EnsembleMember> members = {
      {"a", Member("a", 0, {{0.0f, 0.5f, -9999}, {0.2f, 0.1f, -9999}})},
      {"b", Member("b", 0, {{0.0f, 0.0f, -9999}, {0.0f, 1.5f, 0.0f}})},
      // One column east: its first cell lies under the base's second.
      {"c", Member("c", 10, {{0.7f, 0.0005f, 9.0f}, {0.0f, 0.0f, 9.0f}})},
  };
  ThreadPool pool(3);
  for (uint64_t memory : {uint64_t{1}, uint64_t{1} << 30}) {  // one member at a time, or all
    SCOPED_TRACE(memory);
    EnsembleRequest request;
    request.percentile = 50.0;
    request.memoryBytes = memory;
    LoadProgress progress;
    const EnsembleMaps maps = ComputeEnsemble(members, FileSources(), request, &pool, &progress);
    EXPECT_EQ(maps.members, 3);
    EXPECT_EQ(progress.done.load(), 3u);
    // Cell 0: a wet (0.2), b dry; c has none. Cell 1: all three, c at 0.7.
    // Cell 2: b dry and c's 0.0005 is not wet; a has no data.
    ExpectCells(maps.probability, {0.5f, 1.0f, 0.0f});
    ExpectCells(maps.maxDepth, {0.2f, 1.5f, 0.0005f});
    ExpectCells(maps.meanDepth, {0.1f, (0.5f + 1.5f + 0.7f) / 3, 0.00025f});
    ExpectCells(maps.percentile, {0.1f, 0.7f, 0.00025f});
    EXPECT_TRUE(maps.notes.empty());
  }
}

TEST_F(CompareEnsemble, ProbabilityAtOneFrame) {
  const std::vector<EnsembleMember> members = {
      {"a", Member("a", 0, {{0.5f, 0.0f}, {0.0f, 0.5f}})},
      {"b", Member("b", 0, {{0.5f, 0.5f}, {0.0f, 0.0f}})},
  };
  EnsembleRequest request;
  request.wetFrame = 1;
  const EnsembleMaps maps = ComputeEnsemble(members, FileSources(), request, nullptr);
  ExpectCells(maps.probability, {0.0f, 0.5f});
  EXPECT_EQ(maps.percentile.CellCount(), 0u);
  request.wetFrame = 2;
  try {
    ComputeEnsemble(members, FileSources(), request, nullptr);
    FAIL() << "a frame the members lack";
  } catch (const LoadError& e) {
    EXPECT_EQ(std::string(e.what()),
              "member a: h-0.asc and the files after it have 2 frames, so "
              "no frame 3");
  }
}

TEST_F(CompareEnsemble, RefusesMembersThatCannotBeCompared) {
  const auto a = Member("a", 0, {{0.5f, 0.0f}});
  struct Case {
    const char* name;
    std::vector<std::string> other;
    std::string message;
  };
  const Case cases[] = {
      {"b", Member("b", 0, {{0.5f, 0.0f}, {0.5f, 0.0f, 1.0f}}), "member b: h-1.asc has 3"},
      {"c", Member("c", 500, {{0.5f, 0.0f}}),
       "member c lies wholly beside member a's grid: they share no cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ComputeEnsemble({{"a", a}, {c.name, c.other}}, FileSources(), {}, nullptr);
      FAIL() << "accepted";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  LoadProgress cancelled;
  cancelled.cancel = true;
  EXPECT_THROW(ComputeEnsemble({{"a", a}}, FileSources(), {}, nullptr, &cancelled), ReadCancelled);
}

}  // namespace
}  // namespace qm
