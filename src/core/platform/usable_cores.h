// How many threads this process can keep busy. hardware_concurrency counts
// the machine's CPUs, and under taskset, a container's cpuset or a CPU quota
// a pool of that size only takes turns on fewer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Where the system's files are read; `root` is put before every absolute
// path, so tests can lay out a fake system.
struct CpuSources {
  std::string root;
};

// The cores a cgroup v2 cpu.max ("QUOTA PERIOD", in microseconds) grants,
// rounded up; none for "max" or text that is not such a line.
std::optional<unsigned> CoresOfCpuMax(std::string_view text);
// The same from v1's cpu.cfs_quota_us and cpu.cfs_period_us; none for -1.
std::optional<unsigned> CoresOfQuota(std::string_view quota, std::string_view period);

// The tightest CPU quota of this process's cgroup and its parents, in cores;
// none without one.
std::optional<unsigned> CgroupCores(const CpuSources& sources = {});

// The CPUs this process's affinity mask allows; the machine's CPUs where the
// mask cannot be asked (the portable build).
unsigned AffinityCores();

// The smaller of the two, at least 1.
unsigned UsableCores(const CpuSources& sources = {});

}  // namespace qm
