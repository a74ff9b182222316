#include "core/work/memory_room.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/work/ordered_work.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

TEST(MemoryRoom, KeepsWithinItsLimitsAndLetsLoneWorkGoAhead) {
  MemoryRoom room(100, 40);
  room.Take(250);  // nothing else could give room back: it goes ahead
  room.Give(250);
  room.Take(30);
  EXPECT_TRUE(room.Keep(30));
  room.Take(30);
  EXPECT_FALSE(room.Keep(30));  // 60 kept would pass the kept limit
  EXPECT_EQ(room.Working(), 30u);
  EXPECT_FALSE(room.KeepHeld(20));
  EXPECT_TRUE(room.KeepHeld(10));
  EXPECT_EQ(room.Kept(), 40u);
  room.Give(30);
  EXPECT_EQ(room.Working(), 0u);
  EXPECT_EQ(room.Peak(), 250u);
}

TEST(MemoryRoom, WorkWaitsForTheRoomOthersGiveBack) {
  MemoryRoom room(100, 0);
  room.Take(70);
  std::atomic<bool> started{false};
  std::thread second([&] {
    room.Take(70);
    started = true;
    room.Give(70);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(started);
  room.Give(70);
  second.join();
  EXPECT_TRUE(started);
  EXPECT_EQ(room.Peak(), 70u);
}

// Reads on a pool, each parsing with nested work on the same pool (so a
// waiting read's thread may take up another read), handing its grid to a
// writer of its own that gives the room back later: every read ends, and
// the room in use never passes the limit but for work taken up inside a read.
TEST(MemoryRoom, ReadsOnAPoolAndCopiesWaitingStayWithinTheLimit) {
  ThreadPool pool(6);
  MemoryRoom room(100, 30);
  std::mutex mutex;
  std::condition_variable queued;
  std::deque<int> toWrite;
  bool done = false;
  std::thread writer([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      queued.wait(lock, [&] { return done || !toWrite.empty(); });
      if (toWrite.empty()) return;
      toWrite.pop_front();
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      room.Give(30);
      lock.lock();
    }
  });
  std::atomic<int> nested{0};
  ForEachInOrder(&pool, 200, 6, [&](std::size_t) {
    static thread_local int depth = 0;
    if (depth > 0) ++nested;
    room.Take(30);
    {
      const MemoryRoom::Inside reading;
      ++depth;
      pool.ParallelFor(8, [](std::size_t) {});
      --depth;
    }
    if (room.Keep(30)) return;
    std::lock_guard lock(mutex);
    toWrite.push_back(0);
    queued.notify_one();
  });
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  queued.notify_one();
  writer.join();
  EXPECT_EQ(room.Kept(), 30u);
  EXPECT_EQ(room.Working(), 0u);
  if (nested == 0) {
    EXPECT_LE(room.Peak(), 100u);
  }
}

}  // namespace
}  // namespace qm
