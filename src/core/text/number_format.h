// Numbers as the status bar and messages print them: printf-style, always
// with "." as decimal point, whatever the process locale.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

// "%<width>.<precision>f" with at most 19 significant digits (further digits
// print as 0) and +INF/-INF/+NAN/-NAN right-aligned.
std::string FormatFixed(double value, int width, int precision);
// "%<width>i".
std::string FormatInt(int64_t value, int width);

}  // namespace qm
