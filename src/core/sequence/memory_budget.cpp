#include "core/sequence/memory_budget.h"

#include <limits>

#include "core/text/memory_size.h"

namespace qm {

namespace {

uint64_t NonNegative(int64_t v) {
  return v > 0 ? static_cast<uint64_t>(v) : 0;
}

}  // namespace

uint64_t SaturatingMul(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a)
    return std::numeric_limits<uint64_t>::max();
  return a * b;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

uint64_t CellBytes(int64_t cols, int64_t rows, uint64_t bytesPerCell) {
  return SaturatingMul(SaturatingMul(NonNegative(cols), NonNegative(rows)), bytesPerCell);
}

namespace {

// A count that saturated stands for more than it can hold.
std::string Amount(uint64_t bytes) {
  const std::string text = FormatBytes(bytes);
  return bytes == std::numeric_limits<uint64_t>::max() ? "more than " + text : text;
}

}  // namespace

std::string FileShortfallMessage(const std::string& name, int64_t cols, int64_t rows,
                                 uint64_t needed, uint64_t available) {
  return name + ": " + std::to_string(cols) + " \u00d7 " + std::to_string(rows) + " cells need " +
         Amount(needed) + "; " + Amount(available) + " available";
}

std::string MemoryShortfallMessage(const std::string& what, uint64_t needed, uint64_t available) {
  return "Not enough memory to " + what + ": " + Amount(needed) + " needed, " + Amount(available) +
         " available";
}

}  // namespace qm
