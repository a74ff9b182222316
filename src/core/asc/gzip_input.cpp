#include "core/asc/gzip_input.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "core/platform/platform.h"
#include "core/raster/grid_file.h"
#include "core/text/memory_size.h"

namespace qm {

namespace {

constexpr std::size_t kCompressedPiece = 256 << 10;
constexpr std::size_t kInflatedPiece = 1 << 20;

// Inflated sizes of the files seen lately, so that checking a sequence's
// headers and then reading it inflate each file once to count its text.
class SizeMemo {
 public:
  bool Find(const FileIdentity& file, uint64_t& size) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = sizes_.find(file);
    if (it == sizes_.end()) return false;
    size = it->second;
    return true;
  }
  void Keep(const FileIdentity& file, uint64_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sizes_.size() >= 4096) sizes_.clear();
    sizes_[file] = size;
  }

 private:
  std::mutex mutex_;
  std::map<FileIdentity, uint64_t> sizes_;
};

SizeMemo& Memo() {
  static SizeMemo memo;
  return memo;
}

}  // namespace

bool IsGzip(std::string_view head) {
  return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
         static_cast<unsigned char>(head[1]) == 0x8b;
}

namespace {

// One pass of zlib over the compressed file, members one after another as
// gunzip reads them. It names the byte where a bad stream goes wrong.
class ZlibStream {
 public:
  ZlibStream(const FileInput& file, const std::string& name) : file_(file), name_(name) {
    std::memset(&z_, 0, sizeof z_);
    if (inflateInit2(&z_, 15 + 16) != Z_OK) throw std::bad_alloc();
  }
  ~ZlibStream() { inflateEnd(&z_); }
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;

  // Up to `n` bytes of text into `out`; fewer only at the end of the stream.
  std::size_t Read(char* out, std::size_t n) {
    std::size_t got = 0;
    while (got < n && !ended_) {
      if (z_.avail_in == 0) TakeInput();
      z_.next_out = reinterpret_cast<Bytef*>(out + got);
      z_.avail_out = static_cast<uInt>(std::min<std::size_t>(n - got, 1u << 30));
      const int r = inflate(&z_, Z_NO_FLUSH);
      got = static_cast<std::size_t>(reinterpret_cast<char*>(z_.next_out) - out);
      if (r == Z_STREAM_END) {
        NextMember();
      } else if (r == Z_MEM_ERROR) {
        throw std::bad_alloc();
      } else if (r != Z_OK && r != Z_BUF_ERROR) {
        Corrupt(z_.msg ? z_.msg : "not a gzip stream");
      } else if (z_.avail_in == 0 && z_.avail_out > 0 && atEnd_) {
        throw GridError(name_ + ": the compressed data is cut short at byte " +
                        std::to_string(Consumed()) + " of the file");
      }
    }
    return got;
  }

 private:
  uint64_t Consumed() const { return read_ - z_.avail_in; }

  [[noreturn]] void Corrupt(const std::string& why) const {
    throw GridError(name_ + ": the compressed data is corrupt at byte " +
                    std::to_string(Consumed()) + " of the file (" + why + ")");
  }

  void TakeInput() {
    const std::string_view piece = file_.ReadAt(read_, kCompressedPiece, scratch_);
    read_ += piece.size();
    atEnd_ = piece.size() < kCompressedPiece;
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z_.avail_in = static_cast<uInt>(piece.size());
  }

  // After a member's end: another member follows, or the stream ends (bytes
  // that start no member, such as padding, are left alone as gunzip does).
  void NextMember() {
    if (z_.avail_in < 2 && !atEnd_) {
      // Keep the unread byte, if any, in front of the next piece.
      const uint64_t from = Consumed();
      read_ = from;
      TakeInput();
    }
    const std::string_view rest(reinterpret_cast<const char*>(z_.next_in), z_.avail_in);
    if (!IsGzip(rest)) {
      ended_ = true;
      return;
    }
    if (inflateReset(&z_) != Z_OK) Corrupt("cannot restart the stream");
  }

