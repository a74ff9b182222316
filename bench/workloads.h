// The inputs bench/make_workloads writes, as the benchmarks find them: under
// bench/data/ from the repository root, or under $QM_BENCH_DATA. Header-only,
// as every benchmark is a program of one file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/asc/grid_reader.h"

namespace qm::bench {

inline std::string DataFile(const std::string& name) {
  const char* dir = std::getenv("QM_BENCH_DATA");
  return std::string(dir != nullptr ? dir : "bench/data") + "/" + name;
}

inline double CellsOf(const std::string& path) {
  const GridHeader h = ReadGridHeader(path);
  return static_cast<double>(h.Cols) * static_cast<double>(h.Rows);
}

// A terrain and its frames, named so that every order sorts them alike.
struct Workload {
  std::string dem;
  std::vector<std::string> frames;

  // What the viewer holds once it is open: a grid and an image of four bytes a
  // cell for each frame, and the terrain's grid.
  double SequenceBytes() const {
    double bytes = 0.0;
    for (const std::string& f : frames) bytes += 8.0 * CellsOf(f);
    return bytes;
  }
  double DemBytes() const { return 4.0 * CellsOf(dem); }
  // The three flood maps made at Open: a float per cell each.
  double MapBytes() const { return frames.empty() ? 0.0 : 12.0 * CellsOf(frames.front()); }
};

// Workload S (24 frames of 2000 x 2000 and their terrain) or L (an 8000 x 6000
// terrain and 4 frames); none when a file is missing.
inline std::optional<Workload> FindWorkload(const std::string& which) {
  const int frames = which == "S" ? 24 : 4;
  Workload w{DataFile(which + "/dem.asc"), {}};
  if (!std::filesystem::exists(w.dem)) return std::nullopt;
  for (int i = 1; i <= frames; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/h-%04d.asc", i);
    w.frames.push_back(DataFile(which + name));
    if (!std::filesystem::exists(w.frames.back())) return std::nullopt;
  }
  return w;
}

// Why a benchmark cannot run.
inline std::string MissingWorkload(const std::string& which) {
  return "workload " + which + " is missing under " + DataFile("") + ": run bench/make_workloads " +
         which;
}

}  // namespace qm::bench
