// quillmere-export's velocity options end to end on LISFLOOD-FP-style runs
// (.wd, .Vx, .Vy): the hazard maps and their grids against numpy cell for
// cell, arrows on the exported PNGs that point with the flow (north up) and
// stay off dry land, the same arrows in clips at any scale, and the refusals.
#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clip_probe.h"
#include "core/asc/grid_reader.h"
#include "core/text/exact_number.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

void WriteGrid(const fs::path& path, int cols, const std::vector<float>& cells) {
  std::ofstream out(path);
  out << "ncols " << cols << "\nnrows " << cells.size() / static_cast<std::size_t>(cols)
      << "\nxllcorner 0\nyllcorner 0\ncellsize 5\nNODATA_value -9999\n";
  out.precision(9);
  for (std::size_t i = 0; i < cells.size(); ++i)
    out << cells[i] << ((i + 1) % static_cast<std::size_t>(cols) ? " " : "\n");
}

struct Frame {
  std::vector<float> depth, vx, vy;
};

// res-0001.wd, .Vx, .Vy ... in `dir`; the paths of the depth files.
std::vector<std::string> WriteRun(const fs::path& dir, int cols, const std::vector<Frame>& frames) {
  std::vector<std::string> paths;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const fs::path base = dir / ("res-000" + std::to_string(k + 1));
    WriteGrid(base.string() + ".wd", cols, frames[k].depth);
    WriteGrid(base.string() + ".Vx", cols, frames[k].vx);
    WriteGrid(base.string() + ".Vy", cols, frames[k].vy);
    paths.push_back(base.string() + ".wd");
  }
  return paths;
}

// Three frames of 8 x 4 cells: depths and speeds on and about the bounds of
// both schemes, NODATA, dry cells and a cell wet only in the last frame.
std::vector<Frame> BoundaryRun() {
  const std::vector<float> depth = {0.125f, 0.25f, 0.5f,  0.3f,  0.1f, 0.5f,   1.2f,  2.0f,
                                    1.0f,   4.0f,  4.01f, 0.5f,  0.0f, 0.001f, -9999, 0.75f,
                                    0.24f,  0.3f,  0.51f, 1.21f, 2.0f, 4.0f,   0.5f,  0.0f,
                                    0.2f,   0.6f,  1.0f,  3.0f,  0.0f, 0.25f,  0.5f,  0.0f};
  const std::vector<float> speed = {5.5f, 0.5f,  1.5f,  1.0f, 2.0f,  1.2f,  0.5f,       0.5f,
                                    2.0f, 1.0f,  0.0f,  4.0f, 9.0f,  1.0f,  1.0f,       0.5f,
                                    0.0f, 1.01f, 0.1f,  0.1f, 0.51f, 1.0f,  4.01f,      0.0f,
                                    4.5f, 0.5f,  0.25f, 0.1f, 0.0f,  0.25f, 1.5078125f, 0.0f};
  std::vector<Frame> frames(3);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    for (std::size_t i = 0; i < depth.size(); ++i) {
      const float scale = k == 1 ? 1.1f : 1.0f;  // the middle frame a little faster
      const float d = k == 2 ? depth[i] * 0.9f : depth[i];
      const float v = speed[i] * scale;
      frames[k].depth.push_back(depth[i] == -9999 ? -9999 : (k == 2 && i == 31 ? 1.0f : d));
      // Along every direction by turns: east, north, west, south-east.
      const float s = std::sqrt(0.5f);
      const float dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {s, -s}};
      frames[k].vx.push_back(v * dirs[(i + k) % 4][0]);
      frames[k].vy.push_back(i == 5 && k == 0 ? -9999.0f : v * dirs[(i + k) % 4][1]);
    }
  }
  return frames;
}

