#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/sequence/memory_budget.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

TEST(SequenceMemory, RefusalGivesTheMemoryNeededAndAvailable) {
  EXPECT_EQ(MemoryShortfallMessage("open these 24 files", 3328599654ull, 1288490189ull),
            "Not enough memory to open these 24 files: 3.1 GB needed, 1.2 GB available");
  EXPECT_EQ(MemoryShortfallMessage("open huge.asc", CellBytes(2000000000, 2000000000, 8), 1024),
            "Not enough memory to open huge.asc: more than 16.0 EB needed, 1.0 KB available");
}

TEST(SequenceMemory, CountsCellsWithoutWrapping) {
  EXPECT_EQ(CellBytes(4, 3, 8), 96u);
  EXPECT_EQ(CellBytes(-4, 3, 8), 0u);
  EXPECT_EQ(CellBytes(2000000000, 2000000000, 8), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(SaturatingAdd(std::numeric_limits<uint64_t>::max() - 1, 5),
            std::numeric_limits<uint64_t>::max());
}

}  // namespace
}  // namespace qm
