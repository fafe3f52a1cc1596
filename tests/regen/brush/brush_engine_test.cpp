// The brush kind through the engine: bound by the regen scan, regenerated
// by the redraw (also for a plain graphic with a vector brush), after a
// moved vertex, in copies and across undo and redo, on a boundary made by
// the hatch wizard, and a picture against a reference PNG.
#include <cstdlib>

#include "brush_fixture.h"
#include "gdi/headless.h"
#include "support/picture.h"

namespace brushtest {
namespace {

// The fixture adds a headless window and a viewport on the drawing, so that tests can go through
// DrawingRedraw as well as the direct Regen helper. Redraw() is expected to bind the brush kind
// where it is missing, regenerate what is dirty and paint the result. Tests then read the hatch
// child's segments, the window's recorded calls or its picture.
class EngineTest : public BrushTest {
 protected:
  void SetUp() override {
    BrushTest::SetUp();
    window = qv::gdi::NewWindow(600, 400);
    view = ViewportNewEx();
    RECT r{0, 0, 600, 400};
    ViewportSetRect(view, &r);
    // 600 by 400 pixels show 60 by 40 drawing units, which is 10 pixels per unit both ways, so
    // circles stay round in the picture.
    ViewportSetExtentsEx(view, 0, 0, 0, 60, 40, 0, 0);
    ViewportSetGDIStuff(view, window, nullptr, MM_TEXT, 0);
    ViewportSetDrawing(view, drawing);
    ViewportSetMultiView(view, 0);
  }
  void TearDown() override {
    // The viewport refers to both the window and the drawing, so it goes before either of them.
    ViewportDispose(&view);
    qv::gdi::DisposeWindow(window);
    BrushTest::TearDown();
  }
  void Redraw() { DrawingRedraw(drawing, view, nullptr, 1); }

  HWND window = nullptr;
  Viewport* view = nullptr;
};

TEST_F(EngineTest, ScanBindsTheKindFromTheRegensFolder) {
  char name[64] = "";
  EXPECT_GT(RegenMethodName(app, kind, name, sizeof name), 0);
  EXPECT_STREQ(name, "QVW25Brush");
  EXPECT_EQ(RegenMethodPropertyCount(app, kind, nullptr), 0);
  // The type is compared with that of another kind found by name, so the test does not depend on
  // the number itself.
  EXPECT_EQ(RegenMethodGetType(app, kind), RegenMethodGetType(app, RegenMethodFromName(app, "QVW25DimLin")));
}

TEST_F(EngineTest, RedrawRegeneratesADirtyHatch) {
  GraphicRecord* g = Square(2, 2, 12, 12, {Style({{0, 0, 0, 0, 1}})});
  // The flag has to be set beforehand; otherwise finding it clear after the redraw would prove
  // nothing.
  ASSERT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  Redraw();
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  // Hatch lines lie on whole multiples of the spacing from the origin, not from the corner: y = 3
  // to 11 between the edges at 2 and 12.
  EXPECT_EQ(Segments(Child(g)).size(), 9u);
}

TEST_F(EngineTest, RedrawGivesAPlainGraphicWithAVectorBrushTheKind) {
  // Regen method 0 makes this a plain graphic; only its brush style can lead the redraw to give it
  // the kind.
  GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPoints(g, {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 2}});
  GraphicSetClosed(g, 1);
  SetBrush(g, {Style({{0, 0, 0, 0, 1}})});
  GraphicAdd(root, g);
  Redraw();
  EXPECT_EQ(GraphicGetRegenMethod(g), kind);
  EXPECT_EQ(Segments(Child(g)).size(), 9u);
  // And a circle.
  GraphicRecord* c = GraphicNewEx(app, 0, GRAPHIC_KIND_ARC, nullptr, 1);
  ArcSetXYR(c, 30, 20, 0, 5);
  SetBrush(c, {Style({{0, 0, 0, 0, 1}}, "CIRCLE")});
  GraphicAdd(root, c);
  Redraw();
  EXPECT_EQ(GraphicGetRegenMethod(c), kind);
  // The circle reaches from y = 15 to 25. The lines y = 16 to 24 cross it, while those at 15 and
  // 25 would only touch it.
  EXPECT_EQ(Segments(Child(c)).size(), 9u);
}

TEST_F(EngineTest, MovedVertexIsHatchedAgain) {
  GraphicRecord* g = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 1}})});
  Regen(g);
  ASSERT_EQ(Segments(Child(g)).size(), 9u);
  // The top edge goes up to y = 20 (its first and last vertex are one).
  VertexSet(GraphicVertexAt(g, 2), 10, 20, 0);
  VertexSet(GraphicVertexAt(g, 3), 0, 20, 0);
  // The redraw regenerates graphics marked dirty, so the mark follows the last vertex change.
  GraphicSetDirty(g, 1);
  Redraw();
  // The height is now 20, so the lines are y = 1 to 19; a hatch left from before the move would
  // still show 9.
  EXPECT_EQ(Segments(Child(g)).size(), 19u);
}