class HazardExportTest : public ExportTest {
 protected:
  // The numpy fold of the run's hazard: one line of four values per cell.
  std::vector<std::string> Reference(const std::vector<std::string>& depthPaths, double debris) {
    std::vector<std::string> args = {
        (Paths().fixtures.parent_path().parent_path() / "fixtures/hazard/hazard_reference.py")
            .string()};
    for (const std::string& p : depthPaths) args.push_back(p.substr(0, p.size() - 3));
    args.push_back(std::to_string(debris));
    const ProgramResult r = RunProgram("/usr/bin/python3", args, dir_ / "py");
    EXPECT_EQ(r.status, 0) << "python3 with numpy: " << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(HazardExportTest, MapsEqualNumpyCellForCell) {
  fs::create_directories(dir_ / "run");
  fs::create_directories(dir_ / "py");
  const std::vector<std::string> run = WriteRun(dir_ / "run", 8, BoundaryRun());
  for (const auto& [scheme, debris] : {std::pair{"uk", 1.0}, {"arr", 0.5}}) {
    SCOPED_TRACE(scheme);
    const fs::path out = dir_ / scheme;
    std::vector<std::string> args = {"--out",           out.string(),           "--max-speed",
                                     "--max-hazard",    "--hazard-classes",     scheme,
                                     "--debris-factor", std::to_string(debris), "--grids"};
    args.insert(args.end(), run.begin(), run.end());
    const ProgramResult r = Export(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileNamesIn(out), (std::vector<std::string>{
                                    "hazard-classes.asc", "hazard-classes.png", "max-hazard.asc",
                                    "max-hazard.png", "max-speed.asc", "max-speed.png"}));
    const std::vector<std::string> reference = Reference(run, debris);
    const GridFile speed = ReadGrid((out / "max-speed.asc").string());
    const GridFile rating = ReadGrid((out / "max-hazard.asc").string());
    const GridFile classes = ReadGrid((out / "hazard-classes.asc").string());
    ASSERT_EQ(reference.size(), speed.grid.CellCount());
    for (std::size_t i = 0; i < reference.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "cell " << i << ": " << reference[i]);
      std::istringstream line(reference[i]);
      std::string s, hr, uk, arr;
      line >> s >> hr >> uk >> arr;
      const std::string& cls = std::string(scheme) == "uk" ? uk : arr;
      if (hr == "nan") {
        EXPECT_EQ(speed.grid.Data()[i], -9999.0f);
        EXPECT_EQ(rating.grid.Data()[i], -9999.0f);
        EXPECT_EQ(classes.grid.Data()[i], -9999.0f);
        continue;
      }
      EXPECT_EQ(speed.grid.Data()[i], static_cast<float>(std::stod(s)));
      EXPECT_EQ(rating.grid.Data()[i], static_cast<float>(std::stod(hr)));
      EXPECT_EQ(classes.grid.Data()[i], std::stof(cls));
    }
  }
}

TEST_F(HazardExportTest, SeriesGainsSpeedAndRating) {
  fs::create_directories(dir_ / "run");
  fs::create_directories(dir_ / "py");
  const std::vector<std::string> run = WriteRun(dir_ / "run", 8, BoundaryRun());
  std::vector<std::string> args = {"--series", "3,0"};
  args.insert(args.end(), run.begin(), run.end());
  const ProgramResult r = Export(args);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream csv(r.out);
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "frame,file,h,speed,hr");
  for (std::size_t k = 0; k < run.size(); ++k) {
    ASSERT_TRUE(std::getline(csv, line));
    std::istringstream want(Reference({run[k]}, 1.0)[3]);
    std::string speed, hr;
    want >> speed >> hr;
    const std::string tail = line.substr(line.find(".wd,") + 4);
    const std::string got = tail.substr(tail.find(',') + 1);
    EXPECT_EQ(got, ExactNumber(std::stof(speed)) + "," + ExactNumber(std::stof(hr))) << line;
  }
}

// Pixels that differ between two PNGs of one size.
std::vector<QPoint> Changed(const fs::path& a, const fs::path& b) {
  const QImage x = QImage(QString::fromStdString(a.string())).convertToFormat(QImage::Format_RGB32);
  const QImage y = QImage(QString::fromStdString(b.string())).convertToFormat(QImage::Format_RGB32);
  std::vector<QPoint> points;
  if (x.size() != y.size()) return points;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c)
      if (x.pixel(c, r) != y.pixel(c, r)) points.push_back({c, r});
  return points;
}

TEST_F(HazardExportTest, ArrowsPointWithTheFlowAndOnlyOverWater) {
  // 96 x 48 cells, one pixel each: arrows at x = 12, 36, 60, 84 and y = 12, 36.
  const int cols = 96, rows = 48;
  const struct {
    const char* name;
    float vx, vy;
    int sx, sy;  // where the head lies from the middle: the side with the barbs
  } flows[] = {{"east", 1.5f, 0, 1, 0}, {"north", 0, 1.5f, 0, -1}};
  for (const auto& f : flows) {
    SCOPED_TRACE(f.name);
    Frame frame;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        frame.depth.push_back(c < 48 ? 0.5f + 0.01f * static_cast<float>(r % 7) : 0.0f);
        frame.vx.push_back(f.vx);
        frame.vy.push_back(f.vy);
      }
    const fs::path folder = dir_ / f.name;
    fs::create_directories(folder);
    const std::vector<std::string> run = WriteRun(folder, cols, {frame});
    ASSERT_EQ(Export({"--out", (folder / "plain").string(), run[0]}).status, 0);
    const ProgramResult r = Export({"--out", (folder / "arrows").string(), "--arrows", run[0]});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto changed =
        Changed(folder / "plain" / "frame-0001.png", folder / "arrows" / "frame-0001.png");
    ASSERT_FALSE(changed.empty());
    // Two arrows a row over the wet half, none over the dry half (x >= 48).
    int ahead = 0, behind = 0;
    for (const QPoint& p : changed) {
      EXPECT_LT(p.x(), 48 + 2) << "over dry land at " << p.x() << ", " << p.y();
      const int cx = p.x() < 24 ? 12 : 36;
      const int cy = p.y() < 24 ? 12 : 36;
      const int along = (p.x() - cx) * f.sx + (p.y() - cy) * f.sy;
      const int across = f.sx != 0 ? std::abs(p.y() - cy) : std::abs(p.x() - cx);
      // The barbs spread across the shaft only at the head's end.
      if (across >= 3) (along > 0 ? ahead : behind)++;
    }
    EXPECT_GT(ahead, 4);
    EXPECT_EQ(behind, 0);
    // Over another quantity the same arrows, on that quantity's picture.
    ASSERT_EQ(Export({"--out", (folder / "speed").string(), "--quantity", "speed", run[0]}).status,
              0);
    ASSERT_EQ(Export({"--out", (folder / "speed-arrows").string(), "--quantity", "speed",
                      "--arrows", run[0]})
                  .status,
              0);
    EXPECT_EQ(
        Changed(folder / "speed" / "frame-0001.png", folder / "speed-arrows" / "frame-0001.png"),
        changed);
  }
}

