// The double-line kind's frame: own ids, names, the property map, the
// 130-byte block made on first use with the drawing's defaults, the write
// rules (link associates, ExplodeScale, values that do not convert), the
// run-time check of the UI2 entries and the default exports.
#include "dline_fixture.h"
#include "win/ui.h"

namespace dltest {
namespace {

TEST_F(DlineTest, TheKindIsBoundWithItsDescriptionAndSevenProperties) {
  char text[64] = "";
  RegenMethodDescription(app, method, text, sizeof text);
  EXPECT_STREQ(text, "Double Line");
  EXPECT_EQ(RegenMethodPropertyCount(app, method, nullptr), 7);
  EXPECT_NE(base, 0);
}

// The vector's texts, read as ANSI bytes.
std::vector<std::string> Texts(SAFEARRAY* a) {
  std::vector<std::string> out;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(a, 1, &lo);
  SafeArrayGetUBound(a, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    BSTR b = nullptr;
    SafeArrayGetElement(a, &i, &b);
    out.push_back(qv::ole::AnsiFromBstr(b));
    SysFreeString(b);
  }
  return out;
}

TEST_F(DlineTest, RegenInitAnswersOneKind) {
  auto init = Export<RegenInitProc>("RegenInit");
  ASSERT_NE(init, nullptr);
  SAFEARRAY* names = nullptr;
  SAFEARRAY* descriptions = nullptr;
  EXPECT_EQ(init(&names, &descriptions), 1);
  EXPECT_EQ(Texts(names), std::vector<std::string>{"QVW25DblLine"});
  EXPECT_EQ(Texts(descriptions), std::vector<std::string>{"Double Line"});
  SafeArrayDestroy(names);
  SafeArrayDestroy(descriptions);
}

TEST_F(DlineTest, OwnIdsAreBasePlusOneToSeven) {
  auto name = Export<RegenPropertyNameProc>("QVW25DblLinePropertyName");
  auto type = Export<RegenPropertyTypeProc>("QVW25DblLinePropertyType");
  ASSERT_NE(name, nullptr);
  GraphicRecord* g = NewDline();
  const char* names[] = {"$DLINEWID", "$DLINEALG", "$DLINECS", "$DLINECE", "$DLINETS", "$DLINETE", "ExplodeScale"};
  const VARTYPE types[] = {VT_R8, VT_UI2, VT_UI2, VT_UI2, VT_R8, VT_R8, VT_R8};
  for (int32_t n = 1; n <= 7; ++n) {
    char buffer[32] = "x";
    EXPECT_EQ(name(g, Id(n), buffer, sizeof buffer), static_cast<int32_t>(std::strlen(names[n - 1])));
    EXPECT_STREQ(buffer, names[n - 1]);
    EXPECT_EQ(type(g, Id(n), 0), types[n - 1]);
  }
  // base and base + 8 are not the kind's: the default table has no name
  // for them.
  for (int32_t id : {base, base + 8}) {
    char buffer[32] = "x";
    EXPECT_EQ(name(g, id, buffer, sizeof buffer), 0) << id;
    EXPECT_STREQ(buffer, "");
  }
  // A built-in id goes to the default table.
  char buffer[32] = "";
  EXPECT_GT(name(g, PROPERTY_PEN_WIDTH, buffer, sizeof buffer), 0);
  char small[5] = "";
  EXPECT_EQ(name(g, Id(7), small, sizeof small), 4);
  EXPECT_STREQ(small, "Expl");
}

TEST_F(DlineTest, GetIDsOfNamesResolvesTheFirstNameOnly) {
  auto ids_of = Export<RegenGetIDsOfNamesProc>("QVW25DblLineGetIDsOfNames");
  ASSERT_NE(ids_of, nullptr);
  GraphicRecord* g = NewDline();
  {
    const char* n[] = {"$dlinecs", "$DLINEWID"};
    int32_t ids[2] = {0, 0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 2, 0, ids), 1);
    EXPECT_EQ(ids[0], Id(3));
    EXPECT_EQ(ids[1], -1);
  }
  {
    // Another name comes from the default table, asked with the graphic's
    // method set to 0 (else the engine would come back into this kind);
    // the method is put back.
    const char* n[] = {"PenWidth", "Layer"};
    int32_t ids[2] = {0, 0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 2, 0, ids), 1);
    EXPECT_EQ(ids[0], PROPERTY_PEN_WIDTH);
    EXPECT_EQ(ids[1], -1);
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
  }
  {
    // With the method at 0 the engine takes the graphic for a plain vertex
    // graphic: its text properties are not among its names.
    const char* n[] = {"TextObliquity"};
    int32_t ids[1] = {0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 1, 0, ids), 0);
    EXPECT_EQ(ids[0], -1);
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
  }
  {
    const char* n[] = {"NoSuchName"};
    int32_t ids[1] = {0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 1, 0, ids), 0);
    EXPECT_EQ(ids[0], -1);
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
  }
  // Through the engine, the kind's names resolve on a double line.
  char* name = const_cast<char*>("ExplodeScale");
  int32_t id = 0;
  EXPECT_EQ(GraphicGetIDsOfNames(g, &name, 1, 0, &id), 1);
  EXPECT_EQ(id, Id(7));
}

