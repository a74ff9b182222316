// Runs read from a web server through GDAL: the same frames as the files on
// disk, ordered as local names are, copies kept by the server's version of a
// file, and the server's answer named when a frame cannot be had.
#include <gdal.h>
#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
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

TEST(RemotePath, AddressesAsGdalReadsThemAndAsMessagesNameThem) {
  struct Case {
    const char* given;
    const char* gdal;
    const char* shown;
  };
  const Case cases[] = {
      {"https://host/run/h-0001.tif", "/vsicurl/https://host/run/h-0001.tif",
       "https://host/run/h-0001.tif"},
      {"http://127.0.0.1:8080/h.tif", "/vsicurl/http://127.0.0.1:8080/h.tif",
       "http://127.0.0.1:8080/h.tif"},
      {"s3://bucket/run/h-1.tif", "/vsis3/bucket/run/h-1.tif", "s3://bucket/run/h-1.tif"},
      // Credentials and signed queries never reach a message.
      {"https://user:secret@host/a@b.tif?X-Amz-Signature=abc", nullptr, "https://host/a@b.tif"},
      {"/vsicurl/https://host/x.tif#part", "/vsicurl/https://host/x.tif#part",
       "https://host/x.tif"},
      {"/vsis3_streaming/b/k.tif", "/vsis3_streaming/b/k.tif", "s3://b/k.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string gdal = GdalPathOf(c.given);
    if (c.gdal) {
      EXPECT_EQ(gdal, c.gdal);
    }
    EXPECT_TRUE(IsRemotePath(gdal));
    EXPECT_EQ(RemoteAddressOf(gdal), c.shown);
  }
  for (const char* local : {"h-0001.tif", "/data/https/h.tif", "/vsizip/run.zip/h.tif"}) {
    EXPECT_EQ(GdalPathOf(local), local);
    EXPECT_FALSE(IsRemotePath(local));
  }
}

void WriteTiff(const fs::path& path, float base) {
  GDALAllRegister();
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 4, 3, 1, GDT_Float32, nullptr);
  ASSERT_NE(ds, nullptr);
  double transform[6] = {500000, 10, 0, 4000030, 0, -10};
  GDALSetGeoTransform(ds, transform);
  std::vector<float> cells(12);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = base + 0.25f * static_cast<float>(i);
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  ASSERT_EQ(CE_None,
            GDALRasterIO(band, GF_Write, 0, 0, 4, 3, cells.data(), 4, 3, GDT_Float32, 0, 0));
  GDALClose(ds);
}

// Sets a file's time back, so that a copy of it may be kept (a file of the
// last seconds is not), or forward, as a rewrite would.
void SetTime(const fs::path& path, time_t seconds) {
  const utimbuf times{seconds, seconds};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

class RemoteRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "run");
    // Named so that only number order gives h-1, h-2, h-10.
    for (const auto& [name, base] :
         {std::pair{"h-10.tif", 3.0f}, {"h-2.tif", 2.0f}, {"h-1.tif", 1.0f}}) {
      WriteTiff(root_ / "run" / name, base);
      SetTime(root_ / "run" / name, 1'700'000'000);
    }
    server_ = std::make_unique<testing::WebServer>(root_);
  }
  void TearDown() override {
    server_.reset();
    fs::remove_all(root_);
  }
  std::string Url(const std::string& name) const { return server_->Url("run/" + name); }
  std::vector<std::string> LocalFiles() const {
    return {(root_ / "run/h-1.tif").string(), (root_ / "run/h-10.tif").string(),
            (root_ / "run/h-2.tif").string()};
  }
  StoreSettings Settings(bool cache, uint64_t memory = uint64_t{1} << 30) const {
    StoreSettings s;
    if (cache) s.CacheFolder = (root_ / "cache").string();
    s.MemoryBytes = memory;
    return s;
  }
  std::size_t Copies() const {
    std::size_t n = 0;
    if (fs::exists(root_ / "cache"))
      for (const auto& e : fs::directory_iterator(root_ / "cache"))
        n += e.path().extension() == ".qmg";
    return n;
  }

  fs::path root_ = testing::MakeTempFolder("qm-remote");
  std::unique_ptr<testing::WebServer> server_;
};

