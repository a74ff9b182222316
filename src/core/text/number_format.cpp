#include "core/text/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qm {
namespace {

// Digits beyond the 19th significant one print as 0.
constexpr int kSignificant = 19;

std::string PadLeft(std::string text, int width) {
  const auto size = static_cast<int>(text.size());
  if (size < width) text.insert(0, static_cast<std::size_t>(width - size), ' ');
  return text;
}

// The value's 19 significant digits, correctly rounded, and the decimal
// exponent of the first one.
struct Digits {
  char digit[kSignificant];
  int exponent;
};

Digits SignificantDigits(double magnitude) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                                 kSignificant - 1)
                       .ptr;
  // "d.dddddddddddddddddde+XX"
  Digits d{};
  d.digit[0] = text[0];
  std::copy(text + 2, text + 1 + kSignificant, d.digit + 1);
  const char* e = std::find(text, end, 'e');
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, d.exponent);
  return d;
}

std::string FixedDigits(double value, int precision) {
  const Digits d = SignificantDigits(std::fabs(value));
  char text[400];
  if (d.exponent + 1 + precision <= kSignificant) {
    // Few enough digits: to_chars rounds the exact binary value once.
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision).ptr;
    return std::string(text, end);
  }
  std::string out = std::signbit(value) ? "-" : "";
  auto digitAt = [&](int position) {
    const int i = d.exponent - position;
    return i >= 0 && i < kSignificant ? d.digit[i] : '0';
  };
  for (int p = std::max(d.exponent, 0); p >= 0; --p) out += digitAt(p);
  if (precision > 0) out += '.';
  for (int p = -1; p >= -precision; --p) out += digitAt(p);
  return out;
}

}  // namespace

std::string FormatFixed(double value, int width, int precision) {
  precision = std::clamp(precision, 0, 40);
  if (std::isnan(value)) return PadLeft(std::signbit(value) ? "-NAN" : "+NAN", width);
  if (std::isinf(value)) return PadLeft(value < 0 ? "-INF" : "+INF", width);
  return PadLeft(FixedDigits(value, precision), width);
}

std::string FormatInt(int64_t value, int width) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return PadLeft(std::string(text, end), width);
}

}  // namespace qm
