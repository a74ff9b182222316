// Mesh files written from their formats' documents, read through the grid
// seam: every cell must hold the value at its centre, computed here from the
// values the test wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/meshfiles/mesh_grid_source.h"
#include "core/sequence/workspace.h"
#include "core/sources/file_sources.h"
#include "core/work/thread_pool.h"
#include "h5py_fixture.h"
#include "netcdf_fixture.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

using testing::H5Py;
using testing::NcGen;
using testing::PyList;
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
  std::vector<std::vector<float>> vx, vy;  // per step, where the case has a velocity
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
  s.vx = {{0, 0.5f, -1, 2, 0}, {0.25f, -1.5f, 1, 0.5f, 3}};
  s.vy = {{0, 1, 0.25f, -2, 0}, {-0.5f, 0.75f, 2, 1.25f, -1}};
  return s;
}

// ANUGA's momentum: velocity times depth, per step and node.
std::vector<float> Momentum(const MeshCase& s, const std::vector<std::vector<float>>& v) {
  std::vector<float> out;
  for (std::size_t t = 0; t < s.depth.size(); ++t)
    for (std::size_t n = 0; n < s.depth[t].size(); ++n) out.push_back(v[t][n] * s.depth[t][n]);
  return out;
}

std::vector<float> Flat(const std::vector<std::vector<float>>& steps) {
  std::vector<float> out;
  for (const auto& step : steps) out.insert(out.end(), step.begin(), step.end());
  return out;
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
      << " float xmomentum(number_of_timesteps, number_of_points) ;\n"
      << " float ymomentum(number_of_timesteps, number_of_points) ;\n"
      << " :xllcorner = " << xll << " ; :yllcorner = " << yll << " ;\ndata:\n"
      << " x = " << List(x) << " ;\n y = " << List(y) << " ;\n volumes = " << List(volumes)
      << " ;\n elevation = " << List(s.bed) << " ;\n time = " << List(s.times)
      << " ;\n stage = " << List(Stage(s)) << " ;\n xmomentum = " << List(Momentum(s, s.vx))
      << " ;\n ymomentum = " << List(Momentum(s, s.vy)) << " ;\n}\n";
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
    for (const char* v : {"ucx", "ucy"})
      cdl << " float mesh2d_" << v << "(time, " << place << ") ; mesh2d_" << v
          << ":mesh = \"Mesh2\" ; mesh2d_" << v << ":location = \"" << location << "\" ;\n";
    values = Stage(s);
  }
  cdl << "data:\n Mesh2_face_nodes = " << List(table) << " ;\n Mesh2_node_x = " << List(s.x)
      << " ;\n Mesh2_node_y = " << List(s.y) << " ;\n time = " << List(s.times) << " ;\n "
      << (s.atFaces ? "mesh2d_waterdepth" : "mesh2d_s1") << " = " << List(values) << " ;\n";
  if (!s.atFaces)
    cdl << " mesh2d_node_z = " << List(s.bed) << " ;\n mesh2d_ucx = " << List(Flat(s.vx))
        << " ;\n mesh2d_ucy = " << List(Flat(s.vy)) << " ;\n";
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

// XMDF as TUFLOW writes it beside its .2dm: groups of datasets with their
// times in seconds; the depth (or the water level) per step, a maximum over
// the run that is walked past first, and the velocity.
std::string Xmdf(const MeshCase& s, bool level) {
  std::vector<float> values, maxima(s.x.size(), 50.0f), still;
  for (const auto& step : s.depth)
    for (std::size_t n = 0; n < step.size(); ++n)
      values.push_back(step[n] + (level ? s.bed[n] : 0));
  for (std::size_t t = 0; t < s.depth.size(); ++t)
    for (std::size_t n = 0; n < s.x.size(); ++n)
      still.insert(still.end(), {s.vx[t][n], s.vy[t][n]});
  std::ostringstream py;
  py << "f.attrs['File Type'] = np.bytes_('Xmdf')\n"
     << "f.attrs['File Version'] = np.float32(99.99)\n"
     << "def dataset(path, times, values, kind='DATASET SCALAR'):\n"
     << "    d = f.create_group(path)\n"
     << "    d.attrs['Grouptype'] = np.bytes_(kind)\n"
     << "    d.attrs['TimeUnits'] = np.bytes_('Seconds')\n"
     << "    d['Times'] = np.array(times, 'f8')\n"
     << "    d['Values'] = np.array(values, 'f4')\n"
     << "f.create_group('run').attrs['Grouptype'] = np.bytes_('MULTI DATASETS')\n"
     << "dataset('Maximums/Depth', [0], " << PyList(maxima, s.x.size()) << ")\n"
     << "dataset('run/Velocity', " << PyList(s.times) << ", np.reshape(" << PyList(still) << ", ("
     << s.depth.size() << ", " << s.x.size() << ", 2)), 'DATASET VECTOR')\n"
     << "dataset('run/" << (level ? "Water Level" : "Depth") << "', " << PyList(s.times) << ", "
     << PyList(values, s.x.size()) << ")\n";
  return py.str();
}

