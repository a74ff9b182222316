#include "core/png/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/render/rgb_pixels.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

constexpr std::size_t kStripBytes = 256 * 1024;  // raw bytes a strip aims at
constexpr std::size_t kWindow = 32 * 1024;       // deflate's history
constexpr uint8_t kUpFilter = 2;

struct Strip {
  int32_t first = 0;  // rows [first, end)
  int32_t end = 0;
  std::string deflated;
  uLong adler = 0;
  std::size_t filteredBytes = 0;
};

class StripCoder {
 public:
  StripCoder(int32_t width, const RgbRowSource& rows)
      : rowBytes_(3 * static_cast<std::size_t>(width)), rows_(rows) {}

  std::size_t LineBytes() const { return rowBytes_ + 1; }

  // The filtered lines [first, end): a filter byte, then each byte minus the
  // one above it (nothing above the top row).
  std::vector<uint8_t> Filtered(int32_t first, int32_t end) const {
    std::vector<uint8_t> above(rowBytes_, 0);
    std::vector<uint8_t> line(rowBytes_);
    if (first > 0) rows_(first - 1, above.data());
    std::vector<uint8_t> out(static_cast<std::size_t>(end - first) * LineBytes());
    uint8_t* at = out.data();
    for (int32_t row = first; row < end; ++row) {
      rows_(row, line.data());
      *at++ = kUpFilter;
      for (std::size_t i = 0; i < rowBytes_; ++i) at[i] = static_cast<uint8_t>(line[i] - above[i]);
      at += rowBytes_;
      above.swap(line);
    }
    return out;
  }

  // Deflates one strip on its own, primed with the 32 KB of filtered lines
  // before it, so the joined stream compresses nearly as one would. Every
  // strip but the last ends on a byte boundary without a final block.
  void Compress(Strip& strip, bool last) const {
    const std::vector<uint8_t> data = Filtered(strip.first, strip.end);
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("cannot start the PNG compressor");
    }
    if (strip.first > 0) {
      const auto before = static_cast<int32_t>((kWindow + LineBytes() - 1) / LineBytes());
      const std::vector<uint8_t> dict = Filtered(std::max(0, strip.first - before), strip.first);
      const std::size_t keep = std::min(dict.size(), kWindow);
      deflateSetDictionary(&z, dict.data() + dict.size() - keep, static_cast<uInt>(keep));
    }
    strip.deflated.resize(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(strip.deflated.data());
    z.avail_out = static_cast<uInt>(strip.deflated.size());
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    strip.deflated.resize(z.total_out);
    deflateEnd(&z);
    if (!done) throw std::runtime_error("the PNG compressor failed");
    strip.adler = adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size()));
    strip.filteredBytes = data.size();
  }

 private:
  std::size_t rowBytes_;
  const RgbRowSource& rows_;
};

void PutBigEndian(std::string& out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(bytes, 4);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.append(type, 4);
  out += data;
  const auto* crcFrom = reinterpret_cast<const Bytef*>(out.data() + typeAt);
  PutBigEndian(out, static_cast<uint32_t>(crc32(0, crcFrom, static_cast<uInt>(4 + data.size()))));
}

std::string Header(int32_t width, int32_t height) {
  std::string ihdr;
  PutBigEndian(ihdr, static_cast<uint32_t>(width));
  PutBigEndian(ihdr, static_cast<uint32_t>(height));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filters, no interlace
  std::string out("\x89PNG\r\n\x1a\n", 8);
  PutChunk(out, "IHDR", ihdr);
  return out;
}

std::vector<Strip> Strips(int32_t height, std::size_t lineBytes) {
  const auto rows = static_cast<int32_t>(std::max<std::size_t>(1, kStripBytes / lineBytes));
  std::vector<Strip> strips;
  for (int32_t first = 0; first < height; first += rows) {
    Strip s;
    s.first = first;
    s.end = std::min(height, first + rows);
    strips.push_back(std::move(s));
  }
  return strips;
}

}  // namespace

std::string EncodePng(int32_t width, int32_t height, const RgbRowSource& rows, ThreadPool* pool) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("a PNG needs at least one pixel");
  const StripCoder coder(width, rows);
  std::vector<Strip> strips = Strips(height, coder.LineBytes());
  const auto compress = [&](std::size_t i) { coder.Compress(strips[i], i + 1 == strips.size()); };
  if (pool != nullptr) {
    pool->ParallelFor(strips.size(), compress);
  } else {
    for (std::size_t i = 0; i < strips.size(); ++i) compress(i);
  }

  std::string out = Header(width, height);
  uLong adler = adler32(0, nullptr, 0);
  for (std::size_t i = 0; i < strips.size(); ++i) {
    // One IDAT a strip: the zlib header leads the first, the checksum ends the last.
    std::string data = i == 0 ? std::string("\x78\x01", 2) : std::string();
    data += strips[i].deflated;
    std::string().swap(strips[i].deflated);
    adler = adler32_combine(adler, strips[i].adler, static_cast<z_off_t>(strips[i].filteredBytes));
    if (i + 1 == strips.size()) PutBigEndian(data, static_cast<uint32_t>(adler));
    PutChunk(out, "IDAT", data);
  }
  PutChunk(out, "IEND", std::string());
  return out;
}

std::string EncodePng(const FrameImage& image, ThreadPool* pool) {
  return EncodePng(
      image.Width(), image.Height(),
      [&image](int32_t row, uint8_t* rgb) { WordsToRgb(image.Row(row), image.Width(), rgb); },
      pool);
}

}  // namespace qm
