// Node editing of curves: the points offered, moving spline points, Bezier
// knots and handles, and the requests of the node-edit tool.
#include "curve_fixture.h"

namespace cvtest {
namespace {

// The argument of the requests that need two things. Each member is the address of the caller's
// variable, such as &segment, and not the record pointer itself.
struct Pair {
  void* first;
  void* second;
};

intptr_t Data(void* p) { return reinterpret_cast<intptr_t>(p); }

TEST_F(CurveTest, NodeEditDataCountsHandlesOnlyWhenShown) {
  auto get = Export<RegenGetNODEEDDataProc>("QVW30CURVEGetNODEEDData");
  auto can = Export<RegenCanNODEEDProc>("QVW30CURVECanNODEED");
  auto plane = Export<RegenGetNODEEDWorkPlaneMatrixProc>("QVW30CURVEGetNODEEDWorkPlaneMatrix");
  ASSERT_NE(get, nullptr);
  GraphicRecord* g = Bezier({{0, 0}, {0, 2}, {3, 2}, {3, 0}, {4, -1}, {5, -1}, {6, 0}});
  EXPECT_EQ(can(g), 1);
  EXPECT_EQ(plane(g, nullptr), 0);
  // One slot more than there are points, so the call can be seen to leave what lies beyond its
  // count alone.
  std::vector<VertexRecord*> out(8, nullptr);
  // Without a buffer the call only counts, so a caller can size its list first: three knots and
  // four handles.
  EXPECT_EQ(get(g, 0, 0, 0), 7);
  EXPECT_EQ(get(g, Data(out.data()), 0, 1), 7);
  EXPECT_EQ(out[1], Points(g)[1]);
  SetUint(g, 4, 0);
  std::fill(out.begin(), out.end(), nullptr);
  // With the handles hidden, the knots at 0, 3 and 6 are packed into the first slots with no gaps.
  EXPECT_EQ(get(g, Data(out.data()), 0, 1), 3);
  EXPECT_EQ(out[0], Points(g)[0]);
  EXPECT_EQ(out[1], Points(g)[3]);
  EXPECT_EQ(out[2], Points(g)[6]);
  EXPECT_EQ(out[3], nullptr);
  // Has the curve's method but is not a vertex graphic, so it offers no points.
  GraphicRecord* arc = GraphicNewEx(app, method, GRAPHIC_KIND_ARC, nullptr, 1);
  EXPECT_EQ(get(arc, 0, 0, 0), 0);
  GraphicDispose(&arc);
}

// Moves the control point at `index` to (x, y) and answers the result.
intptr_t MoveTo(GraphicRecord* g, size_t index, double x, double y) {
  // A free function has no access to the fixture's plug-in handle and looks the module up again.
  // The target vertex serves the one call and is released after it.
  VertexRecord* to = VertexNewEx(x, y, 0);
  auto set = reinterpret_cast<RegenSetNODEEDVertexProc>(GetProcAddress(
      GetModuleHandle((qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens/libSPLINEGEN40.so").c_str()),
      "QVW30CURVESetNODEEDVertex"));
  uintptr_t it = 0;
  VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0);
  // Stops at the end of the list, so an index beyond it passes a null vertex to the export.
  for (size_t i = 0; v && i < index; ++i) v = GraphicVertexNext(g, &it, 0, 0);
  const intptr_t r = set(g, Data(v), Data(to));
  VertexDispose(&to);
  return r;
}

TEST_F(CurveTest, MovingSplinePointsAndBezierKnots) {
  GraphicRecord* s = Curve({{0, 0}, {1, 1}, {2, 0}}, 0);
  EXPECT_EQ(MoveTo(s, 1, 5, 5), 1);
  EXPECT_TRUE(SamePoints(Vertices(s), {{0, 0}, {5, 5}, {2, 0}}));
  // Knots at 0, 3 and 6. The expected results count the points moved: a knot takes along the
  // handles next to it, one at either end of the curve and two inside.
  const std::vector<P> pts = {{0, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {4, 0}};
  struct Case {
    size_t index;
    intptr_t moved;
    std::vector<P> after;
  } cases[] = {
      {0, 2, {{1, 1}, {1, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {4, 0}}},  // first: the handle after it
      {6, 2, {{0, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 2}, {5, 2}, {5, 1}}},  // last: the handle before it
      {3, 3, {{0, 0}, {0, 1}, {2, 3}, {3, 3}, {4, 3}, {4, 1}, {4, 0}}},  // inner: both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    GraphicRecord* g = Bezier(pts);
    const std::vector<V> v = Vertices(g);
    // Every knot is moved by (1, 1), and its handles must shift by the same amount. For index 0
    // the handle goes from (0, 1) to (1, 2), and the rest stay.
    EXPECT_EQ(MoveTo(g, c.index, v[c.index].x + 1, v[c.index].y + 1), c.moved);
    EXPECT_TRUE(SamePoints(Vertices(g), c.after));
  }
  // Bezier flags the second of these two points as a handle, yet it is not taken along: with so
  // few points just the one asked for moves.
  GraphicRecord* two = Bezier({{0, 0}, {1, 1}});
  EXPECT_EQ(MoveTo(two, 0, 3, 3), 1);
  EXPECT_TRUE(SamePoints(Vertices(two), {{3, 3}, {1, 1}}));
}

TEST_F(CurveTest, MovingBezierHandlesSmoothOrNot) {
  // All the handles next to the middle knot (2, 2) lie at distance 1 from it. When smooth, the
  // opposite handle turns to stay in line and keeps that length: a handle moved to (1, 3) points
  // along (-1, 1), so the other goes to (2 + 0.707, 2 - 0.707).
  const std::vector<P> open = {{0, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {4, 0}};
  struct Case {
    bool closed, smooth;
    size_t index;
    P to;
    intptr_t moved;
    size_t other;
    P other_at;
  } cases[] = {
      {false, false, 2, {1, 3}, 1, 4, {3, 2}},     // not smooth: only the handle
      {false, true, 2, {1, 3}, 2, 4, {2 + std::sqrt(0.5), 2 - std::sqrt(0.5)}},  // before its knot
      {false, true, 4, {3, 1}, 2, 2, {2 - std::sqrt(0.5), 2 + std::sqrt(0.5)}},  // after its knot
      {false, true, 1, {1, 1}, 1, 5, {4, 1}},      // first handle of an open curve
      {false, true, 5, {5, 1}, 1, 1, {0, 1}},      // last handle of an open curve
      {false, true, 2, {2, 2}, 1, 4, {3, 2}},      // dropped on its knot: only the handle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    GraphicRecord* g = Bezier(open);
    SetUint(g, 5, c.smooth ? 1 : 0);
    EXPECT_EQ(MoveTo(g, c.index, c.to.x, c.to.y), c.moved);
    const std::vector<V> v = Vertices(g);
    EXPECT_NEAR(v[c.index].x, c.to.x, 1e-12);
    EXPECT_NEAR(v[c.other].x, c.other_at.x, 1e-12);
    EXPECT_NEAR(v[c.other].y, c.other_at.y, 1e-12);
    // A handle dropped on its knot has no direction, and dividing by its zero length would spread
    // NaN into the points.
    for (const V& p : v) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  // A closed curve: the first handle turns the handle before the closing
  // knot, and the last handle the first one.
  const std::vector<P> closed = {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {1, 3}, {-1, 0}, {0, 0}};
  GraphicRecord* g = Bezier(closed, 20, true);
  // The handle at 5 had length 1 from the shared knot (0, 0) and keeps it, turning from (-1, 0) to
  // (0, -1), opposite to the new (0, 1).
  EXPECT_EQ(MoveTo(g, 1, 0, 1), 2);
  EXPECT_NEAR(Vertices(g)[5].x, 0, 1e-12);
  EXPECT_NEAR(Vertices(g)[5].y, -1, 1e-12);
  // The other way round. The moved handle is now 2 away from the knot, but its partner keeps
  // length 1 and lands at (-1, 0).
  EXPECT_EQ(MoveTo(g, 5, 2, 0), 2);
  EXPECT_NEAR(Vertices(g)[1].x, -1, 1e-12);
  EXPECT_NEAR(Vertices(g)[1].y, 0, 1e-12);
}

TEST_F(CurveTest, TheRequestTableByCodeTypeAndNullData) {
  GraphicRecord* s = Curve({{0, 0}, {1, 1}, {2, 0}}, 0);
  GraphicRecord* b = Bezier({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  // Regenerated before the table is run, as code 0 works from the generated polyline.
  Regen(s);
  Regen(b);
  const struct {
    int32_t code;
    intptr_t spline, bezier;
  } rows[] = {{0, -1, 0}, {1, 1, 1}, {2, 0, 0}, {3, 1, 1}, {4, 0, 0}, {5, 0, 0}, {7, 0, 0}, {8, -1, 0}, {9, 0, 0}, {-1, 0, 0}};
  // Null data must be answered for every code without being followed. The results differ by type,
  // so codes 0 and 8 give -1 for a spline and 0 for a Bezier curve.
  for (const auto& r : rows) {
    EXPECT_EQ(Request(s, r.code, 0), r.spline) << r.code;
    EXPECT_EQ(Request(b, r.code, 0), r.bezier) << r.code;
  }
  EXPECT_EQ(Export<RegenRequestProc>("QVW30CURVERequest")(nullptr, 1, 0), 0);
  // These hold the vertex pointers so that their addresses can be passed. With a vertex given,
  // codes 1 and 4 accept a knot and refuse a handle.
  VertexRecord* knot = Points(b)[0];
  VertexRecord* handle = Points(b)[1];
  EXPECT_EQ(Request(b, 1, Data(&knot)), 1);
  EXPECT_EQ(Request(b, 1, Data(&handle)), 0);
  EXPECT_EQ(Request(b, 4, Data(&knot)), 1);
  EXPECT_EQ(Request(b, 4, Data(&handle)), 0);
  GraphicSetClosed(s, 1);
  // Code 4 answered 0 for this same spline in the table above, while it was open.
  EXPECT_EQ(Request(s, 4, 0), 1);
  // Code 0 copies the curve polyline's points into the graphic.
  GraphicRecord* target = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  EXPECT_EQ(Request(b, 0, Data(&target)), 1);
  EXPECT_EQ(Vertices(target).size(), CurveOf(b).size());
  EXPECT_TRUE(Vertices(target)[0].flags & 0x80u);
  GraphicDispose(&target);
}

TEST_F(CurveTest, DeletingControlPoints) {
  // A closed spline loses its closing duplicate with its first point.
  GraphicRecord* s = Curve({{0, 0}, {1, 1}, {2, 0}, {0, 0}}, 0, 20, true);
  VertexRecord* first = Points(s)[0];
  // The answer is the number of points left. Four points lose the first and its duplicate at the
  // end, so 2 remain and the closed flag goes as well.
  EXPECT_EQ(Request(s, 2, Data(&first)), 2);
  EXPECT_FALSE(GraphicGetClosed(s));
  EXPECT_TRUE(SamePoints(Vertices(s), {{1, 1}, {2, 0}}));
  GraphicRecord* open = Curve({{0, 0}, {1, 1}, {2, 0}}, 0);
  VertexRecord* mid = Points(open)[1];
  EXPECT_EQ(Request(open, 2, Data(&mid)), 2);
  // A foreign vertex changes nothing.
  VertexRecord* foreign = Points(s)[0];
  // The count of 2 is the unchanged one; an ignored vertex is not reported as a failure.
  EXPECT_EQ(Request(open, 2, Data(&foreign)), 2);
  // Bezier: a handle is not deleted; a two-knot curve empties.
  GraphicRecord* two = Bezier({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  VertexRecord* h = Points(two)[1];
  EXPECT_EQ(Request(two, 2, Data(&h)), 4);
  VertexRecord* k = Points(two)[3];
  // One knot alone makes no span, so the other knot and both handles go too.
  EXPECT_EQ(Request(two, 2, Data(&k)), 0);
  EXPECT_TRUE(Points(two).empty());
  // Deleting a knot removes three of the seven points. An inner knot goes with its own two
  // handles; an end knot goes with its handle and the neighbour's handle on the same span, so the
  // list still begins and ends with a knot.
  const std::vector<P> three = {{0, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {4, 0}};
  const struct {
    size_t index;
    std::vector<P> after;
  } open_cases[] = {
      {0, {{2, 2}, {3, 2}, {4, 1}, {4, 0}}},
      {6, {{0, 0}, {0, 1}, {1, 2}, {2, 2}}},
      {3, {{0, 0}, {0, 1}, {4, 1}, {4, 0}}},
  };
  for (const auto& c : open_cases) {
    GraphicRecord* g = Bezier(three);
    VertexRecord* p = Points(g)[c.index];
    EXPECT_EQ(Request(g, 2, Data(&p)), 4) << c.index;
    EXPECT_TRUE(SamePoints(Vertices(g), c.after)) << c.index;
  }
  // A closed curve deleting its first knot closes through the others.
  GraphicRecord* closed = Bezier({{0, 0}, {1, -1}, {2, -1}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {2, 4}, {-1, 2}, {0, 0}}, 20, true);
  VertexRecord* p = Points(closed)[0];
  // Ten points become seven: the knot (0, 0) goes from both ends with its handles (1, -1) and (-1,
  // 2). The handle (2, -1) belongs to (3, 0), which is now the start, so it moves to the end, just
  // before the repeated (3, 0).
  EXPECT_EQ(Request(closed, 2, Data(&p)), 7);
  EXPECT_TRUE(GraphicGetClosed(closed));
  EXPECT_TRUE(SamePoints(Vertices(closed), {{3, 0}, {4, 1}, {4, 2}, {3, 3}, {2, 4}, {2, -1}, {3, 0}}));
}

TEST_F(CurveTest, InsertingIntoASplinesControlPolygon) {
  GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 0);
  GraphicRecord* segment = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  // The segment names the place by position: the new point goes between the two neighbouring
  // control points that have these coordinates.
  AddPoints(segment, {{1, 1}, {2, 0}});
  VertexRecord* point = VertexNewEx(1.5, 0.7, 0);
  Pair pair{&segment, &point};
  EXPECT_EQ(Request(g, 3, Data(&pair)), 1);
  EXPECT_TRUE(SamePoints(Vertices(g), {{0, 0}, {1, 1}, {1.5, 0.7}, {2, 0}, {3, 1}}));
  // The new vertex takes the flags of the one before it.
  EXPECT_EQ(Vertices(g)[2].flags, Vertices(g)[1].flags);
  // No matching pair: nothing.
  GraphicRecord* other = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPoints(other, {{7, 7}, {8, 8}});
  Pair miss{&other, &point};
  // A miss also answers 1, so the point count is what shows that nothing was inserted.
  EXPECT_EQ(Request(g, 3, Data(&miss)), 1);
  EXPECT_EQ(Points(g).size(), 5u);
  // The request borrows both records, and they remain the test's to dispose.
  GraphicDispose(&segment);
  GraphicDispose(&other);
  VertexDispose(&point);
}

TEST_F(CurveTest, SplittingABezierSpanKeepsItsShape) {
  const std::vector<P> pts = {{0, 0}, {0, 2}, {3, 2}, {3, 0}, {3, -2}, {6, -2}, {6, 0}};
  GraphicRecord* g = Bezier(pts, 20);
  SetUint(g, 5, 0);
  Regen(g);
  const std::vector<V> before = CurveOf(g);
  // The fourth piece of the second span: t = 0.175.
  const size_t start = before.size() / 2 + 3;
  // Half of the list is where the second span starts, and 3 further is its fourth piece. With 20
  // pieces a span it runs from 3/20 = 0.15 to 4/20 = 0.20, and the split falls in the middle of
  // it.
  GraphicRecord* piece = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPoints(piece, {{before[start].x, before[start].y}, {before[start + 1].x, before[start + 1].y}});
  // The point (0, 0) is far from the second span, so the position of the new knot must come from
  // the piece and not from here.
  VertexRecord* point = VertexNewEx(0, 0, 0);
  Pair pair{&piece, &point};
  EXPECT_EQ(Request(g, 3, Data(&pair)), 1);
  // A split adds one knot and two handles: 7 + 3 = 10.
  ASSERT_EQ(Points(g).size(), 10u);
  // The split curve is the same curve: its new knot lies on the old one at
  // t = 0.175, and points of the halves lie on it.
  const double t = 0.175, r = 1 - t;
  // The cubic Bezier formula with x at 3, 3, 6, 6 and y at 0, -2, -2, 0; the terms multiplied by 0
  // are left out.
  const P want{r * r * r * 3 + 3 * t * r * r * 3 + 3 * t * t * r * 6 + t * t * t * 6,
               3 * t * r * r * -2 + 3 * t * t * r * -2};
  const std::vector<V> v = Vertices(g);
  EXPECT_NEAR(v[6].x, want.x, 1e-9);
  EXPECT_NEAR(v[6].y, want.y, 1e-9);
  EXPECT_FALSE(v[6].handle());
  EXPECT_TRUE(v[5].handle() && v[7].handle());
  // Evaluates one span from its knot, two handles and knot at parameter u.
  auto bez = [](const V& a, const V& b, const V& c, const V& d, double u) {
    const double q = 1 - u;
    return P{q * q * q * a.x + 3 * u * q * q * b.x + 3 * u * u * q * c.x + u * u * u * d.x,
             q * q * q * a.y + 3 * u * q * q * b.y + 3 * u * u * q * c.y + u * u * u * d.y};
  };
  // The left half covers 0 to t of the old span and the right half t to 1. At u = 0.5 these are
  // 0.0875 and 0.175 + 0.5 * 0.825 = 0.5875, where old and new must agree.
  for (double u : {0.25, 0.5, 0.75}) {
    const P left = bez(v[3], v[4], v[5], v[6], u);
    const P old_left = bez({3, 0, 0, 0}, {3, -2, 0, 0}, {6, -2, 0, 0}, {6, 0, 0, 0}, u * t);
    EXPECT_NEAR(left.x, old_left.x, 1e-9);
    EXPECT_NEAR(left.y, old_left.y, 1e-9);
    const P right = bez(v[6], v[7], v[8], v[9], u);
    const P old_right = bez({3, 0, 0, 0}, {3, -2, 0, 0}, {6, -2, 0, 0}, {6, 0, 0, 0}, t + u * r);
    EXPECT_NEAR(right.x, old_right.x, 1e-9);
    EXPECT_NEAR(right.y, old_right.y, 1e-9);
  }
  // A piece at a span's first knot is refused.
  GraphicRecord* h = Bezier(pts, 20);
  Regen(h);
  GraphicRecord* at_knot = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPoints(at_knot, {{3, 0}, {3, 0}});
  Pair refused{&at_knot, &point};
  // The answer 0 and the unchanged seven points show that no zero-length span was made at the
  // knot.
  EXPECT_EQ(Request(h, 3, Data(&refused)), 0);
  EXPECT_EQ(Points(h).size(), 7u);
  GraphicDispose(&piece);
  GraphicDispose(&at_knot);
  VertexDispose(&point);
}

TEST_F(CurveTest, CopyingFromAStartPoint) {
  GraphicRecord* g = Curve({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 0, 20, true);
  GraphicRecord* target = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* start = Points(g)[2];
  Pair pair{&target, &start};
  EXPECT_EQ(Request(g, 5, Data(&pair)), 1);
  // The points run on from (1, 1) and wrap round. The duplicate (0, 0) that closed the old order
  // appears once, and the start is repeated at the end, so there are five points again.
  EXPECT_TRUE(SamePoints(Vertices(target), {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}));
  EXPECT_FALSE(GraphicGetClosed(target));
  GraphicDispose(&target);
}

TEST_F(CurveTest, ClosingCurves) {
  GraphicRecord* s = Curve({{0, 0}, {1, 1}, {2, 0}}, 0);
  // A spline is closed by repeating its first point and setting the flag. The flag is also what
  // makes the second request answer 0 and add nothing.
  EXPECT_EQ(Request(s, 6, 0), 1);
  EXPECT_TRUE(GraphicGetClosed(s));
  EXPECT_TRUE(SamePoints(Vertices(s), {{0, 0}, {1, 1}, {2, 0}, {0, 0}}));
  EXPECT_EQ(Request(s, 6, 0), 0);
  GraphicRecord* b = Bezier({{0, 0}, {0, 1}, {3, 1}, {3, 0}});
  EXPECT_EQ(Request(b, 6, 0), 1);
  EXPECT_FALSE(GraphicGetClosed(b));  // left to the caller
  // The two new handles continue the end handles through their knots: (3, 1) about (3, 0) gives
  // (3, -1), and (0, 1) about (0, 0) gives (0, -1). The first knot is then repeated.
  EXPECT_TRUE(SamePoints(Vertices(b), {{0, 0}, {0, 1}, {3, 1}, {3, 0}, {3, -1}, {0, -1}, {0, 0}}));
  EXPECT_TRUE(Vertices(b)[4].handle() && Vertices(b)[5].handle());
  // An end handle on its knot puts the closing handle on the knot.
  GraphicRecord* flat = Bezier({{0, 0}, {0, 0}, {3, 1}, {3, 0}});
  EXPECT_EQ(Request(flat, 6, 0), 1);
  // The first handle has zero length here and so no direction to continue; the points must still
  // be finite.
  for (const V& v : Vertices(flat)) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  EXPECT_TRUE(SamePoints({Vertices(flat)[5]}, {{0, 0}}));
  GraphicRecord* one = Bezier({{0, 0}});
  // A single knot has no span to close. The request answers 1 all the same and adds no point.
  EXPECT_EQ(Request(one, 6, 0), 1);
  EXPECT_EQ(Points(one).size(), 1u);
}

TEST_F(CurveTest, TheHandleFrameIsMadeThenUpdatedAtTheNeighbours) {
  GraphicRecord* g = Bezier({{0, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {4, 0}});
  GraphicRecord* frame = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, frame);
  // The position of the edited knot among all the points, handles included. The request reads it
  // through the pair, so changing the variable changes the next request.
  int32_t index = 3;
  Pair pair{&frame, &index};
  TableRecord* styles = LineStyleGetHandle(drawing);
  // The style does not exist yet, and 0 says so. The request has to create it, which the check for
  // an id above 0 confirms.
  ASSERT_EQ(LineStyleGetID(styles, "$AUXILIARY"), 0);
  EXPECT_EQ(Request(g, 8, Data(&pair)), 1);
  const int16_t aux = LineStyleGetID(styles, "$AUXILIARY");
  EXPECT_GT(aux, 0);
  EXPECT_EQ(GraphicGetPenStyle(frame), aux);
  EXPECT_EQ(GraphicGetScaleSystem(frame), 2);
  std::vector<V> f = Vertices(frame);
  ASSERT_EQ(f.size(), 7u);
  std::string pens;
  for (const V& v : f) pens += v.down() ? 'd' : 'u';
  // The frame has one vertex for each curve point, in the same order. The pen lifts on the way to
  // the handles 2 and 5, so each knot is joined to its own handles and not to those of the next
  // knot.
  EXPECT_EQ(pens, "dduddud");  // each knot with its handle bars
  EXPECT_EQ(f[0].flags & 0xF0u, 0x50u);
  // A knot moved with its handles: the frame follows at the neighbours only.
  EXPECT_EQ(MoveTo(g, 3, 2, 3), 3);
  // Changes the curve's first knot behind the frame's back. The frame keeps (0, 0) there, which
  // shows that a second request updates the points around the index and does not rebuild the whole
  // frame.
  VertexSet(Points(g)[0], 9, 9, 0);  // not a neighbour: left alone
  EXPECT_EQ(Request(g, 8, Data(&pair)), 1);
  f = Vertices(frame);
  EXPECT_TRUE(SamePoints(f, {{0, 0}, {0, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 1}, {4, 0}}));
  // Out of range, or with the handles hidden: 0 and nothing changes.
  index = 7;
  EXPECT_EQ(Request(g, 8, Data(&pair)), 0);
  index = 3;
  SetUint(g, 4, 0);
  EXPECT_EQ(Request(g, 8, Data(&pair)), 0);
  GraphicDispose(&frame);
}

}  // namespace
}  // namespace cvtest
