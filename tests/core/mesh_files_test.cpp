// Mesh files written from their formats' documents, read through the grid
// seam: every cell must hold the value at its centre, computed here from the
// values the test wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/meshfiles/mesh_grid_source.h"
#include "core/sources/file_sources.h"
#include "core/work/thread_pool.h"
#include "netcdf_fixture.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

using testing::NcGen;
using testing::TempDir;

// A mesh as the test knows it: nodes, elements (node numbers from 0), and
// per step the depth at each node or element.
struct MeshCase {
  std::vector<double> x, y;
  std::vector<std::vector<int>> faces;
  bool atFaces = false;
  std::vector<float> bed;                 // per node (or face, when atFaces)
  std::vector<std::vector<float>> depth;  // per step
  std::vector<double> times;
};

// Two right triangles over 20 x 10 m and one beside them: nodes carry the values.
MeshCase Triangles() {
  MeshCase s;
  s.x = {0, 20, 20, 0, 30};
  s.y = {0, 0, 10, 10, 0};
  s.faces = {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}};
  s.bed = {1, 2, 3, 4, 5};
  s.depth = {{0, 0.5f, 1, 2, 0}, {0.25f, 1.5f, 3, 2.5f, 4}};
  s.times = {0, 1800};
  return s;
}

// A quad and a triangle, values on the elements.
MeshCase QuadAndTriangle() {
  MeshCase s;
  s.x = {0, 10, 10, 0, 20};
  s.y = {0, 0, 10, 10, 5};
  s.faces = {{0, 1, 2, 3}, {1, 4, 2}};
  s.atFaces = true;
  s.bed = {10, 20};
  s.depth = {{0.5f, 1.5f}, {2, 3}};
  s.times = {0, 3600};
  return s;
}

double Area(double ax, double ay, double bx, double by, double cx, double cy) {
  return ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) / 2;
}

// The value the case gives at (px, py) on step `step`; NaN outside.
double Expected(const MeshCase& s, int step, double px, double py) {
  const auto& values = s.depth[static_cast<std::size_t>(step)];
  for (std::size_t f = 0; f < s.faces.size(); ++f) {
    const auto& n = s.faces[f];
    // Every fan of a convex element from its first node.
    for (std::size_t k = 1; k + 1 < n.size(); ++k) {
      const auto i = static_cast<std::size_t>(n[0]), j = static_cast<std::size_t>(n[k]),
                 l = static_cast<std::size_t>(n[k + 1]);
      const double whole = Area(s.x[i], s.y[i], s.x[j], s.y[j], s.x[l], s.y[l]);
      const double a = Area(px, py, s.x[j], s.y[j], s.x[l], s.y[l]) / whole;
      const double b = Area(s.x[i], s.y[i], px, py, s.x[l], s.y[l]) / whole;
      const double c = 1 - a - b;
      if (a < 0 || b < 0 || c < 0) continue;
      if (s.atFaces) return values[f];
      return a * values[i] + b * values[j] + c * values[l];
    }
  }
  return NAN;
}

std::string List(const std::vector<float>& v) {
  std::ostringstream out;
  for (std::size_t i = 0; i < v.size(); ++i) out << (i ? ", " : "") << v[i];
  return out.str();
}
std::string List(const std::vector<double>& v) {
  std::ostringstream out;
  out.precision(17);
  for (std::size_t i = 0; i < v.size(); ++i) out << (i ? ", " : "") << v[i];
  return out.str();
}

std::vector<float> Stage(const MeshCase& s) {
  std::vector<float> stage;
  for (const auto& step : s.depth)
    for (std::size_t n = 0; n < step.size(); ++n) stage.push_back(step[n] + s.bed[n]);
  return stage;
}

// ANUGA's layout: the case's x and y taken from the file's lower-left corner.
std::string SwwCdl(const MeshCase& s, double xll, double yll) {
  const std::vector<double>&x = s.x, &y = s.y;
  std::vector<float> volumes;
  for (const auto& f : s.faces)
    for (int n : f) volumes.push_back(static_cast<float>(n));
  std::ostringstream cdl;
  cdl << "netcdf run {\ndimensions:\n number_of_volumes = " << s.faces.size()
      << " ; number_of_vertices = 3 ; number_of_points = " << s.x.size()
      << " ; number_of_timesteps = UNLIMITED ;\nvariables:\n"
      << " double x(number_of_points) ; double y(number_of_points) ;\n"
      << " int volumes(number_of_volumes, number_of_vertices) ;\n"
      << " float elevation(number_of_points) ;\n double time(number_of_timesteps) ;\n"
      << " float stage(number_of_timesteps, number_of_points) ;\n"
      << " :xllcorner = " << xll << " ; :yllcorner = " << yll << " ;\ndata:\n"
      << " x = " << List(x) << " ;\n y = " << List(y) << " ;\n volumes = " << List(volumes)
      << " ;\n elevation = " << List(s.bed) << " ;\n time = " << List(s.times)
      << " ;\n stage = " << List(Stage(s)) << " ;\n}\n";
  return cdl.str();
}