// A HEC-RAS 2D flow area as the plan file holds it: face points, cells as
// lists of face points (a virtual cell on the boundary has two), each cell's
// lowest ground, and per step each cell's depth.
struct RasArea {
  std::string name;
  std::vector<double> x, y;
  std::vector<std::vector<int>> cells;
  std::vector<float> lowest;
  std::vector<std::vector<float>> depth;
};

// A quad, a pentagon, a triangle and a virtual cell; an octagon in a second area.
std::vector<RasArea> RasAreas() {
  RasArea main{"Main",
               {0, 10, 20, 30, 20, 10, 0, 40},
               {0, 0, 0, 5, 10, 10, 10, 0},
               {{0, 1, 5, 6}, {1, 2, 3, 4, 5}, {2, 7, 3}, {6, 0}},
               {1, 2, 3, NAN},
               {{0.5f, 1.5f, 2.5f, 99}, {1, 0, 3, 99}}};
  RasArea pond{"South Pond",
               {0, 10, 14, 14, 10, 0, -4, -4},
               {-20, -20, -16, -10, -6, -6, -10, -16},
               {{0, 1, 2, 3, 4, 5, 6, 7}},
               {5},
               {{0.25f}, {4}}};
  return {main, pond};
}

// The areas as one mesh of their real cells, in the order of their names.
MeshCase RasMesh(const std::vector<RasArea>& areas) {
  MeshCase s;
  s.atFaces = true;
  s.depth.resize(areas.front().depth.size());
  for (const RasArea& a : areas) {
    const int base = static_cast<int>(s.x.size());
    s.x.insert(s.x.end(), a.x.begin(), a.x.end());
    s.y.insert(s.y.end(), a.y.begin(), a.y.end());
    for (std::size_t c = 0; c < a.cells.size(); ++c) {
      if (a.cells[c].size() < 3) continue;
      std::vector<int> face;
      for (int p : a.cells[c]) face.push_back(base + p);
      s.faces.push_back(face);
      for (std::size_t t = 0; t < s.depth.size(); ++t) s.depth[t].push_back(a.depth[t][c]);
    }
  }
  s.times = {0, 86400};
  return s;
}

struct RasFile {
  bool depth = true;  // Depth written beside Water Surface
  std::size_t width = 8;
  std::vector<double> days = {0, 1};
  std::vector<std::string> stamps = {"01JAN2024 00:00:00", "01JAN2024 24:00:00"};
};

std::string HecRas(const std::vector<RasArea>& areas, const RasFile& file) {
  std::ostringstream py;
  py << "series = 'Results/Unsteady/Output/Output Blocks/Base Output/Unsteady Time Series'\n"
     << "f.attrs['File Type'] = np.bytes_('HEC-RAS Results')\n"
     << "f[series + '/Time'] = np.array(" << PyList(file.days) << ", 'f8')\n"
     << "f[series + '/Time Date Stamp'] = np.array([";
  for (const std::string& stamp : file.stamps) py << "b'" << stamp << "', ";
  py << "])\n";
  for (const RasArea& a : areas) {
    std::vector<double> xy, centres;
    for (std::size_t p = 0; p < a.x.size(); ++p) xy.insert(xy.end(), {a.x[p], a.y[p]});
    std::vector<int> table;
    for (const auto& cell : a.cells) {
      double cx = 0, cy = 0;
      for (std::size_t k = 0; k < file.width; ++k) table.push_back(k < cell.size() ? cell[k] : -1);
      // A cell that names a missing face point has its centre at the others'.
      for (int p : cell) {
        if (static_cast<std::size_t>(p) >= a.x.size()) continue;
        cx += a.x[static_cast<std::size_t>(p)] / static_cast<double>(cell.size());
        cy += a.y[static_cast<std::size_t>(p)] / static_cast<double>(cell.size());
      }
      centres.insert(centres.end(), {cx, cy});
    }
    std::vector<float> depth, level;
    for (const auto& step : a.depth)
      for (std::size_t c = 0; c < step.size(); ++c) {
        depth.push_back(step[c]);
        level.push_back(step[c] + a.lowest[c]);
      }
    py << "g = f.create_group('Geometry/2D Flow Areas/" << a.name << "')\n"
       << "g['FacePoints Coordinate'] = np.array(" << PyList(xy, 2) << ", 'f8')\n"
       << "g['Cells FacePoint Indexes'] = np.array(" << PyList(table, file.width) << ", 'i4')\n"
       << "g['Cells Center Coordinate'] = np.array(" << PyList(centres, 2) << ", 'f8')\n"
       << "g['Cells Minimum Elevation'] = np.array(" << PyList(a.lowest) << ", 'f4')\n"
       << "o = f.require_group(series + '/2D Flow Areas/" << a.name << "')\n"
       << "o['Water Surface'] = np.array(" << PyList(level, a.cells.size()) << ", 'f4')\n";
    if (file.depth) py << "o['Depth'] = np.array(" << PyList(depth, a.cells.size()) << ", 'f4')\n";
  }
  return py.str();
}

