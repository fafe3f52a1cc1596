// Built-in properties over the graphic styles' own accessors: reads as
// text, names written as values, the scale-system range, text and info
// strings, the brush origin offset, and the regen-method properties of
// style trees.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "property_fixture.h"

namespace {

using namespace proptest;

class PropertyStylesTest : public PropertyTest {
 protected:
  void SetUp() override {
    PropertyTest::SetUp();
    props::InstallPropertySeams();  // the real accessors again
    InstallFakeUserSets();
    // Line style, brush style and layer are entered under the names the tests write and read as
    // text.
    dashed_ = LineStyleNew(LineStyleGetHandle(drawing_), "DASHED", 0, 0, 0, nullptr);
    hatch_ = BrushStyleNew(BrushStyleGetHandle(drawing_), "CROSS", 0);
    walls_ = LayerNew(drawing_, "WALLS", 1, 0, 0, 0, 0, 1);
    // The group is never added to the drawing's root, so this fixture has to dispose of it itself.
    // The template hangs beneath it and goes with it.
    group_ = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    template_ = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
    GraphicAdd(group_, template_);
    // The table entry refers to the group by address, and its id is what GraphicSetStyleTree
    // takes.
    tree_ = TableEntryNew(DrawingGetPropertyTrees(drawing_), "Doors", reinterpret_cast<intptr_t>(group_));
    ASSERT_NE(tree_, 0);
  }
  void TearDown() override {
    // The entry goes before the group it points to, and both before the base TearDown, which frees
    // the drawing with its tables and then counts the blocks.
    TableEntryDelete(DrawingGetPropertyTrees(drawing_), tree_);
    GraphicDispose(&group_);
    PropertyTest::TearDown();
  }

  static std::string Text(GraphicRecord* g, int32_t id) {
    BSTR b = nullptr;
    // Alternative 1 asks for the text form. The marker text keeps a failed read apart from a
    // property whose text is empty.
    if (!GraphicGetPropertyEx(g, id, 1, VT_BSTR, &b)) return "<none>";
    std::string out = qv::ole::AnsiFromBstr(b);
    SysFreeString(b);
    return out;
  }
  static int32_t SetName(GraphicRecord* g, int32_t id, const char* name) {
    BSTR b = qv::ole::AnsiBstr(name);
    // The setter takes the address of the BSTR, as the getter does. The string stays the caller's
    // and is freed whatever the result.
    int32_t done = GraphicSetProperty(g, id, VT_BSTR, &b);
    SysFreeString(b);
    return done;
  }

  int16_t dashed_ = 0;
  int16_t hatch_ = 0;
  uint16_t walls_ = 0;
  uint16_t tree_ = 0;
  GraphicRecord* group_ = nullptr;
  GraphicRecord* template_ = nullptr;
};

TEST_F(PropertyStylesTest, ReadsAsText) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  GraphicSetPenStyle(g, dashed_);
  GraphicSetBrushStyle(g, hatch_);
  GraphicSetLayer(g, static_cast<int16_t>(walls_));
  EXPECT_EQ(Text(g, PROPERTY_PEN_STYLE), "DASHED");
  EXPECT_EQ(Text(g, PROPERTY_BRUSH_STYLE), "CROSS");
  EXPECT_EQ(Text(g, PROPERTY_LAYER), "WALLS");
  // Nothing was set for these two: no style tree reads as None, and a graphic without a regen
  // method as Internal.
  EXPECT_EQ(Text(g, PROPERTY_STYLE_TREE), "None");
  EXPECT_EQ(Text(g, PROPERTY_REGEN_METHOD), "Internal");
  uint16_t id = 0;
  // The same property with alternative 0 gives the style's id in place of its name.
  ASSERT_EQ(GraphicGetPropertyEx(g, PROPERTY_PEN_STYLE, 0, VT_UI2, &id), 1);
  EXPECT_EQ(id, dashed_);
}

TEST_F(PropertyStylesTest, NamesWrittenAsValues) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  EXPECT_NE(SetName(g, PROPERTY_PEN_STYLE, "DASHED"), 0);
  EXPECT_EQ(GraphicGetPenStyle(g), dashed_);
  // An unknown name is not an error: the call reports success and the earlier style stays. The
  // brush style, layer and style tree below follow the same rule.
  EXPECT_NE(SetName(g, PROPERTY_PEN_STYLE, "LONGDASH"), 0);  // not in the drawing
  EXPECT_EQ(GraphicGetPenStyle(g), dashed_);
  EXPECT_NE(SetName(g, PROPERTY_BRUSH_STYLE, "CROSS"), 0);
  EXPECT_EQ(GraphicGetBrushStyle(g), hatch_);
  EXPECT_NE(SetName(g, PROPERTY_BRUSH_STYLE, "DOTS"), 0);
  EXPECT_EQ(GraphicGetBrushStyle(g), hatch_);
  EXPECT_NE(SetName(g, PROPERTY_LAYER, "WALLS"), 0);
  EXPECT_EQ(GraphicGetLayer(g), static_cast<int16_t>(walls_));
  EXPECT_NE(SetName(g, PROPERTY_LAYER, "ROOF"), 0);
  EXPECT_EQ(GraphicGetLayer(g), static_cast<int16_t>(walls_));
  // A style tree given by name is applied: the graphic takes the
  // template's values and keeps no tree link.
  GraphicSetPenColor(template_, 5);
  int32_t colour = GraphicGetPenColor(g);
  // If the graphic already had colour 5, applying the tree would prove nothing.
  ASSERT_NE(colour, 5);
  // No tree of this name is in the table, so the colour must not move.
  EXPECT_NE(SetName(g, PROPERTY_STYLE_TREE, "Windows"), 0);
  EXPECT_EQ(GraphicGetPenColor(g), colour);
  EXPECT_NE(SetName(g, PROPERTY_STYLE_TREE, "Doors"), 0);
  EXPECT_EQ(GraphicGetPenColor(g), 5);
  // Zero although a tree was just applied: writing the name copies values once and does not tie
  // the graphic to later changes of the tree.
  EXPECT_EQ(GraphicGetStyleTreeOnly(g), 0);
}

