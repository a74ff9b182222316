#include "core/platform/available_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_system.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::FakeFiles;
using testing::FakeSystem;

constexpr uint64_t kMiB = 1024 * 1024;

const char* const kMeminfo16G = "MemTotal: 33554432 kB\nMemAvailable: 16777216 kB\n";

const std::string kV2Mounts =
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
const std::string kV1Mounts =
    "32 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
    "36 32 0:33 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";

struct Case {
  const char* what;
  FakeFiles files;
  std::optional<uint64_t> expected;
};

TEST(AvailableMemory, TakesTheSmallerOfMeminfoAndTheCgroupRoom) {
  const std::vector<Case> cases = {
      {"v2 limit below MemAvailable, usage counted",
       {{"/proc/meminfo", kMeminfo16G},
        {"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/system.slice/job.service\n"},
        {"/sys/fs/cgroup/system.slice/job.service/memory.max", "1073741824\n"},
        {"/sys/fs/cgroup/system.slice/job.service/memory.current", "104857600\n"}},
       (1024 - 100) * kMiB},
      {"v2 page cache the kernel can drop is room",
       {{"/proc/meminfo", kMeminfo16G},
        {"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/job\n"},
        {"/sys/fs/cgroup/job/memory.max", "1073741824\n"},
        {"/sys/fs/cgroup/job/memory.current", "524288000\n"},
        {"/sys/fs/cgroup/job/memory.stat", "anon 104857600\ninactive_file 419430400\n"}},
       (1024 - 100) * kMiB},
      {"v2 parent's limit binds a child without one",
       {{"/proc/meminfo", kMeminfo16G},
        {"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/user.slice/app\n"},
        {"/sys/fs/cgroup/user.slice/memory.max", "536870912\n"},
        {"/sys/fs/cgroup/user.slice/app/memory.max", "max\n"}},
       512 * kMiB},
      {"v2 without a limit: MemAvailable",
       {{"/proc/meminfo", kMeminfo16G},
        {"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/\n"},
        {"/sys/fs/cgroup/memory.max", "max\n"}},
       16384 * kMiB},
      {"v2 limit above MemAvailable: MemAvailable",
       {{"/proc/meminfo", kMeminfo16G},
        {"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/big\n"},
        {"/sys/fs/cgroup/big/memory.max", "68719476736\n"}},
       16384 * kMiB},
      {"v1 container: the mount's root is taken off the path",
       {{"/proc/meminfo", kMeminfo16G},
        {"/proc/self/mountinfo", kV1Mounts},
        {"/proc/self/cgroup", "4:memory:/docker/abc\n3:cpu:/docker/abc\n0::/\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "268435456\n"},
        {"/sys/fs/cgroup/memory/memory.usage_in_bytes", "67108864\n"},
        {"/sys/fs/cgroup/memory/memory.stat", "cache 1\ntotal_inactive_file 33554432\n"}},
       (256 - 64 + 32) * kMiB},
      {"v1 unlimited: MemAvailable",
       {{"/proc/meminfo", kMeminfo16G},
        {"/proc/self/mountinfo", kV1Mounts},
        {"/proc/self/cgroup", "4:memory:/docker/abc\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       16384 * kMiB},
      {"usage above the limit leaves nothing",
       {{"/proc/meminfo", kMeminfo16G},
        {"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/full\n"},
        {"/sys/fs/cgroup/full/memory.max", "1000\n"},
        {"/sys/fs/cgroup/full/memory.current", "4096\n"}},
       0},
      {"no meminfo, a cgroup limit",
       {{"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/\n"},
        {"/sys/fs/cgroup/memory.max", "4096\n"}},
       4096},
      {"nothing known", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FakeSystem system(c.files);
    EXPECT_EQ(AvailableMemory({system.Root()}), c.expected);
  }
}

TEST(AvailableMemory, ReadsMemAvailableFromMeminfo) {
  testing::TempDir dir;
  EXPECT_EQ(ReadMemAvailable(dir.Write("meminfo",
                                       "MemTotal:  32 kB\nMemFree: 8 kB\n"
                                       "MemAvailable:   24331220 kB\nBuffers: 1 kB\n")),
            24331220ull * 1024);
  EXPECT_EQ(ReadMemAvailable(dir.Write("old", "MemTotal:  32 kB\nMemFree: 8 kB\n")), std::nullopt);
  EXPECT_EQ(ReadMemAvailable(dir.Path("missing")), std::nullopt);
  EXPECT_TRUE(ReadMemAvailable().has_value());  // this system's
  EXPECT_TRUE(AvailableMemory().has_value());
}

// The process's own memory cgroup folder in v2 or in v1, or "" without one.
std::string OwnMemoryCgroup() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) == 0 && fs::exists("/sys/fs/cgroup/cgroup.controllers"))
      return "/sys/fs/cgroup" + line.substr(3);
    const std::size_t a = line.find(":memory:");
    if (a != std::string::npos) return "/sys/fs/cgroup/memory" + line.substr(a + 8);
  }
  return "";
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

// A real child cgroup with a 64 MiB limit: this process moves into it, asks,
// and moves back. Needs root and a writable cgroup tree.
TEST(AvailableMemory, HonoursARealCgroupLimit) {
  const std::string own = OwnMemoryCgroup();
  if (own.empty()) GTEST_SKIP() << "no memory cgroup for this process";
  const bool v2 = own.rfind("/sys/fs/cgroup/memory", 0) != 0;
  const std::string child = own + "/qm-test-" + std::to_string(::getpid());
  std::error_code ec;
  if (!fs::create_directory(child, ec))
    GTEST_SKIP() << "cannot create a cgroup under " << own << ": " << ec.message();
  const std::string limit = child + (v2 ? "/memory.max" : "/memory.limit_in_bytes");
  const std::string pid = std::to_string(::getpid());
  std::optional<uint64_t> available;
  const bool joined =
      WriteFile(limit, std::to_string(64 * kMiB)) && WriteFile(child + "/cgroup.procs", pid);
  if (joined) {
    available = AvailableMemory();
    WriteFile(own + "/cgroup.procs", pid);
  }
  fs::remove(child, ec);
  if (!joined) GTEST_SKIP() << "cannot set a limit or join " << child;
  ASSERT_TRUE(available.has_value());
  EXPECT_LE(*available, 64 * kMiB);
  EXPECT_GT(*available, 32 * kMiB);  // this test holds far less
}

}  // namespace
}  // namespace qm
