#include "core/sequence/name_order.h"

#include <algorithm>
#include <cctype>

namespace qm {

bool AsciiCaseInsensitiveOrder::Less(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

StepOrder::StepOrder(const std::vector<std::string>& paths, const NameOrder& names)
    : names_(names) {
  if (names.ComparesNumbers()) pattern_ = NamePattern::FromPaths(paths);
}

std::optional<double> StepOrder::StepOf(const std::string& path) const {
  if (!pattern_ || FolderOf(path) != pattern_->Folder()) return std::nullopt;
  return pattern_->StepOf(NameOf(path));
}

bool StepOrder::Less(const std::string& a, const std::string& b) const {
  const std::optional<double> x = StepOf(a);
  const std::optional<double> y = StepOf(b);
  if (x && y && *x != *y) return *x < *y;
  return names_.Less(a, b);
}

}  // namespace qm
