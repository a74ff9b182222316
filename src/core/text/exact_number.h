// Numbers as the shortest text that reads back as exactly the same value,
// with "." as decimal point whatever the locale; plain digits from 0.0001 up
// to 10^15, an exponent beyond. NaN and infinities as "nan", "inf", "-inf".
#pragma once

#include <string>

namespace qm {

std::string ExactNumber(float value);
std::string ExactNumber(double value);

}  // namespace qm
