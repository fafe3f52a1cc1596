// Reading and writing graphic properties: reads as text, names written as
// values, the scale-system range, the read-only id, text properties by
// kind, the properties kept in the graphic record, user ids and holders,
// and regen-method ids with their templates.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "property_fixture.h"

namespace {

using namespace proptest;

class PropertyAccessTest : public PropertyTest {
 protected:
  void SetUp() override {
    PropertyTest::SetUp();
    dashed_ = LineStyleNew(LineStyleGetHandle(drawing_), "DASHED", 0, 0, 0, nullptr);
    hatch_ = BrushStyleNew(BrushStyleGetHandle(drawing_), "CROSS", 0);
    walls_ = LayerNew(drawing_, "WALLS", 1, 0, 0, 0, 0, 1);
    tree_ = TableEntryNew(DrawingGetPropertyTrees(drawing_), "Doors", 0);
    ASSERT_GT(dashed_, 0);
    ASSERT_GT(hatch_, 0);
    ASSERT_NE(walls_, 0);
    ASSERT_NE(tree_, 0);
  }
  void TearDown() override {
    TableEntryDelete(DrawingGetPropertyTrees(drawing_), tree_);
    PropertyTest::TearDown();
  }

  // Reads the property as text into a VARIANT; the text of a BSTR, or
  // "<vt>" for other types.
  static std::string Text(GraphicRecord* g, int32_t id) {
    VARIANT v;
    VariantInit(&v);
    if (!GraphicGetPropertyEx(g, id, 1, VT_VARIANT, &v)) return "<none>";
    std::string out = v.vt == VT_BSTR ? qv::ole::AnsiFromBstr(v.bstrVal) : "<" + std::to_string(v.vt) + ">";
    VariantClear(&v);
    return out;
  }
  static uint16_t StoredUI2(GraphicRecord* g, int32_t id) {
    VARIANT v = Stored(g, id);
    uint16_t out = v.uiVal;
    VariantClear(&v);
    return out;
  }
  static void Put(GraphicRecord* g, int32_t id, uint16_t value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UI2;
    v.uiVal = value;
    FakeStyleSet(g, id, &v);
  }

  int16_t dashed_ = 0;
  int16_t hatch_ = 0;
  uint16_t walls_ = 0;
  uint16_t tree_ = 0;
};

TEST_F(PropertyAccessTest, ReadsAsText) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  GraphicRecord* param = Add(GRAPHIC_KIND_VERTEX, twelve_);
  Put(g, PROPERTY_PEN_STYLE, static_cast<uint16_t>(dashed_));
  Put(g, PROPERTY_BRUSH_STYLE, static_cast<uint16_t>(hatch_));
  Put(g, PROPERTY_LAYER, walls_);
  Put(param, PROPERTY_STYLE_TREE, tree_);
  Put(param, PROPERTY_PEN_STYLE, 0xFFFE);  // -2
  struct Case {
    GraphicRecord* g;
    int32_t id;
    const char* text;
  } cases[] = {
      {g, PROPERTY_PEN_STYLE, "DASHED"},
      {g, PROPERTY_BRUSH_STYLE, "CROSS"},
      {g, PROPERTY_LAYER, "WALLS"},
      {g, PROPERTY_STYLE_TREE, "None"},       // tree 0
      {g, PROPERTY_REGEN_METHOD, "Internal"},  // method 0
      {param, PROPERTY_STYLE_TREE, "Doors"},
      {param, PROPERTY_PEN_STYLE, "BYLAYER"},
      {param, PROPERTY_REGEN_METHOD, "Twelve"},
      {param, PROPERTY_BRUSH_STYLE, "None"},
      {g, PROPERTY_PEN_COLOR, "<19>"},  // numbers stay numbers
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.g, c.id), c.text) << c.id;
  // Without the flag the id is read, converted to the wanted type.
  int32_t id = 0;
  ASSERT_EQ(GraphicGetPropertyEx(g, PROPERTY_PEN_STYLE, 0, VT_I4, &id), 1);
  EXPECT_EQ(id, dashed_);
  BSTR name = nullptr;
  ASSERT_EQ(GraphicGetPropertyEx(g, PROPERTY_LAYER, 1, VT_BSTR, &name), 1);
  EXPECT_EQ(qv::ole::AnsiFromBstr(name), "WALLS");
  SysFreeString(name);
  int32_t method = -1;
  ASSERT_EQ(GraphicGetPropertyEx(param, PROPERTY_REGEN_METHOD, 0, VT_I4, &method), 1);
  EXPECT_EQ(method, twelve_);
}

