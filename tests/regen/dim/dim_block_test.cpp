// The dimension kinds as bound by the regen scan, and a dimension's
// parameter block: made new, found current, upgraded, kept beside user
// property sets, taken from the active drawing, and without memory.
#include <cmath>

#include "dim_fixture.h"

namespace dimtest {
namespace {

// Checks how the six dimension kinds are bound and how a dimension's parameter block is kept. The
// block is a data child of 652 bytes with 39 numbered entries, made when a property is first read
// or written and not with the dimension itself. Property reads therefore drive these tests: a read
// makes the block from the drawing's variables, uses a current one or replaces an outdated one,
// and the child's bytes are compared afterwards. Child lists are fetched after the read, since an
// earlier list would miss a new or replaced block.
TEST_F(DimTest, TheScanBindsTheSixKindsInOrderWithTheirDescriptions) {
  const char* descriptions[6] = {"Linear Dimension", "Angular Dimension", "Diameter Dimension",
                                 "Radial Dimension", "Datum Dimension",   "Leader Dimension"};
  for (int k = 0; k < 6; ++k) {
    char text[64] = "";
    RegenMethodDescription(app, method[k], text, sizeof text);
    EXPECT_STREQ(text, descriptions[k]);
    EXPECT_EQ(RegenMethodGetType(app, method[k]), REGEN_KIND_LIBRARY);
    EXPECT_EQ(RegenMethodPropertyCount(app, method[k], nullptr), 39);
    if (k > 0) {
      // Methods are consecutive, while the bases lie 40 apart, one more than the 39 properties of
      // a kind.
      EXPECT_EQ(method[k], method[k - 1] + 1);
      EXPECT_EQ(base[k], base[k - 1] + 40);
    }
  }
}

TEST_F(DimTest, ANewBlockIsTheLayoutWithTheDrawingsVariablesApplied) {
  // Every variable gets a value of its own, different from the initial one.
  std::vector<std::pair<int32_t, double>> values;
  for (int i = 0; i < 35; ++i) {
    const LayoutRow& r = RowOf(kPairs[i].number);
    // The value depends on the type and on i, so two variables of one type that were mixed up
    // would show in the bytes.
    double v = r.type == 5 ? 0.5 + i * 0.25 : (r.type == 19 ? 0x10000 + i : 2 + i);
    if (r.number == 32) v = 3;  // $DIMZIN: a value the write rule keeps
    if (r.type == 5)
      TableSetNumericVar(vars, kPairs[i].variable, v);
    else
      TableSetIntVar(vars, kPairs[i].variable, static_cast<int32_t>(v));
    values.push_back({r.number, v});
  }
  GraphicRecord* g = NewDim();
  // This read makes the block that is compared below. Pair 1 is a real, so it expects 0.5 + 1 *
  // 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(Real(g, 2), values[1].second);  // $DIMASZ
  auto data = DataChildren(g);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(BytesOf(data[0]), LayoutBlock(values));
  EXPECT_EQ(Uint(g, 19), 0u);  // $DIMSTYLE has no variable
  EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_KIND_FLAG, 0u);
}

TEST_F(DimTest, ANewDimensionKeepsArrowKindsWhereTheVariablesHoldNoNumber) {
  TableSetNumericVar(vars, 20675, 0.25);  // $DIMASZ
  // Neither an empty string nor a word is a number, so properties 3 and 4 keep the layout's 1
  // while the numeric $DIMASZ is still applied.
  TableSetStringVar(vars, 20694, "");     // $DIMBLK
  TableSetStringVar(vars, 20708, "arrow");
  GraphicRecord* g = NewDim();
  EXPECT_DOUBLE_EQ(Real(g, 2), 0.25);
  EXPECT_EQ(Uint(g, 3), 1u);
  EXPECT_EQ(Uint(g, 4), 1u);
  EXPECT_EQ(Uint(g, 19), 0u);
}

// One block to try: the layout cut or lengthened to `length` bytes, then overwritten with `patch`
// at `patch_at`. `current` says whether it must be used as it is.
struct CurrentCase {
  const char* what;
  int32_t length;
  int32_t patch_at;  // -1 none
  uint32_t patch;
  bool current;
};

TEST_F(DimTest, OnlyACurrentBlockIsUsedAsItIs) {
  // A current block has at least 652 bytes and a last entry at 638 holding number 39, offset 646
  // and type 18. Each patched case spoils just one of those three.
  const CurrentCase cases[] = {
      {"the layout", 652, -1, 0, true},
      {"longer, right entry at 638", 700, -1, 0, true},
      {"one byte short", 651, -1, 0, false},
      {"last entry names 38", 652, 638, 38, false},
      {"type offset 645", 652, 642, 645, false},
      {"type 19", 652, 646, 19, false},
  };
  for (const CurrentCase& c : cases) {
    SCOPED_TRACE(c.what);
    GraphicRecord* g = NewDim();
    std::vector<uint8_t> bytes = LayoutBlock({{19, 6}, {13, 2.5}});
    // Bytes past the layout are filled with 0x5A, so the comparison below also shows that the
    // surplus of the 700-byte block is left alone.
    bytes.resize(static_cast<size_t>(c.length), 0x5A);
    if (c.patch_at >= 0) PutI32(bytes, c.patch_at, c.patch);
    GraphicRecord* child = AddBlock(g, bytes);
    EXPECT_EQ(Uint(g, 19), 6u);  // kept either way: the upgrade copies it
    // A current block is used as it is; an upgraded one takes the drawing's $DIMSCALE.
    EXPECT_DOUBLE_EQ(Real(g, 13), c.current ? 2.5 : 1.0);
    auto data = DataChildren(g);
    ASSERT_EQ(data.size(), 1u);
    // A current block stays the same child at its own length; an outdated one gives way to a new
    // child of 652 bytes.
    EXPECT_EQ(data[0] == child, c.current);
    EXPECT_EQ(GraphicGetKindDataLength(data[0]), c.current ? c.length : 652);
    if (c.current) {
      EXPECT_EQ(BytesOf(data[0]), bytes);
    }
  }
}

TEST_F(DimTest, AnOldBlockIsUpgradedKeepingStyleArrowInsideAndExplodeScale) {
  TableSetIntVar(vars, 20717, 1);       // $DIMAUN
  TableSetNumericVar(vars, 20674, 4.0);  // $DIMSCALE
  GraphicRecord* g = NewDim();
  std::vector<uint8_t> old = LayoutBlock({{19, 5}, {33, 1}, {38, 2.5}, {13, 9}});
  // Drops the last entry, 652 - 638 = 14 bytes, which is the one for property 39. The two header
  // words, total length and entry count, are lowered to match.
  old.resize(638);
  PutI32(old, 0, 638);
  PutI32(old, 4, 38);
  AddBlock(g, old);
  // Properties 19, 33 and 38 are carried over from the old block. The old scale of 9 is not:
  // property 13 takes the drawing's 4.
  EXPECT_EQ(Uint(g, 19), 5u);
  EXPECT_EQ(Uint(g, 33), 1u);
  EXPECT_DOUBLE_EQ(Real(g, 38), 2.5);
  EXPECT_EQ(Uint(g, 39), 1u);         // the drawing's $DIMAUN
  EXPECT_DOUBLE_EQ(Real(g, 13), 4.0);  // the drawing's current $DIMSCALE
  auto data = DataChildren(g);
  ASSERT_EQ(data.size(), 1u);
  const uint8_t* b = static_cast<const uint8_t*>(GraphicGetKindData(data[0]));
  ASSERT_EQ(GraphicGetKindDataLength(data[0]), 652);
  EXPECT_EQ(GetI32(b, 0), 652u);
  EXPECT_EQ(GetI32(b, 4), 39u);
  EXPECT_EQ(GetI32(b, 638), 39u);
  EXPECT_EQ(GetI32(b, 642), 646u);
  EXPECT_EQ(GetI32(b, 646), 18u);
}

TEST_F(DimTest, BlocksShorterThanTheHeaderAreUpgradedWithoutReadingPastTheirEnd) {
  // Lengths 0, 1 and 3 cannot hold the first header word, and 7 cuts the second one short.
  for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{7}, size_t{21}}) {
    SCOPED_TRACE(n);
    GraphicRecord* g = NewDim();
    std::vector<uint8_t> bytes(n, 0xFF);
    AddBlock(g, bytes);
    // The old bytes are all 0xFF, so the plain layout values 1.0 and 0 show that nothing was taken
    // from them.
    EXPECT_DOUBLE_EQ(Real(g, 38), 1.0);
    EXPECT_EQ(Uint(g, 19), 0u);
    auto data = DataChildren(g);
    ASSERT_EQ(data.size(), 1u);
    ASSERT_EQ(GraphicGetKindDataLength(data[0]), 652);
    EXPECT_EQ(GetI32(static_cast<const uint8_t*>(GraphicGetKindData(data[0])), 0), 652u);
  }
}