TEST_F(PropertyStylesTest, ScaleSystemThreeFailsAndTheMarkerIsStored) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  uint8_t one = 1, three = 3, marker = 0xFF;
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_SCALE_SYSTEM, VT_UI1, &one), 0);
  EXPECT_EQ(GraphicGetScaleSystem(g), 1);
  // The refused write must leave the 1 stored before it, not a partial or default value.
  EXPECT_EQ(GraphicSetProperty(g, PROPERTY_SCALE_SYSTEM, VT_UI1, &three), 0);
  EXPECT_EQ(GraphicGetScaleSystem(g), 1);
  // 0xFF lies above the refused 3 but is accepted, so the range check can't be a plain upper
  // limit.
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_SCALE_SYSTEM, VT_UI1, &marker), 0);
  EXPECT_EQ(GraphicGetScaleSystem(g), 0xFF);
  uint8_t read = 0;
  ASSERT_EQ(GraphicGetPropertyEx(g, PROPERTY_SCALE_SYSTEM, 0, VT_UI1, &read), 1);
  EXPECT_EQ(read, 0xFF);
}

TEST_F(PropertyStylesTest, TextsAndNumbers) {
  GraphicRecord* text = Add(GRAPHIC_KIND_TEXT);
  GraphicRecord* arc = Add(GRAPHIC_KIND_ARC);
  // The byte 0xB0 is outside ASCII, so the text must survive the way to wide characters and back
  // unchanged.
  BSTR info = qv::ole::AnsiBstr("Door \xB0 1");
  ASSERT_NE(GraphicSetProperty(arc, PROPERTY_INFO, VT_BSTR, &info), 0);
  SysFreeString(info);
  EXPECT_EQ(Text(arc, PROPERTY_INFO), "Door \xB0 1");
  double size = 2.5;
  ASSERT_NE(GraphicSetProperty(text, PROPERTY_TEXT_SIZE, VT_R8, &size), 0);
  // An arc has no text size, yet the write succeeds; the read below then gives 0 and not 2.5.
  ASSERT_NE(GraphicSetProperty(arc, PROPERTY_TEXT_SIZE, VT_R8, &size), 0);
  double read = -1;
  ASSERT_EQ(GraphicGetPropertyEx(text, PROPERTY_TEXT_SIZE, 0, VT_R8, &read), 1);
  EXPECT_NEAR(read, 2.5, 1e-6);
  ASSERT_EQ(GraphicGetPropertyEx(arc, PROPERTY_TEXT_SIZE, 0, VT_R8, &read), 1);
  EXPECT_EQ(read, 0.0);
  uint32_t colour = 0x00FF00;
  ASSERT_NE(GraphicSetProperty(arc, PROPERTY_PEN_COLOR, VT_UI4, &colour), 0);
  EXPECT_EQ(GraphicGetPenColor(arc), 0x00FF00);
  // The origin offset's coordinates are written one at a time.
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  // Both are read back only after both writes, so setting Y must not reset the X written before
  // it.
  double x = 3, y = 4;
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_HATCH_ORIGIN_OFFSET_X, VT_R8, &x), 0);
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_HATCH_ORIGIN_OFFSET_Y, VT_R8, &y), 0);
  double rx = 0, ry = 0;
  GraphicGetPropertyEx(g, PROPERTY_HATCH_ORIGIN_OFFSET_X, 0, VT_R8, &rx);
  GraphicGetPropertyEx(g, PROPERTY_HATCH_ORIGIN_OFFSET_Y, 0, VT_R8, &ry);
  EXPECT_EQ(rx, 3.0);
  EXPECT_EQ(ry, 4.0);
}

TEST_F(PropertyStylesTest, AppliedStyleTreesResetAndCopyRegenProperties) {
  // The tree's template of the regen method holds Rise 5; the graphic's
  // own properties are reset to their markers and those left unset are
  // copied from that template.
  GraphicRecord* method_template = GraphicNewEx(app_, twelve_, GRAPHIC_KIND_VERTEX, nullptr, 1);
  GraphicAdd(group_, method_template);
  int32_t rise = TwelveBase() + 1, second = TwelveBase() + 2;
  // Written straight into the kind's store, past its SetProperty, so the starting values don't
  // depend on the code under test.
  TwelveValues()[{method_template, rise}] = 5;
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX, twelve_);
  TwelveValues()[{g, rise}] = 9;
  TwelveValues()[{g, second}] = 7;
  // Rise goes from 9 to the marker and then to the template's 5. The second property goes from 7
  // to the marker and stays there, because the template has no value to copy.
  GraphicSetStyleTree(g, tree_);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ((TwelveValues()[{g, rise}]), 5);
  EXPECT_EQ((TwelveValues()[{g, second}]), static_cast<int32_t>(0x80000000));  // the template has none
}

}  // namespace
