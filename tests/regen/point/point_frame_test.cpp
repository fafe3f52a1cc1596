// The point kind's frame: own ids, names, the property map, the 42-byte
// block made on first use with the drawing's values, the size clamp, the
// run-time check of the type field and the default exports.
#include "point_fixture.h"
#include "win/ui.h"

namespace pttest {
namespace {

// The vector's texts, read as ANSI bytes.
std::vector<std::string> Texts(SAFEARRAY* a) {
  std::vector<std::string> out;
  // These bounds make an empty range, so an array whose bounds cannot be read gives no texts.
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(a, 1, &lo);
  SafeArrayGetUBound(a, 1, &hi);
  for (LONG i = lo; i <= hi; ++i) {
    BSTR b = nullptr;
    SafeArrayGetElement(a, &i, &b);
    out.push_back(qv::ole::AnsiFromBstr(b));
    // SafeArrayGetElement hands out a copy of the string, which the caller has to free.
    SysFreeString(b);
  }
  return out;
}

TEST_F(PointTest, TheKindIsBoundWithItsDescriptionAndTwoProperties) {
  char text[64] = "";
  RegenMethodDescription(app, method, text, sizeof text);
  EXPECT_STREQ(text, "Point");
  EXPECT_EQ(RegenMethodPropertyCount(app, method, nullptr), 2);
  EXPECT_NE(base, 0);
  auto init = Export<RegenInitProc>("RegenInit");
  ASSERT_NE(init, nullptr);
  SAFEARRAY* names = nullptr;
  SAFEARRAY* descriptions = nullptr;
  EXPECT_EQ(init(&names, &descriptions), 1);
  EXPECT_EQ(Texts(names), std::vector<std::string>{"QVW30POINT"});
  EXPECT_EQ(Texts(descriptions), std::vector<std::string>{"Point"});
  // The arrays made by the init call belong to the caller, so they are destroyed here.
  SafeArrayDestroy(names);
  SafeArrayDestroy(descriptions);
}

TEST_F(PointTest, OwnIdsAreBasePlusOneAndTwo) {
  auto name = Export<RegenPropertyNameProc>("QVW30POINTPropertyName");
  auto type = Export<RegenPropertyTypeProc>("QVW30POINTPropertyType");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(type, nullptr);
  GraphicRecord* g = NewPoint(nullptr);
  const struct {
    int32_t number;
    const char* name;
    VARTYPE type;
  } own[] = {{1, "$POINTTYPE", VT_UI2}, {2, "$POINTSIZE", VT_R8}};
  for (const auto& o : own) {
    // Starts as a non-empty text, so the name seen below must have been written by the call.
    char buffer[32] = "x";
    // The length without the terminator: both names have ten characters.
    EXPECT_EQ(name(g, Id(o.number), buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, o.name);
    EXPECT_EQ(type(g, Id(o.number), 0), o.type);
  }
  // base and base + 3 are not the kind's: the default table has no name
  // for them.
  for (int32_t id : {base, base + 3}) {
    char buffer[32] = "x";
    // For an id without a name the buffer is emptied as well as 0 answered; the "x" put in before
    // shows that the call did it.
    EXPECT_EQ(name(g, id, buffer, sizeof buffer), 0) << id;
    EXPECT_STREQ(buffer, "");
  }
  char buffer[32] = "";
  EXPECT_GT(name(g, PROPERTY_PEN_WIDTH, buffer, sizeof buffer), 0);
  char small[5] = "";
  // Five bytes hold four characters and the terminator. The answer is the number copied, 4, not
  // the full length of 10.
  EXPECT_EQ(name(g, Id(2), small, sizeof small), 4);
  EXPECT_STREQ(small, "$POI");
}

TEST_F(PointTest, PropertyMapWritesSizeThenType) {
  auto map = Export<RegenPropertyMapProc>("QVW30POINTPropertyMap");
  auto count = Export<RegenPropertyCountProc>("QVW30POINTPropertyCount");
  ASSERT_NE(map, nullptr);
  // The third slot is a guard: -9 must survive, as the map may write two entries and no more.
  int32_t ids[3] = {0, 0, -9};
  EXPECT_EQ(map(nullptr, ids), 2);
  // The map gives the bare numbers without the base, and it needs no graphic to do so.
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], -9);
  EXPECT_EQ(count(nullptr), 2);
}

TEST_F(PointTest, GetIDsOfNamesResolvesTheFirstNameOnly) {
  auto ids_of = Export<RegenGetIDsOfNamesProc>("QVW30POINTGetIDsOfNames");
  ASSERT_NE(ids_of, nullptr);
  GraphicRecord* g = NewPoint(nullptr);
  {
    // The second name is one of the kind's own and would resolve if it stood first. It still gets
    // -1, and the answer is 1. The lower case of the first shows that case does not matter.
    const char* n[] = {"$pointsize", "$POINTTYPE"};
    int32_t ids[2] = {0, 0};
    EXPECT_EQ(ids_of(g, const_cast<char**>(n), 2, 0, ids), 1);
    EXPECT_EQ(ids[0], Id(2));
    EXPECT_EQ(ids[1], -1);
  }
  {
    // Another name comes from the default table, asked with the graphic's
    // method set to 0; the method is put back.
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
  }
  char* name = const_cast<char*>("$PointType");
  int32_t id = 0;
  // The same lookup through the engine, which reaches the kind's export by the graphic's method.
  EXPECT_EQ(GraphicGetIDsOfNames(g, &name, 1, 0, &id), 1);
  EXPECT_EQ(id, Id(1));
}

TEST_F(PointTest, TheBlockIsMadeOnFirstUseWithTheDrawingsValues) {
  // Both variables are set as text, so the values read below have also been through a conversion
  // to a number.
  TableSetStringVar(vars, 20649, "0.75");
  TableSetStringVar(vars, 20648, "3");
  GraphicRecord* g = NewPoint(P{1, 1});
  // Making the point and adding it to the drawing creates no block; the first property read
  // further down does.
  EXPECT_TRUE(DataChildren(g).empty());
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_KIND_FLAG);
  EXPECT_DOUBLE_EQ(Real(g, kSizeId), 0.75);
  EXPECT_EQ(Uint(g, kTypeId), 3u);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_KIND_FLAG);  // set by SetDefaults
  ASSERT_EQ(DataChildren(g).size(), 1u);
  const std::vector<uint8_t> b = BytesOf(DataChildren(g)[0]);
  ASSERT_EQ(b.size(), 42u);
  // Compares all 42 bytes, so the length, ids, positions and types of the fields must match as
  // well as the two values.
  EXPECT_EQ(b, Block(0.75, 3));
}

