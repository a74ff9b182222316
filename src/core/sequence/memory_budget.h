// Estimating what a load needs against what the system can still give, so a
// load that cannot fit is refused before anything is allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/available_memory.h"

namespace qm {

// cols x rows x bytesPerCell; saturates instead of wrapping, negatives count as 0.
uint64_t CellBytes(int64_t cols, int64_t rows, uint64_t bytesPerCell);
uint64_t SaturatingAdd(uint64_t a, uint64_t b);
uint64_t SaturatingMul(uint64_t a, uint64_t b);

// "Not enough memory to <what>: 3.1 GB needed, 1.2 GB available"
std::string MemoryShortfallMessage(const std::string& what, uint64_t needed, uint64_t available);
// One file that alone cannot fit:
// "huge.asc: 2000000000 × 2000000000 cells need 16.0 EB; 22.4 GB available"
std::string FileShortfallMessage(const std::string& name, int64_t cols, int64_t rows,
                                 uint64_t needed, uint64_t available);

}  // namespace qm
