// Rasters read through GDAL: georeference, frames and their labels, and the
// files refused with the reason.
#include <gdal.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/follow/folder_follower.h"
#include "core/raster/value_range.h"
#include "core/render/colouring.h"
#include "core/render/colouring_check.h"
#include "core/sequence/workspace.h"
#include "core/sources/file_sources.h"
#include "core/time/model_time.h"
#include "core/work/thread_pool.h"
#include "netcdf_fixture.h"
#include "sequence_snapshot.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::NcGen;

// The trailing slash matters: file names are appended straight to this string.
const std::string kFixtures = std::string(QM_FIXTURES) + "/gdal/";

struct Tiff {
  int cols = 3;
  int rows = 2;
  std::vector<double> transform = {500000, 10, 0, 4100020, 0, -10};
  std::vector<std::vector<float>> bands = {{1, 2, 3, 4, 5, 6}};
  bool hasNoData = true;
  GDALDataType type = GDT_Float32;
};

void WriteTiff(const std::string& path, const Tiff& t) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  GDALDatasetH ds = GDALCreate(driver, path.c_str(), t.cols, t.rows,
                               static_cast<int>(t.bands.size()), t.type, nullptr);
  ASSERT_NE(ds, nullptr);
  std::vector<double> gt = t.transform;
  GDALSetGeoTransform(ds, gt.data());
  for (std::size_t b = 0; b < t.bands.size(); ++b) {
    GDALRasterBandH band = GDALGetRasterBand(ds, static_cast<int>(b + 1));
    if (t.hasNoData) GDALSetRasterNoDataValue(band, -9999);
    std::vector<float> cells = t.bands[b];
    ASSERT_EQ(CE_None, GDALRasterIO(band, GF_Write, 0, 0, t.cols, t.rows, cells.data(), t.cols,
                                    t.rows, GDT_Float32, 0, 0));
  }
  GDALClose(ds);
}

// Binary mode keeps each byte as stored, which the cut-off raster needs. A file that cannot be
// opened gives an empty string.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Copies the cells, so the result outlives a temporary grid and a whole grid can be compared in
// one expectation.
std::vector<float> CellsOf(const Grid& g) {
  return {g.Data(), g.Data() + g.CellCount()};
}

class GdalSource : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = qm::testing::MakeTempFolder("qm-gdal"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static const GridSource& SourceFor(const std::string& path) { return FileSources().For(path); }

  // Returns the message of what f throws, or an empty string if it throws nothing, so comparing
  // with a non-empty message also fails when no error came. Exceptions not derived from
  // std::exception pass through.
  static std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  fs::path dir_;
};

TEST_F(GdalSource, GeoreferenceComesFromTheGeotransform) {
  const std::string north = Path("north.tif"), south = Path("south.tif");
  WriteTiff(north, {});
  Tiff up;
  up.transform = {500000, 10, 0, 4100000, 0, 10};  // rows stored from the south
  up.bands = {{4, 5, 6, 1, 2, 3}};
  up.hasNoData = false;
  WriteTiff(south, up);
  for (const std::string& path : {north, south}) {
    SCOPED_TRACE(path);
    const GridFile f = SourceFor(path).Read(path, {});
    EXPECT_EQ(f.header.Cols, 3);
    EXPECT_EQ(f.header.Rows, 2);
    EXPECT_EQ(f.header.XllCorner, 500000.0f);
    EXPECT_EQ(f.header.YllCorner, 4100000.0f);
    EXPECT_EQ(f.header.CellSize, 10.0f);
    EXPECT_EQ(CellsOf(f.grid), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    const std::vector<FrameRef> frames = SourceFor(path).FramesIn(path, "");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].label, "");
  }
  EXPECT_TRUE(SourceFor(north).Read(north, {}).header.HasNoData);
  EXPECT_EQ(SourceFor(north).Read(north, {}).header.NoData, -9999.0);
  EXPECT_FALSE(SourceFor(south).Read(south, {}).header.HasNoData);
}

