// Point location on a mesh: a uniform grid of buckets over the mesh's bounds,
// each listing the triangles whose bounds meet it. Built once per mesh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/mesh/mesh.h"

namespace qm {

// A point's triangle and its barycentric weights on the triangle's nodes, in
// the triangle's order; triangle -1 outside the mesh.
struct MeshHit {
  int32_t triangle = -1;
  std::array<double, 3> weights = {0, 0, 0};
};

// The weights of (x, y) on triangle `t` when the point lies inside it or on
// its edge; none for a point outside or a triangle of no area.
bool TriangleWeights(const Mesh& mesh, int32_t t, double x, double y,
                     std::array<double, 3>& weights);

class MeshIndex {
 public:
  // Keeps a reference: `mesh` outlives the index.
  explicit MeshIndex(const Mesh& mesh);

  // The triangle that holds (x, y); on an edge shared by two, the one of the
  // lower number, so that a pixel and the readout there agree.
  MeshHit Locate(double x, double y) const;

 private:
  std::size_t Bucket(int32_t row, int32_t col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(col);
  }

  const Mesh& mesh_;
  MeshBounds bounds_;
  int32_t cols_ = 0, rows_ = 0;
  double bucketWidth_ = 1, bucketHeight_ = 1;
  std::vector<uint32_t> first_;  // bucket b's triangles: entries_[first_[b] .. first_[b + 1])
  std::vector<int32_t> entries_;
};

// A face-centred frame's value at a hit, or a node-centred one's interpolated:
// NaN outside the mesh or where a value it needs is missing (NaN).
float ValueAt(const Mesh& mesh, MeshValuesAt at, const float* values, const MeshHit& hit);

}  // namespace qm
