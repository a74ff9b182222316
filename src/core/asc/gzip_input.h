// A gzip-compressed grid file read as its text, inflated with zlib as the
// reader walks it: nothing is written to disk and only the part the reader
// is looking at stays in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/asc/grid_input.h"

namespace qm {

class Inflater;

// Twice the machine's memory: a grid's text passes that only when its cells
// could not be held either (they take four bytes each, their text rarely
// more than eight).
uint64_t GzipTextBytesAtMost();

// The most a GzipInput holds while it is read forward in blocks of up to a
// MiB: its window of inflated text and the compressed piece.
uint64_t GzipBytesHeld();

class GzipInput final : public GridInput {
 public:
  // Takes the compressed file. Throws GridError "<name>: the compressed data
  // is corrupt at byte <n> ..." or "... is cut short at byte <n>" (offsets in
  // the compressed file) when the stream is bad, here or while reading.
  // A text longer than `mostText` is refused as soon as the count passes
  // it; the count also stops with ReadCancelled when the thread's
  // CancelScope is cancelled.
  GzipInput(std::unique_ptr<FileInput> file, std::string name,
            uint64_t mostText = GzipTextBytesAtMost());
  ~GzipInput() override;
  GzipInput(const GzipInput&) = delete;
  GzipInput& operator=(const GzipInput&) = delete;

  // Bytes are served in the order they are asked for; going back restarts
  // the stream, so readers should walk forward.
  std::string_view ReadAt(uint64_t offset, std::size_t n, Scratch& scratch) const override;
  // The size of the text: found by inflating the whole stream once (and
  // remembered for this file as long as it is unchanged).
  uint64_t Size() const override { return size_; }
  bool Sequential() const override { return true; }

 private:
  void Restart() const;
  void FillTo(uint64_t end) const;

  std::unique_ptr<FileInput> file_;
  std::string name_;
  uint64_t size_ = 0;
  mutable std::mutex mutex_;
  mutable std::unique_ptr<Inflater> inflater_;
  mutable std::string window_;  // inflated text from windowStart_ on
  mutable uint64_t windowStart_ = 0;
};

// True when `head` (the first bytes of a file) starts a gzip stream.
bool IsGzip(std::string_view head);

}  // namespace qm