TEST_F(GdalSource, MultiBandFilesAreOneFramePerBand) {
  const std::string path = Path("stack.tif");
  Tiff t;
  t.bands = {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}};
  WriteTiff(path, t);
  const std::vector<FrameRef> frames = SourceFor(path).FramesIn(path, "");
  ASSERT_EQ(frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[static_cast<std::size_t>(i)].label, "band " + std::to_string(i + 1));
    const GridFile f = SourceFor(path).ReadFrame(path, frames[static_cast<std::size_t>(i)].key, {});
    EXPECT_EQ(f.grid.At(1, 2), static_cast<float>(i + 1));
  }
}

TEST_F(GdalSource, NetCdfVariablesAndTimeSteps) {
  const std::string two = kFixtures + "two-variables.nc";
  const GridSource& source = SourceFor(two);
  EXPECT_EQ(source.Variables(two), (std::vector<std::string>{"depth", "velocity"}));
  EXPECT_EQ(ErrorOf([&] { source.FramesIn(two, ""); }),
            "two-variables.nc holds several variables (depth, velocity): choose one with "
            "--variable NAME");
  EXPECT_EQ(ErrorOf([&] { source.FramesIn(two, "speed"); }),
            "two-variables.nc has no variable 'speed' (it holds depth, velocity)");
  const std::vector<FrameRef> frames = source.FramesIn(two, "depth");
  ASSERT_EQ(frames.size(), 3u);
  // "hours since 2020-01-01 00:00:00": dates.
  EXPECT_EQ(frames[0].label, "2020-01-01 00:00");
  EXPECT_EQ(frames[1].label, "2020-01-01 02:30");
  EXPECT_EQ(frames[2].label, "2020-01-02 02:15");
  EXPECT_EQ(frames[1].time, ModelTime::Date(1577836800.0 + 9000));
  const GridFile last = source.ReadFrame(two, frames[2].key, {});
  EXPECT_TRUE(last.header.HasNoData);
  EXPECT_EQ(last.header.NoData, -9999.0);
  // y runs south to north in the file: the rows come north first.
  EXPECT_EQ(CellsOf(last.grid), (std::vector<float>{16, 17, -9999, 13, 14, 15}));
  EXPECT_EQ(last.header.XllCorner, 0.0f);
  EXPECT_EQ(last.header.YllCorner, 90.0f);

  const std::string plain = kFixtures + "no-time.nc";
  const std::vector<FrameRef> steps = SourceFor(plain).FramesIn(plain, "");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].label, "step 1 of 3 (no time variable)");
  EXPECT_EQ(steps[2].label, "step 3 of 3 (no time variable)");
  EXPECT_EQ(CellsOf(SourceFor(plain).ReadFrame(plain, steps[1].key, {}).grid),
            (std::vector<float>{7, 8, 9, 10, 11, 12}));
}

// What a user sees stepping through every frame and back: each frame, its
// picture, the flood maps, and the readout of two cells.
std::vector<testing::Snapshot> StepThrough(Workspace& seq, const std::string& path) {
  std::vector<testing::Snapshot> seen;
  ShownFrame shown;
  const auto note = [&] {
    testing::Snapshot s = testing::Snap(seq, shown);
    const FramePicture* picture = shown.picture.get();
    s.hText +=
        "|" + seq.ReadoutAt(picture, 16, 0, 0).Value + "|" + seq.ReadoutAt(picture, 16, 2, 1).Value;
    seen.push_back(std::move(s));
  };
  const auto step = [&](int32_t k, int towards) {
    shown = testing::Show(seq, k);
    seq.Prefetch(k, towards);
    note();
  };
  shown = *seq.Open({path}, AsciiCaseInsensitiveOrder());
  note();
  for (int32_t k = 1; k < seq.FrameCount(); ++k) step(k, 1);
  for (int32_t k = seq.FrameCount() - 2; k >= 0; --k) step(k, -1);
  step(seq.FrameCount() - 1, 1);
  return seen;
}

