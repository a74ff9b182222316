// Opens a grid file's text: the file itself, or the text inside a gzip file.
#pragma once

#include <memory>
#include <string>

#include "core/asc/grid_input.h"

namespace qm {

// Throws GridError naming `name` when the file cannot be opened or its
// compressed data is bad.
std::unique_ptr<GridInput> OpenGridInput(const std::string& path, const std::string& name);

}  // namespace qm
