// An unstructured mesh: nodes, and elements (faces) of three or more nodes.
// Every element is held as triangles (a quad as two), each knowing its element,
// so that drawing and point location only ever meet triangles.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm {

// A mesh that cannot be built; the message says which element and why.
class MeshFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a frame's values sit: one per node (linear over each triangle) or
// one per element (constant over it).
enum class MeshValuesAt { Nodes, Faces };

struct MeshBounds {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

class Mesh {
 public:
  Mesh() = default;
  // `faceNodes` holds each element's nodes in turn, `faceSizes` how many
  // each has (3 to `maxSides`), node numbers from 0, each element's nodes in
  // order around it. Throws MeshFault for an element of another size or one
  // that names a node the mesh does not have.
  Mesh(std::vector<double> x, std::vector<double> y, std::span<const int32_t> faceNodes,
       std::span<const uint8_t> faceSizes, int maxSides = 4);

  int32_t NodeCount() const { return static_cast<int32_t>(x_.size()); }
  int32_t FaceCount() const { return faceCount_; }
  int32_t TriangleCount() const { return static_cast<int32_t>(triangles_.size()); }
  double X(int32_t node) const { return x_[static_cast<std::size_t>(node)]; }
  double Y(int32_t node) const { return y_[static_cast<std::size_t>(node)]; }
  const std::array<int32_t, 3>& Triangle(int32_t t) const {
    return triangles_[static_cast<std::size_t>(t)];
  }
  // The element a triangle belongs to.
  int32_t FaceOf(int32_t t) const { return triangleFace_[static_cast<std::size_t>(t)]; }
  MeshBounds Bounds() const { return bounds_; }
  // The smallest element's size: a quad's side of the square of its area, a
  // triangle's leg of the right isosceles triangle of its area. 0 for a mesh
  // of no area.
  double SmallestCellSize() const { return smallestCell_; }
  // How many values a frame holds for `at`.
  int32_t ValueCount(MeshValuesAt at) const {
    return at == MeshValuesAt::Nodes ? NodeCount() : FaceCount();
  }

 private:
  void AddFace(std::span<const int32_t> nodes, int32_t face);
  void AddPolygon(std::span<const int32_t> nodes, int32_t face);
  void AddTriangle(int32_t a, int32_t b, int32_t c, int32_t face);

  std::vector<double> x_, y_;
  std::vector<std::array<int32_t, 3>> triangles_;
  std::vector<int32_t> triangleFace_;
  int32_t faceCount_ = 0;
  MeshBounds bounds_;
  double smallestCell_ = 0;
};

}  // namespace qm
