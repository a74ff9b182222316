// quillmere-export end to end on small fixtures: what it prints, what it
// writes, and what it refuses.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "export_fixture.h"

extern char** environ;

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Given in an order that is not the viewer's. It sorts them as text in the
// user's locale, case ignored: under en_US (set for these tests) Flood_2
// comes first and flood-10 after flood-1; a plain byte order would put
// Flood_2 last.
const std::vector<std::string> kFrames = {"flood-10.asc", "Flood_2.asc", "flood-1.asc"};

// Keeps the order of `names`, since the tests pass frames unsorted on purpose.
std::vector<std::string> Fixtures(const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back(Fixture(n));
  return paths;
}

// gtest puts this text into the test's full name in place of an index, so `name` must be unique
// within its suite and hold only characters that gtest accepts there.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// ---- Successful exports, checked against the core's own frames ----

struct RunCase {
  // The case's name in the test list, read by CaseName.
  const char* name;
  // Without a value, --dem is left out and no terrain is loaded for the comparison either.
  std::optional<std::string> dem;
  std::vector<std::string> frames;
  // When false, --out is left out and the run should only print its ranges.
  bool writePngs;
  // Compared with the whole of stdout, so spacing and line ends count.
  std::string expectedOut;
  // In sorted order, as FileNamesIn returns them.
  std::vector<std::string> expectedFiles;
};

// ExportTest gives each case its own folder, and WithParamInterface hands it the case through
// GetParam.
class ExportRuns : public ExportTest, public ::testing::WithParamInterface<RunCase> {};

// One body for all the cases: build the command line from the case, run it, then compare the text,
// the file list and the pixels.
TEST_P(ExportRuns, PrintsTheRangesAndWritesTheViewersPixels) {
  const RunCase& c = GetParam();
  // The folder is not created here. Without --out it should stay missing, and FileNamesIn then
  // returns an empty list, which is what RangesOnlyWithoutOut expects.
  const fs::path out = dir_ / "png";
  std::vector<std::string> args;
  if (c.dem) args.insert(args.end(), {"--dem", Fixture(*c.dem)});
  if (c.writePngs) args.insert(args.end(), {"--out", out.string()});
  const std::vector<std::string> frames = Fixtures(c.frames);
  // The frames go in unsorted, and LoadLikeTheViewer below gets the same list. Each side sorts for
  // itself, so a difference in order shows up as wrong pixels in a numbered PNG.
  args.insert(args.end(), frames.begin(), frames.end());

  const ProgramResult r = Export(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.expectedOut);
  // A successful run must also be silent on stderr, so a stray warning fails the test.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FileNamesIn(out), c.expectedFiles);
  if (c.writePngs) {
    const std::optional<std::string> dem =
        c.dem ? std::optional<std::string>(Fixture(*c.dem)) : std::nullopt;
    ExpectPngsShow(out, LoadLikeTheViewer(dem, frames));
  }
}

// Every writer layout of the reader's fixtures, exported as a terrain and as
// a frame over it: the PNGs hold exactly the viewer's pixels.
class ExportRunsOfLayouts : public ExportTest {};