TEST_F(DlineTest, PropertyMapWritesTheSevenRelativeIds) {
  auto map = Export<RegenPropertyMapProc>("QVW25DblLinePropertyMap");
  ASSERT_NE(map, nullptr);
  int32_t ids[8] = {0, 0, 0, 0, 0, 0, 0, -9};
  EXPECT_EQ(map(nullptr, ids), 7);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(ids[i], i + 1);
  EXPECT_EQ(ids[7], -9);
}

TEST_F(DlineTest, TheBlockIsMadeOnFirstUseWithTheDrawingsDefaults) {
  TableSetStringVar(vars, 20653, "0.75");
  TableSetStringVar(vars, 20652, "2");
  TableSetStringVar(vars, 20651, "1");
  TableSetStringVar(vars, 20650, "1");
  GraphicRecord* g = NewDline();
  EXPECT_TRUE(DataChildren(g).empty());
  EXPECT_DOUBLE_EQ(Real(g, 1), 0.75);  // read as a number
  EXPECT_EQ(Uint(g, 2), 2u);
  EXPECT_EQ(Uint(g, 3), 1u);
  EXPECT_EQ(Uint(g, 4), 1u);
  EXPECT_DOUBLE_EQ(Real(g, 5), 0);
  EXPECT_DOUBLE_EQ(Real(g, 6), 0);
  EXPECT_DOUBLE_EQ(Real(g, 7), 1);
  ASSERT_EQ(DataChildren(g).size(), 1u);
  const std::vector<uint8_t> b = BytesOf(DataChildren(g)[0]);
  ASSERT_EQ(b.size(), 130u);
  EXPECT_EQ(GetI32(b.data(), 0), 130u);
  EXPECT_EQ(GetI32(b.data(), 4), 6u);  // the count field a writer keeps
  for (const Entry& e : kEntries) {
    EXPECT_EQ(GetI32(b.data(), e.offset), static_cast<uint32_t>(e.number));
    EXPECT_EQ(GetI32(b.data(), e.offset + 4), static_cast<uint32_t>(e.offset + 8));
    EXPECT_EQ(GetI32(b.data(), e.offset + 8), static_cast<uint32_t>(e.type));
  }
  EXPECT_DOUBLE_EQ(GetF64(b.data(), 20), 0.75);
  EXPECT_EQ(GetU16(b.data(), 40), 2);
  EXPECT_EQ(GetU16(b.data(), 54), 1);  // entry 3 holds property 4
  EXPECT_DOUBLE_EQ(GetF64(b.data(), 122), 1.0);
}

TEST_F(DlineTest, ANewDrawingsWidthIsAQuarter) {
  double w = 0;
  ASSERT_EQ(TableGetNumericVar(vars, 20653, &w), 1);
  EXPECT_DOUBLE_EQ(w, 0.25);
  GraphicRecord* g = NewDline();
  EXPECT_DOUBLE_EQ(Real(g, 1), 0.25);
  // Outside a drawing (and with no active drawing) a block keeps its own
  // initial values.
  GraphicRecord* loose = NewDline({}, false);
  EXPECT_DOUBLE_EQ(Real(loose, 1), 0.1);
  GraphicDispose(&loose);
}

