// HDF5 fixtures written by a short Python script with h5py (Debian's
// python3-h5py), so that a file's layout reads as the format's documents
// give it.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm::testing {

// Runs `script` with the file to write as `path`, by way of a temporary
// file renamed into place. The script starts with h5py and numpy imported
// as np, `nan` defined, and `f` open for writing.
inline void H5Py(const std::string& script, const std::string& to) {
  const std::string text = to + ".py", part = to + ".part";
  std::ofstream(text) << "import sys\nimport h5py\nimport numpy as np\n"
                      << "nan = float('nan')\nf = h5py.File(sys.argv[1], 'w')\n"
                      << script << "\nf.close()\n";
  const char* argv[] = {"/usr/bin/python3", text.c_str(), part.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "python3 with h5py (tools/ensure-packages installs it):\n"
      << script;
  std::filesystem::rename(part, to);
}

// A Python list of `values`, nested by rows of `width` when it is not 0.
template <typename T>
std::string PyList(const std::vector<T>& values, std::size_t width = 0) {
  std::ostringstream out;
  out.precision(17);
  out << "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (width && i % width == 0)
      out << (i ? "], [" : "[");
    else if (i)
      out << ", ";
    out << values[i];
  }
  out << (width && !values.empty() ? "]]" : "]");
  return out.str();
}

}  // namespace qm::testing