TEST_F(PointTest, ANewDrawingsSizeIsAQuarterAndAPointOutsideOneKeepsTheInitialValues) {
  double s = 0;
  ASSERT_EQ(TableGetNumericVar(vars, 20649, &s), 1);
  EXPECT_DOUBLE_EQ(s, 0.25);
  GraphicRecord* g = NewPoint(nullptr);
  EXPECT_DOUBLE_EQ(Real(g, kSizeId), 0.25);
  EXPECT_EQ(Uint(g, kTypeId), 0u);
  GraphicRecord* loose = NewPoint(nullptr, false);
  // Outside a drawing there are no variables to take, so the block keeps its initial size 1 and
  // type 0 instead of the drawing's 0.25.
  EXPECT_DOUBLE_EQ(Real(loose, kSizeId), 1.0);
  EXPECT_EQ(BytesOf(DataChildren(loose)[0]), Block(1.0, 0));
  GraphicDispose(&loose);
}

TEST_F(PointTest, TheSizeIsHeldBetweenATenThousandthOfAThousandthAndTenThousand) {
  const struct {
    // `answer` is what the export returns. A size out of range is still a success: 20000 is stored
    // as 10000, and 0.000001 as 0.00001. Of the infinities just the positive one is kept. NaN is
    // refused and leaves the 0.5 set beforehand.
    double set, stored;
    int32_t answer;
  } cases[] = {
      {0, 0.00001, 1},     {-3, 0.00001, 1},     {0.000001, 0.00001, 1}, {0.5, 0.5, 1},
      {20000, 10000, 1},   {HUGE_VAL, HUGE_VAL, 1},  // the no-value marker is kept
      {-HUGE_VAL, 0.00001, 1}, {std::nan(""), 0.5, 0},  // not a number: nothing stored
  };
  auto set = Export<RegenSetPropertyProc>("QVW30POINTSetProperty");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    GraphicRecord* g = NewPoint(nullptr);
    SetReal(g, kSizeId, 0.5);
    // Resets the dirty state after the preparing write, so that the flag checked below tells about
    // the call under test.
    GraphicSetDirty(g, 0);
    double v = c.set;
    EXPECT_EQ(set(g, Id(kSizeId), VT_R8, &v), c.answer);
    // Reads the stored bytes themselves at position 20, so the clamp is seen to happen on writing
    // and not on reading.
    EXPECT_DOUBLE_EQ(GetF64(BytesOf(DataChildren(g)[0]).data(), 20), c.stored);
    EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  }
}

