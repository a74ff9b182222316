// make-sample DIR: writes a small, realistic flood for trying the viewer:
// DIR/dem.asc, a valley terrain, and DIR/h-0000.asc ... water depths of a
// flood pouring from a breach at the valley's upstream end. Deterministic.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ascii_grid_writer.h"
#include "flood_model.h"
#include "valley_terrain.h"

namespace {

constexpr std::size_t kCols = 300;
constexpr std::size_t kRows = 200;
constexpr uint32_t kSeed = 20240611;
constexpr sample::Georeference kGeo{512000.0, 5421000.0, 10.0};  // a projected grid, metres
constexpr int kFrames = 30;
constexpr double kFrameSeconds = 120.0;

// The breach: a gap a few cells wide across the channel at the western edge.
std::vector<sample::Cell> BreachCells(const sample::Valley& valley) {
  const auto centre = static_cast<long>(std::lround(valley.riverRow[1]));
  std::vector<sample::Cell> cells;
  for (long row = centre - 2; row <= centre + 2; ++row) {
    cells.push_back({static_cast<std::size_t>(row), 1});
  }
  return cells;
}

// The breach's outflow in m^3/s: a quick rise to its peak, then a slow fall.
double Outflow(double seconds) {
  constexpr double kPeak = 600.0;
  constexpr double kPeakTime = 1800.0;
  const double t = seconds / kPeakTime;
  return kPeak * t * std::exp(1.0 - t);
}

std::string FrameName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "h-%04d.asc", index);
  return name;
}

void MakeSample(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw std::runtime_error(dir.string() + ": cannot create folder: " + ec.message());
  const sample::Valley valley = sample::MakeValleyTerrain(kCols, kRows, kSeed);
  sample::WriteAsciiGrid((dir / "dem.asc").string(), valley.terrain, kGeo, 3);
  sample::FloodModel flood(valley.terrain, kGeo.cellSize, BreachCells(valley));
  for (int frame = 0; frame < kFrames; ++frame) {
    flood.RunUntil((frame + 1) * kFrameSeconds, Outflow);
    sample::WriteAsciiGrid((dir / FrameName(frame)).string(), flood.Depths(), kGeo, 3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(
        "Usage: make-sample DIR\nWrites DIR/dem.asc and DIR/h-0000.asc ... (a sample flood).\n",
        stderr);
    return 2;
  }
  try {
    MakeSample(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-sample: %s\n", e.what());
    return 1;
  }
  return 0;
}
