// The built-in property table and the lookups by id and by name: names,
// types and alternatives, ids of names by graphic kind, the read-only and
// built-in tests, the count and the map, and the regen methods' default
// entry table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app.h"
#include "plugins/user_property_set.h"
#include "property_fixture.h"

namespace {

using namespace proptest;

struct RowCase {
  int32_t id;
  const char* name;
  VARTYPE type;
  VARTYPE alternative;
};
const RowCase kRows[] = {
    {1, "PenColor", VT_UI4, VT_UI4},
    {2, "PenWidth", VT_R8, VT_R8},
    {3, "PenScale", VT_R8, VT_R8},
    {4, "PenStyle", VT_UI2, VT_BSTR},
    {5, "BrushColor", VT_UI4, VT_UI4},
    {6, "BrushScale", VT_R8, VT_R8},
    {7, "BrushAngle", VT_R8, VT_R8},
    {8, "BrushStyle", VT_UI2, VT_BSTR},
    {9, "TextStyle", VT_UI2, VT_UI2},
    {10, "ScaleSystem", VT_UI1, VT_UI1},
    {11, "Layer", VT_UI2, VT_BSTR},
    {12, "Info", VT_BSTR, VT_BSTR},
    {13, "TextFont", VT_BSTR, VT_BSTR},
    {14, "TextFormat", VT_UI2, VT_UI2},
    {15, "TextSize", VT_R8, VT_R8},
    {16, "HatchCross", VT_UI2, VT_UI2},
    {17, "BrushDrawMode", VT_UI2, VT_UI2},
    {18, "PenAlignment", VT_UI2, VT_UI2},
    {19, "StyleTree", VT_UI2, VT_BSTR},
    {20, "HatchOriginMode", VT_UI2, VT_UI2},
    {21, "HatchOriginOffsetX", VT_R8, VT_R8},
    {22, "HatchOriginOffsetY", VT_R8, VT_R8},
    {23, "TextMode", VT_UI2, VT_UI2},
    {24, "TextObliquity", VT_R8, VT_R8},
    {25, "DatabaseID", VT_I4, VT_I4},
    {26, "Kind", VT_I4, VT_I4},
    {27, "Closed", VT_I2, VT_I2},
    {28, "Selected", VT_I2, VT_I2},
    {29, "RegenMethod", VT_I4, VT_BSTR},
    {30, "LimitVertices", VT_I2, VT_I4},
};

std::string Name(GraphicRecord* g, int32_t id, int32_t size = 64) {
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1), 'x');
  int32_t n = GraphicPropertyName(g, id, buffer.data(), size);
  return size > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

TEST_F(PropertyTest, TheBuiltInTable) {
  for (const RowCase& r : kRows) {
    EXPECT_EQ(Name(nullptr, r.id), r.name) << r.id;
    EXPECT_EQ(GraphicPropertyType(nullptr, r.id, 0), r.type) << r.id;
    EXPECT_EQ(GraphicPropertyType(nullptr, r.id, 1), r.alternative) << r.id;
    EXPECT_EQ(GraphicIsReadOnlyProperty(nullptr, r.id), r.id == 25 ? 1 : 0) << r.id;
  }
  // Names are truncated to size - 1.
  EXPECT_EQ(Name(nullptr, 1, 4), "Pen");
  EXPECT_EQ(GraphicPropertyName(nullptr, 1, nullptr, 0), 0);
  // Ids beyond the table without a regen method have neither name nor type.
  EXPECT_EQ(Name(nullptr, 0), "");
  EXPECT_EQ(Name(nullptr, 31), "");
  EXPECT_EQ(GraphicPropertyType(nullptr, 0, 0), VT_EMPTY);
  EXPECT_EQ(GraphicPropertyType(nullptr, 31, 0), VT_EMPTY);
}

TEST_F(PropertyTest, BuiltInIdsLieBelowTheUserIds) {
  for (int32_t id : {0, 1, 30, 31, 0x3FFFFFFF}) EXPECT_EQ(GraphicIsBuiltInProperty(nullptr, id), 1) << id;
  for (int32_t id : {0x40000000, 0x7FFFFFFF, -1}) EXPECT_EQ(GraphicIsBuiltInProperty(nullptr, id), 0) << id;
}