// A frame let go and read again is its own band or time step, not the
// file's first, whether it comes back from its copy or from the file.
TEST_F(GdalSource, FramesOfOneFileReadAgainAreTheirOwn) {
  const std::string stack = Path("stack.tif");
  Tiff t;
  t.bands = {{0, 0.5f, 1, 1, 2, 3}, {1, 2, 3, 4, 5, 6}, {2, 2, 2, 7, 7, 7}, {0, 0, 9, 9, 9, 9}};
  WriteTiff(stack, t);
  const std::string netCdf = Path("flood.nc");
  fs::copy_file(kFixtures + "two-variables.nc", netCdf);
  for (const std::string& path : {stack, netCdf})  // old enough for copies to be trusted
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));

  for (const std::string& path : {stack, netCdf}) {
    SCOPED_TRACE(path);
    const std::string variable = path == netCdf ? "depth" : "";
    StoreSettings all;
    all.MemoryBytes = uint64_t{1} << 30;
    Workspace resident(nullptr, all);
    resident.SetVariable(variable);
    const std::vector<testing::Snapshot> expected = StepThrough(resident, path);
    ASSERT_GE(resident.FrameCount(), 3);
    ASSERT_NE(expected[0].grids[0], expected[0].grids[1]);

    for (const bool cacheFolder : {false, true}) {
      SCOPED_TRACE(cacheFolder ? "from the copies" : "from the file");
      StoreSettings tight;
      tight.MemoryBytes = 3 * 2 * sizeof(float);  // one frame
      if (cacheFolder) tight.CacheFolder = Path("cache-" + fs::path(path).filename().string());
      Workspace seq(nullptr, tight);
      seq.SetVariable(variable);
      EXPECT_EQ(StepThrough(seq, path), expected);
      const ShownFrame second = testing::Show(seq, 1);
      EXPECT_LE(seq.Store()->ResidentBytes(), 2 * 3 * 2 * sizeof(float));
    }
  }
}

// Frames of one file read at once on many threads while the file is kept
// open: each thread has the dataset to itself, each frame is its own band.
TEST_F(GdalSource, FramesReadTogetherFromAFileKeptOpen) {
  const std::string path = Path("stack.tif");
  Tiff t;
  t.bands.clear();
  for (int b = 0; b < 12; ++b) t.bands.push_back(std::vector<float>(6, static_cast<float>(b)));
  WriteTiff(path, t);
  const GridSource& source = SourceFor(path);
  ThreadPool pool(8);
  std::vector<float> seen(48, -1);
  {
    const FilesKeptOpen open(FileSources());
    pool.ParallelFor(seen.size(), [&](std::size_t i) {
      const int32_t band = static_cast<int32_t>(i % 12);
      seen[i] = source.ReadFrame(path, FrameKey{band, "", ""}, {}).grid.At(1, 2);
      EXPECT_EQ(source.ReadFrameHeader(path, FrameKey{band, "", ""}).Cols, 3);
    });
  }
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<float>(i % 12)) << i;

  // Rewritten between two loads: the second reads the new cells.
  Workspace seq;
  seq.Open({path}, AsciiCaseInsensitiveOrder());
  EXPECT_EQ(seq.PictureOf(11).h->At(0, 0), 11.0f);
  t.bands.assign(12, std::vector<float>(6, 40.0f));
  WriteTiff(path, t);
  seq.Open({path}, AsciiCaseInsensitiveOrder());
  EXPECT_EQ(seq.PictureOf(11).h->At(0, 0), 40.0f);
}

// A NetCDF of `steps` time steps, half an hour apart; step t holds t + 1.
std::string StepsCdl(int steps) {
  // For two steps, times becomes "0, 30" and depth is six times 1, then six times 2. All cells of
  // a step are equal, so row order plays no part in the tests using it.
  std::string times, depth;
  for (int t = 0; t < steps; ++t) {
    times += (t ? ", " : "") + std::to_string(t * 30);
    for (int c = 0; c < 6; ++c) depth += (t || c ? ", " : "") + std::to_string(t + 1);
  }
  return "netcdf run {\ndimensions:\n time = UNLIMITED ; y = 2 ; x = 3 ;\nvariables:\n"
         " double time(time) ; time:units = \"minutes since 2020-01-01\" ;"
         " time:standard_name = \"time\" ;\n"
         " double x(x) ; double y(y) ;\n float depth(time, y, x) ;\ndata:\n"
         " time = " +
         times + " ;\n x = 5, 15, 25 ;\n y = 5, 15 ;\n depth = " + depth + " ;\n}\n";
}

