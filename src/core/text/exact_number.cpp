#include "core/text/exact_number.h"

#include <charconv>

namespace qm {
namespace {

template <typename T>
std::string Shortest(T value) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

}  // namespace

std::string ExactNumber(float value) {
  return Shortest(value);
}

std::string ExactNumber(double value) {
  return Shortest(value);
}

}  // namespace qm
