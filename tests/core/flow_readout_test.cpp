// The readout's flow and hazard texts: bearings on and between the compass
// points (north is where vy points), still water, and cells without a hazard.
#include "core/hazard/flow_readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(FlowReadout, BearingAndCompassPoint) {
  const struct {
    float vx, vy;
    double bearing;
    const char* point;
  } cases[] = {{0, 1, 0, "N"},           {1, 1, 45, "NE"},    {1, 0, 90, "E"},
               {0, -2, 180, "S"},        {-1, 0, 270, "W"},   {-1, 1, 315, "NW"},
               {-0.01f, 1, 359.43, "N"}, {1, 2, 26.57, "NNE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    EXPECT_NEAR(FlowBearing(c.vx, c.vy), c.bearing, 0.01);
    EXPECT_EQ(CompassPoint(FlowBearing(c.vx, c.vy)), c.point);
  }
  EXPECT_TRUE(std::isnan(FlowBearing(0, 0)));
}

TEST(FlowReadout, Texts) {
  EXPECT_EQ(FlowText(3, 4), "V: 5.000 m/s to 037\u00b0 NE");
  EXPECT_EQ(FlowText(0, -0.5f), "V: 0.500 m/s to 180\u00b0 S");
  EXPECT_EQ(FlowText(0, 0), "V: 0.000 m/s");
  EXPECT_EQ(FlowText(kNaN, 1), "");
  EXPECT_EQ(HazardText(0.5f, 1.5f, 0.001f, 1.0, HazardScheme::Uk), "HR: 2.000 Significant");
  EXPECT_EQ(HazardText(0.5f, 1.5f, 0.001f, 1.0, HazardScheme::Arr), "HR: 2.000 H4");
  EXPECT_EQ(HazardText(0.0005f, 1.5f, 0.001f, 1.0, HazardScheme::Uk), "");
  EXPECT_EQ(HazardText(0.5f, kNaN, 0.001f, 1.0, HazardScheme::Uk), "");
}

}  // namespace
}  // namespace qm
