#include "core/platform/cgroup_folders.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

namespace qm {

namespace {

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

bool Holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The process's cgroup path in the v2 hierarchy ("0::/a/b") or in the v1
// hierarchy that holds the controller ("4:memory:/a/b").
std::optional<std::string> CgroupPath(const std::string& file, bool v2,
                                      std::string_view controller) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t a = line.find(':');
    const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::vector<std::string> controllers = Split(line.substr(a + 1, b - a - 1), ',');
    const bool match =
        v2 ? (line.compare(0, a, "0") == 0 && controllers.empty()) : Holds(controllers, controller);
    if (match) return line.substr(b + 1);
  }
  return std::nullopt;
}

std::vector<std::string> FoldersUp(const std::string& mount, std::string folder) {
  std::vector<std::string> up;
  for (;;) {
    up.push_back(mount + folder);
    if (folder.empty()) return up;
    folder.resize(folder.rfind('/'));
  }
}

}  // namespace

std::vector<CgroupHierarchy> CgroupHierarchies(const std::string& root,
                                               std::string_view controller) {
  std::vector<CgroupHierarchy> out;
  std::ifstream in(root + "/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    const std::vector<std::string> left = Split(line.substr(0, dash), ' ');
    const std::vector<std::string> right = Split(line.substr(dash + 3), ' ');
    if (left.size() < 5 || right.size() < 3) continue;
    const bool v2 = right[0] == "cgroup2";
    if (!v2 && (right[0] != "cgroup" || !Holds(Split(right[2], ','), controller))) continue;
    const std::optional<std::string> path = CgroupPath(root + "/proc/self/cgroup", v2, controller);
    if (!path) continue;
    std::string rel = *path;
    const std::string& mountRoot = left[3];
    if (mountRoot != "/" && rel.compare(0, mountRoot.size(), mountRoot) == 0)
      rel = rel.substr(mountRoot.size());
    while (!rel.empty() && rel.back() == '/') rel.pop_back();
    out.push_back({v2, FoldersUp(root + left[4], rel)});
  }
  return out;
}

}  // namespace qm
