#include "core/view/flow_drawing.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

struct Segment {
  double x0, y0, x1, y1;
};

// Calls `plot` for every pixel of the segment, Bresenham's way.
template <typename Plot>
void Walk(const Segment& s, Plot plot) {
  auto x = static_cast<int64_t>(std::lround(s.x0));
  auto y = static_cast<int64_t>(std::lround(s.y0));
  const auto x1 = static_cast<int64_t>(std::lround(s.x1));
  const auto y1 = static_cast<int64_t>(std::lround(s.y1));
  const int64_t dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
  const int64_t sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  int64_t error = dx + dy;
  for (;;) {
    plot(x, y);
    if (x == x1 && y == y1) return;
    const int64_t e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void Set(PixelWords p, int64_t x, int64_t y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
  uint32_t& w = p.words[y * p.stride + x];
  w = (w & 0xff000000u) | colour;
}

uint32_t Blend(uint32_t under, uint32_t over, uint32_t alpha) {
  uint32_t out = under & 0xff000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t a = (over >> shift) & 0xffu, b = (under >> shift) & 0xffu;
    out |= ((a * alpha + b * (255u - alpha)) / 255u) << shift;
  }
  return out;
}

// A shaft from tail to head and a head of two barbs.
void AddArrow(std::vector<Segment>& out, double x0, double y0, double x1, double y1) {
  out.push_back({x0, y0, x1, y1});
  const double dx = x1 - x0, dy = y1 - y0;
  const double length = std::hypot(dx, dy);
  if (length <= 0.0) return;
  const double barb = std::min(6.0, std::max(2.5, length / 3.0));
  const double ax = dx / length * barb, ay = dy / length * barb;
  const double cx = -ay * 0.6, cy = ax * 0.6;
  out.push_back({x1, y1, x1 - ax + cx, y1 - ay + cy});
  out.push_back({x1, y1, x1 - ax - cx, y1 - ay - cy});
}

// The rim first, the four neighbours of every pixel, then the lines over it.
void DrawWithRim(PixelWords p, const std::vector<Segment>& segments, const FlowColours& c) {
  for (const Segment& s : segments)
    Walk(s, [&](int64_t x, int64_t y) {
      Set(p, x - 1, y, c.rim);
      Set(p, x + 1, y, c.rim);
      Set(p, x, y - 1, c.rim);
      Set(p, x, y + 1, c.rim);
    });
  for (const Segment& s : segments) Walk(s, [&](int64_t x, int64_t y) { Set(p, x, y, c.line); });
}

}  // namespace

void DrawArrows(PixelWords pixels, const std::vector<Arrow>& arrows, const FlowColours& colours) {
  std::vector<Segment> segments;
  segments.reserve(arrows.size() * 3);
  for (const Arrow& a : arrows)
    AddArrow(segments, a.x - a.dx / 2, a.y - a.dy / 2, a.x + a.dx / 2, a.y + a.dy / 2);
  DrawWithRim(pixels, segments, colours);
}

void DrawTraces(PixelWords pixels, const std::vector<Trace>& traces, const ViewWindow& view,
                const FlowColours& colours) {
  for (const Trace& t : traces) {
    const std::size_t n = t.tail.size();
    for (std::size_t i = 1; i < n; ++i) {
      const ScreenPoint a = OnView(t.tail[i - 1], view);
      const ScreenPoint b = OnView(t.tail[i], view);
      const auto alpha = static_cast<uint32_t>(255 * i / (n - 1));
      Walk({a.x, a.y, b.x, b.y}, [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return;
        uint32_t& w = pixels.words[y * pixels.stride + x];
        w = Blend(w, colours.rim, alpha);
      });
    }
  }
}

}  // namespace qm
