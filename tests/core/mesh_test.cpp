#include "core/mesh/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/mesh/mesh_index.h"
#include "core/mesh/pixel_elements.h"
#include "core/work/thread_pool.h"

namespace qm {
namespace {

Mesh Triangles(std::vector<double> x, std::vector<double> y, const std::vector<int32_t>& nodes) {
  const std::vector<uint8_t> sizes(nodes.size() / 3, 3);
  return Mesh(std::move(x), std::move(y), nodes, sizes);
}

// The unit square as two triangles, split along (0,0)-(1,1).
Mesh Square() {
  return Triangles({0, 1, 1, 0}, {0, 0, 1, 1}, {0, 1, 2, 0, 2, 3});
}

TEST(Mesh, RefusesElementsItCannotDraw) {
  struct Case {
    const char* name;
    std::vector<int32_t> nodes;
    std::vector<uint8_t> sizes;
    const char* message;
  };
  const Case cases[] = {
      {"missing node",
       {0, 1, 7},
       {3},
       "element 1 points at node 8, which the mesh does not have (it has 4)"},
      {"negative node", {0, 1, 2, 0, -1, 2}, {3, 3}, "element 2 points at node 0, which"},
      {"five nodes",
       {0, 1, 2, 3, 0},
       {5},
       "element 1 has 5 nodes; only triangles and quadrilaterals"},
      {"two nodes", {0, 1}, {2}, "element 1 has 2 nodes"},
      {"nodes run out", {0, 1, 2, 0, 1}, {3, 3}, "element 2 lacks its nodes"},
  };
  for (const Case& c : cases) {
    try {
      Mesh({0, 1, 1, 0}, {0, 0, 1, 1}, c.nodes, c.sizes);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const MeshFault& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
  try {
    Mesh({0, 1, 1, 0}, {0, 0, 1, 1}, std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0},
         std::vector<uint8_t>{9}, 8);
    ADD_FAILURE() << "nine nodes accepted";
  } catch (const MeshFault& e) {
    EXPECT_STREQ(e.what(), "element 1 has 9 nodes; at most 8 are read");
  }
  EXPECT_THROW(Triangles({0, 1, NAN}, {0, 0, 1}, {0, 1, 2}), MeshFault);
  EXPECT_THROW(Mesh({0, 1}, {0}, std::vector<int32_t>{}, std::vector<uint8_t>{}), MeshFault);
}

TEST(Mesh, SmallestCellIsTheSmallestElementsSize) {
  // A 2 x 2 quad beside a right triangle of legs 1, and one of no area.
  const std::vector<int32_t> nodes = {0, 1, 2, 3, 1, 4, 2, 0, 1, 5};
  const std::vector<uint8_t> sizes = {4, 3, 3};
  const Mesh mesh({0, 2, 2, 0, 3, 4}, {0, 0, 2, 2, 0, 0}, nodes, sizes);
  EXPECT_EQ(mesh.FaceCount(), 3);
  EXPECT_EQ(mesh.TriangleCount(), 4);
  EXPECT_DOUBLE_EQ(mesh.SmallestCellSize(), std::sqrt(2.0 * 1.0));  // the triangle of area 1
  EXPECT_DOUBLE_EQ(Square().SmallestCellSize(), 1.0);
}

// Random triangles, random weights: the point they make lies inside, and
// interpolating node values there gives the same mix of the values.
TEST(MeshIndex, PointsInsideATriangleInterpolateToTheirWeights) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coord(-1000.0, 1000.0), unit(0.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<double> x(3), y(3);
    for (std::size_t i = 0; i < 3; ++i) x[i] = coord(random), y[i] = coord(random);
    const Mesh mesh = Triangles(x, y, {0, 1, 2});
    const MeshIndex index(mesh);
    const std::vector<float> values = {static_cast<float>(coord(random)),
                                       static_cast<float>(coord(random)),
                                       static_cast<float>(coord(random))};
    for (int point = 0; point < 20; ++point) {
      double a = unit(random), b = unit(random);
      if (a + b > 1) a = 1 - a, b = 1 - b;
      const double c = 1 - a - b;
      const double px = a * x[0] + b * x[1] + c * x[2], py = a * y[0] + b * y[1] + c * y[2];
      const MeshHit hit = index.Locate(px, py);
      ASSERT_EQ(hit.triangle, 0) << "trial " << trial << " point " << point;
      const double expected = a * values[0] + b * values[1] + c * values[2];
      EXPECT_NEAR(ValueAt(mesh, MeshValuesAt::Nodes, values.data(), hit), expected,
                  1e-4 * (1 + std::abs(expected)));
    }
  }
}

TEST(MeshIndex, PointsOutsideTheMeshHaveNoValue) {
  // An L of three unit squares: the notch at (1..2, 1..2) is outside.
  const Mesh mesh = Triangles({0, 1, 2, 0, 1, 2, 0, 1}, {0, 0, 0, 1, 1, 1, 2, 2},
                              {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6});
  const MeshIndex index(mesh);
  const float values[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::mt19937 random(11);
  std::uniform_real_distribution<double> notch(1.001, 1.999), far(-50.0, 50.0);
  for (int i = 0; i < 200; ++i) {
    const MeshHit hit = index.Locate(notch(random), notch(random));
    EXPECT_EQ(hit.triangle, -1);
    EXPECT_TRUE(std::isnan(ValueAt(mesh, MeshValuesAt::Nodes, values, hit)));
    const double x = far(random), y = far(random);
    if (x < -0.001 || x > 2.001 || y < -0.001 || y > 2.001) {
      EXPECT_EQ(index.Locate(x, y).triangle, -1) << x << " " << y;
    }
  }
  EXPECT_NE(index.Locate(0.5, 1.5).triangle, -1);
  EXPECT_NE(index.Locate(1.5, 0.5).triangle, -1);
}

TEST(MeshIndex, EdgesAndCornersBelongToTheLowerTriangle) {
  const Mesh mesh = Square();
  const MeshIndex index(mesh);
  struct Case {
    double x, y;
    int32_t triangle;
  };
  const Case cases[] = {{0.5, 0.5, 0}, {0.25, 0.25, 0}, {0, 0, 0},       {1, 1, 0},
                        {0, 1, 1},     {0.5, 1, 1},     {1, 0, 0},       {0.9, 0.1, 0},
                        {0.1, 0.9, 1}, {1.01, 0.5, -1}, {0.5, -0.01, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(index.Locate(c.x, c.y).triangle, c.triangle) << c.x << "," << c.y;
}

TEST(MeshIndex, QuadsAreCoveredWholeAndHoldOneFaceValue) {
  // A dart, reflex at (1, 1): listed from two corners, so that each diagonal
  // in turn is the one that stays inside.
  struct Case {
    std::vector<double> x, y;
  };
  const Case cases[] = {{{0, 4, 1, 0}, {0, 0, 1, 4}}, {{0, 0, 4, 1}, {4, 0, 0, 1}}};
  const std::vector<int32_t> nodes = {0, 1, 2, 3};
  const std::vector<uint8_t> sizes = {4};
  for (const Case& c : cases) {
    const Mesh mesh(c.x, c.y, nodes, sizes);
    const MeshIndex index(mesh);
    const float faceValue[] = {2.5f};
    const double inside[][2] = {{0.5, 0.5}, {3.0, 0.2}, {0.2, 3.0}, {1.0, 0.9}, {0.9, 1.0}};
    for (const auto& p : inside) {
      const MeshHit hit = index.Locate(p[0], p[1]);
      ASSERT_NE(hit.triangle, -1) << p[0] << "," << p[1];
      EXPECT_EQ(mesh.FaceOf(hit.triangle), 0);
      EXPECT_EQ(ValueAt(mesh, MeshValuesAt::Faces, faceValue, hit), 2.5f);
    }
    EXPECT_EQ(index.Locate(1.8, 1.8).triangle, -1);  // beyond the reflex corner
  }
}

TEST(MeshIndex, PolygonsAreCoveredWholeAndNoFurther) {
  // An L of six nodes, from each of its corners and both ways round: a fan
  // from most corners would cover the notch at (2, 2).
  const std::vector<double> x = {0, 4, 4, 1, 1, 0}, y = {0, 0, 1, 1, 4, 4};
  const std::vector<uint8_t> sizes = {6};
  const double inside[][2] = {{0.5, 0.5}, {3.5, 0.5}, {0.5, 3.5}, {1.05, 0.95}, {0.95, 2}};
  const double outside[][2] = {{2, 2}, {1.05, 1.05}, {3.9, 3.9}, {4.1, 0.5}};
  for (int first = 0; first < 6; ++first) {
    for (const int turn : {1, -1}) {
      std::vector<int32_t> nodes;
      for (int k = 0; k < 6; ++k) nodes.push_back(((first + turn * k) % 6 + 6) % 6);
      const Mesh mesh(x, y, nodes, sizes, 8);
      EXPECT_EQ(mesh.TriangleCount(), 4);
      EXPECT_DOUBLE_EQ(mesh.SmallestCellSize(), std::sqrt(7.0));
      const MeshIndex index(mesh);
      for (const auto& p : inside)
        EXPECT_NE(index.Locate(p[0], p[1]).triangle, -1)
            << first << turn << " " << p[0] << "," << p[1];
      for (const auto& p : outside)
        EXPECT_EQ(index.Locate(p[0], p[1]).triangle, -1)
            << first << turn << " " << p[0] << "," << p[1];
    }
  }
}

TEST(PixelElements, AFrameIsTheValueAtEachPixelCentre) {
  const Mesh mesh = Triangles({0, 10, 10, 0, 20}, {0, 0, 10, 10, 0}, {0, 1, 2, 0, 2, 3, 1, 4, 2});
  const MeshIndex index(mesh);
  // One pixel per metre over 24 x 12 m starting beyond the mesh's left and top.
  const MeshWindow window{-2, 11, 1, 1, 24, 12};
  ThreadPool pool(3);
  const PixelElements pixels(index, window, &pool);
  const std::vector<float> nodeValues = {1, 2, 4, 8, 16};
  const std::vector<float> faceValues = {3, 5, 7};
  std::vector<float> atNodes(24 * 12), atFaces(24 * 12);
  pixels.Interpolate(mesh, MeshValuesAt::Nodes, nodeValues, -9999, atNodes.data(), {}, &pool);
  pixels.Interpolate(mesh, MeshValuesAt::Faces, faceValues, -9999, atFaces.data());
  int inside = 0;
  for (int32_t r = 0; r < 12; ++r) {
    for (int32_t c = 0; c < 24; ++c) {
      const std::size_t p = static_cast<std::size_t>(r) * 24 + static_cast<std::size_t>(c);
      const MeshHit hit = index.Locate(-2 + c + 0.5, 11 - r - 0.5);
      EXPECT_EQ(pixels.TriangleAt(p), hit.triangle);
      if (hit.triangle < 0) {
        EXPECT_EQ(atNodes[p], -9999);
        EXPECT_EQ(atFaces[p], -9999);
        continue;
      }
      ++inside;
      EXPECT_NEAR(atNodes[p], ValueAt(mesh, MeshValuesAt::Nodes, nodeValues.data(), hit), 1e-5);
      EXPECT_EQ(atFaces[p], faceValues[static_cast<std::size_t>(mesh.FaceOf(hit.triangle))]);
    }
  }
  // The mesh's 150 m2 hold 150 pixel centres, the ones on its right edge aside.
  EXPECT_GT(inside, 140);
  // A NaN value leaves its pixels empty rather than drawing a number.
  const std::vector<float> gap = {1, 2, NAN, 8, 16};
  pixels.Interpolate(mesh, MeshValuesAt::Nodes, gap, -9999, atNodes.data());
  EXPECT_EQ(atNodes[static_cast<std::size_t>(5) * 24 + 8], -9999);  // centre (6.5, 5.5)
}

}  // namespace
}  // namespace qm
