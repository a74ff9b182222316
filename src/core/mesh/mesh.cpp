#include "core/mesh/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

double Cross(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

}  // namespace

Mesh::Mesh(std::vector<double> x, std::vector<double> y, std::span<const int32_t> faceNodes,
           std::span<const uint8_t> faceSizes, int maxSides)
    : x_(std::move(x)), y_(std::move(y)) {
  if (x_.size() != y_.size())
    throw MeshFault("it has " + std::to_string(x_.size()) + " x and " + std::to_string(y_.size()) +
                    " y node coordinates");
  if (x_.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    throw MeshFault("it has more nodes than can be counted");
  smallestCell_ = std::numeric_limits<double>::infinity();
  std::size_t at = 0;
  triangles_.reserve(faceSizes.size());
  triangleFace_.reserve(faceSizes.size());
  for (std::size_t face = 0; face < faceSizes.size(); ++face) {
    const std::size_t size = faceSizes[face];
    if (size < 3 || size > static_cast<std::size_t>(std::max(maxSides, 3)))
      throw MeshFault("element " + std::to_string(face + 1) + " has " + std::to_string(size) +
                      " nodes; " +
                      (maxSides <= 4 ? std::string("only triangles and quadrilaterals are read")
                                     : "at most " + std::to_string(maxSides) + " are read"));
    if (at + size > faceNodes.size())
      throw MeshFault("element " + std::to_string(face + 1) + " lacks its nodes");
    AddFace(faceNodes.subspan(at, size), static_cast<int32_t>(face));
    at += size;
  }
  faceCount_ = static_cast<int32_t>(faceSizes.size());
  if (!std::isfinite(smallestCell_)) smallestCell_ = 0;
  if (x_.empty()) return;
  const auto [xMin, xMax] = std::minmax_element(x_.begin(), x_.end());
  const auto [yMin, yMax] = std::minmax_element(y_.begin(), y_.end());
  bounds_ = {*xMin, *yMin, *xMax, *yMax};
}

void Mesh::AddFace(std::span<const int32_t> nodes, int32_t face) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] < 0 || nodes[i] >= NodeCount())
      throw MeshFault("element " + std::to_string(face + 1) + " points at node " +
                      std::to_string(static_cast<int64_t>(nodes[i]) + 1) +
                      ", which the mesh does not have (it has " + std::to_string(NodeCount()) +
                      ")");
    if (!std::isfinite(x_[static_cast<std::size_t>(nodes[i])]) ||
        !std::isfinite(y_[static_cast<std::size_t>(nodes[i])]))
      throw MeshFault("node " + std::to_string(static_cast<int64_t>(nodes[i]) + 1) +
                      " has no finite position");
  }
  const auto turn = [&](int32_t a, int32_t b, int32_t c) {
    return Cross(X(a), Y(a), X(b), Y(b), X(c), Y(c));
  };
  if (nodes.size() == 3) {
    AddTriangle(nodes[0], nodes[1], nodes[2], face);
    // A right triangle of legs L has area L^2 / 2: its cell is L.
    const double area = std::abs(turn(nodes[0], nodes[1], nodes[2])) / 2;
    if (area > 0) smallestCell_ = std::min(smallestCell_, std::sqrt(2 * area));
    return;
  }
  if (nodes.size() > 4) return AddPolygon(nodes, face);
  // Split along the diagonal that keeps both halves inside a non-convex quad.
  const bool across02 =
      (turn(nodes[0], nodes[1], nodes[2]) > 0) == (turn(nodes[0], nodes[2], nodes[3]) > 0);
  if (across02) {
    AddTriangle(nodes[0], nodes[1], nodes[2], face);
    AddTriangle(nodes[0], nodes[2], nodes[3], face);
  } else {
    AddTriangle(nodes[1], nodes[2], nodes[3], face);
    AddTriangle(nodes[1], nodes[3], nodes[0], face);
  }
  const double area = std::abs(turn(nodes[0], nodes[1], nodes[2])) / 2 +
                      std::abs(turn(nodes[0], nodes[2], nodes[3])) / 2;
  if (area > 0) smallestCell_ = std::min(smallestCell_, std::sqrt(area));
}

// Ears clipped one by one, so that a non-convex polygon is covered exactly;
// one whose nodes leave no ear (a tangle, or nodes in a line) is fanned.
void Mesh::AddPolygon(std::span<const int32_t> nodes, int32_t face) {
  const auto turn = [&](int32_t a, int32_t b, int32_t c) {
    return Cross(X(a), Y(a), X(b), Y(b), X(c), Y(c));
  };
  double twiceArea = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const int32_t a = nodes[i], b = nodes[(i + 1) % nodes.size()];
    twiceArea += X(a) * Y(b) - X(b) * Y(a);
  }
  const double sense = twiceArea >= 0 ? 1 : -1;
  std::vector<int32_t> left(nodes.begin(), nodes.end());
  const auto isEar = [&](std::size_t i) {
    const std::size_t n = left.size();
    const int32_t a = left[(i + n - 1) % n], b = left[i], c = left[(i + 1) % n];
    if (sense * turn(a, b, c) <= 0) return false;
    for (const int32_t p : left) {
      if (p == a || p == b || p == c) continue;
      if (sense * turn(a, b, p) >= 0 && sense * turn(b, c, p) >= 0 && sense * turn(c, a, p) >= 0)
        return false;
    }
    return true;
  };
  while (left.size() > 3) {
    std::size_t ear = 0;
    while (ear < left.size() && !isEar(ear)) ++ear;
    if (ear == left.size()) break;
    const std::size_t n = left.size();
    AddTriangle(left[(ear + n - 1) % n], left[ear], left[(ear + 1) % n], face);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(ear));
  }
  for (std::size_t k = 1; k + 1 < left.size(); ++k)
    AddTriangle(left[0], left[k], left[k + 1], face);
  const double area = std::abs(twiceArea) / 2;
  if (area > 0) smallestCell_ = std::min(smallestCell_, std::sqrt(area));
}

void Mesh::AddTriangle(int32_t a, int32_t b, int32_t c, int32_t face) {
  triangles_.push_back({a, b, c});
  triangleFace_.push_back(face);
}

}  // namespace qm
