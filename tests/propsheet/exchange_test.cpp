// The library's data exchange and validation functions: the report flag's
// two failure paths, the unchanged-control skip, integer and real texts,
// units, drawing variables, table items, the scale combo, fonts and
// effects, radio groups and the range prompts.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "exchange_fixture.h"
#include "mfc/prompts.h"
#include "propsheet/pickers.h"
#include "win/profile.h"

namespace sheettest {
// Drives the exchange and validation functions one call at a time against real controls: a test
// sets a control or a member, runs one exchange through Save or Load, then checks the result, the
// member and the recorded prompts. A result of 1 means done, 0 means nothing exchanged or a
// failure with the report flag off, and -1 means the fixture caught the user exception. Prompts()
// empties the recorded boxes, so LastPromptText() has to be read before it. The run-time class
// defined here sets own apart from the plain plug-in page, which the unchanged-control skip
// depends on.
IMPLEMENT_DYNAMIC(OwnClassPage, CGraphicPropertyPage)
}  // namespace sheettest

namespace {

using sheettest::ExchangeTest;

// The kind picks the overload, because each member width has its own range and prompt: 65536 fails
// as a word, while 4294967295 still fits a UINT. A byte refuses 256 but wraps a negative number,
// so -300 is stored as -300 + 512 = 212.
TEST_F(ExchangeTest, IntegerTextsFollowTheirFormatsMarkersAndParseRules) {
  enum Kind { kByte, kInt, kWord, kUInt };
  const struct {
    Kind kind;
    const char* text;
    int result;        // -1: failed
    uint32_t stored;   // when stored
    UINT prompt;       // when failed
  } cases[] = {
      {kByte, "-1", 1, 255, 0},
      {kByte, "255", 1, 255, 0},
      {kByte, "256", -1, 0, AFX_IDP_PARSE_BYTE},
      {kByte, "-300", 1, 212, 0},  // the byte keeps its wrap
      {kInt, "  42\t ", 1, 42, 0},
      {kInt, "0", 1, 0, 0},
      {kInt, "00", 1, 0, 0},
      {kInt, "-0", -1, 0, AFX_IDP_PARSE_INT},  // 0 from a text not starting with '0'
      {kInt, "", -1, 0, AFX_IDP_PARSE_INT},
      {kInt, "12ab", -1, 0, AFX_IDP_PARSE_INT},
      {kInt, "x", -1, 0, AFX_IDP_PARSE_INT},
      {kInt, "99999999999", 1, 0x7FFFFFFFu, 0},  // the 32-bit range's end
      {kInt, "-99999999999", 1, 0x80000000u, 0},
      {kWord, "65535", 1, 65535, 0},
      {kWord, "65536", -1, 0, AFX_IDP_PARSE_UINT},
      {kWord, "-1", -1, 0, AFX_IDP_PARSE_UINT},
      {kUInt, "4294967295", 1, 0xFFFFFFFFu, 0},
      {kUInt, "99999999999", 1, 0xFFFFFFFFu, 0},
      {kUInt, "-2", 1, 0xFFFFFFFEu, 0},
      {kUInt, " 7 x", -1, 0, AFX_IDP_PARSE_UINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Both report modes run on the same text, since a rejected text must raise the exception and
    // prompt with 1, but only return 0 with 0.
    for (int report : {1, 0}) {
      SetText(10, c.text);
      // No row stores 9, so a failed save that still touched its member would show up.
      uint8_t b = 9;
      int i = 9;
      uint16_t w = 9;
      UINT u = 9;
      const int got = Save([&](CDataExchange* dx) {
        switch (c.kind) {
          case kByte: return DDX_Text(report, dx, 10, b);
          case kInt: return DDX_Text(report, dx, 10, i);
          case kWord: return DDX_Text(report, dx, 10, w);
          default: return DDX_Text(report, dx, 10, u);
        }
      });
      // Widened to 32 bits so that one column serves all kinds: the int lower limit, stored for
      // -99999999999, compares as 0x80000000.
      const uint32_t value = c.kind == kByte ? b : c.kind == kInt ? static_cast<uint32_t>(i) : c.kind == kWord ? w : u;
      if (c.result == 1) {
        EXPECT_EQ(got, 1);
        EXPECT_EQ(value, c.stored);
        EXPECT_TRUE(Prompts().empty());
      } else if (report) {
        EXPECT_EQ(got, -1);
        EXPECT_EQ(value, 9u);
        EXPECT_EQ(Prompts(), std::vector<UINT>{c.prompt});
        EXPECT_EQ(GetFocus(), Item(10));  // back on the control
      } else {
        EXPECT_EQ(got, 0);
        EXPECT_EQ(value, 9u);
        EXPECT_TRUE(Prompts().empty());
      }
    }
  }
  // Loads: formats and markers.
  SetText(10, "kept");
  // Each member holds its type's marker, for which a load returns 0. The byte, int and UINT
  // overloads leave the edit as it was, but the 16-bit one empties it, so w is loaded only after
  // the check for "kept".
  uint8_t b = 0xFF;
  int i = INT32_MIN;
  UINT u = 0xFFFFFFFFu;
  uint16_t w = 0xFFFF;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, b); }), 0);
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, i); }), 0);
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, u); }), 0);
  EXPECT_EQ(Text(10), "kept");
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, w); }), 0);
  EXPECT_EQ(Text(10), "");
  i = -17;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, i); }), 1);
  EXPECT_EQ(Text(10), "-17");
  // One below the marker is an ordinary value again, and it shows unsigned, not as -2.
  u = 0xFFFFFFFEu;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, u); }), 1);
  EXPECT_EQ(Text(10), "4294967294");
  // Only the first 31 characters are read.
  SetText(10, "0000000000000000000000000000000012");
  // The final 12 lies past the cut, so only zeros are read, and they count as a number because the
  // text starts with '0'. The member held -17 before, so the 0 proves that the save took place.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, i); }), 1);
  EXPECT_EQ(i, 0);
}

