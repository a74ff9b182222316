#include "core/png/png_encoder.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/render/frame_picture.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

constexpr std::size_t kStripBytes = 256 * 1024;  // raw bytes a strip aims at
constexpr std::size_t kWindow = 32 * 1024;       // deflate's history
constexpr uint8_t kUpFilter = 2;
// ISA-L's level 2 is both faster and tighter than its level 1 on these
// pictures; a small work buffer keeps it in the cache.
constexpr uint32_t kLevel = 2;
constexpr std::size_t kLevelBuffer = ISAL_DEF_LVL2_SMALL;

struct Strip {
  int32_t first = 0;  // rows [first, end)
  int32_t end = 0;
  std::vector<uint8_t> deflated;
  uint32_t adler = 1;
  std::size_t filteredBytes = 0;
};

// What one thread needs to deflate a strip, kept for the next one: the
// compressor's state is over 100 KB.
struct Deflater {
  isal_zstream stream;
  std::vector<uint8_t> levelBuffer = std::vector<uint8_t>(kLevelBuffer);
  std::vector<uint8_t> lines;
  std::vector<uint32_t> words;  // two rows' scratch, and a row of zeros
  std::vector<uint8_t> out;     // grown once, so fresh pages are not zeroed a strip
};

Deflater& ThreadDeflater() {
  thread_local const std::unique_ptr<Deflater> deflater = std::make_unique<Deflater>();
  return *deflater;
}

// Bytewise a - b of the three colour bytes of each word, with no borrow
// from one byte into the next.
uint32_t ByteDifference(uint32_t a, uint32_t b) {
  constexpr uint32_t kHigh = 0x80808080u;
  return ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
}

// Red, green, blue of 0x00RRGGBB as the low three bytes in memory order.
uint32_t InMemoryOrder(uint32_t w) {
  return (w >> 16 & 0xFFu) | (w & 0xFF00u) | (w & 0xFFu) << 16;
}

// The Up filter's bytes of a row of words: each RGB byte minus the one above.
void UpFiltered(const uint32_t* row, const uint32_t* above, std::size_t count, uint8_t* out) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Four pixels make three whole words of output.
    for (; i + 4 <= count; i += 4, out += 12) {
      const uint32_t t0 = InMemoryOrder(ByteDifference(row[i], above[i]));
      const uint32_t t1 = InMemoryOrder(ByteDifference(row[i + 1], above[i + 1]));
      const uint32_t t2 = InMemoryOrder(ByteDifference(row[i + 2], above[i + 2]));
      const uint32_t t3 = InMemoryOrder(ByteDifference(row[i + 3], above[i + 3]));
      // Stored straight from registers: an array on the stack copied out
      // stalls the load that spans two of its stores.
      const uint64_t low = uint64_t{t0 | t1 << 24} | uint64_t{t1 >> 8 | t2 << 16} << 32;
      const uint32_t high = t2 >> 16 | t3 << 8;
      std::memcpy(out, &low, 8);
      std::memcpy(out + 8, &high, 4);
    }
  }
  for (; i < count; ++i, out += 3) {
    const uint32_t d = ByteDifference(row[i], above[i]);
    out[0] = static_cast<uint8_t>(d >> 16);
    out[1] = static_cast<uint8_t>(d >> 8);
    out[2] = static_cast<uint8_t>(d);
  }
}

class StripCoder {
 public:
  StripCoder(int32_t width, const WordRowSource& rows)
      : width_(static_cast<std::size_t>(width)), rows_(rows) {}

  std::size_t LineBytes() const { return 3 * width_ + 1; }

  // The filtered lines [first, end) into d.lines: a filter byte, then each
  // byte minus the one above it (nothing above the top row).
  void Filter(int32_t first, int32_t end, Deflater& d) const {
    d.lines.resize(static_cast<std::size_t>(end - first) * LineBytes());
    d.words.assign(3 * width_, 0u);
    uint32_t* scratch[2] = {d.words.data(), d.words.data() + width_};
    const uint32_t* above = first > 0 ? rows_(first - 1, scratch[0]) : scratch[1] + width_;
    uint8_t* at = d.lines.data();
    for (int32_t r = first; r < end; ++r) {
      // Never the scratch that holds the row above.
      uint32_t* free = above == scratch[0] ? scratch[1] : scratch[0];
      const uint32_t* row = rows_(r, free);
      *at++ = kUpFilter;
      UpFiltered(row, above, width_, at);
      at += 3 * width_;
      above = row;
    }
  }

