// The read and write rules of the dimension properties, the defaults traded
// with the drawing's variables, and the check of the VARTYPE fields.
#include <cmath>

#include "dim_fixture.h"
#include "win/ui.h"

namespace dimtest {
namespace {

// A write (property, value) after a preset, then a read.
struct RuleCase {
  // The label goes into SCOPED_TRACE, so a failing row of the table names itself.
  const char* what;
  // The presets go straight into the block bytes and bypass the write rules. That is how a row can
  // start from a value a normal write would change, such as $DIMZIN 8, which a write stores as 0.
  std::vector<std::pair<int32_t, double>> preset;  // stored as they are, in the block
  int32_t write;
  double value;
  int32_t read;
  double expected;
};

TEST_F(DimTest, ReadAndWriteRules) {
  const double huge = HUGE_VAL;
  const RuleCase cases[] = {
      {"$DIMTIH reads the OR with $DIMTOH", {{22, 1}, {27, 1}}, 22, 0, 22, 1},
      {"$DIMTOH reads the OR with $DIMTIH", {{22, 0}, {27, 0}}, 22, 1, 27, 1},
      {"both clear", {{22, 1}, {27, 0}}, 22, 0, 27, 0},
      {"$DIMZIN 8 is stored as 0", {}, 32, 8, 32, 0},
      {"$DIMZIN 8 stored elsewhere reads 0", {{32, 8}}, 32, 8, 32, 0},
      {"$DIMZIN 4", {}, 32, 4, 32, 4},
      {"PenColor sets the three colours", {}, 37, 5, 8, 5},
      {"PenColor reads the common colour", {}, 37, 5, 37, 5},
      {"PenColor reads no common colour", {{6, 5}, {7, 5}, {8, 7}}, 8, 7, 37, 0xFFFFFFFF},
      {"PenColor indeterminate stores nothing", {{6, 3}, {7, 3}, {8, 3}}, 37, 0xFFFFFFFF, 6, 3},
      {"PenColor none stores nothing", {{6, 3}, {7, 3}, {8, 3}}, 37, 0xFFFFFFFE, 8, 3},
      {"ExplodeScale scales $DIMSCALE", {{13, 1.5}, {35, 1}}, 38, 2, 13, 3},
      {"ExplodeScale divides $DIMLFAC", {{13, 1.5}, {35, 1}}, 38, 2, 35, 0.5},
      {"ExplodeScale is stored", {{13, 1.5}, {35, 1}}, 38, 2, 38, 2},
      {"ExplodeScale 0 stores nothing", {{13, 1.5}}, 38, 0, 13, 1.5},
      {"ExplodeScale tiny stores nothing", {{13, 1.5}, {38, 1}}, 38, 1e-8, 38, 1},
      {"ExplodeScale HUGE_VAL stores nothing", {{35, 1}}, 38, huge, 35, 1},
      {"a tiny $DIMSCALE becomes the factor", {{13, 1e-9}}, 38, 4, 13, 4},
      {"a HUGE_VAL $DIMLFAC becomes its inverse", {{35, huge}}, 38, 4, 35, 0.25},
      {"a negative factor", {{13, 2}, {35, 1}}, 38, -2, 35, -0.5},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh graphic with its own block for each row keeps one row's writes out of the next.
    GraphicRecord* g = NewDim();
    AddBlock(g, LayoutBlock(c.preset));
    const LayoutRow& w = RowOf(c.write);
    // Type 5 is VT_R8. Other values travel as 32 bit integers, and a double holds even 0xFFFFFFFF
    // exactly, so the cast loses nothing.
    if (w.type == 5)
      SetReal(g, c.write, c.value);
    else
      SetUint(g, c.write, static_cast<uint32_t>(c.value));
    if (RowOf(c.read).type == 5)
      EXPECT_DOUBLE_EQ(Real(g, c.read), c.expected);
    else
      EXPECT_EQ(Uint(g, c.read), static_cast<uint32_t>(c.expected));
  }
}

// The OR of the two flags is made on reading, not on writing. The block keeps 0 for $DIMTIH and 1
// for $DIMTOH, while the variables get what a read gives, which is 1 for both.
TEST_F(DimTest, TheStoredValuesOfTihAndTohStayAsWritten) {
  GraphicRecord* g = NewDim();
  SetUint(g, 22, 0);
  SetUint(g, 27, 1);
  const uint8_t* b = static_cast<const uint8_t*>(GraphicGetKindData(DataChildren(g)[0]));
  EXPECT_EQ(GetU16(b, 362), 0);
  EXPECT_EQ(GetU16(b, 444), 1);
  EXPECT_EQ(GetI32(b, 614), 0u);  // PenColor's own slot stays 0
  RegenMethodUpdateDefaults(app, method[0], g, drawing);
  // Starting from -1 shows a lookup that fails to fill in the value, since neither 0 nor 1 could
  // then appear by chance.
  int32_t tih = -1, toh = -1;
  TableGetIntVar(vars, 20688, &tih);
  TableGetIntVar(vars, 20689, &toh);
  EXPECT_EQ(tih, 1);
  EXPECT_EQ(toh, 1);
}

// The return value and the dirty flag are independent: an unchanged value succeeds, text that is
// no number returns 0, and both leave the graphic marked for regeneration.
TEST_F(DimTest, EveryWriteMarksTheGraphicAlsoWhenNothingChangesOrTheValueDoesNotConvert) {
  auto set = Export<RegenSetPropertyProc>("QVW25DimLinSetProperty");
  ASSERT_NE(set, nullptr);
  GraphicRecord* g = NewDim();
  double scale = 1.0;
  ASSERT_NE(set(g, Id(13), VT_R8, &scale), 0);
  // The flag is cleared before each write under test, otherwise the mark left by the write before
  // would satisfy the check.
  GraphicSetDirty(g, 0);
  ASSERT_EQ(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN, 0u);
  EXPECT_NE(set(g, Id(13), VT_R8, &scale), 0);  // unchanged
  EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN, 0u);
  GraphicSetDirty(g, 0);
  BSTR text = qv::ole::AnsiBstr("wide");
  EXPECT_EQ(set(g, Id(13), VT_BSTR, &text), 0);  // does not convert
  SysFreeString(text);
  EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN, 0u);
  // The failed conversion left the stored scale alone.
  EXPECT_DOUBLE_EQ(Real(g, 13), 1.0);
  GraphicSetDirty(g, 0);
  double zero = 0;
  EXPECT_NE(set(g, Id(38), VT_R8, &zero), 0);  // ExplodeScale 0 stores nothing
  EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN, 0u);
}

