/*
 * Gives the grid reader its bytes at an offset, from memory or from an open file. A file read
 * lands in the caller's Scratch, so its view holds only until that scratch is used again, while a
 * view of memory leaves the scratch untouched. LineAt works over both through ReadAt, going
 * through the text from its start to count line ends.
 */
#include "core/asc/grid_input.h"

#include <algorithm>

#include "core/asc/grid_reader.h"
#include "core/asc/grid_tokens.h"

namespace qm {

char* Scratch::Get(std::size_t size) {
  // Growing drops the old bytes, and a smaller request gets the same buffer back, so no earlier
  // view into it outlives a new read.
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
    // An input that ends before `offset` gives an empty piece; without the break `at` would stand
    // still and the loop never end.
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
  try {
    file_ = std::make_unique<ReadOnlyFile>(path);
  } catch (const FileError& e) {
    fail(e.what());
  }
}

FileInput::~FileInput() = default;

std::string_view FileInput::ReadAt(uint64_t offset, std::size_t n, Scratch& scratch) const {
  // Keeps Size() - offset below from wrapping around.
  if (offset >= Size()) return {};
  n = static_cast<std::size_t>(std::min<uint64_t>(n, Size() - offset));
  char* dest = scratch.Get(n);
  try {
    return {dest, file_->ReadAt(offset, dest, n)};
  } catch (const FileError& e) {
    throw GridError(name_ + ": cannot read the file: " + e.what());
  }
}

}  // namespace qm
