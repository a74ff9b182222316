#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/platform.h"
#include "temp_folder.h"

namespace qm {
namespace {

// A file written to the disk and dropped from the system's cache: its
// mapping is not in memory until it is brought in.
TEST(ResidentPages, AMappingLeftByTheCacheIsBroughtIn) {
  const std::filesystem::path dir = testing::MakeTempFolder("qm-pages");
  const std::string path = (dir / "cells").string();
  constexpr std::size_t kBytes = std::size_t{4} << 20;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::vector<char> bytes(kBytes, 7);
  ASSERT_EQ(::write(fd, bytes.data(), kBytes), static_cast<ssize_t>(kBytes));
  ASSERT_EQ(::fsync(fd), 0);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  void* map = ::mmap(nullptr, kBytes, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  const auto* cells = static_cast<const char*>(map);
  if (InMemory(cells, kBytes)) {
    ::munmap(map, kBytes);
    ::close(fd);
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "which pages are in memory cannot be told here: a file system that keeps "
                    "them (tmpfs), or a build without mincore";
  }
  EXPECT_FALSE(InMemory(cells + kBytes / 2, 1));
  BringIn(cells, kBytes);
  EXPECT_TRUE(InMemory(cells, kBytes));
  EXPECT_TRUE(InMemory(cells + 3, kBytes - 5));  // not page-aligned
  EXPECT_EQ(cells[kBytes - 1], 7);
  ::munmap(map, kBytes);
  ::close(fd);
  std::filesystem::remove_all(dir);
}

TEST(ResidentPages, MemoryOfOurOwnIsInMemoryOnceWritten) {
  std::vector<float> cells(1 << 20, 1.0f);
  EXPECT_TRUE(InMemory(cells.data(), cells.size() * sizeof(float)));
  EXPECT_TRUE(InMemory(cells.data(), 0));
}

}  // namespace
}  // namespace qm