TEST_F(ExchangeTest, SkipMembersReadNothingFromUntouchedControlsOfAPluginPage) {
  SetText(10, "5", plugin);
  SetText(21, "1 : 2", plugin);
  // As after activation: the controls listed unchanged but one.
  plugin->m_controlStatus = {{10, 0}, {11, 1}, {21, 0}};
  // The 7 differs from what edit 10 (5) or the combo (1 : 2) would give, so a write to d is
  // noticed.
  double d = 7;
  CString scale("x");
  // Adding the comparison exposes a member that was written by a call claiming to have skipped: a
  // result of 0 with 5 stored in v would add up to 1.
  const std::function<int(CDataExchange*)> members[] = {
      [](CDataExchange* dx) { uint8_t v = 1; return DDX_Text(1, dx, 10, v) + (v != 1); },
      [](CDataExchange* dx) { int v = 1; return DDX_Text(1, dx, 10, v) + (v != 1); },
      [](CDataExchange* dx) { uint16_t v = 1; return DDX_Text(1, dx, 10, v) + (v != 1); },
      [](CDataExchange* dx) { UINT v = 1; return DDX_Text(1, dx, 10, v) + (v != 1); },
      [&](CDataExchange* dx) { return DDX_TextLinear(1, dx, 10, d, drawing, HUGE_VAL, 0, 0) + (d != 7); },
      [&](CDataExchange* dx) { return DDX_CBScale(1, dx, 21, scale, vars, &d) + (d != 7); },
      [&](CDataExchange* dx) { return DDX_CBVarString(1, dx, 21, vars, 20531); },
      [&](CDataExchange* dx) { return DDX_CBVarScale(1, dx, 21, drawing); },
      [&](CDataExchange* dx) {
        return DDX_TextVarDeviceInches(1, dx, 10, vars, vars, 20540, 0, 0, AFX_IDP_PARSE_REAL_RANGE);
      },
  };
  // Run gets the plug-in page explicitly, because Save is bound to own, where the skip does not
  // apply.
  for (size_t k = 0; k < std::size(members); ++k) {
    EXPECT_EQ(Run(plugin, true, members[k]), 0) << k;
  }
  EXPECT_TRUE(Prompts().empty());
  // Changed controls exchange, and a stock page always does.
  plugin->SetControlStatus(10, 1);
  int v = 1;
  // With its status at 1 the control counts as changed, so the call that was skipped above now
  // stores the 5.
  EXPECT_EQ(Run(plugin, true, [&](CDataExchange* dx) { return DDX_Text(1, dx, 10, v); }), 1);
  EXPECT_EQ(v, 5);
  SetText(10, "6");
  // Here the edit is the one on own, which is read without any status having been set for it.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, v); }), 1);
  EXPECT_EQ(v, 6);
}