TEST_F(DimTest, SetDefaultsCopiesTheThirtyFiveVariablesInto) {
  GraphicRecord* g = NewDim();
  // Properties 19, 33 and 38 have no drawing variable, so these values must survive the copy.
  // Together with PenColor they are the 4 of the 39 properties outside the 35 pairs.
  SetUint(g, 19, 4);
  SetUint(g, 33, 1);
  SetReal(g, 38, 2.0);
  SetUint(g, 8, 9);  // $DIMCLRT, a variable's: overwritten
  // The snapshot is taken after the writes above, so the calls that must do nothing can be
  // compared byte for byte.
  std::vector<uint8_t> before = BytesOf(DataChildren(g)[0]);
  // Each variable gets its own value, so a swapped pair shows up. The 16 bit ones also get high
  // bits: for i = 3 the variable holds 0x70017 and the property must end up as 23. The 32 bit ones
  // use all four bytes, which reveals a truncated copy.
  for (int i = 0; i < 35; ++i) {
    const LayoutRow& r = RowOf(kPairs[i].number);
    if (r.type == 5)
      TableSetNumericVar(vars, kPairs[i].variable, 10 + i);
    else
      TableSetIntVar(vars, kPairs[i].variable, r.type == 18 ? 0x70000 + 20 + i : 0x01020300 + i);
  }
  // Clearing the kind flag first makes it visible which call sets it: the two calls without effect
  // must leave it clear, the real one must set it.
  prGraphicSetFlags(g, prGraphicGetFlags(g) & ~static_cast<uint32_t>(GRAPHIC_KIND_FLAG));
  // Another kind and a null drawing do nothing.
  RegenMethodSetDefaults(app, method[1], g, drawing);
  RegenMethodSetDefaults(app, method[0], g, nullptr);
  EXPECT_EQ(BytesOf(DataChildren(g)[0]), before);
  EXPECT_EQ(prGraphicGetFlags(g) & GRAPHIC_KIND_FLAG, 0u);

  EXPECT_EQ(RegenMethodSetDefaults(app, method[0], g, drawing), 1);
  EXPECT_NE(prGraphicGetFlags(g) & GRAPHIC_KIND_FLAG, 0u);
  const uint8_t* b = static_cast<const uint8_t*>(GraphicGetKindData(DataChildren(g)[0]));
  for (int i = 0; i < 35; ++i) {
    const LayoutRow& r = RowOf(kPairs[i].number);
    SCOPED_TRACE(r.name);
    if (r.type == 5) {
      // A property's value lies 12 bytes into its record, whatever its type.
      EXPECT_EQ(GetF64(b, r.offset + 12), 10.0 + i);
    } else if (r.type == 18) {
      EXPECT_EQ(GetU16(b, r.offset + 12), 20 + i);  // the low 16 bits
    } else {
      EXPECT_EQ(GetI32(b, r.offset + 12), 0x01020300u + i);
    }
  }
  EXPECT_EQ(GetU16(b, 54), 4);    // $DIMSTYLE
  EXPECT_EQ(GetU16(b, 540), 1);   // $$ArrowInside
  EXPECT_EQ(GetI32(b, 614), 0u);  // PenColor's slot
  EXPECT_EQ(GetF64(b, 630), 2.0);  // ExplodeScale
}

