/*
 * Derives a naming rule from the paths of a sequence and tests other names against it. A rule is a
 * folder, a prefix and a suffix, with nothing but digits between the two. A single path gives up
 * its last run of digits as the variable part; several paths give the text they share at both
 * ends, cut back to where the digits begin. FromPaths returns a rule only when it matches the
 * names it came from.
 */
#include "core/follow/name_pattern.h"

#include <algorithm>

namespace qm {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// The text before and after the last run of digits of one name.
std::optional<std::pair<std::string, std::string>> AroundLastNumber(std::string_view name) {
  const std::size_t last = name.find_last_of("0123456789");
  if (last == std::string_view::npos) return std::nullopt;
  // Walks left from the last digit to the start of its run: run2-h-0030.asc gives "run2-h-" and
  // ".asc", and the 2 stays in the prefix.
  std::size_t first = last;
  while (first > 0 && IsDigit(name[first - 1])) --first;
  return std::pair{std::string(name.substr(0, first)), std::string(name.substr(last + 1))};
}

std::size_t CommonPrefixLength(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                  a.begin());
}

std::size_t CommonSuffixLength(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first -
                                  a.rbegin());
}

}  // namespace

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // The slash is kept so that PathOf can join folder and name by plain concatenation, also for an
  // empty folder.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

NamePattern::NamePattern(std::string folder, std::string prefix, std::string suffix)
    : folder_(std::move(folder)), prefix_(std::move(prefix)), suffix_(std::move(suffix)) {}

std::optional<NamePattern> NamePattern::FromPaths(const std::vector<std::string>& paths) {
  if (paths.empty()) return std::nullopt;
  const std::string folder = FolderOf(paths.front());
  for (const std::string& path : paths)
    if (FolderOf(path) != folder) return std::nullopt;
  const std::string_view first = NameOf(paths.front());
  std::optional<std::pair<std::string, std::string>> around = AroundLastNumber(first);
  if (!around) return std::nullopt;
  if (paths.size() == 1) return NamePattern(folder, around->first, around->second);

  // The shared text, with the digits it shares (h-00 of h-0030 and h-0031)
  // given back to the step number.
  std::size_t pre = first.size();
  // Both lengths start at the whole first name and shrink with each path. h-0030.asc and
  // h-0130.asc share "h-0" and "30.asc"; dropping the digits at the inner ends leaves "h-" and
  // ".asc".
  std::size_t post = first.size();
  for (const std::string& path : paths) {
    const std::string_view name = NameOf(path);
    pre = std::min(pre, CommonPrefixLength(first, name));
    post = std::min(post, CommonSuffixLength(first, name));
  }
  while (pre > 0 && IsDigit(first[pre - 1])) --pre;
  while (post > 0 && IsDigit(first[first.size() - post])) --post;
  NamePattern pattern(folder, std::string(first.substr(0, pre)),
                      std::string(first.substr(first.size() - post)));
  // Refuses names that differ in more than one number: a1-b1 and a2-b2 give the prefix "a" and no
  // suffix, and "1-b1" is not all digits. Paths that are all the same fail too, since prefix and
  // suffix are then each as long as the name.
  for (const std::string& path : paths)
    if (!pattern.Matches(NameOf(path))) return std::nullopt;
  return pattern;
}

bool NamePattern::Matches(std::string_view name) const {
  // At least one character must remain for the number. This also keeps prefix and suffix from
  // overlapping and the length below from wrapping around zero.
  if (name.size() <= prefix_.size() + suffix_.size()) return false;
  if (!name.starts_with(prefix_) || !name.ends_with(suffix_)) return false;
  return AllDigits(name.substr(prefix_.size(), name.size() - prefix_.size() - suffix_.size()));
}

std::string NamePattern::PathOf(std::string_view name) const {
  return folder_ + std::string(name);
}

}  // namespace qm
