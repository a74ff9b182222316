// Running a built program in a test: its exit status and what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qm::test {

struct ProgramResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs `program` with `args`, stdout and stderr captured through files in
// `scratch`. `env` entries ("NAME=value") replace or add to this process's.
// A non-empty `input` is the program's standard input.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& scratch,
                         const std::vector<std::string>& env = {}, const std::string& input = "");

std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace qm::test
