#include "core/text/memory_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qm {
namespace {

TEST(FormatBytes, PicksTheUnitAfterRounding) {
  const struct {
    uint64_t bytes;
    const char* text;
  } rows[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1048575, "1.0 MB"},  // 1023.999 KB rounds up into the next unit
      {3328599654ull, "3.1 GB"},
      {UINT64_MAX, "16.0 EB"},
  };
  for (const auto& row : rows) EXPECT_EQ(FormatBytes(row.bytes), row.text) << row.bytes;
}

TEST(ParseMemorySize, TakesSizesAsTyped) {
  const struct {
    const char* text;
    std::optional<uint64_t> bytes;
  } rows[] = {
      {"4096", 4096},          {"250M", 250ull << 20},
      {"250mb", 250ull << 20}, {"1.5G", 3ull << 29},
      {"2GiB", 2ull << 30},    {"1T", 1ull << 40},
      {"512k", 512ull << 10},  {"0", std::nullopt},
      {"-1G", std::nullopt},   {"G", std::nullopt},
      {"12 G", std::nullopt},  {"3X", std::nullopt},
      {"", std::nullopt},      {"99999999999T", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(ParseMemorySize(row.text), row.bytes) << row.text;
}

}  // namespace
}  // namespace qm
