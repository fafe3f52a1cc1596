// Points through the engine: bound by the regen scan, regenerated when
// drawn, measured or copied; a copy keeping its block; a type change undone
// and redone; points taking size and type from the drawing; the fill drawn
// in the pen colour; and the picture of the five markers at two sizes.
#include <cstdlib>

#include "gdi/headless.h"
#include "support/picture.h"
#include "point_fixture.h"

namespace pttest {
namespace {

using qvtest::View;

TEST_F(PointTest, RegeneratedWhenMeasuredCopiedAndDrawn) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    GraphicRecord* g = NewPoint(P{10, 10});
    SetUint(g, kTypeId, 2);
    SetReal(g, kSizeId, 2);
    ASSERT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    ASSERT_EQ(MarkerOf(g), nullptr);
    GraphicRecord* copy = nullptr;
    if (how == 0) {
      float box[6] = {};
      ExtentsGetBounds(GraphicGetExtentsSel(g, 0), box);
      EXPECT_FLOAT_EQ(box[0], 9);  // the square's extents
      EXPECT_FLOAT_EQ(box[3], 11);
    } else if (how == 1) {
      // An exploding copy takes the generated marker.
      copy = GraphicCopyScaled(g, nullptr, 0, GRAPHIC_COPY_VERTICES, 1, 0);
      ASSERT_NE(copy, nullptr);
      ASSERT_EQ(GraphicCount(copy, 0, 1), 1);
      uintptr_t it = 0;
      EXPECT_EQ(Vertices(GraphicFirst(copy, &it, 0, 1)).size(), 5u);
    } else {
      View v(drawing, 80, 60);
      DrawingRedraw(drawing, v.view, nullptr, 1);
    }
    EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
    EXPECT_EQ(Vertices(MarkerOf(g)).size(), 5u);
    if (copy) GraphicDispose(&copy);
    GraphicDispose(&g);
  }
}

TEST_F(PointTest, ACopyKeepsItsBlockAndDrawsTheSameMarker) {
  GraphicRecord* g = Marker({3, 4}, 1, 1.5);
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(copy, nullptr);
  GraphicAdd(root, copy);
  EXPECT_EQ(GraphicGetRegenMethod(copy), method);
  ASSERT_EQ(DataChildren(copy).size(), 1u);
  EXPECT_EQ(BytesOf(DataChildren(copy)[0]), BytesOf(DataChildren(g)[0]));
  Regen(copy);
  ASSERT_EQ(Generated(copy), 1);
  const std::vector<V> a = Vertices(MarkerOf(g)), b = Vertices(MarkerOf(copy));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_DOUBLE_EQ(a[i].x, b[i].x);
    EXPECT_DOUBLE_EQ(a[i].y, b[i].y);
  }
}

