// A POSIX stat() in the platform layer's terms, for the files of this folder
// that ask it.
#pragma once

#include <sys/stat.h>

#include <ctime>

#include "core/platform/platform.h"

namespace qm {

inline int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<int64_t>(t.tv_nsec);
}

inline FileIdentity IdentityOfStat(const struct stat& st) {
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
                      Nanoseconds(st.st_ctim)};
}

}  // namespace qm
