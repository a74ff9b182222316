// Mappings of files that reading never faults, for read_only_file.cpp: POSIX
// file leases where the system has them.
#pragma once

#include <cstddef>

namespace qm::guarded {

// The first `bytes` of the open regular file `fd`, mapped read only: while
// mapped, holds a read lease on the file, so that a program opening it for
// writing or cutting it short waits until the mapping is swapped for a copy
// of its bytes. Null when no lease can be had (the file is open for writing,
// the file system keeps no leases, too many are mapped) or it is too short.
const char* Map(int fd, std::size_t bytes);

// The first `bytes` of `fd` read into memory of their own; null when the
// file is shorter or cannot be read.
const char* ReadIn(int fd, std::size_t bytes);

// Gives back what Map or ReadIn returned.
void Release(const char* data, std::size_t bytes);

}  // namespace qm::guarded
