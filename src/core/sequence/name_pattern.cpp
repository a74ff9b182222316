#include "core/sequence/name_pattern.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace qm {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsDigitAt(std::string_view text, std::size_t at) {
  return at < text.size() && IsDigit(text[at]);
}

// The length of the number that starts `text`: digits, then a fraction and
// an exponent as printf's %g writes them ("0.25", "1e+06"); 0 when it starts
// with no digit. A '.' without a digit after it ends the number (h-1.asc).
std::size_t NumberLength(std::string_view text) {
  std::size_t n = 0;
  while (IsDigitAt(text, n)) ++n;
  if (n == 0) return 0;
  if (n < text.size() && text[n] == '.' && IsDigitAt(text, n + 1)) {
    n += 1;
    while (IsDigitAt(text, n)) ++n;
  }
  if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
    std::size_t e = n + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (IsDigitAt(text, e)) {
      while (IsDigitAt(text, e)) ++e;
      n = e;
    }
  }
  return n;
}

bool IsNumber(std::string_view text) {
  return !text.empty() && NumberLength(text) == text.size();
}

// Whether `at` lies inside a number of `name`: a shared prefix that ends
// there ("h-1." of h-1.25 and h-1.5, "h-1e+0" of h-1e+05) gives it back.
bool InsideNumber(std::string_view name, std::size_t at) {
  if (at == 0) return false;
  const char c = name[at - 1];
  if (IsDigit(c)) return true;
  if ((c == '.' || c == 'e' || c == 'E') && at >= 2 && IsDigit(name[at - 2])) return true;
  return (c == '+' || c == '-') && at >= 3 && (name[at - 2] == 'e' || name[at - 2] == 'E') &&
         IsDigit(name[at - 3]);
}

// The text before and after the last number of one name.
std::optional<std::pair<std::string, std::string>> AroundLastNumber(std::string_view name) {
  std::optional<std::pair<std::size_t, std::size_t>> last;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t n = NumberLength(name.substr(at));
    if (n == 0) {
      ++at;
      continue;
    }
    last = std::pair{at, n};
    at += n;
  }
  if (!last) return std::nullopt;
  return std::pair{std::string(name.substr(0, last->first)),
                   std::string(name.substr(last->first + last->second))};
}

std::size_t CommonPrefixLength(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                  a.begin());
}

}  // namespace

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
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

  // The shared text before the step number, with what it shares of the
  // number (h-00 of h-0030 and h-0031) given back; the number then runs as
  // far as a number can, and the rest of the name comes after it.
  std::size_t pre = first.size();
  for (const std::string& path : paths)
    pre = std::min(pre, CommonPrefixLength(first, NameOf(path)));
  while (InsideNumber(first, pre)) --pre;
  const std::size_t number = NumberLength(first.substr(pre));
  if (number == 0) return std::nullopt;
  NamePattern pattern(folder, std::string(first.substr(0, pre)),
                      std::string(first.substr(pre + number)));
  for (const std::string& path : paths)
    if (!pattern.Matches(NameOf(path))) return std::nullopt;
  return pattern;
}

bool NamePattern::Matches(std::string_view name) const {
  if (name.size() <= prefix_.size() + suffix_.size()) return false;
  if (!name.starts_with(prefix_) || !name.ends_with(suffix_)) return false;
  return IsNumber(StepText(name));
}

std::optional<double> NamePattern::StepOf(std::string_view name) const {
  if (!Matches(name)) return std::nullopt;
  const std::string_view text = StepText(name);
  double step = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), step);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return step;
}

std::string_view NamePattern::StepText(std::string_view name) const {
  return name.substr(prefix_.size(), name.size() - prefix_.size() - suffix_.size());
}

std::string NamePattern::PathOf(std::string_view name) const {
  return folder_ + std::string(name);
}

}  // namespace qm
