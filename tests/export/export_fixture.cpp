#include "export_fixture.h"

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "qtsupport/collator_order.h"

namespace qm::test {

namespace fs = std::filesystem;

ExportTestPaths& Paths() {
  static ExportTestPaths paths;
  return paths;
}

std::string Fixture(const std::string& name) {
  return (Paths().fixtures / name).string();
}

FrameSequence LoadLikeTheViewer(const std::optional<std::string>& dem,
                                const std::vector<std::string>& frames) {
  FrameSequence sequence;
  if (dem) sequence.LoadTerrain(*dem);
  if (!frames.empty()) sequence.Open(frames, CollatorOrder());
  return sequence;
}

namespace {

uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

}  // namespace

void ExpectPngShows(const fs::path& png, const FrameImage& image) {
  SCOPED_TRACE(png.string());
  // The IHDR chunk directly follows the 8-byte signature.
  const std::string bytes = ReadFileBytes(png);
  ASSERT_GE(bytes.size(), 33u);
  ASSERT_EQ(bytes.substr(1, 3), "PNG");
  ASSERT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(BigEndian32(bytes, 16), static_cast<uint32_t>(image.Width()));
  EXPECT_EQ(BigEndian32(bytes, 20), static_cast<uint32_t>(image.Height()));
  EXPECT_EQ(static_cast<int>(bytes[24]), 8) << "bit depth";
  EXPECT_EQ(static_cast<int>(bytes[25]), 2) << "colour type (2 is RGB)";

  const QImage read =
      QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(read.isNull());
  ASSERT_EQ(read.width(), image.Width());
  ASSERT_EQ(read.height(), image.Height());
  int mismatches = 0;
  for (int32_t y = 0; y < image.Height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(read.constScanLine(y));
    for (int32_t x = 0; x < image.Width(); ++x) {
      const uint32_t got = line[x] & 0x00FFFFFFu;
      const uint32_t want = image.Row(y)[x];
      if (got != want && mismatches++ < 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << got << " instead of "
                      << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

void ExpectPngsShow(const fs::path& dir, const FrameSequence& sequence) {
  if (sequence.TerrainOnly()) {
    ASSERT_NE(sequence.Shown(), nullptr);
    ExpectPngShows(dir / "terrain.png", ColourPicture(*sequence.Shown()));
    return;
  }
  for (int32_t i = 0; i < sequence.PictureCount(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", i);
    ExpectPngShows(dir / name, ColourPicture(sequence.PictureOf(i)));
  }
}

const fs::path& SampleFolder() {
  static const fs::path folder = [] {
    const fs::path f = Paths().work / "sample";
    fs::remove_all(f);
    const ProgramResult made =
        RunProgram(Paths().makeSample, {f.string()}, Paths().work / "sample-run");
    EXPECT_EQ(made.status, 0) << made.err;
    return f;
  }();
  return folder;
}

std::string SampleFrame(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "h-%04d.asc", index);
  return (SampleFolder() / name).string();
}

std::vector<std::string> FileNamesIn(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::is_directory(dir)) return names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void ExportTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');
  dir_ = Paths().work / name;
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

ProgramResult ExportTest::Export(const std::vector<std::string>& args,
                                 const std::vector<std::string>& env) const {
  return RunProgram(Paths().exportProgram, args, dir_ / "run", env);
}

}  // namespace qm::test