// The rows pin where the notation changes: 0.00001234 stays fixed and is cut to 0.000012, the ten
// times smaller 0.000001234 gets an exponent, and 100000 stays plain although 123456 does not.
TEST_F(ExchangeTest, FloatAndDoubleTextsShowSixDecimalsAndHoldTheFloatRange) {
  const struct {
    double value;
    const char* shown;
  } shows[] = {{0.1234567, "0.123457"}, {123456, "1.23456E+05"}, {0.000001234, "1.234E-06"},
               {0.00001234, "0.000012"}, {100000, "100000"},     {0, "0"}};
  for (const auto& s : shows) {
    // The float and the double overload must give the same text, so the shown digits have to
    // survive the narrowing to float.
    float f = static_cast<float>(s.value);
    EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, f); }), 1);
    EXPECT_EQ(Text(10), s.shown);
    double d = s.value;
    EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 11, d); }), 1);
    EXPECT_EQ(Text(11), s.shown);
  }
  float f = 0;
  SetText(10, "-1e39");
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, f); }), 1);
  EXPECT_EQ(f, FLT_MAX);
  SetText(10, " 2.5 ");
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, f); }), 1);
  EXPECT_EQ(f, 2.5f);
  SetText(10, "1e400");  // a range error to an infinity
  // Unlike 1e39, which a double can still hold, 1e400 overflows while the text is being read, so
  // it fails as an unreadable number.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, f); }), -1);
  EXPECT_EQ(Prompts(), std::vector<UINT>{AFX_IDP_PARSE_REAL});
  // The double member: the marker, overflow to it, an empty edit and a
  // text that does not read.
  double d = HUGE_VAL;
  // For a double the marker counts as a finished load with a text of its own, where the integer
  // overloads return 0.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 11, d); }), 1);
  EXPECT_EQ(Text(11), "*****");
  SetText(11, "1e39");
  // The assignment in the argument resets d just before the call, so the HUGE_VAL must come from
  // the save: 1e39 fits a double but exceeds the float range.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Text(1, dx, 11, d = 0); }), 1);
  EXPECT_EQ(d, HUGE_VAL);
  SetText(11, "");
  d = 3;
  // An empty edit is no error even with reporting on: there is no exception, and d keeps its 3.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Text(1, dx, 11, d); }), 0);
  EXPECT_EQ(d, 3);
  SetText(11, "abc");
  // A text that does not read does change the member, to 0, although the result is 0 as for the
  // empty edit. A result of 0 therefore does not promise an untouched member.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Text(0, dx, 11, d); }), 0);
  EXPECT_EQ(d, 0.0);
  EXPECT_TRUE(Prompts().empty());
  // Blank members: blanks save 0, a disabled edit is emptied on load.
  SetText(11, " \t ");
  d = 3;
  UINT u = 3;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextBlank(1, dx, 11, d); }), 1);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextBlank(1, dx, 11, u); }), 1);
  EXPECT_EQ(u, 0u);
  EnableWindow(Item(11), FALSE);
  d = 4;
  // The disabled state wins over the value: the 4 is not shown, yet the load returns 1.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_TextBlank(1, dx, 11, d); }), 1);
  EXPECT_EQ(Text(11), "");
}

TEST_F(ExchangeTest, TheLocalesDecimalCharacterIsRead) {
  // The decimal character comes from the intl section of the profile, and MODLXWinIniChanged has
  // to follow the write so that the library takes up the new setting.
  ASSERT_TRUE(WriteProfileString("intl", "sDecimal", ","));
  MODLXWinIniChanged();
  float f = 0;
  SetText(10, "2,5");
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, f); }), 1);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Text(1, dx, 10, f); }), 1);
  EXPECT_EQ(Text(10), "2,5");
  // A null key removes the whole intl section. The second notification is needed as well, or later
  // tests in this process would go on reading and showing a comma.
  WriteProfileString("intl", nullptr, nullptr);
  MODLXWinIniChanged();
}