TEST_F(PropertyAccessTest, NamesWrittenAsValues) {
  struct Case {
    int32_t id;
    const char* name;
    int32_t stored;  // -1: unchanged
  } cases[] = {
      {PROPERTY_PEN_STYLE, "DASHED", dashed_},
      {PROPERTY_PEN_STYLE, "BYBLOCK", 0xFFFD},
      {PROPERTY_PEN_STYLE, "UNDEFINED", 0},
      {PROPERTY_PEN_STYLE, "dashed", dashed_},  // entry names by the table's rule
      {PROPERTY_PEN_STYLE, "bylayer", -1},      // special names exactly
      {PROPERTY_PEN_STYLE, "LONGDASH", -1},
      {PROPERTY_BRUSH_STYLE, "CROSS", hatch_},
      {PROPERTY_BRUSH_STYLE, "None", 0},
      {PROPERTY_BRUSH_STYLE, "DOTS", -1},
      {PROPERTY_LAYER, "WALLS", walls_},
      {PROPERTY_LAYER, "ROOF", -1},
      {PROPERTY_STYLE_TREE, "Doors", tree_},
      {PROPERTY_STYLE_TREE, "Windows", -1},
      {PROPERTY_STYLE_TREE, "None", 0},
  };
  for (const Case& c : cases) {
    for (bool as_variant : {false, true}) {
      GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
      Put(g, c.id, 77);
      BSTR text = qv::ole::AnsiBstr(c.name);
      VARIANT v;
      VariantInit(&v);
      v.vt = VT_BSTR;
      v.bstrVal = text;
      int32_t done = as_variant ? GraphicSetProperty(g, c.id, VT_VARIANT, &v)
                                : GraphicSetProperty(g, c.id, VT_BSTR, &text);
      EXPECT_NE(done, 0) << c.name;
      EXPECT_EQ(StoredUI2(g, c.id), c.stored < 0 ? 77 : c.stored) << c.name << (as_variant ? " in a VARIANT" : "");
      EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN, 0u) << c.name;
      VariantClear(&v);
    }
  }
  // RegenMethod accepts a name and keeps the method.
  GraphicRecord* param = Add(GRAPHIC_KIND_VERTEX, twelve_);
  BSTR internal = qv::ole::AnsiBstr("Internal");
  EXPECT_NE(GraphicSetProperty(param, PROPERTY_REGEN_METHOD, VT_BSTR, &internal), 0);
  EXPECT_EQ(param->regen_id, twelve_);
  // A property without a name form refuses text, and a graphic outside a
  // drawing knows no names.
  EXPECT_EQ(GraphicSetProperty(param, PROPERTY_PEN_COLOR, VT_BSTR, &internal), 0);
  SysFreeString(internal);
  GraphicRecord* loose = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  BSTR dashed = qv::ole::AnsiBstr("DASHED");
  EXPECT_NE(GraphicSetProperty(loose, PROPERTY_PEN_STYLE, VT_BSTR, &dashed), 0);
  EXPECT_EQ(StoredUI2(loose, PROPERTY_PEN_STYLE), 0);
  EXPECT_EQ(StyleValues().count({loose, PROPERTY_PEN_STYLE}), 0u);
  SysFreeString(dashed);
  GraphicDispose(&loose);
}

