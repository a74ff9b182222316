// A frame drawn as one of its quantities: the quantity's cells over the
// terrain, on the ramp over the quantity's own range.
#pragma once

#include <cstdint>
#include <string>

#include "core/raster/quantity.h"
#include "core/render/frame_picture.h"
#include "core/sequence/workspace.h"
#include "core/text/legend_text.h"

namespace qm {

// Whether `q` is drawn as the frame's own picture: the frames' own depth, or
// a quantity the run does not have.
bool DrawnAsFrame(const Workspace& sequence, Quantity q);

// Frame k as `q`; the frame's own picture for the frames' own depth or a
// quantity the run does not have. Throws LoadError like PictureOf.
FramePicture QuantityPicture(const Workspace& sequence, Quantity q, int32_t k);

// The legend's ranges with `q`'s range and title ("Speed (m/s)").
LegendRanges QuantityLegend(const Workspace& sequence, Quantity q);

// Panel 0 for `q`: the sequence's H range text for its own depth, else
// "Speed: 0.000 .. 2.310 m/s" in the same number format.
std::string QuantityRangeText(const Workspace& sequence, Quantity q);

// "depth, vx, vy, speed": the names of the quantities the run has.
std::string QuantityNamesText(const Workspace& sequence);

}  // namespace qm
