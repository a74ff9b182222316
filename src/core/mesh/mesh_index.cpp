#include "core/mesh/mesh_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

// Rounding leaves a point on a shared edge a hair outside both triangles;
// this much of a weight below 0 still counts as on the edge.
constexpr double kOnEdge = 1e-9;
// Enough buckets for one or two triangles each, within what an index of a
// few million triangles may hold.
constexpr double kMaxBuckets = 4.0e6;

int32_t Clamp(double v, int32_t count) {
  if (!(v >= 0)) return 0;
  if (v >= count - 1) return count - 1;
  return static_cast<int32_t>(v);
}

}  // namespace

bool TriangleWeights(const Mesh& mesh, int32_t t, double x, double y,
                     std::array<double, 3>& weights) {
  const auto& n = mesh.Triangle(t);
  const double ax = mesh.X(n[0]), ay = mesh.Y(n[0]);
  const double bx = mesh.X(n[1]), by = mesh.Y(n[1]);
  const double cx = mesh.X(n[2]), cy = mesh.Y(n[2]);
  const double d = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (d == 0 || !std::isfinite(d)) return false;
  const double wa = ((bx - x) * (cy - y) - (by - y) * (cx - x)) / d;
  const double wb = ((x - ax) * (cy - ay) - (y - ay) * (cx - ax)) / d;
  const double wc = 1 - wa - wb;
  if (wa < -kOnEdge || wb < -kOnEdge || wc < -kOnEdge) return false;
  weights = {wa, wb, wc};
  return true;
}

MeshIndex::MeshIndex(const Mesh& mesh) : mesh_(mesh), bounds_(mesh.Bounds()) {
  const int32_t count = mesh.TriangleCount();
  const double width = std::max(bounds_.xMax - bounds_.xMin, 0.0);
  const double height = std::max(bounds_.yMax - bounds_.yMin, 0.0);
  const double buckets = std::clamp(static_cast<double>(count), 1.0, kMaxBuckets);
  const double aspect = width > 0 && height > 0 ? width / height : 1.0;
  cols_ = static_cast<int32_t>(std::clamp(std::ceil(std::sqrt(buckets * aspect)), 1.0, buckets));
  rows_ = static_cast<int32_t>(std::clamp(std::ceil(buckets / cols_), 1.0, buckets));
  if (width == 0) cols_ = 1;
  if (height == 0) rows_ = 1;
  bucketWidth_ = width > 0 ? width / cols_ : 1;
  bucketHeight_ = height > 0 ? height / rows_ : 1;
  const auto span = [&](int32_t t, int32_t& c0, int32_t& c1, int32_t& r0, int32_t& r1) {
    const auto& n = mesh.Triangle(t);
    const double x0 = std::min({mesh.X(n[0]), mesh.X(n[1]), mesh.X(n[2])});
    const double x1 = std::max({mesh.X(n[0]), mesh.X(n[1]), mesh.X(n[2])});
    const double y0 = std::min({mesh.Y(n[0]), mesh.Y(n[1]), mesh.Y(n[2])});
    const double y1 = std::max({mesh.Y(n[0]), mesh.Y(n[1]), mesh.Y(n[2])});
    c0 = Clamp((x0 - bounds_.xMin) / bucketWidth_, cols_);
    c1 = Clamp((x1 - bounds_.xMin) / bucketWidth_, cols_);
    r0 = Clamp((y0 - bounds_.yMin) / bucketHeight_, rows_);
    r1 = Clamp((y1 - bounds_.yMin) / bucketHeight_, rows_);
  };
  const std::size_t total = static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_);
  first_.assign(total + 1, 0);
  int32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  for (int32_t t = 0; t < count; ++t) {
    span(t, c0, c1, r0, r1);
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t c = c0; c <= c1; ++c) ++first_[Bucket(r, c) + 1];
  }
  for (std::size_t b = 0; b < total; ++b) first_[b + 1] += first_[b];
  entries_.resize(first_[total]);
  std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
  // Filled in triangle order, so every bucket lists its triangles ascending.
  for (int32_t t = 0; t < count; ++t) {
    span(t, c0, c1, r0, r1);
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t c = c0; c <= c1; ++c) entries_[next[Bucket(r, c)]++] = t;
  }
}

MeshHit MeshIndex::Locate(double x, double y) const {
  MeshHit hit;
  // Outside the bounds by more than an edge's rounding: nothing there.
  const double slackX = (bounds_.xMax - bounds_.xMin) * kOnEdge;
  const double slackY = (bounds_.yMax - bounds_.yMin) * kOnEdge;
  if (!(x >= bounds_.xMin - slackX && x <= bounds_.xMax + slackX && y >= bounds_.yMin - slackY &&
        y <= bounds_.yMax + slackY))
    return hit;
  const int32_t c = Clamp((x - bounds_.xMin) / bucketWidth_, cols_);
  const int32_t r = Clamp((y - bounds_.yMin) / bucketHeight_, rows_);
  const std::size_t b = Bucket(r, c);
  for (uint32_t e = first_[b]; e < first_[b + 1]; ++e) {
    if (TriangleWeights(mesh_, entries_[e], x, y, hit.weights)) {
      hit.triangle = entries_[e];
      return hit;
    }
  }
  return hit;
}

float ValueAt(const Mesh& mesh, MeshValuesAt at, const float* values, const MeshHit& hit) {
  if (hit.triangle < 0) return std::numeric_limits<float>::quiet_NaN();
  if (at == MeshValuesAt::Faces) return values[mesh.FaceOf(hit.triangle)];
  const auto& n = mesh.Triangle(hit.triangle);
  double sum = 0;
  for (int i = 0; i < 3; ++i)
    sum += hit.weights[static_cast<std::size_t>(i)] * values[n[static_cast<std::size_t>(i)]];
  return static_cast<float>(sum);
}

}  // namespace qm
