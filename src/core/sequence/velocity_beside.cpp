#include "core/sequence/velocity_beside.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "core/asc/grid_reader.h"
#include "core/raster/cell_rule.h"
#include "core/raster/no_data.h"
#include "core/sequence/load_command.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string Beside(const std::string& depthPath, const char* extension) {
  fs::path path(depthPath);
  if (path.extension() != ".wd") return {};
  path.replace_extension(extension);
  std::error_code error;
  return fs::is_regular_file(path, error) ? path.string() : std::string();
}

// One component, NaN where it has no data or the frame is dry there.
std::shared_ptr<const Grid> Component(const std::string& path, const std::string& depthPath,
                                      const Grid& depth, float depthNoData, float wet) {
  GridFile file;
  try {
    file = ReadGrid(path);
  } catch (const std::exception& e) {
    throw LoadError(e.what());
  }
  if (file.grid.Cols() != depth.Cols() || file.grid.Rows() != depth.Rows()) {
    throw LoadError(DisplayName(path) + ": " + std::to_string(file.grid.Cols()) + " x " +
                    std::to_string(file.grid.Rows()) + " cells, but its depth " +
                    DisplayName(depthPath) + " has " + std::to_string(depth.Cols()) + " x " +
                    std::to_string(depth.Rows()));
  }
  const float noData = NoDataOrNaN(NoDataCell(file.header));
  float* cells = file.grid.Data();
  for (std::size_t i = 0; i < file.grid.CellCount(); ++i)
    if (!HasData(cells[i], noData) || !IsWetCell(depth.Data()[i], wet, depthNoData))
      cells[i] = std::numeric_limits<float>::quiet_NaN();
  return std::make_shared<const Grid>(std::move(file.grid));
}

}  // namespace

bool HasVelocityBeside(const std::string& depthPath) {
  return !Beside(depthPath, ".Vx").empty() && !Beside(depthPath, ".Vy").empty();
}

BesideVelocity ReadVelocityBeside(const std::string& depthPath, const Grid& depth,
                                  float depthNoData, float wetThreshold) {
  const std::string x = Beside(depthPath, ".Vx");
  const std::string y = Beside(depthPath, ".Vy");
  if (x.empty() || y.empty()) return {};
  return {Component(x, depthPath, depth, depthNoData, wetThreshold),
          Component(y, depthPath, depth, depthNoData, wetThreshold)};
}

float SpeedOfPair(float vx, float vy) {
  if (std::isnan(vx) || std::isnan(vy)) return std::numeric_limits<float>::quiet_NaN();
  const double x = vx, y = vy;
  return static_cast<float>(std::sqrt(x * x + y * y));
}

}  // namespace qm
