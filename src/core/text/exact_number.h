// Numbers as the shortest text that reads back as exactly the same value,
// with "." as decimal point whatever the locale.
#pragma once

#include <string>

namespace qm {

std::string ExactNumber(float value);
std::string ExactNumber(double value);

}  // namespace qm
