// quillmere-export --follow: waiting for a model that is still writing.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/sequence/name_order.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A 3 x 2 grid whose cells are 0.5 * step + i: step 1 holds 0.5 to 5.5, step 2 holds 1 to 6. Since
// the values differ from step to step, the printed range tells which steps were read.
std::string StepText(int step) {
  std::string text = "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  for (int i = 0; i < 6; ++i) text += std::to_string(0.5 * step + i) + (i % 3 == 2 ? "\n" : " ");
  return text;
}

// Four digits are the least width, not the limit: 9999 gives h-9999.asc and 10000 gives
// h-10000.asc, which plain text order would put first.
std::string StepName(int step) {
  char name[32];
  std::snprintf(name, sizeof name, "h-%04d.asc", step);
  return name;
}

// Writes each step in three parts, the middle one after a stall longer than
// the settle time, as a model between two time steps of its output.
void WriteSteps(const fs::path& dir, int first, int last) {
  for (int step = first; step <= last; ++step) {
    const std::string text = StepText(step);
    std::ofstream out(dir / StepName(step), std::ios::binary);
    // Rounded down; the last part takes whatever remains.
    const std::size_t third = text.size() / 3;
    out << text.substr(0, third) << std::flush;
    // Three times the 0.1 s that the test passes as --settle, so an incomplete file looks settled
    // and must still not be taken as finished.
    std::this_thread::sleep_for(300ms);
    out << text.substr(third, third) << std::flush;
    std::this_thread::sleep_for(30ms);
    out << text.substr(2 * third) << std::flush;
  }
}

using ExportFollow = ExportTest;

TEST_F(ExportFollow, UntilWaitsForTheFramesAndExportsThemAll) {
  const fs::path frames = dir_ / "run";
  fs::create_directories(frames);
  std::ofstream(frames / StepName(9998)) << StepText(9998);
  std::thread model([&] { WriteSteps(frames, 9999, 10001); });
  const ProgramResult r = Export({"--follow", "--until", "4", "--settle", "0.1", "--out",
                                  (dir_ / "png").string(), (frames / StepName(9998)).string()});
  model.join();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> all;
  for (int step = 9998; step <= 10001; ++step) all.push_back((frames / StepName(step)).string());
  const Workspace expected = LoadLikeTheViewer(std::nullopt, all);
  EXPECT_EQ(r.out, expected.HRangeText() + "\n");
  ExpectPngsShow(dir_ / "png", expected);  // h-10000 and h-10001 last, in number order
}

TEST_F(ExportFollow, IdleExportsWhatIsThereOnceNothingChanges) {
  const fs::path frames = dir_ / "run";
  fs::create_directories(frames);
  for (int step : {1, 2}) std::ofstream(frames / StepName(step)) << StepText(step);
  std::ofstream(frames / "h-max.asc") << StepText(99);  // not of the pattern
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult r =
      Export({"--follow", "--idle", "0.4", "--settle", "0.1", (frames / StepName(1)).string()});
  EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
  ASSERT_EQ(r.status, 0) << r.err;
  const Workspace expected = LoadLikeTheViewer(
      std::nullopt, {(frames / StepName(1)).string(), (frames / StepName(2)).string()});
  EXPECT_EQ(r.out, expected.HRangeText() + "\n");
}