TEST_F(EngineTest, CopyIsAHatchOfItsOwn) {
  GraphicRecord* g = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 1}})});
  Regen(g);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  EXPECT_EQ(GraphicGetRegenMethod(copy), kind);
  GraphicSetDirty(copy, 1);
  Regen(copy);
  // Regenerating the copy must leave it with one generated child, not a new hatch on top of one
  // brought along by the copy.
  EXPECT_EQ(Generated(copy), 1);
  EXPECT_EQ(Segments(Child(copy)).size(), 9u);
  // A shared child would tie the two graphics together, so that regenerating one changed the hatch
  // of the other.
  EXPECT_NE(Child(copy), Child(g));
}

TEST_F(EngineTest, BrushScaleChangeUndoneAndRedone) {
  GraphicRecord* g = Square(0, 0, 10, 10, {Style({{0, 0, 0, 0, 1}})});
  Redraw();
  // The change as commands record it: the changed copy added, the
  // original deleted.
  UndoEngineStartRecord(drawing, "Brush");
  GraphicRecord* changed = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(changed, nullptr);
  GraphicSetBrushScale(changed, 2);
  GraphicSetDirty(changed, 1);
  GraphicAdd(root, changed);
  UndoEngineAddGraphic(drawing, changed);
  // This only marks the original as deleted. The record stays in the tree, which is why the same
  // pointer can be expected again after the undo.
  GraphicSetNormal(g, 0);
  UndoEngineAddGraphic(drawing, g);
  UndoEngineEndRecord(drawing);
  Redraw();
  // Collects the children of the root that the walk still returns; a graphic deleted by the change
  // or by the undo must not appear among them.
  auto visible = [&] {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(root, &it, 0, 1); c; c = GraphicNext(root, &it, 0, 1)) out.push_back(c);
    return out;
  };
  ASSERT_EQ(visible(), std::vector<GraphicRecord*>{changed});
  EXPECT_EQ(Segments(Child(changed)).size(), 4u);  // lines at 2, 4, 6, 8
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  Redraw();
  ASSERT_EQ(visible(), std::vector<GraphicRecord*>{g});
  // The original shows its own 9 lines at spacing 1 again, not the 4 lines of the doubled scale.
  EXPECT_EQ(Segments(Child(g)).size(), 9u);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  Redraw();
  ASSERT_EQ(visible(), std::vector<GraphicRecord*>{changed});
  EXPECT_EQ(Segments(Child(changed)).size(), 4u);
}

