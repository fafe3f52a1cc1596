// The arc rows of the metrics report: circles, ellipses and partial arcs,
// the radii exchanged when the minor one is the larger, the rotation shown
// only when there is one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "copy_fixture.h"

namespace {

using copytest::DrawingFixture;

constexpr double kPi = 3.14159265358979323846;

class ArcMetricsTest : public DrawingFixture {
 protected:
  std::string Report(GraphicRecord* g, int32_t flags = GRAPHIC_METRICS_DETAIL | GRAPHIC_METRICS_BARS) {
    char* text = GraphicGetMetrics(g, 1, flags);
    std::string out = text ? text : "(null)";
    MODLXDisposeEx(text);
    return out;
  }
  GraphicRecord* Arc() {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_ARC, nullptr, 1);
    GraphicAdd(root_, g);
    return g;
  }
  // The number after a field in a "|" report.
  static double Field(const std::string& report, const std::string& name) {
    const size_t at = report.find("|" + name + "|");
    if (at == std::string::npos) return HUGE_VAL;
    return std::strtod(report.c_str() + at + name.size() + 2, nullptr);
  }
};

TEST_F(ArcMetricsTest, CirclesAndCircularArcs) {
  GraphicRecord* circle = Arc();
  ArcSetXYR(circle, 1, 1, 0, 2);
  EXPECT_EQ(Report(circle),
            "|Graphic Type|Circle|Center|1 in, 1 in|Radius|2|Circumference|12.566371|Area|12.566371|");
  EXPECT_EQ(Report(circle, GRAPHIC_METRICS_BARS), "Circle|");
  GraphicRecord* quarter = Arc();
  ArcSetXYRSE(quarter, 0, 0, 0, 2, 0, kPi / 2);
  EXPECT_EQ(Report(quarter),
            "|Graphic Type|Arc|Center|0 in, 0 in|Radius|2|Start|0|End|90|Arc length|3.141593|"
            "Wedge area|3.141593|");
  // Across angle 0 the sweep still runs from start to end.
  GraphicRecord* over = Arc();
  ArcSetXYRSE(over, 0, 0, 0, 1, 3 * kPi / 2, kPi / 2);
  EXPECT_NEAR(Field(Report(over), "Arc length"), kPi, 1e-6);
}

TEST_F(ArcMetricsTest, EllipsesAndEllipticalArcs) {
  GraphicRecord* ellipse = Arc();
  ArcSetXYRRSERot(ellipse, 0, 0, 0, 2, 1, 0, 0, 0.5);
  const std::string full = Report(ellipse);
  EXPECT_EQ(full.rfind("|Graphic Type|Ellipse|Center|0 in, 0 in|Major Radius|2|Minor Radius|1|", 0), 0u)
      << full;
  EXPECT_NEAR(Field(full, "Circumference"), 9.688448, 1e-4);
  EXPECT_NEAR(Field(full, "Area"), 2 * kPi, 1e-6);
  EXPECT_NEAR(Field(full, "Rotation"), 0.5 * 180 / kPi, 0.01);
  // The minor semi-axis is the larger one: the radii are exchanged, the
  // angles turned on by a quarter and the rotation back by one.
  GraphicRecord* tall = Arc();
  ArcSetXYRRSE(tall, 0, 0, 0, 1, 2, 0, kPi / 2);
  const std::string part = Report(tall);
  EXPECT_EQ(part.rfind("|Graphic Type|Elliptical arc|Center|0 in, 0 in|Major Radius|2|Minor Radius|1|"
                       "Start|90|End|180|",
                       0),
            0u)
      << part;
  EXPECT_NEAR(Field(part, "Circumference"), 9.688448 / 4, 1e-4);
  EXPECT_NEAR(Field(part, "Rotation"), 270, 1e-6);  // -90 degrees, shown positive
  // Without rotation no rotation field.
  GraphicRecord* flat = Arc();
  ArcSetXYRRSE(flat, 0, 0, 0, 2, 1, 0, 0);
  EXPECT_EQ(Report(flat).find("Rotation"), std::string::npos);
}

}  // namespace