// Refresh brings the time steps a model appended to its NetCDF, and lets go
// of those it took back, staying on the frame shown.
TEST_F(GdalSource, RefreshReadsTheStepsANetCdfHoldsNow) {
  const std::string path = Path("run.nc");
  NcGen(StepsCdl(2), path);
  Workspace seq;
  seq.Open({path}, AsciiCaseInsensitiveOrder());
  ASSERT_EQ(seq.FrameCount(), 2);
  ShownFrame shown = testing::Show(seq, 1);

  NcGen(StepsCdl(4), path);
  shown = seq.Refresh(nullptr, shown);
  ASSERT_EQ(seq.FrameCount(), 4);
  EXPECT_EQ(seq.FileNames(), std::vector<std::string>(4, path));
  EXPECT_EQ(seq.FrameRefs()[3].label, "2020-01-01 01:30");
  EXPECT_EQ(seq.Times().Text(3), "2020-01-01 01:30");
  EXPECT_EQ(shown.frame, 1);
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(seq.PictureOf(k).h->At(1, 2), float(k + 1)) << k;
  EXPECT_EQ(seq.HMax(), 4.0f);

  shown = testing::Show(seq, 3);
  NcGen(StepsCdl(3), path);
  shown = seq.Refresh(nullptr, shown);
  ASSERT_EQ(seq.FrameCount(), 3);
  EXPECT_EQ(shown.frame, 2);
  EXPECT_EQ(shown.picture->h->At(0, 0), 3.0f);
  EXPECT_EQ(seq.HMax(), 3.0f);
}

// Following a NetCDF that a model appends to: once it settles, the steps it
// gained join after its others and every step is read again as itself,
// also when the store lets it go and reads it from the file once more.
TEST_F(GdalSource, FollowingANetCdfJoinsItsNewStepsAsThemselves) {
  const std::string path = Path("run.nc");
  NcGen(StepsCdl(2), path);
  StoreSettings oneFrame;
  oneFrame.MemoryBytes = 3 * 2 * sizeof(float);  // no cache folder
  Workspace seq(nullptr, oneFrame);
  const AsciiCaseInsensitiveOrder order;
  seq.Open({path}, order);
  const ShownFrame shown = testing::Show(seq, 1);
  constexpr int64_t kSecond = 1'000'000'000;
  FolderFollower follower(seq.FileNames(), true, FollowTiming{}, 0);

  NcGen(StepsCdl(4), path);
  EXPECT_TRUE(follower.Step(seq, order, nullptr, kSecond, shown).merge.joined.empty());  // settling
  const FollowStep step = follower.Step(seq, order, nullptr, 3 * kSecond, shown);
  EXPECT_TRUE(step.merge.refused.empty());
  EXPECT_EQ(step.merge.joined, std::vector<std::string>(2, path));
  ASSERT_EQ(seq.FrameCount(), 4);
  EXPECT_EQ(step.merge.shown.frame, 1);
  EXPECT_EQ(step.merge.shown.picture->h->At(0, 0), 2.0f);
  EXPECT_EQ(seq.FrameRefs()[2].label, "2020-01-01 01:00");
  EXPECT_EQ(seq.FrameRefs()[3].label, "2020-01-01 01:30");
  EXPECT_EQ(seq.Times().Csv(3), "2020-01-01T01:30:00Z");
  EXPECT_EQ(seq.HMax(), 4.0f);
  for (const int32_t k : {3, 0, 2, 1})
    EXPECT_EQ(seq.PictureOf(k).h->At(1, 2), static_cast<float>(k + 1)) << k;
}

