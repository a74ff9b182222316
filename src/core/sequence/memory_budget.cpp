#include "core/sequence/memory_budget.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <string_view>

#include "core/text/memory_size.h"

namespace qm {

namespace {

uint64_t NonNegative(int64_t v) {
  return v > 0 ? static_cast<uint64_t>(v) : 0;
}

}  // namespace

std::optional<uint64_t> ReadMemAvailable(const std::string& path) {
  std::ifstream in(path);
  constexpr std::string_view kKey = "MemAvailable:";
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, kKey.size(), kKey) != 0) continue;
    const char* p = line.data() + kKey.size();
    const char* end = line.data() + line.size();
    while (p < end && *p == ' ') ++p;
    uint64_t kib = 0;
    if (std::from_chars(p, end, kib).ec != std::errc()) return std::nullopt;
    return SaturatingMul(kib, 1024);
  }
  return std::nullopt;
}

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

std::string MemoryShortfallMessage(const std::string& what, uint64_t needed, uint64_t available) {
  return "Not enough memory to " + what + ": " + Amount(needed) + " needed, " + Amount(available) +
         " available";
}

}  // namespace qm
