// A file name against a shell pattern: fnmatch where there is one.
#include "core/platform/platform.h"

#if defined(__unix__)
#include <fnmatch.h>
#endif

namespace qm {

#if defined(__unix__)

bool NameMatches(const std::string& pattern, const std::string& name) {
  return ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

#else

bool NameMatches(const std::string& pattern, const std::string& name) {
  // '*' and '?' only.
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

#endif

}  // namespace qm