TEST_F(ExchangeTest, UnitsAwareLengthsAnglesAndPaper) {
  // Without a drawing: a silent failure, or the exchange failed with no box.
  double v = 1;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextLinear(0, dx, 10, v, nullptr, 0, 0, 0); }), 0);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextLinear(1, dx, 10, v, nullptr, 0, 0, 0); }), -1);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextPaper(1, dx, 10, v, nullptr, 0); }), -1);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextAngular(1, dx, 10, v, nullptr, 0); }), -1);
  EXPECT_TRUE(Prompts().empty());
  // A length that does not read leaves the fallback.
  SetText(10, "nonsense");
  // The HUGE_VAL argument is the fallback. It replaces the 1 in v when the text does not read, so
  // the member changes although the call returns 0.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextLinear(0, dx, 10, v, drawing, HUGE_VAL, 0, 0); }), 0);
  EXPECT_EQ(v, HUGE_VAL);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextLinear(1, dx, 10, v, drawing, HUGE_VAL, 0, 0); }), -1);
  EXPECT_TRUE(Prompts().empty());
  // The marker shows empty; a value round-trips through the drawing's text.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_TextLinear(1, dx, 10, v, drawing, 0, 0, 0); }), 1);
  EXPECT_EQ(Text(10), "");
  v = 12.5;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_TextLinear(1, dx, 10, v, drawing, 0, 0, 0); }), 1);
  const std::string shown = Text(10);
  EXPECT_FALSE(shown.empty());
  // Starts at 0 so that the 12.5 has to come from the text the load has just written.
  double back = 0;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextLinear(1, dx, 10, back, drawing, HUGE_VAL, 0, 0); }), 1);
  EXPECT_NEAR(back, 12.5, 1e-6);
  SetText(10, "  ");
  // The last argument is 1 here and 0 in the calls above; with it, blanks are accepted and store 0
  // instead of the fallback.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextLinear(1, dx, 10, back, drawing, HUGE_VAL, 0, 1); }), 1);
  EXPECT_EQ(back, 0.0);
  // Paper in the $LUPAPER1 unit with its name; millimetres shown there.
  TableSetStringVar(vars, 20532, "in");
  double mm = 25.4;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_TextPaperMM(1, dx, 10, mm, drawing, 0); }), 1);
  EXPECT_NE(Text(10).find("in"), std::string::npos) << Text(10);
  // 25.4 mm is exactly 1 in, so the text must begin with 1 as well as carry the unit's name.
  EXPECT_EQ(Text(10).rfind("1", 0), 0u) << Text(10);
  SetText(10, "2");
  // A number without a unit is taken in the $LUPAPER1 unit: 2 in * 25.4 = 50.8 mm. The
  // DDX_TextPaper call below reads the same text but stores inches, so it gives 2.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextPaperMM(1, dx, 10, mm, drawing, 0); }), 1);
  EXPECT_NEAR(mm, 50.8, 1e-9);
  double inches = 0;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextPaper(1, dx, 10, inches, drawing, 0); }), 1);
  EXPECT_NEAR(inches, 2, 1e-9);
  // World lengths: shown times the scale and the unit's millimetres.
  TableSetStringVar(vars, 20531, "cm");
  double world = 1;  // 1 cm at scale 2 = 20 mm on paper
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_TextPaperWorld(1, dx, 10, world, drawing, 2.0, 0); }), 1);
  SetText(10, "1 in");
  // A unit in the text overrides the drawing's cm: 1 in is 25.4 mm on paper, divided by the scale
  // 2 it is 12.7 mm, and divided by 10 it is 1.27 cm.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextPaperWorld(1, dx, 10, world, drawing, 2.0, 0); }), 1);
  EXPECT_NEAR(world, 25.4 / 2 / 10, 1e-9);
  // A scale as close to zero as 1e-8 is refused, quietly here because report is 0.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextPaperWorld(0, dx, 10, world, drawing, 1e-8, 0); }), 0);
  // Angles in the drawing's system; radians as decimal degrees.
  double angle = M_PI / 2;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_TextAngular(1, dx, 10, angle, drawing, 0); }), 1);
  // Cleared so that the quarter turn has to be parsed back from the text just shown.
  angle = 0;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextAngular(1, dx, 10, angle, drawing, 0); }), 1);
  EXPECT_NEAR(angle, M_PI / 2, 1e-6);
  SetText(10, "#?");
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextAngular(0, dx, 10, angle, drawing, 0); }), 0);
  double radians = M_PI;
  // This member takes no drawing, so its degrees do not follow the drawing's angle system: pi
  // shows as 180, and 90 saves as pi / 2.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_TextRadians(1, dx, 10, radians); }), 1);
  EXPECT_EQ(Text(10), "180");
  SetText(10, "90");
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextRadians(1, dx, 10, radians); }), 1);
  EXPECT_NEAR(radians, M_PI / 2, 1e-6);
}

