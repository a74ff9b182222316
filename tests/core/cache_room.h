// Whether the cache writes copies on the disk the tests' folders are on: it
// leaves 5 % of a disk or 1 GiB free, whichever is less, and writes none
// below that. A test that needs copies says it skips, and why, instead of
// failing on a nearly full disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qm::testing {

// Empty where copies are written; else why not.
inline std::string NoRoomForCopies() {
  const std::string folder = std::filesystem::temp_directory_path().string();
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) != 0) return "";
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  const uint64_t free = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  const uint64_t reserve =
      std::min<uint64_t>(static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize / 20, 1024 * kMiB);
  // The copies of a test take a few MiB at most.
  if (free >= reserve + 64 * kMiB) return "";
  return "the disk of " + folder + " has " + std::to_string(free / kMiB) +
         " MiB free, too close to the " + std::to_string(reserve / kMiB) +
         " MiB the cache leaves free: it writes no copy there";
}

}  // namespace qm::testing

#define QM_SKIP_WHERE_NO_COPY_IS_WRITTEN() \
  if (const std::string why = ::qm::testing::NoRoomForCopies(); !why.empty()) GTEST_SKIP() << why