TEST_F(DimTest, AUserPropertySetAheadOfTheBlockIsLeftInPlace) {
  GraphicRecord* g = NewDim();
  std::vector<uint8_t> set = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C'};
  set.resize(48, 0x11);
  GraphicRecord* user = AddBlock(g, set);
  // The write has to pass over the user's set, which is the first data child, and add the block
  // behind it.
  SetReal(g, 2, 0.75);
  EXPECT_DOUBLE_EQ(Real(g, 2), 0.75);
  auto data = DataChildren(g);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0], user);
  EXPECT_EQ(BytesOf(user), set);
  EXPECT_EQ(GraphicGetKindDataLength(data[1]), 652);
}

TEST_F(DimTest, AGraphicOutsideAnyDrawingTakesTheActiveDrawingsVariables) {
  TableSetNumericVar(vars, 20683, 0.4);  // $DIMTXT
  AppSetActiveDrawing(app, drawing);
  GraphicRecord* g = NewDim(0, false);
  EXPECT_DOUBLE_EQ(Real(g, 31), 0.4);
  // No drawing holds this graphic, so the test disposes of it itself.
  GraphicDispose(&g);
  AppSetActiveDrawing(app, nullptr);
  g = NewDim(0, false);
  EXPECT_DOUBLE_EQ(Real(g, 31), 0.18);  // no drawing: the layout's value
  GraphicDispose(&g);
}

