// Several runs in one workspace: each read and shown as if open alone, over
// one terrain, within one memory budget; a run that cannot join changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/sequence/workspace.h"
#include "follow_test_support.h"
#include "sequence_fixture.h"
#include "sequence_snapshot.h"

namespace qm {
namespace {

using testing::GridSpec;
using testing::Ramp;
using testing::Snap;
using testing::TempDir;

const AsciiCaseInsensitiveOrder kOrder;
constexpr uint64_t kFrameBytes = 4 * 3 * sizeof(float);

// ESRI WKT of two UTM zones, as GDAL writes them.
std::string Utm(int zone) {
  const int meridian = 6 * zone - 183;
  return "PROJCS[\"WGS_1984_UTM_Zone_" + std::to_string(zone) +
         "N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
         "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
         "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
         "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\"," +
         std::to_string(meridian) +
         "],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],"
         "UNIT[\"Meter\",1.0]]";
}

// `count` 4 x 3 frames in `folder`, frame i counting up from `first` + i,
// lying with their lower-left corner at x, 0 in cells of 1.
std::vector<std::string> WriteRun(const TempDir& dir, const std::string& folder, int count,
                                  float first, float x = 0.0f, const std::string& prj = {}) {
  std::filesystem::create_directories(dir.Path(folder));
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    const std::string name = folder + "/h-" + std::to_string(i);
    paths.push_back(dir.Write(
        name + ".asc", GridSpec{4, 3, Ramp(4, 3, first + static_cast<float>(i), 0.125f), x}));
    if (!prj.empty()) std::ofstream(dir.Path(name + ".prj")) << prj;
  }
  return paths;
}

std::vector<float> CellsOf(const FramePicture& picture) {
  return std::vector<float>(picture.h->Data(), picture.h->Data() + picture.h->CellCount());
}

TEST(WorkspaceRuns, TwoRunsAreEachAsIfOpenAloneOverOneTerrain) {
  TempDir dir;
  const std::vector<std::string> base = WriteRun(dir, "base", 2, 0.0f);
  const std::vector<std::string> scheme = WriteRun(dir, "scheme", 3, 1.0f);
  const std::vector<std::string> shifted = WriteRun(dir, "shifted", 1, 2.0f, 2.0f);
  const std::string dem =
      dir.Write("dem.asc", GridSpec{6, 3, Ramp(6, 3, 10.0f, 1.0f), 0.0f, 0.0f, 1.0f});
  Workspace alone;
  alone.Open(scheme, kOrder);

  Workspace ws;
  EXPECT_EQ(ws.RunCount(), 0);
  ws.Open(base, kOrder);
  const testing::Snapshot before = Snap(ws);
  EXPECT_EQ(ws.AddRun(scheme, kOrder), 1);
  EXPECT_EQ(ws.AddRun(shifted, kOrder, "moved"), 2);
  EXPECT_EQ(Snap(ws), before);  // run 0 as it was
  ASSERT_EQ(ws.RunCount(), 3);
  EXPECT_EQ(ws.RunName(0), "base");
  EXPECT_EQ(ws.RunName(1), "scheme");
  EXPECT_EQ(ws.RunName(2), "moved");
  ASSERT_EQ(ws.FrameCount(1), 3);
  EXPECT_EQ(ws.RunAt(1).Paths(), scheme);
  for (int32_t k = 0; k < 3; ++k) {
    const FramePicture got = ws.PictureOf(1, k);
    const FramePicture want = alone.PictureOf(k);
    EXPECT_EQ(CellsOf(got), CellsOf(want)) << k;
    EXPECT_EQ(testing::Words(ColourPicture(got)), testing::Words(ColourPicture(want))) << k;
  }

  ws.LoadTerrain(dem);
  alone.LoadTerrain(dem);
  // Runs on one grid share the terrain under it; another grid has its own.
  EXPECT_EQ(ws.PictureOf(0, 0).dem, ws.PictureOf(1, 0).dem);
  EXPECT_NE(ws.PictureOf(2, 0).dem, ws.PictureOf(0, 0).dem);
  EXPECT_EQ(testing::Words(ColourPicture(ws.PictureOf(1, 2))),
            testing::Words(ColourPicture(alone.PictureOf(2))));
  // The shifted run's first column lies over the terrain's third.
  const FramePicture moved = ws.PictureOf(2, 0);
  EXPECT_EQ(ws.ReadoutAt(2, &moved, 16, 0, 0).Value, "H:   2.000  Z:  12.000");
  EXPECT_EQ(ws.ReadoutAt(0, nullptr, 16, 0, 0).Value, "  Z:  10.000");

  const std::optional<Workspace::RunCell> cell = ws.CellAt(2, moved, MapPoint{3.5, 2.5});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->col, 1);
  EXPECT_EQ(cell->row, 0);
  EXPECT_EQ(cell->h, 2.125f);
  EXPECT_FALSE(ws.CellAt(2, moved, MapPoint{1.5, 2.5}));  // west of that run
  EXPECT_EQ(ws.Times(1).Count(), 3);
}