TEST_F(ExportFollow, ABrokenFileIsNamedAndRefused) {
  const fs::path frames = dir_ / "run";
  fs::create_directories(frames);
  std::ofstream(frames / StepName(1)) << StepText(1);
  // The six header lines take 8 + 8 + 12 + 12 + 11 + 19 = 70 characters, so this file has a
  // complete header and not one cell.
  std::ofstream(frames / StepName(2)) << StepText(2).substr(0, 70) << "\n";  // the model died
  const ProgramResult r =
      Export({"--follow", "--idle", "0.3", "--settle", "0.1", (frames / StepName(1)).string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("h-0002.asc"), std::string::npos) << r.err;
  // Step 1 is complete, yet its range must not be printed when a later file is refused.
  EXPECT_EQ(r.out, "");
}

// A model that appends its time steps to one NetCDF (the classic format,
// which a reader may open while it grows) through netCDF-C, as models do:
// the time axis grows first with the depths at their fill value, the depths
// are written a moment later. Every step holds a cell of 0 and one of 5, so
// that any count of them has the same range. After its header it waits
// argv[3] seconds before the first step; after argv[4] whole steps it grows
// one more and stalls there, unwritten, until told to stop. The settle time
// is well above a write's length even on a loaded machine: a writer stalled
// inside a write for longer than it looks settled, with its record half on
// disk, which nothing outside can tell.
constexpr const char* kNetCdfModel = R"(
import os, sys, time
import netCDF4
path, stop, pause, steps = sys.argv[1], sys.argv[2], float(sys.argv[3]), int(sys.argv[4])
nc = netCDF4.Dataset(path, "w", format="NETCDF3_64BIT_OFFSET")
nc.createDimension("time", None)
nc.createDimension("y", 2)
nc.createDimension("x", 3)
t = nc.createVariable("time", "f8", ("time",))
t.units = "hours since 2020-01-01 00:00:00"
for name, values in (("x", [0.5, 1.5, 2.5]), ("y", [1.5, 0.5])):
    v = nc.createVariable(name, "f8", (name,))
    v.units = "m"
    v.axis = name.upper()
    v[:] = values
depth = nc.createVariable("depth", "f4", ("time", "y", "x"), fill_value=-9999.0)
nc.sync()
time.sleep(pause)
def values(step):
    return [[0, 1 + 0.5 * (step % 4), 2], [3, 4 - 0.5 * (step % 4), 5]]
for step in range(steps + 1):
    t[step] = step
    depth[step] = [[-9999.0] * 3] * 2
    nc.sync()
    if step == steps:
        while not os.path.exists(stop):
            time.sleep(0.1)
    else:
        time.sleep(0.8)
    depth[step] = values(step)
    nc.sync()
    time.sleep(0.8)
nc.close()
)";

struct GrowingNetCdf {
  const char* name;
  bool madeAfterTheFollowStarts;
  double pauseBeforeTheFirstStep;  // the file has no step for this long
  int stepsBeforeTheStall;
  std::vector<std::string> follow;  // --until / --idle
  std::size_t pngs;                 // 0: refused
};

// However the file comes (after the follow starts, without a step yet, or
// already growing), a step joins only once its values are written, and
// neither --until nor the idle end takes the step the model stalls in.
TEST_F(ExportFollow, ANetCdfJoinsItsStepsOnlyOnceTheirValuesAreWritten) {
  const std::vector<GrowingNetCdf> cases = {
      {"growing", false, 0, 3, {"--until", "3", "--idle", "10"}, 3},
      {"made later", true, 0, 3, {"--until", "3", "--idle", "10"}, 3},
      {"no step yet", false, 2, 3, {"--until", "3", "--idle", "10"}, 3},
      {"made later, idle end", true, 0, 3, {"--idle", "5"}, 3},
      {"no step written, idle end", true, 0, 0, {"--idle", "5"}, 0},
  };
  // The cases run side by side: each waits for its model.
  std::vector<ProgramResult> results(cases.size());
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    runs.emplace_back([&, i] {
      const GrowingNetCdf& c = cases[i];
      const fs::path dir = dir_ / std::to_string(i);
      const fs::path nc = dir / "run" / "model.nc";
      const fs::path stop = dir / "stop";
      fs::create_directories(nc.parent_path());
      std::thread model([&] {
        if (c.madeAfterTheFollowStarts) std::this_thread::sleep_for(1s);
        RunProgram(
            "/usr/bin/python3",
            {"-c", kNetCdfModel, nc.string(), stop.string(),
             std::to_string(c.pauseBeforeTheFirstStep), std::to_string(c.stepsBeforeTheStall)},
            dir / "py");
      });
      if (!c.madeAfterTheFollowStarts)
        for (int t = 0; t < 300 && !fs::exists(nc); ++t) std::this_thread::sleep_for(50ms);
      std::vector<std::string> args = {"--follow", "--settle", "0.5"};
      args.insert(args.end(), c.follow.begin(), c.follow.end());
      for (const std::string& a : {std::string("--out"), (dir / "png").string(), nc.string()})
        args.push_back(a);
      results[i] = RunProgram(Paths().exportProgram, args, dir / "export");
      std::ofstream(stop) << "";
      model.join();
    });
  }
  for (std::thread& run : runs) run.join();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const ProgramResult& r = results[i];
    const fs::path nc = dir_ / std::to_string(i) / "run" / "model.nc";
    if (cases[i].pngs == 0) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("model.nc: no step is written yet"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(dir_ / std::to_string(i) / "png"));
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileNamesIn(dir_ / std::to_string(i) / "png").size(), cases[i].pngs);
    // Each as the finished file shows that step, none of them empty.
    Workspace expected;
    expected.LimitSteps({{nc.string(), cases[i].pngs}});
    expected.Open({nc.string()}, AsciiCaseInsensitiveOrder());
    EXPECT_EQ(r.out, expected.HRangeText() + "\n");
    ExpectPngsShow(dir_ / std::to_string(i) / "png", expected);
  }
}

