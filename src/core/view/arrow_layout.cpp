#include "core/view/arrow_layout.h"

#include <algorithm>
#include <cmath>

namespace qm {

ArrowStyle ArrowStyleFor(int32_t spacing) {
  const int32_t n = std::max(spacing, 4);
  return {n, n / 2.0, static_cast<double>(n)};
}

double ArrowLength(double speed, const ArrowStyle& style) {
  return std::min(speed * style.pixelsPerMetrePerSecond, style.maxLength);
}

std::vector<Arrow> LayOutArrows(const FlowCells& flow, const ViewWindow& view,
                                const ArrowStyle& style) {
  std::vector<Arrow> arrows;
  const double n = std::max(style.spacing, 1);
  const double perCell = view.PixelsPerCell();
  if (perCell <= 0.0) return arrows;
  // Picture pixels (i + 1/2) N that fall in the view.
  const auto first = [n](double from) { return std::max(0.0, std::ceil(from / n - 0.5)); };
  for (double j = first(view.top); (j + 0.5) * n < view.top + view.height; ++j) {
    const double py = (j + 0.5) * n;
    for (double i = first(view.left); (i + 0.5) * n < view.left + view.width; ++i) {
      const double px = (i + 0.5) * n;
      float vx = 0.0f, vy = 0.0f;
      if (!flow.FlowAt(px / perCell, py / perCell, vx, vy)) continue;
      const double speed = std::hypot(static_cast<double>(vx), static_cast<double>(vy));
      if (!(speed > 0.0)) continue;
      const double scale = ArrowLength(speed, style) / speed;
      arrows.push_back({px - view.left, py - view.top, vx * scale, -vy * scale});
    }
  }
  return arrows;
}

std::vector<Arrow> LayOutPictureArrows(const FlowCells& flow, int32_t scale, int32_t shrink,
                                       const ArrowStyle& style) {
  // A shrunk picture is laid out at one pixel a cell with everything shrink
  // times larger, then brought down to its pixels.
  const int32_t s = std::max(shrink, 1);
  const int32_t perCell = s > 1 ? 1 : std::max(scale, 1);
  ArrowStyle wide = style;
  wide.spacing *= s;
  wide.pixelsPerMetrePerSecond *= s;
  wide.maxLength *= s;
  const ViewWindow view{16 * perCell, 0.0, 0.0, static_cast<double>(flow.cols) * perCell,
                        static_cast<double>(flow.rows) * perCell};
  std::vector<Arrow> arrows = LayOutArrows(flow, view, wide);
  if (s == 1) return arrows;
  for (Arrow& a : arrows) a = {a.x / s, a.y / s, a.dx / s, a.dy / s};
  // Only those whose place is in the sampled picture, which drops the
  // cells of a last partial block.
  const double width = std::max(1, flow.cols / s), height = std::max(1, flow.rows / s);
  std::erase_if(arrows, [&](const Arrow& a) { return a.x >= width || a.y >= height; });
  return arrows;
}

}  // namespace qm
