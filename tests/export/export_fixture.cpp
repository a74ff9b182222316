#include "export_fixture.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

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

Workspace LoadLikeTheViewer(const std::optional<std::string>& dem,
                            const std::vector<std::string>& frames) {
  Workspace sequence;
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

namespace {

// The colouring written out again from its rules, apart from the core's: a
// cell deeper than 0.001 (finite, not its NODATA) takes index c of its depth
// over the H range, red c and blue 255 - c; any other cell the grey of its
// terrain over the Z range, or black without ground there.
bool ReferenceValue(float v, std::optional<float> noData) {
  return std::isfinite(v) && !(noData && v == *noData);
}

}  // namespace

int ReferenceIndex(float x, float lo, float hi) {
  if (hi == lo) return 0;
  const long double s =
      (static_cast<long double>(x) - lo) / (static_cast<long double>(hi) - lo) * 255.0L;
  return static_cast<int>(static_cast<uint64_t>(static_cast<int64_t>(s)) & 0xFFu);
}

FrameImage ReferencePicture(const Workspace& sequence, const Grid* h,
                            std::optional<float> hNoData) {
  const Grid* dem = sequence.DemGrid();
  const int32_t cols = h ? h->Cols() : dem->Cols();
  const int32_t rows = h ? h->Rows() : dem->Rows();
  FrameImage image(cols, rows);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      uint32_t word = 0;
      const float v = h ? h->At(r, c) : 0.0f;
      if (v > 0.001f && ReferenceValue(v, hNoData)) {
        const auto i = static_cast<uint32_t>(ReferenceIndex(v, sequence.HMin(), sequence.HMax()));
        word = i << 16 | (255u - i);
      } else if (dem && c < dem->Cols() && r < dem->Rows() &&
                 ReferenceValue(dem->At(r, c), sequence.DemNoData())) {
        const auto g =
            static_cast<uint32_t>(ReferenceIndex(dem->At(r, c), sequence.ZMin(), sequence.ZMax()));
        word = g * 0x010101u;
      }
      image.Row(r)[c] = word;
    }
  }
  return image;
}

std::string PngName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%04d.png", index + 1);
  return name;
}

void ExpectPngsShow(const fs::path& dir, const Workspace& sequence) {
  if (sequence.TerrainOnly()) {
    ExpectPngShows(dir / "terrain.png", ReferencePicture(sequence, nullptr, std::nullopt));
    return;
  }
  for (int32_t i = 0; i < sequence.PictureCount(); ++i) {
    const FramePicture picture = sequence.PictureOf(i);
    const float noData = picture.params.HNoData;
    ExpectPngShows(dir / PngName(i),
                   ReferencePicture(sequence, picture.h.get(),
                                    std::isnan(noData) ? std::nullopt : std::optional(noData)));
  }
}

void ExpectCountMapShows(const fs::path& png, const Workspace& sequence, const Grid& counts,
                         float lo, float hi) {
  SCOPED_TRACE(png.string());
  const FrameImage terrain = ReferencePicture(sequence, nullptr, std::nullopt);
  const QImage read =
      QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(read.width(), counts.Cols());
  ASSERT_EQ(read.height(), counts.Rows());
  // The ramp's ends are its first and last stops; values between take a
  // colour of their own, the same wherever they occur.
  std::map<float, uint32_t> seen;
  for (int32_t r = 0; r < counts.Rows(); ++r) {
    for (int32_t c = 0; c < counts.Cols(); ++c) {
      SCOPED_TRACE("cell " + std::to_string(c) + " " + std::to_string(r));
      const uint32_t got = reinterpret_cast<const uint32_t*>(read.constScanLine(r))[c] & 0xFFFFFFu;
      const float v = counts.At(r, c);
      if (!(v >= lo && v <= hi)) {
        EXPECT_EQ(got, terrain.Row(r)[c]);
        continue;
      }
      if (v == lo) {
        EXPECT_EQ(got, 0x440154u);
      } else if (v == hi) {
        EXPECT_EQ(got, 0xFDE725u);
      }
      const auto [at, added] = seen.emplace(v, got);
      EXPECT_EQ(got, at->second);
    }
  }
  std::set<uint32_t> colours;
  for (const auto& [v, colour] : seen) colours.insert(colour);
  EXPECT_EQ(colours.size(), seen.size()) << "two values share a colour";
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
