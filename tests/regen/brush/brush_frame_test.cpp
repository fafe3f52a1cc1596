// The frame of the brush kind: RegenInit, property calls handed to the
// engine's default entries, GetIDsOfNames with the method off for the
// call, and the defaults ("$INVISIBLE" pen style, solid brush).
#include <cstring>

#include "brush_fixture.h"
#include "ole/ole.h"

namespace brushtest {
namespace {

using FrameTest = BrushTest;

using InitFn = int32_t (*)(SAFEARRAY**, SAFEARRAY**);
using IdsFn = int32_t (*)(GraphicRecord*, char**, int32_t, uint32_t, int32_t*);
using GetFn = int32_t (*)(GraphicRecord*, int32_t, int32_t, VARTYPE, void*);
using SetFn = int32_t (*)(GraphicRecord*, int32_t, VARTYPE, void*);
using NameFn = int32_t (*)(GraphicRecord*, int32_t, char*, int32_t);
using TypeFn = VARTYPE (*)(GraphicRecord*, int32_t, int32_t);
using CountFn = int32_t (*)(GraphicRecord*);
using PageFn = void* (*)(GraphicRecord*, void*);
using DefaultsFn = int32_t (*)(GraphicRecord*, DrawingRecord*);

std::string Element(SAFEARRAY* a, LONG i) {
  BSTR b = nullptr;
  SafeArrayGetElement(a, &i, &b);
  std::string s = qv::ole::AnsiFromBstr(b);
  SysFreeString(b);
  return s;
}

TEST_F(FrameTest, InitNamesOneKindAndItsDescription) {
  SAFEARRAY* names = nullptr;
  SAFEARRAY* descriptions = nullptr;
  ASSERT_EQ(Export<InitFn>("RegenInit")(&names, &descriptions), 1);
  LONG lo = -1, hi = -1;
  SafeArrayGetLBound(names, 1, &lo);
  SafeArrayGetUBound(names, 1, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(Element(names, 0), "QVW25Brush");
  EXPECT_EQ(Element(descriptions, 0), "Pattern");
  SafeArrayDestroy(names);
  SafeArrayDestroy(descriptions);
  char text[64] = "";
  RegenMethodDescription(app, kind, text, sizeof text);
  EXPECT_STREQ(text, "Pattern");
}

TEST_F(FrameTest, NoPropertiesAndNoPage) {
  GraphicRecord* g = Square(0, 0, 1, 1, {});
  EXPECT_EQ(Export<CountFn>("QVW25BrushPropertyCount")(g), 0);
  EXPECT_EQ(Export<PageFn>("QVW25BrushGetPropPage")(g, nullptr), nullptr);
}

TEST_F(FrameTest, PropertyCallsGoToTheDefaultEntries) {
  GraphicRecord* g = Square(0, 0, 1, 1, {});
  GraphicRecord* plain = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, plain);
  GraphicSetPenColor(g, RGB(1, 2, 3));
  char name[] = "PenColor";
  char* names[] = {name};
  int32_t id = -7;
  ASSERT_EQ(GraphicGetIDsOfNames(plain, names, 1, 0, &id), 1);
  // Read, named and typed as the engine answers for a plain graphic.
  int32_t colour = 0;
  Export<GetFn>("QVW25BrushGetProperty")(g, id, 0, VT_I4, &colour);
  EXPECT_EQ(colour, RGB(1, 2, 3));
  char buffer[32] = "";
  char expected[32] = "";
  EXPECT_EQ(Export<NameFn>("QVW25BrushPropertyName")(g, id, buffer, sizeof buffer),
            GraphicPropertyName(plain, id, expected, sizeof expected));
  EXPECT_STREQ(buffer, expected);
  EXPECT_STREQ(buffer, "PenColor");
  EXPECT_EQ(Export<TypeFn>("QVW25BrushPropertyType")(g, id, 0), GraphicPropertyType(plain, id, 0));
  // Written.
  int32_t blue = RGB(0, 0, 255);
  EXPECT_NE(Export<SetFn>("QVW25BrushSetProperty")(g, id, VT_I4, &blue), 0);
  EXPECT_EQ(GraphicGetPenColor(g), blue);
}

TEST_F(FrameTest, GetIDsOfNamesTurnsTheMethodOffForTheCall) {
  auto ids_of = Export<IdsFn>("QVW25BrushGetIDsOfNames");
  GraphicRecord* g = Square(0, 0, 1, 1, {});
  char pen[] = "PenColor", other[] = "BrushColor", bogus[] = "NoSuchName";
  char* names[] = {pen, other, bogus};
  int32_t ids[3] = {5, 5, 5};
  EXPECT_EQ(ids_of(g, names, 3, 0, ids), 1);
  EXPECT_GT(ids[0], 0);
  EXPECT_EQ(ids[1], -1);  // only the first name is asked
  EXPECT_EQ(ids[2], -1);
  EXPECT_EQ(GraphicGetRegenMethod(g), kind);
  char* unknown[] = {bogus};
  EXPECT_EQ(ids_of(g, unknown, 1, 0, ids), 0);
  EXPECT_EQ(ids[0], -1);
  // A graphic of the dimension kind: with its method on, the engine would
  // answer the kind's own names; with it off for the call they are unknown,
  // and the method comes back as it was.
  const int32_t dim = RegenMethodFromName(app, "QVW25DimLin");
  ASSERT_NE(dim, 0);
  GraphicRecord* d = GraphicNewEx(app, dim, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, d);
  char scale[] = "$DIMSCALE";
  char* dim_names[] = {scale};
  int32_t dim_id = 0;
  ASSERT_EQ(GraphicGetIDsOfNames(d, dim_names, 1, 0, &dim_id), 1);
  EXPECT_EQ(ids_of(d, dim_names, 1, 0, ids), 0);
  EXPECT_EQ(ids[0], -1);
  EXPECT_EQ(GraphicGetRegenMethod(d), dim);
}

TEST_F(FrameTest, SetDefaultsGivesTheInvisiblePenAndTheSolidBrush) {
  auto defaults = Export<DefaultsFn>("QVW25BrushSetDefaults");
  TableRecord* pens = DrawingGetTable(drawing, "_LineStyles_");
  ASSERT_EQ(LineStyleGetID(pens, "$INVISIBLE"), 0);
  GraphicRecord* g = Square(0, 0, 1, 1, {Style({{0, 0, 0, 0, 1}})});
  ASSERT_EQ(defaults(g, drawing), 1);
  const int16_t invisible = LineStyleGetID(pens, "$INVISIBLE");
  ASSERT_GT(invisible, 0);
  EXPECT_EQ(LineStyleGetFlags(pens, invisible), 0);
  EXPECT_EQ(LineStyleGetAlignment(pens, invisible), 0);
  double items[8] = {};
  ASSERT_EQ(LineStyleGetPattern(pens, invisible, items), 2);
  EXPECT_EQ(items[0], -100);
  EXPECT_EQ(items[1], -100);
  EXPECT_EQ(GraphicGetPenStyle(g), invisible);
  EXPECT_EQ(GraphicGetBrushStyle(g), 1);
  // Made once: a second graphic takes the same style.
  GraphicRecord* again = Square(0, 0, 1, 1, {});
  ASSERT_EQ(defaults(again, drawing), 1);
  EXPECT_EQ(GraphicGetPenStyle(again), invisible);
  // Only for this kind.
  GraphicRecord* plain = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, plain);
  const int16_t pen = GraphicGetPenStyle(plain), brush = GraphicGetBrushStyle(plain);
  EXPECT_EQ(defaults(plain, drawing), 0);
  EXPECT_EQ(GraphicGetPenStyle(plain), pen);
  EXPECT_EQ(GraphicGetBrushStyle(plain), brush);
  EXPECT_EQ(defaults(g, nullptr), 0);
}

}  // namespace
}  // namespace brushtest
