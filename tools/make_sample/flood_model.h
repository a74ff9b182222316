// A small flood model: the local inertial form of the shallow-water equations
// on the terrain's own grid, explicit in time. Water pours in at a breach,
// runs downhill, fills the channel and spreads over the floor; the eastern
// edge lets it leave.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "raster.h"

namespace sample {

struct Cell {
  std::size_t row;
  std::size_t col;
};

class FloodModel {
 public:
  FloodModel(const Raster& terrain, double cellSize, std::vector<Cell> breach);

  // Runs the model on to `seconds`, with `inflow(t)` m^3/s pouring through the breach.
  void RunUntil(double seconds, const std::function<double(double)>& inflow);
  // Water depth per cell in metres; NODATA where the terrain has none.
  Raster Depths() const;

 private:
  double StableStep() const;
  double FaceFlux(double q, std::size_t a, std::size_t b, double dt) const;
  void Step(double dt, double inflow);
  void GrowActiveBox();

  const Raster& terrain_;
  double dx_;
  std::vector<Cell> breach_;
  std::vector<double> depth_;
  std::vector<double> eastFlux_;   // m^2/s across each cell's eastern face
  std::vector<double> southFlux_;  // m^2/s across each cell's southern face
  double time_ = 0.0;
  double deepest_ = 0.0;  // the deepest water after the last step, for the next step's length
  // The wet cells' bounding box; water moves less than a cell per step, so
  // one cell around it is all a step can touch.
  std::size_t top_, bottom_, left_, right_;
};

}  // namespace sample