TEST_F(PropertyAccessTest, ScaleSystemRange) {
  struct Case {
    int32_t value;
    bool done;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {64, false}, {127, false},
               {128, true}, {0xFE, true}, {0xFF, true}, {256, false}};
  for (const Case& c : cases) {
    GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
    int32_t value = c.value;
    EXPECT_EQ(GraphicSetProperty(g, PROPERTY_SCALE_SYSTEM, VT_I4, &value) != 0, c.done) << c.value;
    VARIANT v = Stored(g, PROPERTY_SCALE_SYSTEM);
    EXPECT_EQ(v.vt, VT_UI1);
    EXPECT_EQ(v.bVal, c.done ? c.value : 0) << c.value;
  }
  // The marker of another type becomes the scale system's marker.
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  uint16_t marker = 0xFFFF;
  EXPECT_NE(GraphicSetProperty(g, PROPERTY_SCALE_SYSTEM, VT_UI2, &marker), 0);
  EXPECT_EQ(Stored(g, PROPERTY_SCALE_SYSTEM).bVal, 0xFF);
}

TEST_F(PropertyAccessTest, DatabaseIdIsReadOnly) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  GraphicSetDirty(g, 0);
  int32_t was = GraphicGetID(g);
  ASSERT_NE(was, 0);
  int32_t other = was + 10;
  EXPECT_NE(GraphicSetProperty(g, PROPERTY_DATABASE_ID, VT_I4, &other), 0);
  EXPECT_EQ(GraphicGetID(g), was);
  EXPECT_EQ(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN, 0u);
  int32_t read = 0;
  ASSERT_EQ(GraphicGetPropertyEx(g, PROPERTY_DATABASE_ID, 0, VT_I4, &read), 1);
  EXPECT_EQ(read, was);
}

TEST_F(PropertyAccessTest, TextPropertiesBelongToTextAndToRegenGraphics) {
  GraphicRecord* arc = Add(GRAPHIC_KIND_ARC);
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  GraphicRecord* param = Add(GRAPHIC_KIND_VERTEX, twelve_);
  GraphicRecord* text = Add(GRAPHIC_KIND_TEXT);
  double size = 2.5;
  for (GraphicRecord* g : {arc, line, param, text}) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = 9.0;
    FakeStyleSet(g, PROPERTY_TEXT_SIZE, &v);
  }
  for (GraphicRecord* g : {arc, line, param, text})
    EXPECT_NE(GraphicSetProperty(g, PROPERTY_TEXT_SIZE, VT_R8, &size), 0);
  struct Case {
    GraphicRecord* g;
    double read;
  } cases[] = {{arc, 0.0}, {line, 0.0}, {param, 2.5}, {text, 2.5}};
  for (const Case& c : cases) {
    double read = -1;
    ASSERT_EQ(GraphicGetPropertyEx(c.g, PROPERTY_TEXT_SIZE, 0, VT_R8, &read), 1);
    EXPECT_EQ(read, c.read) << int(c.g->kind);
  }
  // The arc kept what it had.
  EXPECT_EQ(Stored(arc, PROPERTY_TEXT_SIZE).dblVal, 9.0);
}

TEST_F(PropertyAccessTest, PropertiesOfTheGraphicRecord) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  auto read_i4 = [&](int32_t id) {
    int32_t v = -99;
    GraphicGetPropertyEx(g, id, 0, VT_I4, &v);
    return v;
  };
  EXPECT_EQ(read_i4(PROPERTY_KIND), GRAPHIC_KIND_VERTEX);
  g->text_flags = 0x0103;
  EXPECT_EQ(read_i4(PROPERTY_CLOSED), 1);
  g->text_flags = 0x0102;
  EXPECT_EQ(read_i4(PROPERTY_CLOSED), 0);
  // Kind, Closed and RegenMethod are accepted and change nothing.
  int16_t two = 2;
  for (int32_t id : {PROPERTY_KIND, PROPERTY_CLOSED, PROPERTY_REGEN_METHOD})
    EXPECT_NE(GraphicSetProperty(g, id, VT_I2, &two), 0) << id;
  EXPECT_EQ(g->kind, GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(g->regen_id, 0);
  // Selected goes through the selection; LimitVertices is flag 0x40.
  int16_t on = 1, off = 0;
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_SELECTED, VT_I2, &on), 0);
  EXPECT_EQ(GraphicGetSelected(g), 1);
  EXPECT_EQ(read_i4(PROPERTY_SELECTED), 1);
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_SELECTED, VT_I2, &off), 0);
  EXPECT_EQ(GraphicGetSelected(g), 0);
  int32_t limit = 1;
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_LIMIT_VERTICES, VT_I4, &limit), 0);
  EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_KIND_FLAG, 0u);
  EXPECT_EQ(read_i4(PROPERTY_LIMIT_VERTICES), 1);
  limit = 0;
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_LIMIT_VERTICES, VT_I4, &limit), 0);
  EXPECT_EQ(prGraphicGetFlags(g) & GRAPHIC_KIND_FLAG, 0u);
  limit = 0x10000;  // out of the I2 range
  EXPECT_EQ(GraphicSetProperty(g, PROPERTY_LIMIT_VERTICES, VT_I4, &limit), 0);
}

