// quillmere-export end to end on small fixtures: what it prints, what it
// writes, and what it refuses.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Given in an order that is not the viewer's. It sorts them as text in the
// user's locale, case ignored: under en_US (set for these tests) Flood_2
// comes first and flood-10 after flood-1; a plain byte order would put
// Flood_2 last.
const std::vector<std::string> kFrames = {"flood-10.asc", "Flood_2.asc", "flood-1.asc"};

std::vector<std::string> Fixtures(const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back(Fixture(n));
  return paths;
}

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// ---- Successful exports, checked against the core's own frames ----

struct RunCase {
  const char* name;
  std::optional<std::string> dem;
  std::vector<std::string> frames;
  bool writePngs;
  std::string expectedOut;
  std::vector<std::string> expectedFiles;
};

class ExportRuns : public ExportTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ExportRuns, PrintsTheRangesAndWritesTheViewersPixels) {
  const RunCase& c = GetParam();
  const fs::path out = dir_ / "png";
  std::vector<std::string> args;
  if (c.dem) args.insert(args.end(), {"--dem", Fixture(*c.dem)});
  if (c.writePngs) args.insert(args.end(), {"--out", out.string()});
  const std::vector<std::string> frames = Fixtures(c.frames);
  args.insert(args.end(), frames.begin(), frames.end());

  const ProgramResult r = Export(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, c.expectedOut);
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

TEST_F(ExportRunsOfLayouts, AgreeWithTheViewerOnEveryWriterLayout) {
  const fs::path reader = Paths().fixtures / ".." / ".." / "fixtures" / "reader";
  for (const char* name :
       {"gdal-nodata", "gdal-no-nodata", "gdal-nodata-decimals", "gdal-nodata-nan", "gdal-dx-dy",
        "dx-dy-centre", "dx-dy-equal", "nrows-first", "cellsize-second", "nodata-many-digits",
        "nodata-1e31", "keywords-any-case", "centre", "crlf", "lone-cr", "ncols-010",
        "no-nodata-nan-first", "non-finite", "beyond-float"}) {
    SCOPED_TRACE(name);
    const std::string grid = (reader / (std::string(name) + ".asc")).string();
    for (const bool asFrame : {false, true}) {
      const fs::path out = dir_ / (std::string(name) + (asFrame ? "-frame" : "-terrain"));
      std::vector<std::string> args = {"--dem", grid, "--out", out.string()};
      if (asFrame) args.push_back(grid);
      const ProgramResult r = Export(args);
      EXPECT_EQ(r.status, 0) << r.err;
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
  ExpectPngShows(out / "frame-0000.png", expected);
}

const std::vector<std::string> kThreePngs = {"frame-0000.png", "frame-0001.png", "frame-0002.png"};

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
                {"frame-0000.png"}},
        RunCase{"RangesOnlyWithoutOut",
                "dem.asc",
                kFrames,
                false,
                "H Range:  0.00    2.50\nZ Range: 101.25   245.50\n",
                {}}),
    CaseName<RunCase>);

// ---- Refusals: the message, the exit status, and nothing written ----

struct RefusalCase {
  const char* name;
  // "@x" is fixture x, "OUT" the output folder, "FILE" a plain file beside it.
  std::vector<std::string> args;
  int status;
  std::vector<std::string> errParts;  // each must appear on stderr
  std::string outPart;                // must appear on stdout
};

class ExportRefusals : public ExportTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ExportRefusals, ExitWithTheMessageAndWriteNoPng) {
  const RefusalCase& c = GetParam();
  const fs::path out = dir_ / "png";
  fs::create_directories(out);
  const std::string earlier = "an earlier export";
  std::ofstream(out / "frame-0000.png") << earlier;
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
  EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{"frame-0000.png"});
  EXPECT_EQ(ReadFileBytes(out / "frame-0000.png"), earlier);
}

const char* const kUsage =
    "Usage: quillmere-export [--dem FILE] [--out DIR] [--variable NAME] FRAME-FILE";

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
       {"--dem",    "--out",     "--variable", "--cache-memory", "--video",    "--fps",
        "--scale",  "--legend",  "--label",    "--label-format", "--follow",   "--until",
        "--idle",   "--settle",  "--max",      "--arrival",      "--duration", "--grids",
        "--series", "--profile", "--frame",    "--help",         "--version"})
    EXPECT_NE(r.out.find(std::string(option) + " "), std::string::npos) << option;
}

// ---- The output folder ----

using ExportFolder = ExportTest;

TEST_F(ExportFolder, CreatesNestedFoldersAndOverwritesOnlyTheFilesItNames) {
  const fs::path out = dir_ / "a" / "b";
  ASSERT_EQ(Export({"--out", out.string(), Fixture("flood-1.asc")}).status, 0);
  EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{"frame-0000.png"});

  // A later, shorter export into the same folder leaves the rest alone.
  std::ofstream(out / "notes.txt") << "mine";
  std::ofstream(out / "frame-0007.png") << "older run";
  std::ofstream(out / "terrain.png") << "older terrain";
  std::ofstream(out / "frame-0000.png") << "stale";
  const ProgramResult r = Export({"--out", out.string(), Fixture("flood-10.asc")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FileNamesIn(out), (std::vector<std::string>{"frame-0000.png", "frame-0007.png",
                                                        "notes.txt", "terrain.png"}));
  EXPECT_EQ(ReadFileBytes(out / "notes.txt"), "mine");
  EXPECT_EQ(ReadFileBytes(out / "frame-0007.png"), "older run");
  EXPECT_EQ(ReadFileBytes(out / "terrain.png"), "older terrain");
  ExpectPngsShow(out, LoadLikeTheViewer(std::nullopt, {Fixture("flood-10.asc")}));
}

TEST_F(ExportFolder, RefusesANamedFileThatIsAFolderBeforeWritingAny) {
  const fs::path out = dir_ / "png";
  fs::create_directories(out / "frame-0001.png");
  const ProgramResult r = Export({"--out", out.string(), Fixture("flood-1.asc"),
                                  Fixture("flood-10.asc"), Fixture("Flood_2.asc")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("frame-0001.png"), std::string::npos) << r.err;
  EXPECT_EQ(FileNamesIn(out), std::vector<std::string>{"frame-0001.png"});
}

// Each PNG is written under a temporary name and renamed when complete: an
// old file is replaced whole, and no temporary file stays behind.
TEST_F(ExportFolder, ReplacesEachPngWholeAndLeavesNoTemporaryFile) {
  const fs::path out = dir_ / "png";
  fs::create_directories(out);
  std::ofstream(out / "frame-0001.png") << "a PNG cut short by a killed export";
  const std::vector<std::string> frames = Fixtures(kFrames);
  std::vector<std::string> args = {"--out", out.string()};
  args.insert(args.end(), frames.begin(), frames.end());
  const ProgramResult r = Export(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FileNamesIn(out), kThreePngs);
  ExpectPngsShow(out, LoadLikeTheViewer(std::nullopt, frames));
}

TEST_F(ExportFolder, SaysSoWhenAPngCannotBeWritten) {
  const fs::path out = dir_ / "png";
  fs::create_directories(out);
  fs::create_symlink(dir_ / "no-such-folder" / "x.png", out / "frame-0000.png");
  const ProgramResult r = Export({"--out", out.string(), Fixture("flood-1.asc")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("frame-0000.png: cannot write PNG"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace qm::test