// Why the file's frames cannot be listed; "" when they can.
std::string RefusalOf(const std::string& path) {
  try {
    FileSources().For(path).FramesIn(path, "");
  } catch (const GridError& e) {
    return e.what();
  }
  return "";
}

// A vector dataset of the case's velocity, in the same layout.
std::string DatVector(const MeshCase& s) {
  std::ostringstream out;
  out << "DATASET\nOBJTYPE \"mesh2d\"\nBEGVEC\nND " << s.x.size() << "\nNC " << s.faces.size()
      << "\nNAME \"Velocity\"\nTIMEUNITS Minutes\n";
  for (std::size_t t = 0; t < s.vx.size(); ++t) {
    out << "TS 0 " << s.times[t] / 60 << "\n";
    for (std::size_t n = 0; n < s.x.size(); ++n) out << s.vx[t][n] << " " << s.vy[t][n] << "\n";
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
      {"run.xmdf", Triangles(), {"0 s", "30 min"}},
      {"level.xmdf", Triangles(), {"0 s", "30 min"}},
      {"depth.p01.hdf", RasMesh(RasAreas()), {"2024-01-01 00:00", "2024-01-02 00:00"}},
      {"level.p01.hdf", RasMesh(RasAreas()), {"2024-01-01 00:00", "2024-01-02 00:00"}},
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
    if (name.ends_with(".xmdf")) {
      dir.Write("run.2dm", TwoDm(format.mesh));
      H5Py(Xmdf(format.mesh, name.starts_with("level")), path);
    }
    RasFile levelOnly;
    levelOnly.depth = false;
    if (name.ends_with(".hdf"))
      H5Py(HecRas(RasAreas(), name.starts_with("level") ? levelOnly : RasFile{}), path);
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
      const MeshCase& m = format.mesh;
      EXPECT_DOUBLE_EQ(h.XllCorner, xOrigin + *std::min_element(m.x.begin(), m.x.end()));
      EXPECT_DOUBLE_EQ(h.YllCorner, yOrigin + *std::min_element(m.y.begin(), m.y.end()));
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
    EXPECT_EQ(RefusalOf(path), c.message);
  }
}

