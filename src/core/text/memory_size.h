// Sizes of memory as messages write them.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

// "512 bytes", "1.5 KB", "64.0 MB", "14.2 EB": powers of 1024.
std::string FormatBytes(uint64_t bytes);

}  // namespace qm