  const FileInput& file_;
  const std::string& name_;
  z_stream z_;
  Scratch scratch_;
  uint64_t read_ = 0;  // compressed bytes taken from the file
  bool atEnd_ = false;
  bool ended_ = false;
};

// One pass of ISA-L's inflate, two to three times zlib's speed, over the same
// members. It only says whether the stream went wrong; where and why is
// zlib's to say, as is any header it would refuse (ISA-L takes some it does
// not).
class IsalStream {
 public:
  explicit IsalStream(const FileInput& file) : file_(file), state_(new inflate_state) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_GZIP;
  }

  // Up to `n` bytes of text into `out`, fewer only at the end of the
  // stream; false when the stream goes wrong, or zlib would refuse it.
  bool Read(char* out, std::size_t n, std::size_t& got) {
    inflate_state& s = *state_;
    got = 0;
    while (got < n && !ended_) {
      if (s.avail_in == 0 && !TakeInput()) return false;
      s.next_out = reinterpret_cast<uint8_t*>(out + got);
      s.avail_out = static_cast<uint32_t>(std::min<std::size_t>(n - got, 1u << 30));
      if (isal_inflate(&s) != ISAL_DECOMP_OK) return false;
      got = static_cast<std::size_t>(reinterpret_cast<char*>(s.next_out) - out);
      if (s.block_state == ISAL_BLOCK_FINISH) {
        if (!NextMember()) return false;
      } else if (s.avail_in == 0 && s.avail_out > 0 && atEnd_) {
        return false;  // cut short
      }
    }
    return true;
  }

 private:
  // False when the next piece starts a member whose header zlib refuses.
  bool TakeInput() {
    const std::string_view piece = file_.ReadAt(read_, kCompressedPiece, scratch_);
    read_ += piece.size();
    atEnd_ = piece.size() < kCompressedPiece;
    state_->next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(piece.data()));
    state_->avail_in = static_cast<uint32_t>(piece.size());
    if (memberStarts_) {
      memberStarts_ = false;
      return HeaderZlibTakes();
    }
    return true;
  }

  // zlib refuses the header flags gzip reserves.
  bool HeaderZlibTakes() const { return state_->avail_in < 4 || (state_->next_in[3] & 0xe0) == 0; }

  // As ZlibStream::NextMember: another member, or the end of the stream.
  bool NextMember() {
    inflate_state& s = *state_;
    if (s.avail_in < 4 && !atEnd_) {
      read_ -= s.avail_in;  // the unread bytes in front of the next piece
      s.avail_in = 0;
      if (!TakeInput()) return false;
    }
    const std::string_view rest(reinterpret_cast<const char*>(s.next_in), s.avail_in);
    if (!IsGzip(rest)) {
      ended_ = true;
      return true;
    }
    uint8_t* const next = s.next_in;
    const uint32_t avail = s.avail_in;
    isal_inflate_reset(&s);
    s.crc_flag = ISAL_GZIP;
    s.next_in = next;
    s.avail_in = avail;
    return HeaderZlibTakes();
  }

  const FileInput& file_;
  std::unique_ptr<inflate_state> state_;  // large: tens of KiB
  Scratch scratch_;
  uint64_t read_ = 0;  // compressed bytes taken from the file
  bool atEnd_ = false;
  bool ended_ = false;
  bool memberStarts_ = true;
};

}  // namespace

// ISA-L's pass while it goes well; at a fault, zlib's pass from the start,
// which skips the text already given and then names the fault as before.
class Inflater {
 public:
  Inflater(const FileInput& file, const std::string& name) : file_(file), name_(name) {}

