#include "core/sequence/run_quantities.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/sequence/quantity_picture.h"
#include "core/sequence/workspace.h"
#include "netcdf_fixture.h"
#include "sequence_fixture.h"

namespace qm {
namespace {

using testing::GridSpec;
using testing::TempDir;

const AsciiCaseInsensitiveOrder kOrder;
constexpr float kNo = -9999.0f;

// What numpy over GDAL makes of a run (quantity_reference.py): each
// quantity's range and every frame's cells.
struct Reference {
  float min = 0.0f, max = 0.0f;
  std::vector<std::vector<float>> frames;
};

std::map<std::string, Reference> NumpyOf(const std::string& arguments, std::size_t frames) {
  const std::string command =
      "/usr/bin/python3 " QM_FIXTURES "/quantity/quantity_reference.py " + arguments;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  if (pipe) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      text.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << "python3 with GDAL and numpy: " << command;
  }
  std::map<std::string, Reference> out;
  std::istringstream lines(text);
  for (std::string name; lines >> name;) {
    Reference& r = out[name];
    std::string lo, hi;
    lines >> lo >> hi;
    r.min = std::stof(lo);
    r.max = std::stof(hi);
    std::string line;
    std::getline(lines, line);
    for (std::size_t k = 0; k < frames && std::getline(lines, line); ++k) {
      std::istringstream cells(line);
      auto& frame = r.frames.emplace_back();
      for (std::string v; cells >> v;) frame.push_back(std::stof(v));
    }
  }
  return out;
}

bool SameCells(const Grid& grid, const std::vector<float>& expected) {
  if (grid.CellCount() != expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const float a = grid.Data()[i], b = expected[i];
    if (!(a == b || (std::isnan(a) && std::isnan(b)))) return false;
  }
  return true;
}

// Two LISFLOOD-FP frames of 4 x 3: dry and NODATA cells, velocities both ways.
struct Lisflood {
  explicit Lisflood(const TempDir& dir) {
    const std::vector<std::vector<float>> wd = {
        {0.0f, 0.0005f, 0.3f, 1.25f, kNo, 0.002f, 2.5f, 0.0f, 0.75f, 0.1f, 0.0f, 4.0f},
        {0.2f, 0.0f, 0.6f, 1.5f, kNo, 0.001f, 3.0f, 0.01f, 0.8f, 0.0f, 0.4f, 5.0f}};
    const std::vector<std::vector<float>> vx = {
        {0.0f, 0.1f, -0.3f, 1.2f, 0.5f, kNo, 3.0f, 0.0f, -2.0f, 0.25f, 0.0f, 0.7f},
        {0.1f, 0.0f, -0.6f, 1.5f, kNo, 0.2f, 2.0f, 0.01f, -1.0f, 0.0f, 0.3f, 0.9f}};
    const std::vector<std::vector<float>> vy = {
        {0.0f, 0.2f, 0.4f, -1.6f, 0.5f, 0.1f, 4.0f, 0.0f, 0.0f, -0.5f, 0.0f, 2.4f},
        {0.2f, 0.0f, 0.8f, 2.0f, 0.1f, 0.2f, -1.5f, 0.02f, 1.0f, 0.0f, -0.4f, 1.2f}};
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string base = "res-000" + std::to_string(k + 1);
      wdPaths.push_back(dir.Write(base + ".wd", GridSpec{4, 3, wd[k]}));
      dir.Write(base + ".Vx", GridSpec{4, 3, vx[k]});
      dir.Write(base + ".Vy", GridSpec{4, 3, vy[k]});
      bases += " '" + dir.Path(base) + "'";
    }
  }
  std::vector<std::string> wdPaths;
  std::string bases;
};

