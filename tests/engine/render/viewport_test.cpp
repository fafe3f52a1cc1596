// Viewports: life cycle, the world window and its mapping, zoom, folding a
// matrix into the mapping, clipping and the device rectangle clamp.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "core/drawing.h"
#include "core/heap_internal.h"
#include "core/vertex.h"
#include "geometry/matrix.h"
#include "modlx40.h"
#include "render/viewport.h"

namespace {

// Checks that a test gives back every engine block it made.
class ViewportTest : public ::testing::Test {
 protected:
  // The live block count is taken before the test body and compared after it. Locals of the body,
  // such as a Vp, are destroyed before TearDown runs, so what their destructors free is already
  // off the count.
  void SetUp() override { live_ = qv::engine::heap::LiveBlocks(); }
  void TearDown() override { EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_); }

 private:
  int64_t live_ = 0;
};

// Owns one viewport for the length of a scope. A test that must free it sooner calls
// ViewportDispose on the member itself; that clears the handle, and the destructor then disposes a
// null one, which is allowed. Copying is deleted because two owners would dispose the same
// viewport twice.
struct Vp {
  Viewport* v = ViewportNewEx();
  Vp() = default;
  // Sets the device rectangle only. The scales stay 0 and the extents unset until a test calls
  // ViewportSetExtentsEx.
  Vp(LONG w, LONG h) {
    RECT r{0, 0, w, h};
    ViewportSetRect(v, &r);
  }
  ~Vp() { ViewportDispose(&v); }
  Vp(const Vp&) = delete;
  Vp& operator=(const Vp&) = delete;
  operator Viewport*() const { return v; }
};

struct Box {
  double x1, y1, x2, y2;
};
// Returns the numbers by value, so a box taken before a call can still be compared after the
// viewport's own extents have changed.
Box BoxOf(Viewport* v) {
  Extents* e = ViewportGetExtents(v);
  return {ExtentsGetX1(e), ExtentsGetY1(e), ExtentsGetX2(e), ExtentsGetY2(e)};
}

// The device point of a world point.
void ToDevice(Viewport* v, double x, double y, double* dx, double* dy) {
  // One vertex serves as both input and output of the conversion. The last argument 0 leaves the
  // work plane out of it.
  VertexRecord* p = VertexNewEx(x, y, 0);
  ViewportEVtoWV(v, p, p, 0);
  *dx = p->x;
  *dy = p->y;
  VertexDispose(&p);
}

// Lives on the test's stack, so AddRef and Release return a constant and free nothing. It must
// outlive the viewport it is set on, because disposing the viewport still calls Attach.
struct RecordingWrapper : IWrapperLink {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Notify(int32_t code, intptr_t) override {
    codes.push_back(code);
    return S_OK;
  }
  HRESULT Attach(void* object) override {
    attached.push_back(object);
    return S_OK;
  }
  std::vector<int32_t> codes;
  std::vector<void*> attached;
};

TEST_F(ViewportTest, NewViewport) {
  Vp v;
  // The getters return the flag's own bit or 0, not 1, so they are compared with the constants.
  // Multi view, paper space and model space are all on in a new viewport; active is off.
  EXPECT_EQ(ViewportIsMultiView(v), VIEWPORT_MULTI_VIEW);
  EXPECT_EQ(ViewportIsPaperSpace(v), VIEWPORT_PAPER_SPACE);
  EXPECT_EQ(ViewportIsModelSpace(v), VIEWPORT_MODEL_SPACE);
  EXPECT_EQ(ViewportIsActive(v), 0);
  EXPECT_EQ(ViewportGetMapMode(v), MM_TEXT);
  EXPECT_EQ(ViewportGetAttachCount(v), 0);
  EXPECT_EQ(ViewportGetDC(v), nullptr);
  EXPECT_EQ(ViewportGetWindow(v), nullptr);
  EXPECT_EQ(ViewportGetDrawing(v), nullptr);
  EXPECT_EQ(ViewportGetIsSet(v), 0);
  EXPECT_EQ(ViewportGetColor(v), -2);
  EXPECT_EQ(ViewportGetMatrix(v), nullptr);
  EXPECT_EQ(ViewportGetCamera(v), nullptr);
  ASSERT_NE(ViewportGetExtents(v), nullptr);
  EXPECT_EQ(ExtentsValid(ViewportGetExtents(v)), 0);  // unset
  EXPECT_EQ(ViewportDistanceEtoW(v, 3, 'x'), 0);      // no mapping yet
}

TEST_F(ViewportTest, FlagSetters) {
  struct Case {
    // The setters return the viewport they were given, which the loop checks along with the stored
    // bit.
    Viewport* (*set)(Viewport*, int32_t);
    int32_t (*get)(const Viewport*);
    int32_t bit;
  };
  const Case cases[] = {
      {ViewportSetActive, ViewportIsActive, VIEWPORT_ACTIVE},
      {ViewportSetMultiView, ViewportIsMultiView, VIEWPORT_MULTI_VIEW},
      {ViewportSetPaperSpace, ViewportIsPaperSpace, VIEWPORT_PAPER_SPACE},
      {ViewportSetModelSpace, ViewportIsModelSpace, VIEWPORT_MODEL_SPACE},
  };
  for (const Case& k : cases) {
    Vp v;
    // 7 has several bits set, yet the getter must return exactly the one bit: a nonzero value only
    // switches the flag on and is not stored as it is.
    EXPECT_EQ(k.set(v, 7), v.v);
    EXPECT_EQ(k.get(v), k.bit);
    k.set(v, 0);
    EXPECT_EQ(k.get(v), 0);
    // With the tested bit masked out, what remains must equal the flags of a new viewport, so a
    // setter that disturbs a neighbouring flag fails here.
    EXPECT_EQ(v.v->flags & ~k.bit, qv::engine::kViewportNewFlags & ~k.bit);
  }
}

