// The PNG encoder's files, read back with zlib's own inflate: the chunks and
// their checksums, one zlib stream across every IDAT, and the same pixels.
#include "core/png/png_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/render/frame_picture.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

uint32_t BigEndian(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

struct Decoded {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::string> chunkTypes;
  std::vector<uint8_t> rgb;  // unfiltered
};

// A strict reader for what the encoder writes: 8-bit RGB, no interlace.
Decoded Decode(const std::string& png) {
  Decoded d;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string idat;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = BigEndian(png, at);
    const std::string type = png.substr(at + 4, 4);
    const auto* crcFrom = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    EXPECT_EQ(BigEndian(png, at + 8 + length), crc32(0, crcFrom, 4 + length)) << type;
    const std::string data = png.substr(at + 8, length);
    if (type == "IHDR") {
      d.width = BigEndian(data, 0);
      d.height = BigEndian(data, 4);
      EXPECT_EQ(data.substr(8), std::string("\x08\x02\x00\x00\x00", 5));
    }
    if (type == "IDAT") idat += data;
    d.chunkTypes.push_back(type);
    at += 12 + length;
  }
  const std::size_t line = 3 * static_cast<std::size_t>(d.width) + 1;
  std::vector<uint8_t> filtered(line * d.height + 1);  // one spare byte: nothing must be left
  uLongf size = static_cast<uLongf>(filtered.size());
  EXPECT_EQ(uncompress(filtered.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                       static_cast<uLong>(idat.size())),
            Z_OK);
  EXPECT_EQ(size, line * d.height);
  d.rgb.assign(3 * static_cast<std::size_t>(d.width) * d.height, 0);
  for (std::size_t y = 0; y < d.height && size == line * d.height; ++y) {
    EXPECT_EQ(filtered[y * line], 2) << "the Up filter on row " << y;
    for (std::size_t i = 0; i + 1 < line; ++i) {
      const uint8_t above = y == 0 ? 0 : d.rgb[(y - 1) * (line - 1) + i];
      d.rgb[y * (line - 1) + i] = static_cast<uint8_t>(filtered[y * line + 1 + i] + above);
    }
  }
  return d;
}

// Water-like words: smooth runs with a few jumps, so matches and literals mix.
FrameImage Picture(int32_t width, int32_t height) {
  FrameImage image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const auto c = static_cast<uint32_t>((x / 7 + y / 5 + (x * y) % 3) & 0xFF);
      image.Row(y)[x] = (x + y) % 11 == 0 ? c * 0x010101u : c * 65536u + (255u - c);
    }
  }
  return image;
}

std::vector<uint8_t> RgbOf(const FrameImage& image) {
  std::vector<uint8_t> rgb;
  for (std::size_t i = 0; i < image.PixelCount(); ++i) {
    const uint32_t w = image.Words()[i];
    rgb.insert(rgb.end(), {static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                           static_cast<uint8_t>(w)});
  }
  return rgb;
}

struct SizeCase {
  int32_t width;
  int32_t height;
  std::size_t idatChunks;  // one a strip of about 256 KB
};

class PngSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PngSizes, DecodeToTheSamePixelsWithOrWithoutAPool) {
  const SizeCase c = GetParam();
  const FrameImage image = Picture(c.width, c.height);
  ThreadPool pool(4);
  const std::string alone = EncodePng(image);
  const std::string shared = EncodePng(image, &pool);
  EXPECT_EQ(alone, shared) << "the strips do not depend on who compresses them";
  const Decoded d = Decode(shared);
  EXPECT_EQ(d.width, static_cast<uint32_t>(c.width));
  EXPECT_EQ(d.height, static_cast<uint32_t>(c.height));
  std::vector<std::string> types = {"IHDR"};
  types.insert(types.end(), c.idatChunks, "IDAT");
  types.push_back("IEND");
  EXPECT_EQ(d.chunkTypes, types);
  EXPECT_TRUE(d.rgb == RgbOf(image));
}

INSTANTIATE_TEST_SUITE_P(Png, PngSizes,
                         ::testing::Values(SizeCase{1, 1, 1}, SizeCase{300, 200, 1},
                                           // 124 rows a strip: three full and a short one
                                           SizeCase{700, 400, 4},
                                           // widths not a multiple of four pixels
                                           SizeCase{7, 5, 1}, SizeCase{1001, 300, 4},
                                           // a row longer than a strip: one row each
                                           SizeCase{100000, 3, 3}),
                         [](const auto& param) {
                           return std::to_string(param.param.width) + "x" +
                                  std::to_string(param.param.height);
                         });

// Cells with water, dry cells, and one of each kind the terrain draws black.
std::shared_ptr<const Grid> Cells(int32_t cols, int32_t rows, float base) {
  auto grid = std::make_shared<Grid>(cols, rows);
  for (int32_t i = 0; i < cols * rows; ++i) {
    grid->Data()[i] = (i % 5 == 0) ? 0.0f : base + static_cast<float>(i % 37) * 0.25f;
  }
  grid->Data()[1] = std::numeric_limits<float>::quiet_NaN();
  grid->Data()[2] = -9999.0f;
  return grid;
}

struct PictureCase {
  const char* name;
  int32_t demCols;  // 0: no terrain
  int32_t demRows;
  bool words;  // a map coloured beforehand
};

class PngPictures : public ::testing::TestWithParam<PictureCase> {};

// Rows coloured as they are compressed give the pixels of the coloured image,
// wherever the terrain stops covering the frame.
TEST_P(PngPictures, EncodeTheColouredImage) {
  const PictureCase c = GetParam();
  constexpr int32_t kCols = 600;
  constexpr int32_t kRows = 500;  // a few strips
  const std::shared_ptr<const Grid> dem = c.demCols ? Cells(c.demCols, c.demRows, 10.0f) : nullptr;
  RenderParams params;
  params.HMin = 0.01f;
  params.HMax = 9.5f;
  params.Dem = dem.get();
  params.ZMin = 10.0f;
  params.ZMax = 19.0f;
  params.DemNoData = -9999.0f;
  FramePicture picture(Cells(kCols, kRows, 0.5f), dem, params);
  if (c.words) picture.words = std::make_shared<const FrameImage>(Picture(kCols, kRows));
  ThreadPool pool(4);
  const std::string png = EncodePng(picture, &pool);
  EXPECT_EQ(png, EncodePng(picture));
  const Decoded d = Decode(png);
  EXPECT_TRUE(d.rgb == RgbOf(ColourPicture(picture)));
}

INSTANTIATE_TEST_SUITE_P(Png, PngPictures,
                         ::testing::Values(PictureCase{"NoTerrain", 0, 0, false},
                                           PictureCase{"TerrainAlike", 600, 500, false},
                                           PictureCase{"TerrainNarrowAndShort", 250, 310, false},
                                           PictureCase{"TerrainWiderAndTaller", 700, 520, false},
                                           PictureCase{"AMap", 600, 500, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Png, RefusesAnEmptyPicture) {
  EXPECT_THROW(EncodePng(FrameImage(0, 5)), std::invalid_argument);
}

}  // namespace
}  // namespace qm