// Each grid is exported twice: alone as the terrain, which gives terrain.png, and then also as a
// frame over itself, which gives frame-0000.png.
TEST_F(ExportRunsOfLayouts, AgreeWithTheViewerOnEveryWriterLayout) {
  // Two levels up and down again: from T/export/fixtures this leads to T/fixtures/reader.
  const fs::path reader = Paths().fixtures / ".." / ".." / "fixtures" / "reader";
  for (const char* name :
       {"gdal-nodata", "gdal-no-nodata", "gdal-nodata-decimals", "gdal-nodata-nan", "gdal-dx-dy",
        "dx-dy-centre", "dx-dy-equal", "nrows-first", "cellsize-second", "nodata-many-digits",
        "nodata-1e31", "keywords-any-case", "centre", "crlf", "lone-cr", "ncols-010",
        "no-nodata-nan-first", "non-finite", "beyond-float"}) {
    SCOPED_TRACE(name);
    const std::string grid = (reader / (std::string(name) + ".asc")).string();
    for (const bool asFrame : {false, true}) {
      // A folder for each grid and mode, so that a PNG from one run cannot stand in for one that
      // another run failed to write.
      const fs::path out = dir_ / (std::string(name) + (asFrame ? "-frame" : "-terrain"));
      std::vector<std::string> args = {"--dem", grid, "--out", out.string()};
      if (asFrame) args.push_back(grid);
      const ProgramResult r = Export(args);
      EXPECT_EQ(r.status, 0) << r.err;
      // The expected frames are read from the same file by the core, so no pixel values need to be
      // listed for each layout.
      ExpectPngsShow(out, LoadLikeTheViewer(grid, asFrame ? std::vector<std::string>{grid}
                                                          : std::vector<std::string>{}));
    }
  }
}

// A positive NODATA in a depth grid: those cells are no data, drawn as the
// terrain beneath (its NODATA, black), not as water beyond the ramp.
TEST_F(ExportRunsOfLayouts, PositiveNoDataDepthsAreDry) {
  const fs::path reader = Paths().fixtures / ".." / ".." / "fixtures" / "reader";
  const std::string grid = (reader / "nodata-1e31.asc").string();
  const fs::path out = dir_ / "positive-nodata";
  const ProgramResult r = Export({"--dem", grid, "--out", out.string(), grid});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "H Range:  2.00   128.43\nZ Range:  2.00   128.43\n");
  FrameImage expected(3, 2);
  const uint32_t words[] = {0, 0x00FF0000, 0, 0, 0x000000FF, 0};
  std::copy(std::begin(words), std::end(words), expected.Words());
  ExpectPngShows(out / "frame-0001.png", expected);
}

const std::vector<std::string> kThreePngs = {"frame-0001.png", "frame-0002.png", "frame-0003.png"};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ExportRuns,
    ::testing::Values(
        RunCase{"FramesOverTerrain", "dem.asc", kFrames, true,
                "H Range:  0.00    2.50\nZ Range: 101.25   245.50\n", kThreePngs},
        RunCase{"FramesWithoutTerrain", std::nullopt, kFrames, true, "H Range:  0.00    2.50\n",
                kThreePngs},
        RunCase{"TerrainOnly", "dem.asc", {}, true, "Z Range: 101.25   245.50\n", {"terrain.png"}},
        RunCase{"OneFrame",
                "dem.asc",
                {"flood-1.asc"},
                true,
                "H Range:  0.00    0.50\nZ Range: 101.25   245.50\n",
                {"frame-0001.png"}},
        RunCase{"RangesOnlyWithoutOut",
                "dem.asc",
                kFrames,
                false,
                "H Range:  0.00    2.50\nZ Range: 101.25   245.50\n",
                {}}),
    CaseName<RunCase>);

// ---- Refusals: the message, the exit status, and nothing written ----

struct RefusalCase {
  // The case's name in the test list, read by CaseName.
  const char* name;
  // "@x" is fixture x, "OUT" the output folder, "FILE" a plain file beside it.
  std::vector<std::string> args;
  // 1 where an input or the output folder fails, 2 for a mistake on the command line, 0 for
  // --help.
  int status;
  // Parts rather than the whole message, so the wording around them may change without touching
  // the cases.
  std::vector<std::string> errParts;  // each must appear on stderr
  std::string outPart;                // must appear on stdout
};

// Takes its cases from two lists below, one for bad files and one for bad command lines.
class ExportRefusals : public ExportTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ExportRefusals, ExitWithTheMessageAndWriteNoPng) {
  const RefusalCase& c = GetParam();
  const fs::path out = dir_ / "png";
  fs::create_directories(out);
  const std::string earlier = "an earlier export";
  std::ofstream(out / "frame-0001.png") << earlier;
  std::ofstream(dir_ / "a-file") << "not a folder";
  std::vector<std::string> args;
  for (const std::string& a : c.args) {
    if (a == "OUT") {
      args.push_back(out.string());
    } else if (a == "FILE") {
      args.push_back((dir_ / "a-file").string());
    } else {
      args.push_back(a[0] == '@' ? Fixture(a.substr(1)) : a);
    }
  }