// Dark runs of at least 5 pixels in row y of `picture` between x0 and x1:
// their lengths.
std::vector<int> ShaftsInRow(const Rgb& picture, int y, int x0, int x1) {
  std::vector<int> shafts;
  int run = 0;
  for (int x = x0; x <= x1; ++x) {
    const bool dark = x < x1 && picture.At(x, y, 0) == 0x14 && picture.At(x, y, 1) == 0x14 &&
                      picture.At(x, y, 2) == 0x14;
    if (dark) {
      ++run;
    } else {
      if (run >= 5) shafts.push_back(run);
      run = 0;
    }
  }
  return shafts;
}

// A clip's arrows are those of the PNG at scale 1; at scale 2 they are as
// many a row per 24 of its pixels and as long as on screen, not doubled; the
// legend's scale arrow is 12 pixels long.
TEST_F(HazardExportTest, ArrowsInClipFramesAsOnTheirPngs) {
  const int cols = 96, rows = 48;
  Frame frame;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      frame.depth.push_back(c < 48 ? 0.5f : 0.0f);
      frame.vx.push_back(1.5f);
      frame.vy.push_back(0.0f);
    }
  const std::vector<std::string> run = WriteRun(dir_, cols, {frame, frame});
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const fs::path clip = dir_ / ("arrows-" + std::to_string(scale) + ".gif");
    const fs::path png = dir_ / ("png-" + std::to_string(scale));
    const ProgramResult r = Export({"--out", png.string(), "--arrows", "--video", clip.string(),
                                    "--scale", std::to_string(scale), "--legend", run[0], run[1]});
    ASSERT_EQ(r.status, 0) << r.err;
    const ClipInfo info = ProbeClip(clip, dir_ / "probe");
    const std::vector<Rgb> frames = DecodeClip(clip, info, dir_ / "decode");
    ASSERT_EQ(frames.size(), 2u);
    const int width = cols * scale;
    if (scale == 1) {
      const Rgb want = ReadPng(png / "frame-0001.png");
      int largest = 0;
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
          for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(frames[1].At(x, y, c) - want.At(x, y, c)));
      EXPECT_EQ(largest, 0);
    }
    int arrowRows = 0;
    for (int y = 0; y < rows * scale; ++y) {
      const std::vector<int> shafts = ShaftsInRow(frames[1], y, 0, width);
      if (shafts.empty()) continue;
      ++arrowRows;
      EXPECT_EQ(shafts.size(), static_cast<std::size_t>(scale * 2)) << "row " << y;
      for (int length : shafts) EXPECT_EQ(length, 19) << "row " << y;  // 1.5 m/s x 12 + 1
    }
    EXPECT_EQ(arrowRows, rows * scale / 24);
    std::vector<int> scaleArrow;
    for (int y = 0; y < info.height && scaleArrow.empty(); ++y)
      scaleArrow = ShaftsInRow(frames[1], y, width, info.width);
    EXPECT_EQ(scaleArrow, std::vector<int>{12});
  }
}

TEST_F(HazardExportTest, Refusals) {
  fs::create_directories(dir_ / "run");
  const std::vector<std::string> run = WriteRun(dir_ / "run", 8, BoundaryRun());
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--out", "o", "--hazard-classes", "us"}, 2, "--hazard-classes needs uk or arr, not 'us'"},
      {{"--out", "o", "--max-hazard", "--debris-factor", "-1"}, 2, "--debris-factor needs"},
      {{"--max-speed"}, 2, "need --out DIR"},
      {{"--out", "o", "--arrows", "--arrow-spacing", "3"}, 2, "--arrow-spacing needs"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "o") a = (dir_ / "o").string();
    args.insert(args.end(), run.begin(), run.end());
    const ProgramResult r = Export(args);
    EXPECT_EQ(r.status, c.status) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // A frame without its .Vy, and a .Vx of another size, are named.
  fs::remove(dir_ / "run" / "res-0002.Vy");
  ProgramResult r = Export({"--out", (dir_ / "o").string(), "--max-speed", run[0], run[1]});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("res-0002.wd: no velocity beside it"), std::string::npos) << r.err;
  WriteGrid(dir_ / "run" / "res-0001.Vx", 4, std::vector<float>(8, 1.0f));
  r = Export({"--out", (dir_ / "o").string(), "--arrows", run[0]});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("res-0001.Vx: 4 x 2 cells, but its depth res-0001.wd has 8 x 4"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "o"));
}

}  // namespace
}  // namespace qm::test