  std::size_t Read(char* out, std::size_t n) {
    if (isal_) {
      std::size_t got = 0;
      if (isal_->Read(out, n, got)) {
        given_ += got;
        return got;
      }
      isal_.reset();
      zlib_ = std::make_unique<ZlibStream>(file_, name_);
      for (Scratch skipped; given_ > 0;) {
        const auto step = static_cast<std::size_t>(std::min<uint64_t>(given_, kInflatedPiece));
        const std::size_t skippedNow = zlib_->Read(skipped.Get(step), step);
        if (skippedNow == 0) return 0;  // zlib's stream ends before: nothing more to give
        given_ -= skippedNow;
      }
    }
    return zlib_->Read(out, n);
  }

 private:
  const FileInput& file_;
  const std::string& name_;
  std::unique_ptr<IsalStream> isal_ = std::make_unique<IsalStream>(file_);
  std::unique_ptr<ZlibStream> zlib_;
  uint64_t given_ = 0;  // text given from ISA-L's pass
};

uint64_t GzipBytesHeld() {
  return 2 * kInflatedPiece + kCompressedPiece;
}

uint64_t GzipTextBytesAtMost() {
  const uint64_t memory = PhysicalMemory();
  return memory > UINT64_MAX / 2 ? UINT64_MAX : 2 * memory;
}

GzipInput::GzipInput(std::unique_ptr<FileInput> file, std::string name, uint64_t mostText)
    : file_(std::move(file)), name_(std::move(name)) {
  const FileIdentity identity = file_->Identity();
  if (!Memo().Find(identity, size_)) {
    // A stream may inflate a thousand times over: the count stops as soon as
    // it is cancelled or passes what could be held.
    Inflater counter(*file_, name_);
    const auto buffer = std::make_unique_for_overwrite<char[]>(kInflatedPiece);
    for (std::size_t got; (got = counter.Read(buffer.get(), kInflatedPiece)) > 0;) {
      size_ += got;
      CancelScope::ThrowIfCancelled();
      if (size_ > mostText)
        throw GridError(name_ + ": inflates to more than " + FormatBytes(mostText) +
                        ", twice this machine's memory; no grid's text is that long");
    }
    Memo().Keep(identity, size_);
  }
  Restart();
}

GzipInput::~GzipInput() = default;

void GzipInput::Restart() const {
  inflater_ = std::make_unique<Inflater>(*file_, name_);
  window_.clear();
  windowStart_ = 0;
}

void GzipInput::FillTo(uint64_t end) const {
  while (windowStart_ + window_.size() < end) {
    const std::size_t had = window_.size();
    const std::size_t want =
        std::max<std::size_t>(kInflatedPiece, static_cast<std::size_t>(end - windowStart_) - had);
    window_.resize(had + want);
    const std::size_t got = inflater_->Read(window_.data() + had, want);
    window_.resize(had + got);
    if (got < want) return;  // the end of the stream
  }
}

std::string_view GzipInput::ReadAt(uint64_t offset, std::size_t n, Scratch& scratch) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (offset < windowStart_) Restart();
  const uint64_t windowEnd = windowStart_ + window_.size();
  if (offset > windowStart_) {
    // What lies before the asked-for bytes is done with.
    const auto drop = static_cast<std::size_t>(std::min(offset, windowEnd) - windowStart_);
    window_.erase(0, drop);
    windowStart_ += drop;
  }
  if (offset > windowStart_) {
    // Skipping ahead: inflate and throw away up to `offset`.
    Scratch skipped;
    while (windowStart_ < offset) {
      const auto step =
          static_cast<std::size_t>(std::min<uint64_t>(offset - windowStart_, kInflatedPiece));
      const std::size_t got = inflater_->Read(skipped.Get(step), step);
      windowStart_ += got;
      if (got < step) return {};
    }
  }
  FillTo(offset + n);
  const std::size_t have = std::min(n, window_.size());
  if (have == 0) return {};  // the end, or an empty member
  char* dest = scratch.Get(have);
  std::memcpy(dest, window_.data(), have);
  return {dest, have};
}

}  // namespace qm
