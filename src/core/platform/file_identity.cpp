// A file's identity by its path, the clock that stamps it, and read-ahead hints:
// POSIX stat, clock_gettime and madvise, or std::filesystem and nothing.
#include <limits>

#include "core/platform/platform.h"
#include "core/platform/remote_path.h"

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

namespace {

// The same while the store is there, and never settled, so that no copy of
// its frames is kept.
FileIdentity StoreIdentity(FileIdentity folder) {
  folder.size = 0;
  folder.modifiedNs = std::numeric_limits<int64_t>::max();
  folder.changedNs = 0;
  return folder;
}

}  // namespace

#if QM_HAVE_POSIX_STAT

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  if (IsRemotePath(path)) return RemoteIdentityOf(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  if (S_ISDIR(st.st_mode) && IsChunkStore(path)) return StoreIdentity(IdentityOfStat(st));
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return IdentityOfStat(st);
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

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  if (IsRemotePath(path)) return RemoteIdentityOf(path);
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(path, ec) && IsChunkStore(path)) return StoreIdentity(FileIdentity{});
  if (!fs::is_regular_file(path, ec) || ec) return std::nullopt;
  FileIdentity file;
  file.size = static_cast<uint64_t>(fs::file_size(path, ec));
  if (ec) return std::nullopt;
  const fs::file_time_type modified = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  file.modifiedNs = Nanoseconds(modified);
  return file;
}

int64_t FileClockNowNs() {
  return Nanoseconds(std::filesystem::file_time_type::clock::now());
}

#endif

// The order of the words is part of the cache's keys: changing it misses every copy.
std::string IdentityText(const FileIdentity& file) {
  return std::to_string(file.size) + ' ' + std::to_string(file.modifiedNs) + ' ' +
         std::to_string(file.inode) + ' ' + std::to_string(file.device) + ' ' +
         std::to_string(file.changedNs);
}

uint64_t Fnv1a(std::string_view text, uint64_t basis) {
  uint64_t h = basis;
  for (const char ch : text) {
    h ^= static_cast<unsigned char>(ch);
    h *= 0x100000001b3ull;
  }
  return h;
}

bool IsSettled(const FileIdentity& file) {
  constexpr int64_t kSettleNs = 2'000'000'000;
  return FileClockNowNs() - file.modifiedNs >= kSettleNs;
}

#if !defined(QM_PORTABLE) && defined(__unix__)
void AdviseWillNeed(const void* data, std::size_t bytes) {
  ::madvise(const_cast<void*>(data), bytes, MADV_WILLNEED);
}
#else
void AdviseWillNeed(const void*, std::size_t) {}
#endif

}  // namespace qm
