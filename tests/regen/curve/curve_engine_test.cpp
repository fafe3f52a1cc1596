// Curves through the engine: bound by the regen scan, regenerated when
// drawn, measured or copied, the engine's forwarders reaching every
// node-edit export, copies keeping block and handles, a node edit and a
// switch from Bezier to spline undone and redone, defaults from the
// drawing and back, and the picture of a set of curves.
#include <cstdlib>

#include "curve_fixture.h"
#include "gdi/headless.h"
#include "support/picture.h"

namespace cvtest {
namespace {

using qvtest::View;

// SetUp found the method number by name; reading the name and description back through the engine
// shows that the number leads to the curve plug-in's entry.
TEST_F(CurveTest, TheRegenScanBindsTheKind) {
  char text[64] = "";
  RegenMethodDescription(app, method, text, sizeof text);
  EXPECT_STREQ(text, "Curve");
  char name[64] = "";
  RegenMethodName(app, method, name, sizeof name);
  EXPECT_STREQ(name, "QVW30CURVE");
}

TEST_F(CurveTest, RegeneratedWhenMeasuredCopiedAndDrawn) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    // Each pass needs a new curve, since the trigger under test clears the flag and leaves the
    // polyline behind.
    GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}}, 0, 10);
    ASSERT_TRUE(NeedsRegen(g));
    // No generated child exists yet, so the points found after the trigger were made by it.
    ASSERT_EQ(Polyline(g), nullptr);
    GraphicRecord* copy = nullptr;
    if (how == 0) {
      // Called for its side effect; the extents themselves are not looked at.
      GraphicGetExtentsSel(g, 0);
    } else if (how == 1) {
      copy = GraphicCopyScaled(g, nullptr, 0, GRAPHIC_COPY_VERTICES, 1, 0);
      ASSERT_NE(copy, nullptr);
    } else {
      View v(drawing, 80, 60);
      DrawingRedraw(drawing, v.view, nullptr, 1);
    }
    EXPECT_FALSE(NeedsRegen(g));
    EXPECT_FALSE(CurveOf(g).empty());
    if (copy) GraphicDispose(&copy);
    // Removed from the drawing so that the redraw in the last pass meets its own curve alone.
    GraphicDispose(&g);
  }
}

TEST_F(CurveTest, TheEnginesForwardersReachEveryNodeEditExport) {
  GraphicRecord* g = Bezier({{0, 0}, {0, 2}, {3, 2}, {3, 0}}, 8);
  Regen(g);
  EXPECT_EQ(RegenMethodCanNODEED(app, g), 1);
  Matrix* m = nullptr;
  EXPECT_EQ(RegenMethodGetNODEEDWorkPlaneMatrix(app, g, m), 0);
  // With no buffer the call just counts: two knots and two handles.
  EXPECT_EQ(RegenMethodGetNODEEDData(app, g, 0, 0, 0), 4);
  std::vector<VertexRecord*> p = Points(g);
  VertexRecord* to = VertexNewEx(1, 3, 0);
  // Vertices travel as integers. The result counts the points moved: p[1] is the first handle of
  // an open curve, which has no partner across its knot, so it is 1 although smoothing is on by
  // default.
  EXPECT_EQ(RegenMethodSetNODEEDVertex(app, g, reinterpret_cast<intptr_t>(p[1]), reinterpret_cast<intptr_t>(to)), 1);
  VertexDispose(&to);
  EXPECT_EQ(VertexGetX(p[1]), 1);
  // The request takes the address of the vertex pointer, unlike the call above, which takes the
  // pointer itself.
  EXPECT_EQ(RegenMethodRequest(app, g, 4, reinterpret_cast<intptr_t>(&p[0])), 1);
  EXPECT_EQ(RegenMethodRequest(app, g, 7, 0), 0);
}

