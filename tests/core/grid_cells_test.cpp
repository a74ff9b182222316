#include "core/asc/grid_cells.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/asc/grid_input.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

// Bytes that another program rewrites while they are read: after `reads`
// reads, every later one sees `after` instead of `before`.
class RewrittenInput final : public GridInput {
 public:
  RewrittenInput(std::string before, std::string after, int reads)
      : before_(std::move(before)), after_(std::move(after)), left_(reads) {}
  std::string_view ReadAt(uint64_t offset, std::size_t n, Scratch& scratch) const override {
    const std::string& now = left_-- > 0 ? before_ : after_;
    if (offset >= now.size()) return {};
    return BufferInput(now).ReadAt(offset, n, scratch);
  }
  uint64_t Size() const override { return before_.size(); }

 private:
  std::string before_, after_;
  mutable std::atomic<int> left_;
};

std::string ErrorOf(const GridInput& in, ThreadPool* pool, uint64_t count) {
  ReadOptions options;
  options.pool = pool;
  const ReadTuning tuning{8, 8, 0};
  const std::string name = "h.asc";
  std::vector<float> cells(count);
  try {
    ReadCells({in, name, options, tuning}, 0, cells.data(), count);
  } catch (const GridError& e) {
    return e.what();
  }
  return "";
}

TEST(ReadCells, FileRewrittenWhileRead) {
  const std::string full = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16";
  ThreadPool pool(3);
  // Cut short after the first pieces: it ends early, with one thread or many.
  EXPECT_EQ("h.asc: ends after 4 of 16 cell values",
            ErrorOf(RewrittenInput(full, "1 2 3 4", 1), nullptr, 16));
  // Counted with one content and parsed with another: never a grid with holes.
  const int pieces = static_cast<int>((full.size() + 7) / 8);
  EXPECT_EQ("h.asc: the file changed while it was read",
            ErrorOf(RewrittenInput(full, "1 2 3 4 5 6 7 8 9", pieces), &pool, 16));
  EXPECT_EQ("", ErrorOf(RewrittenInput(full, full, 0), &pool, 16));
}

}  // namespace
}  // namespace qm