TEST_F(PropertyTest, IdsOfNamesByKind) {
  GraphicRecord* arc = Add(GRAPHIC_KIND_ARC);
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  GraphicRecord* param = Add(GRAPHIC_KIND_VERTEX, twelve_);
  GraphicRecord* data = Add(GRAPHIC_KIND_DATA);
  GraphicRecord* holder = Add(GRAPHIC_KIND_VERTEX);
  holder->header.flags |= GRAPHIC_PROPERTY_HOLDER;
  AddUserLong(arc, 0x40000001, "Cost", 5);
  AddUserLong(holder, PROPERTY_PEN_COLOR, "PenColor", 2);
  struct Case {
    GraphicRecord* g;
    const char* name;
    int32_t result;
    int32_t id;
  } cases[] = {
      {arc, "pencolor", 1, 1},              // ignoring case
      {arc, "TextSize", 0, -1},             // not valid for arcs
      {line, "TextSize", 0, -1},            // only with a regen method
      {param, "TextSize", 1, 15},
      {param, "Rise", 1, TwelveBase() + 1},  // the regen method's own
      {line, "Rise", 0, -1},
      {data, "PenColor", 0, -1},
      {data, "Kind", 1, 26},
      {nullptr, "TextFont", 1, 13},         // a null graphic: every row
      {arc, "Cost", 1, 0x40000001},         // the user property sets
      {arc, "Price", 0, -1},
      {holder, "PenColor", 1, 1},           // a holder: only its user sets
      {holder, "Layer", 0, -1},
  };
  for (const Case& c : cases) {
    char* names[3] = {const_cast<char*>(c.name), const_cast<char*>("Layer"), const_cast<char*>("Kind")};
    int32_t ids[3] = {7, 7, 7};
    EXPECT_EQ(GraphicGetIDsOfNames(c.g, names, 3, 0x400, ids), c.result) << c.name;
    EXPECT_EQ(ids[0], c.id) << c.name;
    EXPECT_EQ(ids[1], -1) << c.name;  // only the first name is looked up
    EXPECT_EQ(ids[2], -1) << c.name;
  }
  // Kinds of 19 and above count as valid for every row.
  GraphicRecord* later = Add(GRAPHIC_KIND_VERTEX);
  later->kind = 19;
  char* text_font[1] = {const_cast<char*>("TextFont")};
  int32_t id = 0;
  EXPECT_EQ(GraphicGetIDsOfNames(later, text_font, 1, 0x400, &id), 1);
  EXPECT_EQ(id, 13);
  later->kind = GRAPHIC_KIND_VERTEX;
}

TEST_F(PropertyTest, TypesOfTheThreeRanges) {
  GraphicRecord* param = Add(GRAPHIC_KIND_VERTEX, twelve_);
  GraphicRecord* line = Add(GRAPHIC_KIND_VERTEX);
  AddUserLong(line, 0x40000003, "Cost", 5);
  EXPECT_EQ(GraphicPropertyType(param, TwelveBase() + 2, 0), VT_I4);
  EXPECT_EQ(GraphicPropertyType(param, TwelveBase() + 2, 1), VT_BSTR);
  EXPECT_EQ(GraphicPropertyType(line, TwelveBase() + 2, 0), VT_EMPTY);
  EXPECT_EQ(GraphicPropertyType(line, 0x40000003, 0), VT_I4);
  EXPECT_EQ(GraphicPropertyType(line, 0x40000004, 0), VT_EMPTY);
  // A holder answers from its user sets for every id.
  line->header.flags |= GRAPHIC_PROPERTY_HOLDER;
  EXPECT_EQ(GraphicPropertyType(line, PROPERTY_PEN_COLOR, 0), VT_EMPTY);
  line->header.flags &= ~static_cast<uint32_t>(GRAPHIC_PROPERTY_HOLDER);
}

