// Lower case for keywords and file extensions: ASCII only, whatever the locale.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace qm {

inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace qm
