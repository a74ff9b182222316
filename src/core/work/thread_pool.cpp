#include "core/work/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

#include "core/platform/usable_cores.h"

namespace qm {

ThreadPool::ThreadPool(unsigned threads) {
  if (threads == 0) threads = UsableCores();
  for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& w : workers_) w.join();
}

bool ThreadPool::RunOne(std::unique_lock<std::mutex>& lock) {
  if (queue_.empty()) return false;
  auto task = std::move(queue_.front());
  queue_.pop_front();
  lock.unlock();
  task();
  lock.lock();
  return true;
}

void ThreadPool::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_ && queue_.empty()) return;
    RunOne(lock);
  }
}

void ThreadPool::ParallelFor(std::size_t n, const std::function<void(std::size_t)>& body) {
  if (n == 0) return;
  if (n == 1 || workers_.empty()) {
    for (std::size_t i = 0; i < n; ++i) body(i);
    return;
  }
  struct Batch {
    std::atomic<std::size_t> next{0};
    std::size_t pending = 0;  // guarded by the pool's mutex
    std::vector<std::exception_ptr> errors;
  };
  auto batch = std::make_shared<Batch>();
  batch->pending = n;
  batch->errors.resize(n);
  auto run = [this, batch, n, &body] {
    std::size_t i = batch->next.fetch_add(1);
    if (i >= n) return;
    try {
      body(i);
    } catch (...) {
      batch->errors[i] = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (--batch->pending == 0) done_.notify_all();
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < n; ++i) queue_.emplace_back(run);
  }
  wake_.notify_all();
  done_.notify_all();
  std::unique_lock<std::mutex> lock(mutex_);
  while (batch->pending > 0) {
    // Help with queued work (ours or a nested loop's) instead of idling.
    if (!RunOne(lock)) done_.wait(lock, [&] { return batch->pending == 0 || !queue_.empty(); });
  }
  lock.unlock();
  for (auto& e : batch->errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace qm