TEST_F(PropertyAccessTest, WritesConvertToTheRowType) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  int16_t minus_two = -2;
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_PEN_COLOR, VT_I2, &minus_two), 0);
  VARIANT colour = Stored(g, PROPERTY_PEN_COLOR);
  EXPECT_EQ(colour.vt, VT_UI4);
  EXPECT_EQ(colour.ulVal, 0xFFFFFFFEu);  // sign-extended
  // A VARIANT goes through the automation rules.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = qv::ole::WideBstrFromAnsi("0.75");
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_PEN_WIDTH, VT_VARIANT, &v), 0);
  EXPECT_EQ(Stored(g, PROPERTY_PEN_WIDTH).dblVal, 0.75);
  VariantClear(&v);
  // A failed conversion fails the call and stores nothing.
  double minus_one = -1.0;
  int before = StyleSets();
  EXPECT_EQ(GraphicSetProperty(g, PROPERTY_HATCH_CROSS, VT_R8, &minus_one), 0);
  EXPECT_EQ(StyleSets(), before);
  // Reads answer the low byte of the two-bit fields.
  Put(g, PROPERTY_HATCH_CROSS, 0x0102);
  uint16_t cross = 0;
  ASSERT_EQ(GraphicGetPropertyEx(g, PROPERTY_HATCH_CROSS, 0, VT_UI2, &cross), 1);
  EXPECT_EQ(cross, 2);
  // A read that does not convert writes nothing.
  Put(g, PROPERTY_PEN_ALIGNMENT, 300);
  uint8_t byte = 9;
  EXPECT_EQ(GraphicGetPropertyEx(g, PROPERTY_PEN_ALIGNMENT, 0, VT_UI1, &byte), 1);
  EXPECT_EQ(byte, 44);  // 300's low byte
  Put(g, PROPERTY_BRUSH_STYLE, 300);
  EXPECT_EQ(GraphicGetPropertyEx(g, PROPERTY_BRUSH_STYLE, 0, VT_UI1, &byte), 0);
  EXPECT_EQ(byte, 44);
  // The info string takes text as it is.
  BSTR info = qv::ole::AnsiBstr("Door \xB0");
  ASSERT_NE(GraphicSetProperty(g, PROPERTY_INFO, VT_BSTR, &info), 0);
  SysFreeString(info);
  BSTR back = nullptr;
  ASSERT_EQ(GraphicGetPropertyEx(g, PROPERTY_INFO, 0, VT_BSTR, &back), 1);
  EXPECT_EQ(qv::ole::AnsiFromBstr(back), "Door \xB0");
  SysFreeString(back);
}

