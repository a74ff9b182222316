#include "core/grid_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "core/grid_reader.h"
#include "core/grid_tokens.h"
#include "core/thread_pool.h"

namespace qm {

namespace {

// Reads shared out among the pool's threads only in pieces at least this big.
constexpr std::size_t kSharedPiece = 1 << 20;

std::string Reason(int error) {
  std::string text = std::generic_category().message(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

GridInput::View BufferInput::Read(uint64_t offset, std::size_t, ThreadPool*) {
  if (offset >= bytes_.size()) return {{}, true};
  return {bytes_.substr(static_cast<std::size_t>(offset)), true};
}

uint64_t BufferInput::LineAt(uint64_t offset) {
  tokens::LineCounter lines;
  lines.Feed(bytes_.substr(0, static_cast<std::size_t>(std::min<uint64_t>(offset, bytes_.size()))));
  return lines.Line();
}

FileInput::FileInput(const std::string& path, std::string name) : name_(std::move(name)) {
  auto fail = [&](const std::string& reason) {
    throw GridError(name_ + ": cannot open the file: " + reason);
  };
  if (path.empty()) fail("no file name was given");
  // Non-blocking, so that a named pipe is refused instead of waited on.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) fail(Reason(errno));
  struct stat st {};
  std::string problem;
  if (::fstat(fd_, &st) != 0)
    problem = Reason(errno);
  else if (S_ISDIR(st.st_mode))
    problem = "it is a directory";
  else if (!S_ISREG(st.st_mode))
    problem = "it is not a regular file";
  if (!problem.empty()) {
    ::close(fd_);
    fail(problem);
  }
  size_ = static_cast<uint64_t>(st.st_size);
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

FileInput::~FileInput() {
  ::close(fd_);
}

std::size_t FileInput::ReadAt(char* dest, uint64_t at, std::size_t n) const {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, dest + got, n - got, static_cast<off_t>(at + got));
    if (r == 0) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      throw GridError(name_ + ": cannot read the file: " + Reason(errno));
    }
    got += static_cast<std::size_t>(r);
  }
  return got;
}

std::size_t FileInput::ReadShared(char* dest, uint64_t at, std::size_t n, ThreadPool* pool) const {
  if (pool == nullptr || pool->Size() < 2 || n < 2 * kSharedPiece) return ReadAt(dest, at, n);
  const std::size_t pieces = std::min<std::size_t>(pool->Size(), n / kSharedPiece);
  const std::size_t step = (n + pieces - 1) / pieces;
  std::vector<std::size_t> got(pieces);
  pool->ParallelFor(pieces, [&](std::size_t i) {
    const std::size_t from = i * step;
    const std::size_t count = std::min(step, n - from);
    got[i] = ReadAt(dest + from, at + from, count);
  });
  // A piece that came back short is where the file ends now; anything after
  // it is ignored, as the file changed while it was read.
  std::size_t total = 0;
  for (std::size_t i = 0; i < pieces; ++i) {
    total += got[i];
    if (got[i] < std::min(step, n - i * step)) break;
  }
  return total;
}

GridInput::View FileInput::Read(uint64_t offset, std::size_t want, ThreadPool* pool) {
  std::size_t keep = 0;
  if (offset >= start_ && offset - start_ <= length_) {
    const auto skip = static_cast<std::size_t>(offset - start_);
    keep = length_ - skip;
    if (keep >= want || atEnd_) return {{buffer_.get() + skip, keep}, atEnd_};
    if (keep > 0) std::memmove(buffer_.get(), buffer_.get() + skip, keep);
  }
  if (capacity_ < want) {
    auto bigger = std::make_unique_for_overwrite<char[]>(want);
    if (keep > 0) std::memcpy(bigger.get(), buffer_.get(), keep);
    buffer_ = std::move(bigger);
    capacity_ = want;
  }
  start_ = offset;
  const std::size_t got = ReadShared(buffer_.get() + keep, offset + keep, want - keep, pool);
  length_ = keep + got;
  atEnd_ = got < want - keep;
  return {{buffer_.get(), length_}, atEnd_};
}

uint64_t FileInput::LineAt(uint64_t offset) {
  constexpr std::size_t kPiece = 1 << 20;
  auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
  tokens::LineCounter lines;
  for (uint64_t at = 0; at < offset;) {
    const std::size_t got =
        ReadAt(piece.get(), at, static_cast<std::size_t>(std::min<uint64_t>(kPiece, offset - at)));
    if (got == 0) break;
    lines.Feed({piece.get(), got});
    at += got;
  }
  return lines.Line();
}

}  // namespace qm
