// Where this process's cgroup keeps one controller's files: the mounts of
// the v2 hierarchy and of the v1 hierarchy holding that controller, and the
// process's folder below each. Memory limits and CPU quotas are read there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct CgroupHierarchy {
  bool v2 = false;
  // The process's folder, then each parent up to the hierarchy's mount: a
  // parent's limit binds its children.
  std::vector<std::string> foldersUp;
};

// Finds the hierarchies through `root`/proc/self/mountinfo and
// `root`/proc/self/cgroup; `root` is put before every absolute path, so tests
// can lay out a fake system. A mount's root (a container sees only its own
// subtree) is taken off the process's path.
std::vector<CgroupHierarchy> CgroupHierarchies(const std::string& root,
                                               std::string_view controller);

}  // namespace qm
