// The bundled sample: make-sample writes a valley and a flood the viewer
// reads, and quillmere-export shows it exactly as the viewer colours it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/asc/grid_reader.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 30;

class SampleFlood : public ExportTest {
 protected:
  static void SetUpTestSuite() { folder_ = SampleFolder(); }
  void SetUp() override {
    ExportTest::SetUp();
    ASSERT_TRUE(fs::exists(folder_ / "dem.asc"));
  }
  static std::string Dem() { return (folder_ / "dem.asc").string(); }
  static std::vector<std::string> Frames() {
    std::vector<std::string> frames;
    for (int i = 0; i < kFrames; ++i) frames.push_back(SampleFrame(i));
    return frames;
  }

  static inline fs::path folder_;
};

struct WetArea {
  int cells = 0;
  double meanCol = 0.0;
  float deepest = 0.0f;
};

WetArea WetAreaOf(const Grid& h) {
  WetArea a;
  for (int32_t row = 0; row < h.Rows(); ++row) {
    for (int32_t col = 0; col < h.Cols(); ++col) {
      const float v = h.At(row, col);
      if (v <= Workspace::kWetThreshold) continue;
      ++a.cells;
      a.meanCol += col;
      a.deepest = std::max(a.deepest, v);
    }
  }
  if (a.cells > 0) a.meanCol /= a.cells;
  return a;
}

TEST_F(SampleFlood, IsAValleyWithNoDataBeyondItsEdge) {
  std::vector<std::string> expected = {"dem.asc"};
  for (const std::string& f : Frames()) expected.push_back(fs::path(f).filename().string());
  EXPECT_EQ(FileNamesIn(folder_), expected);

  const GridFile dem = ReadGrid(Dem());
  EXPECT_EQ(dem.header.Cols, 300);
  EXPECT_EQ(dem.header.Rows, 200);
  EXPECT_GT(dem.header.CellSize, 0.0f);
  EXPECT_GT(dem.header.XllCorner, 100000.0f) << "a projected easting, not degrees";
  ASSERT_TRUE(dem.header.HasNoData);
  EXPECT_EQ(dem.header.NoData, -9999.0);
  const std::size_t noData = static_cast<std::size_t>(
      std::count(dem.grid.Data(), dem.grid.Data() + dem.grid.CellCount(), -9999.0f));
  EXPECT_GT(noData, dem.grid.CellCount() / 20) << "cells outside the valley's edge";
  EXPECT_LT(noData, dem.grid.CellCount() / 2);
}

