// quillmere-export's runs compared end to end: the difference and ensemble
// grids against numpy over what GDAL reads (compare_reference.py), cell for
// cell, for runs on one grid, offset by whole cells and of other cell sizes.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

struct Layout {
  int32_t cols, rows;
  double west, south, cell;
};

// A depth that rises and moves with k, with dry cells, NODATA and deep water.
float Depth(int32_t col, int32_t row, int32_t k, int32_t seed) {
  if ((col * 7 + row * 3 + seed) % 11 == 0) return -9999.0f;
  const int32_t v = (col * 13 + row * 29 + k * 17 + seed * 31) % 40;
  if (v < 12) return 0.0f;
  return static_cast<float>(v - 12) * 0.125f + static_cast<float>(seed % 3) * 0.005f;
}

void WriteGrid(const fs::path& path, const Layout& g,
               const std::function<float(int32_t, int32_t)>& cell) {
  std::ostringstream text;
  text.precision(9);
  text << "ncols " << g.cols << "\nnrows " << g.rows << "\nxllcorner " << g.west << "\nyllcorner "
       << g.south << "\ncellsize " << g.cell << "\nNODATA_value -9999\n";
  for (int32_t row = 0; row < g.rows; ++row) {
    for (int32_t col = 0; col < g.cols; ++col) text << cell(col, row) << ' ';
    text << '\n';
  }
  std::ofstream(path) << text.str();
}

std::vector<std::string> WriteRun(const fs::path& dir, const Layout& g, int32_t frames,
                                  int32_t seed, const std::string& prj = "") {
  fs::create_directories(dir);
  std::vector<std::string> paths;
  for (int32_t k = 0; k < frames; ++k) {
    const fs::path path = dir / ("h-" + std::to_string(k) + ".asc");
    WriteGrid(path, g, [&](int32_t col, int32_t row) { return Depth(col, row, k, seed); });
    if (!prj.empty()) std::ofstream(dir / ("h-" + std::to_string(k) + ".prj")) << prj;
    paths.push_back(path.string());
  }
  return paths;
}

std::vector<std::string> RunArgs(const std::vector<std::vector<std::string>>& runs) {
  std::vector<std::string> args;
  for (const auto& run : runs) {
    args.push_back("--run");
    args.insert(args.end(), run.begin(), run.end());
  }
  return args;
}

// compare_reference.py's verdict on the grids in `out`: `head` (the mode,
// the folder and its numbers), then each run's files, "--" between them.
ProgramResult Reference(std::vector<std::string> head,
                        const std::vector<std::vector<std::string>>& runs,
                        const fs::path& scratch) {
  std::vector<std::string> all = {
      (Paths().fixtures.parent_path() / "compare_reference.py").string()};
  all.insert(all.end(), head.begin(), head.end());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i) all.push_back("--");
    all.insert(all.end(), runs[i].begin(), runs[i].end());
  }
  return RunProgram("/usr/bin/python3", all, scratch);
}

class CompareExport : public ExportTest {};

const Layout kBase{6, 4, 1000, 2000, 10};