TEST_F(CurveTest, ACopyKeepsBlockAndHandles) {
  GraphicRecord* g = Bezier({{0, 0}, {0, 2}, {3, 2}, {3, 0}}, 8);
  // A value other than the new drawing's default, so a copy that made itself a fresh block would
  // differ in its bytes.
  SetUint(g, 2, 1);
  Regen(g);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  EXPECT_EQ(GraphicGetRegenMethod(copy), method);
  // Exactly one block: the copy carried the old one over and did not gain a second.
  ASSERT_EQ(DataChildren(copy).size(), 1u);
  EXPECT_EQ(BytesOf(DataChildren(copy)[0]), BytesOf(DataChildren(g)[0]));
  const std::vector<V> v = Vertices(copy);
  ASSERT_EQ(v.size(), 4u);
  // The handle mark is a vertex flag and has to travel with the points; it is checked before the
  // copy is regenerated.
  EXPECT_TRUE(v[1].handle() && v[2].handle());
  Regen(copy);
  EXPECT_EQ(CurveOf(copy).size(), CurveOf(g).size());
}

// A command changes a graphic by replacing it with a changed copy.
struct Change {
  GraphicRecord* before;
  GraphicRecord* after;
};

TEST_F(CurveTest, ANodeEditAndASwitchToSplineAreUndoneAndRedone) {
  GraphicRecord* g = Bezier({{0, 0}, {0, 2}, {3, 2}, {3, 0}}, 8);
  Regen(g);
  // Makes one undo record out of a copy, an edit and a swap. Both graphics are added to the record
  // between its start and its end, so a single undo hides the new one and shows the old one again.
  auto change = [&](GraphicRecord* from, const char* what, auto edit) {
    EXPECT_NE(UndoEngineStartRecord(drawing, what), 0);
    GraphicRecord* changed = GraphicCopyEx(from, nullptr, 0, GRAPHIC_COPY_VERTICES);
    GraphicAdd(root, changed);
    edit(changed);
    UndoEngineAddGraphic(drawing, changed);
    // The old graphic stays in the drawing and just loses its normal flag; the pointers to g and
    // moved therefore remain usable for the checks below.
    GraphicSetNormal(from, 0);
    UndoEngineAddGraphic(drawing, from);
    UndoEngineEndRecord(drawing);
    return changed;
  };
  GraphicRecord* moved = change(g, "Move", [&](GraphicRecord* c) {
    VertexRecord* to = VertexNewEx(3, 1, 0);
    // Moves the last knot from (3, 0) to (3, 1). Its handle goes along, from (3, 2) to (3, 3).
    RegenMethodSetNODEEDVertex(app, c, reinterpret_cast<intptr_t>(Points(c)[3]), reinterpret_cast<intptr_t>(to));
    VertexDispose(&to);
    GraphicSetDirty(c, 1);
  });
  GraphicRecord* spline = change(moved, "Spline", [&](GraphicRecord* c) { SetUint(c, 3, 0); });
  // Finds which of the three versions is visible and insists that it is exactly one. Measuring it
  // brings its points up to date before the caller compares them.
  auto shown = [&]() -> GraphicRecord* {
    GraphicRecord* found = nullptr;
    int count = 0;
    for (GraphicRecord* x : {g, moved, spline})
      if (prGraphicGetFlags(x) & GRAPHIC_NORMAL) {
        found = x;
        ++count;
      }
    EXPECT_EQ(count, 1);
    if (found) GraphicGetExtentsSel(found, 0);  // regenerates
    return found;
  };
  EXPECT_EQ(shown(), spline);
  // Regenerating as a spline drops the two handles, so four points become two. The version before
  // it must keep its own four for the undo below.
  EXPECT_TRUE(SamePoints(Vertices(spline), {{0, 0}, {3, 1}}));
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_EQ(shown(), moved);
  EXPECT_TRUE(SamePoints(Vertices(moved), {{0, 0}, {0, 2}, {3, 3}, {3, 1}}));  // the handles are back
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_EQ(shown(), g);
  EXPECT_TRUE(SamePoints(Vertices(g), {{0, 0}, {0, 2}, {3, 2}, {3, 0}}));
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  EXPECT_EQ(shown(), spline);
  // The records are cleared while the drawing they refer to still exists.
  UndoEngineClear(drawing);
}