TEST_F(PointTest, AValueThatDoesNotConvertStoresNothingAndAnswersZero) {
  GraphicRecord* g = NewPoint(nullptr);
  SetReal(g, kSizeId, 0.5);
  SetUint(g, kTypeId, 2);
  GraphicSetDirty(g, 0);
  auto set = Export<RegenSetPropertyProc>("QVW30POINTSetProperty");
  BSTR text = qv::ole::AnsiBstr("not a number");
  EXPECT_EQ(set(g, Id(kSizeId), VT_BSTR, text), 0);
  EXPECT_EQ(set(g, Id(kTypeId), VT_BSTR, text), 0);
  SysFreeString(text);
  EXPECT_DOUBLE_EQ(Real(g, kSizeId), 0.5);
  EXPECT_EQ(Uint(g, kTypeId), 2u);
  // The refused writes ask for a regeneration too: the flag is set although neither value changed.
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  // Type 7 has no shape, yet it is stored as given. The type has no range check, and the
  // regeneration makes an empty marker for it.
  uint16_t seven = 7;
  EXPECT_EQ(set(g, Id(kTypeId), VT_UI2, &seven), 1);
  EXPECT_EQ(Uint(g, kTypeId), 7u);
}

TEST_F(PointTest, ABlockFromAFileGoesByItsFixedPositions) {
  GraphicRecord* g = NewPoint(nullptr);
  // A user property set ahead of the block is not the block.
  std::vector<uint8_t> user = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C', 0, 0, 0, 0};
  AddBlock(g, user);
  std::vector<uint8_t> b = Block(2.5, 4);
  PutI32(b, 4, 0);   // the count and the ids are never read
  PutI32(b, 8, 77);
  AddBlock(g, b);
  EXPECT_DOUBLE_EQ(Real(g, kSizeId), 2.5);
  EXPECT_EQ(Uint(g, kTypeId), 4u);
  SetUint(g, kTypeId, 1);
  // The write went into the block already there, at position 40 of the second child, and the count
  // below shows that no new block was added.
  EXPECT_EQ(GetU16(BytesOf(DataChildren(g)[1]).data(), 40), 1);
  EXPECT_EQ(DataChildren(g).size(), 2u);
}

TEST_F(PointTest, ADataChildShorterThanABlockHasNone) {
  GraphicRecord* g = NewPoint(P{3, 3});
  std::vector<uint8_t> b = Block(2.5, 2);
  // One byte short: the size at 20 to 27 is still whole, but the type at 40 is cut in half. The
  // child is not read, not written, and not replaced by a new block either.
  b.resize(41);
  AddBlock(g, b);
  EXPECT_DOUBLE_EQ(Real(g, kSizeId), -12345);  // nothing read
  auto set = Export<RegenSetPropertyProc>("QVW30POINTSetProperty");
  double one = 1.0;
  EXPECT_EQ(set(g, Id(kSizeId), VT_R8, &one), 0);
  EXPECT_EQ(DataChildren(g).size(), 1u);
  EXPECT_EQ(BytesOf(DataChildren(g)[0]), b);
  // The regeneration draws a dot of the fallback size.
  Regen(g);
  // The stored type 2 would give a square, "udddd". With no block to read, the type falls back to
  // 0, the dot.
  EXPECT_EQ(PenPattern(Vertices(MarkerOf(g))), "ud");
  EXPECT_FALSE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
}

TEST_F(PointTest, NoMemoryForABlockWritesNothing) {
  GraphicRecord* g = NewPoint(nullptr);
  // Armed just before the read that has to make the block, and switched off before the checks,
  // which must not meet the failure themselves.
  MODLXTestFailAllocation(1);
  double v = -1;
  GraphicGetPropertyEx(g, Id(kSizeId), 0, VT_R8, &v);
  MODLXTestFailAllocation(0);
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(DataChildren(g).empty());
}