TEST_F(ViewportTest, EmptyRectangleBecomesOneByOne) {
  struct Case {
    RECT in, out;
  };
  // Each axis is widened by itself and from its own left or top edge: {0, 0, 5, 0} keeps right 5
  // and only gets bottom 1, while {10, 20, 10, 20} becomes {10, 20, 11, 21}.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 1, 1}},
      {{10, 20, 10, 20}, {10, 20, 11, 21}},
      {{0, 0, 5, 0}, {0, 0, 5, 1}},
      {{0, 0, 0, 7}, {0, 0, 1, 7}},
      {{0, 0, 640, 480}, {0, 0, 640, 480}},
  };
  for (const Case& k : cases) {
    Vp v;
    ViewportSetRect(v, &k.in);
    RECT r{};
    ViewportGetRect(v, &r);
    EXPECT_EQ(r.left, k.out.left);
    EXPECT_EQ(r.top, k.out.top);
    EXPECT_EQ(r.right, k.out.right);
    EXPECT_EQ(r.bottom, k.out.bottom);
  }
}

TEST_F(ViewportTest, MappingOfAcceptedExtents) {
  Vp v(200, 100);
  // 200 pixels over 20 units and 100 pixels over 10 units both give 10. The y scale is negative
  // because device y grows downwards, so a device y is (y - origin_y) * scale_y: world y 0 gives
  // (0 - 10) * -10 = 100, the bottom edge.
  ASSERT_EQ(ViewportSetExtentsEx(v, 0, 0, -1, 20, 10, 1, 0), 1);
  EXPECT_DOUBLE_EQ(v.v->scale_x, 10);
  EXPECT_DOUBLE_EQ(v.v->scale_y, -10);
  EXPECT_DOUBLE_EQ(v.v->origin_x, 0);
  EXPECT_DOUBLE_EQ(v.v->origin_y, 10);  // world y 10 at the top
  double dx, dy;
  ToDevice(v, 0, 0, &dx, &dy);
  EXPECT_DOUBLE_EQ(dx, 0);
  EXPECT_DOUBLE_EQ(dy, 100);
  ToDevice(v, 20, 10, &dx, &dy);
  EXPECT_DOUBLE_EQ(dx, 200);
  EXPECT_DOUBLE_EQ(dy, 0);
  EXPECT_EQ(ExtentsGetZ1(ViewportGetExtents(v)), -1);  // z is carried along
  EXPECT_EQ(ExtentsGetZ2(ViewportGetExtents(v)), 1);

  // A device point maps back (z 0).
  VertexRecord* p = VertexNewEx(50, 25, 9);
  // The way back divides by the scale and adds the origin: 50 / 10 + 0 = 5 and 25 / -10 + 10 =
  // 7.5. The z of 9 put in is replaced by 0.
  ViewportWVtoEV(v, p, p, 0);
  EXPECT_DOUBLE_EQ(p->x, 5);
  EXPECT_DOUBLE_EQ(p->y, 7.5);
  EXPECT_EQ(p->z, 0);
  VertexDispose(&p);

  // A wider rectangle keeps the scale; the extents follow it.
  RECT wide{0, 0, 400, 100};
  // Changing the rectangle keeps scale and origin and recomputes the window from them: 400 pixels
  // at 10 per unit now reach world x 40, while the top stays at y 10.
  ViewportSetRect(v, &wide);
  EXPECT_DOUBLE_EQ(v.v->scale_x, 10);
  Box b = BoxOf(v);
  EXPECT_DOUBLE_EQ(b.x1, 0);
  EXPECT_DOUBLE_EQ(b.x2, 40);
  EXPECT_DOUBLE_EQ(b.y2, 10);
  EXPECT_DOUBLE_EQ(v.v->origin_y, 10);
}

