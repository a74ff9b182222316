// Which source reads a file, asked of its name and first bytes once for each
// version of it; the formats the dialog offers lead to the same sources.
#include "core/sources/source_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "core/asc/ascii_grid_source.h"
#include "core/sequence/workspace.h"
#include "core/sources/file_sources.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

using testing::GridSpec;
using testing::Ramp;
using testing::TempDir;

const std::string kTextGrid = "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n";
const std::string kTiffStart = std::string("II*\0\x08\0\0\0", 8) + std::string(64, '\0');

bool ReadByOurs(const std::string& path) {
  return dynamic_cast<const AsciiGridSource*>(&FileSources().For(path)) != nullptr;
}

// The name decides only where only text grids have it; elsewhere the bytes do.
TEST(SourceRegistry, EachFileGoesToTheSourceThatIdentifiesIt) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    bool ours;
  };
  const std::vector<Case> cases = {
      {"h.asc", kTextGrid, true},
      {"H.ASC", kTextGrid, true},
      {"h.max", kTextGrid, true},
      {"dem.dem", kTextGrid, true},
      {"noname", kTextGrid, true},
      {"h.asc.gz", "\x1f\x8b", true},
      {"cut.asc", kTiffStart, true},  // named a text grid: our reader says what is wrong
      {"dem.dem", kTiffStart, false},
      {"depth.tif", kTiffStart, false},
      {"grass.txt", "north: 10\nsouth: 0\neast: 10\nwest: 0\nrows: 1\ncols: 2\n1 2\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadByOurs(dir.Write(c.name, c.bytes)), c.ours);
  }
  // One that cannot be read goes to our reader, which says why.
  EXPECT_TRUE(ReadByOurs(dir.Path("missing.tif")));
}

// Every name the Open dialog offers reaches a source that reads it: a text
// grid under any of them is ours, a GeoTIFF under GDAL's is GDAL's.
TEST(SourceRegistry, TheDialogsFormatsAgreeWithTheSources) {
  TempDir dir;
  const AsciiGridSource ascii;
  const std::vector<FileFormat> ours = ascii.Formats();
  const std::vector<FileFormat> all = FileSources().Formats();
  ASSERT_GT(all.size(), ours.size());
  for (const FileFormat& format : all) {
    const bool isOurs = std::any_of(ours.begin(), ours.end(),
                                    [&](const FileFormat& f) { return f.name == format.name; });
    for (const std::string& pattern : format.patterns) {
      SCOPED_TRACE(pattern);
      ASSERT_TRUE(pattern.starts_with("*."));
      const std::string name = "grid" + pattern.substr(1);
      EXPECT_TRUE(NameMatches(dir.Path(name), format));
      EXPECT_TRUE(ReadByOurs(dir.Write(name, kTextGrid)));
      if (!isOurs) {
        EXPECT_FALSE(ReadByOurs(dir.Write(name, kTiffStart)));
      }
    }
  }
}

// Counts how often it is asked whether it reads a file.
class CountingAscii : public AsciiGridSource {
 public:
  bool Identify(const std::string& path, std::string_view start) const override {
    ++asked;
    return AsciiGridSource::Identify(path, start);
  }
  mutable std::atomic<int> asked{0};
};

// A load asks the header pass, the read and every later read of a frame
// which source it has: a file is looked into once while it stays the same.
TEST(SourceRegistry, AFileIsLookedIntoOncePerVersion) {
  TempDir dir;
  const CountingAscii ascii;
  const AsciiGridSource fallback;
  const SourceRegistry registry({&ascii}, fallback);
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i)
    paths.push_back(dir.Write("h-" + std::to_string(1000 + i) + ".asc",
                              GridSpec{3, 2, Ramp(3, 2, static_cast<float>(i), 1.0f)}));
  const AsciiCaseInsensitiveOrder order;
  Workspace seq(nullptr, registry);
  seq.Open(paths, order);
  ASSERT_EQ(seq.FrameCount(), 10);
  seq.Refresh();
  EXPECT_EQ(ascii.asked, 10);
  // A file rewritten is another version: looked into again.
  dir.Write("h-1003.asc", GridSpec{3, 2, Ramp(3, 2, 9.0f, 1.0f)});
  (void)registry.For(paths[3]);
  EXPECT_EQ(ascii.asked, 11);
}

// Follow asks a file's source whether it is whole before reading it.
TEST(SourceRegistry, OurReaderTellsATextGridNotYetFinished) {
  TempDir dir;
  const AsciiGridSource ascii;
  struct Case {
    const char* bytes;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n", ""},
      {"ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\r", ""},
      {"ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2",
       "does not end with a line end yet"},
      {"", "does not end with a line end yet"},
      {"\x1f\x8b\x08", ""},  // a gzip stream cut short fails to inflate instead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ascii.Unfinished(dir.Write("h.asc", c.bytes)), c.why);
  }
}

}  // namespace
}  // namespace qm
