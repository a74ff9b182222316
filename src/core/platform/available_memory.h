// How much memory this process can still take: the system's MemAvailable,
// lowered to what a container's or a slice's memory cgroup still allows, so a
// load that does not fit is refused instead of killed by the kernel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Where the system's files are read. `root` is put before every absolute path
// (/proc/..., the cgroup mounts), so tests can lay out a fake system.
struct MemorySources {
  std::string root;
};

// The value of a meminfo line ("MemTotal:", in KiB) in bytes, or none when
// it is missing.
std::optional<uint64_t> ReadMeminfoBytes(const std::string& path, std::string_view key);

// The MemAvailable line of a meminfo file in bytes, or none when it is missing.
std::optional<uint64_t> ReadMemAvailable(const std::string& path = "/proc/meminfo");

// What the memory cgroups of this process (v2 memory.max, v1
// memory.limit_in_bytes, on its cgroup and every parent) still allow: the
// tightest limit less the usage that cannot be reclaimed. None without a limit.
std::optional<uint64_t> CgroupMemoryRoom(const MemorySources& sources = {});

// The smaller of MemAvailable and the cgroup room; none when neither is known.
std::optional<uint64_t> AvailableMemory(const MemorySources& sources = {});

}  // namespace qm
