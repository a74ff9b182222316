// Which quantity a file or a NetCDF variable holds, from its name alone, and
// which files of a folder are the quantities of one frame. Pure: the names
// come in, nothing is opened.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/raster/quantity.h"

namespace qm {

// What a file's name says it holds, and the rest of the name, which the files
// of one frame share: "res-0001.Vx" is velocity x of "res-0001.*",
// "vx_3600.asc" of "*_3600.asc".
struct NamedQuantity {
  Quantity quantity = Quantity::Depth;
  // A "velocity" file: vx and vy as its two bands, or speed when it has one.
  bool velocityBands = false;
  std::string rest;  // the name with its quantity's mark replaced by '*'
};

// Marks, in this order: LISFLOOD-FP's extensions (.wd, .Vx, .Vy, .elev); a
// first word (h_, d_, wd_, depth_, vx_, u_, vy_, v_, wse_, wl_, level_,
// speed_, velocity_); one word of the name between '_', '-', '.' or ' '
// (depth, vx, vy, wse, speed, velocity). Any case. None for a name
// that bears no mark. `fileName` is the name without its folder.
std::optional<NamedQuantity> QuantityOfName(std::string_view fileName);

// Where one frame's quantities come from: a path each, "" for none.
struct QuantityFiles {
  std::array<std::string, kQuantities.size()> paths;
  // vx and vy are bands 1 and 2 of paths[VelocityX] (a "velocity" file).
  bool velocityBands = false;

  const std::string& Of(Quantity q) const { return paths[static_cast<std::size_t>(q)]; }
  bool Has(Quantity q) const { return !Of(q).empty(); }
};

struct RunQuantityFiles {
  // The quantity that numbers the frames: depth where any chosen file is
  // depth (or bears no mark), else water level, else speed, else velocity x.
  Quantity primary = Quantity::Depth;
  std::vector<QuantityFiles> frames;  // one per chosen file of `primary`, in order
};

// The frames of the `chosen` paths (in frame order), each with the files of
// its other quantities, found among `chosen` and `besides` (other paths, such
// as the files in the chosen ones' folders) in the frame's own folder.
RunQuantityFiles FilesOfRun(std::span<const std::string> chosen,
                            std::span<const std::string> besides);

// A NetCDF variable's name and CF standard_name ("" when it has none).
struct VariableName {
  std::string name;
  std::string standardName;
};
// The variable of each quantity ("" for none): by CF standard name first
// (sea_floor_depth_below_sea_surface; sea_surface_height...; eastward_..._velocity,
// sea_water_x_velocity; northward_..., sea_water_y_velocity; sea_water_speed),
// then by common names (waterdepth, s1, ucx/ucy, u/v, ...), in any case. The
// first variable in the file's order wins.
std::array<std::string, kQuantities.size()> QuantityVariables(
    std::span<const VariableName> variables);

}  // namespace qm
