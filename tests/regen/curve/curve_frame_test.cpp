// The curve kind's frame: own ids, names, the property map, the 78-byte
// block made on first use with the drawing's defaults, the span count's
// clamp, the run-time check of the type fields and the default exports.
#include "curve_fixture.h"
#include "win/ui.h"

namespace cvtest {
namespace {

std::vector<std::string> Texts(SAFEARRAY* a) {
  std::vector<std::string> out;
  // An upper bound below the lower one leaves the loop empty if the bounds cannot be read.
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(a, 1, &lo);
  SafeArrayGetUBound(a, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    BSTR b = nullptr;
    SafeArrayGetElement(a, &i, &b);
    out.push_back(qv::ole::AnsiFromBstr(b));
    // SafeArrayGetElement hands out a copy of the string, which the caller must free; the array
    // keeps its own.
    SysFreeString(b);
  }
  return out;
}

TEST_F(CurveTest, RegenInitAnswersOneKindWithItsDescription) {
  auto init = Export<RegenInitProc>("RegenInit");
  ASSERT_NE(init, nullptr);
  SAFEARRAY* names = nullptr;
  SAFEARRAY* descriptions = nullptr;
  // The result is the number of kinds. Both arrays then belong to the caller and are destroyed
  // below.
  EXPECT_EQ(init(&names, &descriptions), 1);
  EXPECT_EQ(Texts(names), std::vector<std::string>{"QVW30CURVE"});
  EXPECT_EQ(Texts(descriptions), std::vector<std::string>{"Curve"});
  SafeArrayDestroy(names);
  SafeArrayDestroy(descriptions);
  EXPECT_EQ(RegenMethodPropertyCount(app, method, nullptr), 5);
  EXPECT_NE(base, 0);
}

TEST_F(CurveTest, OwnIdsAreBasePlusOneToFive) {
  auto name = Export<RegenPropertyNameProc>("QVW30CURVEPropertyName");
  auto type = Export<RegenPropertyTypeProc>("QVW30CURVEPropertyType");
  ASSERT_NE(name, nullptr);
  GraphicRecord* g = NewCurve();
  const char* names[] = {"$SPLINESEGS", "$SPLFRAME", "$SPLINETYPE", "$SHOWCONTRPTS", "$CURVESMOOTH"};
  for (int32_t n = 1; n <= 5; ++n) {
    char buffer[32] = "x";
    EXPECT_EQ(name(g, Id(n), buffer, sizeof buffer), static_cast<int32_t>(std::strlen(names[n - 1])));
    EXPECT_STREQ(buffer, names[n - 1]);
    EXPECT_EQ(type(g, Id(n), 0), VT_UI2);
  }
  // The ids just outside the range on either side. The buffer starts as "x" to show that a refused
  // id still empties it.
  for (int32_t id : {base, base + 6}) {
    char buffer[32] = "x";
    EXPECT_EQ(name(g, id, buffer, sizeof buffer), 0) << id;
    EXPECT_STREQ(buffer, "");
  }
  char small[5] = "";
  // Four characters and the terminator fill the five bytes. The answer is what was written, 4, and
  // not the full length of 12.
  EXPECT_EQ(name(g, Id(5), small, sizeof small), 4);
  EXPECT_STREQ(small, "$CUR");
}

TEST_F(CurveTest, GetIDsOfNamesResolvesTheFirstNameOnly) {
  auto ids_of = Export<RegenGetIDsOfNamesProc>("QVW30CURVEGetIDsOfNames");
  ASSERT_NE(ids_of, nullptr);
  GraphicRecord* g = NewCurve();
  {
    const char* n[] = {"$splinetype", "$SPLFRAME"};
    int32_t ids[2] = {0, 0};
    // Case does not matter. The second name is a valid one, yet its slot is set to -1 and the call
    // still answers 1, so a caller must ask for one name at a time.
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 2, 0, ids), 1);
    EXPECT_EQ(ids[0], Id(3));
    EXPECT_EQ(ids[1], -1);
  }
  {
    const char* n[] = {"PenWidth", "Layer"};
    int32_t ids[2] = {0, 0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 2, 0, ids), 1);
    EXPECT_EQ(ids[0], PROPERTY_PEN_WIDTH);
    EXPECT_EQ(ids[1], -1);
    // Built-in names are looked up with the graphic's method set to 0 for the moment. It must be
    // back afterwards, or the graphic would stop being a curve.
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
  }
  {
    // Asked with the method at 0: a plain vertex graphic has no text names.
    const char* n[] = {"TextObliquity"};
    int32_t ids[1] = {0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 1, 0, ids), 0);
    EXPECT_EQ(ids[0], -1);
    // The method has to be restored on the failing path as well.
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
  }
  char* name = const_cast<char*>("$CURVESMOOTH");
  int32_t id = 0;
  // The same lookup through the engine, which has to reach the export and give the full id with
  // the base added.
  EXPECT_EQ(GraphicGetIDsOfNames(g, &name, 1, 0, &id), 1);
  EXPECT_EQ(id, Id(5));
}

