// Hazard rating and classes: each bound of the UK and ARR tables from both
// sides and exactly on it, and a LISFLOOD-FP-style frame (.wd, .Vx, .Vy)
// against an independent numpy computation, cell for cell.
#include "core/hazard/hazard_rating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/asc/grid_reader.h"
#include "temp_folder.h"

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kWet = 0.001f;

struct Case {
  float depth, speed;
  double debris;
  float rating;
  int uk, arr;
};

// Depths and speeds as a model writes them; ratings exact in binary where a
// case sits on a bound.
const Case kCases[] = {
    // UK: 0.75 is Moderate, 1.25 Significant, 2.0 Significant, above Extreme.
    {0.125f, 5.5f, 1.0, 0.75f, 2, 6},  // under the debris depth: no DF
    {0.125f, 5.4f, 1.0, 0.7375f, 1, 6},
    {0.25f, 0.5f, 1.0, 1.25f, 3, 1},  // DF counts from 0.25 m
    {0.25f, 0.25f, 1.0, 1.1875f, 2, 1},
    {0.24f, 0.0f, 1.0, 0.12f, 1, 1},
    {0.5f, 1.5f, 1.0, 2.0f, 3, 4},
    {0.5f, 1.5078125f, 1.0, 2.00390625f, 4, 4},
    {0.5f, 1.5f, 0.0, 1.0f, 2, 4},  // a DF of 0
    {1.0f, 0.25f, 0.5, 1.25f, 3, 3},
    // ARR: on every limit of H1-H5, and just past it.
    {0.3f, 1.0f, 1.0, 1.45f, 3, 1},  // depth and product on H1's
    {0.3f, 1.01f, 1.0, 1.453f, 3, 2},
    {0.1f, 2.0f, 1.0, 0.25f, 1, 1},  // speed on H1's
    {0.1f, 2.01f, 1.0, 0.251f, 1, 5},
    {0.5f, 1.2f, 1.0, 1.85f, 3, 2},  // H2's product and depth
    {0.51f, 0.1f, 1.0, 1.306f, 3, 3},
    {1.2f, 0.5f, 1.0, 2.2f, 4, 3},  // H3's
    {1.21f, 0.1f, 1.0, 1.726f, 3, 4},
    {2.0f, 0.5f, 1.0, 3.0f, 4, 4},  // H4's
    {2.0f, 0.51f, 1.0, 3.02f, 4, 5},
    {1.0f, 2.0f, 1.0, 3.5f, 4, 5},
    {4.0f, 1.0f, 1.0, 7.0f, 4, 5},  // H5's
    {4.01f, 0.0f, 1.0, 3.005f, 4, 6},
    {0.5f, 4.0f, 1.0, 3.25f, 4, 5},
    {0.5f, 4.01f, 1.0, 3.255f, 4, 6},
    {1.0f, 4.01f, 1.0, 5.51f, 4, 6},
};

TEST(HazardRating, RatingAndClassesAtEveryBound) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "d " << c.depth << " v " << c.speed << " DF " << c.debris);
    EXPECT_FLOAT_EQ(HazardRatingOf(c.depth, c.speed, c.debris), c.rating);
    EXPECT_EQ(HazardClassOf(HazardScheme::Uk, c.depth, c.speed, c.debris), c.uk);
    EXPECT_EQ(HazardClassOf(HazardScheme::Arr, c.depth, c.speed, c.debris), c.arr);
  }
}

TEST(HazardRating, CellsWithoutWaterOrSpeedHaveNone) {
  const std::vector<float> depth = {0.0f, 0.001f, 0.002f, 1.0f, kNaN, 1.0f, 1.0f};
  const std::vector<float> speed = {1.0f, 1.0f, 0.0f, kNaN, 1.0f, -1.0f, 1.0f};
  std::vector<float> rating(depth.size()), uk(depth.size()), arr(depth.size());
  HazardRatingCells(depth, speed, kWet, 1.0, rating);
  HazardClassCells(HazardScheme::Uk, depth, speed, kWet, 1.0, uk);
  HazardClassCells(HazardScheme::Arr, depth, speed, kWet, 1.0, arr);
  for (std::size_t i = 0; i < depth.size(); ++i) {
    const bool rated = i == 2 || i == 6;
    EXPECT_EQ(std::isnan(rating[i]), !rated) << i;
    EXPECT_EQ(std::isnan(uk[i]), !rated) << i;
    EXPECT_EQ(std::isnan(arr[i]), !rated) << i;
  }
  EXPECT_FLOAT_EQ(rating[6], 2.5f);
  EXPECT_EQ(uk[6], 4.0f);
  EXPECT_EQ(arr[2], 1.0f);
  std::vector<float> shorter(2);
  EXPECT_THROW(HazardRatingCells(depth, speed, kWet, 1.0, shorter), std::invalid_argument);
}

