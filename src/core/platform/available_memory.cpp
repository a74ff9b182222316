#include "core/platform/available_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string_view>

#include "core/platform/cgroup_folders.h"

namespace qm {

namespace {

std::optional<uint64_t> ParseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  uint64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

// The number a one-value file holds; none for "max", a missing file or other text.
std::optional<uint64_t> ReadValueFile(const std::string& path) {
  std::ifstream in(path);
  std::string word;
  if (!(in >> word)) return std::nullopt;
  return ParseNumber(word);
}

// The value after `key` and a space in a "key value" file such as memory.stat.
std::optional<uint64_t> ReadStat(const std::string& path, std::string_view key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
        line[key.size()] == ' ')
      return ParseNumber(std::string_view(line).substr(key.size() + 1));
  }
  return std::nullopt;
}

// The files of one cgroup version's memory controller.
struct Controller {
  const char* limit;
  const char* usage;
  const char* inactiveFile;  // key in memory.stat: page cache the kernel can drop
};
constexpr Controller kV2{"memory.max", "memory.current", "inactive_file"};
constexpr Controller kV1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

// The room left under one folder's limit, or none when it sets none.
std::optional<uint64_t> RoomAt(const std::string& folder, const Controller& files) {
  const std::optional<uint64_t> limit = ReadValueFile(folder + "/" + files.limit);
  if (!limit) return std::nullopt;
  uint64_t used = ReadValueFile(folder + "/" + files.usage).value_or(0);
  const uint64_t cache = ReadStat(folder + "/memory.stat", files.inactiveFile).value_or(0);
  used -= std::min(used, cache);
  return *limit > used ? *limit - used : 0;
}

}  // namespace

std::optional<uint64_t> ReadMeminfoBytes(const std::string& path, std::string_view key) {
  const std::optional<uint64_t> kib = ReadStat(path, key);
  if (!kib) return std::nullopt;
  return *kib > UINT64_MAX / 1024 ? UINT64_MAX : *kib * 1024;
}

std::optional<uint64_t> ReadMemAvailable(const std::string& path) {
  return ReadMeminfoBytes(path, "MemAvailable:");
}

std::optional<uint64_t> CgroupMemoryRoom(const MemorySources& sources) {
  std::optional<uint64_t> room;
  for (const CgroupHierarchy& h : CgroupHierarchies(sources.root, "memory")) {
    for (const std::string& folder : h.foldersUp) {
      if (const auto r = RoomAt(folder, h.v2 ? kV2 : kV1)) room = std::min(room.value_or(*r), *r);
    }
  }
  return room;
}

std::optional<uint64_t> AvailableMemory(const MemorySources& sources) {
  const std::optional<uint64_t> system = ReadMemAvailable(sources.root + "/proc/meminfo");
  const std::optional<uint64_t> cgroup = CgroupMemoryRoom(sources);
  if (system && cgroup) return std::min(*system, *cgroup);
  return system ? system : cgroup;
}

}  // namespace qm