TEST_F(CurveTest, DefaultsComeFromTheDrawingAndGoBack) {
  // Variable 20646 holds the curve type and 20647 the points per span; they correspond to
  // properties 3 and 1.
  TableSetIntVar(vars, 20646, 1);
  TableSetIntVar(vars, 20647, 8);
  GraphicRecord* g = NewCurve({{0, 0}, {1, 1}, {2, 0}});
  RegenMethodSetDefaults(app, method, g, drawing);
  Regen(g);
  // Three plain points became knots, and each of the two spans gained two handles: 3 + 2 * 2 = 7.
  EXPECT_EQ(Points(g).size(), 7u);  // a Bezier curve
  SetUint(g, 1, 12);
  SetUint(g, 3, 0);
  RegenMethodUpdateDefaults(app, method, g, drawing);
  // Starts at a value the variable cannot have here, so a read that fails is not taken for the
  // expected 0.
  int32_t v = -1;
  TableGetIntVar(vars, 20646, &v);
  EXPECT_EQ(v, 0);
  TableGetIntVar(vars, 20647, &v);
  EXPECT_EQ(v, 12);
}

TEST_F(CurveTest, ThePictureOfASetOfCurves) {
  struct Item {
    std::vector<P> points;
    int type;
    bool closed, frame;
    int32_t colour;
  };
  const Item items[] = {
      {{{2, 20}, {6, 28}, {10, 20}, {14, 28}, {18, 20}}, 0, false, false, RGB(200, 0, 0)},  // open spline
      {{{22, 20}, {30, 28}, {38, 22}, {30, 18}, {22, 20}}, 0, true, true, RGB(0, 0, 200)},  // closed, framed
      {{{2, 4}, {6, 14}, {10, 4}, {14, 14}, {18, 4}}, 1, false, false, RGB(0, 120, 0)},     // Bezier
      {{{22, 4}, {30, 12}, {38, 6}, {30, 2}, {22, 4}}, 1, true, true, RGB(160, 0, 160)},    // closed Bezier, framed
  };
  for (const Item& it : items) {
    // The closed items repeat their first point at the end, because the closed flag adds no point
    // by itself. Nothing is regenerated here; the redraw does that.
    GraphicRecord* g = Curve(it.points, it.type, 20, it.closed);
    SetUint(g, 2, it.frame ? 1 : 0);
    GraphicSetPenColor(g, it.colour);
  }
  View v(drawing, 400, 300);
  DrawingRedraw(drawing, v.view, nullptr, 1);
  qvtest::ExpectWindowPicture(v.window, qvtest::ReferencePicture("curves.png"));
}

}  // namespace
}  // namespace cvtest

namespace cvtest {
namespace {

TEST_F(CurveTest, TheFramesPenIsContinuousThroughTheActiveViewport) {
  TableRecord* styles = LineStyleGetHandle(drawing);
  const double dashes[2] = {1, -1};
  LineStyleNew(styles, "DASHED", 0, 0, 2, dashes);
  // Style 1 is also the fallback. Freeing the id of CONTINUOUS and filling it with another style
  // gives the new CONTINUOUS a higher id, so a lookup by name and the fallback have different
  // answers.
  LineStyleDispose(styles, LineStyleGetID(styles, "CONTINUOUS"));
  LineStyleNew(styles, "FILLER", 0, 0, 2, dashes);  // takes the freed id
  const int16_t continuous = LineStyleNew(styles, "CONTINUOUS", 0, 1, 0, nullptr);
  ASSERT_GT(continuous, 1);  // not the id the frame falls back to
  View v(drawing, 80, 60);
  DrawingViewportAdd(drawing, v.view);
  ASSERT_EQ(DrawingSetActiveViewport(drawing, v.view), 1);
  GraphicRecord* g = Curve({{0, 0}, {1, 1}, {2, 0}}, 0, 4);
  SetUint(g, 2, 1);
  Regen(g);
  ASSERT_NE(Frame(g), nullptr);
  EXPECT_EQ(GraphicGetPenStyle(Frame(g)), continuous);
  // Regenerating must leave no attachment behind on the viewport it used.
  EXPECT_EQ(ViewportGetAttachCount(v.view), 0);  // detached after
  // Without a CONTINUOUS style the frame takes style 1.
  LineStyleDispose(styles, continuous);
  GraphicRecord* h = Curve({{0, 0}, {1, 1}, {2, 0}}, 0, 4);
  SetUint(h, 2, 1);
  Regen(h);
  EXPECT_EQ(GraphicGetPenStyle(Frame(h)), 1);
  // The view ends with this test body but the drawing lives until TearDown, so the viewport has to
  // leave the drawing first.
  DrawingViewportDelete(drawing, v.view);
}

}  // namespace
}  // namespace cvtest
