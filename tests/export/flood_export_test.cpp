// quillmere-export's flood options end to end: the maps against a plain
// computation written here, their grids read back by the reader and by GDAL,
// and the hydrograph and profile CSV against the grids cell by cell.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/asc/grid_reader.h"
#include "core/flood/flood_map_image.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kCols = 5;
constexpr int32_t kRows = 3;

// Three frames over the 5 x 3 fixture georeference: NODATA in every frame,
// NaN, never wet, always wet, wet late, and NODATA only sometimes.
const std::vector<std::vector<float>> kFrameCells = {
    {-9999, kNaN, 0.0f, 0.5f, 0.002f, -9999, 0.0f, 0.001f, 1.5f, 0.0f, 0.2f, kNaN, 0.0f, 2.0f,
     0.0f},
    {-9999, 0.3f, 0.0f, 0.7f, 0.0f, 0.1f, 0.0f, 0.0f, 1.25f, 0.0f, -9999, kNaN, 0.0f, 2.5f, 0.0f},
    {-9999, kNaN, 0.0f, 0.25f, 0.0f, 0.1f, 0.5f, 0.0f, 1.75f, 0.0f, 0.1f, kNaN, 0.0f, 0.125f,
     0.0f}};

std::string CellText(float v) {
  if (std::isnan(v)) return "nan";
  std::ostringstream s;
  s.precision(9);
  s << v;
  return s.str();
}

std::string WriteFrame(const fs::path& dir, const std::string& name,
                       const std::vector<float>& cells) {
  std::ostringstream text;
  text << "ncols 5\nnrows 3\nxllcorner 1000\nyllcorner 2000\ncellsize 10\nNODATA_value -9999\n";
  for (std::size_t i = 0; i < cells.size(); ++i)
    text << CellText(cells[i]) << ((i + 1) % 5 ? " " : "\n");
  const fs::path path = dir / name;
  std::ofstream(path) << text.str();
  return path.string();
}

std::vector<std::string> WriteFrames(const fs::path& dir, std::size_t count) {
  std::vector<std::string> paths;
  for (std::size_t k = 0; k < count; ++k)
    paths.push_back(WriteFrame(dir, "h-000" + std::to_string(k) + ".asc", kFrameCells[k]));
  return paths;
}

bool NoData(float v) {
  return std::isnan(v) || v == -9999.0f;
}

// The maps as their definitions say, cell by cell; -9999 where none.
struct Expected {
  std::vector<float> max, arrival, duration;
};

Expected Reference(std::size_t frames) {
  Expected e;
  for (std::size_t i = 0; i < kFrameCells[0].size(); ++i) {
    float max = -9999.0f, arrival = -9999.0f, duration = -9999.0f;
    for (std::size_t k = 0; k < frames; ++k) {
      const float h = kFrameCells[k][i];
      if (NoData(h)) continue;
      if (duration == -9999.0f) {
        max = h;
        duration = 0.0f;
      }
      max = std::max(max, h);
      if (h > 0.001f) {
        if (arrival == -9999.0f) arrival = static_cast<float>(k + 1);  // numbered from 1
        duration += 1.0f;
      }
    }
    e.max.push_back(max);
    e.arrival.push_back(arrival);
    e.duration.push_back(duration);
  }
  return e;
}

std::vector<float> GdalCells(const fs::path& grid, const fs::path& scratch) {
  const ProgramResult r = RunProgram(
      "/usr/bin/python3",
      {(Paths().fixtures.parent_path() / "gdal_read_grid.py").string(), grid.string()}, scratch);
  EXPECT_EQ(r.status, 0) << "python3-gdal (tools/ensure-packages installs it): " << r.err;
  std::istringstream in(r.out);
  int cols = 0, rows = 0;
  double west = 0, north = 0, size = 0, noData = 0;
  in >> cols >> rows >> west >> north >> size >> noData;
  EXPECT_EQ(cols, kCols);
  EXPECT_EQ(rows, kRows);
  EXPECT_EQ(west, 1000.0);
  EXPECT_EQ(north, 2030.0);
  EXPECT_EQ(size, 10.0);
  EXPECT_EQ(noData, -9999.0);
  std::vector<float> cells;
  double v = 0;
  while (in >> v) cells.push_back(static_cast<float>(v));
  return cells;
}

