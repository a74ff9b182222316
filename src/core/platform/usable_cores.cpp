#include "core/platform/usable_cores.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/platform/cgroup_folders.h"

#if defined(__linux__) && !defined(QM_PORTABLE)
#define QM_HAVE_AFFINITY 1
#include <sched.h>

#include <cerrno>
#include <vector>
#else
#define QM_HAVE_AFFINITY 0
#endif

namespace qm {

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole decimal number and nothing else.
std::optional<int64_t> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  int64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<unsigned> Cores(std::optional<int64_t> quota, std::optional<int64_t> period) {
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  const int64_t cores = *quota / *period + (*quota % *period != 0 ? 1 : 0);
  return static_cast<unsigned>(std::min<int64_t>(cores, 1 << 20));
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<unsigned> CoresAt(const std::string& folder, bool v2) {
  if (v2) return CoresOfCpuMax(FileText(folder + "/cpu.max"));
  return CoresOfQuota(FileText(folder + "/cpu.cfs_quota_us"),
                      FileText(folder + "/cpu.cfs_period_us"));
}

unsigned MachineCores() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::optional<unsigned> CoresOfCpuMax(std::string_view text) {
  text = Trimmed(text);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  return Cores(WholeNumber(text.substr(0, space)), WholeNumber(text.substr(space + 1)));
}

std::optional<unsigned> CoresOfQuota(std::string_view quota, std::string_view period) {
  return Cores(WholeNumber(quota), WholeNumber(period));
}

std::optional<unsigned> CgroupCores(const CpuSources& sources) {
  std::optional<unsigned> cores;
  for (const CgroupHierarchy& h : CgroupHierarchies(sources.root, "cpu")) {
    for (const std::string& folder : h.foldersUp) {
      if (const auto c = CoresAt(folder, h.v2)) cores = std::min(cores.value_or(*c), *c);
    }
  }
  return cores;
}

unsigned AffinityCores() {
#if QM_HAVE_AFFINITY
  // The kernel's mask may be wider than a cpu_set_t: grow until it fits.
  for (std::size_t cpus = CPU_SETSIZE; cpus <= (1u << 16); cpus *= 2) {
    std::vector<cpu_set_t> set((cpus + CPU_SETSIZE - 1) / CPU_SETSIZE);
    const std::size_t bytes = set.size() * sizeof(cpu_set_t);
    if (::sched_getaffinity(0, bytes, set.data()) == 0)
      return static_cast<unsigned>(std::max(1, CPU_COUNT_S(bytes, set.data())));
    if (errno != EINVAL) break;
  }
#endif
  return MachineCores();
}

unsigned UsableCores(const CpuSources& sources) {
  const unsigned affinity = AffinityCores();
  return std::max(1u, std::min(affinity, CgroupCores(sources).value_or(affinity)));
}

}  // namespace qm