// The limits: scale above 1e-7 and below 5e6 device units per world unit.
TEST_F(ViewportTest, ExtentsLimits) {
  struct Case {
    double span;
    int32_t accepted;
  };
  const Case cases[] = {
      {1, 1},     {1e-3, 1},   // scale 1e6
      {1e-4, 0},               // scale 1e7 >= 5e6
      {2e-4, 0},               // scale exactly 5e6 is not below it
      {1e9, 1},                // scale 1e-6
      {1e11, 0},               // scale 1e-8, not above 1e-7
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.span);
    Vp v(1000, 1000);
    // Every case starts from a known mapping of 100 pixels per unit, so that a refusal can be seen
    // to leave something definite in place.
    ASSERT_EQ(ViewportSetExtentsEx(v, 0, 0, 0, 10, 10, 0, 0), 1);
    const double sx = v.v->scale_x, sy = v.v->scale_y, ox = v.v->origin_x, oy = v.v->origin_y;
    const Box before = BoxOf(v);
    EXPECT_EQ(ViewportSetExtentsEx(v, 0, 0, 0, k.span, k.span, 0, 0), k.accepted);
    if (k.accepted) {
      // The expected scales run from 1e-6 to 1e6, so the tolerance is a fraction of the value and
      // not a fixed amount.
      EXPECT_NEAR(std::fabs(v.v->scale_x), 1000 / k.span, 1000 / k.span * 1e-6);
    } else {
      // Exact comparison is meant here: a refused call must not recompute the coefficients or the
      // extents, not even to nearly the same numbers.
      EXPECT_EQ(v.v->scale_x, sx);
      EXPECT_EQ(v.v->scale_y, sy);
      EXPECT_EQ(v.v->origin_x, ox);
      EXPECT_EQ(v.v->origin_y, oy);
      const Box after = BoxOf(v);
      EXPECT_EQ(after.x1, before.x1);
      EXPECT_EQ(after.x2, before.x2);
      EXPECT_EQ(after.y1, before.y1);
      EXPECT_EQ(after.y2, before.y2);
    }
  }
  // One axis in range is enough for each bound.
  Vp v(1000, 1000);
  // The x scale is 1000 / 1e-4 = 1e7, over the upper limit, but the y scale of 1000 satisfies both
  // bounds, so the call is accepted.
  EXPECT_EQ(ViewportSetExtentsEx(v, 0, 0, 0, 1e-4, 1, 0, 0), 1);
  // No rectangle: refused.
  Vp none;
  // The field is written directly because ViewportSetRect would turn an empty rectangle into one
  // of 1 by 1, and the refusal could not be reached.
  none.v->rect = RECT{0, 0, 0, 0};
  EXPECT_EQ(ViewportSetExtentsEx(none, 0, 0, 0, 1, 1, 0, 0), 0);
}

TEST_F(ViewportTest, MarginFitAspectAndSameScale) {
  Vp v(200, 200);
  // Flags 7 combine the margin, the aspect fit and the same scale. The margin makes x run from -1
  // to 101, which is 102 units over 200 pixels. The square rectangle needs 102 units in y too, so
  // y runs 51 either side of its middle 25, from -26 to 76.
  ASSERT_EQ(ViewportSetExtentsEx(v, 0, 0, 0, 100, 50, 0, 7), 1);
  EXPECT_DOUBLE_EQ(v.v->scale_x, 200.0 / 102);
  EXPECT_DOUBLE_EQ(v.v->scale_y, -200.0 / 102);
  const Box b = BoxOf(v);
  EXPECT_NEAR(b.x1, -1, 1e-5);
  EXPECT_NEAR(b.x2, 101, 1e-4);
  EXPECT_NEAR(b.y1, -26, 1e-5);  // widened about y 25 to a square
  EXPECT_NEAR(b.y2, 76, 1e-4);
  // The low byte of the viewport's flags holds the extents flags of the last accepted call, here 7
  // without the margin bit 4. The next byte holds the view flags and must be left as a new
  // viewport has them.
  EXPECT_EQ(v.v->flags & 0xFF, 3);  // the margin bit is not kept
  EXPECT_EQ(v.v->flags & 0xFF00, qv::engine::kViewportNewFlags);
  // The whole window is on the rectangle.
  double dx, dy;
  ToDevice(v, -1, -26, &dx, &dy);
  EXPECT_NEAR(dx, 0, 1e-4);
  EXPECT_NEAR(dy, 200, 1e-4);
}