// Every refused save is followed by a fresh read of the variable, because a value stored ahead of
// the range check would already have changed the drawing.
TEST_F(ExchangeTest, VariableMembersWriteOnlyAfterTheirChecks) {
  constexpr uint16_t kVar = 20540;  // a numeric variable
  TableSetNumericVar(vars, kVar, 1.0);
  SetText(10, "50");
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextVarNumeric(0, dx, 10, vars, kVar, 0, 10); }), 0);
  double now = 0;
  TableGetNumericVar(vars, kVar, &now);
  EXPECT_EQ(now, 1.0);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextVarNumeric(1, dx, 10, vars, kVar, 0, 10); }), -1);
  EXPECT_EQ(Prompts(), std::vector<UINT>{AFX_IDP_PARSE_REAL_RANGE});
  SetText(10, "");
  // An empty edit is treated neither as an error nor as zero: nothing is written, and the variable
  // keeps its 1.0.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextVarNumeric(1, dx, 10, vars, kVar, 0, 10); }), 0);
  TableGetNumericVar(vars, kVar, &now);
  EXPECT_EQ(now, 1.0);
  SetText(10, "5");
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_TextVarNumeric(1, dx, 10, vars, kVar, 0, 10); }), 1);
  TableGetNumericVar(vars, kVar, &now);
  EXPECT_EQ(now, 5.0);
  // Device inches: shown in the $LUPAPER1 unit, stored in inches.
  TableSetStringVar(vars, 20532, "mm");
  TableSetNumericVar(vars, kVar, 0.5);
  // 0.5 in * 25.4 gives the 12.7 mm expected below.
  EXPECT_EQ(Load([&](CDataExchange* dx) {
              return DDX_TextVarDeviceInches(1, dx, 10, vars, vars, kVar, 0, 1, AFX_IDP_PARSE_REAL_RANGE);
            }),
            1);
  EXPECT_EQ(Text(10).rfind("12.7", 0), 0u) << Text(10);
  SetText(10, "50.8");
  // 50.8 mm is 2 in, above the upper limit of 1, so the variable must keep 0.5.
  EXPECT_EQ(Save([&](CDataExchange* dx) {
              return DDX_TextVarDeviceInches(1, dx, 10, vars, vars, kVar, 0, 1, AFX_IDP_PARSE_REAL_RANGE);
            }),
            -1);
  TableGetNumericVar(vars, kVar, &now);
  EXPECT_EQ(now, 0.5);
  EXPECT_EQ(Prompts(), std::vector<UINT>{AFX_IDP_PARSE_REAL_RANGE});
  SetText(10, "25.4");
  // The limits are in inches, not in the shown unit: 25.4 mm becomes 1 in and passes 0 to 2,
  // though the number typed is far above 2.
  EXPECT_EQ(Save([&](CDataExchange* dx) {
              return DDX_TextVarDeviceInches(1, dx, 10, vars, vars, kVar, 0, 2, AFX_IDP_PARSE_REAL_RANGE);
            }),
            1);
  TableGetNumericVar(vars, kVar, &now);
  EXPECT_NEAR(now, 1.0, 1e-12);
  // Combo index: the fallback for no selection or out of range.
  constexpr uint16_t kIntVar = 20529;
  HWND combo = Item(22);
  for (const char* s : {"a", "b", "c"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  TableSetIntVar(vars, kIntVar, 3);
  // Item 0 stands for the value 2 and the last value is 3, so a stored 3 selects item 3 - 2 = 1.
  // The fallback is also 2.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBVarIndex(1, dx, 22, vars, kIntVar, 2, 3, 2); }), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  SendMessage(combo, CB_SETCURSEL, 2, 0);  // 2 + 2 lies past the last
  // Item 2 would mean 4, beyond the last value 3, so the fallback 2 is stored and the save still
  // succeeds without a prompt.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBVarIndex(1, dx, 22, vars, kIntVar, 2, 3, 2); }), 1);
  int32_t index = 0;
  TableGetIntVar(vars, kIntVar, &index);
  EXPECT_EQ(index, 2);
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  // Put back to 3 first: the variable already holds the fallback from the previous save, and a
  // call that wrote nothing would go unnoticed.
  TableSetIntVar(vars, kIntVar, 3);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBVarIndex(1, dx, 22, vars, kIntVar, 2, 3, 2); }), 1);
  TableGetIntVar(vars, kIntVar, &index);
  EXPECT_EQ(index, 2);
}

TEST_F(ExchangeTest, TheScaleComboKeepsDescendingOrderAndTheItemsSpelling) {
  HWND combo = Item(21);
  for (const char* s : {"1 : 1", "1 : 2", "1 : 4"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  CString text("3 : 4");
  double scale = 0;
  // The items stand for 1, 0.5 and 0.25, so 0.75 is inserted between the first two, at index 1.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBScale(1, dx, 21, text, vars, &scale); }), 1);
  EXPECT_DOUBLE_EQ(scale, 0.75);
  std::string item;
  ASSERT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  char buffer[64] = "";
  SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buffer));
  EXPECT_STREQ(buffer, "3 : 4");
  // Equal in value: that item is selected and its text taken.
  SetWindowText(combo, "2 : 4");
  // 2 : 4 is 0.5, the value of 1 : 2, which the insertion above moved to index 2. The count stays
  // at 4 because an equal value adds no item.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBScale(1, dx, 21, text, vars, &scale); }), 1);
  EXPECT_STREQ(text, "1 : 2");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 4);
  // Smaller than all: appended.
  SetWindowText(combo, "1 = 8");
  // '=' separates the sides as ':' does: 1 / 8 = 0.125 is below the 0.25 of the last item, so the
  // new item gets index 4.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBScale(1, dx, 21, text, vars, &scale); }), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 4);
  // Texts without ':' or '=' or with a bad side: message 123.
  for (const char* bad : {"12", "a : 2", "1 : 0", ""}) {
    SetWindowText(combo, bad);
    // The prompt of the reporting call is drained before the quiet call runs, so a box from the
    // quiet one would show up in the next round, or after the loop for the last text.
    EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBScale(1, dx, 21, text, vars, &scale); }), -1) << bad;
    EXPECT_EQ(Prompts(), std::vector<UINT>{IDS_ATTR_BAD_SCALE}) << bad;
    EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBScale(0, dx, 21, text, vars, &scale); }), 0) << bad;
  }
  EXPECT_EQ(LastPromptText(), "");
  // An empty text is built from the value at four places, notifications
  // off meanwhile, the precision then restored.
  TableSetIntVar(vars, 20529, 0);
  text = "";
  scale = 0.3;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBScale(1, dx, 21, text, vars, &scale); }), 1);
  // The tolerance leaves room for rounding to four places. Variable 20529 must read 0 again below,
  // because the precision is raised only while the text is built.
  EXPECT_NEAR(scale, 0.3, 1e-4);
  int32_t precision = -1;
  TableGetIntVar(vars, 20529, &precision);
  EXPECT_EQ(precision, 0);
  text = "";
  // With an empty text and no value pointer there is nothing to build a scale from, so the load
  // fails.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBScale(1, dx, 21, text, vars, nullptr); }), -1);
}

