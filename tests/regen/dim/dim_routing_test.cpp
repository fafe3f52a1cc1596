// Which ids and names a dimension kind answers itself and which go to the
// engine's default table; property names, types and counts; GetPropPage
// and the common steps of a regeneration.
#include "dim_fixture.h"

namespace dimtest {
namespace {

TEST_F(DimTest, OwnNamesInAnyCaseGetTheKindsIds) {
  auto ids_of = Export<RegenGetIDsOfNamesProc>("QVW25DimLinGetIDsOfNames");
  ASSERT_NE(ids_of, nullptr);
  GraphicRecord* g = NewDim();
  GraphicRecord* other = NewDim(2);
  const char* n[] = {"$dimasz", "$DIMAUN", "explodescale"};
  for (GraphicRecord* graphic : {g, other, static_cast<GraphicRecord*>(nullptr)}) {
    int32_t ids[3] = {0, 0, 0};
    EXPECT_EQ(ids_of(graphic, const_cast<char**>(n), 3, 0, ids), 1);
    EXPECT_EQ(ids[0], Id(2));
    EXPECT_EQ(ids[1], Id(39));
    EXPECT_EQ(ids[2], Id(38));
  }
}

TEST_F(DimTest, OtherNamesGoToTheDefaultTableAndTheFirstFailureEndsTheWalk) {
  auto ids_of = Export<RegenGetIDsOfNamesProc>("QVW25DimLinGetIDsOfNames");
  GraphicRecord* g = NewDim();
  {
    const char* n[] = {"PenWidth", "Layer"};
    int32_t ids[2] = {0, 0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 2, 0, ids), 1);
    EXPECT_EQ(ids[0], PROPERTY_PEN_WIDTH);
    EXPECT_EQ(ids[1], PROPERTY_LAYER);
  }
  {
    const char* n[] = {"$DIMGAP", "NoSuchName", "$DIMTXT"};
    int32_t ids[3] = {0, 0, 0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 3, 0, ids), 0);
    EXPECT_EQ(ids[0], Id(12));
    EXPECT_EQ(ids[1], -1);
    EXPECT_EQ(ids[2], -1);
  }
  EXPECT_EQ(ids_of(g, nullptr, 0, 0, nullptr), 1);
  // The engine's own lookup of a foreign-kind graphic comes into that kind.
  char* name = const_cast<char*>("$DIMTXT");
  int32_t id = 0;
  EXPECT_EQ(GraphicGetIDsOfNames(NewDim(3), &name, 1, 0, &id), 1);
  EXPECT_EQ(id, Id(31, 3));
}

TEST_F(DimTest, PenColorIsTheKindsIdCalledDirectlyAndTheBuiltInIdThroughTheEngine) {
  auto ids_of = Export<RegenGetIDsOfNamesProc>("QVW25DimLinGetIDsOfNames");
  GraphicRecord* g = NewDim();
  char* name = const_cast<char*>("PenColor");
  int32_t id = 0;
  EXPECT_EQ(ids_of(g, &name, 1, 0, &id), 1);
  EXPECT_EQ(id, Id(37));
  EXPECT_EQ(GraphicGetIDsOfNames(g, &name, 1, 0, &id), 1);
  EXPECT_EQ(id, PROPERTY_PEN_COLOR);
}

TEST_F(DimTest, OwnIdsCountOnlyForAGraphicOfTheExportsKind) {
  auto get = Export<RegenGetPropertyProc>("QVW25DimLinGetProperty");
  GraphicRecord* lin = NewDim(0);
  GraphicRecord* ang = NewDim(1);
  SetReal(ang, 2, 0.6, 1);
  SetReal(lin, 2, 0.4, 0);
  double v = -1;
  // An angular dimension's id through the linear kind's export: the engine
  // answers it from the angular kind.
  EXPECT_EQ(get(ang, Id(2, 1), 0, VT_R8, &v), 1);
  EXPECT_DOUBLE_EQ(v, 0.6);
  // The linear kind's id on an angular dimension is nobody's.
  v = -1;
  EXPECT_EQ(get(ang, Id(2, 0), 0, VT_R8, &v), 0);
  EXPECT_EQ(v, -1);
  // Built-in properties come from the engine.
  GraphicSetPenWidth(lin, 0.25);
  EXPECT_EQ(get(lin, PROPERTY_PEN_WIDTH, 0, VT_R8, &v), 1);
  EXPECT_DOUBLE_EQ(v, 0.25);
  auto set = Export<RegenSetPropertyProc>("QVW25DimLinSetProperty");
  double w = 0.5;
  EXPECT_NE(set(lin, PROPERTY_PEN_WIDTH, VT_R8, &w), 0);
  EXPECT_DOUBLE_EQ(GraphicGetPenWidth(lin), 0.5);
}