TEST_F(GdalSource, RefusesWhatCannotBeDrawnOrRead) {
  Tiff rotated;
  rotated.transform = {500000, 10, 0.5, 4100020, 0, -10};
  WriteTiff(Path("rotated.tif"), rotated);
  Tiff oblong;
  oblong.transform = {500000, 10, 0, 4100020, 0, -5};
  WriteTiff(Path("oblong.tif"), oblong);
  Tiff big;
  big.cols = big.rows = 256;
  big.bands = {std::vector<float>(256 * 256, 1.5f)};
  WriteTiff(Path("whole.tif"), big);
  const std::string whole = ReadFileBytes(Path("whole.tif"));
  std::ofstream(Path("cut.tif"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  std::ofstream(Path("words.bin"), std::ios::binary) << std::string("\x01\x02 not a raster", 15);
  // Found by the sources' fuzzer: GDAL's NDF driver crashed on it.
  std::ofstream(Path("ndf.nc"), std::ios::binary) << "NDF_REVISION=2\xb2\xbc\xb0\xb3!\xdf\xcc"
                                                     "Erlf.eOL\x8c\x8c\x8c\x8c\x8c\x8c"
                                                     "6TER 101\n"
                                                     "yllCenter  1-9999 0.125 3\n";
  Tiff complex;
  complex.type = GDT_CFloat32;
  WriteTiff(Path("complex.tif"), complex);
  for (const auto& [name, width] :
       {std::pair{"west.tif", -10.0}, std::pair{"nan.tif", std::nan("")}}) {
    Tiff t;
    t.transform[1] = width;
    WriteTiff(Path(name), t);
  }

  struct Case {
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {"rotated.tif",
       "rotated.tif: the grid is rotated (geotransform 0.5, 0); only north-up grids are "
       "supported"},
      {"complex.tif",
       "complex.tif: the cells are complex numbers (CFloat32); only real values can be shown"},
      {"west.tif", "west.tif: the geotransform has cells of width -10 and height 10"},
      {"nan.tif", "nan.tif: the geotransform has cells of width nan and height 10"},
      {"cut.tif", "cut.tif: "},
      {"ndf.nc", "ndf.nc: "},
      {"words.bin", "words.bin: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Path(c.file);
    const std::string error = ErrorOf([&] { SourceFor(path).Read(path, {}); });
    EXPECT_EQ(error.substr(0, std::string(c.says).size()), c.says) << error;
  }

  // Cells taller than wide are read as such.
  const GridFile oblongCells = SourceFor(Path("oblong.tif")).Read(Path("oblong.tif"), {});
  EXPECT_EQ(oblongCells.header.CellSize, 10.0f);
  EXPECT_EQ(oblongCells.header.CellHeight, 5.0f);
  EXPECT_EQ(oblongCells.header.YllCorner, 4100010.0f);

  // A sequence open before keeps everything.
  Workspace sequence;
  sequence.Open({Path("whole.tif")}, AsciiCaseInsensitiveOrder());
  const float before = sequence.PictureOf(0).h->At(0, 0);
  EXPECT_THROW(sequence.Open({Path("cut.tif")}, AsciiCaseInsensitiveOrder()), LoadError);
  EXPECT_EQ(sequence.FrameCount(), 1);
  EXPECT_EQ(sequence.FileNames()[0], Path("whole.tif"));
  EXPECT_EQ(sequence.PictureOf(0).h->At(0, 0), before);
}

// Which band of several is the ground cannot be guessed: such a terrain is
// refused, and the terrain loaded before stays.
TEST_F(GdalSource, ATerrainOfSeveralGridsIsRefused) {
  Tiff ground;
  ground.bands = {{10, 11, 12, 13, 14, 15}};
  WriteTiff(Path("dem.tif"), ground);
  Tiff stack = ground;
  stack.bands = {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}};
  WriteTiff(Path("stack.tif"), stack);
  Workspace seq;
  seq.LoadTerrain(Path("dem.tif"));
  const std::string zRange = seq.ZRangeText();
  struct Case {
    std::string path;
    const char* says;
  };
  const Case cases[] = {
      {Path("stack.tif"),
       "stack.tif has 3 bands; the terrain must be one grid, a file of one band"},
      {kFixtures + "no-time.nc",
       "no-time.nc has 3 bands; the terrain must be one grid, a file of one band"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrorOf([&] { seq.LoadTerrain(c.path); }), c.says);
    ASSERT_TRUE(seq.HasTerrain());
    EXPECT_EQ(seq.DemGrid()->At(0, 0), 10.0f);
    EXPECT_EQ(seq.ZRangeText(), zRange);
  }
}

TEST_F(GdalSource, BandsStateTheirTimeInClearFormsOnly) {
  const std::string path = Path("stack.tif");
  Tiff t;
  t.bands = {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}};
  WriteTiff(path, t);
  {
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_Update);
    ASSERT_NE(ds, nullptr);
    GDALSetMetadataItem(GDALGetRasterBand(ds, 1), "TIME", "2024-05-01T06:00:00Z", nullptr);
    GDALSetDescription(GDALGetRasterBand(ds, 2), "5400 s");
    GDALSetDescription(GDALGetRasterBand(ds, 3), "depth after 2 h");  // not a clear form
    GDALClose(ds);
  }
  const std::vector<FrameRef> frames = SourceFor(path).FramesIn(path, "");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(TimeText(frames[0].time), "2024-05-01 06:00");
  EXPECT_EQ(TimeText(frames[1].time), "1 h 30 min");
  EXPECT_FALSE(frames[2].time.Known());
  EXPECT_EQ(frames[1].label, "band 2");
}