TEST_F(PropertyAccessTest, UserIdsAndHolders) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX);
  AddUserLong(g, 0x40000001, "Cost", 5);
  double cost = 7.9;
  ASSERT_NE(GraphicSetProperty(g, 0x40000001, VT_R8, &cost), 0);
  int16_t read = 0;
  ASSERT_EQ(GraphicGetPropertyEx(g, 0x40000001, 0, VT_I2, &read), 1);
  EXPECT_EQ(read, 7);  // kept as the property's own type, a long
  EXPECT_EQ(GraphicSetProperty(g, 0x40000002, VT_R8, &cost), 0);  // no such property
  EXPECT_EQ(GraphicGetPropertyEx(g, 0x40000002, 0, VT_I2, &read), 0);
  // A holder keeps built-in ids in its user sets.
  GraphicRecord* holder = Add(GRAPHIC_KIND_VERTEX);
  holder->header.flags |= GRAPHIC_PROPERTY_HOLDER;
  AddUserLong(holder, PROPERTY_PEN_COLOR, "PenColor", 3);
  int32_t colour = 4;
  ASSERT_NE(GraphicSetProperty(holder, PROPERTY_PEN_COLOR, VT_I4, &colour), 0);
  EXPECT_EQ(FindUser(holder, PROPERTY_PEN_COLOR)->value.lVal, 4);
  EXPECT_EQ(StyleValues().count({holder, PROPERTY_PEN_COLOR}), 0u);
  EXPECT_EQ(GraphicSetProperty(holder, PROPERTY_PEN_WIDTH, VT_I4, &colour), 0);
}

TEST_F(PropertyAccessTest, RegenMethodIds) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX, twelve_);
  GraphicRecord* plain = Add(GRAPHIC_KIND_VERTEX);
  int32_t rise = TwelveBase() + 1;
  int32_t value = 12;
  GraphicSetDirty(g, 0);
  ASSERT_NE(GraphicSetProperty(g, rise, VT_I4, &value), 0);
  EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN, 0u);
  double read = 0;
  GraphicGetPropertyEx(g, rise, 0, VT_R8, &read);
  EXPECT_EQ(read, 12.0);
  // Without a method these ids have nothing.
  EXPECT_EQ(GraphicSetProperty(plain, rise, VT_I4, &value), 0);
  EXPECT_EQ(GraphicGetPropertyEx(plain, rise, 0, VT_R8, &read), 0);
  EXPECT_EQ(GraphicSetProperty(plain, 0, VT_I4, &value), 0);
}

TEST_F(PropertyAccessTest, RegenPropertiesOfAGovernedGraphicFollowTheTemplate) {
  // A tree whose group holds a template of the same method.
  GraphicRecord* group = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicRecord* tmpl = GraphicNewEx(app_, twelve_, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(group, tmpl);
  TableEntrySetData(DrawingGetPropertyTrees(drawing_), tree_, reinterpret_cast<intptr_t>(group));
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX, twelve_);
  Trees()[g] = tree_;
  int32_t rise = TwelveBase() + 1;
  TwelveValues()[{tmpl, rise}] = 5;
  // The template's value is stored as it is.
  int32_t value = 5;
  ASSERT_NE(GraphicSetProperty(g, rise, VT_I4, &value), 0);
  EXPECT_EQ(value, 5);
  EXPECT_EQ((TwelveValues()[{g, rise}]), 5);
  // Another value becomes the marker, in the caller's buffer too.
  value = 6;
  ASSERT_NE(GraphicSetProperty(g, rise, VT_I4, &value), 0);
  EXPECT_EQ(value, static_cast<int32_t>(0x80000000));
  EXPECT_EQ((TwelveValues()[{g, rise}]), static_cast<int32_t>(0x80000000));
  // Reading it gives the template's value.
  int32_t read = 0;
  GraphicGetPropertyEx(g, rise, 0, VT_I4, &read);
  EXPECT_EQ(read, 5);
  // A VARIANT has no marker and passes unchanged.
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 6;
  ASSERT_NE(GraphicSetProperty(g, rise, VT_VARIANT, &v), 0);
  EXPECT_EQ(v.lVal, 6);
  EXPECT_EQ((TwelveValues()[{g, rise}]), 6);
  // An ungoverned graphic stores any value.
  Trees().erase(g);
  value = 8;
  ASSERT_NE(GraphicSetProperty(g, rise, VT_I4, &value), 0);
  EXPECT_EQ(value, 8);
  TableEntrySetData(DrawingGetPropertyTrees(drawing_), tree_, 0);
  GraphicDispose(&group);
}

}  // namespace
