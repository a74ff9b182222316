#include "core/text/exact_number.h"

#include <charconv>
#include <cmath>

namespace qm {
namespace {

// Plain digits where they stay short (map coordinates, depths), exponents
// only for the very small and the very large.
template <typename T>
std::string Shortest(T value) {
  char buf[512];
  const T magnitude = std::fabs(value);
  const bool plain = magnitude == 0 || (magnitude >= T(1e-4) && magnitude < T(1e15));
  const auto format = plain ? std::chars_format::fixed : std::chars_format::general;
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, value, format).ptr);
}

}  // namespace

std::string ExactNumber(float value) {
  return Shortest(value);
}

std::string ExactNumber(double value) {
  return Shortest(value);
}

}  // namespace qm