class FloodExport : public ExportTest {};

TEST_F(FloodExport, MapsMatchTheirDefinitionAndReadBackExactly) {
  for (std::size_t frames : {std::size_t{3}, std::size_t{1}}) {
    SCOPED_TRACE(std::to_string(frames) + " frames");
    const fs::path in = dir_ / ("in" + std::to_string(frames));
    const fs::path out = dir_ / ("out" + std::to_string(frames));
    fs::create_directories(in);
    const std::vector<std::string> paths = WriteFrames(in, frames);
    std::vector<std::string> args = {
        "--dem", Fixture("dem5x3.asc"), "--out",  out.string(), "--duration",
        "--max", "--arrival",           "--grids"};
    args.insert(args.end(), paths.begin(), paths.end());
    const ProgramResult r = Export(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileNamesIn(out),
              (std::vector<std::string>{"arrival.asc", "arrival.png", "duration.asc",
                                        "duration.png", "max.asc", "max.png"}));

    const Expected e = Reference(frames);
    const Workspace viewer = LoadLikeTheViewer(Fixture("dem5x3.asc"), paths);
    const std::pair<FloodMap, const std::vector<float>*> maps[] = {
        {FloodMap::MaxDepth, &e.max},
        {FloodMap::Arrival, &e.arrival},
        {FloodMap::Duration, &e.duration}};
    for (const auto& [map, want] : maps) {
      const std::string stem = map == FloodMap::MaxDepth  ? "max"
                               : map == FloodMap::Arrival ? "arrival"
                                                          : "duration";
      SCOPED_TRACE(stem);
      const GridFile back = ReadGrid((out / (stem + ".asc")).string());
      EXPECT_EQ(back.header.XllCorner, 1000.0f);
      EXPECT_EQ(back.header.YllCorner, 2000.0f);
      EXPECT_EQ(back.header.CellSize, 10.0f);
      EXPECT_EQ(back.header.NoData, -9999.0);
      const std::vector<float> gdal = GdalCells(out / (stem + ".asc"), dir_ / "gdal");
      ASSERT_EQ(gdal.size(), want->size());
      for (std::size_t i = 0; i < want->size(); ++i) {
        EXPECT_EQ(back.grid.Data()[i], (*want)[i]) << "cell " << i;
        EXPECT_EQ(gdal[i], (*want)[i]) << "cell " << i << " in GDAL";
      }
      const auto n = static_cast<float>(frames);
      if (map == FloodMap::MaxDepth)
        ExpectPngShows(out / "max.png", ReferencePicture(viewer, &back.grid, -9999.0f));
      else if (map == FloodMap::Arrival)
        ExpectCountMapShows(out / "arrival.png", viewer, back.grid, 1.0f, n);
      else
        ExpectCountMapShows(out / "duration.png", viewer, back.grid, 1.0f, n);
    }
  }
}

std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream parts(line);
    while (std::getline(parts, field, ',')) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.push_back("");
    rows.push_back(fields);
  }
  return rows;
}

// The CSV field of a cell: the value, or empty for no data.
void ExpectField(const std::string& field, float cell) {
  if (NoData(cell)) {
    EXPECT_EQ(field, "");
  } else {
    EXPECT_EQ(std::stof(field), cell) << field;
  }
}

