#include "flood_model.h"

#include <algorithm>
#include <cmath>

namespace sample {
namespace {

constexpr double kGravity = 9.81;
constexpr double kManning = 0.04;    // rough pasture and scrub
constexpr double kCourant = 0.7;     // share of the stable step used
constexpr double kMaxStep = 2.0;     // seconds
constexpr double kFlowDepth = 1e-3;  // shallower faces carry no water

struct WetBox {
  std::size_t top, bottom, left, right;
  explicit WetBox(Cell c) : top(c.row), bottom(c.row), left(c.col), right(c.col) {}
  void Add(std::size_t row, std::size_t col) {
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    left = std::min(left, col);
    right = std::max(right, col);
  }
};

}  // namespace

FloodModel::FloodModel(const Raster& terrain, double cellSize, std::vector<Cell> breach)
    : terrain_(terrain),
      dx_(cellSize),
      breach_(std::move(breach)),
      depth_(terrain.cells.size(), 0.0),
      eastFlux_(terrain.cells.size(), 0.0),
      southFlux_(terrain.cells.size(), 0.0) {
  WetBox box{breach_.front()};
  for (const Cell& c : breach_) box.Add(c.row, c.col);
  top_ = box.top;
  bottom_ = box.bottom;
  left_ = box.left;
  right_ = box.right;
}

void FloodModel::RunUntil(double seconds, const std::function<double(double)>& inflow) {
  while (time_ < seconds) {
    const double dt = std::min(StableStep(), seconds - time_);
    Step(dt, inflow(time_));
    time_ += dt;
  }
}

double FloodModel::StableStep() const {
  return std::min(kMaxStep, kCourant * dx_ / std::sqrt(kGravity * std::max(deepest_, 0.01)));
}

// The new flux from cell a to cell b (positive towards b), from the old one.
double FloodModel::FaceFlux(double q, std::size_t a, std::size_t b, double dt) const {
  if (depth_[a] == 0.0 && depth_[b] == 0.0) return 0.0;
  const double za = terrain_.cells[a];
  const double zb = terrain_.cells[b];
  if (za == kNoData || zb == kNoData) return 0.0;
  const double ea = za + depth_[a];
  const double eb = zb + depth_[b];
  const double flowDepth = std::max(ea, eb) - std::max(za, zb);
  if (flowDepth <= kFlowDepth) return 0.0;
  const double slope = (eb - ea) / dx_;
  q = (q - kGravity * flowDepth * dt * slope) /
      (1.0 + kGravity * dt * kManning * kManning * std::abs(q) /
                 (flowDepth * flowDepth * std::cbrt(flowDepth)));
  // No faster than critical flow, and no more than a quarter of the giving cell's water.
  const double upstream = q > 0.0 ? depth_[a] : depth_[b];
  const double limit =
      std::min(flowDepth * std::sqrt(kGravity * flowDepth), 0.25 * upstream * dx_ / dt);
  return std::clamp(q, -limit, limit);
}

void FloodModel::Step(double dt, double inflow) {
  const std::size_t cols = terrain_.cols;
  GrowActiveBox();
  for (std::size_t row = top_; row <= bottom_; ++row) {
    for (std::size_t col = left_; col <= right_; ++col) {
      const std::size_t i = row * cols + col;
      if (col + 1 < cols) eastFlux_[i] = FaceFlux(eastFlux_[i], i, i + 1, dt);
      if (row + 1 < terrain_.rows) southFlux_[i] = FaceFlux(southFlux_[i], i, i + cols, dt);
    }
  }
  WetBox wet{breach_.front()};
  double deepest = 0.0;
  for (std::size_t row = top_; row <= bottom_; ++row) {
    for (std::size_t col = left_; col <= right_; ++col) {
      const std::size_t i = row * cols + col;
      // Around the box all is dry, and the fluxes kept there are from an
      // earlier, wider flood: nothing crosses its edge.
      const double in =
          (col > left_ ? eastFlux_[i - 1] : 0.0) + (row > top_ ? southFlux_[i - cols] : 0.0);
      const double out = eastFlux_[i] + southFlux_[i];
      depth_[i] = std::max(depth_[i] + dt / dx_ * (in - out), 0.0);
      if (depth_[i] > 0.0) wet.Add(row, col);
      deepest = std::max(deepest, depth_[i]);
    }
    // The eastern edge is open: its cells keep their neighbours' depth, so
    // water flows on out of the grid.
    const std::size_t last = row * cols + cols - 1;
    if (right_ == cols - 1 && terrain_.cells[last] != kNoData) depth_[last] = depth_[last - 1];
  }
  const double poured = inflow * dt / (dx_ * dx_ * static_cast<double>(breach_.size()));
  for (const Cell& c : breach_) {
    double& d = depth_[c.row * cols + c.col];
    d += poured;
    deepest = std::max(deepest, d);
    wet.Add(c.row, c.col);
  }
  deepest_ = deepest;
  top_ = wet.top;
  bottom_ = wet.bottom;
  left_ = wet.left;
  right_ = wet.right;
}

void FloodModel::GrowActiveBox() {
  top_ = top_ > 0 ? top_ - 1 : 0;
  left_ = left_ > 0 ? left_ - 1 : 0;
  bottom_ = std::min(bottom_ + 1, terrain_.rows - 1);
  right_ = std::min(right_ + 1, terrain_.cols - 1);
}

Raster FloodModel::Depths() const {
  Raster out(terrain_.cols, terrain_.rows);
  for (std::size_t i = 0; i < out.cells.size(); ++i) {
    out.cells[i] = terrain_.cells[i] == kNoData ? kNoData : depth_[i];
  }
  return out;
}

}  // namespace sample