// Velocity x and y read at the places of the depths, each cell the value at
// its centre: ANUGA's momentum over depth (none in water too shallow to
// carry it), UGRID's ucx and ucy, an XMDF vector dataset, an SMS vector .dat.
TEST(MeshFiles, VelocityIsReadWhereTheDepthIs) {
  for (const char* file : {"run.sww", "nodes.nc", "run.xmdf", "run_v.dat"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    const std::string name = file;
    const std::string path = dir.Path(name);
    MeshCase mesh = Triangles();
    if (name.ends_with(".sww")) NcGen(SwwCdl(mesh, 0, 0), path);
    if (name.ends_with(".nc")) NcGen(UgridCdl(mesh), path, "nc4");
    if (name.ends_with(".xmdf")) {
      dir.Write("run.2dm", TwoDm(mesh));
      H5Py(Xmdf(mesh, false), path);
    }
    if (name.ends_with(".dat")) {
      dir.Write("run.2dm", TwoDm(mesh));
      dir.Write(name, DatVector(mesh));
    }
    if (name.ends_with(".sww"))
      for (std::size_t t = 0; t < mesh.depth.size(); ++t)
        for (std::size_t n = 0; n < mesh.x.size(); ++n)
          if (mesh.depth[t][n] <= 1e-3f) mesh.vx[t][n] = mesh.vy[t][n] = 0;
    const GridSource& source = FileSources().For(path);
    EXPECT_EQ(source.QuantitiesIn(path),
              (std::vector<Quantity>{Quantity::VelocityX, Quantity::VelocityY}));
    const std::vector<FrameRef> frames = source.FramesIn(path, "");
    for (const Quantity q : {Quantity::VelocityX, Quantity::VelocityY}) {
      MeshCase component = mesh;
      component.depth = q == Quantity::VelocityX ? mesh.vx : mesh.vy;
      for (std::size_t step = 0; step < frames.size(); ++step) {
        FrameKey key = frames[step].key;
        key.quantity = std::string(QuantityName(q));
        const GridFile cells = source.ReadFrame(path, key, {});
        const GridHeader& h = cells.header;
        for (int32_t r = 0; r < h.Rows; r += 3) {
          for (int32_t c = 0; c < h.Cols; c += 3) {
            const double x = h.XllCorner + (c + 0.5) * h.CellSize;
            const double y = h.YllCorner + (h.Rows - r - 0.5) * h.CellSize;
            const double expected = Expected(component, static_cast<int>(step), x, y);
            if (std::isnan(expected))
              EXPECT_EQ(cells.grid.At(r, c), h.NoData) << x << "," << y;
            else
              EXPECT_NEAR(cells.grid.At(r, c), expected, 1e-5) << x << "," << y;
          }
        }
      }
    }
  }
  // A file without one says so when asked.
  TempDir dir;
  dir.Write("run.2dm", TwoDm(Triangles()));
  const std::string dat = dir.Write("run_d.dat", Dat(Triangles()));
  EXPECT_TRUE(FileSources().For(dat).QuantitiesIn(dat).empty());
  FrameKey vx;
  vx.quantity = "vx";
  EXPECT_THROW(FileSources().For(dat).ReadFrame(dat, vx, {}), GridError);
}

// The readout names the element under the cell the pointer is on, as the
// file counts them: SMS elements from 1, HEC-RAS cells from 0 in their area.
TEST(MeshFiles, TheReadoutNamesTheElementUnderThePointer) {
  struct Point {
    double x, y;
    const char* element;
  };
  struct Case {
    const char* file;
    std::vector<Point> points;
  };
  const Case cases[] = {
      {"run_d.dat", {{15, 2, "element 1"}, {5, 8, "element 2"}, {25, 2, "element 3"}, {29, 9, ""}}},
      {"run.p01.hdf",
       {{5, 5, "cell 0 of Main"},
        {15, 5, "cell 1 of Main"},
        {30, 2, "cell 2 of Main"},
        {5, -13, "cell 0 of South Pond"},
        {35, 8, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const std::string path = dir.Path(c.file);
    if (path.ends_with(".dat")) {
      dir.Write("run.2dm", TwoDm(Triangles()));
      dir.Write(c.file, Dat(Triangles()));
    } else {
      H5Py(HecRas(RasAreas(), {}), path);
    }
    Workspace workspace;
    ASSERT_TRUE(workspace.Open({path}, AsciiCaseInsensitiveOrder()));
    const double cell = workspace.CellSize();
    const double top = workspace.YllCorner() + workspace.GridRows() * cell;
    for (const Point& p : c.points) {
      const auto col = static_cast<int32_t>(std::floor((p.x - workspace.XllCorner()) / cell));
      const auto row = static_cast<int32_t>(std::floor((top - p.y) / cell));
      for (int32_t k = 0; k < workspace.FrameCount(); ++k)
        EXPECT_EQ(workspace.ElementAt(k, col, row), p.element) << p.x << "," << p.y;
    }
    EXPECT_EQ(workspace.ElementAt(0, -1, 0), "");
    EXPECT_EQ(workspace.ElementAt(0, 0, workspace.GridRows()), "");
  }
}

// Without a DEM, a mesh's own bed lies under its frames, cell for cell the
// bed at the cell's centre; a HEC-RAS cell's lowest ground is no terrain.
TEST(MeshFiles, AMeshsOwnBedIsTheTerrainWhereNoneIsLoaded) {
  struct Case {
    const char* file;
    bool bed;
  };
  const Case cases[] = {{"run_d.dat", true},
                        {"run.sww", true},
                        {"nodes.nc", true},
                        {"run.xmdf", true},
                        {"run.p01.hdf", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const std::string name = c.file;
    const std::string path = dir.Path(name);
    MeshCase mesh = Triangles();
    if (name.ends_with(".dat")) {
      dir.Write("run.2dm", TwoDm(mesh));
      dir.Write(name, Dat(mesh));
    }
    if (name.ends_with(".xmdf")) {
      dir.Write("run.2dm", TwoDm(mesh));
      H5Py(Xmdf(mesh, false), path);
    }
    if (name.ends_with(".sww")) NcGen(SwwCdl(mesh, 0, 0), path);
    if (name.ends_with(".nc")) NcGen(UgridCdl(mesh), path, "nc4");
    if (name.ends_with(".hdf")) H5Py(HecRas(RasAreas(), {}), path);
    for (int load = 0; load < 2; ++load) {
      // Opened as a run, or loaded as the DEM alone.
      Workspace workspace;
      if (load == 0)
        ASSERT_TRUE(workspace.Open({path}, AsciiCaseInsensitiveOrder()));
      else if (c.bed)
        workspace.LoadTerrain(path);
      else
        continue;
      ASSERT_EQ(workspace.HasTerrain(), c.bed);
      if (!c.bed) continue;
      const Grid& dem = *workspace.DemGrid();
      MeshCase bed = mesh;
      bed.depth = {mesh.bed};
      int inside = 0;
      for (int32_t r = 0; r < dem.Rows(); r += 7) {
        for (int32_t col = 0; col < dem.Cols(); col += 7) {
          const double x = workspace.XllCorner() + (col + 0.5) * workspace.CellSize();
          const double y =
              workspace.YllCorner() + (workspace.GridRows() - r - 0.5) * workspace.CellSize();
          const double expected = Expected(bed, 0, x, y);
          if (std::isnan(expected)) continue;
          ++inside;
          EXPECT_NEAR(dem.At(r, col), expected, 1e-5) << x << "," << y;
        }
      }
      EXPECT_GT(inside, 100);
      EXPECT_EQ(workspace.ZRangeText().empty(), false);
    }
  }
}

TEST(MeshFiles, BadHdf5MeshesAreRefusedWithTheFileAndTheReason) {
  std::vector<RasArea> missingPoint = RasAreas();
  missingPoint[0].cells[2] = {2, 9, 3};
  std::vector<RasArea> ninePoints = RasAreas();
  ninePoints[1].x.push_back(-2);
  ninePoints[1].y.push_back(-19);
  ninePoints[1].cells[0].push_back(8);
  RasFile nine;
  nine.width = 9;
  RasFile threeTimes;
  threeTimes.days = {0, 1, 2};
  threeTimes.stamps.push_back("03JAN2024 00:00:00");
  std::string shortTimes = Xmdf(Triangles(), false);
  shortTimes += "del f['run/Depth/Times']\nf['run/Depth/Times'] = np.array([0, 1, 2], 'f8')\n";
  std::string noDepth = Xmdf(Triangles(), false);
  noDepth += "del f['run/Depth']\n";
  const std::string series =
      "Results/Unsteady/Output/Output Blocks/Base Output/Unsteady Time Series/2D Flow Areas/";
  struct Case {
    const char* file;
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"missing.p01.hdf", HecRas(missingPoint, {}),
       "missing.p01.hdf: cell 3 of 2D flow area Main points at face point 9, which the area does "
       "not have (it has 8)"},
      {"nine.p01.hdf", HecRas(ninePoints, nine),
       "nine.p01.hdf: cell 1 of 2D flow area South Pond has 9 face points; at most 8 are read"},
      {"time.p01.hdf", HecRas(RasAreas(), threeTimes),
       "time.p01.hdf: " + series + "Main/Depth has 2 steps but Time has 3 steps"},
      {"run.xmdf", shortTimes, "run.xmdf: run/Depth has 3 times but 2 steps of values"},
      {"run.xmdf", noDepth,
       "run.xmdf holds no Depth or water level dataset (it holds Maximums/Depth, run/Velocity)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const std::string path = dir.Path(c.file);
    if (std::string(c.file).ends_with(".xmdf")) dir.Write("run.2dm", TwoDm(Triangles()));
    H5Py(c.script, path);
    EXPECT_EQ(RefusalOf(path), c.message);
  }
}

}  // namespace
}  // namespace qm
