// Files as models and GIS tools write them: packed values, and the files
// that are refused or read through another with the reason.
#include <gdal.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/follow/folder_follower.h"
#include "core/sources/file_sources.h"
#include "follow_test_support.h"
#include "netcdf_fixture.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

using testing::NcGen;
using testing::TempDir;

std::vector<float> CellsOf(const Grid& g) {
  return {g.Data(), g.Data() + g.CellCount()};
}

// An int16 GeoTIFF of 2 x 2 cells with GDAL's scale and offset.
void WriteScaledTiff(const std::string& path, const std::vector<int16_t>& raw, double scale,
                     double offset, double noData) {
  GDALAllRegister();
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 2, 2, 1, GDT_Int16, nullptr);
  ASSERT_NE(ds, nullptr);
  double gt[6] = {1000, 5, 0, 2010, 0, -5};
  GDALSetGeoTransform(ds, gt);
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  GDALSetRasterScale(band, scale);
  GDALSetRasterOffset(band, offset);
  GDALSetRasterNoDataValue(band, noData);
  std::vector<int16_t> cells = raw;
  ASSERT_EQ(CE_None, GDALRasterIO(band, GF_Write, 0, 0, 2, 2, cells.data(), 2, 2, GDT_Int16, 0, 0));
  GDALClose(ds);
}

// GDAL's raw cells of `band` of `source` times its scale plus its offset,
// NODATA cells left raw: what the file means, by GDAL's own account.
std::vector<float> GdalUnpacked(const std::string& source, int band) {
  GDALDatasetH ds = GDALOpen(source.c_str(), GA_ReadOnly);
  EXPECT_NE(ds, nullptr) << source;
  if (ds == nullptr) return {};
  GDALRasterBandH b = GDALGetRasterBand(ds, band);
  const int cols = GDALGetRasterXSize(ds), rows = GDALGetRasterYSize(ds);
  std::vector<double> raw(static_cast<std::size_t>(cols * rows));
  EXPECT_EQ(CE_None,
            GDALRasterIO(b, GF_Read, 0, 0, cols, rows, raw.data(), cols, rows, GDT_Float64, 0, 0));
  int has = 0;
  const double noData = GDALGetRasterNoDataValue(b, &has);
  const double scale = GDALGetRasterScale(b, nullptr), offset = GDALGetRasterOffset(b, nullptr);
  GDALClose(ds);
  std::vector<float> out;
  for (const double r : raw)
    out.push_back(static_cast<float>(has && r == noData ? r : r * scale + offset));
  return out;
}

const char* const kPackedCdl = R"(netcdf packed {
dimensions:
 time = 2 ; y = 2 ; x = 3 ;
variables:
 double time(time) ; time:units = "hours since 2020-01-01" ;
 double x(x) ; double y(y) ;
 short depth(time, y, x) ;
  depth:scale_factor = 0.001 ; depth:add_offset = 0.5 ; depth:_FillValue = -32767s ;
data:
 time = 0, 1 ;
 x = 5, 15, 25 ;
 y = 5, 15 ;
 depth = 1000, -500, 32766, 0, 353, -32767, 7, 8, 9, 10, 11, 12 ;
}
)";