TEST_F(EngineTest, HatchWizardBoundaryIsHatched) {
  GraphicRecord* target = GraphicNewEx(app, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* outer = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPoints(outer, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  GraphicRecord* inner = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  AddPoints(inner, {{3, 3}, {6, 3}, {6, 6}, {3, 6}, {3, 3}});
  HatchWizardRecord* wizard = HatchWizardNew(target, drawing, 1000);
  ASSERT_NE(wizard, nullptr);
  HatchWizardAddGraphic(wizard, outer, nullptr);
  HatchWizardAddGraphic(wizard, inner, nullptr);
  HatchWizardFinish(&wizard);
  // The sources are disposed before the hatching, so the target has to hold the boundary by itself
  // once the wizard has finished.
  GraphicDispose(&outer);
  GraphicDispose(&inner);
  // Each loop has 5 vertices, so more than 9 means that both of them arrived.
  ASSERT_GT(GraphicVertexCount(target, 0, 0xFFFF), 9);
  GraphicSetClosed(target, 1);
  SetBrush(target, {Style({{0, 0, 0, 0, 1}})});
  GraphicAdd(root, target);
  GraphicSetDirty(target, 1);
  Redraw();
  // The inner rectangle is a hole in the lines y = 4, 5, 6 (the pen-up
  // connections between the loops split some dashes, covering nothing).
  std::vector<double> covered(10, 0);
  // Lengths are summed per line, because a line may come in several pieces: the slot is the
  // rounded y, and the hole takes 6 - 3 = 3 from a length of 10.
  for (const Seg& s : Segments(Child(target))) covered[static_cast<size_t>(std::lround(s.y1))] += std::fabs(s.x2 - s.x1);
  // A hole edge lying exactly on a line counts on one side only: y = 3 is still covered in full,
  // while y = 6 is already interrupted.
  const std::vector<double> want = {0, 10, 10, 10, 7, 7, 7, 10, 10, 10};
  for (size_t y = 0; y < want.size(); ++y) EXPECT_NEAR(covered[y], want[y], 1e-9) << y;
}

TEST_F(EngineTest, ArcOfTheKindUnderSimpleHatchingFillsWithTheDeviceHatch) {
  GraphicRecord* c = Ellipse(30, 20, 5, 5, 0, {Style({{0, 0, 0, 0, 1}})});
  Regen(c);
  // The hatch child must exist with its lines, or the missing polylines below would not show that
  // drawing skipped it.
  ASSERT_EQ(Segments(Child(c)).size(), 9u);
  auto count = [&](const char* what) {
    size_t n = 0;
    for (const std::string& call : qv::gdi::WindowRecordedCalls(window)) n += call.find(what) != std::string::npos;
    return n;
  };
  qv::gdi::SetWindowRecording(window, TRUE);
  const int32_t detail = RegenMethodGetDetail(app, 0);
  // Only this bit is added to the current detail, and the saved value is put back before the
  // second redraw.
  RegenMethodSetDetail(app, 0, detail | 0x4);
  Redraw();
  // Filled with the device's hatch brush, then outlined; the hatch child
  // is not drawn.
  EXPECT_EQ(count("Ellipse"), 2u);
  EXPECT_EQ(count("Polyline"), 0u);
  RegenMethodSetDetail(app, 0, detail);
  // Without clearing, the two ellipses of the first redraw would be counted again.
  qv::gdi::ClearWindowRecordedCalls(window);
  Redraw();
  EXPECT_EQ(count("Ellipse"), 1u);
  EXPECT_GE(count("Polyline"), 1u);  // the hatch lines
  qv::gdi::SetWindowRecording(window, FALSE);
}

TEST_F(EngineTest, PictureOfTheHatchKinds) {
  Brush b;
  // Builds a brush from a style and colour; flags and angle stay 0 unless given.
  auto with = [&](int16_t style, int32_t colour, uint16_t flags = 0, float angle = 0) {
    Brush x{style};
    x.colour = colour;
    x.flags = flags;
    x.angle = angle;
    return x;
  };
  (void)b;
  const int16_t family = Style({{45, 0, 0, 0, 1}}, "FAMILY");
  const int16_t dashed = Style({{0, 0, 0, 0.5, 1, {1.5, -0.5}}}, "DASHED");
  const int16_t plain = Style({{0, 0, 0, 0, 0.8}}, "PLAIN");
  // 1000 lines across 10 units stay below both limits, so these are real lines, but at 10 pixels
  // per unit they lie 0.1 pixel apart and run together.
  const int16_t fine = Style({{0, 0, 0, 0, 0.01}}, "FINE");
  Square(2, 2, 12, 12, with(family, RGB(0, 0, 200)));
  Square(14, 2, 24, 12, with(plain, RGB(200, 0, 0), 1));
  Square(26, 2, 36, 12, with(dashed, RGB(0, 140, 0)));
  // The brush angle is passed in radians, hence the conversion from 30 degrees, and turns the
  // whole pattern.
  Square(38, 2, 48, 12, with(plain, RGB(150, 0, 150), 0, static_cast<float>(30 * M_PI / 180)));
  Square(50, 2, 58, 12, with(fine, RGB(0, 150, 150)));
  Ellipse(7, 20, 5, 5, 0, with(family, RGB(0, 0, 200)));
  Ellipse(19, 20, 6, 3, 30, with(plain, RGB(200, 100, 0)));
  // One outline runs through both squares and back to its start. Both turn the same way, so the
  // inner area is enclosed twice: counting crossings by parity makes it a hole, counting windings
  // does not.
  const std::vector<Pt> nested = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}, {0, 0}};
  auto at = [](std::vector<Pt> p, double dx, double dy) {
    for (Pt& q : p) q = {q.x + dx, q.y + dy};
    return p;
  };
  Polygon(at(nested, 26, 15), with(plain, RGB(0, 0, 0)), false);
  // Only the flags and the position differ from the polygon before, so the picture shows what
  // flags 4 does to the inner square.
  Polygon(at(nested, 38, 15), with(plain, RGB(0, 0, 0), 4), false);
  // One redraw regenerates and paints all nine shapes.
  Redraw();
  qvtest::ExpectWindowPicture(window, qvtest::ReferencePicture("hatches.png"));
}

}  // namespace
}  // namespace brushtest
