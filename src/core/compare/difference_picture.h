// B - A of the frames two views show, as a third view shows it: B laid out
// on A's grid, cells dry in both left to the terrain, the others on the
// diverging ramp up to the frame's largest change.
#pragma once

#include "core/compare/diverging_ramp.h"
#include "core/raster/grid_geometry.h"
#include "core/render/frame_picture.h"

namespace qm {

class ThreadPool;

struct DifferencePicture {
  FramePicture picture;  // h: the difference (NaN where none), words: its colours
  DifferenceRange range;
};

// `a` and `b` are pictures of frames on `aGrid` and `bGrid`; the picture is
// on `aGrid`, over `a`'s terrain. Throws FloatFault as the colouring does.
DifferencePicture DifferenceOf(const FramePicture& a, const GridGeometry& aGrid,
                               const FramePicture& b, const GridGeometry& bGrid, float tolerance,
                               ThreadPool* pool = nullptr);

}  // namespace qm
