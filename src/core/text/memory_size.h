// Sizes of memory: how they are written in messages, and how much the machine has.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

// "512 bytes", "1.5 KB", "64.0 MB", "14.2 EB": powers of 1024.
std::string FormatBytes(uint64_t bytes);

// The machine's physical memory in bytes.
uint64_t PhysicalMemory();

}  // namespace qm
