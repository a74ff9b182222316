// The velocity of one frame as arrows and traces read it, and the part of
// the picture a view shows. Velocity x points east and y north; on screen y
// grows downward, so a northward flow moves up.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

namespace qm {

struct FlowCells {
  int32_t cols = 0;
  int32_t rows = 0;
  std::span<const float> depth;  // row 0 north
  std::span<const float> vx;
  std::span<const float> vy;
  float wet = 0.001f;  // deeper than this is water
  // Each file's NODATA cell value; NaN for none.
  float depthNoData = std::numeric_limits<float>::quiet_NaN();
  float vxNoData = std::numeric_limits<float>::quiet_NaN();
  float vyNoData = std::numeric_limits<float>::quiet_NaN();

  // The velocity of the cell holding a point counted in cells from the
  // north-west corner, where there is water with a velocity.
  bool FlowAt(double col, double row, float& x, float& y) const;
};

// The part of the picture on screen: the picture's pixel at the view's
// top-left, the view's size, and the zoom in sixteenths of a pixel a cell.
struct ViewWindow {
  int32_t zoom = 16;
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;

  double PixelsPerCell() const { return zoom / 16.0; }
};

}  // namespace qm
