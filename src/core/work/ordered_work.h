// Per-file work across the pool with the outcome of a one-thread run.
#pragma once

#include <cstddef>
#include <functional>

namespace qm {

class ThreadPool;

// Runs body(i) for i in [0, n), handing indices out in ascending order to at
// most `inFlight` tasks (and one per pool thread), so only that many items are
// in work at once.
// After a failure the indices above it are skipped; the failure of the lowest
// index is rethrown, as a one-thread run would. A null pool runs on the caller.
void ForEachInOrder(ThreadPool* pool, std::size_t n, std::size_t inFlight,
                    const std::function<void(std::size_t)>& body);

}  // namespace qm