  const ProgramResult r = Export(args);
  EXPECT_EQ(r.status, c.status) << r.err;
  for (const std::string& part : c.errParts)
    EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(c.outPart), std::string::npos) << r.out;
  if (c.status != 0) {
    EXPECT_EQ(r.out.find("Range"), std::string::npos) << r.out;
  }
  EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{"frame-0001.png"});
  EXPECT_EQ(ReadFileBytes(out / "frame-0001.png"), earlier);
}

// The start of the usage text, searched for as a part, so more options may follow it. Mistakes
// show it on stderr, --help on stdout.
const char* const kUsage =
    "Usage: quillmere-export [--dem FILE] [--out DIR] [--variable NAME] FRAME-FILE";

// Command lines that are well formed but whose files or folder fail, all with status 1. In
// MissingFrame the bad name stands between two good ones, so a run that wrote each frame as it
// read it would already have replaced frame-0000.png. In FramesOfTwoSizes the message must name
// the file that differs from the first.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ExportRefusals,
    ::testing::Values(
        RefusalCase{"MissingFrame",
                    {"--out", "OUT", "@flood-1.asc", "@no-such-frame.asc", "@flood-10.asc"},
                    1,
                    {"no-such-frame.asc"},
                    ""},
        RefusalCase{"StrayWordInAFrame",
                    {"--dem", "@dem.asc", "--out", "OUT", "@flood-1.asc", "@bad-word.asc"},
                    1,
                    {"bad-word.asc", "'O'"},
                    ""},
        RefusalCase{"FramesOfTwoSizes",
                    {"--out", "OUT", "@flood-1.asc", "@other-size.asc"},
                    1,
                    {"other-size.asc"},
                    ""},
        RefusalCase{"MissingTerrain",
                    {"--dem", "@no-such-dem.asc", "--out", "OUT", "@flood-1.asc"},
                    1,
                    {"no-such-dem.asc"},
                    ""},
        RefusalCase{
            "BadTerrain", {"--dem", "@bad-word.asc", "--out", "OUT"}, 1, {"bad-word.asc"}, ""},
        RefusalCase{"FrameWithoutCells",
                    {"--out", "OUT", "@no-cells.asc"},
                    1,
                    {"no-cells.asc", "no cells"},
                    ""},
        RefusalCase{"TerrainWithoutCells",
                    {"--dem", "@no-cells.asc", "--out", "OUT"},
                    1,
                    {"no-cells.asc", "no cells"},
                    ""},
        RefusalCase{"OutIsAFile",
                    {"--out", "FILE", "@flood-1.asc"},
                    1,
                    {"a-file", "cannot create folder"},
                    ""}),
    CaseName<RefusalCase>);

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ExportRefusals,
    ::testing::Values(
        RefusalCase{"NoInputs", {"--out", "OUT"}, 2, {kUsage}, ""},
        RefusalCase{"NoArguments", {}, 2, {kUsage}, ""},
        RefusalCase{"UnknownOption", {"--colour", "@flood-1.asc"}, 2, {"--colour", kUsage}, ""},
        RefusalCase{"OutWithoutValue", {"@flood-1.asc", "--out"}, 2, {"--out", kUsage}, ""},
        RefusalCase{"DemWithoutValue", {"--dem"}, 2, {"--dem", kUsage}, ""},
        RefusalCase{"DemTwice",
                    {"--dem", "@dem.asc", "--dem", "@dem.asc", "--out", "OUT"},
                    2,
                    {"--dem", kUsage},
                    ""},
        RefusalCase{"CacheMemoryNotASize",
                    {"--cache-memory", "lots", "@flood-1.asc"},
                    2,
                    {"--cache-memory needs a size such as 250M or 2G, not 'lots'", kUsage},
                    ""},
        RefusalCase{"TimeUnitNotAUnit",
                    {"--time-unit", "hours", "@flood-1.asc"},
                    2,
                    {"--time-unit needs s, min, h or d, not 'hours'", kUsage},
                    ""},
        RefusalCase{"TimeStepWithoutAUnit",
                    {"--time-step=300", "@flood-1.asc"},
                    2,
                    {"--time-step needs a length of time", kUsage},
                    ""},
        RefusalCase{"TimeUnitAndStep",
                    {"--time-unit=s", "--time-step", "5min", "@flood-1.asc"},
                    2,
                    {"cannot both be given", kUsage},
                    ""},
        RefusalCase{"ClipOfAnotherKind",
                    {"--video", "clip.avi", "@flood-1.asc"},
                    2,
                    {".mp4, .webm or .gif", kUsage},
                    ""},
        RefusalCase{"FpsNotAWholeNumber",
                    {"--video", "clip.mp4", "--fps", "7.5", "@flood-1.asc"},
                    2,
                    {"--fps needs a whole number from 1 to 120", kUsage},
                    ""},
        RefusalCase{"ScaleZero",
                    {"--video", "clip.mp4", "--scale=0", "@flood-1.asc"},
                    2,
                    {"--scale", kUsage},
                    ""},
        RefusalCase{"ClipOptionWithoutClip",
                    {"--out", "OUT", "--label", "@flood-1.asc"},
                    2,
                    {"need --video", kUsage},
                    ""},
        RefusalCase{"Help", {"--help", "--out", "OUT", "@flood-1.asc"}, 0, {}, kUsage},
        RefusalCase{"Version", {"--version"}, 0, {}, "quillmere-export " QM_VERSION "\n"}),
    CaseName<RefusalCase>);

