// The same flood written by other tools in the formats models write
// (GeoTIFF, a multi-band GeoTIFF, NetCDF with a time axis, gzip'd ASCII)
// exports to exactly the ASCII run's ranges and PNGs; broken files of those
// formats are refused with the file's name and nothing written.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/asc/grid_reader.h"
#include "core/sequence/name_order.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Every fifth step of the sample: the flood spreading, in few files.
constexpr int kSteps[] = {0, 5, 10, 15, 20, 25};

void RunTool(const std::string& tool, const std::vector<std::string>& args,
             const fs::path& scratch) {
  const ProgramResult r = RunProgram(tool, args, scratch);
  ASSERT_EQ(r.status, 0) << tool << ": " << r.err;
}

// A TCP listener on a loopback port: whether anything connected to it.
class Listener {
 public:
  Listener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&at), size), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
  }
  ~Listener() { ::close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  int Port() const { return port_; }
  bool Called() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  int fd_;
  int port_ = 0;
};

void WriteGzip(const fs::path& from, const fs::path& to) {
  const std::string text = ReadFileBytes(from);
  gzFile out = gzopen(to.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())),
            static_cast<int>(text.size()));
  gzclose(out);
}

// The header values and the cell texts of an ASCII grid, as written.
struct AsciiText {
  int cols = 0, rows = 0;
  double xll = 0, yll = 0, cell = 0;
  std::vector<std::string> cells;
};

AsciiText ReadAsciiText(const fs::path& path) {
  std::istringstream in(ReadFileBytes(path));
  AsciiText t;
  std::string key, nodata;
  in >> key >> t.cols >> key >> t.rows >> key >> t.xll >> key >> t.yll >> key >> t.cell >> key >>
      nodata;
  for (std::string v; in >> v;) t.cells.push_back(v);
  return t;
}

// A CF NetCDF of the frames along a time axis in hours, through ncgen: the
// cell texts go in unchanged, so the floats are the ASCII ones.
void WriteNetCdf(const std::vector<fs::path>& frames, const std::vector<double>& hours,
                 bool withTime, const fs::path& to, const fs::path& scratch) {
  const AsciiText first = ReadAsciiText(frames.front());
  std::ostringstream cdl;
  cdl.precision(17);
  const char* step = withTime ? "time" : "step";
  cdl << "netcdf flood {\ndimensions:\n " << step << " = " << frames.size()
      << " ; y = " << first.rows << " ; x = " << first.cols << " ;\nvariables:\n";
  if (withTime)
    cdl << " double time(time) ; time:units = \"hours since 2024-05-01 00:00:00\" ;"
           " time:standard_name = \"time\" ; time:axis = \"T\" ;\n";
  cdl << " double x(x) ; x:standard_name = \"projection_x_coordinate\" ; x:axis = \"X\" ;\n"
         " double y(y) ; y:standard_name = \"projection_y_coordinate\" ; y:axis = \"Y\" ;\n"
         " float depth("
      << step << ", y, x) ; depth:_FillValue = -9999.f ;\ndata:\n";
  auto list = [&](const char* name, int n, auto value) {
    cdl << " " << name << " = ";
    for (int i = 0; i < n; ++i) cdl << (i ? ", " : "") << value(i);
    cdl << " ;\n";
  };
  if (withTime)
    list("time", static_cast<int>(hours.size()),
         [&](int i) { return hours[static_cast<std::size_t>(i)]; });
  list("x", first.cols, [&](int c) { return first.xll + (c + 0.5) * first.cell; });
  list("y", first.rows, [&](int r) { return first.yll + (first.rows - r - 0.5) * first.cell; });
  cdl << " depth = ";
  bool comma = false;
  for (const fs::path& f : frames)
    for (const std::string& v : ReadAsciiText(f).cells) {
      cdl << (comma ? ", " : "") << v;
      comma = true;
    }
  cdl << " ;\n}\n";
  const fs::path text = scratch / "flood.cdl";
  fs::create_directories(scratch);
  std::ofstream(text) << cdl.str();
  RunTool(QM_NCGEN, {"-o", to.string(), text.string()}, scratch);
}

