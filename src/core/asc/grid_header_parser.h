// The header of a grid file: six entries of keyword and value, read by
// position. Only xllcenter/yllcenter and dx/dy change how a value is read.
#pragma once

#include <cstdint>
#include <string>

#include "core/asc/grid_reader.h"

namespace qm {

class GridInput;

struct ParsedHeader {
  GridHeader header;
  uint64_t dataOffset = 0;  // where the cell values start
};

// Throws GridError naming `name` when an entry is missing or cannot be read.
ParsedHeader ParseGridHeader(const GridInput& in, const std::string& name);

}  // namespace qm
