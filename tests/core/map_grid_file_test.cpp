// A flood map written as an Esri ASCII grid reads back as the same floats.
#include "core/flood/map_grid_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "core/asc/grid_reader.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

TEST(MapGridFile, ReadsBackExactlyWithTheGeoreferenceAndNoData) {
  testing::TempDir dir;
  Grid grid(37, 5);
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> depth(0.0f, 12.0f);
  for (std::size_t i = 0; i < grid.CellCount(); ++i) grid.Data()[i] = depth(gen);
  const float special[] = {std::numeric_limits<float>::quiet_NaN(),  0.0f, 1e-7f,      3.0f,
                           std::numeric_limits<float>::denorm_min(), 0.1f, 16777216.0f};
  std::copy(std::begin(special), std::end(special), grid.Data());
  GridHeader georef;
  georef.XllCorner = 500000.25f;
  georef.YllCorner = 4100000.5f;
  georef.CellSize = 0.1f;

  const std::string path = dir.Path("max.asc");
  WriteMapGrid(path, grid, georef);
  const GridFile back = ReadGrid(path);
  EXPECT_EQ(back.header.Cols, 37);
  EXPECT_EQ(back.header.Rows, 5);
  EXPECT_EQ(back.header.XllCorner, georef.XllCorner);
  EXPECT_EQ(back.header.YllCorner, georef.YllCorner);
  EXPECT_EQ(back.header.CellSize, georef.CellSize);
  EXPECT_TRUE(back.header.HasNoData);
  EXPECT_EQ(back.header.NoData, -9999.0);
  for (std::size_t i = 0; i < grid.CellCount(); ++i) {
    const float want = std::isnan(grid.Data()[i]) ? -9999.0f : grid.Data()[i];
    EXPECT_EQ(std::bit_cast<uint32_t>(back.grid.Data()[i]), std::bit_cast<uint32_t>(want)) << i;
  }
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// Frames of cells that are not square give maps of the same cells.
TEST(MapGridFile, KeepsTheHeightOfCellsThatAreNotSquare) {
  testing::TempDir dir;
  const Grid grid = Grid::Zeros(3, 2);
  GridHeader georef;
  georef.XllCorner = 10.0f;
  georef.YllCorner = 20.0f;
  georef.CellSize = 2.0f;
  for (const float height : {0.0f, 2.0f, 3.0f}) {
    SCOPED_TRACE(height);
    georef.CellHeight = height;
    const std::string path = dir.Path("max.asc");
    WriteMapGrid(path, grid, georef);
    const GridFile back = ReadGrid(path);
    EXPECT_EQ(back.header.CellSize, 2.0f);
    EXPECT_EQ(CellHeightOf(back.header), height == 0.0f ? 2.0f : height);
    EXPECT_EQ(back.header.YllCorner, 20.0f);
  }
}

TEST(MapGridFile, AFolderThatIsNotThereIsAnErrorNamingTheFile) {
  testing::TempDir dir;
  Grid grid(1, 1);
  grid.Data()[0] = 1.0f;
  try {
    WriteMapGrid(dir.Path("missing/arrival.asc"), grid, GridHeader{});
    ADD_FAILURE() << "no error";
  } catch (const GridError& e) {
    EXPECT_EQ(std::string(e.what()),
              "arrival.asc: cannot write the grid: No such file or directory");
  }
}

}  // namespace
}  // namespace qm