// Fitting the aspect alone (no same-scale flag) keeps a box of another
// shape than the rectangle undistorted and whole, centred on the rectangle.
TEST_F(ViewportTest, FitAspectAloneDoesNotStretch) {
  // The smaller of the two possible scales has to win. The box of 20 by 100 in 400 by 300 could
  // take 20 in x but only 3 in y; at 3 it is 60 pixels wide and lies centred, from x 170 to 230.
  struct Case {
    LONG w, h;
    double x1, y1, x2, y2;
  } const cases[] = {
      {200, 100, 0, 0, 100, 100},    // square box, wide rectangle
      {200, 200, 10, 20, 110, 70},   // wide box, square rectangle
      {400, 300, -5, -5, 15, 95},    // tall box, 4 by 3 rectangle
      {300, 400, 0, 0, 300, 100},    // wide box, tall rectangle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " box " << c.x2 - c.x1 << "x" << c.y2 - c.y1);
    Vp v(c.w, c.h);
    ASSERT_EQ(ViewportSetExtentsEx(v, c.x1, c.y1, 0, c.x2, c.y2, 0, VIEWPORT_FIT_ASPECT), 1);
    EXPECT_NEAR(std::fabs(v.v->scale_x), std::fabs(v.v->scale_y), 1e-4 * std::fabs(v.v->scale_x));
    EXPECT_GT(v.v->scale_x, 0);
    EXPECT_LT(v.v->scale_y, 0);
    double px, py;
    // The middle of the box must land on the middle of the rectangle, so the spare room is shared
    // equally by both sides.
    ToDevice(v, (c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2, &px, &py);
    EXPECT_NEAR(px, c.w / 2.0, 0.01);
    EXPECT_NEAR(py, c.h / 2.0, 0.01);
    for (const double x : {c.x1, c.x2})
      for (const double y : {c.y1, c.y2}) {
        // All four corners must fall inside the rectangle, give or take a hundredth of a pixel.
        // This catches a fit that takes the larger scale and cuts the box off.
        ToDevice(v, x, y, &px, &py);
        EXPECT_GE(px, -0.01);
        EXPECT_LE(px, c.w + 0.01);
        EXPECT_GE(py, -0.01);
        EXPECT_LE(py, c.h + 0.01);
      }
  }
}

TEST_F(ViewportTest, ExtentsWriteThePreviousViewEvenWhenRefused) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  Vp v(200, 100);
  DrawingViewportAdd(d, v);
  TableRecord* vars = d->variables;
  // x starts at -1, a value none of the checks expects, so a lookup that writes nothing does not
  // pass for a stored 0.
  auto var = [vars](uint16_t id) {
    double x = -1;
    TableGetNumericVar(vars, id, &x);
    return x;
  };
  // An accepted call first saves the old variables as the previous view, then writes the new
  // window into them. The first time round the old values are the defaults, which is why the
  // previous x2 is 0 below.
  ASSERT_EQ(ViewportSetExtentsEx(v, 1, 2, 0, 21, 12, 0, 0), 1);
  EXPECT_EQ(var(20582), 1);  // $VPXMIN
  EXPECT_EQ(var(20583), 21);  // $VPXMAX
  EXPECT_EQ(var(20584), 2);  // $VPYMIN
  EXPECT_EQ(var(20585), 12);  // $VPYMAX
  Extents* previous = DrawingGetPreviousViewExtents(d);
  ASSERT_NE(previous, nullptr);  // made on first use, from the defaults 0
  EXPECT_EQ(ExtentsGetX2(previous), 0);

  // The previous view is taken from the variables and not from the viewport's own extents: the 30
  // planted here turns up as the previous x2, although the viewport's window still ends at 21.
  TableSetNumericVar(vars, 20583, 30);  // changed behind the viewport's back
  // 200 pixels over 1e-9 units is a scale of 2e11, far over the limit. The mapping is refused, but
  // the previous view and the variables are written all the same.
  EXPECT_EQ(ViewportSetExtentsEx(v, 0, 0, 0, 1e-9, 1e-9, 0, 0), 0);  // refused
  EXPECT_EQ(ExtentsGetX1(previous), 1);
  EXPECT_EQ(ExtentsGetX2(previous), 30);
  EXPECT_EQ(ExtentsGetY1(previous), 2);
  EXPECT_EQ(ExtentsGetY2(previous), 12);
  EXPECT_EQ(var(20583), 21);  // the current window again

  // A detached viewport writes nothing.
  DrawingViewportDelete(d, v);
  DrawingRecord* other = DrawingNewEx(nullptr, nullptr);
  // Binding the viewport to a drawing without adding it to that drawing's list makes it detached,
  // which is what ViewportGetIsSet reports as 1.
  ViewportSetDrawing(v, other);
  EXPECT_EQ(ViewportGetIsSet(v), 1);
  ViewportSetExtentsEx(v, 5, 5, 0, 6, 6, 0, 0);
  EXPECT_EQ(var(20582), 1);
  EXPECT_EQ(DrawingGetPreviousViewExtents(other), nullptr);
  // Disposed by hand because the destructor of v would run only at the end of the scope, after
  // both drawings are gone.
  ViewportDispose(&v.v);  // detached: leaves the lists alone
  DrawingDispose(&other);
  DrawingDispose(&d);
}

TEST_F(ViewportTest, DrawingBinding) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  Viewport* a = ViewportNewEx();
  Viewport* b = ViewportNewEx();
  RecordingWrapper w;
  ViewportSetWrapper(a, &w);
  EXPECT_EQ(ViewportGetWrapper(a), &w);
  DrawingViewportAdd(d, a);
  DrawingViewportAdd(d, b);
  // Only a has a wrapper, so two additions give a single notification. Adding a viewport to the
  // drawing's list, unlike binding it with ViewportSetDrawing, leaves ViewportGetIsSet at 0.
  EXPECT_EQ(w.codes, std::vector<int32_t>{kWrapperViewportAdded});
  EXPECT_EQ(ViewportGetDrawing(a), d);
  EXPECT_EQ(ViewportGetIsSet(a), 0);
  EXPECT_EQ(ViewportSetDrawing(b, d), b);  // the same drawing: not detached
  EXPECT_EQ(ViewportGetIsSet(b), 0);
  // Disposal takes the viewport off the drawing's list and calls Attach with null on the wrapper,
  // so the wrapper is left without a pointer to a freed viewport. The handle itself is set to
  // null.
  ViewportDispose(&a);  // unlinks itself and lets the wrapper go
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(w.attached, std::vector<void*>{nullptr});
  EXPECT_EQ(DrawingViewportCount(d), 1);
  ViewportDispose(&b);
  EXPECT_EQ(DrawingViewportCount(d), 0);
  ViewportDispose(&b);  // a cleared handle is fine
  DrawingDispose(&d);
}