TEST(HazardRating, SchemeAndClassNames) {
  EXPECT_EQ(HazardSchemeNamed("UK"), HazardScheme::Uk);
  EXPECT_EQ(HazardSchemeNamed("arr"), HazardScheme::Arr);
  EXPECT_EQ(HazardSchemeNamed("us"), std::nullopt);
  const char* uk[] = {"Low", "Moderate", "Significant", "Extreme"};
  ASSERT_EQ(HazardClassCount(HazardScheme::Uk), 4);
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(HazardClassName(HazardScheme::Uk, k), uk[k - 1]);
  ASSERT_EQ(HazardClassCount(HazardScheme::Arr), 6);
  EXPECT_EQ(HazardClassName(HazardScheme::Arr, 6), "H6");
  EXPECT_EQ(HazardClassName(HazardScheme::Arr, 0), "");
  EXPECT_EQ(HazardClassName(HazardScheme::Uk, 5), "");
}

// --- against numpy

namespace fs = std::filesystem;

void WriteGrid(const fs::path& path, int cols, const std::vector<float>& cells) {
  std::ofstream out(path);
  out << "ncols " << cols << "\nnrows " << cells.size() / static_cast<std::size_t>(cols)
      << "\nxllcorner 0\nyllcorner 0\ncellsize 5\nNODATA_value -9999\n";
  out.precision(9);
  for (std::size_t i = 0; i < cells.size(); ++i)
    out << cells[i] << ((i + 1) % static_cast<std::size_t>(cols) ? " " : "\n");
}

std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return lines;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) lines.emplace_back(buffer);
  EXPECT_EQ(::pclose(pipe), 0) << "python3 with numpy (tools/ensure-packages installs it)";
  return lines;
}

TEST(HazardRating, LisfloodFrameEqualsNumpyCellForCell) {
  // The cases above as cells, each velocity split into x and y (some 3-4-5,
  // some westward or southward), then dry, NODATA and shallow cells.
  std::vector<float> depth, vx, vy;
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    depth.push_back(c.depth);
    const float sign = i % 2 ? -1.0f : 1.0f;
    if (i % 3 == 0) {
      vx.push_back(sign * c.speed * 0.6f);
      vy.push_back(c.speed * 0.8f);
    } else {
      vx.push_back(sign * c.speed);
      vy.push_back(0.0f);
    }
  }
  const std::vector<float> extraDepth = {0.0f, 0.001f, 0.0011f, -9999.0f, 0.3f, 2.5f, 0.75f};
  const std::vector<float> extraVx = {1.0f, 1.0f, 0.0f, 1.0f, -9999.0f, 3.0f, -0.3f};
  const std::vector<float> extraVy = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -4.0f, 0.4f};
  depth.insert(depth.end(), extraDepth.begin(), extraDepth.end());
  vx.insert(vx.end(), extraVx.begin(), extraVx.end());
  vy.insert(vy.end(), extraVy.begin(), extraVy.end());
  const int cols = 8;
  while (depth.size() % cols) {
    depth.push_back(0.0f);
    vx.push_back(0.0f);
    vy.push_back(0.0f);
  }

  const fs::path dir = testing::MakeTempFolder("qm-hazard");
  const fs::path base = dir / "res-0001";
  WriteGrid(base.string() + ".wd", cols, depth);
  WriteGrid(base.string() + ".Vx", cols, vx);
  WriteGrid(base.string() + ".Vy", cols, vy);

  for (const double debris : {1.0, 0.5}) {
    SCOPED_TRACE(debris);
    const std::vector<std::string> reference =
        Lines("/usr/bin/python3 " QM_FIXTURES "/hazard/hazard_reference.py '" + base.string() +
              "' " + std::to_string(debris));
    ASSERT_EQ(reference.size(), depth.size());

    const GridFile d = ReadGrid(base.string() + ".wd");
    const GridFile x = ReadGrid(base.string() + ".Vx");
    const GridFile y = ReadGrid(base.string() + ".Vy");
    const std::size_t n = d.grid.CellCount();
    std::vector<float> dc(d.grid.Data(), d.grid.Data() + n), speed(n);
    for (std::size_t i = 0; i < n; ++i) {
      const float a = x.grid.Data()[i], b = y.grid.Data()[i];
      if (dc[i] == -9999.0f) dc[i] = kNaN;
      speed[i] = a == -9999.0f || b == -9999.0f
                     ? kNaN
                     : static_cast<float>(
                           std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
    }
    std::vector<float> rating(n), uk(n), arr(n);
    HazardRatingCells(dc, speed, kWet, debris, rating);
    HazardClassCells(HazardScheme::Uk, dc, speed, kWet, debris, uk);
    HazardClassCells(HazardScheme::Arr, dc, speed, kWet, debris, arr);
    for (std::size_t i = 0; i < n; ++i) {
      std::istringstream line(reference[i]);
      std::string s, hr, ukText, arrText;
      line >> s >> hr >> ukText >> arrText;
      SCOPED_TRACE(::testing::Message() << "cell " << i << ": " << reference[i]);
      if (hr == "nan") {
        EXPECT_TRUE(std::isnan(rating[i]) && std::isnan(uk[i]) && std::isnan(arr[i]));
        continue;
      }
      EXPECT_EQ(speed[i], std::stof(s));
      EXPECT_EQ(rating[i], static_cast<float>(std::stod(hr)));
      EXPECT_EQ(uk[i], std::stof(ukText));
      EXPECT_EQ(arr[i], std::stof(arrText));
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qm