// Counts the opens of the files in a folder, by us or by GDAL, from its
// making on. The kernel merges an event into the one before it when the two
// are alike, so closes are watched too: a file opened again after it was
// closed is counted again.
class OpensOfFiles {
 public:
  explicit OpensOfFiles(const fs::path& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpensOfFiles() {
    if (fd_ >= 0) close(fd_);
  }
  OpensOfFiles(const OpensOfFiles&) = delete;
  OpensOfFiles& operator=(const OpensOfFiles&) = delete;
  bool Watching() const { return fd_ >= 0; }
  // The opens of each file since the last take.
  std::map<std::string, int> Take() {
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && (event->mask & IN_OPEN)) ++opens[event->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    return opens;
  }

 private:
  int fd_;
};

// A load opens each file once for GDAL, however many passes look into it
// (its frames, headers, coordinate system, cells), beside the one look at
// its first bytes that tells its kind; a file of many bands read on many
// threads at most once per thread.
TEST_F(GdalSource, ALoadOpensEachFileOnce) {
  const fs::path frames = dir_ / "frames";
  fs::create_directory(frames);
  std::vector<std::string> paths;
  for (int i = 1; i <= 10; ++i) {
    paths.push_back((frames / ("h-" + std::to_string(100 + i) + ".tif")).string());
    Tiff t;
    t.bands = {std::vector<float>(6, static_cast<float>(i))};
    WriteTiff(paths.back(), t);
  }
  const std::string stack = (frames / "stack.tif").string();
  Tiff t;
  t.bands.assign(12, std::vector<float>(6, 1.0f));
  WriteTiff(stack, t);
  for (const fs::directory_entry& f : fs::directory_iterator(frames))  // settled
    fs::last_write_time(f.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));

  constexpr std::size_t kThreads = 4;
  ThreadPool pool(kThreads);
  StoreSettings settings;
  settings.CacheFolder = Path("cache");
  Workspace seq(&pool, settings);
  seq.Open({stack}, AsciiCaseInsensitiveOrder());  // GDAL loaded before the count starts
  OpensOfFiles opens(frames);
  if (!opens.Watching()) GTEST_SKIP() << "inotify is not available here";

