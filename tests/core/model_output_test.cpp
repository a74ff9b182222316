// Files as models and GIS tools write them: packed values, and the files
// that are refused or read through another with the reason.
#include <gdal.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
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
    const std::vector<FrameRef> frames = source.FramesIn(c.path, variable);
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

// depth stored with time last, as some writers do: the frames are its
// time steps, cells as xarray reads them. Step t, row r, column c holds
// 100 r + 10 c + t; y runs north first.
const char* const kYxTimeCdl = R"(netcdf yxt {
dimensions:
 y = 2 ; x = 3 ; time = 3 ;
variables:
 double time(time) ; time:units = "minutes since 2020-01-01" ;
 double x(x) ; x:axis = "X" ;
 double y(y) ; y:standard_name = "projection_y_coordinate" ;
 float depth(y, x, time) ; depth:_FillValue = -9999.f ;
data:
 time = 0, 30, 60 ;
 x = 5, 15, 25 ;
 y = 15, 5 ;
 depth = 0, 1, 2, 10, 11, 12, 20, 21, 22, 100, 101, 102, 110, 111, 112, 120, 121, 122 ;
}
)";

// (time, x, y), found by units and standard names alone; y runs south first.
const char* const kTimeXyCdl = R"(netcdf txy {
dimensions:
 t = 2 ; lon = 3 ; lat = 2 ;
variables:
 double t(t) ; t:units = "hours since 2020-01-01" ;
 double lon(lon) ; lon:units = "degrees_east" ;
 double lat(lat) ; lat:standard_name = "latitude" ;
 float depth(t, lon, lat) ;
data:
 t = 0, 1 ;
 lon = 5, 6, 7 ;
 lat = 40, 41 ;
 depth = 100, 0, 110, 10, 120, 20, 101, 1, 111, 11, 121, 21 ;
}
)";

// A stack of bands as gdal_translate writes it to NetCDF: Band1 ... BandN.
void WriteBandStack(const std::string& path, int bands) {
  GDALAllRegister();
  GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", 3, 2, bands, GDT_Float32, nullptr);
  double gt[6] = {500000, 10, 0, 4100020, 0, -10};
  GDALSetGeoTransform(mem, gt);
  for (int b = 1; b <= bands; ++b) {
    std::vector<float> cells(6, static_cast<float>(b));
    cells[5] = static_cast<float>(10 * b);
    ASSERT_EQ(CE_None, GDALRasterIO(GDALGetRasterBand(mem, b), GF_Write, 0, 0, 3, 2, cells.data(),
                                    3, 2, GDT_Float32, 0, 0));
  }
  GDALDatasetH nc = GDALCreateCopy(GDALGetDriverByName("netCDF"), path.c_str(), mem, FALSE, nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(nc, nullptr);
  GDALClose(nc);
  GDALClose(mem);
}

// A SAGA grid as SAGA writes it: the header .sgrd beside the cells .sdat.
void WriteSaga(const std::string& cells) {
  GDALAllRegister();
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("SAGA"), cells.c_str(), 3, 2, 1, GDT_Float32, nullptr);
  ASSERT_NE(ds, nullptr);
  double gt[6] = {1000, 2, 0, 2004, 0, -2};
  GDALSetGeoTransform(ds, gt);
  std::vector<float> values = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(CE_None, GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, 3, 2, values.data(), 3,
                                  2, GDT_Float32, 0, 0));
  GDALClose(ds);
}

constexpr float kNull = std::numeric_limits<float>::quiet_NaN();

// Cells as bits, so that NaN cells compare equal.
std::vector<uint32_t> Bits(const std::vector<float>& cells) {
  std::vector<uint32_t> out;
  for (const float c : cells) out.push_back(std::bit_cast<uint32_t>(c));
  return out;
}