TEST_F(PropertyTest, CountAndMapOfAGraphicWithARegenMethodAndUserProperties) {
  GraphicRecord* g = Add(GRAPHIC_KIND_VERTEX, twelve_);
  // The engine's own user property sets, with the map's counter moved on
  // by one.
  props::SetUserPropertySeams(props::CustomPropertySeams());
  app_->next_property_id = 0x40000001;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 5;
  ASSERT_EQ(GraphicAddProperty(g, "Cost", &v), 0x40000001);
  v.lVal = 6;
  ASSERT_EQ(GraphicAddProperty(g, "Part", &v), 0x40000002);
  ASSERT_EQ(GraphicPropertyCount(g), 44);
  std::vector<int32_t> expect;
  for (int32_t id = 1; id <= 30; ++id) expect.push_back(id);
  for (int32_t i = 1; i <= 12; ++i) expect.push_back(TwelveBase() + i);
  expect.push_back(0x40000001);
  expect.push_back(0x40000002);
  std::vector<int32_t> ids(44, -5);
  EXPECT_EQ(GraphicPropertyMap(g, ids.data()), 44);
  EXPECT_EQ(ids, expect);
  // A kind that delivers more ids than it declares is cut at its count.
  TwelveDelivers() = 15;
  std::vector<int32_t> cut(44 + 1, -5);
  EXPECT_EQ(GraphicPropertyMap(g, cut.data()), 44);
  EXPECT_EQ(std::vector<int32_t>(cut.begin(), cut.begin() + 44), expect);
  EXPECT_EQ(cut[44], -5);
  // One that delivers fewer leaves zeros at the end.
  TwelveDelivers() = 10;
  std::vector<int32_t> fewer(44, -5);
  EXPECT_EQ(GraphicPropertyMap(g, fewer.data()), 44);
  std::vector<int32_t> expect_fewer(expect.begin(), expect.begin() + 40);
  expect_fewer.insert(expect_fewer.end(), {0x40000001, 0x40000002, 0, 0});
  EXPECT_EQ(fewer, expect_fewer);
  // Names of the three ranges.
  EXPECT_EQ(Name(g, 2), "PenWidth");
  EXPECT_EQ(Name(g, TwelveBase() + 1), "Rise");
  EXPECT_EQ(Name(g, 0x40000002), "Part");
  EXPECT_EQ(Name(g, 0x40000009), "");
}

TEST_F(PropertyTest, CountAndMapOfOtherGraphics) {
  GraphicRecord* plain = Add(GRAPHIC_KIND_ARC);
  EXPECT_EQ(GraphicPropertyCount(plain), 30);
  std::vector<int32_t> ids(30);
  EXPECT_EQ(GraphicPropertyMap(plain, ids.data()), 30);
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids.back(), 30);
  // A holder has its user properties only.
  GraphicRecord* holder = Add(GRAPHIC_KIND_VERTEX);
  holder->header.flags |= GRAPHIC_PROPERTY_HOLDER;
  AddUserLong(holder, PROPERTY_PEN_COLOR, "PenColor", 2);
  AddUserLong(holder, TwelveBase() + 3, "P3", 0);
  EXPECT_EQ(GraphicPropertyCount(holder), 2);
  int32_t held[2] = {};
  EXPECT_EQ(GraphicPropertyMap(holder, held), 2);
  EXPECT_EQ(held[0], PROPERTY_PEN_COLOR);
  EXPECT_EQ(held[1], TwelveBase() + 3);
  EXPECT_EQ(Name(holder, PROPERTY_PEN_COLOR), "PenColor");
  EXPECT_EQ(Name(holder, 2), "");  // not in its set
}

TEST_F(PropertyTest, TheDefaultEntryTableHoldsTheEngineProperties) {
  void** table = GraphicGetVtbl(nullptr);
  ASSERT_EQ(table, regen::DefaultEntryTable());
  const std::pair<int, void*> slots[] = {
      {REGEN_SLOT_GETIDSOFNAMES, reinterpret_cast<void*>(&GraphicGetIDsOfNames)},
      {REGEN_SLOT_GETPROPERTY, reinterpret_cast<void*>(&GraphicGetPropertyEx)},
      {REGEN_SLOT_SETPROPERTY, reinterpret_cast<void*>(&GraphicSetProperty)},
      {REGEN_SLOT_PROPERTYCOUNT, reinterpret_cast<void*>(&GraphicPropertyCount)},
      {REGEN_SLOT_PROPERTYMAP, reinterpret_cast<void*>(&GraphicPropertyMap)},
      {REGEN_SLOT_PROPERTYNAME, reinterpret_cast<void*>(&GraphicPropertyName)},
      {REGEN_SLOT_PROPERTYTYPE, reinterpret_cast<void*>(&GraphicPropertyType)},
  };
  for (const auto& [slot, fn] : slots) EXPECT_EQ(table[slot], fn) << slot;
  for (int slot : {REGEN_SLOT_REGEN, REGEN_SLOT_GETPROPPAGE, REGEN_SLOT_ONCOPYGRAPHIC})
    EXPECT_EQ(table[slot], nullptr) << slot;
  // A plug-in calling the count slot for a graphic gets the engine's count.
  GraphicRecord* g = Add(GRAPHIC_KIND_ARC);
  EXPECT_EQ(reinterpret_cast<RegenPropertyCountProc>(table[REGEN_SLOT_PROPERTYCOUNT])(g), 30);
}

}  // namespace
