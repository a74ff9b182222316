// NetCDF fixtures written from CDL text by ncgen (Debian netcdf-bin).
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qm::testing {

// Runs ncgen to write `cdl` as the NetCDF `to`, by way of a temporary file
// renamed into place, as a model writing a new version would. `format` is
// ncgen's -k ("nc4" for NetCDF-4/HDF5), "" for classic.
inline void NcGen(const std::string& cdl, const std::string& to, const std::string& format = "") {
  const std::string text = to + ".cdl", part = to + ".part";
  std::ofstream(text) << cdl;
  const char* plain[] = {"ncgen", "-o", part.c_str(), text.c_str(), nullptr};
  const char* kind[] = {"ncgen", "-k", format.c_str(), "-o", part.c_str(), text.c_str(), nullptr};
  pid_t pid = 0;
  char** argv = const_cast<char**>(format.empty() ? plain : kind);
  ASSERT_EQ(posix_spawnp(&pid, "ncgen", nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cdl;
  std::filesystem::rename(part, to);
}

}  // namespace qm::testing