  // Deflates one strip on its own, primed with the 32 KB of filtered lines
  // before it, so the joined stream compresses nearly as one would. Every
  // strip but the last ends on a byte boundary without a final block.
  void Compress(Strip& strip, bool last) const {
    Deflater& d = ThreadDeflater();
    const auto before = static_cast<int32_t>((kWindow + LineBytes() - 1) / LineBytes());
    const int32_t from = std::max(0, strip.first - before);
    Filter(from, strip.end, d);
    const std::size_t primed = static_cast<std::size_t>(strip.first - from) * LineBytes();
    uint8_t* data = d.lines.data() + primed;
    const std::size_t size = d.lines.size() - primed;

    isal_zstream& z = d.stream;
    isal_deflate_init(&z);
    z.level = kLevel;
    z.level_buf = d.levelBuffer.data();
    z.level_buf_size = static_cast<uint32_t>(d.levelBuffer.size());
    z.flush = SYNC_FLUSH;
    z.end_of_stream = last ? 1 : 0;
    if (primed > 0) {
      const std::size_t keep = std::min(primed, kWindow);
      isal_deflate_set_dict(&z, data - keep, static_cast<uint32_t>(keep));
    }
    z.next_in = data;
    z.avail_in = static_cast<uint32_t>(size);
    // Stored blocks are the worst case: a few bytes a block over the input.
    if (d.out.size() < size + size / 16 + 1024) d.out.resize(size + size / 16 + 1024);
    for (;;) {
      z.next_out = d.out.data() + z.total_out;
      z.avail_out = static_cast<uint32_t>(d.out.size() - z.total_out);
      if (isal_deflate(&z) != COMP_OK) throw std::runtime_error("the PNG compressor failed");
      const auto state = z.internal_state.state;
      if (z.avail_in == 0 && state == (last ? ZSTATE_END : ZSTATE_NEW_HDR)) break;
      if (z.avail_out > 0) throw std::runtime_error("the PNG compressor stopped short");
      d.out.resize(2 * d.out.size());
    }
    strip.deflated.assign(d.out.data(), d.out.data() + z.total_out);
    strip.adler = isal_adler32(1, data, size);
    strip.filteredBytes = size;
  }

 private:
  std::size_t width_;
  const WordRowSource& rows_;
};

void PutWord(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// A chunk of `parts`, in order, as one body, handed to `sink` piece by piece.
void PutChunk(const PngSink& sink, const char* type,
              std::initializer_list<std::pair<const void*, std::size_t>> parts) {
  std::size_t length = 0;
  for (const auto& p : parts) length += p.second;
  unsigned char head[8];
  PutWord(head, static_cast<uint32_t>(length));
  std::memcpy(head + 4, type, 4);
  sink(head, 8);
  uint32_t crc = crc32_gzip_refl(0, head + 4, 4);
  for (const auto& p : parts) {
    if (p.second == 0) continue;
    sink(p.first, p.second);
    crc = crc32_gzip_refl(crc, static_cast<const unsigned char*>(p.first), p.second);
  }
  unsigned char check[4];
  PutWord(check, crc);
  sink(check, 4);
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

void Assemble(int32_t width, int32_t height, std::vector<Strip>& strips, const PngSink& sink) {
  sink("\x89PNG\r\n\x1a\n", 8);
  unsigned char ihdr[13];
  PutWord(ihdr, static_cast<uint32_t>(width));
  PutWord(ihdr + 4, static_cast<uint32_t>(height));
  std::memcpy(ihdr + 8, "\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filters, no interlace
  PutChunk(sink, "IHDR", {{ihdr, sizeof ihdr}});
  uLong adler = adler32(0, nullptr, 0);
  for (std::size_t i = 0; i < strips.size(); ++i) {
    // One IDAT a strip: the zlib header leads the first, the checksum ends the last.
    Strip& s = strips[i];
    adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.filteredBytes));
    unsigned char check[4];
    PutWord(check, static_cast<uint32_t>(adler));
    PutChunk(sink, "IDAT",
             {{"\x78\x01", i == 0 ? 2 : 0},
              {s.deflated.data(), s.deflated.size()},
              {check, i + 1 == strips.size() ? 4 : 0}});
    std::vector<uint8_t>().swap(s.deflated);
  }
  PutChunk(sink, "IEND", {});
}

}  // namespace

void EncodePng(int32_t width, int32_t height, const WordRowSource& rows, const PngSink& sink,
               ThreadPool* pool) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("a PNG needs at least one pixel");
  const StripCoder coder(width, rows);
  std::vector<Strip> strips = Strips(height, coder.LineBytes());
  const auto compress = [&](std::size_t i) { coder.Compress(strips[i], i + 1 == strips.size()); };
  if (pool != nullptr) {
    pool->ParallelFor(strips.size(), compress);
  } else {
    for (std::size_t i = 0; i < strips.size(); ++i) compress(i);
  }
  Assemble(width, height, strips, sink);
}

std::string EncodePng(int32_t width, int32_t height, const WordRowSource& rows, ThreadPool* pool) {
  std::string out;
  EncodePng(
      width, height, rows,
      [&out](const void* data, std::size_t n) { out.append(static_cast<const char*>(data), n); },
      pool);
  return out;
}

namespace {

WordRowSource ImageRows(const FrameImage& image) {
  return [&image](int32_t row, uint32_t*) { return image.Row(row); };
}

WordRowSource PictureRows(const RowColourer& colourer) {
  return [&colourer](int32_t row, uint32_t* scratch) -> const uint32_t* {
    colourer.FillRow(row, scratch);
    return scratch;
  };
}

}  // namespace

std::string EncodePng(const FrameImage& image, ThreadPool* pool) {
  return EncodePng(image.Width(), image.Height(), ImageRows(image), pool);
}

std::string EncodePng(const FramePicture& picture, ThreadPool* pool) {
  const RowColourer colourer(picture);
  return EncodePng(picture.Width(), picture.Height(), PictureRows(colourer), pool);
}

void EncodePng(const FramePicture& picture, const PngSink& sink, ThreadPool* pool) {
  const RowColourer colourer(picture);
  EncodePng(picture.Width(), picture.Height(), PictureRows(colourer), sink, pool);
}

void EncodePng(const FrameImage& image, const PngSink& sink, ThreadPool* pool) {
  EncodePng(image.Width(), image.Height(), ImageRows(image), sink, pool);
}

}  // namespace qm