TEST_F(ExportRefusals, HelpNamesEveryOption) {
  const ProgramResult r = Export({"--help"});
  ASSERT_EQ(r.status, 0);
  for (const char* option :
       {"--dem",          "--quantity", "--out",   "--variable", "--time-unit", "--time-step",
        "--cache-memory", "--video",    "--fps",   "--scale",    "--legend",    "--label",
        "--label-format", "--follow",   "--until", "--idle",     "--settle",    "--max",
        "--arrival",      "--duration", "--grids", "--series",   "--profile",   "--frame",
        "--help",         "--version"})
    EXPECT_NE(r.out.find(std::string(option) + " "), std::string::npos) << option;
}

// ---- The GDAL module ----

// Loaded only for a file that needs it, here for the coordinate system of a
// .prj; the dynamic loader's log of the files it maps shows whether a run did.
struct ModuleCase {
  const char* name;
  bool withPrj;
  bool loads;
};

class ExportModule : public ExportTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ExportModule, OnlyForAFileThatNeedsIt) {
  const ModuleCase& c = GetParam();
  const fs::path grid = dir_ / "h.asc";
  fs::copy_file(Fixture("flood-1.asc"), grid);
  if (c.withPrj)
    std::ofstream(dir_ / "h.prj")
        << "PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
           "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
           "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
           "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
           "PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],"
           "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
  const ProgramResult r = Export({grid.string()}, {"LD_DEBUG=files"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("quillmere-gdal.so") != std::string::npos, c.loads) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Module, ExportModule,
                         ::testing::Values(ModuleCase{"TextGridAlone", false, false},
                                           ModuleCase{"TextGridWithPrj", true, true}),
                         CaseName<ModuleCase>);

// ---- The output folder ----

using ExportFolder = ExportTest;

TEST_F(ExportFolder, CreatesNestedFoldersAndOverwritesOnlyTheFilesItNames) {
  const fs::path out = dir_ / "a" / "b";
  ASSERT_EQ(Export({"--out", out.string(), Fixture("flood-1.asc")}).status, 0);
  EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{"frame-0001.png"});