TEST_F(ExchangeTest, TableItemsByKeyColourAndName) {
  HWND list = Item(20);
  for (const char* s : {"00000001\tOne", "00000002\tTwo", "0000000A\tTen"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Each item is an eight-digit hexadecimal key, a tab and a name. Key 10 therefore matches
  // 0000000A, which is at index 2.
  UINT key = 10;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_LBTableIndex(1, dx, 20, key); }), 1);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  key = 0;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_LBTableIndex(1, dx, 20, key); }), 1);
  EXPECT_EQ(key, 10u);
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  key = 77;
  // Without a selection the save still returns 1 but leaves the member alone; 77 is the key of no
  // item, so it shows that nothing was written.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_LBTableIndex(1, dx, 20, key); }), 1);
  EXPECT_EQ(key, 77u);
  // Colours: two items of one colour, the later one chosen.
  HWND colours = Item(22);
  for (const char* s : {"000000FF\tRed", "0000FF00\tGreen", "000000FF\tAlso red"})
    SendMessage(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  UINT colour = 0xFF;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBTableColor(1, dx, 22, colour); }), 1);
  EXPECT_EQ(SendMessage(colours, CB_GETCURSEL, 0, 0), 2);
  colour = 0x123;
  // A colour that no item carries clears the selection left by the load before, instead of keeping
  // item 2.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBTableColor(1, dx, 22, colour); }), 1);
  EXPECT_EQ(SendMessage(colours, CB_GETCURSEL, 0, 0), -1);
  SendMessage(colours, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBTableColor(1, dx, 22, colour); }), 1);
  EXPECT_EQ(colour, 0xFF00u);
  // Names through the picker's table.
  const uint16_t walls = LayerNew(drawing, "Walls", 1, 0, 0, 0, 0, 0);
  HWND layers = Item(32008);
  // Names are resolved through the table that the fill message hands to the picker, so the control
  // has to be filled before any lookup.
  TableFillRequest request{LayerGetHandle(drawing), {}, walls};
  SendMessage(layers, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
  EXPECT_EQ(LookupControlItem(layers, "Walls"), walls);
  EXPECT_EQ(LookupControlItem(layers, "Nowhere"), 0u);
  // The list does hold an item named One, but lookup needs a picker's table, so the answer is 0,
  // the same as for an unknown name.
  EXPECT_EQ(LookupControlItem(list, "One"), 0u);  // no picker
  UINT id = walls;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBTableIndex(1, dx, 32008, id); }), 1);
  // Cleared so that the save has to find the layer's id again from the name shown in the control.
  id = 0;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBTableIndex(1, dx, 32008, id); }), 1);
  EXPECT_EQ(id, walls);
}