TEST_F(ViewportTest, ClipExtents) {
  struct Case {
    Box by;
    int32_t result;
  };
  // The result is 0 when the clip box leaves the window as it was, 2 when it cuts it and 3 when
  // nothing remains. With {30, 0, 40, 10}, x1 rises to 30 while x2 stays at 20, so the window is
  // empty.
  const Case cases[] = {
      {{-5, -5, 30, 30}, 0},  // contains the window: unchanged
      {{5, 0, 30, 30}, 2},
      {{0, 0, 10, 5}, 2},
      {{30, 0, 40, 10}, 3},   // x1 raised beyond x2
      {{0, 10, 20, 20}, 3},   // touching: y1 = y2 is empty
  };
  for (const Case& k : cases) {
    // Clipping changes the viewport's extents in place, so each case needs a fresh viewport with
    // the window 0..20 by 0..10.
    Vp v(200, 100);
    ViewportSetExtentsEx(v, 0, 0, 0, 20, 10, 0, 0);
    Extents* e = ExtentsNewEx();
    ExtentsSet(e, k.by.x1, k.by.y1, 0, k.by.x2, k.by.y2, 0);
    EXPECT_EQ(ViewportClipExtents(v, e), k.result);
    ExtentsDispose(&e);
  }
  Vp v(200, 100);
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 10, 0, 0);
  Extents* e = ExtentsNewEx();
  // The result is the overlap, edge by edge: the larger of the lower edges (5 and 2) and the
  // smaller of the upper ones (20 from the window, 8 from the clip box).
  ExtentsSet(e, 5, 2, 0, 30, 8, 0);
  ViewportClipExtents(v, e);
  const Box b = BoxOf(v);
  EXPECT_EQ(b.x1, 5);
  EXPECT_EQ(b.y1, 2);
  EXPECT_EQ(b.x2, 20);
  EXPECT_EQ(b.y2, 8);
  ExtentsDispose(&e);
}

TEST_F(ViewportTest, ZoomInAndOutRoundTrip) {
  Vp v(200, 100);
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 10, 0, 0);
  const double sx = v.v->scale_x, sy = v.v->scale_y, ox = v.v->origin_x, oy = v.v->origin_y;
  // One step multiplies both scales by 1.5, from 10 to 15 pixels per unit. The window shrinks to
  // 20 / 1.5 = 13.33 by 6.67 units, still centred on (10, 5).
  ViewportZoomIn(v, 100, 50);  // about the centre, world (10, 5)
  EXPECT_DOUBLE_EQ(v.v->scale_x, sx * 1.5);
  EXPECT_DOUBLE_EQ(v.v->scale_y, sy * 1.5);
  double dx, dy;
  ToDevice(v, 10, 5, &dx, &dy);
  EXPECT_NEAR(dx, 100, 1e-9);
  EXPECT_NEAR(dy, 50, 1e-9);
  Box b = BoxOf(v);
  EXPECT_NEAR(b.x2 - b.x1, 20 * 2.0 / 3, 1e-5);
  EXPECT_NEAR(b.y2 - b.y1, 10 * 2.0 / 3, 1e-5);
  EXPECT_NEAR(b.x1 + (b.x2 - b.x1) / 2, 10, 1e-5);
  EXPECT_NEAR(b.y1 + (b.y2 - b.y1) / 2, 5, 1e-5);

  // Zooming out at the same point undoes the step. The comparison allows a small error because a
  // factor of two thirds has no exact binary value.
  ViewportZoomOut(v, 100, 50);
  EXPECT_NEAR(v.v->scale_x, sx, 1e-12);
  EXPECT_NEAR(v.v->scale_y, sy, 1e-12);
  EXPECT_NEAR(v.v->origin_x, ox, 1e-9);
  EXPECT_NEAR(v.v->origin_y, oy, 1e-9);
  b = BoxOf(v);
  EXPECT_NEAR(b.x1, 0, 1e-5);
  EXPECT_NEAR(b.x2, 20, 1e-5);
  EXPECT_NEAR(b.y1, 0, 1e-5);
  EXPECT_NEAR(b.y2, 10, 1e-5);

  // Off the centre: the world point under the cursor moves to the centre.
  ViewportZoomIn(v, 40, 30);  // world (4, 7)
  // Device (40, 30) was world 40 / 10 = 4 and 10 - 30 / 10 = 7. After the zoom that point is drawn
  // at (100, 50), the middle of the rectangle, and no longer at (40, 30).
  ToDevice(v, 4, 7, &dx, &dy);
  EXPECT_NEAR(dx, 100, 1e-9);
  EXPECT_NEAR(dy, 50, 1e-9);
}

