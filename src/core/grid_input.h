// Where the grid reader gets its bytes: a file read piece by piece into one
// reused buffer (so a big file's text never stays in memory and a file cut
// short while it is read only ends early), or bytes already in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

class ThreadPool;

class GridInput {
 public:
  struct View {
    std::string_view bytes;
    bool last = false;  // the view reaches the end of the input
  };

  virtual ~GridInput() = default;
  // The bytes from `offset` on: at least `want` of them unless the input ends
  // first. Invalidates every earlier view. `pool` may share out the reading.
  virtual View Read(uint64_t offset, std::size_t want, ThreadPool* pool) = 0;
  // The size known when the input was opened.
  virtual uint64_t Size() const = 0;
  // The 1-based line of the byte at `offset`. Leaves views valid.
  virtual uint64_t LineAt(uint64_t offset) = 0;
};

class BufferInput final : public GridInput {
 public:
  explicit BufferInput(std::string_view bytes) : bytes_(bytes) {}
  View Read(uint64_t offset, std::size_t want, ThreadPool* pool) override;
  uint64_t Size() const override { return bytes_.size(); }
  uint64_t LineAt(uint64_t offset) override;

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

  View Read(uint64_t offset, std::size_t want, ThreadPool* pool) override;
  uint64_t Size() const override { return size_; }
  uint64_t LineAt(uint64_t offset) override;

 private:
  // Reads file bytes [at, at + n) into dest; returns how many the file had.
  std::size_t ReadAt(char* dest, uint64_t at, std::size_t n) const;
  std::size_t ReadShared(char* dest, uint64_t at, std::size_t n, ThreadPool* pool) const;

  std::string name_;
  int fd_ = -1;
  uint64_t size_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  uint64_t start_ = 0;      // file offset of buffer_[0]
  std::size_t length_ = 0;  // bytes held
  bool atEnd_ = false;      // the held bytes reach the end of the file
};

}  // namespace qm