TEST_F(PointTest, ATypeChangeIsUndoneAndRedone) {
  GraphicRecord* g = Marker({5, 5}, 4, 1);
  // A command changes a graphic by replacing it with a changed copy.
  ASSERT_NE(UndoEngineStartRecord(drawing, "Type"), 0);
  GraphicRecord* changed = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
  ASSERT_NE(changed, nullptr);
  GraphicAdd(root, changed);
  SetUint(changed, kTypeId, 3);
  UndoEngineAddGraphic(drawing, changed);
  GraphicSetNormal(g, 0);
  UndoEngineAddGraphic(drawing, g);
  UndoEngineEndRecord(drawing);
  auto visible_kind = [&] {
    int32_t kind = -1;
    int shown = 0;
    for (GraphicRecord* x : {g, changed})
      if (prGraphicGetFlags(x) & GRAPHIC_NORMAL) {
        ++shown;
        GraphicGetExtentsSel(x, 0);  // regenerates
        kind = GraphicGetKind(MarkerOf(x));
        EXPECT_EQ(Uint(x, kTypeId), kind == GRAPHIC_KIND_ARC ? 4u : 3u);
      }
    EXPECT_EQ(shown, 1);
    return kind;
  };
  EXPECT_EQ(visible_kind(), GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_EQ(visible_kind(), GRAPHIC_KIND_ARC);
  ASSERT_EQ(UndoEngineRedo(drawing), 1);
  EXPECT_EQ(visible_kind(), GRAPHIC_KIND_VERTEX);
  UndoEngineClear(drawing);
}

TEST_F(PointTest, NewPointsTakeSizeAndTypeFromTheDrawing) {
  TableSetNumericVar(vars, 20649, 4);
  TableSetIntVar(vars, 20648, 2);
  GraphicRecord* g = NewPoint(P{10, 10});
  float box[6] = {};
  ExtentsGetBounds(GraphicGetExtentsSel(g, 0), box);  // regenerated: block made on the way
  EXPECT_FLOAT_EQ(box[0], 8);
  EXPECT_FLOAT_EQ(box[3], 12);
  EXPECT_EQ(Vertices(MarkerOf(g)).size(), 5u);
  // A point made in a new drawing is a dot of a quarter.
  DrawingRecord* fresh = AppDrawingNewEx(app, 0, nullptr, nullptr);
  GraphicRecord* r2 = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  DrawingSetGraphic(fresh, r2);
  GraphicRecord* dot = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(r2, dot);
  EXPECT_DOUBLE_EQ(Real(dot, kSizeId), 0.25);
  EXPECT_EQ(Uint(dot, kTypeId), 0u);
  DrawingDispose(&fresh);
}

// The window's pixel at world (x, y) of a 400 by 300 view over 40 by 30.
uint32_t PixelAt(const std::vector<uint32_t>& px, int32_t w, int32_t h, double x, double y) {
  const int32_t col = static_cast<int32_t>(x * 10), row = h - 1 - static_cast<int32_t>(y * 10);
  return px[static_cast<size_t>(row) * w + col] & 0xFFFFFF;
}

TEST_F(PointTest, TheFillIsDrawnInThePenColour) {
  const int32_t blue = RGB(0, 0, 200);
  Marker({10, 15}, 1, 6, blue);
  Marker({20, 15}, 2, 6, blue);
  Marker({30, 15}, 4, 6, blue);
  Marker({10, 5}, 3, 6, blue);
  View v(drawing, 400, 300);
  DrawingRedraw(drawing, v.view, nullptr, 1);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(v.window, &w, &h);
  ASSERT_EQ(w, 400);
  const uint32_t background = PixelAt(px, w, h, 0.5, 29.5);
  const uint32_t inside = PixelAt(px, w, h, 10, 15);
  EXPECT_NE(inside, background);
  EXPECT_NE(inside, 0u);  // not the default black: the pen's blue
  // Inside the square and the circle: the same colour; inside the cross's
  // quarters: the background.
  EXPECT_EQ(PixelAt(px, w, h, 21.5, 16.5), inside);
  EXPECT_EQ(PixelAt(px, w, h, 31.5, 16.5), inside);
  EXPECT_EQ(PixelAt(px, w, h, 11.5, 6.5), background);
  // The cross's arms are drawn in the pen colour too.
  bool arm = false;
  for (double y = 4.8; y <= 5.2; y += 0.05) arm = arm || PixelAt(px, w, h, 12, y) == inside;
  EXPECT_TRUE(arm);
}

TEST_F(PointTest, ThePictureOfTheFiveMarkersAtTwoSizes) {
  const int32_t colours[5] = {RGB(0, 0, 0), RGB(200, 0, 0), RGB(0, 120, 0), RGB(0, 0, 200), RGB(160, 0, 160)};
  for (uint32_t type = 0; type < 5; ++type) {
    const double x = 4 + 8 * type;
    Marker({x, 20}, type, 5, colours[type]);
    Marker({x, 8}, type, 2, colours[type]);
  }
  View v(drawing, 400, 300);
  DrawingRedraw(drawing, v.view, nullptr, 1);
  qvtest::ExpectWindowPicture(v.window, qvtest::ReferencePicture("point_markers.png"));
}

}  // namespace
}  // namespace pttest
