// Sizes of memory: as messages write them, and as command lines give them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// "512 bytes", "1.5 KB", "64.0 MB", "14.2 EB": powers of 1024.
std::string FormatBytes(uint64_t bytes);

// A size as typed on a command line: a whole or decimal number with an
// optional unit K, M, G or T (powers of 1024; "KB", "KiB", any case; none:
// bytes), such as "250M", "1.5G" or "4096". None when it is not one, or 0.
std::optional<uint64_t> ParseMemorySize(std::string_view text);

}  // namespace qm
