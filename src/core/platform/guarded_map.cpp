// A mapped file cut short faults every read beyond its new end (SIGBUS),
// wherever the bytes are read. A read lease makes the kernel tell us before a
// program may open the mapped file for writing or truncate it; the signal's
// handler then copies the mapping's bytes into memory of our own, puts that
// memory at the mapping's very address and lets the file go.
#include "core/platform/guarded_map.h"

#if !defined(QM_PORTABLE) && defined(__unix__)

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#include "core/platform/platform.h"

namespace qm::guarded {

namespace {

enum State : int { kFree, kSetting, kLive, kCopying, kCopied, kClosing };

struct Slot {
  std::atomic<int> state{kFree};
  std::atomic<char*> base{nullptr};
  std::size_t bytes = 0;
  int fd = -1;  // holds the lease
};

// Every frame resident in a budget fits easily; beyond, copies are read in.
constexpr std::size_t kSlots = 1024;
Slot slots[kSlots];

// Each mapping holds a descriptor: at most a quarter of those the process
// may open, so that files can still be opened with many frames mapped.
std::size_t UsableSlots() {
  static const std::size_t usable = [] {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kSlots;
    return std::min<std::size_t>(kSlots, static_cast<std::size_t>(limit.rlim_cur / 4));
  }();
  return usable;
}

// A real-time signal, so that breaks of several leases are each delivered;
// one of our own beyond those the C library takes.
int LeaseSignal() {
  return SIGRTMIN + 6;
}

// Swaps the slot's mapping for a private copy of its bytes, then gives up
// the lease, which lets the waiting program go on.
void Detach(Slot& slot) {
  int live = kLive;
  if (!slot.state.compare_exchange_strong(live, kCopying)) return;
  char* base = slot.base.load();
  void* copy =
      ::mmap(nullptr, slot.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (copy != MAP_FAILED) {
    std::memcpy(copy, base, slot.bytes);
    ::mprotect(copy, slot.bytes, PROT_READ);
    ::mremap(copy, slot.bytes, slot.bytes, MREMAP_MAYMOVE | MREMAP_FIXED, base);
  }
  ::fcntl(slot.fd, F_SETLEASE, F_UNLCK);
  slot.state.store(kCopied);
}

// Which lease is breaking is not told reliably: every one being broken is
// detached.
void OnLeaseBreak(int, siginfo_t*, void*) {
  const int saved = errno;
  for (Slot& slot : slots)
    if (slot.state.load() == kLive && ::fcntl(slot.fd, F_GETLEASE) != F_RDLCK) Detach(slot);
  errno = saved;
}

bool HandlerInstalled() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = &OnLeaseBreak;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    installed = ::sigaction(LeaseSignal(), &action, nullptr) == 0;
  });
  return installed;
}

Slot* Claim() {
  for (std::size_t i = 0; i < UsableSlots(); ++i) {
    int free = kFree;
    if (slots[i].state.compare_exchange_strong(free, kSetting)) return &slots[i];
  }
  return nullptr;
}

}  // namespace

const char* Map(int fd, std::size_t bytes) {
  if (bytes == 0 || !HandlerInstalled()) return nullptr;
  Slot* slot = Claim();
  if (!slot) return nullptr;
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  bool held = own >= 0 && ::fcntl(own, F_SETSIG, LeaseSignal()) == 0 &&
              ::fcntl(own, F_SETLEASE, F_RDLCK) == 0;
  void* base = held ? ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, own, 0) : MAP_FAILED;
  // Cut short before the lease was taken.
  struct stat st {};
  held = base != MAP_FAILED && ::fstat(own, &st) == 0 &&
         static_cast<uint64_t>(st.st_size) >= static_cast<uint64_t>(bytes);
  if (!held) {
    if (base != MAP_FAILED) ::munmap(base, bytes);
    if (own >= 0) ::close(own);  // also gives up the lease
    slot->state.store(kFree);
    return nullptr;
  }
  slot->bytes = bytes;
  slot->fd = own;
  slot->base.store(static_cast<char*>(base));
  slot->state.store(kLive);
  // A break before the slot was live found nothing to detach.
  if (::fcntl(own, F_GETLEASE) != F_RDLCK) Detach(*slot);
  return static_cast<const char*>(base);
}

const char* ReadIn(int fd, std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  auto* data = static_cast<char*>(block);
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t r = ::pread(fd, data + got, bytes - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  if (got < bytes) {
    ::munmap(block, bytes);
    return nullptr;
  }
  ::mprotect(block, bytes, PROT_READ);
  return data;
}

void Release(const char* data, std::size_t bytes) {
  for (Slot& slot : slots) {
    const int state = slot.state.load();
    if (state < kLive || state > kCopied || slot.base.load() != data) continue;
    for (;;) {
      int now = slot.state.load();
      if (now == kCopying) {
        CpuRelax();  // the handler, on another thread, is copying
        continue;
      }
      if (slot.state.compare_exchange_strong(now, kClosing)) break;
    }
    ::munmap(const_cast<char*>(data), bytes);
    ::close(slot.fd);
    slot.base.store(nullptr);
    slot.state.store(kFree);
    return;
  }
  ::munmap(const_cast<char*>(data), bytes);  // read in
}

}  // namespace qm::guarded

#endif