TEST(WorkspaceRuns, NamesAreTheFoldersToldApart) {
  TempDir dir;
  Workspace ws;
  EXPECT_EQ(ws.AddRun(WriteRun(dir, "a/out", 1, 0.0f), kOrder), 0);  // nothing open: run 0
  ws.AddRun(WriteRun(dir, "b/out", 1, 0.0f), kOrder);
  ws.AddRun(WriteRun(dir, "c/b/out", 1, 0.0f), kOrder);
  EXPECT_EQ(ws.RunName(0), "out");
  EXPECT_EQ(ws.RunName(1), "b/out");
  EXPECT_EQ(ws.RunName(2), "b/out 2");
  ws.SetRunName(1, "with scheme");
  EXPECT_EQ(ws.RunName(1), "with scheme");
  EXPECT_THROW(ws.RunName(3), std::out_of_range);
}

// Whatever stops a run from joining, the runs open, their names and what
// they show stay as they were, and the message names what is wrong.
TEST(WorkspaceRuns, ARefusedRunChangesNothing) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(const TempDir&)> paths;
    std::vector<std::string> inMessage;
  };
  const std::vector<Case> cases = {
      {"another coordinate system",
       [](const TempDir& d) { return WriteRun(d, "zone32", 2, 0.0f, 0.0f, Utm(32)); },
       {"h-0.asc of the run zone32 is in", "but h-0.asc of the run base is in",
        "every run must be in one coordinate system"}},
      {"a missing file",
       [](const TempDir& d) {
         std::vector<std::string> p = WriteRun(d, "gone", 2, 0.0f);
         std::filesystem::remove(p[1]);
         return p;
       },
       {"h-1.asc"}},
      {"frames of two sizes",
       [](const TempDir& d) {
         std::vector<std::string> p = WriteRun(d, "sizes", 2, 0.0f);
         d.Write("sizes/h-1.asc", GridSpec{5, 3, Ramp(5, 3, 0.0f, 1.0f)});
         return p;
       },
       {"h-1.asc has 5 columns"}},
      {"no files", [](const TempDir&) { return std::vector<std::string>{}; }, {"at least one"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Workspace ws;
    ws.Open(WriteRun(dir, "base", 2, 0.0f, 0.0f, Utm(33)), kOrder);
    ws.AddRun(WriteRun(dir, "scheme", 1, 1.0f, 0.0f, Utm(33)), kOrder);
    const std::vector<std::string> paths = c.paths(dir);
    const testing::Snapshot before = Snap(ws);
    try {
      ws.AddRun(paths, kOrder);
      ADD_FAILURE() << "joined";
    } catch (const LoadError& e) {
      for (const std::string& part : c.inMessage)
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snap(ws), before);
    ASSERT_EQ(ws.RunCount(), 2);
    EXPECT_EQ(ws.RunName(1), "scheme");
    EXPECT_EQ(CellsOf(ws.PictureOf(1, 0)), Ramp(4, 3, 1.0f, 0.125f));
  }
}

TEST(WorkspaceRuns, OpenReplacesRunZeroOnlyAndKeepsToTheRunsSystem) {
  TempDir dir;
  Workspace ws;
  ws.Open(WriteRun(dir, "base", 2, 0.0f, 0.0f, Utm(33)), kOrder);
  ws.AddRun(WriteRun(dir, "scheme", 1, 1.0f, 0.0f, Utm(33)), kOrder);
  const std::vector<std::string> other = WriteRun(dir, "other", 1, 5.0f, 0.0f, Utm(32));
  EXPECT_THROW(ws.Open(other, kOrder), LoadError);
  EXPECT_EQ(ws.RunName(0), "base");
  ws.Open(WriteRun(dir, "again", 3, 5.0f, 0.0f, Utm(33)), kOrder);
  EXPECT_EQ(ws.RunCount(), 2);
  EXPECT_EQ(ws.RunName(0), "again");
  EXPECT_EQ(ws.FrameCount(), 3);
  EXPECT_EQ(ws.RunName(1), "scheme");
}

TEST(WorkspaceRuns, ClosingARunMovesTheOthersDown) {
  TempDir dir;
  Workspace ws;
  const std::vector<std::string> scheme = WriteRun(dir, "scheme", 1, 1.0f);
  ws.Open(WriteRun(dir, "base", 2, 0.0f), kOrder);
  ws.AddRun(scheme, kOrder);
  ws.RemoveRun(0);
  ASSERT_EQ(ws.RunCount(), 1);
  EXPECT_EQ(ws.RunName(0), "scheme");
  EXPECT_EQ(ws.FileNames(), scheme);
  EXPECT_EQ(CellsOf(ws.PictureOf(0)), Ramp(4, 3, 1.0f, 0.125f));
  EXPECT_THROW(ws.RemoveRun(0), LoadError);  // the only run
  EXPECT_EQ(ws.RunCount(), 1);
}

// The runs' stores hold at most the one budget together; the frames a
// second run pushes out of memory come back unchanged when asked for.
TEST(WorkspaceRuns, RunsShareOneBudgetAndStayExact) {
  TempDir dir;
  StoreSettings settings;
  settings.MemoryBytes = 4 * kFrameBytes;
  Workspace ws(nullptr, settings);
  ws.Open(WriteRun(dir, "base", 4, 0.0f), kOrder);
  ws.AddRun(WriteRun(dir, "scheme", 4, 10.0f), kOrder);
  ws.AddRun(WriteRun(dir, "third", 4, 20.0f), kOrder);
  const auto held = [&] {
    uint64_t bytes = 0;
    for (int32_t i = 0; i < ws.RunCount(); ++i) bytes += ws.RunAt(i).Store()->ResidentBytes();
    return bytes;
  };
  EXPECT_LE(held(), 4 * kFrameBytes);
  for (int32_t run = 0; run < 3; ++run) {
    for (int32_t k = 0; k < 4; ++k)
      EXPECT_EQ(CellsOf(ws.PictureOf(run, k)),
                Ramp(4, 3, 10.0f * static_cast<float>(run) + static_cast<float>(k), 0.125f))
          << run << " " << k;
    EXPECT_LE(held(), 4 * kFrameBytes);
  }
  ws.RemoveRun(2);
  ws.RemoveRun(1);
  for (int32_t k = 0; k < 4; ++k) ws.PictureOf(0, k);
  EXPECT_EQ(held(), 4 * kFrameBytes);  // alone again, it holds the whole budget
}

// Follow's frames join the first run only; a terrain that cannot go under
// every run goes under none.
TEST(WorkspaceRuns, FollowAndATerrainKeepToEveryRun) {
  TempDir dir;
  Workspace ws;
  const std::vector<std::string> base = WriteRun(dir, "base", 2, 0.0f, 0.0f, Utm(33));
  ws.Open(base, kOrder);
  ws.AddRun(WriteRun(dir, "scheme", 2, 1.0f, 0.0f, Utm(33)), kOrder);
  const GridSpec written{4, 3, Ramp(4, 3, 9.0f, 0.125f)};
  std::vector<FrameGrid> later;
  later.push_back(testing::FrameOf(dir.Write("base/h-2.asc", written), written));
  const MergeResult merged = ws.MergeFrames(std::move(later), kOrder);
  EXPECT_EQ(merged.joined.size(), 1u);
  EXPECT_EQ(ws.FrameCount(0), 3);
  EXPECT_EQ(ws.FrameCount(1), 2);
  EXPECT_EQ(ws.RunName(0), "base");
  EXPECT_EQ(CellsOf(ws.PictureOf(0, 2)), Ramp(4, 3, 9.0f, 0.125f));
  EXPECT_EQ(CellsOf(ws.PictureOf(1, 1)), Ramp(4, 3, 2.0f, 0.125f));

  const std::string dem = dir.Write("dem.asc", GridSpec{4, 3, Ramp(4, 3, 10.0f, 1.0f)});
  std::ofstream(dir.Path("dem.prj")) << Utm(32);
  const testing::Snapshot before = Snap(ws);
  EXPECT_THROW(ws.LoadTerrain(dem), LoadError);
  EXPECT_EQ(Snap(ws), before);
  EXPECT_FALSE(ws.PictureOf(1, 0).dem);
}

}  // namespace
}  // namespace qm
