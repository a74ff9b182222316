/*
 * Nests ParallelFor inside itself on one pool and checks that 64 x 64 atomic counters each end at
 * 1, then that an error thrown in a loop body reaches the caller.
 */
#include "core/work/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace qm {
namespace {

TEST(ThreadPool, RunsEveryIndexOnceAcrossNestedLoops) {
  ThreadPool pool(4);
  std::vector<std::atomic<int>> hits(64 * 64);
  pool.ParallelFor(
      64, [&](std::size_t i) { pool.ParallelFor(64, [&](std::size_t j) { hits[i * 64 + j]++; }); });
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

TEST(ThreadPool, RethrowsTheLowestIndexError) {
  ThreadPool pool(4);
  try {
    pool.ParallelFor(100, [](std::size_t i) {
      // Ten indexes throw, 7, 17 and so on to 97; whichever fails first in time, "7" must arrive.
      if (i % 10 == 7) throw std::runtime_error(std::to_string(i));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "7");
  }
}

}  // namespace
}  // namespace qm