// Keeps the recorded message boxes of one test.
struct Boxes {
  // The list of recorded boxes is shared, so it is emptied here and Count() tells of boxes shown
  // since this object was made.
  Boxes() { qv::win::ClearRecorded(); }
  size_t Count() const { return qv::win::RecordedMessageBoxes().size(); }
};

TEST_F(PointTest, AWronglyTypedTypeFieldIsReportedOncePerDrawingAndUsed) {
  GraphicRecord* g = NewPoint(nullptr);
  std::vector<uint8_t> b = Block(2, 3);
  // Position 36 holds the variant type of the type field. Block() writes 18 (VT_UI2); 19 is
  // VT_UI4. The value 3 behind it stays as it was and is still used.
  PutI32(b, 36, 19);
  AddBlock(g, b);
  Boxes boxes;
  EXPECT_DOUBLE_EQ(Real(g, kSizeId), 2);  // the size entry is not checked
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(Uint(g, kTypeId), 3u);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(SetUint(g, kTypeId, 4), 1);  // the write is checked too, and stores
  EXPECT_EQ(Uint(g, kTypeId), 4u);
  EXPECT_EQ(boxes.Count(), 1u);  // once per drawing
}

TEST_F(PointTest, SetDefaultsTakesBothVariablesThroughTheWriteRules) {
  auto set = Export<RegenSetDefaultsProc>("QVW30POINTSetDefaults");
  auto update = Export<RegenUpdateDefaultsProc>("QVW30POINTUpdateDefaults");
  ASSERT_NE(set, nullptr);
  ASSERT_NE(update, nullptr);
  GraphicRecord* g = NewPoint(nullptr);
  SetReal(g, kSizeId, 3);
  // Setting the size made the block, and that already set the flag through SetDefaults. It is
  // cleared by hand so that the direct call below can be seen to set it. The size 3 likewise
  // differs from what the call must store.
  prGraphicSetFlags(g, prGraphicGetFlags(g) & ~GRAPHIC_KIND_FLAG);
  GraphicSetDirty(g, 0);
  TableSetNumericVar(vars, 20649, 0);  // raised to the smallest size
  TableSetIntVar(vars, 20648, 2);
  EXPECT_EQ(set(g, drawing), 1);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_KIND_FLAG);
  EXPECT_TRUE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN);
  EXPECT_DOUBLE_EQ(Real(g, kSizeId), 0.00001);
  EXPECT_EQ(Uint(g, kTypeId), 2u);
  // UpdateDefaults hands them back.
  SetReal(g, kSizeId, 1.5);
  SetUint(g, kTypeId, 4);
  // The opposite direction: the point's 1.5 and 4 replace the 0 and 2 that the drawing held.
  update(g, drawing);
  double s = 0;
  int32_t t = 0;
  TableGetNumericVar(vars, 20649, &s);
  TableGetIntVar(vars, 20648, &t);
  EXPECT_DOUBLE_EQ(s, 1.5);
  EXPECT_EQ(t, 4);
}

TEST_F(PointTest, TheDefaultExportsActOnlyForThisKind) {
  auto set = Export<RegenSetDefaultsProc>("QVW30POINTSetDefaults");
  auto update = Export<RegenUpdateDefaultsProc>("QVW30POINTUpdateDefaults");
  GraphicRecord* plain = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, plain);
  TableSetNumericVar(vars, 20649, 3.0);
  // A graphic of another method is turned away before anything is touched: no block, no flag, and
  // the drawing keeps its 3.0.
  EXPECT_EQ(set(plain, drawing), 0);
  update(plain, drawing);
  double s = 0;
  TableGetNumericVar(vars, 20649, &s);
  EXPECT_DOUBLE_EQ(s, 3.0);
  EXPECT_TRUE(DataChildren(plain).empty());
  EXPECT_FALSE(prGraphicGetFlags(plain) & GRAPHIC_KIND_FLAG);
  GraphicRecord* g = NewPoint(nullptr);
  // Without a drawing the answer is 0 even for a point of this kind.
  EXPECT_EQ(set(g, nullptr), 0);
}

TEST_F(PointTest, GetPropPageGivesTheKindAndNoPageYet) {
  auto page = Export<RegenGetPropPageProc>("QVW30POINTGetPropPage");
  // Starts with method 0, so the number found at the end was put there by the call, although it
  // returns null.
  GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  GraphicAdd(root, g);
  EXPECT_EQ(page(g, nullptr), nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(g), method);
}

}  // namespace
}  // namespace pttest