TEST_F(FloodExport, SeriesGivesEveryFramesCellInOrder) {
  const std::vector<std::string> paths = WriteFrames(dir_, 3);
  for (int32_t row = 0; row < kRows; ++row) {
    for (int32_t col = 0; col < kCols; ++col) {
      SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
      std::vector<std::string> args = {"--series", std::to_string(col) + "," + std::to_string(row)};
      args.insert(args.end(), {paths[2], paths[0], paths[1]});
      const ProgramResult r = Export(args);
      ASSERT_EQ(r.status, 0) << r.err;
      const auto rows = CsvRows(r.out);
      ASSERT_EQ(rows.size(), 4u) << r.out;
      EXPECT_EQ(rows[0], (std::vector<std::string>{"frame", "file", "h"}));
      for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_EQ(rows[k + 1].size(), 3u) << r.out;
        EXPECT_EQ(rows[k + 1][0], std::to_string(k + 1));  // frames count from 1
        EXPECT_EQ(rows[k + 1][1], "h-000" + std::to_string(k) + ".asc");
        ExpectField(rows[k + 1][2], kFrameCells[k][static_cast<std::size_t>(row * kCols + col)]);
      }
    }
  }
}

// The names h-0000 to h-0002 as model times through either option.
TEST_F(FloodExport, SeriesHasTheTimeOfEachFrameFromTheOptions) {
  const std::vector<std::string> paths = WriteFrames(dir_, 3);
  struct Case {
    std::vector<std::string> option;
    std::vector<std::string> times;
  };
  const Case cases[] = {{{"--time-step", "300s"}, {"0", "300", "600"}},
                        {{"--time-unit=min"}, {"0", "60", "120"}},
                        {{"--time-step=0.5h"}, {"0", "1800", "3600"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option[0]);
    std::vector<std::string> args = c.option;
    args.insert(args.end(), {"--series", "3,0"});
    args.insert(args.end(), paths.begin(), paths.end());
    const ProgramResult r = Export(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = CsvRows(r.out);
    ASSERT_EQ(rows.size(), 4u) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"frame", "time", "file", "h"}));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(rows[k + 1][1], c.times[k]) << r.out;
  }
}

TEST_F(FloodExport, ProfileGivesHAndZOfTheCellsAlongTheLine) {
  const std::vector<std::string> paths = WriteFrames(dir_, 3);
  const GridFile dem = ReadGrid(Fixture("dem5x3.asc"));
  struct Case {
    const char* line;
    int frame;  // of kFrameCells; the command line counts from 1
    std::size_t samples;
  };
  const Case cases[] = {{"1005,2025:1045,2025", 1, 5},   // along row 0
                        {"1000,2030:1050,2000", 2, 7},   // corner to corner, 58.3 long
                        {"1032,2011:1032,2011", 0, 1}};  // one point
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> args = {"--dem",   Fixture("dem5x3.asc"),      "--profile", c.line,
                                     "--frame", std::to_string(c.frame + 1)};
    args.insert(args.end(), paths.begin(), paths.end());
    const ProgramResult r = Export(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = CsvRows(r.out);
    ASSERT_EQ(rows.size(), c.samples + 1) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"distance", "col", "row", "h", "z"}));
    double last = -1.0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 5u) << r.out;
      const double distance = std::stod(rows[i][0]);
      EXPECT_GT(distance, last);
      EXPECT_LE(distance - last, 10.0 + 1e-9);  // at most one cell apart
      last = distance;
      const int col = std::stoi(rows[i][1]);
      const int row = std::stoi(rows[i][2]);
      ASSERT_TRUE(col >= 0 && col < kCols && row >= 0 && row < kRows)
          << rows[i][1] << "," << rows[i][2];
      ExpectField(rows[i][3], kFrameCells[static_cast<std::size_t>(c.frame)]
                                         [static_cast<std::size_t>(row * kCols + col)]);
      ExpectField(rows[i][4], dem.grid.At(row, col));
    }
  }
}

