// A mesh exported to PNG: every pixel inside an element shows the colour of
// the value this test interpolates at the pixel's centre itself.
#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/asc/grid_reader.h"
#include "export_fixture.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class MeshExport : public ExportTest {};

// Two triangles over 40 x 20 m, split along (0,0)-(40,20); depths per node
// in two steps.
constexpr double kX[] = {0, 40, 40, 0}, kY[] = {0, 0, 20, 20};
constexpr int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
constexpr float kDepth[2][4] = {{0.0f, 1.0f, 2.5f, 0.5f}, {0.25f, 3.0f, 0.0f, 1.5f}};

double Area(double ax, double ay, double bx, double by, double cx, double cy) {
  return ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2;
}

// The depth at (x, y) on step `step`, and how far inside its triangle the
// point lies (the least of its weights): NaN outside both.
double DepthAt(int step, double x, double y, double& inside) {
  for (const auto& t : kTriangles) {
    const double whole = Area(kX[t[0]], kY[t[0]], kX[t[1]], kY[t[1]], kX[t[2]], kY[t[2]]);
    const double a = Area(x, y, kX[t[1]], kY[t[1]], kX[t[2]], kY[t[2]]) / whole;
    const double b = Area(kX[t[0]], kY[t[0]], x, y, kX[t[2]], kY[t[2]]) / whole;
    const double c = 1 - a - b;
    if (a < 0 || b < 0 || c < 0) continue;
    inside = std::min({a, b, c});
    return a * kDepth[step][t[0]] + b * kDepth[step][t[1]] + c * kDepth[step][t[2]];
  }
  inside = -1;
  return std::numeric_limits<double>::quiet_NaN();
}

TEST_F(MeshExport, TwoTrianglesShowTheValuesInterpolatedAtEachPixel) {
  const fs::path in = dir_ / "run";
  fs::create_directories(in);
  std::ofstream(in / "run.2dm") << "MESH2D\nE3T 1 1 2 3 1\nE3T 2 1 3 4 1\n"
                                << "ND 1 0 0 5\nND 2 40 0 5\nND 3 40 20 5\nND 4 0 20 5\n";
  {
    std::ofstream dat(in / "run_d.dat");
    dat << "DATASET\nOBJTYPE \"mesh2d\"\nBEGSCL\nND 4\nNC 2\nNAME \"Depth\"\n";
    for (int s = 0; s < 2; ++s) {
      dat << "TS 0 " << s << "\n";
      for (float v : kDepth[s]) dat << v << "\n";
    }
    dat << "ENDDS\n";
  }
  const fs::path out = dir_ / "out";
  const ProgramResult r = Export({"--out", out.string(), (in / "run_d.dat").string()});
  ASSERT_EQ(r.status, 0) << r.err;

  // The mesh is drawn on 512 cells across its longer side (its elements'
  // quarter being coarser): 512 x 256 cells of 40 / 512 m.
  const int cols = 512, rows = 256;
  const double cell = 40.0 / 512;
  std::vector<double> depth[2];
  std::vector<double> inside(static_cast<std::size_t>(cols * rows));
  float lo = std::numeric_limits<float>::max(), hi = -lo;
  for (int s = 0; s < 2; ++s) {
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < cols; ++col) {
        const std::size_t p = static_cast<std::size_t>(row * cols + col);
        const double v = DepthAt(s, (col + 0.5) * cell, 20 - (row + 0.5) * cell, inside[p]);
        depth[s].push_back(v);
        lo = std::min(lo, static_cast<float>(v));
        hi = std::max(hi, static_cast<float>(v));
      }
    }
  }
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE("step " + std::to_string(s + 1));
    const QImage png = QImage(QString::fromStdString((out / PngName(s)).string()))
                           .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(png.width(), cols);
    ASSERT_EQ(png.height(), rows);
    int compared = 0;
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < cols; ++col) {
        const std::size_t p = static_cast<std::size_t>(row * cols + col);
        // A pixel within one of the diagonal's width may take either side.
        if (inside[p] * 17 < cell) continue;
        const double v = depth[s][p];
        const uint32_t got =
            reinterpret_cast<const uint32_t*>(png.constScanLine(row))[col] & 0xFFFFFFu;
        if (!(static_cast<float>(v) > 0.001f)) {
          EXPECT_EQ(got, 0u) << col << "," << row;
          continue;
        }
        // The ramp's step, allowing the one beside it where the value sits on
        // the boundary between two to within rounding.
        const double step = (v - lo) / (static_cast<double>(hi) - lo) * 255.0;
        const auto red = static_cast<int>(got >> 16);
        const bool near = std::abs(step - std::round(step)) < 1e-3;
        const int expected = ReferenceIndex(static_cast<float>(v), lo, hi);
        if (!(red == expected || (near && std::abs(red - expected) == 1)))
          ADD_FAILURE() << col << "," << row << ": red " << red << ", expected " << expected;
        EXPECT_EQ(got & 0xFFu, 255u - (got >> 16)) << col << "," << row;
        ++compared;
      }
    }
    EXPECT_GT(compared, cols * rows * 9 / 10);
  }
}