  struct Case {
    const char* what;
    std::vector<std::string> files;
    bool refresh;
    int looks;  // at the first bytes
  };
  for (const Case& c : {Case{"Open", paths, false, 1}, Case{"Refresh", paths, true, 0},
                        Case{"Open of many bands", {stack}, false, 0}}) {
    SCOPED_TRACE(c.what);
    if (c.refresh)
      seq.Refresh(nullptr, {});
    else
      seq.Open(c.files, AsciiCaseInsensitiveOrder());
    const std::map<std::string, int> seen = opens.Take();
    for (const std::string& path : c.files) {
      const std::string name = fs::path(path).filename().string();
      const int most = c.looks + (path == stack ? static_cast<int>(kThreads) : 1);
      EXPECT_GE(seen.count(name) ? seen.at(name) : 0, 1) << name;
      EXPECT_LE(seen.count(name) ? seen.at(name) : 0, most) << name;
    }
  }
}

// The range and wet extent a load gathers as GDAL's cells arrive are those
// the cells give when scanned after, whether the rows come from the south,
// with no data, all dry, or in parts of a file of many bands.
TEST_F(GdalSource, WhatIsGatheredWhileReadingIsWhatTheCellsGive) {
  Tiff southUp;
  southUp.transform = {500000, 10, 0, 4100000, 0, 10};
  southUp.bands = {{-0.0f, 0.0f, 3, 0.5f, 9, 0.0f}};
  Tiff noData;
  noData.bands = {{-9999, 0.5f, 2, 0, -9999, 7}};
  Tiff dry;
  dry.bands = {std::vector<float>(6, 0.0f)};
  Tiff parts;  // tall enough to be read in parts of rows
  parts.rows = 1000;
  parts.bands.clear();
  for (int b = 0; b < 3; ++b) {
    std::vector<float> cells(static_cast<std::size_t>(parts.cols * parts.rows));
    for (std::size_t i = 0; i < cells.size(); ++i)
      cells[i] = static_cast<float>((i * 7 + static_cast<std::size_t>(b) * 13) % 50) - 10.0f;
    cells[static_cast<std::size_t>(b) * 700] = -9999;
    cells[cells.size() - 1 - static_cast<std::size_t>(b)] =
        100.0f + static_cast<float>(b);  // last part
    cells[cells.size() - 9] = -50.0f;
    parts.bands.push_back(cells);
  }
  const std::pair<const char*, Tiff> cases[] = {
      {"south-up", southUp}, {"no data", noData}, {"dry", dry}, {"parts", parts}};
  ThreadPool pool(4);
  for (const auto& [name, tiff] : cases) {
    SCOPED_TRACE(name);
    const std::string path = Path(std::string(name) + ".tif");
    WriteTiff(path, tiff);
    Workspace seq(&pool);
    seq.Open({path}, AsciiCaseInsensitiveOrder());
    ASSERT_EQ(seq.FrameCount(), static_cast<int32_t>(tiff.bands.size()));
    for (int32_t k = 0; k < seq.FrameCount(); ++k) {
      const StoredFrame& frame = seq.Store()->Info(static_cast<std::size_t>(k));
      const Grid& cells = *seq.PictureOf(k).h;
      ValueRange range;
      ScanGridRange(cells, frame.Header, range, nullptr);
      const WetExtent wet =
          ScanWetCells(cells, Workspace::kWetThreshold, ColouringNoData(frame.Header));
      EXPECT_EQ(frame.Range.Min, range.Min) << k;
      EXPECT_EQ(frame.Range.Max, range.Max) << k;
      EXPECT_EQ(std::signbit(frame.Range.Min), std::signbit(range.Min)) << k;
      EXPECT_EQ(frame.Wet.AnyWet, wet.AnyWet) << k;
      EXPECT_EQ(frame.Wet.AnyDry, wet.AnyDry) << k;
      if (wet.AnyWet) {
        EXPECT_EQ(frame.Wet.Min, wet.Min) << k;
        EXPECT_EQ(frame.Wet.Max, wet.Max) << k;
      }
    }
  }
}

}  // namespace
}  // namespace qm
