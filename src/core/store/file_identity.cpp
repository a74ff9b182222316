#include "core/store/file_identity.h"

#include <sys/stat.h>

#include <ctime>

namespace qm {

namespace {

constexpr int64_t kSettleNs = 2'000'000'000;

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<int64_t>(t.tv_nsec);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
                      static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_dev)};
}

bool IsSettled(const FileIdentity& file) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int64_t age = Nanoseconds(now) - file.MtimeNs;
  return age >= kSettleNs;
}

}  // namespace qm
