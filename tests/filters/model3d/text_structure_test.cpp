// Texts (the nudges, the matrix-derived height, width and angle, the mode
// switch), insertions, blocks, groups and layers.
#include <gtest/gtest.h>

#include <cmath>

#include "model_test_support.h"

namespace {

using modeltest::Drawing;

CCommonAttr NoLayer() {
  CCommonAttr a;
  a.m_layer = "";
  return a;
}

TEST(ModelTextTest, Nudges) {
  // dx and dy are the expected shifts from the insertion point (100, 50). At the baseline the
  // shift is 0.002 of the width per character: 10 / 5 * 0.002 = 0.004 to the left, or 0.02 when
  // the text is empty. At the top it is 5 / 5 = 1 down, and the shift turns with the text, so a
  // quarter turn makes it 1 to the right.
  struct Case {
    const char* what;
    const char* text;
    int16_t justification;
    double width, height, angle;
    double dx, dy;
  } cases[] = {{"baseline by width per character", "abcde", 0, 10, 5, 0, -0.004, 0},
               {"empty text, whole width", "", 0, 10, 5, 0, -0.02, 0},
               {"top: down by a fifth of the height", "abc", 9, 10, 5, 0, 0, -1.0},
               {"top at a quarter turn", "abc", 9, 10, 5, 1.5707963267948966, 1.0, 0},
               {"no nudge", "abc", 1, 10, 5, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    CText3D t(NoLayer(), CVertex3D(100, 50, 0, 1), c.text, "", c.angle, c.height, c.width, c.justification, 7, 2);
    GraphicRecord* g = t.CreateGraphic(d.app, d.Root(), d.drawing);
    // The checks below use the graphic, so a null must end the test here.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_TEXT);
    EXPECT_EQ(GraphicGetParent(g), d.Root());
    EXPECT_EQ(GraphicGetScaleSystem(g), 0);
    VertexRecord* v = GraphicVertexAt(g, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(VertexGetX(v), 100 + c.dx, 1e-9);
    EXPECT_NEAR(VertexGetY(v), 50 + c.dy, 1e-9);
    EXPECT_EQ(GraphicGetTextMode(g), 2);
    EXPECT_EQ(GraphicGetTextStyle(g), 0) << "the record's text style 7 is carried, not applied";
  }
}

TEST(ModelTextTest, MatrixGivesHeightWidthAngleAndMode) {
  // A quarter of pi, so 2 * q is the right angle in the second row.
  const double q = 0.7853981633974483;
  struct Case {
    const char* what;
    double sx, sy, angle;
    int16_t mode;
  } cases[] = {{"identity keeps mode 1", 1, 1, 0, 1},
               {"quarter turn keeps mode 1", 1, 1, 2 * q, 1},
               {"x scaled by 2", 2, 1, 0, 2},
               {"45 degrees", 1, 1, q, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    // Height, width and angle start at 0, so the values found afterwards can only have come from
    // the matrix.
    CText3D t(NoLayer(), CVertex3D(0, 0, 0), "Hello", "", 0, 0, 0, 1, 0, 1);
    CMatrixHolder m(CVertex3D(), CVertex3D(), CVertex3D(c.sx, c.sy, 1), c.angle);
    t.SetMatrix(m.Get());
    GraphicRecord* g = t.CreateGraphic(d.app, d.Root(), d.drawing);
    ASSERT_NE(g, nullptr);
    // Mode 1 survives only where the matrix neither stretches one axis nor turns the text off the
    // right angles; otherwise the graphic gets mode 2.
    EXPECT_EQ(GraphicGetTextMode(g), c.mode);
    EXPECT_NEAR(t.m_height, c.sy, 1e-6) << "written back from the matrix";
    EXPECT_GT(t.m_width, 0.0);
    EXPECT_NEAR(t.m_angle, c.angle, 1e-6);
    EXPECT_NEAR(TextGetA(g, nullptr), c.angle, 1e-6);
    EXPECT_EQ(t.m_text_mode, 1) << "the object's own mode stays";
  }
}

TEST(ModelTextTest, AssignKeepsTheTargetsModeAndPlacement) {
  CText3D a(NoLayer(), CVertex3D(1, 2, 3, 1), "abc", "Arial", 0.5, 2, 3, 1, 4, 1);
  a.m_placement = CVertex3D(9, 9, 9);
  CText3D b;
  b.Assign(a);
  EXPECT_EQ(b.m_insertion.y, 2.0);
  EXPECT_STREQ(b.m_text, "abc");
  EXPECT_STREQ(b.m_font, "Arial");
  EXPECT_EQ(b.m_text_style, 4);
  // The source has mode 1, so the 2 found here is the target's own default.
  EXPECT_EQ(b.m_text_mode, 2);
  EXPECT_EQ(b.m_placement.x, 0.0);
  // The empty name came from the source, so the layer does belong to what is copied.
  EXPECT_STREQ(b.m_layer, "");
}

TEST(ModelInsertTest, KnownAndUnknownBlocks) {
  Drawing d;
  GraphicRecord* block_graphic = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ROOT, nullptr, 1);
  CBlock3D block(CFillAttr(), "DOOR", CVertex3D(1, 1, 0, 1));
  block.m_layer = "";
  // Null is the normal result here: the graphic goes into the drawing's block table and not under
  // the root, which is why the child count stays at 0.
  EXPECT_EQ(block.CreateGraphic(d.app, block_graphic, d.drawing), nullptr);
  TableRecord* blocks = BlocksFromDrawing(d.drawing);
  const uint16_t id = BlocksFindBlock(blocks, "DOOR");
  ASSERT_NE(id, 0);
  EXPECT_EQ(GraphicGetBrushColor(block_graphic), -5);
  EXPECT_EQ(d.Children(), 0);
  // The same name again replaces the block's graphic.
  GraphicRecord* second = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_ROOT, nullptr, 1);
  CBlock3D again(CFillAttr(), "DOOR", CVertex3D());
  again.m_layer = "";
  again.CreateGraphic(d.app, second, d.drawing);
  // The ID survives the replacement, so inserts that refer to the block by ID lead to the new
  // graphic.
  EXPECT_EQ(BlocksFindBlock(blocks, "DOOR"), id);
  EXPECT_EQ(BlockGetGraphic(blocks, id), second);

  for (const char* name : {"DOOR", "NO SUCH BLOCK"}) {
    SCOPED_TRACE(name);
    CMatrixHolder m(CVertex3D(), CVertex3D(5, 0, 0), CVertex3D(1, 1, 1), 0.0);
    CFillAttr f;
    f.m_layer = "";
    CInsert3D insert(f, name, m);
    GraphicRecord* g = insert.CreateGraphic(d.app, d.Root(), d.drawing);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_INSERT);
    EXPECT_EQ(GraphicGetParent(g), d.Root());
    // An unknown name is no failure: the insert is still made, with block ID 0.
    EXPECT_EQ(InsertGetBlockID(g), std::string(name) == "DOOR" ? id : 0);
  }
}

TEST(ModelGroupTest, MembersUnderOneTransformedGraphic) {
  Drawing d;
  CGroup3D group;
  group.m_layer = "";
  auto* line = new CPolyLine3D;
  line->m_layer = "";
  line->AddVertex(new CVertex3D(0, 0, 0));
  line->AddVertex(new CVertex3D(1, 0, 0));
  // The line and its vertices are made with new and never deleted by this test once they are
  // handed over.
  group.AddMember(line);
  CMatrixHolder m(CVertex3D(), CVertex3D(10, 0, 0), CVertex3D(1, 1, 1), 0.0);
  group.SetMatrix(m.Get());
  GraphicRecord* g = group.CreateGraphic(d.app, d.Root(), d.drawing);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
  // Has to hold before the first child is fetched and dumped.
  ASSERT_EQ(GraphicCount(g, 0, -1), 1);
  uintptr_t it = 0;
  GraphicRecord* child = GraphicFirst(g, &it, 0, -1);
  // The group's offset of 10 is already in the member's vertices: x 0 and 1 become 10 and 11.
  EXPECT_EQ(modeltest::DumpVertices(child), "10,0,0+ 11,0,0+");

  CGroup3D empty;
  empty.m_layer = "";
  GraphicRecord* e = empty.CreateGraphic(d.app, d.Root(), d.drawing);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(GraphicCount(e, 0, -1), 0);
  // Both groups count, the empty one included, while the line sits under its group and not under
  // the root.
  EXPECT_EQ(d.Children(), 2);
}

TEST(ModelLayerTest, MakesOrUpdatesTheLayer) {
  Drawing d;
  CCommonAttr a(6, "", 0.0, "HIDDEN PARTS", 2, 0, 0, 0);
  CLayer3D layer(a);
  // A layer is an entry in the drawing and not a graphic, so null is returned and the root gains
  // no child.
  EXPECT_EQ(layer.CreateGraphic(d.app, d.Root(), d.drawing), nullptr);
  const uint16_t id = LayerGetID(d.drawing, "HIDDEN PARTS");
  ASSERT_NE(id, 0);
  EXPECT_EQ(LayerGetVisible(d.drawing, id), 0);
  EXPECT_EQ(d.Children(), 0);
  CLayer3D other;
  other.Assign(layer);
  EXPECT_STREQ(other.m_layer, "0") << "Assign copies nothing";
  // The source was built with other attributes, so the layer name and pen colour found here are
  // the target's defaults.
  EXPECT_EQ(other.m_pen_color, -2);
}

}  // namespace
