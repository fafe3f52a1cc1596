// Block insertions drawn by the redraw: the block through the insertion's
// matrix (folded into the mapping, or applied to the points when turned),
// nested insertions, view insertions whose frame is drawn first and whose
// view box cuts what the block shows, and blocks that insert themselves.
#include "draw_fixture.h"

namespace qv::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr uint32_t kBlack = 0x000000u;

class BlockDrawTest : public DrawTest {
 protected:
  // The pixels of a full redraw of the drawing into a fresh 200 x 200 view.
  std::vector<uint32_t> Redraw(Viewport** out = nullptr) {
    Viewport* v = NewView();
    DrawingRedraw(drawing_, v, nullptr, 1);
    if (out) *out = v;
    return gdi::CopyPixels(v->dc, &width_, &height_);
  }
  // The pixel under the world point (10 pixels a unit, y up).
  uint32_t At(const std::vector<uint32_t>& px, double x, double y) const {
    const int col = static_cast<int>(std::lround(x * 10));
    const int row = static_cast<int>(std::lround(200 - y * 10));
    return px[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(col)];
  }
  // A closed 2 x 2 square with its lower left corner at (x, y), not in
  // the drawing.
  GraphicRecord* Square2(double x, double y) {
    return NewPolyline({{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}, {x, y}}, 0, {}, false);
  }
  int32_t width_ = 0, height_ = 0;
};

