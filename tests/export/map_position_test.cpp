// Map positions end to end against GDAL: the terrain under frames that lie
// otherwise (larger, offset, finer, coarser), and fine grids whose corners a
// float cannot hold (0.25 m at a UTM northing of 4.6 million, 1 arc-second).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/flood/profile.h"
#include "core/raster/no_data.h"
#include "core/text/number_format.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

std::string Exact(double v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

struct Lie {
  int32_t cols, rows;
  double xll, yll, cell;
};

std::string WriteGrid(const fs::path& path, const Lie& at, const std::vector<float>& cells) {
  std::ofstream out(path);
  out << "ncols " << at.cols << "\nnrows " << at.rows << "\nxllcorner " << Exact(at.xll)
      << "\nyllcorner " << Exact(at.yll) << "\ncellsize " << Exact(at.cell)
      << "\nNODATA_value -9999\n";
  for (std::size_t i = 0; i < cells.size(); ++i)
    out << Exact(cells[i]) << ((i + 1) % static_cast<std::size_t>(at.cols) == 0 ? "\n" : " ");
  return path.string();
}

// What `gdallocationinfo -geoloc -valonly` gives at each point: the value
// of the pixel that holds it, none beyond the raster.
std::vector<float> GdalValuesAt(const std::string& grid, const std::vector<MapPoint>& points,
                                const fs::path& scratch) {
  std::string input;
  for (const MapPoint& p : points) input += Exact(p.x) + " " + Exact(p.y) + "\n";
  const ProgramResult r =
      RunProgram(QM_GDALLOCATIONINFO, {"-geoloc", "-valonly", grid}, scratch, {}, input);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<float> values;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    values.push_back(line.empty() ? kNone : std::stof(line));
  EXPECT_EQ(values.size(), points.size());
  values.resize(points.size(), kNone);
  return values;
}

// Frames of 6 x 4 cells of 10 at (1000, 2000), dry but for one cell.
constexpr Lie kFrames{6, 4, 1000.0, 2000.0, 10.0};

std::vector<MapPoint> FrameCentres() {
  std::vector<MapPoint> centres;
  const double north = kFrames.yll + kFrames.rows * kFrames.cell;
  for (int32_t r = 0; r < kFrames.rows; ++r)
    for (int32_t c = 0; c < kFrames.cols; ++c)
      centres.push_back({kFrames.xll + (c + 0.5) * kFrames.cell, north - (r + 0.5) * kFrames.cell});
  return centres;
}

class MapPosition : public ExportTest {};

TEST_F(MapPosition, TheTerrainLiesUnderTheFramesWhereGdalLocatesIt) {
  std::vector<float> depth(24, 0.0f);
  depth[8] = 0.75f;
  const std::string frame = WriteGrid(dir_ / "h-0.asc", kFrames, depth);
  const struct {
    const char* name;
    Lie dem;
  } cases[] = {
      {"the frames' own", kFrames},
      {"larger", {10, 8, 980.0, 1980.0, 10.0}},
      {"offset, off two edges", {6, 4, 1013.0, 2007.0, 10.0}},
      {"finer", {30, 20, 1000.0, 2000.0, 2.0}},
      {"finer, offset, odd size", {25, 20, 1001.7, 1998.9, 2.3}},
      {"coarser, off one edge", {2, 2, 990.0, 1990.0, 30.0}},
  };
  const std::vector<MapPoint> centres = FrameCentres();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path here = dir_ / c.name;
    fs::create_directories(here);
    std::vector<float> z;
    for (int32_t i = 0; i < c.dem.cols * c.dem.rows; ++i)
      z.push_back(100.0f + 0.25f * static_cast<float>(i));
    z[std::min<std::size_t>(5, z.size() - 1)] = -9999.0f;  // NODATA goes with its cell
    const std::string dem = WriteGrid(here / "dem.asc", c.dem, z);
    const std::vector<float> gdal = GdalValuesAt(dem, centres, here);

    const Workspace seq = LoadLikeTheViewer(dem, {frame});
    ASSERT_NE(seq.DemGrid(), nullptr);
    ASSERT_EQ(seq.DemGrid()->CellCount(), centres.size());
    const FramePicture shown = seq.PictureOf(0);
    ValueRange range;
    for (std::size_t i = 0; i < centres.size(); ++i) {
      const auto row = static_cast<int32_t>(i) / kFrames.cols;
      const auto col = static_cast<int32_t>(i) % kFrames.cols;
      SCOPED_TRACE("cell " + std::to_string(col) + "," + std::to_string(row));
      const float want = gdal[i];
      const float got = seq.DemGrid()->At(row, col);
      EXPECT_TRUE(std::isnan(want) ? std::isnan(got) : got == want) << got << " vs " << want;
      const std::string value = seq.ReadoutAt(&shown, 16, col, row).Value;
      if (std::isnan(want)) {
        EXPECT_EQ(value.find("Z:"), std::string::npos) << value;
      } else if (want != -9999.0f) {
        EXPECT_NE(value.find("  Z: " + FormatFixed(want, 7, 3)), std::string::npos) << value;
        range.Min = std::min(range.Min, want);
        range.Max = std::max(range.Max, want);
      }
    }
    // The Z range is over the terrain cells under the frames alone.
    EXPECT_EQ(seq.ZMin(), range.Min);
    EXPECT_EQ(seq.ZMax(), range.Max);
    // A terrain loaded under open frames lies the same, and positions stay the frames'.
    Workspace under;
    under.Open({frame}, AsciiCaseInsensitiveOrder());
    const ShownFrame underShown = under.LoadTerrain(dem);
    EXPECT_EQ(under.ZRangeText(), seq.ZRangeText());
    EXPECT_EQ(under.XllCorner(), kFrames.xll);
    for (int32_t row = 0; row < kFrames.rows; ++row)
      for (int32_t col = 0; col < kFrames.cols; ++col)
        EXPECT_EQ(under.ReadoutAt(underShown.picture.get(), 16, col, row).Value,
                  seq.ReadoutAt(&shown, 16, col, row).Value);

    // The profile along row 1, centre to centre, samples each cell's centre.
    const std::vector<ProfileSample> profile =
        ProfileAlong(seq.FramesGeoref(), centres[6], centres[11], seq.Cells(), 0, seq.DemGrid(),
                     seq.DemNoData());
    ASSERT_EQ(profile.size(), 6u);
    for (std::size_t k = 0; k < profile.size(); ++k) {
      const float want = gdal[6 + k];
      const float got = profile[k].z;
      if (HasData(want, -9999.0f)) {
        EXPECT_EQ(got, want) << "sample " << k;
      } else {
        EXPECT_TRUE(std::isnan(got)) << "sample " << k << ": " << got;
      }
    }

    // The export draws and ranges the same terrain.
    const fs::path out = here / "out";
    const ProgramResult r = Export({"--dem", dem, "--out", out.string(), frame});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(seq.ZRangeText()), std::string::npos) << r.out;
    ExpectPngsShow(out, seq);
  }
}