TEST_F(CompareExport, DifferenceGridsEqualNumpyOverGdal) {
  struct Case {
    const char* what;
    Layout b;
    bool resampled;
  };
  const Case cases[] = {
      {"one grid", kBase, false},
      {"offset by two columns east and one row south", {6, 4, 1020, 1990, 10}, false},
      {"cells half as big", {12, 8, 1000, 2000, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path in = dir_ / c.what;
    const auto a = WriteRun(in / "base", kBase, 3, 1);
    const auto b = WriteRun(in / "scheme", c.b, 3, 2);
    const fs::path out = in / "out";
    std::vector<std::string> args = RunArgs({a, b});
    args.insert(args.end(),
                {"--difference", "--grids", "--tolerance", "0.05", "--out", out.string()});
    const ProgramResult r = Export(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("resampled onto run base's grid") != std::string::npos, c.resampled)
        << r.err;
    EXPECT_NE(r.out.find("Newly flooded: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("No longer flooded: "), std::string::npos) << r.out;
    for (const char* png : {"difference-0001.png", "difference-0003.png", "max-difference.png",
                            "arrival-change.png", "duration-change.png"})
      EXPECT_TRUE(fs::is_regular_file(out / png)) << png;
    const ProgramResult check = Reference({"difference", out.string(), "0.05"}, {a, b}, in / "ref");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  }
}

// Frames named by their model time in seconds: h_0.asc, h_3600.asc ...
std::vector<std::string> WriteTimedRun(const fs::path& dir, const std::vector<int>& seconds,
                                       int32_t seed) {
  fs::create_directories(dir);
  std::vector<std::string> paths;
  for (std::size_t k = 0; k < seconds.size(); ++k) {
    const fs::path path = dir / ("h_" + std::to_string(seconds[k]) + ".asc");
    WriteGrid(path, kBase, [&](int32_t col, int32_t row) {
      return Depth(col, row, static_cast<int32_t>(k), seed);
    });
    paths.push_back(path.string());
  }
  return paths;
}

TEST_F(CompareExport, FramesArePairedByModelTime) {
  // B saves every two hours, A every hour: A's frames 1 and 2 go with B's
  // first, 3 and 4 with its second.
  const auto a = WriteTimedRun(dir_ / "base", {0, 3600, 7200, 10800}, 1);
  const auto b = WriteTimedRun(dir_ / "scheme", {0, 7200}, 2);
  const fs::path out = dir_ / "out";
  std::vector<std::string> args = RunArgs({a, b});
  args.insert(args.end(), {"--time-unit", "s", "--difference", "--grids", "--out", out.string()});
  const ProgramResult r = Export(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(out / "difference-0004.asc"));
  const ProgramResult check =
      Reference({"difference", out.string(), "0.01"}, {a, {b[0], b[0], b[1], b[1]}}, dir_ / "ref");
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // A frame before B's first has nothing to be compared with, and says so.
  const auto later = WriteTimedRun(dir_ / "later", {3600, 7200}, 2);
  args = RunArgs({a, later});
  args.insert(args.end(), {"--time-unit", "s", "--difference", "--out", (dir_ / "o2").string()});
  const ProgramResult l = Export(args);
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_NE(l.err.find("run later has no frame at or before run base's frame 1 (0 s); its "
                       "difference has no data"),
            std::string::npos)
      << l.err;
}

// LISFLOOD-FP's depth (.wd) with its velocity (.Vx, .Vy) beside it.
std::vector<std::string> WriteFlowRun(const fs::path& dir, const Layout& g, int32_t seed) {
  fs::create_directories(dir);
  std::vector<std::string> paths;
  for (int32_t k = 0; k < 3; ++k) {
    const std::string stem = (dir / ("res-000" + std::to_string(k))).string();
    WriteGrid(stem + ".wd", g, [&](int32_t col, int32_t row) { return Depth(col, row, k, seed); });
    WriteGrid(stem + ".Vx", g, [&](int32_t col, int32_t) {
      return static_cast<float>((col + k + seed) % 5) * 0.3f;
    });
    WriteGrid(stem + ".Vy", g, [&](int32_t, int32_t row) {
      return static_cast<float>((row * 2 + seed) % 7) * -0.2f;
    });
    paths.push_back(stem + ".wd");
  }
  return paths;
}

TEST_F(CompareExport, SpeedAndHazardDifferencesEqualNumpyOverGdal) {
  const auto a = WriteFlowRun(dir_ / "base", kBase, 1);
  const auto b = WriteFlowRun(dir_ / "scheme", {6, 4, 1010, 1990, 10}, 4);
  const fs::path out = dir_ / "out";
  std::vector<std::string> args = RunArgs({a, b});
  args.insert(args.end(),
              {"--difference", "--grids", "--debris-factor", "0.5", "--out", out.string()});
  const ProgramResult r = Export(args);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* png : {"max-speed-difference.png", "max-hazard-difference.png"})
    EXPECT_TRUE(fs::is_regular_file(out / png)) << png;
  const ProgramResult check = Reference({"flow", out.string(), "0.5"}, {a, b}, dir_ / "ref");
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // Runs without velocity have no such maps.
  const fs::path plain = dir_ / "plain";
  const ProgramResult p =
      Export({"--run", WriteRun(dir_ / "a", kBase, 1, 1)[0], "--run",
              WriteRun(dir_ / "b", kBase, 1, 2)[0], "--difference", "--out", plain.string()});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_FALSE(fs::exists(plain / "max-speed-difference.png"));
}

TEST_F(CompareExport, SummaryCountsTheCellsThatChangeClass) {
  // Maxima A: wet, wet, dry, wet; B: wet deeper, dry, wet, within tolerance.
  const fs::path in = dir_;
  const auto write = [&](const std::string& name, const char* cells) {
    fs::create_directories(in / name);
    std::ofstream(in / name / "h-0.asc")
        << "ncols 4\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 5\n"
        << cells << '\n';
    return (in / name / "h-0.asc").string();
  };
  const std::string a = write("a", "0.5 0.5 0 0.5");
  const std::string b = write("b", "0.7 0 0.5 0.505");
  const ProgramResult r =
      Export({"--run", a, "--run", b, "--difference", "--out", (in / "out").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Newly flooded: 1 cells, 25 square map units\n"
                       "No longer flooded: 1 cells, 25 square map units\n"
                       "Deeper by more than the tolerance: 1 cells, 25 square map units\n"
                       "Shallower by more than the tolerance: 0 cells, 0 square map units\n"
                       "Cells compared: 4\n"),
            std::string::npos)
      << r.out;
}

TEST_F(CompareExport, EnsembleOfEightGridsEqualNumpyOverGdal) {
  std::vector<std::vector<std::string>> members;
  for (int32_t m = 0; m < 8; ++m) {
    // The last member lies a column west of the others.
    const Layout g = m == 7 ? Layout{6, 4, 990, 2000, 10} : kBase;
    members.push_back(WriteRun(dir_ / ("m" + std::to_string(m)), g, 3, m + 3));
  }
  struct Case {
    const char* frame;  // "" for any time
    const char* percentile;
  };
  for (const Case& c : {Case{"", "90"}, Case{"2", "12.5"}}) {
    SCOPED_TRACE(c.frame);
    const fs::path out = dir_ / ("out" + std::string(c.frame));
    std::vector<std::string> args = RunArgs(members);
    args.insert(args.end(), {"--probability", "--percentile", c.percentile, "--grids", "--out",
                             out.string(), "--cache-memory", "1M"});
    if (*c.frame) args.insert(args.end(), {"--frame", c.frame});
    const ProgramResult r = Export(args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* png : {"probability.png", "members-max.png", "members-mean.png"})
      EXPECT_TRUE(fs::is_regular_file(out / png)) << png;
    const ProgramResult check = Reference(
        {"ensemble", out.string(), c.percentile, *c.frame ? c.frame : "0"}, members, out / "ref");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  }
}

TEST_F(CompareExport, SeriesHasAColumnPerRun) {
  const auto a = WriteRun(dir_ / "base", kBase, 3, 1);
  const auto b = WriteRun(dir_ / "scheme", {6, 4, 1010, 2000, 10}, 2, 2);  // one column east
  const ProgramResult r =
      Export({"--run", a[0], a[1], a[2], "--run", b[0], b[1], "--series", "3,1"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ostringstream want;
  want << "frame,base,scheme\n";
  const auto text = [](float v) {
    std::ostringstream s;
    if (v != -9999.0f) s << v;
    return s.str();
  };
  for (int32_t k = 0; k < 3; ++k)
    want << k + 1 << ',' << text(Depth(3, 1, k, 1)) << ',' << (k < 2 ? text(Depth(2, 1, k, 2)) : "")
         << '\n';
  EXPECT_EQ(r.out, want.str());
}

TEST_F(CompareExport, RefusesWhatCannotBeCompared) {
  const auto a = WriteRun(dir_ / "base", kBase, 2, 1, "+proj=utm +zone=33 +datum=WGS84");
  const auto b = WriteRun(dir_ / "scheme", kBase, 2, 2, "+proj=utm +zone=32 +datum=WGS84");
  const auto c = WriteRun(dir_ / "far", {6, 4, 9000, 2000, 10}, 2, 2);
  const std::string out = (dir_ / "out").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"--run", a[0], "--run", b[0], "--difference", "--out", out},
       1,
       "run scheme (h-0.asc) is in"},
      {{"--run", a[0], "--run", c[0], "--difference", "--out", out},
       1,
       "run far lies wholly beside run base's grid: they share no cell"},
      {{"--run", a[0], "--run", b[0], "--run", c[0], "--difference", "--out", out},
       2,
       "--difference compares two runs, B against A; 3 are given with --run"},
      {{a[0], "--run", b[0], "--probability", "--out", out},
       2,
       "frame files given before the first --run belong to no run"},
      {{"--run", a[0], "--run", b[0], "--probability", "--tolerance", "0.1", "--out", out},
       2,
       "--tolerance goes with --difference"},
      {{"--run", a[0], "--run", b[0], "--percentile", "101", "--out", out},
       2,
       "--percentile needs a number from 0 to 100, not '101'"},
      {{"--run", a[0], "--run", b[0], "--out", out}, 2, "several runs are given"},
      {{"--run", a[0], "--run", b[0], "--difference"}, 2, "need --out DIR"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    const ProgramResult r = Export(k.args);
    EXPECT_EQ(r.status, k.status) << r.err;
    EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace qm::test
