// A fake system for the platform layer's readers of /proc and /sys: files laid
// out under a temporary root that the reader is told to put before every path.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "sequence_fixture.h"

namespace qm::testing {

// File path (absolute, as the process sees it) -> contents.
using FakeFiles = std::map<std::string, std::string>;

class FakeSystem {
 public:
  explicit FakeSystem(const FakeFiles& files) {
    namespace fs = std::filesystem;
    for (const auto& [path, text] : files) {
      const fs::path p = fs::path(dir_.Path("root")) / fs::path(path).relative_path();
      fs::create_directories(p.parent_path());
      std::ofstream(p) << text;
    }
  }
  std::string Root() const { return dir_.Path("root"); }

 private:
  TempDir dir_;
};

}  // namespace qm::testing
