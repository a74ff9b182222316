#include "core/gdal/xmdf_format.h"

#include <cmath>

#include "core/gdal/hdf5_file.h"
#include "core/meshfiles/sms_format.h"
#include "core/raster/grid_file.h"
#include "core/text/ascii_case.h"

namespace qm {

namespace {

struct Dataset {
  std::string path, name;
  bool vector = false;
};

// Groups nest a few deep at most (file, mesh, maxima); a bound keeps a
// strange file from sending the walk round a loop of links.
constexpr int kDeepest = 8;

void FindDatasets(const Hdf5File& file, const std::string& group, int depth,
                  std::vector<Dataset>& found) {
  if (depth > kDeepest) return;
  for (const std::string& member : file.Members(group)) {
    const std::string path = group.empty() ? member : group + "/" + member;
    const std::string type = AsciiLower(file.Text(path, "Grouptype"));
    if (type == "dataset scalar" || type == "dataset vector")
      found.push_back({path, member, type == "dataset vector"});
    else
      FindDatasets(file, path, depth + 1, found);
  }
}

// Whether a dataset is one over the whole run (a maximum, a time of arrival)
// rather than per step.
bool OverTheRun(const Dataset& d) {
  const std::string path = AsciiLower(d.path);
  return path.find("maximum") != std::string::npos || path.find("minimum") != std::string::npos;
}

bool NamedDepth(const std::string& name) {
  return AsciiLower(name) == "depth";
}

bool NamedLevel(const std::string& name) {
  const std::string n = AsciiLower(name);
  return n == "water level" || n == "water surface" || n == "water surface elevation" ||
         n == "wse" || n == "h" || n == "stage";
}

}  // namespace

bool XmdfFormat::Reads(const std::string& path, std::string_view start) const {
  return NameEnds(path, ".xmdf") && Hdf5Start(start);
}

MeshLayout XmdfFormat::ReadLayout(const std::string& path, const std::string& name) const {
  const std::string meshPath = MeshOfDataset(path, name);
  MeshLayout layout = ReadTwoDm(meshPath, DisplayName(meshPath));
  const Hdf5File file(path, name);
  std::vector<Dataset> datasets;
  FindDatasets(file, "", 0, datasets);
  const Dataset* chosen = nullptr;
  for (const Dataset& d : datasets)
    if (!OverTheRun(d) && NamedDepth(d.name) && !chosen) chosen = &d;
  for (const Dataset& d : datasets)
    if (!OverTheRun(d) && NamedLevel(d.name) && !chosen) chosen = &d;
  if (chosen == nullptr) {
    std::string names;
    for (const Dataset& d : datasets) names += (names.empty() ? "" : ", ") + d.path;
    throw GridError(name + " holds no Depth or water level dataset" +
                    (names.empty() ? std::string() : " (it holds " + names + ")"));
  }
  const std::string values = chosen->path + "/Values";
  const std::vector<std::size_t> shape = file.Shape(values);
  const std::vector<double> times = file.Doubles(chosen->path + "/Times");
  const auto nodes = static_cast<std::size_t>(layout.mesh.NodeCount());
  const auto faces = static_cast<std::size_t>(layout.mesh.FaceCount());
  if (shape.size() != (chosen->vector ? 3u : 2u) || (chosen->vector && shape[2] != 2))
    throw GridError(name + ": " + values + " is not one " + (chosen->vector ? "vector" : "value") +
                    " per place and step");
  if (shape[0] != times.size())
    throw GridError(name + ": " + chosen->path + " has " + std::to_string(times.size()) +
                    " times but " + std::to_string(shape[0]) + " steps of values");
  layout.level = NamedLevel(chosen->name);
  if (shape[1] == nodes) {
    layout.at = MeshValuesAt::Nodes;
  } else if (shape[1] == faces) {
    layout.at = MeshValuesAt::Faces;
  } else {
    throw GridError(name + " has " + std::to_string(shape[1]) + " values a step, but its mesh " +
                    DisplayName(meshPath) + " has " + std::to_string(nodes) + " nodes");
  }
  if (layout.level && layout.at != MeshValuesAt::Nodes)
    throw GridError(name + ": " + chosen->path + " is a level on the elements, but the bed of " +
                    DisplayName(meshPath) + " is on its nodes");
  // The .2dm's elevations are the nodes' ground.
  layout.bedIsGround = layout.at == MeshValuesAt::Nodes;
  if (!layout.bedIsGround) layout.bed.clear();
  layout.steps = static_cast<int32_t>(times.size());
  layout.times = times;
  std::string units = AsciiLower(file.Text(chosen->path, "TimeUnits"));
  layout.timeUnits = units.empty() ? "hours" : units;
  layout.vector = chosen->vector;
  layout.valuePaths = {chosen->path};
  // The velocity: a vector dataset of the same steps and places, one named
  // so first.
  const Dataset* velocity = nullptr;
  for (const Dataset& d : datasets) {
    if (!d.vector || OverTheRun(d) || &d == chosen) continue;
    const std::vector<std::size_t> vectorShape = file.Shape(d.path + "/Values");
    if (vectorShape != std::vector<std::size_t>{shape[0], shape[1], 2}) continue;
    if (!velocity || AsciiLower(d.name).find("velocity") != std::string::npos) velocity = &d;
  }
  if (velocity && !chosen->vector) {
    layout.valuePaths.push_back(velocity->path);
    layout.velocity = true;
  }
  return layout;
}

std::array<std::vector<float>, 2> XmdfFormat::ReadVelocity(const std::string& path,
                                                           const std::string& name,
                                                           const MeshLayout& layout,
                                                           int32_t step) const {
  if (layout.valuePaths.size() < 2) throw GridError(name + " holds no velocity");
  const Hdf5File file(path, name);
  const auto places = static_cast<std::size_t>(layout.mesh.ValueCount(layout.at));
  const std::vector<float> pairs = file.Floats(
      layout.valuePaths[1] + "/Values", {static_cast<std::size_t>(step), 0, 0}, {1, places, 2});
  std::array<std::vector<float>, 2> velocity{std::vector<float>(places),
                                             std::vector<float>(places)};
  for (std::size_t i = 0; i < places; ++i) {
    velocity[0][i] = pairs[2 * i];
    velocity[1][i] = pairs[2 * i + 1];
  }
  return velocity;
}

MeshStep XmdfFormat::ReadDepth(const std::string& path, const std::string& name,
                               const MeshLayout& layout, int32_t step) const {
  const Hdf5File file(path, name);
  const std::string& group = layout.valuePaths.front();
  const auto places = static_cast<std::size_t>(layout.mesh.ValueCount(layout.at));
  const auto row = static_cast<std::size_t>(step);
  MeshStep out;
  if (layout.vector) {
    const std::vector<float> pairs = file.Floats(group + "/Values", {row, 0, 0}, {1, places, 2});
    out.values.resize(places);
    for (std::size_t i = 0; i < places; ++i)
      out.values[i] = std::hypot(pairs[2 * i], pairs[2 * i + 1]);
  } else {
    out.values = file.Floats(group + "/Values", {row, 0}, {1, places});
  }
  if (layout.level)
    for (std::size_t i = 0; i < places; ++i) out.values[i] -= layout.bed[i];
  const std::string active = group + "/Active";
  if (file.Has(active)) {
    const auto faces = static_cast<std::size_t>(layout.mesh.FaceCount());
    const std::vector<std::size_t> shape = file.Shape(active);
    if (shape.size() != 2 || shape[0] != static_cast<std::size_t>(layout.steps) ||
        shape[1] != faces)
      throw GridError(name + ": " + active + " is not one flag per element and step");
    out.active = file.Bytes(active, {row, 0}, {1, faces});
  }
  return out;
}

}  // namespace qm
