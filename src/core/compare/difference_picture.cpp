#include "core/compare/difference_picture.h"

#include <cmath>
#include <limits>

#include "core/compare/depth_change.h"
#include "core/compare/grid_alignment.h"

namespace qm {
namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// The picture's depths with NaN for its NODATA cells.
Grid DepthsOf(const FramePicture& picture) {
  const Grid& h = *picture.h;
  Grid out(h.Cols(), h.Rows());
  for (std::size_t i = 0; i < h.CellCount(); ++i) {
    const float v = h.Data()[i];
    out.Data()[i] = v == picture.params.HNoData ? kNone : v;
  }
  return out;
}

bool Wet(float h, float threshold) {
  return h > threshold;
}

}  // namespace

// Dry in both is no change worth a colour: the terrain shows there, so the
// ramp's white means water that stayed as it was.
DifferencePicture DifferenceOf(const FramePicture& a, const GridGeometry& aGrid,
                               const FramePicture& b, const GridGeometry& bGrid, float tolerance,
                               ThreadPool* pool) {
  const Grid depthsA = DepthsOf(a);
  Grid depthsB = DepthsOf(b);
  if (!(aGrid == bGrid)) depthsB = AlignedCells(depthsB, AlignGrids(aGrid, bGrid));
  auto difference = std::make_shared<Grid>(DepthDifference(depthsA, depthsB, pool));
  const float wet = a.params.WetThreshold;
  for (std::size_t i = 0; i < difference->CellCount(); ++i) {
    if (!Wet(depthsA.Data()[i], wet) && !Wet(depthsB.Data()[i], wet)) difference->Data()[i] = kNone;
  }
  DifferencePicture out;
  out.range = {LargestChange(*difference), tolerance};
  auto words =
      std::make_shared<const FrameImage>(ColourDifference(*difference, out.range, a.params, pool));
  out.picture = FramePicture(difference, a.dem, a.params, std::move(words));
  return out;
}

}  // namespace qm
