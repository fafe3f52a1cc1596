// The measuring tools' shared routines, called directly on a host's
// drawing: unit choices and state, the factor, length texts, result
// records and their messages, the height pick.
#include <cstring>
#include <string>

#include "gauge_fixture.h"
#include "measure.h"

namespace gaugetest {
namespace {

using namespace qv::tools;

class MeasureTest : public GaugeTest {
 protected:
  TableRecord* Vars() { return DrawingGetTable(host->drawing, "_DrawingDefaults_"); }
  std::string Length(double v, int32_t system, const char* unit, int32_t size = 128) {
    char b[128] = "";
    const int32_t n = FormatMeasureLength(host->drawing, v, b, size, system, unit);
    EXPECT_EQ(n, static_cast<int32_t>(std::strlen(b)));
    return b;
  }
};

TEST_F(MeasureTest, LengthTexts) {
  TableSetIntVarEx(Vars(), "$LUPREC", 2);
  struct Row {
    double value;
    int32_t system;
    const char* unit;
    const char* text;
  };
  const Row rows[] = {
      {12.5, 2, "mm", "12.5 mm"},
      {3.25, 2, "m", "3.25 m"},
      {3.25, 2, "", "3.25"},
      {3.25, 2, nullptr, "3.25"},
      // Feet and inches: the value in feet taken to inches, no unit name.
      {1.5, 3, "ft", "1'-6\""},
      {1.0, 4, "ft", "1'-0\""},
      // 25.4 mm is one inch.
      {25.4, 3, "mm", "1\""},
  };
  for (const Row& r : rows) EXPECT_EQ(Length(r.value, r.system, r.unit), r.text) << r.value << " " << r.system;
  EXPECT_EQ(Length(0.5, 5, "in"), "1/2 in");
}

TEST_F(MeasureTest, TheUnitNameOnlyWithRoomAndNoBufferGivesZero) {
  TableSetIntVarEx(Vars(), "$LUPREC", 0);
  // "12" and " mm": appended only while 2 + 2 + 3 stays below the size.
  EXPECT_EQ(Length(12, 2, "mm", 7), "12");
  EXPECT_EQ(Length(12, 2, "mm", 8), "12 mm");
  char b[8] = "x";
  EXPECT_EQ(FormatMeasureLength(host->drawing, 1, b, 0, 2, "mm"), 0);
  EXPECT_EQ(FormatMeasureLength(host->drawing, 1, b, -5, 2, "mm"), 0);
  EXPECT_EQ(FormatMeasureLength(host->drawing, 1, nullptr, 128, 2, "mm"), 0);
  EXPECT_STREQ(b, "x");
}

TEST_F(MeasureTest, StoredPrecisionOfAnyValue) {
  for (const char* stored : {"-7", "1000", "junk", ""}) {
    TableSetStringVarEx(Vars(), "$LUPREC", stored);
    const std::string t = Length(1.0 / 3, 2, "mm");
    EXPECT_FALSE(t.empty()) << stored;
    EXPECT_LT(t.size(), 128u) << stored;
  }
}

TEST_F(MeasureTest, FactorFromTheDrawingUnitToTheUnitInUse) {
  UnitsSetLinearUnit(Vars(), "mm");
  EXPECT_DOUBLE_EQ(MeasureUnitFactor(host->drawing, "mm"), 1.0);
  EXPECT_NEAR(MeasureUnitFactor(host->drawing, "in"), 1 / 25.4, 1e-12);
  EXPECT_NEAR(MeasureUnitFactor(host->drawing, "m"), 0.001, 1e-12);
  EXPECT_EQ(MeasureUnitFactor(host->drawing, "no such unit"), 0.0);
  EXPECT_EQ(MeasureUnitFactor(nullptr, "mm"), 0.0);
}

TEST_F(MeasureTest, UnitChoicesAndTheUnitInUse) {
  ASSERT_EQ(kMeasureUnitChoiceCount, 9);
  EXPECT_EQ(FindMeasureUnitChoice(105), nullptr);
  EXPECT_EQ(FindMeasureUnitChoice(115), nullptr);
  EXPECT_STREQ(FindMeasureUnitChoice(112)->caption, "Unit:Fract Ft-In");
  EXPECT_EQ(FindMeasureUnitChoice(112)->system, 4);
  // A unit name of any length is kept whole.
  const std::string long_name(100, 'u');
  UnitsSetLinearUnit(Vars(), long_name.c_str());
  UnitsSetLinearSystem(Vars(), 5);
  MeasureUnits units;
  units.OnReset(host->drawing);
  EXPECT_EQ(units.unit(), long_name);
  EXPECT_EQ(units.system(), 5);
  EXPECT_EQ(units.Choose(104), 0);
  ASSERT_EQ(units.Choose(113), 1);
  EXPECT_EQ(units.unit(), "mm");
  EXPECT_EQ(units.system(), 2);
  // A chosen unit stays over a reset and an output; the default follows the drawing.
  UnitsSetLinearUnit(Vars(), "ft");
  units.OnReset(host->drawing);
  units.BeforeOutput(host->drawing);
  EXPECT_EQ(units.unit(), "mm");
  units.Choose(106);
  EXPECT_EQ(units.unit(), "ft");
  UnitsSetLinearUnit(Vars(), "m");
  units.BeforeOutput(host->drawing);
  EXPECT_EQ(units.unit(), "m");
}

TEST_F(MeasureTest, PaperAndAngleTexts) {
  char b[128];
  EXPECT_GT(FormatPaperLength(host->drawing, 10, b, 128), 0);
  EXPECT_EQ(FormatPaperLength(host->drawing, 10, nullptr, 128), 0);
  ASSERT_GT(FormatMeasureAngle(host->drawing, 3.14159265358979 / 2, b, 128), 0);
  EXPECT_NE(std::string(b).find("90"), std::string::npos) << b;
}

TEST_F(MeasureTest, ResultRecordsAndTheirMessages) {
  MeasureResultRecord* r = NewMeasureResult(kResultDistance);
  ASSERT_NE(r, nullptr);
  // Appends are bounded: 599 characters and the zero.
  const std::string number(128, '7');
  for (int i = 0; i < 6; ++i) AppendMeasureText(r, number.c_str());
  EXPECT_EQ(std::strlen(r->text), 599u);
  AppendMeasureText(r, "more");
  EXPECT_EQ(std::strlen(r->text), 599u);
  host->log.clear();
  SendMeasureResult(host->main_frame, r);
  ASSERT_EQ(host->log.size(), 2u);
  EXPECT_EQ(host->log[0].message, kMsgClearResults);
  EXPECT_EQ(host->log[1].message, kMsgMeasureResult);
  EXPECT_EQ(host->log[1].kind, kResultDistance);
  EXPECT_EQ(host->log[1].text, std::string(599, '7'));

  host->log.clear();
  EXPECT_EQ(AnnounceMeasureTool(host->main_frame, kResultArea), 0);
  ASSERT_EQ(host->log.size(), 3u);
  EXPECT_EQ(host->log[1].message, kMsgMeasureResult);
  EXPECT_EQ(host->log[1].lparam, 0);
  EXPECT_EQ(host->log[2].kind, kResultArea);
  EXPECT_EQ(host->log[2].text, "");

  host->log.clear();
  MODLXTestFailAllocation(1);
  EXPECT_EQ(AnnounceMeasureTool(host->main_frame, kResultArea), kStatusFailed);
  MODLXTestFailAllocation(0);
  EXPECT_EQ(host->log.size(), 2u);
}

TEST_F(MeasureTest, SnapFlagsOfTheSnapMode) {
  struct Row {
    int32_t mode;
    uint32_t flags;
  };
  const Row rows[] = {
      {0, 767},
      {0x10, 2815},
      {0x100, 2815},
      {0x08, 767 | 1u << 14},
      {0x40, 767 | 1u << 15},
      {0x20, 767 | 1u << 16},
      {0x80, 767 | 1u << 17},
      {0x1F8, 2815 | 0xFu << 14},
      {-1, 2815 | 0xFu << 14},
      {0x7FFFFE00, 767},
  };
  for (const Row& r : rows) EXPECT_EQ(SnapModePickFlags(r.mode), r.flags) << std::hex << r.mode;
}

TEST_F(MeasureTest, HeightOnlyOnAnExactMatchOfXAndY) {
  GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(10, 10, 5);
  GraphicVertexAdd(g, v);
  VertexSet(v, 20, 10, 5);
  GraphicVertexAdd(g, v);
  VertexDispose(&v);
  GraphicAdd(host->root, g);
  GraphicSetTreeIDs(g, host->drawing);
  double x = 0, y = 0, z = 0;
  // Snapped to the end point (the snap mode asks for end points): its z.
  ASSERT_EQ(PickPointHeight(host->drawing, 0, 10, 10, 0, &x, &y, &z), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(z, 5);
  // Near the line but not on it: the given point and its own z.
  ASSERT_EQ(PickPointHeight(host->drawing, 0, 15, 10.001, 1, &x, &y, &z), 1);
  EXPECT_EQ(y, 10.001);
  EXPECT_EQ(z, 1);
  // Nothing near.
  ASSERT_EQ(PickPointHeight(host->drawing, 0, 300, 300, 2, &x, &y, &z), 1);
  EXPECT_EQ(z, 2);
  // With a work plane the point is taken through it.
  Matrix* m = MatrixNewEx();
  DrawingCreateWorkPlane(host->drawing, m);
  MatrixDispose(&m);
  ASSERT_EQ(PickPointHeight(host->drawing, 0, 10, 10, 0, &x, &y, &z), 1);
  EXPECT_EQ(z, 5);
  MODLXTestFailAllocation(1);
  EXPECT_EQ(PickPointHeight(host->drawing, 0, 10, 10, 0, &x, &y, &z), 0);
  MODLXTestFailAllocation(0);
}

}  // namespace
}  // namespace gaugetest