TEST_F(DimTest, WithoutMemoryReadsWriteNothingAndWritesAnswerZero) {
  GraphicRecord* g = NewDim();
  // The exported functions are called directly so that their return values can be checked.
  auto get = Export<RegenGetPropertyProc>("QVW25DimLinGetProperty");
  auto set = Export<RegenSetPropertyProc>("QVW25DimLinSetProperty");
  ASSERT_TRUE(get && set);
  // A value no property holds here, so an untouched output can be told from a written one.
  double v = -7;
  MODLXTestFailAllocation(1);
  EXPECT_EQ(get(g, Id(2), 0, VT_R8, &v), 0);
  EXPECT_EQ(v, -7);
  MODLXTestFailAllocation(1);
  double w = 3;
  EXPECT_EQ(set(g, Id(2), VT_R8, &w), 0);
  MODLXTestFailAllocation(0);
  // The failed calls leave no partial child behind, and with allocation restored the next read
  // makes the block as usual.
  EXPECT_TRUE(DataChildren(g).empty());
  EXPECT_DOUBLE_EQ(Real(g, 2), 0.18);
}

TEST_F(DimTest, ABlockSurvivesARoundTripThroughItsBytes) {
  // The stored form of a dimension is its data child's bytes: a graphic given
  // a copy of them reads the same values and keeps the bytes unchanged.
  GraphicRecord* g = NewDim();
  SetReal(g, 2, 0.3);
  SetUint(g, 19, 7);
  SetUint(g, 33, 1);
  SetReal(g, 38, 2.0);
  SetUint(g, 8, 0x00FF00);
  std::vector<uint8_t> saved = BytesOf(DataChildren(g)[0]);
  // If the reopened graphic took its values from the drawing, property 2 would now read 0.9
  // instead of the saved 0.3.
  TableSetNumericVar(vars, 20675, 0.9);  // the drawing changed since
  GraphicRecord* reopened = NewDim();
  AddBlock(reopened, saved);
  for (const LayoutRow& r : kLayout) {
    SCOPED_TRACE(r.name);
    if (r.type == 5)
      EXPECT_EQ(Real(reopened, r.number), Real(g, r.number));
    else
      EXPECT_EQ(Uint(reopened, r.number), Uint(g, r.number));
  }
  // Reading every property must not rewrite a current block.
  EXPECT_EQ(BytesOf(DataChildren(reopened)[0]), saved);
}

}  // namespace
}  // namespace dimtest
