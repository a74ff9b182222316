#include "core/view/flow_traces.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

bool InView(const TracePoint& p, const ViewWindow& view) {
  const ScreenPoint v = OnView(p, view);
  return v.x >= 0.0 && v.y >= 0.0 && v.x < view.width && v.y < view.height;
}

}  // namespace

ScreenPoint OnView(const TracePoint& p, const ViewWindow& view) {
  const double perCell = view.PixelsPerCell();
  return {p.col * perCell - view.left, p.row * perCell - view.top};
}

void FlowTraces::Advance(const FlowCells& flow, const ViewWindow& view, const TraceStyle& style,
                         double seconds) {
  const double perCell = view.PixelsPerCell();
  if (perCell <= 0.0) return;
  // View pixels per m/s over this step, as cells.
  const double step = style.pixelsPerMetrePerSecond * seconds / perCell;
  std::vector<Trace> kept;
  kept.reserve(traces_.size());
  for (Trace& t : traces_) {
    const TracePoint head = t.tail.back();
    float vx = 0.0f, vy = 0.0f;
    t.age += seconds;
    if (t.age > style.lifetime || !flow.FlowAt(head.col, head.row, vx, vy)) continue;
    const TracePoint next{head.col + vx * step, head.row - vy * step};
    if (!InView(next, view)) continue;
    t.tail.push_back(next);
    while (t.tail.size() > std::max<std::size_t>(style.tailPoints, 1)) t.tail.pop_front();
    kept.push_back(std::move(t));
  }
  traces_ = std::move(kept);
  Seed(flow, view, style);
}

void FlowTraces::Seed(const FlowCells& flow, const ViewWindow& view, const TraceStyle& style) {
  const double n = std::max(style.spacing, 1);
  const auto wanted = static_cast<std::size_t>(std::max(0.0, view.width * view.height / (n * n)));
  const double perCell = view.PixelsPerCell();
  std::uniform_real_distribution<double> x(0.0, std::max(view.width, 0.0));
  std::uniform_real_distribution<double> y(0.0, std::max(view.height, 0.0));
  std::uniform_real_distribution<double> age(0.0, style.lifetime);
  // A few tries for each missing particle: a view mostly dry stays sparse.
  for (std::size_t tries = 0; traces_.size() < wanted && tries < 4 * wanted; ++tries) {
    const TracePoint p{(x(random_) + view.left) / perCell, (y(random_) + view.top) / perCell};
    float vx = 0.0f, vy = 0.0f;
    if (!flow.FlowAt(p.col, p.row, vx, vy)) continue;
    // Ages spread over the lifetime, so particles are not all reborn at once.
    traces_.push_back({nextId_++, age(random_), {p}});
  }
}

}  // namespace qm