TEST_F(DimTest, PropertyNamesTypesAndCount) {
  auto name = Export<RegenPropertyNameProc>("QVW25DimLinPropertyName");
  auto type = Export<RegenPropertyTypeProc>("QVW25DimLinPropertyType");
  auto count = Export<RegenPropertyCountProc>("QVW25DimLinPropertyCount");
  GraphicRecord* g = NewDim();
  EXPECT_EQ(count(nullptr), 39);
  char buffer[16];
  EXPECT_EQ(name(g, Id(13), buffer, 5), 4);
  EXPECT_STREQ(buffer, "$DIM");
  EXPECT_EQ(name(g, Id(13), buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "$DIMSCALE");
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(name(g, Id(13), buffer, 0), 0);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(name(g, Id(13), nullptr, 5), 0);
  EXPECT_EQ(name(g, PROPERTY_LAYER, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "Layer");
  EXPECT_EQ(type(g, Id(2), 0), VT_R8);
  EXPECT_EQ(type(g, Id(1), 0), VT_UI2);
  EXPECT_EQ(type(g, Id(37), 0), VT_UI4);
  EXPECT_EQ(type(g, PROPERTY_LAYER, 1), VT_BSTR);
  // Through the engine, by name.
  for (const LayoutRow& r : kLayout) {
    char text[32] = "";
    GraphicPropertyName(g, Id(r.number), text, sizeof text);
    EXPECT_STREQ(text, r.name);
    EXPECT_EQ(GraphicPropertyType(g, Id(r.number), 0), r.type);
  }
}

TEST_F(DimTest, GetPropPageSetsTheKindAndAddsNoPageYet) {
  auto page = Export<RegenGetPropPageProc>("QVW25DimDatGetPropPage");
  GraphicRecord* g = NewDim(0);
  int sheet = 0;
  EXPECT_EQ(page(g, &sheet), nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(g), method[4]);
  GraphicRecord* loose = NewDim(0, false);
  EXPECT_EQ(page(loose, &sheet), nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(loose), method[0]);
  GraphicDispose(&loose);
}

// The linear kind and the leader make their children from four vertices
// on, the datum dimension from three, the angular one from six (its centre
// carrying the handle flag, as a new vertex does), the diameter and radial
// ones from five.
TEST_F(DimTest, RegenSetsThePenAndClearsTheDirtyFlag) {
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(kKinds[k]);
    for (int vertices : {0, 3, 6}) {
      GraphicRecord* g = NewDim(k);
      VertexRecord* v = VertexNewEx(0, 0, 0);
      for (int i = 0; i < vertices; ++i) {
        VertexSet(v, i, i * 2, 0);
        GraphicVertexAdd(g, v);
      }
      VertexDispose(&v);
      GraphicSetPenWidth(g, 0.7);
      GraphicSetDirty(g, 1);
      RegenMethodRegen(app, method[k], g);
      EXPECT_EQ(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN, 0u);
      EXPECT_EQ(GraphicGetPenWidth(g), 0.0);
      EXPECT_EQ(GraphicGetPenStyle(g), 1);
      EXPECT_EQ(GraphicGetBrushStyle(g), 0);
      const int32_t made = k == 0 ? (vertices >= 4 ? 7 : 0) : k == 5 ? (vertices >= 4 ? 3 : 0)
                         : k == 4 ? (vertices >= 3 ? 3 : 0) : k == 1 ? (vertices >= 6 ? 7 : 0)
                                                            : (vertices >= 5 ? 5 : 0);
      EXPECT_EQ(GraphicCount(g, 0, GRAPHIC_GENERATED), made);
    }
  }
}

}  // namespace
}  // namespace dimtest
