// Which triangle each pixel of a view window shows, with the pixel centre's
// weights there: made once per zoom and pan, so that showing another frame
// only interpolates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/mesh/mesh.h"
#include "core/mesh/mesh_index.h"

namespace qm {

class ThreadPool;

// A window of square-or-oblong pixels, row 0 at the top: pixel (col, row) has
// its centre at (left + (col + 0.5) * width, top - (row + 0.5) * height).
struct MeshWindow {
  double left = 0, top = 0;
  double width = 1, height = 1;
  int32_t cols = 0, rows = 0;
};

class PixelElements {
 public:
  PixelElements() = default;
  // With a pool, rows are located in parallel.
  PixelElements(const MeshIndex& index, const MeshWindow& window, ThreadPool* pool = nullptr);

  const MeshWindow& Window() const { return window_; }
  // The triangle under pixel `p` (row by row), -1 where the mesh is not.
  int32_t TriangleAt(std::size_t p) const { return triangle_[p]; }

  // One frame's values (one per node or per face of `mesh`) at every pixel
  // into `out` (cols x rows), `empty` where no element is, where a value is
  // NaN, and on elements whose `active` entry is 0 (none: all are).
  void Interpolate(const Mesh& mesh, MeshValuesAt at, std::span<const float> values, float empty,
                   float* out, std::span<const uint8_t> active = {},
                   ThreadPool* pool = nullptr) const;

 private:
  MeshWindow window_;
  std::vector<int32_t> triangle_;
  // Two per pixel, of the triangle's first two nodes; the third's is the rest.
  std::vector<float> weights_;
};

}  // namespace qm
