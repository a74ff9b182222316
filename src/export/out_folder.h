// The folder the export writes into, and the files it will write there.
#pragma once

#include <filesystem>
#include <string>

namespace qm {

// Throws a runtime_error naming `path` when something other than a file has
// that name, so that nothing is written when a target cannot be.
void CheckTarget(const std::filesystem::path& path, const std::string& what);
// Makes `dir` and its parents; throws a runtime_error naming it when it cannot.
void MakeFolder(const std::filesystem::path& dir);

}  // namespace qm
