#include "core/gdal/ugrid_format.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "core/gdal/netcdf_file.h"
#include "core/raster/grid_file.h"
#include "core/text/ascii_case.h"

namespace qm {

namespace {

std::optional<int> Topology(const NetCdfFile& file) {
  for (const std::string& variable : file.VariableNames()) {
    const int id = *file.Variable(variable);
    if (file.Text(id, "cf_role") == "mesh_topology" &&
        file.Number(id, "topology_dimension").value_or(0) == 2)
      return id;
  }
  return std::nullopt;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

bool Ends(const std::string& name, std::string_view end) {
  const std::string lower = AsciiLower(name);
  return lower.size() >= end.size() &&
         lower.compare(lower.size() - end.size(), end.size(), end) == 0;
}

// The variables the depth is made of: `waterdepth` alone, or level and bed.
struct DepthParts {
  int depth = -1, level = -1, bed = -1;
  MeshValuesAt at = MeshValuesAt::Nodes;
};

struct OnMesh {
  int id;
  std::string name, standard;
  MeshValuesAt at;
};

std::vector<OnMesh> VariablesOn(const NetCdfFile& file, const std::string& mesh) {
  std::vector<OnMesh> found;
  for (const std::string& variable : file.VariableNames()) {
    const int id = *file.Variable(variable);
    if (file.Text(id, "mesh") != mesh) continue;
    const std::string location = file.Text(id, "location");
    if (location != "node" && location != "face") continue;
    found.push_back({id, variable, file.Text(id, "standard_name"),
                     location == "node" ? MeshValuesAt::Nodes : MeshValuesAt::Faces});
  }
  return found;
}

DepthParts FindDepth(const NetCdfFile& file, const std::string& mesh) {
  const std::vector<OnMesh> on = VariablesOn(file, mesh);
  const auto find = [&](auto&& is) -> const OnMesh* {
    const auto it = std::find_if(on.begin(), on.end(), is);
    return it == on.end() ? nullptr : &*it;
  };
  DepthParts parts;
  if (const OnMesh* depth = find([](const OnMesh& v) {
        return Ends(v.name, "waterdepth") || AsciiLower(v.name) == "depth" ||
               v.standard == "sea_floor_depth_below_sea_surface";
      })) {
    parts.depth = depth->id;
    parts.at = depth->at;
    return parts;
  }
  const OnMesh* level = find([](const OnMesh& v) {
    return Ends(v.name, "_s1") || AsciiLower(v.name) == "s1" ||
           v.standard == "sea_surface_height" || v.standard == "sea_surface_height_above_geoid";
  });
  if (level == nullptr)
    throw GridError(file.Name() + " has no water depth on mesh " + mesh +
                    " (a waterdepth variable, or a water level and a bed level)");
  const OnMesh* bed = find([&](const OnMesh& v) {
    return v.at == level->at &&
           (Ends(v.name, "_bl") || Ends(v.name, "node_z") || v.standard == "altitude" ||
            v.standard == "sea_floor_depth_below_geoid");
  });
  if (bed == nullptr)
    throw GridError(file.Name() + " has a water level (" + level->name +
                    ") but no bed level at its " +
                    (level->at == MeshValuesAt::Nodes ? "nodes" : "faces"));
  parts.level = level->id;
  parts.bed = bed->id;
  parts.at = level->at;
  return parts;
}

// Velocity x and y at the depth's places: D-Flow FM's ucx and ucy, or by
// their CF standard names; none when either is missing.
std::optional<std::array<int, 2>> FindVelocity(const NetCdfFile& file, const std::string& mesh,
                                               MeshValuesAt at) {
  const std::vector<OnMesh> on = VariablesOn(file, mesh);
  const auto find = [&](const char* end, const char* standard, const char* eastOrNorth) {
    for (const OnMesh& v : on)
      if (v.at == at && (Ends(v.name, end) || v.standard == standard || v.standard == eastOrNorth))
        return v.id;
    return -1;
  };
  const int x = find("ucx", "sea_water_x_velocity", "eastward_sea_water_velocity");
  const int y = find("ucy", "sea_water_y_velocity", "northward_sea_water_velocity");
  if (x < 0 || y < 0) return std::nullopt;
  return std::array<int, 2>{x, y};
}

// A variable's place in the file: its time dimension's length (0 for one
// without) after the dimension of its nodes or faces.
std::size_t StepsOf(const NetCdfFile& file, int variable, std::size_t places) {
  const std::vector<std::size_t> shape = file.Shape(variable);
  if (shape.size() == 1 && shape[0] == places) return 0;
  if (shape.size() == 2 && shape[1] == places) return shape[0];
  throw GridError(file.Name() + ": " + file.VariableName(variable) + " is not laid out as (time, " +
                  std::to_string(places) + " places of the mesh)");
}

std::vector<float> Values(const NetCdfFile& file, int variable, std::size_t places,
                          std::size_t step) {
  const bool timed = file.Shape(variable).size() == 2;
  std::vector<float> values =
      timed ? file.Floats(variable, {step, 0}, {1, places}) : file.Floats(variable, {0}, {places});
  if (const std::optional<double> fill = FillValue(file, variable)) {
    const auto missing = static_cast<float>(*fill);
    for (float& v : values)
      if (v == missing) v = std::nanf("");
  }
  return values;
}

Mesh ReadMesh(const NetCdfFile& file, int topology) {
  const std::string& name = file.Name();
  const std::string mesh = file.VariableName(topology);
  const std::vector<std::string> coordinates = Words(file.Text(topology, "node_coordinates"));
  if (coordinates.size() < 2)
    throw GridError(name + ": mesh " + mesh + " names no node_coordinates");
  std::vector<double> x = file.Doubles(file.NeedVariable(coordinates[0]));
  std::vector<double> y = file.Doubles(file.NeedVariable(coordinates[1]));
  const std::string connectivity = file.Text(topology, "face_node_connectivity");
  if (connectivity.empty())
    throw GridError(name + ": mesh " + mesh + " has no face_node_connectivity");
  const int faces = file.NeedVariable(connectivity);
  std::vector<std::size_t> shape = file.Shape(faces);
  if (shape.size() != 2) throw GridError(name + ": " + connectivity + " is not a table of faces");
  std::vector<int32_t> table = file.Ints(faces);
  // The faces' dimension may come second: the table is then read across.
  const std::string faceDimension = file.Text(topology, "face_dimension");
  if (!faceDimension.empty() && file.DimensionNames(faces)[1] == faceDimension) {
    std::vector<int32_t> across(table.size());
    for (std::size_t f = 0; f < shape[1]; ++f)
      for (std::size_t k = 0; k < shape[0]; ++k) across[f * shape[0] + k] = table[k * shape[1] + f];
    table.swap(across);
    std::swap(shape[0], shape[1]);
  }
  const auto fill = FillValue(file, faces);
  const auto start = static_cast<int32_t>(file.Number(faces, "start_index").value_or(0));
  std::vector<int32_t> nodes;
  std::vector<uint8_t> sizes;
  nodes.reserve(table.size());
  sizes.reserve(shape[0]);
  for (std::size_t f = 0; f < shape[0]; ++f) {
    std::size_t size = 0;
    for (std::size_t k = 0; k < shape[1]; ++k) {
      const int32_t node = table[f * shape[1] + k];
      if (fill && node == static_cast<int32_t>(*fill)) continue;
      nodes.push_back(node - start);
      ++size;
    }
    sizes.push_back(static_cast<uint8_t>(std::min<std::size_t>(size, 255)));
  }
  try {
    return Mesh(std::move(x), std::move(y), nodes, sizes);
  } catch (const MeshFault& fault) {
    throw GridError(name + ": mesh " + mesh + ": " + fault.what());
  }
}

}  // namespace

bool HoldsUgridMesh(const std::string& path) {
  try {
    const NetCdfFile file(path, path);
    return Topology(file).has_value();
  } catch (const GridError&) {
    return false;
  }
}

bool UgridFormat::Reads(const std::string& path, std::string_view start) const {
  return !NameEnds(path, ".sww") && NetCdfStart(start) && HoldsUgridMesh(path);
}

MeshLayout UgridFormat::ReadLayout(const std::string& path, const std::string& name) const {
  const NetCdfFile file(path, name);
  const std::optional<int> topology = Topology(file);
  if (!topology) throw GridError(name + " holds no UGRID 2D mesh");
  MeshLayout layout;
  layout.mesh = ReadMesh(file, *topology);
  const DepthParts parts = FindDepth(file, file.VariableName(*topology));
  layout.at = parts.at;
  const auto places = static_cast<std::size_t>(layout.mesh.ValueCount(parts.at));
  const int main = parts.depth >= 0 ? parts.depth : parts.level;
  const std::size_t steps = StepsOf(file, main, places);
  layout.steps = static_cast<int32_t>(std::max<std::size_t>(steps, 1));
  if (parts.bed >= 0) {
    if (StepsOf(file, parts.bed, places) != 0)
      throw GridError(name + ": the bed level " + file.VariableName(parts.bed) +
                      " changes with time, which is not read");
    layout.bed = Values(file, parts.bed, places, 0);
    layout.bedIsGround = true;
  }
  if (const auto velocity = FindVelocity(file, file.VariableName(*topology), parts.at))
    layout.velocity = StepsOf(file, (*velocity)[0], places) == steps &&
                      StepsOf(file, (*velocity)[1], places) == steps;
  if (steps > 0) {
    const std::string dimension = file.DimensionNames(main)[0];
    if (const std::optional<int> time = file.Variable(dimension)) {
      layout.times = file.Doubles(*time);
      if (layout.times.size() != steps)
        throw GridError(name + ": " + dimension + " has " + std::to_string(layout.times.size()) +
                        " steps but " + file.VariableName(main) + " has " + std::to_string(steps));
      layout.timeUnits = file.Text(*time, "units");
      layout.calendar = file.Text(*time, "calendar");
    }
  }
  return layout;
}

std::array<std::vector<float>, 2> UgridFormat::ReadVelocity(const std::string& path,
                                                            const std::string& name,
                                                            const MeshLayout& layout,
                                                            int32_t step) const {
  const NetCdfFile file(path, name);
  const std::optional<int> topology = Topology(file);
  if (!topology) throw GridError(name + " holds no UGRID 2D mesh");
  const auto velocity = FindVelocity(file, file.VariableName(*topology), layout.at);
  if (!velocity) throw GridError(name + " holds no velocity");
  const auto places = static_cast<std::size_t>(layout.mesh.ValueCount(layout.at));
  const auto at = static_cast<std::size_t>(step);
  return {Values(file, (*velocity)[0], places, at), Values(file, (*velocity)[1], places, at)};
}

MeshStep UgridFormat::ReadDepth(const std::string& path, const std::string& name,
                                const MeshLayout& layout, int32_t step) const {
  const NetCdfFile file(path, name);
  const std::optional<int> topology = Topology(file);
  if (!topology) throw GridError(name + " holds no UGRID 2D mesh");
  const DepthParts parts = FindDepth(file, file.VariableName(*topology));
  const auto places = static_cast<std::size_t>(layout.mesh.ValueCount(layout.at));
  const auto at = static_cast<std::size_t>(step);
  if (parts.depth >= 0) return {Values(file, parts.depth, places, at), {}};
  std::vector<float> depth = Values(file, parts.level, places, at);
  for (std::size_t i = 0; i < depth.size(); ++i) depth[i] -= layout.bed[i];
  return {std::move(depth), {}};
}

}  // namespace qm
