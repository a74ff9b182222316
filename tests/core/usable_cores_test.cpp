#include "core/platform/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/platform.h"
#include "core/work/thread_pool.h"
#include "fake_system.h"

namespace qm {
namespace {

using testing::FakeFiles;
using testing::FakeSystem;

TEST(UsableCores, ReadsTheCoresOfACpuMaxLine) {
  const struct {
    const char* text;
    std::optional<unsigned> cores;
  } cases[] = {
      {"200000 100000\n", 2u},
      {"150000 100000\n", 2u},  // a part of a core still runs a thread
      {"50000 100000", 1u},
      {"1000 1000000\n", 1u},
      {"1600000 100000\n", 16u},
      {"max 100000\n", std::nullopt},
      {"max\n", std::nullopt},
      {"", std::nullopt},
      {"200000\n", std::nullopt},
      {"0 100000\n", std::nullopt},
      {"-1 100000\n", std::nullopt},
      {"200000 0\n", std::nullopt},
      {"200000 100000 7\n", std::nullopt},
      {"2e5 100000\n", std::nullopt},
      {"99999999999999999999 100000\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CoresOfCpuMax(c.text), c.cores);
  }
  EXPECT_EQ(CoresOfQuota("300000\n", "100000\n"), 3u);
  EXPECT_EQ(CoresOfQuota("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(CoresOfQuota("", ""), std::nullopt);
}

const std::string kV2Mounts =
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n";
const std::string kV1Mounts =
    "32 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 /docker/abc /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
    "36 32 0:33 /docker/abc /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";

TEST(UsableCores, TakesTheTightestQuotaOfTheCgroupAndItsParents) {
  const struct {
    const char* what;
    FakeFiles files;
    std::optional<unsigned> cores;
  } cases[] = {
      {"v2 quota on the process's cgroup",
       {{"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/ci/job\n"},
        {"/sys/fs/cgroup/ci/job/cpu.max", "200000 100000\n"}},
       2u},
      {"v2 parent's quota binds a child without one",
       {{"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/ci/job\n"},
        {"/sys/fs/cgroup/ci/cpu.max", "300000 100000\n"},
        {"/sys/fs/cgroup/ci/job/cpu.max", "max 100000\n"}},
       3u},
      {"v2 child tighter than its parent",
       {{"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/ci/job\n"},
        {"/sys/fs/cgroup/ci/cpu.max", "800000 100000\n"},
        {"/sys/fs/cgroup/ci/job/cpu.max", "100000 100000\n"}},
       1u},
      {"v2 without a quota",
       {{"/proc/self/mountinfo", kV2Mounts},
        {"/proc/self/cgroup", "0::/user.slice\n"},
        {"/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}},
       std::nullopt},
      {"v1 container: the mount's root is taken off the path",
       {{"/proc/self/mountinfo", kV1Mounts},
        {"/proc/self/cgroup", "4:memory:/docker/abc\n3:cpu,cpuacct:/docker/abc\n0::/\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "250000\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
       3u},
      {"v1 unlimited",
       {{"/proc/self/mountinfo", kV1Mounts},
        {"/proc/self/cgroup", "3:cpu,cpuacct:/docker/abc\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
        {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
       std::nullopt},
      {"nothing known", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FakeSystem system(c.files);
    EXPECT_EQ(CgroupCores({system.Root()}), c.cores);
    EXPECT_EQ(UsableCores({system.Root()}),
              std::min(AffinityCores(), c.cores.value_or(AffinityCores())));
  }
}

// Run by the test below in a child started under taskset.
TEST(UsableCores, DISABLED_MatchTheCountItsParentExpects) {
  const char* expected = std::getenv("QM_EXPECTED_CORES");
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(UsableCores(), std::stoul(expected));
  EXPECT_EQ(ThreadPool().Size(), std::stoul(expected)) << "a pool of the default size";
}

// The CPUs this process may run on, lowest first.
std::vector<int> OwnCpus() {
  std::vector<int> cpus;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    for (std::size_t i = 0; i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &set)) cpus.push_back(static_cast<int>(i));
  }
#endif
  return cpus;
}

TEST(UsableCores, FollowTheAffinityAProcessStartsWith) {
#if defined(QM_PORTABLE)
  GTEST_SKIP() << "the portable build does not ask for the affinity";
#endif
  const std::string taskset = "/usr/bin/taskset";
  if (!IsExecutableFile(taskset)) GTEST_SKIP() << "no " << taskset;
  const std::vector<int> own = OwnCpus();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const unsigned quota = CgroupCores().value_or(~0u);
  std::string list;
  for (std::size_t n = 1; n <= std::min<std::size_t>(own.size(), 2); ++n) {
    if (n > 1) list += ',';
    list += std::to_string(own[n - 1]);
    SCOPED_TRACE("taskset -c " + list);
    const std::string expected = std::to_string(std::min(static_cast<unsigned>(n), quota));
    ChildProcess child("/usr/bin/env",
                       {"QM_EXPECTED_CORES=" + expected, taskset, "-c", list, self,
                        "--gtest_also_run_disabled_tests",
                        "--gtest_filter=UsableCores.DISABLED_MatchTheCountItsParentExpects"});
    EXPECT_EQ(child.Wait(), 0);
  }
}

}  // namespace
}  // namespace qm