  // A later, shorter export into the same folder leaves the rest alone.
  std::ofstream(out / "notes.txt") << "mine";
  std::ofstream(out / "frame-0007.png") << "older run";
  std::ofstream(out / "terrain.png") << "older terrain";
  std::ofstream(out / "frame-0001.png") << "stale";
  const ProgramResult r = Export({"--out", out.string(), Fixture("flood-10.asc")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FileNamesIn(out), (std::vector<std::string>{"frame-0001.png", "frame-0007.png",
                                                        "notes.txt", "terrain.png"}));
  EXPECT_EQ(ReadFileBytes(out / "notes.txt"), "mine");
  EXPECT_EQ(ReadFileBytes(out / "frame-0007.png"), "older run");
  EXPECT_EQ(ReadFileBytes(out / "terrain.png"), "older terrain");
  ExpectPngsShow(out, LoadLikeTheViewer(std::nullopt, {Fixture("flood-10.asc")}));
}

TEST_F(ExportFolder, RefusesANamedFileThatIsAFolderBeforeWritingAny) {
  const fs::path out = dir_ / "png";
  fs::create_directories(out / "frame-0002.png");
  const ProgramResult r = Export({"--out", out.string(), Fixture("flood-1.asc"),
                                  Fixture("flood-10.asc"), Fixture("Flood_2.asc")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("frame-0002.png"), std::string::npos) << r.err;
  EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{"frame-0002.png"});
}

// Each PNG is written under a temporary name and renamed when complete: an
// old file is replaced whole, and no temporary file stays behind.
TEST_F(ExportFolder, ReplacesEachPngWholeAndLeavesNoTemporaryFile) {
  const fs::path out = dir_ / "png";
  fs::create_directories(out);
  std::ofstream(out / "frame-0002.png") << "a PNG cut short by a killed export";
  const std::vector<std::string> frames = Fixtures(kFrames);
  std::vector<std::string> args = {"--out", out.string()};
  args.insert(args.end(), frames.begin(), frames.end());
  const ProgramResult r = Export(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FileNamesIn(out), kThreePngs);
  ExpectPngsShow(out, LoadLikeTheViewer(std::nullopt, frames));
}

// sysfs refuses new files to everyone, the superuser too.
TEST_F(ExportFolder, SaysSoWhenAPngCannotBeWritten) {
  const ProgramResult r = Export({"--out", "/sys", Fixture("flood-1.asc")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("frame-0001.png: cannot write PNG"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists("/sys/frame-0001.png"));
}

// In a shared folder another user may plant links at the names the export
// writes, pointing at this user's files: the link is replaced, the file it
// points at never written.
TEST_F(ExportFolder, ALinkPlantedAtAnOutputNameIsReplacedNotWrittenThrough) {
  const fs::path thesis = dir_ / "thesis.tex";
  std::ofstream(thesis) << "my thesis";
  const fs::path out = dir_ / "shared";
  fs::create_directories(out);
  fs::create_symlink(thesis, out / "frame-0001.png");
  ProgramResult r = Export({"--out", out.string(), Fixture("flood-1.asc")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(thesis), "my thesis");
  EXPECT_FALSE(fs::is_symlink(out / "frame-0001.png"));
  ExpectPngsShow(out, LoadLikeTheViewer(std::nullopt, {Fixture("flood-1.asc")}));

  const fs::path maps = dir_ / "maps";
  fs::create_directories(maps);
  for (const char* name : {"max.asc", "max.asc.part"}) fs::create_symlink(thesis, maps / name);
  r = Export({"--out", maps.string(), "--max", "--grids", Fixture("flood-1.asc")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(thesis), "my thesis");
  EXPECT_FALSE(fs::is_symlink(maps / "max.asc"));
}

// A disk that fills in the middle of the frames (a small tmpfs): the message
// names the frames not written, and the ones written are removed so that no
// set with holes is left to be taken for a whole one.
TEST_F(ExportFolder, AFullDiskNamesTheFramesNotWrittenAndLeavesNoPartialSet) {
  const fs::path out = dir_ / "small disk";
  fs::create_directories(out);
  if (::mount("quillmere-test", out.c_str(), "tmpfs", 0, "size=48k") != 0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << std::strerror(errno);
  std::vector<std::string> args = {"--out", out.string()};
  for (int i = 0; i < 12; ++i) args.push_back(SampleFrame(i));
  const ProgramResult r = Export(args);
  const std::vector<std::string> left = FileNamesIn(out);
  ::umount(out.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(": cannot write PNG: No space left on device; not written: frame-"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(" of 12); the "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" written are removed again, so that no partial set is left"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(left, std::vector<std::string>{});
}

// The encoder's processes that hold a file in `dir` open (none once they
// have ended); the clip they write may have no name there.
std::vector<int> EncodersWritingInto(const fs::path& dir) {
  std::vector<int> found;
  const std::string inside = dir.string() + "/";
  // Processes come and go while /proc is listed: no error may end the look.
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const fs::path program = fs::read_symlink(it->path() / "exe", linkError);
    if (linkError || program.filename() != "ffmpeg") continue;
    bool holds = false;
    std::error_code fdError;
    for (fs::directory_iterator fd(it->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd;
         fd.increment(fdError)) {
      std::error_code targetError;
      const std::string target = fs::read_symlink(fd->path(), targetError).string();
      holds = holds || (!targetError && target.starts_with(inside));
    }
    if (holds) found.push_back(std::stoi(pid));
  }
  return found;
}

// Stopped while ffmpeg encodes, by a signal the export can act on or by
// SIGKILL: the export ends by it, ffmpeg is killed with it, and no partial
// clip or palette stays, hidden or not.
TEST_F(ExportFolder, AStopSignalLeavesNoPartialFileAndNoEncoderRunning) {
  // The encoder, once orphaned, becomes this process's child, so that how
  // it ended can be seen.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const std::vector<std::pair<int, std::string>> cases = {
      {SIGTERM, "clip.webm"}, {SIGKILL, "clip.mp4"}, {SIGKILL, "clip.gif"}};
  for (const auto& [signal, clip] : cases) {
    SCOPED_TRACE(clip + " stopped by signal " + std::to_string(signal));
    const fs::path out = dir_ / clip / "out";
    const fs::path tmp = dir_ / clip / "tmp";
    fs::create_directories(out);
    fs::create_directories(tmp);
    std::vector<std::string> argv = {Paths().exportProgram, "--out",   out.string(), "--video",
                                     (out / clip).string(), "--scale", "8"};
    for (int i = 0; i < 30; ++i) argv.push_back(SampleFrame(i));
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    std::vector<std::string> envStore = {"TMPDIR=" + tmp.string()};
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string(*e).rfind("TMPDIR=", 0) != 0) envStore.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::vector<int> encoders;
    for (int i = 0; i < 60000 && encoders.empty(); ++i) {
      encoders = EncodersWritingInto(out);
      if (encoders.empty()) ::usleep(1000);
    }
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_FALSE(encoders.empty()) << "the encoder never started";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    for (const int encoder : encoders) {
      int encoderStatus = 0;
      // Reaped by the export after a signal it handles, otherwise by us.
      if (::waitpid(encoder, &encoderStatus, 0) == encoder) {
        EXPECT_TRUE(WIFSIGNALED(encoderStatus) && WTERMSIG(encoderStatus) == SIGKILL)
            << "the encoder went on after the export was killed: " << encoderStatus;
      }
    }
    EXPECT_EQ(EncodersWritingInto(out), std::vector<int>{});
    for (const std::string& name : FileNamesIn(out)) {
      EXPECT_NE(name[0], '.') << name;
      EXPECT_NE(name, clip);
    }
    EXPECT_EQ(FileNamesIn(tmp), std::vector<std::string>{});
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace qm::test
