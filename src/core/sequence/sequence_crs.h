// The coordinate system of the frames and of the terrain: one for all the
// files of a sequence, and the same for frames and terrain when both name one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/raster/coordinate_system.h"
#include "core/raster/grid_source.h"

namespace qm {

struct NamedCrs {
  std::shared_ptr<const CoordinateSystem> crs;  // none: the files name none
  std::string file;                             // the file that named it, for messages
};

// The system the files name, none when none does (files that name none go
// with the others). Throws LoadError naming the file when PROJ cannot read
// one, or when two files name different systems.
NamedCrs SharedCrs(const std::vector<std::string>& paths, const GridSources& sources);

// Throws LoadError with both names when frames and terrain both name a
// system and they differ.
void RequireSameCrs(const NamedCrs& frames, const NamedCrs& terrain);

// The same for a run beside another that is open.
void RequireSameRunCrs(const NamedCrs& run, const NamedCrs& open);

}  // namespace qm
