#include "core/platform/available_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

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

struct Hierarchy {
  std::string mount;   // where the hierarchy is mounted
  std::string folder;  // the process's cgroup below the mount, "" or "/a/b"
  const Controller* files = nullptr;
};

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

// The process's cgroup path in the v2 hierarchy ("0::/a/b") or in the v1
// hierarchy that holds the memory controller ("4:memory:/a/b").
std::optional<std::string> CgroupPath(const std::string& file, bool v2) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t a = line.find(':');
    const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::vector<std::string> controllers = Split(line.substr(a + 1, b - a - 1), ',');
    const bool match =
        v2 ? (line.compare(0, a, "0") == 0 && controllers.empty())
           : std::find(controllers.begin(), controllers.end(), "memory") != controllers.end();
    if (match) return line.substr(b + 1);
  }
  return std::nullopt;
}

// Finds the mounts of the memory hierarchies in mountinfo and the process's
// folder in each. A mount's root (a container sees only its own subtree) is
// taken off the process's path.
std::vector<Hierarchy> MemoryHierarchies(const MemorySources& s) {
  std::vector<Hierarchy> out;
  std::ifstream in(s.root + "/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    const std::vector<std::string> left = Split(line.substr(0, dash), ' ');
    const std::vector<std::string> right = Split(line.substr(dash + 3), ' ');
    if (left.size() < 5 || right.size() < 3) continue;
    const bool v2 = right[0] == "cgroup2";
    if (!v2) {
      if (right[0] != "cgroup") continue;
      const std::vector<std::string> options = Split(right[2], ',');
      if (std::find(options.begin(), options.end(), "memory") == options.end()) continue;
    }
    const std::optional<std::string> path = CgroupPath(s.root + "/proc/self/cgroup", v2);
    if (!path) continue;
    std::string rel = *path;
    const std::string& mountRoot = left[3];
    if (mountRoot != "/" && rel.compare(0, mountRoot.size(), mountRoot) == 0)
      rel = rel.substr(mountRoot.size());
    while (!rel.empty() && rel.back() == '/') rel.pop_back();
    out.push_back({s.root + left[4], rel, v2 ? &kV2 : &kV1});
  }
  return out;
}

// The room left under one folder's limit, or none when it sets none.
std::optional<uint64_t> RoomAt(const std::string& folder, const Controller& files) {
  const std::optional<uint64_t> limit = ReadValueFile(folder + "/" + files.limit);
  if (!limit) return std::nullopt;
  uint64_t used = ReadValueFile(folder + "/" + files.usage).value_or(0);
  const uint64_t cache = ReadStat(folder + "/memory.stat", files.inactiveFile).value_or(0);
  used -= std::min(used, cache);
  return *limit > used ? *limit - used : 0;
}

// The process's cgroup and every parent up to the mount: a parent's limit
// binds its children.
std::optional<uint64_t> RoomUp(const Hierarchy& h) {
  std::optional<uint64_t> room;
  std::string folder = h.folder;
  for (;;) {
    if (const auto r = RoomAt(h.mount + folder, *h.files)) room = std::min(room.value_or(*r), *r);
    if (folder.empty()) return room;
    folder.resize(folder.rfind('/'));
  }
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
  for (const Hierarchy& h : MemoryHierarchies(sources)) {
    if (const auto r = RoomUp(h)) room = std::min(room.value_or(*r), *r);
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
