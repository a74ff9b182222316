#include "core/gdal/sww_format.h"

#include <cmath>

#include "core/gdal/netcdf_file.h"
#include "core/raster/grid_file.h"

namespace qm {

namespace {

constexpr const char* kStage = "stage";
constexpr const char* kMomentum[] = {"xmomentum", "ymomentum"};
// Below ANUGA's least height of water its momentum means no velocity.
constexpr float kLeastDepth = 1e-3f;

// Elevation is "elevation" in files of today, "z" in older ones.
int ElevationOf(const NetCdfFile& file) {
  if (auto id = file.Variable("elevation")) return *id;
  if (auto id = file.Variable("z")) return *id;
  throw GridError(file.Name() + " has no variable elevation");
}

std::string Count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what;
}

}  // namespace

bool SwwFormat::Reads(const std::string& path, std::string_view start) const {
  return NameEnds(path, ".sww") && NetCdfStart(start);
}

MeshLayout SwwFormat::ReadLayout(const std::string& path, const std::string& name) const {
  const NetCdfFile file(path, name);
  const int xId = file.NeedVariable("x"), yId = file.NeedVariable("y");
  const int volumes = file.NeedVariable("volumes");
  std::vector<double> x = file.Doubles(xId), y = file.Doubles(yId);
  const std::size_t points = x.size();
  if (y.size() != points)
    throw GridError(name + " has " + Count(points, "x") + " but " + Count(y.size(), "y") +
                    " node coordinates");
  const std::vector<std::size_t> shape = file.Shape(volumes);
  if (shape.size() != 2 || shape[1] != 3)
    throw GridError(name + ": volumes is not a list of triangles (three nodes each)");
  // Node positions are kept from the corner the file names, in double.
  const double xll = file.Number(kGlobal, "xllcorner").value_or(0);
  const double yll = file.Number(kGlobal, "yllcorner").value_or(0);
  for (double& v : x) v += xll;
  for (double& v : y) v += yll;
  const std::vector<int32_t> nodes = file.Ints(volumes);
  const std::vector<uint8_t> sizes(shape[0], 3);
  MeshLayout layout;
  try {
    layout.mesh = Mesh(std::move(x), std::move(y), nodes, sizes);
  } catch (const MeshFault& fault) {
    throw GridError(name + ": " + fault.what());
  }

  const int stage = file.NeedVariable(kStage);
  const std::vector<std::size_t> stageShape = file.Shape(stage);
  if (stageShape.size() != 2 || stageShape[1] != points)
    throw GridError(name + ": stage does not hold one value per node and step (" +
                    Count(points, "nodes") + ")");
  layout.steps = static_cast<int32_t>(stageShape[0]);
  if (auto time = file.Variable("time")) {
    layout.times = file.Doubles(*time);
    if (layout.times.size() != stageShape[0])
      throw GridError(name + ": time has " + Count(layout.times.size(), "steps") +
                      " but stage has " + std::to_string(stageShape[0]));
    layout.timeUnits = "seconds";
  }
  layout.velocity = true;
  for (const char* momentum : kMomentum)
    if (const std::optional<int> id = file.Variable(momentum))
      layout.velocity = layout.velocity && file.Shape(*id) == stageShape;
    else
      layout.velocity = false;
  const int elevation = ElevationOf(file);
  const std::vector<std::size_t> bedShape = file.Shape(elevation);
  if (bedShape.size() == 1 && bedShape[0] == points) {
    layout.bed = file.Floats(elevation, {0}, {points});
    layout.bedIsGround = true;
  } else if (!(bedShape.size() == 2 && bedShape[0] == stageShape[0] && bedShape[1] == points)) {
    throw GridError(name +
                    ": elevation holds neither one value per node nor one per node and step");
  }
  return layout;
}

// Momentum over depth, 0 where the water is too shallow to carry it.
std::array<std::vector<float>, 2> SwwFormat::ReadVelocity(const std::string& path,
                                                          const std::string& name,
                                                          const MeshLayout& layout,
                                                          int32_t step) const {
  const std::vector<float> depth = ReadDepth(path, name, layout, step).values;
  const NetCdfFile file(path, name);
  const auto points = static_cast<std::size_t>(layout.mesh.NodeCount());
  const auto at = static_cast<std::size_t>(step);
  std::array<std::vector<float>, 2> velocity;
  for (std::size_t c = 0; c < 2; ++c) {
    velocity[c] = file.Floats(file.NeedVariable(kMomentum[c]), {at, 0}, {1, points});
    for (std::size_t i = 0; i < points; ++i)
      velocity[c][i] = depth[i] > kLeastDepth
                           ? static_cast<float>(static_cast<double>(velocity[c][i]) / depth[i])
                           : 0.0f;
  }
  return velocity;
}

MeshStep SwwFormat::ReadDepth(const std::string& path, const std::string& name,
                              const MeshLayout& layout, int32_t step) const {
  const NetCdfFile file(path, name);
  const auto points = static_cast<std::size_t>(layout.mesh.NodeCount());
  const auto at = static_cast<std::size_t>(step);
  std::vector<float> depth = file.Floats(file.NeedVariable(kStage), {at, 0}, {1, points});
  const std::vector<float> bed =
      layout.bed.empty() ? file.Floats(ElevationOf(file), {at, 0}, {1, points}) : layout.bed;
  if (bed.size() != depth.size())
    throw GridError(name + ": elevation changed its size while it was read");
  for (std::size_t i = 0; i < depth.size(); ++i) depth[i] -= bed[i];
  return {std::move(depth), {}};
}

}  // namespace qm
