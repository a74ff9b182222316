// The export of a run served over HTTP: the sample as Cloud-Optimised
// GeoTIFFs from nginx on 127.0.0.1 gives the bytes the local files give.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../core/web_server.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 30;

class RemoteExport : public ExportTest {
 protected:
  // The sample as COGs, made once: gdal_translate takes a while for each.
  static void SetUpTestSuite() {
    www_ = Paths().work / "remote-www";
    fs::remove_all(www_);
    fs::create_directories(www_ / "run");
    const fs::path sample = SampleFolder();
    for (int i = 0; i <= kFrames; ++i)
      local_.push_back(i < kFrames ? SampleFrame(i) : (sample / "dem.asc").string());
    std::vector<std::thread> makers;
    for (std::size_t first = 0; first < 4; ++first)
      makers.emplace_back([first] {
        for (std::size_t i = first; i < local_.size(); i += 4) {
          const fs::path cog =
              www_ / "run" / fs::path(local_[i]).filename().replace_extension(".tif");
          RunProgram(QM_GDAL_TRANSLATE, {"-q", "-of", "COG", local_[i], cog.string()},
                     www_ / ("tool" + std::to_string(first)));
        }
      });
    for (std::thread& maker : makers) maker.join();
  }
  void SetUp() override {
    ExportTest::SetUp();
    for (const std::string& asc : local_)
      ASSERT_TRUE(fs::exists(www_ / "run" / fs::path(asc).filename().replace_extension(".tif")));
    server_ = std::make_unique<testing::WebServer>(www_);
  }

  // The export of `given` (the terrain last) with `extra` into `out`.
  ProgramResult ExportTo(const std::string& out, std::vector<std::string> given,
                         const std::vector<std::string>& extra) const {
    std::vector<std::string> args = {"--dem", given.back(), "--out", (dir_ / out).string()};
    given.pop_back();
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), given.begin(), given.end());
    return Export(args, {"XDG_CACHE_HOME=" + (dir_ / "cache").string()});
  }

  void ExpectSameFiles(const std::string& a, const std::string& b) const {
    const std::vector<std::string> names = FileNamesIn(dir_ / a);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(FileNamesIn(dir_ / b), names);
    for (const std::string& name : names)
      EXPECT_EQ(ReadFileBytes(dir_ / b / name), ReadFileBytes(dir_ / a / name)) << b << "/" << name;
  }

  static inline fs::path www_;
  static inline std::vector<std::string> local_;  // the frames, then the terrain
  std::unique_ptr<testing::WebServer> server_;
};

TEST_F(RemoteExport, GivesTheBytesOfTheLocalRunFramesRangesAndMaps) {
  const std::vector<std::string> remote = {server_->Url("run/h-*.tif"),
                                           server_->Url("run/dem.tif")};
  const std::vector<std::vector<std::string>> asked = {
      {}, {"--max", "--arrival", "--duration", "--grids"}};
  for (std::size_t i = 0; i < asked.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string n = std::to_string(i);
    const ProgramResult here = ExportTo("local" + n, local_, asked[i]);
    ASSERT_EQ(here.status, 0) << here.err;
    // Read from the server, then again from the copies it left.
    for (const char* pass : {"remote", "again"}) {
      const ProgramResult there = ExportTo(pass + n, remote, asked[i]);
      ASSERT_EQ(there.status, 0) << there.err;
      EXPECT_EQ(there.out, here.out);
      ExpectSameFiles("local" + n, pass + n);
    }
  }
  EXPECT_NE(server_->Requests().find("GET /run/h-0029.tif 206"), std::string::npos);
}

TEST_F(RemoteExport, RefusesAMissingFrameNamingItsAddress) {
  const fs::path frame = www_ / "run" / "h-0007.tif";
  fs::rename(frame, www_ / "h-0007.tif");
  std::vector<std::string> remote;
  for (const std::string& asc : local_)
    remote.push_back(
        server_->Url("run/" + fs::path(asc).filename().replace_extension(".tif").string()));
  const ProgramResult r = ExportTo("png", remote, {});
  fs::rename(www_ / "h-0007.tif", frame);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(server_->Url("run/h-0007.tif") + ": HTTP 404"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "png" / "frame-0001.png"));
}

}  // namespace
}  // namespace qm::test