// UGRID: faces padded with the fill value, numbered from 1; node data as
// level and bed level, face data as waterdepth.
std::string UgridCdl(const MeshCase& s) {
  const int fill = -999;
  std::size_t widest = 3;
  for (const auto& f : s.faces) widest = std::max(widest, f.size());
  std::vector<float> table;
  for (const auto& f : s.faces)
    for (std::size_t k = 0; k < widest; ++k)
      table.push_back(static_cast<float>(k < f.size() ? f[k] + 1 : fill));
  const char* place = s.atFaces ? "nMesh2_face" : "nMesh2_node";
  std::ostringstream cdl;
  cdl << "netcdf ugrid {\ndimensions:\n nMesh2_node = " << s.x.size()
      << " ; nMesh2_face = " << s.faces.size() << " ; nMax = " << widest
      << " ; time = UNLIMITED ;\nvariables:\n"
      << " int Mesh2 ; Mesh2:cf_role = \"mesh_topology\" ; Mesh2:topology_dimension = 2 ;\n"
      << "  Mesh2:node_coordinates = \"Mesh2_node_x Mesh2_node_y\" ;\n"
      << "  Mesh2:face_node_connectivity = \"Mesh2_face_nodes\" ;\n"
      << " int Mesh2_face_nodes(nMesh2_face, nMax) ; Mesh2_face_nodes:_FillValue = " << fill
      << " ; Mesh2_face_nodes:start_index = 1 ;\n"
      << " double Mesh2_node_x(nMesh2_node) ; double Mesh2_node_y(nMesh2_node) ;\n"
      << " double time(time) ; time:units = \"seconds since 2020-01-01 00:00:00\" ;\n";
  const char* location = s.atFaces ? "face" : "node";
  std::vector<float> values;
  if (s.atFaces) {
    cdl << " float mesh2d_waterdepth(time, " << place << ") ; mesh2d_waterdepth:mesh = \"Mesh2\" ;"
        << " mesh2d_waterdepth:location = \"" << location << "\" ;\n";
    for (const auto& step : s.depth) values.insert(values.end(), step.begin(), step.end());
  } else {
    cdl << " float mesh2d_s1(time, " << place << ") ; mesh2d_s1:mesh = \"Mesh2\" ;"
        << " mesh2d_s1:location = \"" << location << "\" ;\n"
        << " float mesh2d_node_z(" << place << ") ; mesh2d_node_z:mesh = \"Mesh2\" ;"
        << " mesh2d_node_z:location = \"" << location << "\" ;\n";
    values = Stage(s);
  }
  cdl << "data:\n Mesh2_face_nodes = " << List(table) << " ;\n Mesh2_node_x = " << List(s.x)
      << " ;\n Mesh2_node_y = " << List(s.y) << " ;\n time = " << List(s.times) << " ;\n "
      << (s.atFaces ? "mesh2d_waterdepth" : "mesh2d_s1") << " = " << List(values) << " ;\n";
  if (!s.atFaces) cdl << " mesh2d_node_z = " << List(s.bed) << " ;\n";
  cdl << "}\n";
  return cdl.str();
}

// A .2dm with node numbers from 1, and its depths as an SMS ASCII dataset
// in minutes.
std::string TwoDm(const MeshCase& s) {
  std::ostringstream out;
  out << "MESH2D\nMESHNAME \"test\"\n";
  for (std::size_t f = 0; f < s.faces.size(); ++f) {
    out << (s.faces[f].size() == 3 ? "E3T " : "E4Q ") << f + 1;
    for (int n : s.faces[f]) out << " " << n + 1;
    out << " 1\n";
  }
  out.precision(17);
  for (std::size_t n = 0; n < s.x.size(); ++n)
    out << "ND " << n + 1 << " " << s.x[n] << " " << s.y[n] << " " << s.bed[n] << "\n";
  return out.str();
}

