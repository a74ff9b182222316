// Pieces of the reader's messages that several parts of it share.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

// "<name>: line <n>: "
inline std::string AtLine(const std::string& name, uint64_t line) {
  return name + ": line " + std::to_string(line) + ": ";
}

// Why the input ended early when a Ctrl-Z byte cut it.
inline std::string CtrlZNote(uint64_t line) {
  return " (a Ctrl-Z byte at line " + std::to_string(line) + " ends the input)";
}

}  // namespace qm
