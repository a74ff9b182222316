// Moving traces: particles carried by the current frame's velocity, each
// leaving a short streak, so the flow is seen moving. They live in cell
// coordinates, so zoom and scroll keep them in place, and are moved in
// screen terms: `pixelsPerMetrePerSecond` view pixels a second for each m/s
// at any zoom. The same particles carry on when the frame changes; those
// that reach dry land, leave the view or grow old give way to new ones at
// random wet places in the view, so water that appears is seeded too.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "core/view/flow_field.h"

namespace qm {

struct TraceStyle {
  int32_t spacing = 24;  // about one particle in each spacing x spacing pixels
  double pixelsPerMetrePerSecond = 24.0;
  double lifetime = 4.0;  // seconds
  std::size_t tailPoints = 10;
};

// A position counted in cells from the north-west corner.
struct TracePoint {
  double col = 0.0;
  double row = 0.0;
};

struct Trace {
  uint64_t id = 0;
  double age = 0.0;             // seconds
  std::deque<TracePoint> tail;  // oldest first; the back is the head
};

class FlowTraces {
 public:
  explicit FlowTraces(uint32_t seed = 1) : random_(seed) {}

  // Moves every particle by its cell's velocity over `seconds`, then drops
  // and reseeds as above.
  void Advance(const FlowCells& flow, const ViewWindow& view, const TraceStyle& style,
               double seconds);
  void Clear() { traces_.clear(); }
  const std::vector<Trace>& Traces() const { return traces_; }

 private:
  void Seed(const FlowCells& flow, const ViewWindow& view, const TraceStyle& style);

  std::vector<Trace> traces_;
  std::mt19937 random_;
  uint64_t nextId_ = 1;
};

// A trace point in view pixels.
struct ScreenPoint {
  double x = 0.0;
  double y = 0.0;
};
ScreenPoint OnView(const TracePoint& p, const ViewWindow& view);

}  // namespace qm