TEST_F(CurveTest, PropertyMapWritesTheFiveRelativeIds) {
  auto map = Export<RegenPropertyMapProc>("QVW30CURVEPropertyMap");
  // The sixth slot is a guard: it must still hold -9 after the call, which writes exactly five
  // ids. They are relative, 1 to 5, without the base.
  int32_t ids[6] = {0, 0, 0, 0, 0, -9};
  EXPECT_EQ(map(nullptr, ids), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(ids[i], i + 1);
  EXPECT_EQ(ids[5], -9);
}

TEST_F(CurveTest, TheBlockIsMadeOnFirstUseWithTheDrawingsDefaults) {
  // Set before the curve's first property read, because that read makes the block and copies the
  // variables into it.
  TableSetIntVar(vars, 20647, 12);
  TableSetIntVar(vars, 20645, 1);
  TableSetIntVar(vars, 20646, 1);
  GraphicRecord* g = NewCurve();
  // Creating the curve adds no block; the read on the next line does.
  EXPECT_TRUE(DataChildren(g).empty());
  EXPECT_EQ(Uint(g, 1), 12u);
  EXPECT_EQ(Uint(g, 2), 1u);
  EXPECT_EQ(Uint(g, 3), 1u);
  EXPECT_EQ(Uint(g, 4), 1u);
  EXPECT_EQ(Uint(g, 5), 1u);
  ASSERT_EQ(DataChildren(g).size(), 1u);
  const std::vector<uint8_t> b = BytesOf(DataChildren(g)[0]);
  ASSERT_EQ(b.size(), 78u);
  // Properties 4 and 5 have no drawing variable and keep their initial 1.
  EXPECT_EQ(b, Block({{1, 12}, {2, 1}, {3, 1}}));
  // The third entry begins at 8 + 2 * 14 = 36 and names its type field at 36 + 8 = 44. Byte 76 is
  // the value of the fifth entry, 8 + 4 * 14 + 12.
  EXPECT_EQ(GetI32(b.data(), 36), 3u);
  EXPECT_EQ(GetI32(b.data(), 40), 44u);
  EXPECT_EQ(GetU16(b.data(), 76), 1);
}

TEST_F(CurveTest, ANewDrawingMakesSplinesOfTwentySegments) {
  // Both start at values other than the expected ones, so the checks prove that the variables were
  // really read.
  int32_t type = -1, segments = 0;
  ASSERT_EQ(TableGetIntVar(vars, 20646, &type), 1);
  ASSERT_EQ(TableGetIntVar(vars, 20647, &segments), 1);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(segments, 20);
  GraphicRecord* g = NewCurve();
  EXPECT_EQ(Uint(g, 1), 20u);
  EXPECT_EQ(Uint(g, 3), 0u);
  // Outside a drawing, with no active drawing, the block keeps its
  // initial values.
  GraphicRecord* loose = NewCurve({}, false);
  // 30 is the block's own initial count and 20 the drawing's, so the number shows which source was
  // used.
  EXPECT_EQ(Uint(loose, 1), 30u);
  GraphicDispose(&loose);
  // With an active drawing it takes that drawing's.
  AppSetActiveDrawing(app, drawing);
  GraphicRecord* active = NewCurve({}, false);
  EXPECT_EQ(Uint(active, 1), 20u);
  GraphicDispose(&active);
  // Withdrawn before TearDown disposes the drawing, so that the application is not left with it as
  // active.
  AppSetActiveDrawing(app, nullptr);
}

TEST_F(CurveTest, TheSpanCountIsClampedUnlessItIsTheNoValueMarker) {
  GraphicRecord* g = NewCurve();
  const struct {
    uint32_t set, stored;
  } cases[] = {{1, 2}, {0, 2}, {2, 2}, {200, 200}, {500, 200}, {0xFFFF, 0xFFFF}};
  for (const auto& c : cases) {
    // Cleared on every pass, so the flag found below comes from this write. It is raised even when
    // the stored value does not change, as when 0 and then 2 are set after 1 and all three store
    // 2.
    GraphicSetDirty(g, 0);
    EXPECT_EQ(SetUint(g, 1, c.set), 1);
    // Read in the stored two-byte width, which shows 0xFFFF as it lies in the block.
    uint16_t stored = 0;
    GraphicGetPropertyEx(g, Id(1), 0, VT_UI2, &stored);
    EXPECT_EQ(stored, c.stored) << c.set;
    EXPECT_TRUE(NeedsRegen(g));
  }
  EXPECT_EQ(SetUint(g, 2, 500), 1);  // the others are not clamped
  EXPECT_EQ(Uint(g, 2), 500u);
}

TEST_F(CurveTest, UpdateDefaultsAndSetDefaultsTradeTheFirstThree) {
  auto update = Export<RegenUpdateDefaultsProc>("QVW30CURVEUpdateDefaults");
  auto set = Export<RegenSetDefaultsProc>("QVW30CURVESetDefaults");
  GraphicRecord* g = NewCurve();
  SetUint(g, 1, 7);
  SetUint(g, 2, 1);
  SetUint(g, 3, 1);
  // Property 4 is 0 here and 1 in the other curve. It has no variable, so the 0 must not reach the
  // other one.
  SetUint(g, 4, 0);
  update(g, drawing);
  int32_t v = 0;
  TableGetIntVar(vars, 20647, &v);
  EXPECT_EQ(v, 7);
  TableGetIntVar(vars, 20645, &v);
  EXPECT_EQ(v, 1);
  TableGetIntVar(vars, 20646, &v);
  EXPECT_EQ(v, 1);
  GraphicRecord* other = NewCurve();
  SetUint(other, 1, 50);
  SetUint(other, 4, 1);
  TableSetIntVar(vars, 20647, 900);  // through the write rules: clamped
  // The defaults pass through the same clamp as a property write, so 900 arrives as 200.
  EXPECT_EQ(set(other, drawing), 1);
  EXPECT_EQ(Uint(other, 1), 200u);
  EXPECT_EQ(Uint(other, 2), 1u);
  EXPECT_EQ(Uint(other, 3), 1u);
  EXPECT_EQ(Uint(other, 4), 1u);  // no variable
}

TEST_F(CurveTest, TheDefaultExportsActOnlyForThisKind) {
  auto update = Export<RegenUpdateDefaultsProc>("QVW30CURVEUpdateDefaults");
  auto set = Export<RegenSetDefaultsProc>("QVW30CURVESetDefaults");
  GraphicRecord* plain = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, plain);
  // Differs from a new drawing's 20, so an update wrongly made from the plain graphic would change
  // the 9.
  TableSetIntVar(vars, 20647, 9);
  EXPECT_EQ(set(plain, drawing), 0);
  update(plain, drawing);
  int32_t v = 0;
  TableGetIntVar(vars, 20647, &v);
  EXPECT_EQ(v, 9);
  // Being refused must not leave a parameter block on a graphic of another kind either.
  EXPECT_TRUE(DataChildren(plain).empty());
  GraphicRecord* g = NewCurve();
  EXPECT_EQ(set(g, nullptr), 0);
}

