/*
 * Multiplies sysconf's page count by its page size, and falls back to the MemTotal line of
 * /proc/meminfo, then to UINT64_MAX.
 */
#include "core/platform/available_memory.h"
#include "core/platform/platform.h"

#if !defined(QM_PORTABLE) && defined(__unix__)
#define QM_HAVE_SYSCONF 1
#include <unistd.h>
#else
#define QM_HAVE_SYSCONF 0
#endif

namespace qm {

uint64_t PhysicalMemory() {
#if QM_HAVE_SYSCONF
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf gives -1 for what it cannot tell. Both factors are widened first, as the product may
  // not fit a 32-bit long.
  if (pages > 0 && pageSize > 0)
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
#endif
  // Linux without sysconf's answer; elsewhere the file is missing.
  return ReadMeminfoBytes("/proc/meminfo", "MemTotal:").value_or(UINT64_MAX);
}

}  // namespace qm
