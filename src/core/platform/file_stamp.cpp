// A file's stamp by its path, the clock that stamps it, and read-ahead hints:
// POSIX stat, clock_gettime and madvise, or std::filesystem and nothing.
#include "core/platform/platform.h"

#if !defined(QM_PORTABLE) && defined(__unix__)
#include <sys/mman.h>
#endif

// A file's identity needs stat() wherever there is one, also in the
// portable build: nothing portable tells a replaced file from the old one.
#if defined(__unix__)
#define QM_HAVE_POSIX_STAT 1
#include "core/platform/posix_stat.h"
#else
#define QM_HAVE_POSIX_STAT 0
#include <chrono>
#include <filesystem>
#include <system_error>
#endif

namespace qm {

#if QM_HAVE_POSIX_STAT

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return StampOfStat(st);
}

int64_t FileClockNowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

#else

namespace {

int64_t Nanoseconds(std::filesystem::file_time_type t) {
  return static_cast<int64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || ec) return std::nullopt;
  FileStamp stamp;
  stamp.size = static_cast<uint64_t>(fs::file_size(path, ec));
  if (ec) return std::nullopt;
  const fs::file_time_type modified = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  stamp.modifiedNs = Nanoseconds(modified);
  return stamp;
}

int64_t FileClockNowNs() {
  return Nanoseconds(std::filesystem::file_time_type::clock::now());
}

#endif

#if !defined(QM_PORTABLE) && defined(__unix__)
void AdviseWillNeed(const void* data, std::size_t bytes) {
  ::madvise(const_cast<void*>(data), bytes, MADV_WILLNEED);
}
#else
void AdviseWillNeed(const void*, std::size_t) {}
#endif

}  // namespace qm
