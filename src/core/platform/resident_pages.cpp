#include <cstdint>
#include <vector>

#include "core/platform/platform.h"

#if !defined(QM_PORTABLE) && defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qm {

namespace {

std::size_t PageBytes() {
#if !defined(QM_PORTABLE) && defined(__unix__)
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
#else
  return 4096;
#endif
}

}  // namespace

#if !defined(QM_PORTABLE) && defined(__unix__)
bool InMemory(const void* data, std::size_t bytes) {
  if (bytes == 0) return true;
  const std::size_t page = PageBytes();
  const auto begin = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
  const auto end = reinterpret_cast<uintptr_t>(data) + bytes;
  const std::size_t length = end - begin;
  thread_local std::vector<unsigned char> pages;
  pages.resize((length + page - 1) / page);
  if (::mincore(reinterpret_cast<void*>(begin), length, pages.data()) != 0) return false;
  for (const unsigned char p : pages)
    if ((p & 1) == 0) return false;
  return true;
}
#else
bool InMemory(const void*, std::size_t) {
  return true;  // unknown: nothing can be done about it anyway
}
#endif

void BringIn(const void* data, std::size_t bytes) {
  AdviseWillNeed(data, bytes);
  // Advice alone may be dropped; a read of each page waits for it here.
  const auto* bytesIn = static_cast<const volatile unsigned char*>(data);
  const std::size_t page = PageBytes();
  for (std::size_t i = 0; i < bytes; i += page) (void)bytesIn[i];
  if (bytes > 0) (void)bytesIn[bytes - 1];
}

}  // namespace qm