// The fixtures the core's GDAL tests share.
fs::path GdalFixture() {
  return Paths().fixtures.parent_path().parent_path() / "fixtures" / "gdal";
}

class Formats : public ExportTest {
 protected:
  static void SetUpTestSuite() {
    folder_ = Paths().work / "formats";
    fs::remove_all(folder_);
    const fs::path sample = folder_ / "sample";
    made_ = RunProgram(Paths().makeSample, {sample.string()}, folder_ / "run");
    if (made_.status != 0) return;
    for (const char* sub : {"asc", "tif", "gz", "stack", "nc"})
      fs::create_directories(folder_ / sub);
    std::vector<std::string> vrtArgs = {"-q", "-separate", (folder_ / "stack.vrt").string()};
    for (int step : kSteps) {
      char name[32];
      std::snprintf(name, sizeof name, "h-%04d", step);
      const fs::path asc = folder_ / "asc" / (std::string(name) + ".asc");
      fs::copy_file(sample / (std::string(name) + ".asc"), asc);
      ascFrames_.push_back(asc);
      RunTool(QM_GDAL_TRANSLATE,
              {"-q", asc.string(), (folder_ / "tif" / (std::string(name) + ".tif")).string()},
              folder_ / "run");
      WriteGzip(asc, folder_ / "gz" / (std::string(name) + ".asc.gz"));
      vrtArgs.push_back(asc.string());
    }
    fs::copy_file(sample / "dem.asc", folder_ / "dem.asc");
    RunTool(QM_GDAL_TRANSLATE,
            {"-q", (folder_ / "dem.asc").string(), (folder_ / "dem.tif").string()},
            folder_ / "run");
    RunTool(QM_GDALBUILDVRT, vrtArgs, folder_ / "run");
    RunTool(QM_GDAL_TRANSLATE,
            {"-q", (folder_ / "stack.vrt").string(), (folder_ / "stack" / "flood.tif").string()},
            folder_ / "run");
    WriteNetCdf(ascFrames_, {0, 0.5, 1, 1.5, 2, 2.5}, true, folder_ / "nc" / "flood.nc",
                folder_ / "run");
  }
  void SetUp() override {
    ExportTest::SetUp();
    ASSERT_EQ(made_.status, 0) << made_.err;
  }
  static std::vector<std::string> In(const char* sub) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder_ / sub)) files.push_back(e.path().string());
    return files;
  }

  static inline fs::path folder_;
  static inline ProgramResult made_;
  static inline std::vector<fs::path> ascFrames_;
};