TEST(RunQuantities, LisfloodRunHasVelocityAndSpeedEqualToNumpy) {
  TempDir dir;
  const Lisflood run(dir);
  Workspace seq;
  seq.Open(run.wdPaths, kOrder);
  const RunQuantities& q = seq.Quantities();
  EXPECT_EQ(q.Primary(), Quantity::Depth);
  EXPECT_EQ(q.Available(), (std::vector<Quantity>{Quantity::Depth, Quantity::VelocityX,
                                                  Quantity::VelocityY, Quantity::Speed}));
  EXPECT_EQ(q.Default(), Quantity::Depth);
  EXPECT_TRUE(q.Notes().empty());

  const auto numpy = NumpyOf("lisflood" + run.bases, 2);
  ASSERT_EQ(numpy.size(), 4u);
  EXPECT_EQ(seq.HMin(), numpy.at("depth").min);
  EXPECT_EQ(seq.HMax(), numpy.at("depth").max);
  for (Quantity quantity : {Quantity::VelocityX, Quantity::VelocityY, Quantity::Speed}) {
    const Reference& r = numpy.at(std::string(QuantityName(quantity)));
    EXPECT_EQ(q.Range(quantity).Min, r.min) << QuantityName(quantity);
    EXPECT_EQ(q.Range(quantity).Max, r.max) << QuantityName(quantity);
    for (int32_t k = 0; k < 2; ++k) {
      EXPECT_PRED2(SameCells, *q.CellsOf(quantity, k), r.frames[static_cast<std::size_t>(k)])
          << QuantityName(quantity) << " frame " << k;
      // The picture draws those cells over that range.
      const FramePicture picture = QuantityPicture(seq, quantity, k);
      EXPECT_PRED2(SameCells, *picture.h, r.frames[static_cast<std::size_t>(k)]);
      EXPECT_EQ(picture.params.HMin, r.min);
      EXPECT_EQ(picture.params.HMax, r.max);
    }
  }
  const VelocityCells v = q.VelocityOf(1);
  ASSERT_TRUE(v.vx && v.vy);
  EXPECT_PRED2(SameCells, *v.vy, numpy.at("vy").frames[1]);
  EXPECT_EQ(QuantityLegend(seq, Quantity::Speed).Title, "Speed (m/s)");
}

TEST(RunQuantities, ChoosingEveryFileKeepsOneFramePerStep) {
  TempDir dir;
  const Lisflood run(dir);
  Workspace seq;
  seq.Open({dir.Path("res-0002.Vy"), dir.Path("res-0001.Vx"), run.wdPaths[1],
            dir.Path("res-0001.Vy"), run.wdPaths[0], dir.Path("res-0002.Vx")},
           kOrder);
  EXPECT_EQ(seq.FileNames(), run.wdPaths);
  EXPECT_TRUE(seq.Quantities().Has(Quantity::Speed));
}

TEST(RunQuantities, LevelRunGetsDepthOverTheTerrainEqualToNumpy) {
  TempDir dir;
  // Level above, on and below the ground; terrain NODATA; level NODATA.
  const std::string dem = dir.Write(
      "dem.asc",
      GridSpec{
          4, 3, {10.0f, 10.0f, 10.0f, kNo, 5.5f, 6.0f, 7.25f, 8.0f, -2.0f, 0.0f, 1.0f, 100.001f}});
  const std::vector<std::string> levels = {
      dir.Write("wse_0001.asc", GridSpec{4,
                                         3,
                                         {10.5f, 10.0f, 9.0f, 12.0f, 6.0f, kNo, 7.25f, 8.2f, -1.5f,
                                          0.3f, 0.5f, 100.002f}}),
      dir.Write("wse_0002.asc", GridSpec{4,
                                         3,
                                         {11.0f, 10.1f, 9.5f, 12.0f, 7.0f, 6.5f, 7.0f, 9.0f, -1.0f,
                                          0.0f, 2.0f, 101.0f}})};
  Workspace seq;
  seq.Open(levels, kOrder);
  // Without a terrain the level is all there is.
  EXPECT_EQ(seq.Quantities().Available(), std::vector<Quantity>{Quantity::Level});
  EXPECT_EQ(seq.Quantities().Default(), Quantity::Level);

  seq.LoadTerrain(dem);
  const RunQuantities& q = seq.Quantities();
  EXPECT_EQ(q.Available(), (std::vector<Quantity>{Quantity::Depth, Quantity::Level}));
  EXPECT_EQ(q.Default(), Quantity::Depth);
  const auto numpy = NumpyOf("level '" + dem + "' '" + levels[0] + "' '" + levels[1] + "'", 2);
  ASSERT_EQ(numpy.size(), 2u);
  const Reference& depth = numpy.at("depth");
  EXPECT_EQ(q.Range(Quantity::Depth).Min, depth.min);
  EXPECT_EQ(q.Range(Quantity::Depth).Max, depth.max);
  EXPECT_EQ(q.Range(Quantity::Level).Min, numpy.at("level").min);
  EXPECT_EQ(q.Range(Quantity::Level).Max, numpy.at("level").max);
  for (int32_t k = 0; k < 2; ++k)
    EXPECT_PRED2(SameCells, *q.CellsOf(Quantity::Depth, k),
                 depth.frames[static_cast<std::size_t>(k)])
        << "frame " << k;
  // Dry at and below the ground: 0, not negative.
  EXPECT_EQ(q.CellsOf(Quantity::Depth, 0)->Data()[1], 0.0f);
  EXPECT_EQ(q.CellsOf(Quantity::Depth, 0)->Data()[2], 0.0f);
  EXPECT_EQ(QuantityPicture(seq, Quantity::Depth, 0).params.WetThreshold, kWetDepth);
}