TEST_F(RemoteRun, ShowsWhatTheLocalFilesShowInTheirNameOrder) {
  Workspace local(nullptr, Settings(false));
  ASSERT_TRUE(local.Open(LocalFiles(), kOrder));
  testing::Snapshot expected = testing::Snap(local);

  for (const std::vector<std::string>& given :
       {std::vector<std::string>{Url("h-*.tif")},
        std::vector<std::string>{Url("h-2.tif"), Url("h-10.tif"), Url("h-1.tif")}}) {
    SCOPED_TRACE(given.front());
    Workspace remote(nullptr, Settings(false));
    ASSERT_TRUE(remote.Open(given, kOrder));
    const testing::Snapshot seen = testing::Snap(remote);
    EXPECT_EQ(seen.fileNames,
              (std::vector<std::string>{GdalPathOf(Url("h-1.tif")), GdalPathOf(Url("h-2.tif")),
                                        GdalPathOf(Url("h-10.tif"))}));
    expected.fileNames = seen.fileNames;
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(RemoteRun, RefusalsNameTheAddressAndWhatTheServerSaid) {
  Workspace seq(nullptr, Settings(false));
  ASSERT_TRUE(seq.Open(LocalFiles(), kOrder));
  const testing::Snapshot before = testing::Snap(seq);
  struct Case {
    std::string given;
    std::string message;
  };
  const Case cases[] = {
      {Url("h-3.tif"), Url("h-3.tif") + ": HTTP 404"},
      {Url("q-*.tif"), Url("q-*.tif") + ": no file of the folder matches q-*.tif"},
      {server_->Url("gone/h-*.tif"),
       server_->Url("gone/") + ": the folder cannot be listed: HTTP 404"},
      {server_->Url("r*/h-1.tif"),
       server_->Url("r*/h-1.tif") + ": only the file name may hold a pattern, not its folders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    try {
      seq.Open({c.given, Url("h-1.tif")}, kOrder);
      ADD_FAILURE() << "opened";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(testing::Snap(seq), before);
  }
}

// A frame beyond the memory is read from the server again when shown: one
// deleted there meanwhile is refused with the server's answer, never shown
// from another frame's cells.
TEST_F(RemoteRun, AFrameDeletedOnTheServerIsRefusedWhenShown) {
  Workspace seq(nullptr, Settings(false, 12 * sizeof(float)));
  ASSERT_TRUE(seq.Open({Url("h-*.tif")}, kOrder));
  const ShownFrame first = testing::Show(seq, 0);
  fs::remove(root_ / "run/h-2.tif");
  try {
    testing::Show(seq, 1);
    ADD_FAILURE() << "shown";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).find(Url("h-2.tif") + ": HTTP 404"), 0u) << e.what();
  }
  EXPECT_FLOAT_EQ(testing::Show(seq, 2).picture->h->At(0, 0), 3.0f);
  EXPECT_FLOAT_EQ(first.picture->h->At(0, 0), 1.0f);
}

// A copy serves only the version of the file it was made of: the server's
// size, ETag and Last-Modified name it.
TEST_F(RemoteRun, CopiesAreKeptByTheServersVersionOfEachFile) {
  {
    Workspace seq(nullptr, Settings(true));
    ASSERT_TRUE(seq.Open({Url("h-*.tif")}, kOrder));
  }
  EXPECT_EQ(Copies(), 3u);
  {
    Workspace seq(nullptr, Settings(true));
    ASSERT_TRUE(seq.Open({Url("h-*.tif")}, kOrder));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_TRUE(seq.Store()->Info(k).Cached) << k;
  }
  EXPECT_EQ(Copies(), 3u);
  // The same size, a new time (and so a new ETag): read again, not the copy.
  WriteTiff(root_ / "run/h-2.tif", 7.0f);
  SetTime(root_ / "run/h-2.tif", 1'700'000'100);
  Workspace seq(nullptr, Settings(true));
  ASSERT_TRUE(seq.Open({Url("h-*.tif")}, kOrder));
  EXPECT_FLOAT_EQ(testing::Show(seq, 1).picture->h->At(0, 0), 7.0f);
  EXPECT_EQ(Copies(), 4u);
}

}  // namespace
}  // namespace qm
