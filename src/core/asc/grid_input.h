// Where the grid reader gets its bytes: a file read piece by piece at any
// offset (so a big file's text never stays in memory, and a file cut short
// while it is read only ends early instead of faulting), or bytes already in
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/platform.h"

namespace qm {

// A reusable buffer for one reader thread.
class Scratch {
 public:
  char* Get(std::size_t size);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

// Scratch buffers for pieces read at once by several threads, handed on
// from task to task.
class ScratchPool {
 public:
  std::unique_ptr<Scratch> Take();
  void Give(std::unique_ptr<Scratch> scratch);

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Scratch>> free_;
};

// One scratch from a pool, for as long as the lease lives.
class ScratchLease {
 public:
  explicit ScratchLease(ScratchPool& pool) : pool_(pool), scratch_(pool.Take()) {}
  ~ScratchLease() { pool_.Give(std::move(scratch_)); }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch& operator*() const { return *scratch_; }

 private:
  ScratchPool& pool_;
  std::unique_ptr<Scratch> scratch_;
};

class GridInput {
 public:
  virtual ~GridInput() = default;
  // Up to `n` bytes from `offset` on, fewer only where the input ends: in
  // `scratch`, or straight from memory. Threads may read at once, each with
  // its own scratch.
  virtual std::string_view ReadAt(uint64_t offset, std::size_t n, Scratch& scratch) const = 0;
  // The size when the input was opened; bytes a growing file gains later are not read.
  virtual uint64_t Size() const = 0;
  // True when reads far apart or going back are slow (a compressed stream):
  // then one thread walks the input from start to end.
  virtual bool Sequential() const { return false; }
  // The identity of the plain file read, when it is one: only then can a
  // header read before be taken again.
  virtual std::optional<FileIdentity> PlainFile() const { return std::nullopt; }
  // The 1-based line of the byte at `offset`.
  uint64_t LineAt(uint64_t offset) const;
};

class BufferInput final : public GridInput {
 public:
  explicit BufferInput(std::string_view bytes) : bytes_(bytes) {}
  std::string_view ReadAt(uint64_t offset, std::size_t n, Scratch& scratch) const override;
  uint64_t Size() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
};

class FileInput final : public GridInput {
 public:
  // `name` is the file as messages call it. Throws GridError "<name>: cannot
  // open the file: <reason>".
  FileInput(const std::string& path, std::string name);
  ~FileInput() override;
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  std::string_view ReadAt(uint64_t offset, std::size_t n, Scratch& scratch) const override;
  uint64_t Size() const override { return file_->Size(); }
  const FileIdentity& Identity() const { return file_->Identity(); }
  std::optional<FileIdentity> PlainFile() const override { return file_->Identity(); }

 private:
  std::string name_;
  std::unique_ptr<ReadOnlyFile> file_;
};

}  // namespace qm