TEST_F(DlineTest, UpdateDefaultsWritesAllFourAsNumbersAndSetDefaultsReadsThem) {
  auto update = Export<RegenUpdateDefaultsProc>("QVW25DblLineUpdateDefaults");
  auto set = Export<RegenSetDefaultsProc>("QVW25DblLineSetDefaults");
  GraphicRecord* g = NewDline();
  SetReal(g, 1, 1.5);
  SetUint(g, 2, 1);
  SetUint(g, 3, 1);
  SetUint(g, 4, 0);
  TableSetNumericVar(vars, 20650, 1);
  update(g, drawing);
  double w = 0, alg = 0, cs = 0, ce = -1;
  TableGetNumericVar(vars, 20653, &w);
  TableGetNumericVar(vars, 20652, &alg);
  TableGetNumericVar(vars, 20651, &cs);
  TableGetNumericVar(vars, 20650, &ce);
  EXPECT_DOUBLE_EQ(w, 1.5);
  EXPECT_DOUBLE_EQ(alg, 1);
  EXPECT_DOUBLE_EQ(cs, 1);
  EXPECT_DOUBLE_EQ(ce, 0);
  GraphicRecord* other = NewDline();
  SetReal(other, 1, 9);
  SetUint(other, 2, 0);
  EXPECT_EQ(set(other, drawing), 1);
  EXPECT_DOUBLE_EQ(Real(other, 1), 1.5);
  EXPECT_EQ(Uint(other, 2), 1u);
  EXPECT_EQ(Uint(other, 3), 1u);
}

TEST_F(DlineTest, TheDefaultExportsActOnlyForThisKind) {
  auto update = Export<RegenUpdateDefaultsProc>("QVW25DblLineUpdateDefaults");
  auto set = Export<RegenSetDefaultsProc>("QVW25DblLineSetDefaults");
  GraphicRecord* plain = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, plain);
  TableSetNumericVar(vars, 20653, 3.0);
  EXPECT_EQ(set(plain, drawing), 0);
  update(plain, drawing);
  double w = 0;
  TableGetNumericVar(vars, 20653, &w);
  EXPECT_DOUBLE_EQ(w, 3.0);
  EXPECT_TRUE(DataChildren(plain).empty());
  GraphicRecord* g = NewDline();
  EXPECT_EQ(set(g, nullptr), 0);
}

TEST_F(DlineTest, TheWidthIsNotStoredOnALinkAssociate) {
  GraphicRecord* g = NewDline();
  SetReal(g, 1, 0.5);
  prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_LINK_ASSOCIATE);
  GraphicSetDirty(g, 0);
  EXPECT_EQ(SetReal(g, 1, 2.0), 1);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  EXPECT_DOUBLE_EQ(Real(g, 1), 0.5);
  EXPECT_EQ(SetUint(g, 2, 1), 1);  // the other properties are stored
  EXPECT_EQ(Uint(g, 2), 1u);
}