// Reads the header lines gdal_read_grid.py prints: size, then the
// north-west corner and cell size.
std::string GdalGeoref(const fs::path& grid, const fs::path& scratch) {
  const ProgramResult r = RunProgram(
      "/usr/bin/python3",
      {(Paths().fixtures.parent_path() / "gdal_read_grid.py").string(), grid.string()}, scratch);
  EXPECT_EQ(r.status, 0) << "python3-gdal (tools/ensure-packages installs it): " << r.err;
  std::istringstream lines(r.out);
  std::string size, corner;
  std::getline(lines, size);
  std::getline(lines, corner);
  return size + "\n" + corner;
}

// ESRI WKT as GDAL writes it for EPSG:32633 and EPSG:4326.
constexpr const char* kGcs =
    R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
    R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";
const std::string kUtm33 =
    std::string(R"(PROJCS["WGS_1984_UTM_Zone_33N",)") + kGcs +
    R"(,PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],)"
    R"(PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",15.0],)"
    R"(PARAMETER["Scale_Factor",0.9996],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])";

TEST_F(MapPosition, FineGridsKeepTheirCellsAndCornersAsGdalReadsThem) {
  const struct {
    const char* name;
    Lie frames;
    MapPoint from, to;
    std::string prj;
  } cases[] = {
      // A float holds these northings to 0.5: every corner and row would move.
      {"0.25 m cells at a UTM northing of 4.6 million",
       {8, 12, 500000.1, 4600000.1, 0.25},
       {500000.13, 4600003.08},
       {500002.07, 4600000.11},
       kUtm33},
      {"1 arc-second cells",
       {8, 12, 12.5, 41.9, 1.0 / 3600},
       {12.50001, 41.90331},
       {12.50219, 41.90002},
       kGcs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path here = dir_ / c.name;
    fs::create_directories(here);
    // Each cell's depth names it: 1 + col + 100 row.
    std::vector<float> depth;
    for (int32_t r = 0; r < c.frames.rows; ++r)
      for (int32_t col = 0; col < c.frames.cols; ++col)
        depth.push_back(static_cast<float>(1 + col + 100 * r));
    const std::string frame = WriteGrid(here / "h-0.asc", c.frames, depth);
    std::ofstream(here / "h-0.prj") << c.prj;

    const ProgramResult profile =
        Export({"--profile",
                Exact(c.from.x) + "," + Exact(c.from.y) + ":" + Exact(c.to.x) + "," + Exact(c.to.y),
                "--frame", "1", frame});
    ASSERT_EQ(profile.status, 0) << profile.err;
    std::istringstream csv(profile.out);
    std::string line;
    std::getline(csv, line);
    ASSERT_EQ(line, "distance,col,row,h,z");
    const double length = std::hypot(c.to.x - c.from.x, c.to.y - c.from.y);
    std::vector<MapPoint> samples;
    std::vector<std::string> cells;
    while (std::getline(csv, line)) {
      const double t = std::stod(line.substr(0, line.find(','))) / length;
      samples.push_back({c.from.x + (c.to.x - c.from.x) * t, c.from.y + (c.to.y - c.from.y) * t});
      cells.push_back(line);
    }
    ASSERT_GT(samples.size(), 8u);
    const std::vector<float> gdal = GdalValuesAt(frame, samples, here);
    for (std::size_t k = 0; k < samples.size(); ++k) {
      SCOPED_TRACE(cells[k]);
      std::istringstream fields(cells[k]);
      std::string distance, col, row, h;
      std::getline(fields, distance, ',');
      std::getline(fields, col, ',');
      std::getline(fields, row, ',');
      std::getline(fields, h, ',');
      const float want = gdal[k];
      ASSERT_FALSE(std::isnan(want));
      EXPECT_EQ(std::stof(h), want);
      EXPECT_EQ(std::stoi(col), static_cast<int>(want - 1) % 100);
      EXPECT_EQ(std::stoi(row), static_cast<int>(want - 1) / 100);
    }

    const fs::path out = here / "maps";
    const ProgramResult maps = Export({"--out", out.string(), "--max", "--grids", frame});
    ASSERT_EQ(maps.status, 0) << maps.err;
    EXPECT_EQ(GdalGeoref(out / "max.asc", here), GdalGeoref(frame, here));
    EXPECT_EQ(ReadFileBytes(out / "max.prj"), c.prj + "\n");
  }
}

}  // namespace
}  // namespace qm::test