TEST_F(ViewportTest, TransformAndResetCoeffsRestoreTheMapping) {
  Vp v(200, 100);
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 10, 0, 0);
  v.v->pen.greeking = 4;
  const double sx = v.v->scale_x, sy = v.v->scale_y, ox = v.v->origin_x, oy = v.v->origin_y;
  Extents* saved = ExtentsNewEx();
  // ViewportTransform changes the extents and the greeking size as well, but hands back only the
  // four coefficients, so both are saved separately here.
  ExtentsCopyFrom(saved, ViewportGetExtents(v));
  const float greeking = v.v->pen.greeking;

  // Children of a block inserted at (5, 7) at twice the size.
  VertexRecord* factors = VertexNewEx(2, 2, 1);
  VertexRecord* offset = VertexNewEx(5, 7, 0);
  Matrix* scale = MatrixScaleEx(nullptr, factors, nullptr);
  // The product scales first and offsets second, so child (1.5, 2.5) becomes world (8, 12). The
  // result is a matrix of its own; scale and m are disposed separately.
  Matrix* m = MatrixOffsetEx(scale, offset);
  double old[4] = {0, 0, 0, 0};
  double world_x, world_y, child_x, child_y;
  // Has to be worked out before the matrix is folded in. Afterwards the viewport takes child
  // coordinates, and the same call would give another point.
  ToDevice(v, 2 * 1.5 + 5, 2 * 2.5 + 7, &world_x, &world_y);
  // The old values come back as origin x, scale x, origin y, scale y, the order in which
  // ViewportResetCoeffs takes them. The new mapping has scale 20 and origin x -2.5, so child x 1.5
  // gives (1.5 + 2.5) * 20 = 80, the same as world x 8 before.
  EXPECT_EQ(ViewportTransform(v, m, &old[0], &old[1], &old[2], &old[3]), 1);
  EXPECT_EQ(old[0], ox);
  EXPECT_EQ(old[1], sx);
  EXPECT_EQ(old[2], oy);
  EXPECT_EQ(old[3], sy);
  ToDevice(v, 1.5, 2.5, &child_x, &child_y);  // a child point lands where its world point did
  EXPECT_NEAR(child_x, world_x, 1e-9);
  EXPECT_NEAR(child_y, world_y, 1e-9);
  Box b = BoxOf(v);
  // The window is carried into child coordinates by the inverse: (0 - 5) / 2 = -2.5 and (20 - 5) /
  // 2 = 7.5 in x, (0 - 7) / 2 = -3.5 and (10 - 7) / 2 = 1.5 in y. The greeking size is divided by
  // the factor 2 as well.
  EXPECT_NEAR(b.x1, -2.5, 1e-6);
  EXPECT_NEAR(b.x2, 7.5, 1e-6);
  EXPECT_NEAR(b.y1, -3.5, 1e-6);
  EXPECT_NEAR(b.y2, 1.5, 1e-6);
  EXPECT_FLOAT_EQ(v.v->pen.greeking, 2);

  ViewportResetCoeffs(v, old[0], old[1], old[2], old[3]);
  EXPECT_EQ(v.v->origin_x, ox);
  EXPECT_EQ(v.v->scale_x, sx);
  EXPECT_EQ(v.v->origin_y, oy);
  EXPECT_EQ(v.v->scale_y, sy);
  EXPECT_NEAR(BoxOf(v).x1, -2.5, 1e-6);  // the extents are not touched
  EXPECT_FLOAT_EQ(v.v->pen.greeking, 2);
  ExtentsCopyFrom(ViewportGetExtents(v), saved);  // only a saved copy restores them
  v.v->pen.greeking = greeking;
  b = BoxOf(v);
  EXPECT_EQ(b.x1, 0);
  EXPECT_EQ(b.x2, 20);

  // A mirroring matrix keeps the greeking size a size.
  Matrix* mirror = MatrixSingle();
  // A factor of -1 turns the sign of the x scale, but the greeking size is divided by its absolute
  // value, so 4 stays 4 and does not become -4.
  mirror->m[0][0] = -1;
  ViewportTransform(v, mirror, &old[0], &old[1], &old[2], &old[3]);
  EXPECT_FLOAT_EQ(v.v->pen.greeking, 4);
  EXPECT_EQ(v.v->scale_x, -sx);

  MatrixDispose(&mirror);
  MatrixDispose(&m);
  MatrixDispose(&scale);
  VertexDispose(&factors);
  VertexDispose(&offset);
  ExtentsDispose(&saved);
}

TEST_F(ViewportTest, ExtentsToLPClampsAndRounds) {
  Vp v(200, 100);
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 10, 0, 0);
  struct Case {
    Box box;
    bool clip;
    RECT out;
    int32_t result;
  };
  // The result is 1 only if no edge had to be clamped. In the first case the edges fall on 10.4,
  // 79.6, 30.4 and 59.6, which round to 10, 80, 30 and 60; the second corner then moves one
  // further, to 31 and 61. Top comes from y1, the lower world edge, so top is greater than bottom.
  // A clamped edge gets no extra one: 2e4 ends at 32000, not 32001.
  const Case cases[] = {
      // Inside: (x1, y1) to the nearest, (x2, y2) one further.
      {{1.04, 2.04, 3.04, 4.04}, false, {10, 80, 31, 61}, 1},
      // Far outside: clamped to +-32000.
      {{-1e4, -1e4, 1e4, 1e4}, false, {-32000, 32000, 32000, -32000}, 0},
      {{1e4, 1, 2e4, 2}, false, {32000, 90, 32000, 81}, 0},
      // Against a clip rectangle.
      {{-1, -1, 5, 5}, true, {0, 100, 51, 51}, 0},
  };
  for (const Case& k : cases) {
    Extents* e = ExtentsNewEx();
    ExtentsSet(e, k.box.x1, k.box.y1, 0, k.box.x2, k.box.y2, 0);
    RECT clip{0, 0, 200, 100}, r{};
    EXPECT_EQ(ViewportExtentsToLP(v, e, &r, k.clip ? &clip : nullptr), k.result);
    EXPECT_EQ(r.left, k.out.left);
    EXPECT_EQ(r.top, k.out.top);
    EXPECT_EQ(r.right, k.out.right);
    EXPECT_EQ(r.bottom, k.out.bottom);
    ExtentsDispose(&e);
  }
}