// Packed cells mean raw x scale + offset, as GDAL documents it; NODATA is
// the raw value, and stays so in the cells.
TEST(PackedValues, ReadAsRawTimesScalePlusOffset) {
  TempDir dir;
  const std::string nc = dir.Path("packed.nc");
  NcGen(kPackedCdl, nc, "nc4");
  const std::string tif = dir.Path("scaled.tif");
  WriteScaledTiff(tif, {-9999, 353, 0, -50}, 0.01, -1, -9999);
  const std::string clash = dir.Path("clash.tif");
  WriteScaledTiff(clash, {0, 100, 353, -50}, 0.01, -1, 0);  // 100 x 0.01 - 1 is the NODATA 0

  constexpr float kNoData16 = -32767.0f;
  struct Case {
    std::string path;
    int32_t frame;
    std::string gdalSource;  // "" where GDAL's own values differ (the clash)
    std::vector<float> cells;
    float noData;
  };
  const float belowZero = -std::numeric_limits<float>::denorm_min();
  const Case cases[] = {
      // Rows come north first; y runs south to north in the file.
      {nc,
       0,
       "NETCDF:\"" + nc + "\":depth",
       {0.5f, 0.853f, kNoData16, 1.5f, 0.0f, 33.266f},
       kNoData16},
      {nc, 1, "", {0.51f, 0.511f, 0.512f, 0.507f, 0.508f, 0.509f}, kNoData16},
      {tif, 0, tif, {-9999.0f, 2.53f, -1.0f, -1.5f}, -9999.0f},
      {clash, 0, "", {0.0f, belowZero, 2.53f, -1.5f}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " frame " + std::to_string(c.frame));
    const GridSource& source = FileSources().For(c.path);
    const std::string variable = c.path == nc ? "depth" : "";
    const std::vector<FrameInFile> frames = source.FramesIn(c.path, variable);
    ASSERT_GT(frames.size(), static_cast<std::size_t>(c.frame));
    const GridFile f = source.ReadFrame(c.path, frames[static_cast<std::size_t>(c.frame)].key, {});
    EXPECT_EQ(CellsOf(f.grid), c.cells);
    EXPECT_TRUE(f.header.HasNoData);
    EXPECT_EQ(f.header.NoData, c.noData);
    if (!c.gdalSource.empty()) {
      EXPECT_EQ(CellsOf(f.grid), GdalUnpacked(c.gdalSource, c.frame + 1));
    }
  }
}

// Gerris names its steps with %g: the frames, and the files that join while
// following, come in the order of the step's value.
TEST(DecimalSteps, FramesComeInTheOrderOfTheStep) {
  TempDir dir;
  const auto write = [&](const std::string& name, float h) {
    return dir.Write(name, testing::GridSpec{2, 1, {h, h}});
  };
  std::vector<std::string> paths;
  for (const auto& [name, h] : {std::pair{"h-1.asc", 4.0f},
                                {"h-0.25.asc", 2.0f},
                                {"h-0.asc", 1.0f},
                                {"h-0.5.asc", 3.0f},
                                {"h-1e+06.asc", 6.0f}})
    paths.push_back(write(name, h));
  const testing::NumericOrder order;
  FrameSequence seq;
  seq.Open(paths, order);
  const auto names = [&] {
    std::vector<std::string> out;
    for (const std::string& p : seq.FileNames()) out.emplace_back(NameOf(p));
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"h-0.asc", "h-0.25.asc", "h-0.5.asc", "h-1.asc",
                                               "h-1e+06.asc"}));

  FolderFollower follower(seq.FileNames(), true, FollowTiming{}, 0);
  write("h-0.75.asc", 3.5f);
  write("h-2.5.asc", 5.0f);
  constexpr int64_t kSecond = 1'000'000'000;
  follower.Step(seq, order, nullptr, kSecond);  // settling
  const FollowStep step = follower.Step(seq, order, nullptr, 3 * kSecond);
  EXPECT_EQ(step.merge.joined.size(), 2u);
  EXPECT_EQ(names(), (std::vector<std::string>{"h-0.asc", "h-0.25.asc", "h-0.5.asc", "h-0.75.asc",
                                               "h-1.asc", "h-2.5.asc", "h-1e+06.asc"}));
  const std::vector<float> depths = {1, 2, 3, 3.5f, 4, 5, 6};
  for (int32_t k = 0; k < seq.FrameCount(); ++k)
    EXPECT_EQ(seq.PictureOf(k).h->At(0, 0), depths[static_cast<std::size_t>(k)]) << k;
}

}  // namespace
}  // namespace qm