std::string Dat(const MeshCase& s) {
  std::ostringstream out;
  out << "DATASET\nOBJTYPE \"mesh2d\"\nBEGSCL\nND " << s.x.size() << "\nNC " << s.faces.size()
      << "\nNAME \"Depth\"\nTIMEUNITS Minutes\n";
  for (std::size_t t = 0; t < s.depth.size(); ++t) {
    out << "TS 0 " << s.times[t] / 60 << "\n";
    for (float v : s.depth[t]) out << v << "\n";
  }
  out << "ENDDS\n";
  return out.str();
}

struct Format {
  const char* name;
  MeshCase mesh;
  std::vector<std::string> labels;
};

TEST(MeshFiles, EveryCellHoldsTheValueAtItsCentre) {
  const Format formats[] = {
      {"run.sww", Triangles(), {"0 s", "30 min"}},
      {"nodes.nc", Triangles(), {"2020-01-01 00:00", "2020-01-01 00:30"}},
      {"faces.nc", QuadAndTriangle(), {"2020-01-01 00:00", "2020-01-01 01:00"}},
      {"run_d.dat", Triangles(), {"0 s", "30 min"}},
  };
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    TempDir dir;
    const std::string name = format.name;
    const std::string path = dir.Path(name);
    if (name.ends_with(".sww")) NcGen(SwwCdl(format.mesh, 300000, 6000000), path);
    if (name.ends_with(".nc")) NcGen(UgridCdl(format.mesh), path, "nc4");
    if (name.ends_with(".dat")) {
      dir.Write("run.2dm", TwoDm(format.mesh));
      dir.Write(name, Dat(format.mesh));
    }
    const GridSource& source = FileSources().For(path);
    const std::vector<FrameRef> frames = source.FramesIn(path, "");
    std::vector<std::string> labels;
    for (const FrameRef& f : frames) labels.push_back(f.label);
    EXPECT_EQ(labels, format.labels);
    for (std::size_t step = 0; step < frames.size(); ++step) {
      const GridFile file = source.ReadFrame(path, frames[step].key, {});
      const GridHeader& h = file.header;
      ASSERT_TRUE(h.HasNoData);
      const double xOrigin = name.ends_with(".sww") ? 300000 : 0;
      const double yOrigin = name.ends_with(".sww") ? 6000000 : 0;
      EXPECT_DOUBLE_EQ(h.XllCorner, xOrigin);
      EXPECT_DOUBLE_EQ(h.YllCorner, yOrigin);
      int inside = 0;
      for (int32_t r = 0; r < h.Rows; ++r) {
        for (int32_t c = 0; c < h.Cols; ++c) {
          const double x = h.XllCorner + (c + 0.5) * h.CellSize - xOrigin;
          const double y = h.YllCorner + (h.Rows - r - 0.5) * h.CellSize - yOrigin;
          const double expected = Expected(format.mesh, static_cast<int>(step), x, y);
          const float cell = file.grid.At(r, c);
          if (std::isnan(expected)) {
            EXPECT_EQ(cell, h.NoData) << x << "," << y;
          } else {
            ++inside;
            EXPECT_NEAR(cell, expected, 1e-5 * (1 + std::abs(expected))) << x << "," << y;
          }
        }
      }
      EXPECT_GT(inside, 20);
    }
  }
}

// The loader reads a file's steps on its pool, each read with that pool:
// the first read's map of cells must not wait on the reads waiting for it.
TEST(MeshFiles, StepsReadAtOnceOnThePool) {
  TempDir dir;
  const MeshCase mesh = Triangles();
  dir.Write("run.2dm", TwoDm(mesh));
  const std::string path = dir.Write("run_d.dat", Dat(mesh));
  const GridSource& source = FileSources().For(path);
  const std::vector<FrameRef> frames = source.FramesIn(path, "");
  ThreadPool pool(4);
  ReadOptions options;
  options.pool = &pool;
  std::vector<GridFile> read(8);
  pool.ParallelFor(read.size(), [&](std::size_t i) {
    read[i] = source.ReadFrame(path, frames[i % frames.size()].key, options);
  });
  const auto cells = [](const GridFile& f) {
    return std::vector<float>(f.grid.Data(), f.grid.Data() + f.grid.CellCount());
  };
  for (std::size_t i = 2; i < read.size(); ++i) EXPECT_EQ(cells(read[i]), cells(read[i % 2]));
  EXPECT_NE(cells(read[0]), cells(read[1]));
}