TEST_F(ViewportTest, Distances) {
  Vp v(200, 100);
  // The square window is stretched over the wide rectangle, which gives the two axes different
  // scales and so shows which one a distance used.
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 20, 0, 0);  // 10 by -5 per unit
  struct Case {
    double distance;
    int32_t axis;
    double e_to_w, w_to_e;
  };
  // Distances come back without a sign, although the y scale is -5: 2 in y is 10 and not -10. The
  // letter's case does not matter, and axis 0 is handled as y.
  const Case cases[] = {
      {2, 'x', 20, 0.2}, {2, 'X', 20, 0.2}, {-2, 'y', 10, 0.4}, {2, 'Y', 10, 0.4}, {2, 0, 10, 0.4},
  };
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(ViewportDistanceEtoW(v, k.distance, k.axis), k.e_to_w);
    EXPECT_DOUBLE_EQ(ViewportDistanceWtoE(v, k.distance, k.axis), k.w_to_e);
  }
  ViewportResetCoeffs(v, 0, 0, 0, 0);
  // With a zero scale the division is done as if the scale were 1e-10, so 2 becomes 2e10 and not
  // infinity.
  EXPECT_DOUBLE_EQ(ViewportDistanceWtoE(v, -2, 'x'), 2e10);
  // Mode 0 returns the bare size of the distance and ignores the scale; mode 2 multiplies by it
  // and therefore gives 0 here.
  EXPECT_EQ(ViewportGetScaleSystemDistance(v, -3, 0), 3);
  EXPECT_EQ(ViewportGetScaleSystemDistance(v, 3, 2), 0);  // zero scale
}

TEST_F(ViewportTest, CopiesCarryTheViewButNotTheDrawing) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  Vp v(200, 100);
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 10, 0, 3);
  // The viewport takes over the matrix and the camera. The test keeps no handle to either, and the
  // fixture's block count shows whether they were freed along with it.
  ViewportSetMatrix(v, MatrixSingle());
  ViewportSetCamera(v, CameraNewEx());
  ViewportSetActive(v, 1);
  ViewportSetMultiView(v, 0);
  ViewportSetPaperSpace(v, 0);
  DrawingViewportAdd(d, v);
  HDC dc = CreateCompatibleDC(nullptr);
  ViewportSetGDIStuff(v, nullptr, dc, MM_TEXT, 1);

  // The copy gets its own matrix and camera but shares the DC handle. The drawing, the extents
  // flags in the low byte and the multi view setting stay behind: multi view is off in the source
  // and on in the copy.
  Viewport* c = ViewportCopy(v);
  ASSERT_NE(c, nullptr);
  RECT r{};
  ViewportGetRect(c, &r);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(BoxOf(c).x2, BoxOf(v).x2);
  EXPECT_EQ(c->scale_x, v.v->scale_x);
  EXPECT_EQ(c->origin_y, v.v->origin_y);
  EXPECT_EQ(ViewportGetDC(c), dc);  // the outside DC
  EXPECT_EQ(ViewportIsActive(c), VIEWPORT_ACTIVE);
  EXPECT_EQ(ViewportIsMultiView(c), VIEWPORT_MULTI_VIEW);  // not copied: a new one's
  EXPECT_EQ(ViewportIsPaperSpace(c), 0);
  EXPECT_EQ(c->flags & 0xFF, 0);
  EXPECT_EQ(ViewportGetDrawing(c), nullptr);
  ASSERT_NE(ViewportGetMatrix(c), nullptr);
  EXPECT_NE(ViewportGetMatrix(c), ViewportGetMatrix(v));
  EXPECT_EQ(MatrixIsIdentity(ViewportGetMatrix(c)), 1);
  ASSERT_NE(ViewportGetCamera(c), nullptr);
  EXPECT_NE(ViewportGetCamera(c), ViewportGetCamera(v));

  // Copying into an existing viewport frees its old matrix and camera.
  Viewport* into = ViewportNewEx();
  ViewportSetMatrix(into, MatrixSingle());
  ViewportSetCamera(into, CameraNewEx());
  // The source comes first and the target second, and the target is what is returned.
  EXPECT_EQ(ViewportCopyFrom(v, into), into);
  EXPECT_NE(ViewportGetMatrix(into), ViewportGetMatrix(v));
  EXPECT_EQ(BoxOf(into).y2, BoxOf(v).y2);

  // The copy a named view keeps: matrix, camera and extents; model space.
  uint16_t view = ViewNew(d, "Saved", v);
  Viewport* stored = ViewGetViewport(d, view);
  ASSERT_NE(stored, nullptr);
  // The window of 20 by 10 already has the shape of the 200 by 100 rectangle, so the fit flags did
  // not widen it and x2 is still exactly 20.
  EXPECT_EQ(BoxOf(stored).x2, 20);
  EXPECT_NE(ViewportGetCamera(stored), nullptr);
  EXPECT_EQ(ViewportIsModelSpace(stored), VIEWPORT_MODEL_SPACE);
  EXPECT_EQ(ViewportIsPaperSpace(stored), 0);
  // Unlike ViewportCopy, the copy kept for a named view does not take the DC along. It belongs to
  // the drawing, so the test does not dispose it.
  EXPECT_EQ(ViewportGetDC(stored), nullptr);

  // The order matters: the viewports go first, v by hand because its destructor would run after
  // DrawingDispose, then the DC they referred to, and the drawing last.
  ViewportDispose(&into);
  ViewportDispose(&c);
  ViewportDispose(&v.v);
  DeleteDC(dc);
  DrawingDispose(&d);
}