// Another grid size is no frame of this sequence: named, left out, and the
// rest exported.
TEST_F(ExportFollow, AFileOfAnotherSizeIsLeftOutWithANote) {
  const fs::path frames = dir_ / "run";
  fs::create_directories(frames);
  std::string wide = StepText(2);
  wide.replace(wide.find("ncols 3\nnrows 2"), 15, "ncols 2\nnrows 3");
  std::ofstream(frames / StepName(1)) << StepText(1);
  std::ofstream(frames / StepName(2)) << wide;
  std::ofstream(frames / StepName(3)) << StepText(3);
  const ProgramResult r = Export({"--follow", "--until", "2", "--settle", "0.1", "--out",
                                  (dir_ / "png").string(), (frames / StepName(1)).string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("h-0002.asc has 2 columns and 3 rows, but h-0001.asc has 3 columns and 2 "
                       "rows; every frame must have the same size; it is left out"),
            std::string::npos)
      << r.err;
  ExpectPngsShow(dir_ / "png", LoadLikeTheViewer(std::nullopt, {(frames / StepName(1)).string(),
                                                                (frames / StepName(3)).string()}));
}

// A file the model never begins: nothing changes for the idle time, and the
// export refuses it by name.
TEST_F(ExportFollow, AFileThatNeverComesIsRefusedAfterTheIdleTime) {
  const fs::path frames = dir_ / "run";
  // The folder exists but stays empty, so only the frame file is missing.
  fs::create_directories(frames);
  const ProgramResult r =
      Export({"--follow", "--idle", "0.3", "--settle", "0.1", (frames / StepName(1)).string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(StepName(1) + ": cannot open the file"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// An option that lacks its partner, a value that is not a valid number, and --follow without a
// frame file to start from. Each must end with status 2. The "-1" after --settle has to be read as
// its value, not as an option.
TEST_F(ExportFollow, CommandLineMistakes) {
  const std::string frame = Fixture("flood-1.asc");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--follow", frame}, "--follow needs --until N or --idle SECONDS"},
      {{"--until", "3", frame}, "--until needs --follow"},
      {{"--idle", "3", frame}, "--idle needs --follow"},
      {{"--settle", "1", frame}, "--settle needs --follow"},
      {{"--follow", "--until", "0", frame}, "--until needs a number of frames"},
      {{"--follow", "--until", "3x", frame}, "--until needs a number of frames"},
      {{"--follow", "--idle", "soon", frame}, "--idle needs a number of seconds"},
      {{"--follow", "--idle", "1", "--settle", "-1", frame}, "--settle needs a number of seconds"},
      {{"--follow", "--until", "3", "--dem", Fixture("dem.asc")}, "--follow needs a frame file"},
  };
  for (const auto& [args, problem] : cases) {
    const ProgramResult r = Export(args);
    EXPECT_EQ(r.status, 2) << problem;
    EXPECT_NE(r.err.find(problem), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qm::test