TEST_F(BlockDrawTest, ASquareInABlockInsertedScaledByTwoIsDrawn) {
  struct Case {
    const char* what;
    double x, y, scale, degrees;
    Pt inked[2];  // points on the drawn outline
    Pt clear[2];  // points where the unscaled or unturned outline would be
  };
  const Case cases[] = {
      // Folded into the viewport mapping: the square spans (5, 5) to (9, 9).
      {"scaled", 5, 5, 2, 0, {{9, 7}, {7, 9}}, {{7, 6}, {6, 7}}},
      // Turned a quarter: the points are mapped, the square spans (1, 5) to (5, 9).
      {"scaled and turned", 5, 5, 2, 90, {{1, 7}, {3, 9}}, {{7, 6}, {4, 7}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const uint16_t id = NewBlock(k.what, {Square2(0, 0)});
    GraphicRecord* insert = NewInsert(id, k.x, k.y, k.scale, k.degrees);
    const std::vector<uint32_t> px = Redraw();
    for (const Pt& p : k.inked) EXPECT_EQ(At(px, p.first, p.second), kBlack) << p.first << "," << p.second;
    for (const Pt& p : k.clear) EXPECT_EQ(At(px, p.first, p.second), kWhite) << p.first << "," << p.second;
    GraphicDelete(root_, insert);
    GraphicDispose(&insert);
  }
}

TEST_F(BlockDrawTest, TheBasePointMovesToTheInsertionPoint) {
  const Pt base{1, 1};
  const uint16_t id = NewBlock("MOVED", {Square2(1, 1)}, &base);
  NewInsert(id, 10, 10);
  const std::vector<uint32_t> px = Redraw();
  EXPECT_EQ(At(px, 10, 11), kBlack);
  EXPECT_EQ(At(px, 12, 11), kBlack);
  EXPECT_EQ(At(px, 1, 2), kWhite);  // nothing at the block's own place
}

TEST_F(BlockDrawTest, NestedInsertionsMultiplyTheirMatrices) {
  const uint16_t inner = NewBlock("INNER", {Square2(0, 0)});
  GraphicRecord* holder = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  const uint16_t outer = NewBlock("OUTER", {holder});
  NewInsert(inner, 2, 0, 1, 0, holder);
  // OUTER at (4, 4) turned a quarter: INNER's square spans (2, 6) to (4, 8).
  Viewport* v = nullptr;
  NewInsert(outer, 4, 4, 1, 90);
  const Extents before = *ViewportGetExtents(NewView());
  const std::vector<uint32_t> px = Redraw(&v);
  EXPECT_EQ(At(px, 2, 7), kBlack);
  EXPECT_EQ(At(px, 4, 7), kBlack);
  EXPECT_EQ(At(px, 3, 8), kBlack);
  EXPECT_EQ(At(px, 3, 7), kWhite);
  const Extents after = *ViewportGetExtents(v);
  EXPECT_EQ(after.header.x1, before.header.x1);
  EXPECT_EQ(after.header.x2, before.header.x2);
  EXPECT_EQ(after.header.y2, before.header.y2);
}

TEST_F(BlockDrawTest, AViewInsertionDrawsItsFrameAndCutsTheBlockToItsView) {
  // The block: a long line across the view at y = 6 and a square far right.
  const uint16_t id = NewBlock("PLAN", {NewPolyline({{0, 6}, {20, 6}}, 0, {}, false), Square2(15, 10)});
  GraphicRecord* insert = NewInsert(id, 0, 0);
  // Its view frame: the box (2, 2) to (10, 10).
  GraphicAdd(insert, NewPolyline({{2, 2}, {10, 2}, {10, 10}, {2, 10}, {2, 2}}, 0, {}, false));
  InsertSetFlags(insert, INSERT_VIEW);
  Viewport* v = nullptr;
  const Extents before = *ViewportGetExtents(NewView());
  std::vector<uint32_t> px = Redraw(&v);
  EXPECT_EQ(At(px, 6, 2), kBlack);   // the frame
  EXPECT_EQ(At(px, 10, 8), kBlack);
  EXPECT_EQ(At(px, 6, 6), kBlack);   // the line inside the view
  EXPECT_EQ(At(px, 14, 6), kWhite);  // and cut at its edge
  EXPECT_EQ(At(px, 17, 10), kWhite);  // the square lies outside the view
  const Extents after = *ViewportGetExtents(v);
  EXPECT_EQ(after.header.x1, before.header.x1);
  EXPECT_EQ(after.header.x2, before.header.x2);
  EXPECT_EQ(after.header.y1, before.header.y1);
  EXPECT_EQ(after.header.y2, before.header.y2);
  // Without the view flag the whole block is drawn (and the frame is not).
  InsertSetFlags(insert, 0);
  GraphicSetExtentsDirty(insert, 1);
  px = Redraw();
  EXPECT_EQ(At(px, 14, 6), kBlack);
  EXPECT_EQ(At(px, 17, 10), kBlack);
  EXPECT_EQ(At(px, 6, 2), kWhite);
}

TEST_F(BlockDrawTest, AViewOutsideTheWindowDrawsNothingOfTheBlock) {
  const uint16_t id = NewBlock("PLAN", {NewPolyline({{0, 6}, {20, 6}}, 0, {}, false)});
  GraphicRecord* insert = NewInsert(id, 0, 0);
  GraphicAdd(insert, NewPolyline({{30, 30}, {40, 30}, {40, 40}, {30, 40}, {30, 30}}, 0, {}, false));
  InsertSetFlags(insert, INSERT_VIEW);
  const std::vector<uint32_t> px = Redraw();
  EXPECT_EQ(At(px, 6, 6), kWhite);
}

// A block that inserts itself, first or last among its children, or
// through a second block: the redraw draws each block once and ends.
TEST_F(BlockDrawTest, ABlockThatInsertsItselfIsDrawnOnce) {
  enum Shape { kSelfFirst, kSelfLast, kThroughB };
  struct Case {
    Shape shape;
    const char* a;
    const char* b;
  };
  const Case cases[] = {{kSelfFirst, "A1", nullptr}, {kSelfLast, "A2", nullptr}, {kThroughB, "A3", "B3"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a);
    GraphicRecord* a = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    const uint16_t a_id = BlocksAddBlock(BlocksFromDrawing(drawing_), k.a, a);
    if (k.shape == kSelfFirst) NewInsert(a_id, 0, 0, 1, 0, a);
    GraphicAdd(a, Square2(0, 0));
    if (k.shape == kSelfLast) NewInsert(a_id, 0, 0, 1, 0, a);
    if (k.shape == kThroughB) {
      GraphicRecord* b = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      const uint16_t b_id = BlocksAddBlock(BlocksFromDrawing(drawing_), k.b, b);
      NewInsert(a_id, 0, 0, 1, 0, b);
      GraphicAdd(b, Square2(0, 0));
      NewInsert(b_id, 10, 0, 1, 0, a);
    }
    GraphicRecord* insert = NewInsert(a_id, 5, 5);
    Viewport* v = nullptr;
    const std::vector<uint32_t> px = Redraw(&v);
    EXPECT_EQ(At(px, 7, 6), kBlack);
    EXPECT_EQ(At(px, 6, 6), kWhite);
    if (k.shape == kThroughB) {
      EXPECT_EQ(At(px, 17, 6), kBlack);
    }
    GraphicDrawEx2(insert, nullptr, v, 1, 1);
    GraphicDelete(root_, insert);
    GraphicDispose(&insert);
  }
}

}  // namespace
}  // namespace qv::test
