#include "core/asc/grid_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/asc/grid_reader.h"
#include "core/asc/grid_tokens.h"

namespace qm {

namespace {

std::string Reason(int error) {
  std::string text = std::generic_category().message(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

char* Scratch::Get(std::size_t size) {
  if (size > size_) {
    bytes_ = std::make_unique_for_overwrite<char[]>(size);
    size_ = size;
  }
  return bytes_.get();
}

std::unique_ptr<Scratch> ScratchPool::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (free_.empty()) return std::make_unique<Scratch>();
  std::unique_ptr<Scratch> scratch = std::move(free_.back());
  free_.pop_back();
  return scratch;
}

void ScratchPool::Give(std::unique_ptr<Scratch> scratch) {
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(std::move(scratch));
}

uint64_t GridInput::LineAt(uint64_t offset) const {
  constexpr std::size_t kPiece = 1 << 20;
  Scratch scratch;
  tokens::LineCounter lines;
  for (uint64_t at = 0; at < offset;) {
    const std::string_view piece =
        ReadAt(at, static_cast<std::size_t>(std::min<uint64_t>(kPiece, offset - at)), scratch);
    if (piece.empty()) break;
    lines.Feed(piece);
    at += piece.size();
  }
  return lines.Line();
}

std::string_view BufferInput::ReadAt(uint64_t offset, std::size_t n, Scratch&) const {
  if (offset >= bytes_.size()) return {};
  return bytes_.substr(static_cast<std::size_t>(offset), n);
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
  stamp_ = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), size_,
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

FileInput::~FileInput() {
  ::close(fd_);
}

std::string_view FileInput::ReadAt(uint64_t offset, std::size_t n, Scratch& scratch) const {
  if (offset >= size_) return {};
  n = static_cast<std::size_t>(std::min<uint64_t>(n, size_ - offset));
  char* dest = scratch.Get(n);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd_, dest + got, n - got, static_cast<off_t>(offset + got));
    if (r == 0) break;  // the file was cut short while it was read
    if (r < 0) {
      if (errno == EINTR) continue;
      throw GridError(name_ + ": cannot read the file: " + Reason(errno));
    }
    got += static_cast<std::size_t>(r);
  }
  return {dest, got};
}

}  // namespace qm
