// Viewports and graphic extents: pens measured in device units widen a
// graphic's box by their width converted through the viewport, and a
// graphic's box maps to a device rectangle.
#include <gtest/gtest.h>

#include "core/heap_internal.h"
#include "gdi/headless.h"
#include "modlx40.h"

namespace {

class ViewportExtentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = qv::engine::heap::LiveBlocks();
    app_ = AppNewEx(nullptr, nullptr, "", nullptr, "Drafting", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = DrawingNewEx(nullptr, nullptr);
    root_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing_, root_);
    dc_ = qv::gdi::CreateRecordingDC(200, 100);
  }
  void TearDown() override {
    DeleteDC(dc_);
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
  }

  // A viewport on the recording DC with the given pixels per world unit.
  Viewport* NewView(double pixels_per_unit) {
    Viewport* v = ViewportNewEx();
    RECT r{0, 0, 200, 100};
    ViewportSetRect(v, &r);
    ViewportSetExtentsEx(v, 0, 0, 0, 200 / pixels_per_unit, 100 / pixels_per_unit, 0, 0);
    ViewportSetGDIStuff(v, nullptr, dc_, MM_TEXT, 1);
    return v;
  }

  // A line from (1, 1) to (3, 2) under the root with a pen of the width and
  // scale system.
  GraphicRecord* NewLine(float width, uint8_t system) {
    GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    VertexRecord* v = VertexNewEx(1, 1, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, 3, 2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    GraphicSetPen(g, PenSetAttributes(0, nullptr, &width, nullptr, nullptr, &system));
    GraphicAdd(root_, g);
    return g;
  }

  int64_t live_ = 0;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
  HDC dc_ = nullptr;
};

TEST_F(ViewportExtentsTest, DevicePensWidenThroughTheActiveViewport) {
  GraphicRecord* line = NewLine(0.5f, 2);  // half an inch on the device
  // Without a viewport nothing converts the width.
  Extents* box = GraphicGetExtentsSel(line, 0);
  EXPECT_DOUBLE_EQ(ExtentsGetX1(box), 1);
  EXPECT_DOUBLE_EQ(ExtentsGetY2(box), 2);

  // The active viewport: 10 pixels per unit at 96 dpi, a quarter inch is
  // 24 pixels, 2.4 units.
  Viewport* active = NewView(10);
  DrawingViewportAdd(drawing_, active);
  DrawingSetActiveViewport(drawing_, active);
  ExtentsSetDirty(reinterpret_cast<Extents*>(line), 1);
  box = GraphicGetExtentsSel(line, 0);
  EXPECT_NEAR(ExtentsGetX1(box), 1 - 2.4, 1e-5);
  EXPECT_NEAR(ExtentsGetX2(box), 3 + 2.4, 1e-5);
  EXPECT_NEAR(ExtentsGetY1(box), 1 - 2.4, 1e-5);
  EXPECT_EQ(ViewportGetAttachCount(active), 0);

  // A viewport given to the recomputation wins: 20 pixels per unit.
  Viewport* other = NewView(20);
  ExtentsRegenSelEx(line, 1, 0, other, nullptr, nullptr);
  EXPECT_NEAR(ExtentsGetX1(reinterpret_cast<Extents*>(line)), 1 - 1.2, 1e-5);

  ViewportDispose(&other);
  ViewportDispose(&active);
}

TEST_F(ViewportExtentsTest, GraphicToDeviceRectangle) {
  GraphicRecord* line = NewLine(0, 0);
  Viewport* v = NewView(10);
  RECT r{};
  EXPECT_EQ(ViewportGraphicToLP(v, line, nullptr, &r), 1);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 90);
  EXPECT_EQ(r.right, 31);
  EXPECT_EQ(r.bottom, 81);

  VertexRecord* by = VertexNewEx(5, 0, 0);
  Matrix* m = MatrixOffsetEx(nullptr, by);
  EXPECT_EQ(ViewportGraphicToLP(v, line, m, &r), 1);
  EXPECT_EQ(r.left, 60);
  EXPECT_EQ(r.right, 81);
  MatrixDispose(&m);
  VertexDispose(&by);

  // No extents: 0.
  GraphicRecord* empty = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  EXPECT_EQ(ViewportGraphicToLP(v, empty, nullptr, &r), 0);
  GraphicDispose(&empty);
  ViewportDispose(&v);
}

}  // namespace
