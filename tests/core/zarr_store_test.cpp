// Zarr stores through GDAL's multidimensional API: an array's time steps are
// the frames, read from a local store or from one on a web server alike.
#include <gdal.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/remote_path.h"
#include "core/sequence/workspace.h"
#include "follow_test_support.h"
#include "sequence_snapshot.h"
#include "temp_folder.h"
#include "web_server.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

const testing::NumericOrder kOrder;

GDALMDArrayH Coordinates(GDALGroupH root, GDALDimensionH dim, const std::vector<double>& values,
                         const char* unit = nullptr) {
  GDALExtendedDataTypeH type = GDALExtendedDataTypeCreate(GDT_Float64);
  GDALMDArrayH array =
      GDALGroupCreateMDArray(root, GDALDimensionGetName(dim), 1, &dim, type, nullptr);
  const GUInt64 start = 0;
  const size_t count = values.size();
  GDALMDArrayWrite(array, &start, &count, nullptr, nullptr, type, values.data(), nullptr, 0);
  if (unit) GDALMDArraySetUnit(array, unit);
  GDALDimensionSetIndexingVariable(dim, array);
  GDALExtendedDataTypeRelease(type);
  return array;
}

// A store as xarray writes one: (time, y, x) arrays with their coordinates;
// cell i of step t is t + i / 10.
void WriteStore(const fs::path& path, const std::vector<std::string>& arrays) {
  GDALAllRegister();
  GDALDatasetH ds =
      GDALCreateMultiDimensional(GDALGetDriverByName("Zarr"), path.c_str(), nullptr, nullptr);
  ASSERT_NE(ds, nullptr);
  GDALGroupH root = GDALDatasetGetRootGroup(ds);
  GDALDimensionH dims[3] = {GDALGroupCreateDimension(root, "time", "TEMPORAL", nullptr, 3, nullptr),
                            GDALGroupCreateDimension(root, "y", nullptr, nullptr, 3, nullptr),
                            GDALGroupCreateDimension(root, "x", nullptr, nullptr, 4, nullptr)};
  GDALMDArrayH coords[3] = {
      Coordinates(root, dims[0], {0, 1800, 3600}, "seconds since 2024-05-01 06:00:00"),
      Coordinates(root, dims[1], {25, 15, 5}), Coordinates(root, dims[2], {5, 15, 25, 35})};
  GDALExtendedDataTypeH f = GDALExtendedDataTypeCreate(GDT_Float32);
  std::vector<float> cells(36);
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = static_cast<float>(i / 12) + static_cast<float>(i % 12) / 10.0f;
  for (const std::string& name : arrays) {
    GDALMDArrayH array = GDALGroupCreateMDArray(root, name.c_str(), 3, dims, f, nullptr);
    const GUInt64 start[3] = {0, 0, 0};
    const size_t count[3] = {3, 3, 4};
    ASSERT_TRUE(
        GDALMDArrayWrite(array, start, count, nullptr, nullptr, f, cells.data(), nullptr, 0));
    GDALMDArrayRelease(array);
  }
  GDALExtendedDataTypeRelease(f);
  for (int i = 0; i < 3; ++i) {
    GDALMDArrayRelease(coords[i]);
    GDALDimensionRelease(dims[i]);
  }
  GDALGroupRelease(root);
  GDALClose(ds);
}

class ZarrStore : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(root_); }
  std::string Store(const std::string& name, const std::vector<std::string>& arrays) const {
    WriteStore(root_ / name, arrays);
    return (root_ / name).string();
  }
  static StoreSettings Memory(uint64_t bytes) {
    StoreSettings s;
    s.MemoryBytes = bytes;
    return s;
  }

  fs::path root_ = testing::MakeTempFolder("qm-zarr");
};

TEST_F(ZarrStore, GivesEachTimeStepAsAFrameLocalOrServed) {
  const std::string store = Store("flood.zarr", {"depth"});
  Workspace local(nullptr, Memory(uint64_t{1} << 30));
  ASSERT_TRUE(local.Open({store}, kOrder));
  ASSERT_EQ(local.FrameCount(), 3);
  EXPECT_EQ(local.GridCols(), 4);
  EXPECT_EQ(local.GridRows(), 3);
  EXPECT_DOUBLE_EQ(local.XllCorner(), 0.0);
  EXPECT_DOUBLE_EQ(local.YllCorner(), 0.0);
  EXPECT_DOUBLE_EQ(local.CellSize(), 10.0);
  EXPECT_EQ(local.OpenRun().Frames()[1].label, "2024-05-01 06:30");
  const ShownFrame last = testing::Show(local, 2);
  EXPECT_FLOAT_EQ(last.picture->h->At(0, 0), 2.0f);
  EXPECT_FLOAT_EQ(last.picture->h->At(2, 3), 3.1f);
  testing::Snapshot expected = testing::Snap(local);

  const testing::WebServer server(root_);
  for (const uint64_t memory : {uint64_t{1} << 30, uint64_t{12 * sizeof(float)}}) {
    SCOPED_TRACE(memory);  // the least: frames come from the server again
    Workspace remote(nullptr, Memory(memory));
    ASSERT_TRUE(remote.Open({server.Url("flood.zarr")}, kOrder));
    testing::Snapshot seen = testing::Snap(remote);
    expected.fileNames = seen.fileNames;
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(ZarrStore, OfSeveralArraysOpensTheOneChosen) {
  const std::string store = Store("two.zarr", {"depth", "level"});
  Workspace seq(nullptr, Memory(uint64_t{1} << 30));
  try {
    seq.Open({store}, kOrder);
    ADD_FAILURE() << "opened";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("two.zarr holds several variables (depth, level)"),
              std::string::npos)
        << e.what();
  }
  seq.SetVariable("level");
  ASSERT_TRUE(seq.Open({store}, kOrder));
  EXPECT_EQ(seq.FrameCount(), 3);
}

}  // namespace
}  // namespace qm