TEST(MeshFiles, CellsAreAQuarterOfTheSmallestElementAtMost) {
  struct Case {
    MeshBounds bounds;
    double smallest;
    double cell;
    int32_t cols, rows;
  };
  const Case cases[] = {
      // Elements of 4 m over 1000 x 500 m: a quarter of 4 m.
      {{0, 0, 1000, 500}, 4.0, 1.0, 1000, 500},
      // Few large elements: 512 cells across the longer side.
      {{0, 0, 30, 10}, 10.0, 30.0 / 512, 512, 171},
      // Far more cells than a picture holds: doubled until they fit.
      {{0, 0, 1e6, 1e6}, 1.0, 0.25 * 2048, 1954, 1954},
  };
  for (const Case& c : cases) {
    const GridHeader h = MeshGridHeader(c.bounds, c.smallest);
    EXPECT_DOUBLE_EQ(h.CellSize, c.cell);
    EXPECT_EQ(h.Cols, c.cols);
    EXPECT_EQ(h.Rows, c.rows);
    EXPECT_LE(static_cast<int64_t>(h.Cols) * h.Rows, kMeshGridCells);
  }
}

TEST(MeshFiles, A2dmAloneIsItsNodesElevations) {
  TempDir dir;
  MeshCase bed = Triangles();
  bed.depth = {bed.bed};
  const std::string path = dir.Write("mesh.2dm", TwoDm(bed));
  const GridSource& source = FileSources().For(path);
  ASSERT_EQ(source.FramesIn(path, "").size(), 1u);
  const GridFile file = source.Read(path, {});
  const GridHeader& h = file.header;
  for (const auto& [c, r] : {std::pair{0, 0}, {100, 50}, {300, 170}, {511, 100}}) {
    const double x = (c + 0.5) * h.CellSize, y = (h.Rows - r - 0.5) * h.CellSize;
    const double expected = Expected(bed, 0, x, y);
    if (std::isnan(expected))
      EXPECT_EQ(file.grid.At(r, c), h.NoData) << c << "," << r;
    else
      EXPECT_NEAR(file.grid.At(r, c), expected, 1e-5) << c << "," << r;
  }
}

TEST(MeshFiles, BadMeshesAreRefusedWithTheFileAndTheReason) {
  MeshCase missingNode = Triangles();
  missingNode.faces[1] = {0, 2, 9};
  MeshCase sixNodes = QuadAndTriangle();
  sixNodes.faces[0] = {0, 1, 2, 3, 4};
  struct Case {
    const char* file;
    std::string text;  // the file's text, or CDL for a NetCDF
    const char* message;
  };
  std::string shortTime = SwwCdl(Triangles(), 0, 0);
  shortTime.replace(shortTime.find("double time(number_of_timesteps)"), 32, "double time(t3)");
  shortTime.replace(shortTime.find("number_of_timesteps = UNLIMITED"), 31,
                    "number_of_timesteps = UNLIMITED ; t3 = 3");
  shortTime.replace(shortTime.find("time = 0, 1800"), 14, "time = 0, 1800, 3600");
  std::string twoDm = TwoDm(Triangles());
  const Case cases[] = {
      {"missing.sww", SwwCdl(missingNode, 0, 0),
       "missing.sww: element 2 points at node 10, which the mesh does not have (it has 5)"},
      {"time.sww", shortTime, "time.sww: time has 3 steps but stage has 2"},
      {"five.nc", UgridCdl(sixNodes),
       "five.nc: mesh Mesh2: element 1 has 5 nodes; only triangles and quadrilaterals are read"},
      {"missing.2dm", "MESH2D\nE3T 1 1 2 3 1\nE3T 2 1 3 9 1\nND 1 0 0 0\nND 2 1 0 0\nND 3 1 1 0\n",
       "missing.2dm line 3: element 2 points at node 9, which the mesh does not have"},
      {"curved.2dm", "MESH2D\nE6T 1 1 2 3 4 5 6 1\nND 1 0 0 0\n",
       "curved.2dm line 2: an E6T element has 6 nodes; only E3T and E4Q elements are read"},
      {"run_d.dat", "DATASET\nBEGSCL\nND 4\nNC 3\nTS 0 0\n1\n2\n3\n4\nENDDS\n",
       "run_d.dat has 4 values a step, but its mesh run.2dm has 5 nodes"},
      {"run_h.dat", "DATASET\nBEGSCL\nND 5\nNC 3\nTS 0 0\n1\n2\n3\nENDDS\n",
       "run_h.dat: step 1 ends before its values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const std::string name = c.file;
    const std::string path = dir.Path(name);
    if (name.ends_with(".sww"))
      NcGen(c.text, path);
    else if (name.ends_with(".nc"))
      NcGen(c.text, path, "nc4");
    else
      dir.Write(name, c.text);
    if (name.ends_with(".dat")) dir.Write("run.2dm", twoDm);
    std::string error;
    try {
      FileSources().For(path).FramesIn(path, "");
    } catch (const GridError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace qm
