// The sequence reaches files only through its grid sources: grids served from
// memory, for paths that exist nowhere, open, refresh and go beneath as a
// terrain, and a source chosen per path names its files in messages.
#include "core/raster/grid_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/asc/ascii_grid_source.h"
#include "core/sequence/workspace.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

struct MemoryGrid {
  GridHeader header;
  std::vector<float> cells;
};

// Grids by path, named "band <path>" in messages.
class MemorySource : public GridSource {
 public:
  std::map<std::string, MemoryGrid> grids;
  mutable int reads = 0;

  GridHeader ReadHeader(const std::string& path) const override { return Find(path).header; }
  GridFile Read(const std::string& path, const ReadOptions& options) const override {
    ++reads;
    const MemoryGrid& g = Find(path);
    GridFile file{g.header, Grid(g.header.Cols, g.header.Rows)};
    std::copy(g.cells.begin(), g.cells.end(), file.grid.Data());
    if (options.bytesDone) *options.bytesDone += g.cells.size();
    return file;
  }
  uint64_t InputBytes(const std::string& path) const override { return Find(path).cells.size(); }
  uint64_t HeldWhileReading(uint64_t, std::size_t) const override { return 0; }
  std::string Name(const std::string& path) const override { return "band " + path; }

 private:
  const MemoryGrid& Find(const std::string& path) const {
    const auto it = grids.find(path);
    if (it == grids.end()) throw GridError(Name(path) + ": no such band");
    return it->second;
  }
};

// Paths starting "mem:" from memory, the rest from ASCII files.
class MixedSources : public GridSources {
 public:
  MemorySource memory;
  AsciiGridSource ascii;
  const GridSource& For(const std::string& path) const override {
    if (path.starts_with("mem:")) return memory;
    return ascii;
  }
};

MemoryGrid Band(int32_t cols, int32_t rows, float first, float xll) {
  return MemoryGrid{GridHeader{cols, rows, xll, 0.0f, 1.0f, true, -9999.0},
                    testing::Ramp(cols, rows, first, 1.0f)};
}

const AsciiCaseInsensitiveOrder kOrder;

TEST(GridSources, EveryCommandReadsThroughTheSourceOfEachPath) {
  testing::TempDir dir;
  MixedSources sources;
  sources.memory.grids = {{"mem:1", Band(3, 2, 0.0f, 10.0f)}, {"mem:2", Band(3, 2, 2.0f, 20.0f)}};
  Workspace seq(nullptr, sources);

  LoadProgress progress;
  seq.Open({"mem:2", "mem:1"}, kOrder, &progress);
  EXPECT_EQ((std::vector<std::string>{"mem:1", "mem:2"}), seq.FileNames());
  EXPECT_EQ(0.0f, seq.HMin());
  EXPECT_EQ(7.0f, seq.HMax());
  EXPECT_EQ(20.0f, seq.XllCorner());  // the last file read
  EXPECT_EQ(progress.total.load(), progress.done.load());

  sources.memory.grids["mem:1"] = Band(3, 2, 5.0f, 10.0f);
  seq.Refresh();
  EXPECT_EQ(2.0f, seq.HMin());
  EXPECT_EQ(10.0f, seq.HMax());
  EXPECT_EQ(4, sources.memory.reads);

  // A terrain from an ASCII file beneath frames from memory.
  seq.LoadTerrain(
      dir.Write("dem.asc", testing::GridSpec{3, 2, testing::Ramp(3, 2, 1.0f, 1.0f), 20.0f}));
  EXPECT_EQ(1.0f, seq.ZMin());
  EXPECT_EQ(6.0f, seq.ZMax());
  EXPECT_EQ(4, sources.memory.reads);
}

TEST(GridSources, MessagesUseTheSourcesNameOfAFile) {
  MixedSources sources;
  sources.memory.grids = {{"mem:1", Band(3, 2, 0.0f, 0.0f)}, {"mem:2", Band(4, 2, 0.0f, 0.0f)}};
  Workspace seq(nullptr, sources);
  const auto failure = [&](const std::vector<std::string>& paths) -> std::string {
    try {
      seq.Open(paths, kOrder);
    } catch (const LoadError& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(
      "band mem:2 has 4 columns and 2 rows, but band mem:1 has 3 columns and 2 rows; every frame "
      "must have the same size",
      failure({"mem:1", "mem:2"}));
  EXPECT_EQ("band mem:3: no such band", failure({"mem:3"}));
  EXPECT_FALSE(seq.HasFrames());
}

}  // namespace
}  // namespace qm