// The drawing's "View_0" is a real viewport (its size is the drawing's
// business).
TEST_F(ViewportTest, NewDrawingViewIsAViewport) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  // Zero starts the walk over the table, and the first entry is the view that a new drawing brings
  // with it.
  uintptr_t it = 0;
  uint16_t id = TableEntryFirst(ViewGetHandle(d), &it);
  Viewport* v = ViewGetViewport(d, id);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(ExtentsValid(ViewportGetExtents(v)), 1);
  EXPECT_EQ(ViewportIsModelSpace(v), VIEWPORT_MODEL_SPACE);
  EXPECT_EQ(ViewportIsPaperSpace(v), 0);
  EXPECT_EQ(ViewportGetMapMode(v), MM_TEXT);
  DrawingDispose(&d);
}

}  // namespace

namespace {

TEST_F(ViewportTest, WithoutAMappingZoomAndFlatMatricesChangeNothing) {
  Vp fresh(100, 100);
  // The rectangle is set but the scales are still 0. Zooming must leave them at 0, without
  // dividing by them, and must not give the extents values.
  ViewportZoomIn(fresh, 10, 10);
  ViewportZoomOut(fresh, 10, 10);
  EXPECT_EQ(fresh.v->scale_x, 0);
  EXPECT_EQ(fresh.v->origin_x, 0);
  EXPECT_EQ(ExtentsValid(ViewportGetExtents(fresh)), 0);

  Vp v(200, 100);
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 10, 0, 0);
  Matrix* flat = MatrixSingle();
  // A matrix with a zero y factor has no inverse, so the window could not be carried into child
  // coordinates. The mapping stays as it was.
  flat->m[1][1] = 0;  // y flattened
  double old[4];
  // The call still returns 1 and fills in the old coefficients, so a caller that resets them
  // afterwards does no harm.
  EXPECT_EQ(ViewportTransform(v, flat, &old[0], &old[1], &old[2], &old[3]), 1);
  EXPECT_EQ(old[1], 10);
  EXPECT_EQ(v.v->scale_x, 10);
  EXPECT_EQ(v.v->scale_y, -10);
  EXPECT_EQ(BoxOf(v).x2, 20);
  MatrixDispose(&flat);
}

TEST_F(ViewportTest, WorkPlaneFlagLeavesPointsAsTheyAre) {
  DrawingRecord* d = DrawingNewEx(nullptr, nullptr);
  Vp v(200, 100);
  ViewportSetExtentsEx(v, 0, 0, 0, 20, 10, 0, 0);
  DrawingViewportAdd(d, v);
  VertexRecord* p = VertexNewEx(3, 4, 5);
  // The last argument 1 asks for the work plane. In a new drawing it changes nothing: x is 3 * 10
  // = 30 and y is (10 - 4) * 10 = 60, as with 0.
  ViewportEVtoWV(v, p, p, 1);
  EXPECT_DOUBLE_EQ(p->x, 30);
  EXPECT_DOUBLE_EQ(p->y, 60);
  ViewportWVtoEV(v, p, p, 1);
  EXPECT_DOUBLE_EQ(p->x, 3);
  EXPECT_DOUBLE_EQ(p->y, 4);
  EXPECT_EQ(p->z, 0);
  VertexDispose(&p);
  ViewportDispose(&v.v);
  DrawingDispose(&d);
}

}  // namespace

namespace {

// Every failing allocation gives a null viewport and frees what was made.
TEST_F(ViewportTest, FailedAllocationsFreeThePartialViewport) {
  // The source has a matrix and a camera so that the copying makers have more allocations to fail,
  // after the record and the extents.
  Vp source(200, 100);
  ViewportSetExtentsEx(source, 0, 0, 0, 20, 10, 0, 0);
  ViewportSetMatrix(source, MatrixSingle());
  ViewportSetCamera(source, CameraNewEx());
  using Make = Viewport* (*)(const Viewport*);
  const Make makers[] = {
      [](const Viewport*) { return ViewportNewEx(); },
      [](const Viewport* s) { return ViewportCopy(s); },
      [](const Viewport* s) { return qv::engine::ViewportCopyView(s); },
  };
  for (Make make : makers) {
    // n counts up so that each allocation of the maker fails in turn. The first n at which a
    // viewport comes back lies beyond the last allocation, and the loop ends there.
    for (int64_t n = 1;; ++n) {
      const int64_t live = qv::engine::heap::LiveBlocks();
      qv::engine::heap::FailAllocation(n);
      Viewport* v = make(source);
      // Switched off at once, since a failure that was not reached would otherwise hit a later,
      // unrelated allocation.
      qv::engine::heap::FailAllocation(0);
      if (v) {
        EXPECT_GE(n, 3);  // record and extents at least
        ViewportDispose(&v);
        EXPECT_EQ(qv::engine::heap::LiveBlocks(), live);
        break;
      }
      EXPECT_EQ(qv::engine::heap::LiveBlocks(), live) << "allocation " << n;
    }
  }
}

}  // namespace
