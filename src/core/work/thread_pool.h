// A fixed pool of worker threads. ParallelFor may be nested: a waiting caller
// runs queued tasks itself, so inner loops never deadlock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

class ThreadPool {
 public:
  explicit ThreadPool(unsigned threads = 0);  // 0: one per core it may use
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  unsigned Size() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Runs body(i) for i in [0, n). The first exception (lowest i) is rethrown
  // after every task has finished.
  void ParallelFor(std::size_t n, const std::function<void(std::size_t)>& body);

 private:
  bool RunOne(std::unique_lock<std::mutex>& lock);
  void WorkerLoop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

// body(i) for i in [0, n): on `pool` when there is one, else in order here.
inline void ParallelForOn(ThreadPool* pool, std::size_t n,
                          const std::function<void(std::size_t)>& body) {
  if (pool) {
    pool->ParallelFor(n, body);
  } else {
    for (std::size_t i = 0; i < n; ++i) body(i);
  }
}

}  // namespace qm