TEST(RunQuantities, AQuantityThatDoesNotFitIsLeftOutAndSaidSo) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> spoil;
    std::vector<Quantity> available;
    const char* note;  // a part of the one note
  };
  const Case cases[] = {
      {"another size",
       [](const TempDir& d) {
         d.Write("res-0002.Vx", GridSpec{3, 3, std::vector<float>(9, 1.0f)});
       },
       {Quantity::Depth, Quantity::VelocityY},
       "res-0002.Vx: 3 x 3 cells, but its depth res-0002.wd has 4 x 3"},
      {"placed elsewhere",
       [](const TempDir& d) {
         d.Write("res-0001.Vy", GridSpec{4, 3, std::vector<float>(12, 1.0f), 50.0f});
       },
       {Quantity::Depth, Quantity::VelocityX},
       "res-0001.Vy: placed elsewhere than its depth res-0001.wd"},
      {"missing for the last frame",
       [](const TempDir& d) { d.Remove("res-0002.Vy"); },
       {Quantity::Depth, Quantity::VelocityX},
       "res-0002.wd: no velocity beside it (no vy file of its name); velocity y is not shown"},
      {"missing for the first frame",
       [](const TempDir& d) { d.Remove("res-0001.Vx"); },
       {Quantity::Depth, Quantity::VelocityY},
       "res-0001.wd: no velocity beside it (no vx file of its name)"},
      {"not a grid",
       [](const TempDir& d) { d.Write("res-0001.Vx", "ncols 4\nnrows x\n"); },
       {Quantity::Depth, Quantity::VelocityY},
       "res-0001.Vx"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const Lisflood run(dir);
    c.spoil(dir);
    Workspace seq;
    seq.Open(run.wdPaths, kOrder);
    EXPECT_EQ(seq.FrameCount(), 2) << c.what;
    EXPECT_EQ(seq.Quantities().Available(), c.available) << c.what;
    ASSERT_EQ(seq.Quantities().Notes().size(), 1u) << c.what;
    EXPECT_NE(seq.Quantities().Notes()[0].find(c.note), std::string::npos)
        << c.what << ": " << seq.Quantities().Notes()[0];
  }
}

TEST(RunQuantities, ATwoBandVelocityFileIsVxAndVy) {
  TempDir dir;
  const std::string h = dir.Write("h_0001.tif", GridSpec{2, 1, {1.0f, 0.0f}});  // text GDAL reads
  const std::string command =
      "/usr/bin/python3 -c \"from osgeo import gdal; import numpy as np; "
      "d = gdal.GetDriverByName('GTiff').Create('" +
      dir.Path("velocity_0001.tif") +
      "', 2, 1, 2, gdal.GDT_Float32); "
      "d.SetGeoTransform((0, 1, 0, 1, 0, -1)); "
      "d.GetRasterBand(1).WriteArray(np.array([[3.0, 1.0]])); "
      "d.GetRasterBand(2).WriteArray(np.array([[-4.0, 1.0]])); d = None\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Workspace seq;
  seq.Open({h}, kOrder);
  const RunQuantities& q = seq.Quantities();
  ASSERT_TRUE(q.Has(Quantity::Speed)) << (q.Notes().empty() ? "" : q.Notes()[0]);
  EXPECT_EQ(q.CellsOf(Quantity::VelocityX, 0)->Data()[0], 3.0f);
  EXPECT_EQ(q.CellsOf(Quantity::VelocityY, 0)->Data()[0], -4.0f);
  EXPECT_EQ(q.CellsOf(Quantity::Speed, 0)->Data()[0], 5.0f);
  EXPECT_TRUE(std::isnan(q.CellsOf(Quantity::Speed, 0)->Data()[1]));  // dry
}