TEST_F(ExchangeTest, FontSizeStyleAndEffects) {
  HWND sizes = Item(32001);
  TableFillRequest request{nullptr, {}, 0};
  request.value.number = 12.0f;
  SendMessage(sizes, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
  double size = HUGE_VAL;
  SetWindowText(sizes, "kept");
  // The marker leaves the size text as it is and still counts as done, whereas DDX_TextLinear
  // empties its edit for the same value.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBFontSize(1, dx, 32001, size); }), 1);
  EXPECT_EQ(Text(32001), "kept");
  // Not a font-size picker: failed.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBFontSize(1, dx, 22, size); }), -1);
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBFontSize(0, dx, 22, size); }), 0);
  // Styles: a mixed mask selects nothing; a pick sets bits 0 and 1.
  DDP_BitField style{3, 0};
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_CBFontStyle(1, dx, 32002, &style); }), 1);
  EXPECT_EQ(SendMessage(Item(32002), CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessage(Item(32002), CB_GETCURSEL, 0, 0), -1);
  // Saving without a selection keeps both mask bits, so an undecided style is not turned into a
  // definite one.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBFontStyle(1, dx, 32002, &style); }), 1);
  EXPECT_EQ(style.mask, 3);
  SendMessage(Item(32002), CB_SETCURSEL, 3, 0);
  // Bit 0x10 lies outside the two style bits and must survive: item 3 gives 0x10 | 3 = 0x13, and
  // the pick clears the mask.
  style.value = 0x10;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_CBFontStyle(1, dx, 32002, &style); }), 1);
  EXPECT_EQ(style.mask, 0);
  EXPECT_EQ(style.value, 0x13);
  // Effects: the third state keeps its mask bit; a click clears it.
  DDP_BitField effects{0x0040, 0x0004};
  // The pair is mask, then value. Bit 0x0040 is undecided, so box 105 shows the third state, and
  // value bit 0x0004 checks box 103.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_ChkBoxEffects(1, dx, &effects); }), 1);
  EXPECT_EQ(SendMessage(Item(105), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  EXPECT_EQ(SendMessage(Item(103), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_ChkBoxEffects(1, dx, &effects); }), 1);
  EXPECT_EQ(effects.mask, 0x0040);
  SendMessage(Item(105), BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(Item(106), BM_SETCHECK, BST_INDETERMINATE, 0);  // a definite box clicked into the third state
  // Box 105 is now definite, so 0x0040 moves from the mask to the value. Box 106 had no mask bit
  // at the load, so its third state is not accepted: it is reset to unchecked and adds no bit.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_ChkBoxEffects(1, dx, &effects); }), 1);
  EXPECT_EQ(effects.mask, 0);
  EXPECT_EQ(effects.value, 0x0004 | 0x0040);
  EXPECT_EQ(SendMessage(Item(106), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ExchangeTest, RadioGroupsEndAtTheNextGroupAndCountOnlyRadioButtons) {
  int index = 2;
  // Index 2 is button 33 because the group's radio buttons are 30, 32 and 33; id 31 is not
  // counted, and 34 is outside the group.
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Radio(1, dx, 30, index); }), 1);
  EXPECT_EQ(SendMessage(Item(33), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(Item(34), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  uint16_t word = 0;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Radio(1, dx, 30, word); }), 1);
  EXPECT_EQ(word, 2);
  // The map: values[0] none, then one value per button.
  const int values[] = {-1, 1, 0, 7};
  const struct {
    int value, checked;  // checked: the button id, 0 none
  } loads[] = {{0, 32}, {1, 30}, {5, 0}, {7, 33}};
  // 0 is values[2] and checks the second button, 32; 1 is values[1] and checks 30; 7 is values[3]
  // and checks 33. 5 is not in the map, so every button is cleared.
  for (const auto& l : loads) {
    int v = l.value;
    EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_RadioMap(1, dx, 30, v, values, 4); }), 1);
    for (int id : {30, 32, 33})
      EXPECT_EQ(SendMessage(Item(id), BM_GETCHECK, 0, 0), id == l.checked ? BST_CHECKED : BST_UNCHECKED) << l.value;
  }
  int v = 3;
  SendMessage(Item(33), BM_SETCHECK, BST_UNCHECKED, 0);
  // The last load left only 33 checked and it has just been cleared, so the save takes values[0],
  // which is -1.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_RadioMap(1, dx, 30, v, values, 4); }), 1);
  EXPECT_EQ(v, -1);  // none checked
  SendMessage(Item(33), BM_SETCHECK, BST_CHECKED, 0);
  // The count includes the entry for none, so 3 covers just two buttons. The checked third one,
  // 33, has no value, and the save fails.
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_RadioMap(1, dx, 30, v, values, 3); }), -1);
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_RadioMap(0, dx, 30, v, values, 3); }), 0);
  // The three-state check with the 16-bit value.
  uint16_t check = 0xFFFF;
  EXPECT_EQ(Load([&](CDataExchange* dx) { return DDX_Check(1, dx, 103, check); }), 1);
  EXPECT_EQ(SendMessage(Item(103), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  // Cleared so that the 0xFFFF has to be read back from the control's third state.
  check = 0;
  EXPECT_EQ(Save([&](CDataExchange* dx) { return DDX_Check(1, dx, 103, check); }), 1);
  EXPECT_EQ(check, 0xFFFF);
  // A control that is not there: the framework's not-supported exception.
  CWnd control;
  bool thrown = false;
  try {
    // Run catches only CUserException, so this exception passes through Load to the handler here,
    // which frees it with Delete() as MFC exceptions require.
    Load([&](CDataExchange* dx) { return DDX_Control(1, dx, 999, control); });
  } catch (CNotSupportedException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

TEST_F(ExchangeTest, ValidationPromptsCarryTheLimits) {
  const auto save_check = [&](const std::function<int(CDataExchange*)>& f) { return Save(f); };
  EXPECT_EQ(save_check([](CDataExchange* dx) { return DDV_MinMaxInt(1, dx, 11, -5, 10); }), -1);
  EXPECT_EQ(LastPromptText().find("-5"), LastPromptText().find("-5"));
  EXPECT_NE(LastPromptText().find("-5"), std::string::npos) << LastPromptText();
  EXPECT_EQ(Prompts(), std::vector<UINT>{AFX_IDP_PARSE_INT_RANGE});
  // 4000000000 is above the signed 32-bit maximum, so finding it in the text shows that the limit
  // is printed unsigned.
  EXPECT_EQ(save_check([](CDataExchange* dx) { return DDV_MinMaxDWord(1, dx, 1, 2, 4000000000u); }), -1);
  EXPECT_NE(LastPromptText().find("4000000000"), std::string::npos) << LastPromptText();
  Prompts();
  EXPECT_EQ(save_check([](CDataExchange* dx) { return DDV_MinMaxByte(0, dx, 9, 1, 5); }), 0);
  // The limits are inclusive: 5 passes a range of 1 to 5.
  EXPECT_EQ(save_check([](CDataExchange* dx) { return DDV_MinMaxUI2(1, dx, 5, 1, 5); }), 1);
  EXPECT_EQ(Load([](CDataExchange* dx) { return DDV_MinMaxLong(1, dx, 9, 1, 5); }), 1);  // loads pass
  EXPECT_TRUE(Prompts().empty());
  double d = 1e8;
  // The two limits appear in different notations in one text: 1e-7 as 1E-07, but 10000000 in full.
  EXPECT_EQ(save_check([&](CDataExchange* dx) { return DDV_MinMaxDouble(1, dx, d, 1e-7, 10000000); }), -1);
  EXPECT_NE(LastPromptText().find("1E-07"), std::string::npos) << LastPromptText();
  EXPECT_NE(LastPromptText().find("10000000"), std::string::npos) << LastPromptText();
  Prompts();
  d = 2000;
  EXPECT_EQ(save_check([&](CDataExchange* dx) { return DDV_MinMaxDouble(1, dx, d, -1000, 1000); }), -1);
  EXPECT_NE(LastPromptText().find("-1000"), std::string::npos) << LastPromptText();
  Prompts();
  d = 2e38;
  // 2e38 is still below FLT_MAX, about 3.4e38, so the angle check has a tighter bound than the
  // float range.
  EXPECT_EQ(save_check([&](CDataExchange* dx) { return DDV_Radians(1, dx, d); }), -1);
  EXPECT_EQ(LastPromptText(), "Please enter a valid angle.");
  Prompts();
  d = 0;
  EXPECT_EQ(save_check([&](CDataExchange* dx) { return DDV_FontSize(1, dx, d); }), -1);
  EXPECT_EQ(Prompts(), std::vector<UINT>{IDS_ATTR_BAD_FONT_SIZE});
  d = -1;
  EXPECT_EQ(save_check([&](CDataExchange* dx) { return DDV_PositiveValue(0, dx, d); }), 0);
  d = 2;
  EXPECT_EQ(save_check([&](CDataExchange* dx) { return DDV_PositiveValue(0, dx, d); }), 1);
  d = 0;
  // Zero is refused along with negative numbers; only values above it pass.
  EXPECT_EQ(save_check([&](CDataExchange* dx) { return DDV_PositiveValue(1, dx, d); }), -1);
  EXPECT_EQ(LastPromptText(), "Please enter a positive number.");
  Prompts();
  CString text("abcdef");
  // Six characters exceed the limit of 5, and the text names that limit, not the length found.
  EXPECT_EQ(save_check([&](CDataExchange* dx) { return DDV_MaxChars(1, dx, text, 5); }), -1);
  EXPECT_NE(LastPromptText().find('5'), std::string::npos);
  EXPECT_EQ(Prompts(), std::vector<UINT>{AFX_IDP_PARSE_STRING_SIZE});
}

TEST_F(ExchangeTest, FillHelpersSkipEmptyItems) {
  HWND combo = Item(22);
  // Five ids from 16552 give two items, while three from 16551 give three, so the result counts
  // the items added, not the ids tried.
  EXPECT_EQ(FillComboStringTable(combo, 16552, 5), 2);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(FillComboStringTable(combo, 16551, 3), 3);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  TableRecord* styles = DrawingGetPropertyStyles(drawing);
  // The table can already hold entries, so later counts are compared with this one instead of a
  // fixed number.
  const int before = FillComboTable(combo, styles, 0);
  // The entry stores this array's address, not its text, so the array is static to outlive the
  // entry, which is deleted at the end.
  static char data[] = "Tree";
  TableEntryNew(styles, "WithData", reinterpret_cast<intptr_t>(data));
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(FillComboTable(combo, styles, 0), before + 1);
  HWND list = Item(20);
  const int listed = FillListBoxTable(list, styles, 3);
  EXPECT_EQ(listed, before + 1);
  char buffer[64] = "";
  // LB_FINDSTRING matches the start of an item, so the name alone finds it although a tab and the
  // data text follow.
  const auto at = SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("WithData"));
  ASSERT_GE(at, 0);
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buffer));
  EXPECT_STREQ(buffer, "WithData\tTree");
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(FillListBoxTable(list, styles, 2), 1);  // only the entry with a data text
  TableEntryDelete(styles, TableEntryGetIDFirst(styles, nullptr, "WithData"));
}

}  // namespace
