// Small grid files in a temporary folder, and the whole observable state of a
// frame sequence (sequence_snapshot.h), for comparing before and after a command.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/available_memory.h"
#include "core/sequence/workspace.h"
#include "sequence_snapshot.h"
#include "temp_folder.h"

namespace qm::testing {

// The memory a sequence sees as available, set by the test as it goes; none
// is the system's. It must outlive the sequences made with it.
struct MemoryStandIn {
  std::optional<uint64_t> bytes;
  StoreSettings With(StoreSettings settings = StoreSettings::FromEnvironment()) const {
    settings.AvailableMemory = [this] { return bytes ? bytes : AvailableMemory(); };
    return settings;
  }
};

struct GridSpec {
  int32_t cols = 4;
  int32_t rows = 3;
  std::vector<float> cells;  // row by row; cols x rows of them
  float xll = 0.0f;
  float yll = 0.0f;
  float cellSize = 1.0f;
  double noData = -9999;
};

// The shortest text that reads back as exactly this value.
template <typename T>
std::string Exact(T value) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

inline std::string GridText(const GridSpec& g) {
  std::string out = "ncols " + std::to_string(g.cols) + "\nnrows " + std::to_string(g.rows) +
                    "\nxllcorner " + Exact(g.xll) + "\nyllcorner " + Exact(g.yll) + "\ncellsize " +
                    Exact(g.cellSize) + "\nNODATA_value " + Exact(g.noData) + "\n";
  for (std::size_t i = 0; i < g.cells.size(); ++i)
    out += Exact(g.cells[i]) + ((i + 1) % static_cast<std::size_t>(g.cols) == 0 ? "\n" : " ");
  return out;
}

// cols x rows cells counting up from `first` by `step`.
inline std::vector<float> Ramp(int32_t cols, int32_t rows, float first, float step) {
  std::vector<float> v(static_cast<std::size_t>(cols * rows));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = first + step * static_cast<float>(i);
  return v;
}

class TempDir {
 public:
  TempDir() : dir_(MakeTempFolder("qm-sequence")) {}
  ~TempDir() { std::filesystem::remove_all(dir_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
    return Path(name);
  }
  std::string Write(const std::string& name, const GridSpec& g) const {
    return Write(name, GridText(g));
  }
  void Remove(const std::string& name) const { std::filesystem::remove(Path(name)); }

 private:
  std::filesystem::path dir_;
};

}  // namespace qm::testing