TEST_F(Formats, EveryFormatExportsTheAsciiRunExactly) {
  std::vector<std::string> ascii = {"--dem", (folder_ / "dem.asc").string(), "--out",
                                    (dir_ / "ascii").string()};
  for (const fs::path& f : ascFrames_) ascii.push_back(f.string());
  const ProgramResult expected = Export(ascii);
  ASSERT_EQ(expected.status, 0) << expected.err;
  ASSERT_EQ(FileNamesIn(dir_ / "ascii").size(), std::size(kSteps));

  struct Case {
    const char* name;
    std::string dem;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {"GeoTIFF frames", (folder_ / "dem.tif").string(), In("tif")},
      {"multi-band GeoTIFF", (folder_ / "dem.asc").string(), In("stack")},
      {"NetCDF with time", (folder_ / "dem.tif").string(), In("nc")},
      {"gzip'd ASCII", (folder_ / "dem.asc").string(), In("gz")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / c.name;
    std::vector<std::string> args = {"--dem", c.dem, "--out", out.string()};
    args.insert(args.end(), c.frames.begin(), c.frames.end());
    const ProgramResult r = Export(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected.out);
    ASSERT_EQ(FileNamesIn(out), FileNamesIn(dir_ / "ascii"));
    for (const std::string& png : FileNamesIn(out))
      EXPECT_EQ(ReadFileBytes(out / png), ReadFileBytes(dir_ / "ascii" / png)) << png;
  }
}

// A UTM grid with its .prj: the readout's longitude and latitude are
// gdaltransform's to 1e-6 degrees at every corner and inside.
TEST_F(Formats, LonLatAgreeWithGdalTransform) {
  const fs::path grid = dir_ / "utm.asc";
  fs::copy_file(ascFrames_.front(), grid);
  fs::copy_file(GdalFixture() / "utm33.prj", dir_ / "utm.prj");
  Workspace sequence;
  const FramePicture shown = *sequence.Open({grid.string()}, AsciiCaseInsensitiveOrder())->picture;
  EXPECT_EQ(sequence.CrsName(), "EPSG:32633");

  const std::pair<int, int> at[] = {{0, 0}, {299, 0}, {0, 199}, {299, 199}, {123, 77}};
  std::string points;
  std::vector<GeoReadout> ours;
  for (const auto& [x, y] : at) {
    const std::optional<GeoReadout> geo = sequence.LonLatAt(&shown, 16, x, y);
    ASSERT_TRUE(geo);
    ours.push_back(*geo);
    // The point the readout names: the cell's north-west corner.
    const double mx = double{sequence.XllCorner()} + x * double{sequence.CellSize()};
    const double my =
        double{sequence.YllCorner()} + (sequence.GridRows() - y) * double{sequence.CellSize()};
    char line[96];
    std::snprintf(line, sizeof line, "%.6f %.6f\n", mx, my);
    points += line;
    EXPECT_NE(sequence.ReadoutAt(&shown, 16, x, y).Map.find(std::to_string(static_cast<long>(mx))),
              std::string::npos);
  }
  const ProgramResult r =
      RunProgram(QM_GDALTRANSFORM, {"-s_srs", (dir_ / "utm.prj").string(), "-t_srs", "EPSG:4326"},
                 dir_ / "transform", {}, points);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream theirs(r.out);
  for (const GeoReadout& geo : ours) {
    double lon = 0, lat = 0, z = 0;
    ASSERT_TRUE(theirs >> lon >> lat >> z);
    EXPECT_NEAR(geo.Lon, lon, 1e-6);
    EXPECT_NEAR(geo.Lat, lat, 1e-6);
    EXPECT_EQ(geo.Text.substr(0, 4), "Lon ");
  }

  // Without a coordinate system, map x/y alone.
  Workspace plain;
  const FramePicture plainShown =
      *plain.Open({ascFrames_.front().string()}, AsciiCaseInsensitiveOrder())->picture;
  EXPECT_EQ(plain.CrsName(), "");
  EXPECT_FALSE(plain.LonLatAt(&plainShown, 16, 10, 10));
}

// A .prj as writers lay it out: one WKT line, WKT over several lines after a
// blank one (gdalsrsinfo, some editors), or the older Arc/Info lines.
TEST_F(Formats, PrjLayoutsOfEveryWriterAreRead) {
  const std::string wkt = ReadFileBytes(GdalFixture() / "utm33.prj");
  std::string pretty = "\n";
  for (const char c : wkt) {
    if (c == ',' && pretty.back() == ']')
      pretty += ",\n    ";
    else
      pretty += c;
  }
  const struct {
    const char* name;
    std::string prj;
    std::string crs;  // empty: no system
  } cases[] = {
      {"one line", wkt, "EPSG:32633"},
      {"a PROJ string", "+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs\n", "*"},
      {"a blank line first and line ends after", "\r\n" + wkt + "\r\n\r\n", "EPSG:32633"},
      {"over several lines", pretty, "EPSG:32633"},
      {"Arc/Info lines",
       "Projection    UTM\nZone          33\nDatum         WGS84\nSpheroid      WGS84\n"
       "Units         METERS\nZunits        NO\nParameters\n",
       "*"},
      {"only blanks", " \r\n\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path grid = dir_ / "prj" / "h.asc";
    fs::create_directories(grid.parent_path());
    fs::copy_file(ascFrames_.front(), grid, fs::copy_options::overwrite_existing);
    std::ofstream(dir_ / "prj" / "h.prj", std::ios::binary) << c.prj;
    Workspace sequence;
    const FramePicture shown =
        *sequence.Open({grid.string()}, AsciiCaseInsensitiveOrder())->picture;
    if (c.crs == "*") {
      EXPECT_NE(sequence.CrsName(), "");
    } else {
      EXPECT_EQ(sequence.CrsName(), c.crs);
    }
    EXPECT_EQ(sequence.LonLatAt(&shown, 16, 10, 10).has_value(), !c.crs.empty());
  }

  // Names in capitals, as files copied from old Windows tools have them.
  for (const char* name : {"H.ASC", "H.ASC.GZ"}) {
    SCOPED_TRACE(name);
    const fs::path folder = dir_ / "capitals" / name;
    fs::create_directories(folder);
    const fs::path grid = folder / name;
    fs::copy_file(
        std::string(name).ends_with(".GZ") ? folder_ / "gz" / "h-0025.asc.gz" : ascFrames_.front(),
        grid);
    fs::copy_file(GdalFixture() / "utm33.prj", folder / "H.PRJ");
    Workspace sequence;
    sequence.Open({grid.string()}, AsciiCaseInsensitiveOrder());
    EXPECT_EQ(sequence.CrsName(), "EPSG:32633");
  }
}

// The map grids take the frames' system along, so a GIS places them; frames
// without one give grids without one.
TEST_F(Formats, MapGridsKeepTheFramesSystem) {
  const fs::path run = dir_ / "utm run";
  fs::create_directories(run);
  for (const char* name : {"h-0", "h-1"}) {
    fs::copy_file(ascFrames_.front(), run / (std::string(name) + ".asc"));
    fs::copy_file(GdalFixture() / "utm33.prj", run / (std::string(name) + ".prj"));
  }
  const fs::path out = dir_ / "maps";
  ProgramResult r = Export({"--out", out.string(), "--max", "--arrival", "--grids",
                            (run / "h-0.asc").string(), (run / "h-1.asc").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* map : {"max.asc", "arrival.asc"}) {
    SCOPED_TRACE(map);
    Workspace grid;
    grid.Open({(out / map).string()}, AsciiCaseInsensitiveOrder());
    EXPECT_EQ(grid.CrsName(), "EPSG:32633");
  }

  const fs::path plain = dir_ / "plain maps";
  r = Export({"--out", plain.string(), "--max", "--grids", ascFrames_.front().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FileNamesIn(plain), (std::vector<std::string>{"max.asc", "max.png"}));
}

TEST_F(Formats, BadFilesAreRefusedAndNothingIsWritten) {
  const fs::path bad = dir_ / "bad";
  fs::create_directories(bad);
  // A truncated GeoTIFF.
  const std::string tif = ReadFileBytes(folder_ / "tif" / "h-0025.tif");
  std::ofstream(bad / "cut.tif", std::ios::binary) << tif.substr(0, tif.size() / 2);
  // A gzip stream with damage in its middle.
  std::string gz = ReadFileBytes(folder_ / "gz" / "h-0025.asc.gz");
  for (std::size_t i = gz.size() / 2; i < gz.size() / 2 + 64; ++i)
    gz[i] = static_cast<char>(~gz[i]);
  std::ofstream(bad / "broken.asc.gz", std::ios::binary) << gz;
  // A .prj that PROJ cannot read.
  fs::copy_file(ascFrames_.front(), bad / "odd.asc");
  std::ofstream(bad / "odd.prj") << "PROJCS[\"nonsense\",GEOGCS[";
  // .prj files that are no coordinate system: an address, a file name, too
  // much text, a named pipe and a device; none is fetched, opened or waited on.
  const Listener listener;
  const std::string wkt = ReadFileBytes(GdalFixture() / "utm33.prj");
  const std::pair<const char*, std::string> texts[] = {
      {"url", "http://127.0.0.1:" + std::to_string(listener.Port()) + "/utm33.prj"},
      {"named", (GdalFixture() / "utm33.prj").string()},
      {"init", "+init=" + (GdalFixture() / "utm33.prj").string() + ":1"},
      {"big", wkt.substr(0, wkt.size() - 1) + std::string(70 << 10, ' ') + "]"},
  };
  for (const auto& [name, text] : texts) {
    fs::copy_file(ascFrames_.front(), bad / (std::string(name) + ".asc"));
    std::ofstream(bad / (std::string(name) + ".prj"), std::ios::binary) << text;
  }
  fs::copy_file(ascFrames_.front(), bad / "pipe.asc");
  ASSERT_EQ(::mkfifo((bad / "pipe.prj").c_str(), 0600), 0);
  fs::copy_file(ascFrames_.front(), bad / "zero.asc");
  fs::create_symlink("/dev/zero", bad / "zero.prj");
  ASSERT_EQ(::mkfifo((bad / "fifo.tif").c_str(), 0600), 0);
  // Frames and terrain in different systems.
  RunTool(
      QM_GDAL_TRANSLATE,
      {"-q", "-a_srs", "EPSG:32632", ascFrames_.front().string(), (bad / "zone32.tif").string()},
      bad / "run");
  fs::copy_file(folder_ / "dem.asc", bad / "dem33.asc");
  fs::copy_file(GdalFixture() / "utm33.prj", bad / "dem33.prj");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {"truncated GeoTIFF", {(bad / "cut.tif").string()}, "cut.tif: cannot read rows"},
      {"corrupt gzip",
       {(bad / "broken.asc.gz").string()},
       "broken.asc.gz: the compressed data is corrupt at byte "},
      {"unreadable .prj",
       {(bad / "odd.asc").string()},
       "odd.asc: PROJ cannot read this coordinate system"},
      {"an address in a .prj",
       {(bad / "url.asc").string()},
       "url.prj: not a coordinate system: neither WKT nor a PROJ string"},
      {"a file name in a .prj",
       {(bad / "named.asc").string()},
       "named.prj: not a coordinate system: neither WKT nor a PROJ string"},
      {"a PROJ string from a file",
       {(bad / "init.asc").string()},
       "init.prj: not a coordinate system: neither WKT nor a PROJ string"},
      {"a .prj too big",
       {(bad / "big.asc").string()},
       "big.prj: not a coordinate system: it is larger than 64 KiB"},
      {"a .prj that is a pipe",
       {(bad / "pipe.asc").string()},
       "pipe.prj: cannot read the coordinate system: it is not a regular file"},
      {"a .prj that is a device",
       {(bad / "zero.asc").string()},
       "zero.prj: cannot read the coordinate system: it is not a regular file"},
      {"a frame that is a pipe",
       {(bad / "fifo.tif").string()},
       "fifo.tif: cannot open the file: it is not a regular file"},
      {"frames and terrain in two systems",
       {"--dem", (bad / "dem33.asc").string(), (bad / "zone32.tif").string()},
       "zone32.tif is in EPSG:32632, but the terrain dem33.asc is in EPSG:32633"},
      // Forged classic headers, refused before GDAL or netCDF-C asks for what
      // they say: the first ended the export with SIGABRT where the memory
      // was not there, the second gave 32768 empty frames.
      {"a NetCDF title of 2 GB in 168 bytes",
       {(GdalFixture() / "forged-title.nc").string()},
       "forged-title.nc: not a NetCDF file that can be read: an attribute holds more values than "
       "the file"},
      {"a NetCDF of 2^31 steps in 140 bytes",
       {(GdalFixture() / "forged-steps.nc").string()},
       "forged-steps.nc: not a NetCDF file that can be read: its 2147483647 time steps run past "
       "the end of the file, which has 140 bytes"},
      {"several variables",
       {(GdalFixture() / "two-variables.nc").string()},
       "two-variables.nc holds several variables (depth, velocity): choose one with --variable "
       "NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir_ / "out";
    std::vector<std::string> args = {"--out", out.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = Export(args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out) && !FileNamesIn(out).empty());
  }
  EXPECT_FALSE(listener.Called());

  // A NetCDF without a time variable opens, one frame per step, said in the label.
  Workspace steps;
  steps.Open({(GdalFixture() / "no-time.nc").string()}, AsciiCaseInsensitiveOrder());
  ASSERT_EQ(steps.FrameCount(), 3);
  EXPECT_EQ(steps.FrameRefs()[1].label, "step 2 of 3 (no time variable)");
}

}  // namespace
}  // namespace qm::test