// -9999, or digits, a point and three decimals.
bool IsDepthText(const std::string& token) {
  const auto digits = [&](std::size_t from, std::size_t to) {
    return from < to && std::all_of(token.begin() + static_cast<std::ptrdiff_t>(from),
                                    token.begin() + static_cast<std::ptrdiff_t>(to),
                                    [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::size_t point = token.find('.');
  return token == "-9999" || (point != std::string::npos && point + 4 == token.size() &&
                              digits(0, point) && digits(point + 1, token.size()));
}

TEST_F(SampleFlood, SpreadsDownhillFromTheBreachInDepthsOfThreeDecimals) {
  const GridFile dem = ReadGrid(Dem());
  std::vector<WetArea> areas;
  for (const std::string& path : Frames()) {
    SCOPED_TRACE(path);
    const GridFile h = ReadGrid(path);
    EXPECT_EQ(h.header.Cols, dem.header.Cols);
    EXPECT_EQ(h.header.Rows, dem.header.Rows);
    EXPECT_EQ(h.header.XllCorner, dem.header.XllCorner);
    EXPECT_EQ(h.header.YllCorner, dem.header.YllCorner);
    EXPECT_EQ(h.header.CellSize, dem.header.CellSize);
    for (std::size_t i = 0; i < h.grid.CellCount(); ++i) {
      // No data in the same cells as the terrain, and dry or wet elsewhere.
      ASSERT_EQ(h.grid.Data()[i] == -9999.0f, dem.grid.Data()[i] == -9999.0f) << "cell " << i;
    }
    areas.push_back(WetAreaOf(h.grid));
    std::istringstream text(ReadFileBytes(path));
    std::string token;
    for (int i = 0; i < 12; ++i) text >> token;  // the header
    for (int i = 0; i < 2000 && text >> token; ++i) {
      ASSERT_TRUE(IsDepthText(token)) << token;
    }
  }
  // Frame 0: a small pool at the breach on the upstream (western) edge.
  EXPECT_GT(areas.front().cells, 0);
  EXPECT_LT(areas.front().cells, 1000);
  EXPECT_LT(areas.front().meanCol, 30.0);
  // Then it spreads and runs east, down the valley, a few metres deep at most.
  EXPECT_LT(areas.front().cells * 20, areas[kFrames / 2].cells);
  EXPECT_LT(areas[kFrames / 2].cells, areas.back().cells);
  EXPECT_LT(areas.front().meanCol, areas[kFrames / 2].meanCol);
  EXPECT_LT(areas[kFrames / 2].meanCol, areas.back().meanCol);
  for (const WetArea& a : areas) {
    EXPECT_GT(a.deepest, 0.5f);
    EXPECT_LT(a.deepest, 6.0f);
  }
}

TEST_F(SampleFlood, ExportsEveryFrameAsTheViewerColoursIt) {
  std::vector<std::string> frames = Frames();
  std::reverse(frames.begin(), frames.end());  // the export sorts them
  std::vector<std::string> args = {"--dem", Dem(), "--out", (dir_ / "png").string()};
  args.insert(args.end(), frames.begin(), frames.end());
  const ProgramResult r = Export(args);
  ASSERT_EQ(r.status, 0) << r.err;

  const Workspace viewer = LoadLikeTheViewer(Dem(), frames);
  EXPECT_EQ(r.out, viewer.HRangeText() + "\n" + viewer.ZRangeText() + "\n");
  EXPECT_EQ(FileNamesIn(dir_ / "png").size(), static_cast<std::size_t>(kFrames));
  ExpectPngsShow(dir_ / "png", viewer);
}

// Memory for a single frame: the frames come back from the cache folder (or
// their files) one by one, and every byte written is the same.
TEST_F(SampleFlood, ExportsTheSameBytesInTheLeastMemory) {
  std::vector<std::string> args = {"--dem", Dem()};
  const std::vector<std::string> frames = Frames();
  args.insert(args.end(), frames.begin(), frames.end());
  std::vector<std::string> roomy = args;
  roomy.insert(roomy.end(), {"--out", (dir_ / "roomy").string()});
  std::vector<std::string> tight = args;
  tight.insert(tight.end(), {"--cache-memory", "1", "--out", (dir_ / "tight").string()});
  const ProgramResult a = Export(roomy);
  const ProgramResult b = Export(tight);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);
  const std::vector<std::string> names = FileNamesIn(dir_ / "roomy");
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(FileNamesIn(dir_ / "tight"), names);
  for (const std::string& name : names) {
    std::ifstream x(dir_ / "roomy" / name, std::ios::binary);
    std::ifstream y(dir_ / "tight" / name, std::ios::binary);
    EXPECT_TRUE(
        std::equal(std::istreambuf_iterator<char>(x), {}, std::istreambuf_iterator<char>(y), {}))
        << name;
  }
}

TEST_F(SampleFlood, ExportsTheTerrainAloneAsTheTerrainOnlyView) {
  const ProgramResult r = Export({"--dem", Dem(), "--out", (dir_ / "png").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Workspace viewer = LoadLikeTheViewer(Dem(), {});
  EXPECT_EQ(r.out, viewer.ZRangeText() + "\n");
  EXPECT_EQ(FileNamesIn(dir_ / "png"), std::vector<std::string>{"terrain.png"});
  ExpectPngsShow(dir_ / "png", viewer);
}

}  // namespace
}  // namespace qm::test
