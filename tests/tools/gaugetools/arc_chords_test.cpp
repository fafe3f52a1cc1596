// Chord polygons of arcs, called directly: the chord count (never 0), the
// walk of complete and partial arcs, rotated ellipses, and the lengths and
// fan areas of pieces in path order.
#include <cmath>
#include <numbers>

#include "arc_chords.h"
#include "gauge_fixture.h"
#include "path_hatch.h"

namespace gaugetest {
namespace {

using namespace qv::tools;

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;

ArcGeometryRecord Ellipse(double major, double minor, double start, double end, double rotation, bool complete) {
  ArcGeometryRecord g{};
  g.center_x = 10;
  g.center_y = 20;
  g.major = major;
  g.minor = minor;
  g.start = start;
  g.end = end;
  g.rotation = rotation;
  g.complete = complete ? 1 : 0;
  return g;
}

double Shoelace(const PathPoints& pts) {
  double s = 0;
  for (size_t i = 1; i < pts.size(); ++i) s += FanTriangle(pts[0], pts[i - 1], pts[i]);
  return s;
}

TEST(ArcChordsTest, ChordCountFivePerDegreeAndAtLeastOne) {
  const std::pair<double, int32_t> rows[] = {
      {0, 1},           {0.1 * kDegree, 1}, {0.199 * kDegree, 1}, {0.2 * kDegree + 1e-12, 1},
      {1 * kDegree, 5}, {-1 * kDegree, 5},  {90 * kDegree, 450},  {2 * kPi, 1800},
      {std::nan(""), 1},
  };
  for (const auto& [sweep, count] : rows) EXPECT_EQ(ArcChordCount(sweep), count) << sweep;
}

TEST(ArcChordsTest, ACompleteArcRunsOnceRoundFromParameterZero) {
  // Its stored start and end (here a quarter turn) do not move the walk.
  const PathPoints c = ArcChordPolygon(Ellipse(1, 1, kPi / 2, kPi / 2, 0, true), 3, true);
  ASSERT_EQ(c.size(), 1801u);
  EXPECT_NEAR(c.front().x, 11, 1e-12);
  EXPECT_NEAR(c.front().y, 20, 1e-12);
  EXPECT_NEAR(c.back().x, 11, 1e-9);
  EXPECT_NEAR(c.back().y, 20, 1e-9);
  EXPECT_EQ(c[7].z, 3);
  // The 1800-chord polygon's area: a little under pi.
  EXPECT_NEAR(Shoelace(c), 900 * std::sin(2 * kPi / 1800), 1e-9);
  EXPECT_NEAR(Shoelace(c), 3.141586, 1e-6);
}

TEST(ArcChordsTest, APartialArcWalksEitherWay) {
  const ArcGeometryRecord quarter = Ellipse(2, 2, 0, kPi / 2, 0, false);
  const PathPoints f = ArcChordPolygon(quarter, 0, true);
  const PathPoints b = ArcChordPolygon(quarter, 0, false);
  ASSERT_EQ(f.size(), 451u);
  ASSERT_EQ(b.size(), 451u);
  EXPECT_NEAR(f.front().x, 12, 1e-12);
  EXPECT_NEAR(f.back().y, 22, 1e-9);
  EXPECT_NEAR(b.front().y, 22, 1e-12);
  EXPECT_NEAR(b.back().x, 12, 1e-9);
  // The end raised by a turn when it is not above the start.
  const PathPoints wrap = ArcChordPolygon(Ellipse(1, 1, 3 * kPi / 2, 0, 0, false), 0, true);
  EXPECT_EQ(wrap.size(), 451u);
  EXPECT_NEAR(wrap.back().x, 11, 1e-9);
  // A piece of almost no sweep keeps one chord and finite corners.
  const PathPoints tiny = ArcChordPolygon(Ellipse(5, 5, 0.3, 0.3 + 0.05 * kDegree, 0, false), 0, true);
  ASSERT_EQ(tiny.size(), 2u);
  for (const PathPoint& p : tiny) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_NEAR(std::hypot(tiny[1].x - tiny[0].x, tiny[1].y - tiny[0].y), 2 * 5 * std::sin(0.025 * kDegree), 1e-12);
}

TEST(ArcChordsTest, RotatedEllipse) {
  const double r = kPi / 6;
  const PathPoints c = ArcChordPolygon(Ellipse(2, 1, 0, 0, r, true), 0, true);
  EXPECT_NEAR(c.front().x, 10 + 2 * std::cos(r), 1e-12);
  EXPECT_NEAR(c.front().y, 20 + 2 * std::sin(r), 1e-12);
  // A quarter of the way round: the minor axis, turned.
  EXPECT_NEAR(c[450].x, 10 - std::sin(r), 1e-9);
  EXPECT_NEAR(c[450].y, 20 + std::cos(r), 1e-9);
  EXPECT_NEAR(Shoelace(c), 2 * kPi, 1e-4);
  // A rotation of 1e-7 or less counts as none.
  const PathPoints flat = ArcChordPolygon(Ellipse(2, 1, 0, 0, 1e-7, true), 0, true);
  EXPECT_EQ(flat.front().y, 20);
}

class PieceMeasureTest : public GaugeTest {};

TEST_F(PieceMeasureTest, LengthsAndFanAreasInPathOrder) {
  // A polyline in 3D: its segments' own lengths.
  GraphicRecord* poly = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  WritePathPoints(poly, {{0, 0, 0}, {3, 4, 12}, {3, 4, 0}});
  EXPECT_DOUBLE_EQ(PieceLength(poly), 25);
  // Walked towards its reference point: a line drawn the other way adds
  // its triangle with the path's sign.
  GraphicRecord* line = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  WritePathPoints(line, {{2, 2, 0}, {2, 0, 0}});
  const PathPoint o{0, 0, 0};
  VertexRecord* ref = VertexNewEx(2, 2, 0);
  GraphicSetReferencePoint(line, ref);
  EXPECT_DOUBLE_EQ(PieceFanArea(line, o), 2);
  VertexSet(ref, 2, 0, 0);
  GraphicSetReferencePoint(line, ref);
  EXPECT_DOUBLE_EQ(PieceFanArea(line, o), -2);
  // An arc towards its reference point: a half circle one way, then the other.
  GraphicRecord* arc = GraphicNewEx(host->app, -1, GRAPHIC_KIND_ARC, nullptr, 1);
  ArcSetXYRSE(arc, 0, 0, 0, 1, 0, kPi);
  VertexSet(ref, -1, 0, 0);
  GraphicSetReferencePoint(arc, ref);
  const double half = 450 * std::sin(kPi / 900);
  EXPECT_NEAR(PieceFanArea(arc, {1, 0, 0}), half, 1e-12);
  VertexSet(ref, 1, 0, 0);
  GraphicSetReferencePoint(arc, ref);
  EXPECT_NEAR(PieceFanArea(arc, {-1, 0, 0}), -half, 1e-12);
  EXPECT_NEAR(PieceLength(arc), 1800 * std::sin(kPi / 1800), 1e-12);
  VertexDispose(&ref);
  GraphicDumpAll(&poly);
  GraphicDumpAll(&line);
  GraphicDumpAll(&arc);
}

}  // namespace
}  // namespace gaugetest