// The opposite direction to SetDefaults. Values differ from pair to pair, 0.5 + i for reals and 40
// + i for integers, so a value that lands in the wrong variable is noticed.
TEST_F(DimTest, UpdateDefaultsCopiesThePropertiesIntoTheVariables) {
  GraphicRecord* g = NewDim();
  for (int i = 0; i < 35; ++i) {
    const LayoutRow& r = RowOf(kPairs[i].number);
    // These three do not simply read back what was written: 22 and 27 are ORed together and 32 has
    // its own rule for 8. Property 32 gets a plain value below.
    if (r.number == 22 || r.number == 27 || r.number == 32) continue;
    if (r.type == 5)
      SetReal(g, r.number, 0.5 + i);
    else
      SetUint(g, r.number, 40 + i);
  }
  SetUint(g, 32, 2);
  SetUint(g, 29, 3);  // $DIMTSZ
  RegenMethodUpdateDefaults(app, method[1], g, drawing);  // another kind: nothing
  double asz = 0;
  TableGetNumericVar(vars, 20675, &asz);
  // $DIMASZ is pair 1, so its property holds 0.5 + 1 = 1.5. Finding that here would mean the call
  // for the wrong kind had copied.
  EXPECT_NE(asz, 0.5 + 1);
  RegenMethodUpdateDefaults(app, method[0], g, drawing);
  for (int i = 0; i < 35; ++i) {
    const LayoutRow& r = RowOf(kPairs[i].number);
    SCOPED_TRACE(r.name);
    if (r.number == 22 || r.number == 27) continue;
    if (r.type == 5) {
      double v = 0;
      TableGetNumericVar(vars, kPairs[i].variable, &v);
      EXPECT_DOUBLE_EQ(v, 0.5 + i);
    } else {
      int32_t v = 0;
      TableGetIntVar(vars, kPairs[i].variable, &v);
      EXPECT_EQ(v, r.number == 32 ? 2 : r.number == 29 ? 3 : 40 + i);
    }
  }
  // The integer property 29 must also be readable as a number from its variable, as 3.0.
  double tsz = 0;
  EXPECT_EQ(TableGetNumericVar(vars, 20685, &tsz), 1);
  EXPECT_EQ(tsz, 3.0);
}

TEST_F(DimTest, UpdateDefaultsWithoutABlockWritesNoVariable) {
  GraphicRecord* g = NewDim();
  // Both variables get known values that the update must leave in place.
  TableSetNumericVar(vars, 20675, 0.33);
  TableSetIntVar(vars, 20695, 0);
  // The graphic has no block yet, so the update needs memory for one. The failure is switched off
  // again right after the call so that the checks run normally.
  MODLXTestFailAllocation(1);
  RegenMethodUpdateDefaults(app, method[0], g, drawing);
  MODLXTestFailAllocation(0);
  double asz = 0;
  int32_t aso = -1;
  TableGetNumericVar(vars, 20675, &asz);
  TableGetIntVar(vars, 20695, &aso);
  EXPECT_DOUBLE_EQ(asz, 0.33);
  EXPECT_EQ(aso, 0);
}

// Keeps the recorded message boxes of one test.
struct Boxes {
  // The recorded boxes are shared by the whole process. Clearing them here makes Count cover only
  // what happens after construction.
  Boxes() { qv::win::ClearRecorded(); }
  size_t Count() const { return qv::win::RecordedMessageBoxes().size(); }
};

TEST_F(DimTest, AWrongTypeFieldOfAsoOrSe1WarnsOncePerDrawingAndTheAccessGoesOn) {
  // A property's type lies 8 bytes into its record. The records of properties 1 and 16 begin at 8
  // and 274, so the fields are at 16 and 282.
  for (int32_t type_field : {8 + 8, 274 + 8}) {
    SCOPED_TRACE(type_field);
    // The warning comes once per drawing, so each field needs a drawing of its own; in a shared
    // one the second field would stay silent.
    DrawingRecord* other = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* r2 = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(other, r2);
    GraphicRecord* g = GraphicNewEx(app, method[0], GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAdd(r2, g);
    std::vector<uint8_t> bytes = LayoutBlock({{1, 1}, {16, 1}});
    // 19 is VT_UI4, while these flags are stored as VT_UI2.
    PutI32(bytes, type_field, 19);
    AddBlock(g, bytes);
    Boxes boxes;
    const int32_t number = type_field == 16 ? 1 : 16;
    EXPECT_EQ(Uint(g, number), 1u);  // read on
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(SetUint(g, number, 0), 1);
    EXPECT_EQ(Uint(g, number), 0u);  // written
    // By now there have been two reads and a write, yet still one box.
    EXPECT_EQ(boxes.Count(), 1u);  // once per drawing
    DrawingDispose(&other);
  }
}

TEST_F(DimTest, OtherPropertiesDoNotCheckTheTypeFields) {
  GraphicRecord* g = NewDim();
  std::vector<uint8_t> bytes = LayoutBlock();
  // This spoils the type field of property 1, but the read below is of property 2.
  PutI32(bytes, 16, 5);
  AddBlock(g, bytes);
  Boxes boxes;
  EXPECT_DOUBLE_EQ(Real(g, 2), 0.18);
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
}  // namespace dimtest
