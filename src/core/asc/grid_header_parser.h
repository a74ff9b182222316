// The header of a grid file: entries of keyword and value, found by keyword in
// any order and case, up to the first token that is no keyword.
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

// Throws GridError naming `name` and the line when an entry is missing,
// repeated, unknown or cannot be read, or the file is some other format.
ParsedHeader ParseGridHeader(const GridInput& in, const std::string& name);

}  // namespace qm
