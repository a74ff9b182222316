// A frame's velocity from LISFLOOD-FP's .Vx and .Vy beside its .wd: a
// stand-in until runs carry their quantities. One frame at a time, read when
// asked for.
#pragma once

#include <memory>
#include <string>

#include "core/raster/grid.h"

namespace qm {

// vx (east) and vy (north) of the frames' size; NaN where either has no data
// or the frame's cell is dry. Null cells: no velocity.
struct BesideVelocity {
  std::shared_ptr<const Grid> vx;
  std::shared_ptr<const Grid> vy;
};

// Whether `depthPath` is a .wd with a .Vx and a .Vy beside it.
bool HasVelocityBeside(const std::string& depthPath);

// The velocity beside the frame read from `depthPath`, whose cells are
// `depth` (with its NODATA cell value, NaN for none); null cells when there
// is none. Throws LoadError naming the file that is of another size than
// the depth, or cannot be read.
BesideVelocity ReadVelocityBeside(const std::string& depthPath, const Grid& depth,
                                  float depthNoData, float wetThreshold);

// Speed of a velocity pair: in double, rounded once; NaN where either is.
float SpeedOfPair(float vx, float vy);

}  // namespace qm