TEST_F(FloodExport, RefusesWhatTheFramesDoNotHave) {
  const std::vector<std::string> paths = WriteFrames(dir_, 2);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--series", "5,0"}, "the cell 5,0 is outside the grid: columns 0 to 4, rows 0 to 2.\n"},
      {{"--series", "0,3"}, "the cell 0,3 is outside the grid: columns 0 to 4, rows 0 to 2.\n"},
      {{"--profile", "1000,2030:1050.5,2000", "--frame", "1"},
       "the point 1050.5,2000 is outside the grid, which spans x 1000 to 1050, y 2000 to 2030.\n"},
      {{"--profile", "999,2010:1010,2010", "--frame", "1"},
       "the point 999,2010 is outside the grid, which spans x 1000 to 1050, y 2000 to 2030.\n"},
      {{"--profile", "1000,2030:1050,2000", "--frame", "3"},
       "there is no frame 3: the frames are 1 to 2.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), paths.begin(), paths.end());
    const ProgramResult r = Export(args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> usage = {
      {{"--max"}, "--max, --arrival and --duration need --out DIR"},
      {{"--grids", "--out", "x"},
       "--grids needs --max, --arrival, --duration, --max-speed, --max-hazard or --hazard-classes"},
      {{"--series", "1;2"}, "--series needs COL,ROW (two whole numbers), not '1;2'"},
      {{"--series", "-1,2"}, "--series needs COL,ROW (two whole numbers), not '-1,2'"},
      {{"--profile", "1,2:3"}, "--profile needs X0,Y0:X1,Y1 (map coordinates), not '1,2:3'"},
      {{"--profile", "1,2:3,4"}, "--profile needs --frame K"},
      {{"--frame", "1"}, "--frame goes with --profile"},
      {{"--profile", "1,2:3,4", "--frame", "0"}, "--frame needs a frame number from 1, not '0'"},
      {{"--series", "1,1", "--profile", "1,2:3,4", "--frame", "1"},
       "--series and --profile both print CSV; give one of them"},
  };
  for (const auto& [given, problem] : usage) {
    std::vector<std::string> args = given;
    args.insert(args.end(), paths.begin(), paths.end());
    const ProgramResult r = Export(args);
    EXPECT_EQ(r.status, 2) << problem;
    EXPECT_EQ(r.err.rfind("quillmere-export: " + problem + "\n", 0), 0u) << r.err;
  }
  const ProgramResult noFrames = Export({"--dem", Fixture("dem5x3.asc"), "--series", "0,0"});
  EXPECT_EQ(noFrames.status, 2);
  EXPECT_NE(noFrames.err.find("need frame files"), std::string::npos) << noFrames.err;
}

// Frames of cells 10 across and 5 down: the map grids keep both sizes, and
// the profile's points are checked against the grid's true extent.
TEST_F(FloodExport, CellsThatAreNotSquareKeepTheirHeight) {
  std::vector<std::string> paths;
  for (const char* name : {"h-0.asc", "h-1.asc"}) {
    paths.push_back((dir_ / name).string());
    std::ofstream(paths.back()) << "ncols 2\nnrows 2\nxllcorner 1000\nyllcorner 2000\n"
                                   "dx 10\ndy 5\nNODATA_value -9999\n0.5 0\n0 1\n";
  }
  const fs::path out = dir_ / "out";
  std::vector<std::string> args = {"--out", out.string(), "--max", "--grids"};
  args.insert(args.end(), paths.begin(), paths.end());
  const ProgramResult r = Export(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const GridFile max = ReadGrid((out / "max.asc").string());
  EXPECT_EQ(max.header.CellSize, 10.0f);
  EXPECT_EQ(CellHeightOf(max.header), 5.0f);

  args = {"--profile", "1000,2015:1020,2000", "--frame", "1"};
  args.insert(args.end(), paths.begin(), paths.end());
  const ProgramResult outside = Export(args);
  EXPECT_EQ(outside.status, 2);
  EXPECT_EQ(outside.err,
            "the point 1000,2015 is outside the grid, which spans x 1000 to 1020, y 2000 to "
            "2010.\n");
}

}  // namespace
}  // namespace qm::test