TEST_F(CurveTest, AValueThatDoesNotConvertStoresNothingAndAnswersZero) {
  GraphicRecord* g = NewCurve();
  SetUint(g, 1, 40);
  GraphicSetDirty(g, 0);
  auto set = Export<RegenSetPropertyProc>("QVW30CURVESetProperty");
  BSTR text = qv::ole::AnsiBstr("not a number");
  // Goes to the export directly, as SetUint can pass integers only. The old 40 stays in the block.
  EXPECT_EQ(set(g, Id(1), VT_BSTR, text), 0);
  SysFreeString(text);
  EXPECT_EQ(Uint(g, 1), 40u);
  // The graphic is marked for regeneration even though nothing was stored, so the flag does not
  // prove that a value changed.
  EXPECT_TRUE(NeedsRegen(g));
}

TEST_F(CurveTest, ABlockFromAFileGoesByItsFixedPositionsAfterAUserPropertySet) {
  GraphicRecord* g = NewCurve();
  std::vector<uint8_t> user = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C', 0, 0, 0, 0};
  // Placed ahead of the block: the search has to pass over it and not take the first data child it
  // meets.
  AddBlock(g, user);
  std::vector<uint8_t> b = Block({{1, 9}, {2, 1}, {3, 1}, {4, 0}, {5, 0}});
  // With meaningless ids and an entry count of 0, the values are still found, since each is read
  // at 8 + (n - 1) * 14 + 12.
  for (int32_t n = 1; n <= 5; ++n) PutI32(b, 8 + (n - 1) * 14, 77);  // the ids are never read
  PutI32(b, 4, 0);
  AddBlock(g, b);
  EXPECT_EQ(Uint(g, 1), 9u);
  EXPECT_EQ(Uint(g, 2), 1u);
  EXPECT_EQ(Uint(g, 3), 1u);
  EXPECT_EQ(Uint(g, 4), 0u);
  EXPECT_EQ(Uint(g, 5), 0u);
  // The set and the given block: reading did not add a block of its own.
  EXPECT_EQ(DataChildren(g).size(), 2u);
}

