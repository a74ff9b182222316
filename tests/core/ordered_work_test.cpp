#include "core/work/ordered_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/work/thread_pool.h"

namespace qm {
namespace {

TEST(ForEachInOrder, GivesTheLowestFailureWithEveryEarlierItemDoneAndBoundsTheWork) {
  ThreadPool pool(6);
  constexpr std::size_t kItems = 200;
  const std::vector<std::size_t> failing = {150, 37, 90, 38};
  for (ThreadPool* p : {static_cast<ThreadPool*>(nullptr), &pool}) {
    SCOPED_TRACE(p ? "pool" : "one thread");
    std::vector<std::atomic<int>> runs(kItems);
    std::atomic<int> busy{0};
    std::atomic<int> mostBusy{0};
    try {
      ForEachInOrder(p, kItems, 3, [&](std::size_t i) {
        const int now = ++busy;
        int seen = mostBusy.load();
        while (now > seen && !mostBusy.compare_exchange_weak(seen, now)) {
        }
        // Nested work on the same pool, as the reader does within one file.
        pool.ParallelFor(8, [](std::size_t) {});
        runs[i]++;
        --busy;
        if (std::find(failing.begin(), failing.end(), i) != failing.end())
          throw std::runtime_error(std::to_string(i));
      });
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "37");
    }
    for (std::size_t i = 0; i <= 37; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    for (std::size_t i = 38; i < kItems; ++i) EXPECT_LE(runs[i].load(), 1) << i;
    EXPECT_LE(mostBusy.load(), 3);
  }
}

// After a failure no further item is started: a failing first item leaves
// nearly all of a long run undone.
TEST(ForEachInOrder, StartsNoItemAfterAFailure) {
  ThreadPool pool(4);
  constexpr std::size_t kItems = 400;
  std::atomic<std::size_t> ran{0};
  EXPECT_THROW(ForEachInOrder(&pool, kItems, 4,
                              [&](std::size_t i) {
                                ++ran;
                                if (i == 0) throw std::runtime_error("0");
                                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              }),
               std::runtime_error);
  // Those already running when the first item failed, and one more each at most.
  EXPECT_LT(ran.load(), 40u);
}

}  // namespace
}  // namespace qm
