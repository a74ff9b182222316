/*
 * Asks Linux to back the 2 MiB blocks that lie wholly inside a memory range with huge pages, and
 * does nothing in other builds.
 */
#include <cstdint>

#include "core/platform/platform.h"

#if !defined(QM_PORTABLE) && defined(__linux__)
#include <sys/mman.h>
#endif

namespace qm {

#if !defined(QM_PORTABLE) && defined(__linux__) && defined(MADV_HUGEPAGE)
void AdviseHugePages(void* data, std::size_t bytes) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<uintptr_t>(data);
  // Rounds inward, so that memory outside the range is not advised: 6 MiB starting at 3 MiB gives
  // 4 to 8 MiB.
  const uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
#else
void AdviseHugePages(void*, std::size_t) {}
#endif

}  // namespace qm