TEST_F(DlineTest, ExplodeScaleScalesTheWidth) {
  struct Case {
    double width, scale, width_after, scale_after;
  } cases[] = {
      {0.5, 2, 1.0, 2},        // a width scales
      {0, 2, 2, 2},            // a zero width becomes the scale
      {HUGE_VAL, 3, 3, 3},     // so does the no-value marker
      {0.5, 1e-8, 0.5, 1},     // a tiny scale changes nothing
      {0.5, HUGE_VAL, 0.5, 1}, // nor does the no-value marker
      {0.5, -2, -1.0, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    GraphicRecord* g = NewDline();
    SetReal(g, 1, c.width);
    GraphicSetDirty(g, 0);
    SetReal(g, 7, c.scale);
    EXPECT_DOUBLE_EQ(Real(g, 1), c.width_after);
    EXPECT_DOUBLE_EQ(Real(g, 7), c.scale_after);
    EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  }
}

TEST_F(DlineTest, AValueThatDoesNotConvertStoresNothingAndAnswersZero) {
  GraphicRecord* g = NewDline();
  SetReal(g, 1, 0.5);
  GraphicSetDirty(g, 0);
  auto set = Export<RegenSetPropertyProc>("QVW25DblLineSetProperty");
  BSTR text = qv::ole::AnsiBstr("not a number");
  EXPECT_EQ(set(g, Id(1), VT_BSTR, text), 0);
  SysFreeString(text);
  EXPECT_DOUBLE_EQ(Real(g, 1), 0.5);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}

TEST_F(DlineTest, ABlockFromAFileGoesByItsFixedPositions) {
  GraphicRecord* g = NewDline();
  // A user property set ahead of the block is not the block.
  std::vector<uint8_t> user = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C', 0, 0, 0, 0};
  AddBlock(g, user);
  std::vector<uint8_t> b = Block({{1, 2.5}, {2, 2}, {3, 1}, {4, 0}, {5, 0.25}, {6, -0.5}, {7, 4}});
  PutI32(b, 4, 0);  // the count is never read
  AddBlock(g, b);
  EXPECT_DOUBLE_EQ(Real(g, 1), 2.5);
  EXPECT_EQ(Uint(g, 2), 2u);
  EXPECT_EQ(Uint(g, 3), 1u);
  EXPECT_EQ(Uint(g, 4), 0u);
  EXPECT_DOUBLE_EQ(Real(g, 5), 0.25);
  EXPECT_DOUBLE_EQ(Real(g, 6), -0.5);
  EXPECT_DOUBLE_EQ(Real(g, 7), 4);
  EXPECT_EQ(DataChildren(g).size(), 2u);
  SetUint(g, 4, 1);
  EXPECT_EQ(GetU16(BytesOf(DataChildren(g)[1]).data(), 40 + 14), 1);  // entry 3 at 42 holds property 4
}

TEST_F(DlineTest, ADataChildShorterThanABlockHasNone) {
  GraphicRecord* g = NewDline();
  std::vector<uint8_t> b = Block({{1, 2.5}});
  b.resize(129);
  AddBlock(g, b);
  EXPECT_DOUBLE_EQ(Real(g, 1), -12345);  // nothing read
  auto set = Export<RegenSetPropertyProc>("QVW25DblLineSetProperty");
  double one = 1.0;
  EXPECT_EQ(set(g, Id(1), VT_R8, &one), 0);
  EXPECT_EQ(DataChildren(g).size(), 1u);
  EXPECT_EQ(BytesOf(DataChildren(g)[0]), b);
  Regen(g);  // a regeneration without parameters ends quietly
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}

TEST_F(DlineTest, NoMemoryForABlockWritesNothing) {
  GraphicRecord* g = NewDline();
  MODLXTestFailAllocation(1);
  double v = -1;
  GraphicGetPropertyEx(g, Id(1), 0, VT_R8, &v);
  MODLXTestFailAllocation(0);
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(DataChildren(g).empty());
}

// Keeps the recorded message boxes of one test.
struct Boxes {
  Boxes() { qv::win::ClearRecorded(); }
  size_t Count() const { return qv::win::RecordedMessageBoxes().size(); }
};

TEST_F(DlineTest, AWronglyTypedUI2EntryIsReportedOncePerDrawingAndUsed) {
  for (int32_t type_field : {36, 50, 64}) {
    SCOPED_TRACE(type_field);
    DrawingRecord* other = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* r2 = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(other, r2);
    GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAdd(r2, g);
    std::vector<uint8_t> b = Block({{2, 1}, {3, 1}, {4, 1}});
    PutI32(b, type_field, 19);
    AddBlock(g, b);
    Boxes boxes;
    const int32_t number = type_field == 36 ? 2 : type_field == 50 ? 4 : 3;
    EXPECT_EQ(Uint(g, number), 1u);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(Uint(g, number), 1u);
    EXPECT_EQ(boxes.Count(), 1u);  // once per drawing
    EXPECT_DOUBLE_EQ(Real(g, 1), 0.1);  // the R8 entries are not checked
    DrawingDispose(&other);
  }
}

TEST_F(DlineTest, GetPropPageGivesTheKindAndNoPageYet) {
  auto page = Export<RegenGetPropPageProc>("QVW25DblLineGetPropPage");
  GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, g);
  EXPECT_EQ(page(g, nullptr), nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(g), method);
}

}  // namespace
}  // namespace dltest
