// What a stopped process leaves behind: a table the signal handler reads
// with only async-signal-safe calls (kill, waitpid, unlink), filled by the threads
// that make partial files and start programs.
#include <array>
#include <atomic>
#include <cstring>

#include "core/platform/platform.h"

#if defined(__unix__)
#define QM_HAVE_POSIX_SIGNALS 1
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#define QM_HAVE_POSIX_SIGNALS 0
#endif

namespace qm {

namespace {

constexpr std::size_t kSlots = 256;
constexpr std::size_t kPathBytes = 4096;

enum Use : int { kFree, kFilling, kFile, kProgram };

struct Slot {
  std::atomic<int> use{kFree};
  std::array<char, kPathBytes> path{};
  std::atomic<long> pid{0};
};

std::array<Slot, kSlots>& Slots() {
  static std::array<Slot, kSlots> slots;
  return slots;
}

int Take(Use use, const std::string& path, long pid) {
  if (path.size() >= kPathBytes) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    Slot& slot = Slots()[i];
    int free = kFree;
    if (!slot.use.compare_exchange_strong(free, kFilling)) continue;
    std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
    slot.pid.store(pid);
    slot.use.store(use, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;  // more than the table holds: left behind if stopped
}

#if QM_HAVE_POSIX_SIGNALS

// Programs first, and waited for: a program still running could create a
// partial file again just after it was removed (ffmpeg opens its output only
// once it has read the first frame).
void CleanUpAndStop(int signal) {
  for (Slot& slot : Slots())
    if (slot.use.load(std::memory_order_acquire) == kProgram)
      ::kill(static_cast<pid_t>(slot.pid.load()), SIGKILL);
  for (Slot& slot : Slots())
    if (slot.use.load(std::memory_order_acquire) == kProgram)
      ::waitpid(static_cast<pid_t>(slot.pid.load()), nullptr, 0);  // ECHILD once reaped
  for (Slot& slot : Slots())
    if (slot.use.load(std::memory_order_acquire) == kFile) ::unlink(slot.path.data());
  // Ended by the signal, as the caller expects.
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  ::sigaction(signal, &usual, nullptr);
  ::raise(signal);
}

#endif

}  // namespace

CleanupToken::CleanupToken(CleanupToken&& other) noexcept : slot_(other.slot_) {
  other.slot_ = -1;
}

CleanupToken& CleanupToken::operator=(CleanupToken&& other) noexcept {
  if (this != &other) {
    Release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void CleanupToken::Release() {
  if (slot_ >= 0) Slots()[static_cast<std::size_t>(slot_)].use.store(kFree);
  slot_ = -1;
}

CleanupToken RemoveIfStopped(const std::string& path) {
  return CleanupToken(Take(kFile, path, 0));
}

CleanupToken EndIfStopped(long pid) {
  return CleanupToken(Take(kProgram, "", pid));
}

void CleanUpOnStopSignals() {
#if QM_HAVE_POSIX_SIGNALS
  struct sigaction action {};
  action.sa_handler = CleanUpAndStop;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
#endif
}

}  // namespace qm