// Values on the faces of a UGRID NetCDF, as D-Flow FM writes them: the
// largest depth of every cell over the steps is its face's largest.
TEST_F(MeshExport, TheMaximumOfFaceValuesIsEachFacesMaximum) {
  const fs::path cdl = dir_ / "flow.cdl", nc = dir_ / "flow.nc";
  // A unit quad (nodes 1 2 3 4) and a triangle beside it (2 5 3), from 1.
  const float depth[3][2] = {{0.5f, 0.0f}, {2.0f, 0.75f}, {1.25f, 3.0f}};
  std::ofstream(cdl) << R"(netcdf flow {
dimensions:
 nNode = 5 ; nFace = 2 ; nMax = 4 ; time = 3 ;
variables:
 int mesh2d ; mesh2d:cf_role = "mesh_topology" ; mesh2d:topology_dimension = 2 ;
  mesh2d:node_coordinates = "mesh2d_node_x mesh2d_node_y" ;
  mesh2d:face_node_connectivity = "mesh2d_face_nodes" ;
 int mesh2d_face_nodes(nFace, nMax) ; mesh2d_face_nodes:_FillValue = -999 ;
  mesh2d_face_nodes:start_index = 1 ;
 double mesh2d_node_x(nNode) ; double mesh2d_node_y(nNode) ;
 double time(time) ; time:units = "minutes since 2021-06-01 00:00:00" ;
 float mesh2d_waterdepth(time, nFace) ; mesh2d_waterdepth:mesh = "mesh2d" ;
  mesh2d_waterdepth:location = "face" ;
data:
 mesh2d_face_nodes = 1, 2, 3, 4, 2, 5, 3, -999 ;
 mesh2d_node_x = 0, 10, 10, 0, 20 ; mesh2d_node_y = 0, 0, 10, 10, 5 ;
 time = 0, 30, 60 ;
 mesh2d_waterdepth = 0.5, 0, 2, 0.75, 1.25, 3 ;
}
)";
  const ProgramResult made =
      RunProgram(QM_NCGEN, {"-k", "nc4", "-o", nc.string(), cdl.string()}, dir_);
  ASSERT_EQ(made.status, 0) << made.err;
  const fs::path out = dir_ / "out";
  const ProgramResult r = Export({"--out", out.string(), "--max", "--grids", nc.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const GridFile max = ReadGrid((out / "max.asc").string());
  const GridHeader& h = max.header;
  int cells[2] = {0, 0};
  for (int32_t row = 0; row < h.Rows; ++row) {
    for (int32_t col = 0; col < h.Cols; ++col) {
      const double x = h.XllCorner + (col + 0.5) * h.CellSize;
      const double y = h.YllCorner + (h.Rows - row - 0.5) * h.CellSize;
      // Inside the quad, inside the triangle (below both its slanted sides), or neither.
      const bool quad = x<10, triangle = x> 10 && y > (x - 10) / 2 && y < 10 - (x - 10) / 2;
      const float got = max.grid.At(row, col);
      const bool onEdge = std::abs(x - 10) < h.CellSize ||
                          std::abs(y - (x - 10) / 2) < h.CellSize ||
                          std::abs(y - (10 - (x - 10) / 2)) < h.CellSize;
      if (onEdge) continue;
      if (!quad && !triangle) {
        EXPECT_EQ(got, -9999.0f) << col << "," << row;
        continue;
      }
      const int face = quad ? 0 : 1;
      ++cells[face];
      EXPECT_EQ(got, std::max({depth[0][face], depth[1][face], depth[2][face]}))
          << col << "," << row;
    }
  }
  EXPECT_GT(cells[0], 1000);
  EXPECT_GT(cells[1], 1000);
}

}  // namespace
}  // namespace qm::test