// Files that are refused with the true reason, and files read through the
// reader or the layout that suits them.
TEST(OtherLayouts, RefusedWithTheReasonOrReadAsTheyAreMeant) {
  TempDir dir;
  NcGen(kYxTimeCdl, dir.Path("yxt.nc"), "nc4");
  NcGen(kTimeXyCdl, dir.Path("txy.nc"));
  WriteBandStack(dir.Path("stack.nc"), 3);
  WriteSaga(dir.Path("saga.sdat"));
  dir.Write("grass.asc",
            "north: 20\nsouth: 0\neast: 30\nwest: 0\nrows: 2\ncols: 3\n1.5 2 3\n4 5 -1\n");
  // r.out.ascii writes null cells as '*', without a null: entry.
  dir.Write("nulls.txt",
            "north: 20\nsouth: 0\neast: 30\nwest: 0\nrows: 2\ncols: 3\n* 0 3\n4 * -1\n");

  struct Case {
    std::string file;
    std::string error;  // "" when it is read
    std::vector<std::string> labels;
    std::size_t frame;         // whose cells are checked
    std::vector<float> cells;  // north first
    float xll, yll, cellSize;
  };
  const Case cases[] = {
      {"grass.asc", "", {""}, 0, {1.5f, 2, 3, 4, 5, -1}, 0, 0, 10},
      {"nulls.txt", "", {""}, 0, {kNull, 0, 3, 4, kNull, -1}, 0, 0, 10},
      {"saga.sgrd", "", {""}, 0, {1, 2, 3, 4, 5, 6}, 1000, 2000, 2},
      {"stack.nc", "", {"band 1", "band 2", "band 3"}, 2, {3, 3, 3, 3, 3, 30}, 500000, 4100000, 10},
      {"yxt.nc",
       "",
       {"2020-01-01 00:00", "2020-01-01 00:30", "2020-01-01 01:00"},
       1,
       {1, 11, 21, 101, 111, 121},
       0,
       0,
       10},
      {"txy.nc",
       "",
       {"2020-01-01 00:00", "2020-01-01 01:00"},
       1,
       {1, 11, 21, 101, 111, 121},
       4.5f,
       39.5f,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.Path(c.file);
    const GridSource& source = FileSources().For(path);
    std::vector<FrameRef> frames;
    std::string error;
    try {
      EXPECT_TRUE(source.Variables(path).empty());
      frames = source.FramesIn(path, "");
    } catch (const GridError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    if (!c.error.empty()) {
      Workspace seq;
      EXPECT_THROW(seq.Open({path}, AsciiCaseInsensitiveOrder()), LoadError);
      EXPECT_FALSE(seq.HasFrames());
      continue;
    }
    std::vector<std::string> labels;
    for (const FrameRef& f : frames) labels.push_back(f.label);
    EXPECT_EQ(labels, c.labels);
    ASSERT_GT(frames.size(), c.frame);
    const GridFile f = source.ReadFrame(path, frames[c.frame].key, {});
    EXPECT_EQ(Bits(CellsOf(f.grid)), Bits(c.cells));
    EXPECT_EQ(f.header.XllCorner, c.xll);
    EXPECT_EQ(f.header.YllCorner, c.yll);
    EXPECT_EQ(f.header.CellSize, c.cellSize);
    EXPECT_EQ(source.ReadFrameHeader(path, frames[c.frame].key).Cols, 3);
  }
}

// NetCDF-4 files read on threads of their own say nothing on the terminal:
// HDF5 prints its error stack for each thread that has not turned it off.
TEST(QuietConsole, NetCdf4ReadOnOtherThreads) {
  TempDir dir;
  std::vector<std::string> paths;
  for (const char* name : {"a.nc", "b.nc"}) {
    paths.push_back(dir.Path(name));
    NcGen(kPackedCdl, paths.back(), "nc4");
  }
  ::testing::internal::CaptureStderr();
  for (const std::string& path : paths)
    std::thread([&] {
      const GridSource& source = FileSources().For(path);
      for (const FrameRef& f : source.FramesIn(path, "depth")) source.ReadFrame(path, f.key, {});
    }).join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A grid whose map positions are only cell numbers is read, and the user is
// told so once, however often it is read.
TEST(ReadNotes, AGridWithoutGeoreferenceIsNotedOnce) {
  TempDir dir;
  const std::string plain = dir.Path("plain.tif");
  GDALAllRegister();
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("GTiff"), plain.c_str(), 2, 2, 1, GDT_Float32, nullptr);
  ASSERT_NE(ds, nullptr);
  GDALClose(ds);
  FileSources().TakeNotes();
  const GridSource& source = FileSources().For(plain);
  for (int i = 0; i < 3; ++i) source.Read(plain, {});
  EXPECT_EQ(FileSources().TakeNotes(),
            std::vector<std::string>{"plain.tif has no georeference (or coordinates "
                                     "not evenly spaced): map positions count its "
                                     "cells from the lower-left corner"});
  source.Read(plain, {});
  EXPECT_TRUE(FileSources().TakeNotes().empty());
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
  Workspace seq;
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