TEST_F(CurveTest, ADataChildShorterThanABlockHasNone) {
  GraphicRecord* g = NewCurve({{0, 0}, {1, 1}, {2, 0}});
  std::vector<uint8_t> b = Block({{1, 9}});
  // One byte less than the 78 a block needs.
  b.resize(77);
  AddBlock(g, b);
  // The marker from Uint is intact, so the read wrote nothing, where a curve without data children
  // would have been given a new block.
  EXPECT_EQ(Uint(g, 1), 0xABABABABu);
  auto set = Export<RegenSetPropertyProc>("QVW30CURVESetProperty");
  uint16_t one = 1;
  EXPECT_EQ(set(g, Id(1), VT_UI2, &one), 0);
  // The refused write leaves the short data as it was, byte for byte.
  EXPECT_EQ(BytesOf(DataChildren(g)[0]), b);
  Regen(g);  // regenerates with the initial values
  EXPECT_FALSE(NeedsRegen(g));
}

TEST_F(CurveTest, NoMemoryForABlockWritesNothing) {
  GraphicRecord* g = NewCurve();
  MODLXTestFailAllocation(1);
  uint32_t v = 7;
  GraphicGetPropertyEx(g, Id(1), 0, VT_UI4, &v);
  MODLXTestFailAllocation(0);
  // The caller's variable keeps its value when the block cannot be made, and no half-made data
  // child stays in the graphic.
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(DataChildren(g).empty());
}

// The recorded message boxes are shared by the whole process, so they are cleared here to let
// Count start from zero.
struct Boxes {
  Boxes() { qv::win::ClearRecorded(); }
  size_t Count() const { return qv::win::RecordedMessageBoxes().size(); }
};

TEST_F(CurveTest, AWronglyTypedEntryIsReportedOncePerDrawingAndUsed) {
  for (int32_t number = 1; number <= 5; ++number) {
    SCOPED_TRACE(number);
    // The report is made once per drawing, so each property number needs a drawing of its own to
    // be reported at all.
    DrawingRecord* other = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* r2 = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(other, r2);
    GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAdd(r2, g);
    std::vector<uint8_t> b = Block({{number, 3}});
    // The type field lies 8 bytes into the entry: for number 2 it is at 16 + 14 = 30. It gets 19
    // where Block wrote 18, and the value behind it remains 3.
    PutI32(b, 16 + (number - 1) * 14, 19);
    AddBlock(g, b);
    Boxes boxes;
    EXPECT_EQ(Uint(g, number), 3u);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(Uint(g, number), 3u);
    // The second read gives the value again without another box.
    EXPECT_EQ(boxes.Count(), 1u);
    DrawingDispose(&other);
  }
}

TEST_F(CurveTest, GetPropPageGivesTheKindAndNoPageYet) {
  auto page = Export<RegenGetPropPageProc>("QVW30CURVEGetPropPage");
  // Made with method 0 on purpose: the call itself turns the graphic into a curve, although it
  // answers no page.
  GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, g);
  EXPECT_EQ(page(g, nullptr), nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(g), method);
}

}  // namespace
}  // namespace cvtest
