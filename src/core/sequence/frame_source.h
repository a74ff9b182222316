// Where each frame of a sequence comes from: a file, and for a file of many
// frames (bands, NetCDF time steps) its place there and its label.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/raster/grid_source.h"

namespace qm {

// Every frame of the files, in order; a file of many keeps its own order.
// Throws LoadError naming the file that cannot be looked into.
std::vector<FrameRef> FramesOfFiles(const std::vector<std::string>& paths,
                                    const std::string& variable, const GridSources& sources);

// The frames the files of `frames` hold now, in the same order: a file of
// many (a NetCDF that a model appends to) may have gained or lost some.
// Throws LoadError as FramesOfFiles does.
std::vector<FrameRef> FramesNow(std::span<const FrameRef> frames, const GridSources& sources);

// A file among `paths` that holds several variables, none of them
// `current`: the user must choose one.
struct VariableQuestion {
  std::string file;  // as messages name it
  std::vector<std::string> variables;
};
std::optional<VariableQuestion> VariableToChoose(const std::vector<std::string>& paths,
                                                 const std::string& current,
                                                 const GridSources& sources);

// The frame as messages name it: "h-0003.asc", "flood.nc (2 h 30 min)";
// with the folders that tell it from another file of the same name in `all`.
std::string FrameName(const FrameRef& frame, const GridSources& sources,
                      std::span<const std::string> all = {});
// The file of each frame.
std::vector<std::string> PathsOf(std::span<const FrameRef> frames);

}  // namespace qm
