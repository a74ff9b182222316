#include "core/text/memory_size.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
}  // namespace qm