// A NetCDF run of two steps, 3 x 2, with its depth and velocity under the
// names and standard names given ("" for none); `vySteps` of them for vy.
std::string NetcdfRun(const std::array<std::pair<const char*, const char*>, 3>& vars,
                      int vySteps = 2) {
  const char* values[] = {"0, 0.5, 1.25, 0.0005, -9999, 2,  0.3, 0, 1.5, 0.7, 0.002, 2.5",
                          "0.1, -0.2, 1.2, 3, 0.5, -2,  -0.3, 0.4, 0, 1, 0.25, -1",
                          "0.2, 0.3, -1.6, 4, 0.1, 0,  0.4, -0.8, 2, -1, 0, 1.5"};
  std::string cdl =
      "netcdf run {\ndimensions: time = 2 ; one = 1 ; y = 2 ; x = 3 ;\nvariables:\n"
      "  double time(time) ; time:units = \"seconds since 2020-01-01\" ;\n"
      "  double y(y) ; double x(x) ;\n";
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const std::string name = vars[i].first;
    const char* steps = i == 2 && vySteps == 1 ? "one" : "time";
    cdl += "  float " + name + "(" + steps + ", y, x) ; " + name + ":_FillValue = -9999.f ;\n";
    if (*vars[i].second) cdl += "  " + name + ":standard_name = \"" + vars[i].second + "\" ;\n";
  }
  cdl += "data: time = 0, 3600 ; y = 1.5, 0.5 ; x = 0.5, 1.5, 2.5 ;\n";
  for (std::size_t i = 0; i < vars.size(); ++i) {
    std::string v = values[i];
    if (i == 2 && vySteps == 1) v = v.substr(0, v.find(",  "));
    cdl += std::string(" ") + vars[i].first + " = " + v + " ;\n";
  }
  return cdl + "}\n";
}

TEST(RunQuantities, NetcdfVariablesGiveVelocityEqualToNumpy) {
  using Vars = std::array<std::pair<const char*, const char*>, 3>;
  const Vars cases[] = {
      // D-Flow FM's names with their standard names.
      {{{"waterdepth", "sea_floor_depth_below_sea_surface"},
        {"ucx", "sea_water_x_velocity"},
        {"ucy", "sea_water_y_velocity"}}},
      // Names alone.
      {{{"waterdepth", ""}, {"ucx", ""}, {"ucy", ""}}},
      {{{"h", ""}, {"u", ""}, {"v", ""}}},
      // Standard names alone, whatever the names.
      {{{"h", ""},
        {"cur_e", "eastward_sea_water_velocity"},
        {"cur_n", "surface_northward_sea_water_velocity"}}},
  };
  for (const Vars& vars : cases) {
    SCOPED_TRACE(std::string(vars[1].first) + " " + vars[1].second);
    TempDir dir;
    const std::string path = dir.Path("run.nc");
    testing::NcGen(NetcdfRun(vars), path);
    Workspace seq;
    seq.SetVariable(vars[0].first);
    seq.Open({path}, kOrder);
    const RunQuantities& q = seq.Quantities();
    ASSERT_EQ(q.Available(), (std::vector<Quantity>{Quantity::Depth, Quantity::VelocityX,
                                                    Quantity::VelocityY, Quantity::Speed}))
        << (q.Notes().empty() ? "" : q.Notes()[0]);
    const auto numpy = NumpyOf(
        "netcdf '" + path + "' " + vars[0].first + " " + vars[1].first + " " + vars[2].first + " 2",
        2);
    ASSERT_EQ(numpy.size(), 4u);
    for (Quantity quantity : {Quantity::VelocityX, Quantity::VelocityY, Quantity::Speed}) {
      const Reference& r = numpy.at(std::string(QuantityName(quantity)));
      EXPECT_EQ(q.Range(quantity).Min, r.min) << QuantityName(quantity);
      EXPECT_EQ(q.Range(quantity).Max, r.max) << QuantityName(quantity);
      for (int32_t k = 0; k < 2; ++k)
        EXPECT_PRED2(SameCells, *q.CellsOf(quantity, k), r.frames[static_cast<std::size_t>(k)])
            << QuantityName(quantity) << " step " << k;
    }
  }
}

TEST(RunQuantities, ANetcdfVariableShortOfStepsIsLeftOutAndNamed) {
  TempDir dir;
  const std::string path = dir.Path("run.nc");
  testing::NcGen(NetcdfRun({{{"waterdepth", ""}, {"ucx", ""}, {"ucy", ""}}}, 1), path);
  Workspace seq;
  seq.SetVariable("waterdepth");
  seq.Open({path}, kOrder);
  const RunQuantities& q = seq.Quantities();
  EXPECT_EQ(q.Available(), (std::vector<Quantity>{Quantity::Depth, Quantity::VelocityX}));
  ASSERT_EQ(q.Notes().size(), 1u);
  EXPECT_NE(q.Notes()[0].find("run.nc"), std::string::npos) << q.Notes()[0];
  EXPECT_NE(q.Notes()[0].find("its variable ucy has no such step; velocity y is not shown"),
            std::string::npos)
      << q.Notes()[0];
}

}  // namespace
}  // namespace qm
