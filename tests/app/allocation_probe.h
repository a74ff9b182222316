// Watches the program's own allocations: the test program's global operator
// new goes through here, so that a test can see the largest single request
// made while it looks, or make big requests fail as if memory had run out.
#pragma once

#include <cstddef>
#include <limits>

namespace qm::test {

// Watches while it lives; only one at a time.
class AllocationProbe {
 public:
  // Requests of `failFrom` bytes or more throw std::bad_alloc.
  explicit AllocationProbe(std::size_t failFrom = std::numeric_limits<std::size_t>::max());
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  // The largest single request since the probe began, failed ones included.
  std::size_t Largest() const;
};

}  // namespace qm::test
