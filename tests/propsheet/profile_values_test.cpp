// The preset value lists of the INI file and the pen-width texts of both
// unit kinds.
#include <cstring>

#include "text_fixture.h"

namespace pickertest {
namespace {

using qv::propsheet::ProfileValueList;

class ProfileValues : public TextPickerTest {
 protected:
  std::vector<std::string> Walk(const char* section = "PenWidths", uint16_t variable = 20534) {
    std::vector<std::string> out;
    ProfileValueList list;
    for (const char* item = list.First(app, vars, section, variable); item; item = list.Next()) out.emplace_back(item);
    return out;
  }
};

TEST_F(ProfileValues, ItemsAreValueBlankKey) {
  struct Case {
    const char* ini;
    const char* key;
    std::vector<std::string> items;
  } cases[] = {
      {"[PenWidths]\nmm=0.25,0.5\n", "mm", {"0.25 mm", "0.5 mm"}},
      // A blank after a comma stays with its value; empty items are passed over.
      {"[PenWidths]\nmm=0.25, 0.5,,1\n", "mm", {"0.25 mm", " 0.5 mm", "1 mm"}},
      // References are followed; the item carries the key it ended on.
      {"[PenWidths]\nmillimetres=*mm\nmm=*metric\nmetric=0.1\n", "millimetres", {"0.1 metric"}},
      {"[PenWidths]\nmm=\n", "mm", {}},
      {"[PenWidths]\nmm=,,,\n", "mm", {}},
      {"[PenWidths]\nin=1\n", "mm", {}},
      {"[PenWidths]\nmm=*\n", "mm", {}},
      {"[FontSizes]\nmm=1\n", "mm", {}},
  };
  for (const Case& c : cases) {
    SetIni(c.ini);
    SetVar(20534, c.key);
    EXPECT_EQ(Walk(), c.items) << c.ini;
  }
  SetVar(20534, "");
  EXPECT_TRUE(Walk().empty());
  ProfileValueList list;
  EXPECT_EQ(list.First(app, nullptr, "PenWidths", 20534), nullptr);
  EXPECT_EQ(list.Next(), nullptr);
}

TEST_F(ProfileValues, ReferenceChainsEndAfterAHundredLookups) {
  // A self-reference never ends by itself.
  SetIni("[PenWidths]\nmm=*mm\n");
  EXPECT_TRUE(Walk().empty());
  // A chain that reaches its value at the 100th lookup still yields it; one more does not.
  for (int links : {99, 100}) {
    std::string text = "[PenWidths]\n";
    for (int i = 0; i < links; ++i) text += "k" + std::to_string(i) + "=*k" + std::to_string(i + 1) + "\n";
    text += "k" + std::to_string(links) + "=7\n";
    SetIni(text);
    SetVar(20534, "k0");
    EXPECT_EQ(Walk().size(), links == 99 ? 1u : 0u) << links;
  }
}

TEST_F(ProfileValues, LongKeysAndValuesStayBounded) {
  // A reference to a key longer than 31 characters is cut to 31.
  const std::string key31(31, 'k');
  SetIni("[PenWidths]\nmm=*" + key31 + "xyz\n" + key31 + "=2\n");
  SetVar(20534, "mm");
  EXPECT_EQ(Walk(), std::vector<std::string>{"2 " + key31});
  // A variable text longer than a key is cut the same way.
  SetVar(20534, (key31 + "tail").c_str());
  EXPECT_EQ(Walk(), std::vector<std::string>{"2 " + key31});
  // A value longer than 255 characters is read up to 255.
  std::string values;
  while (values.size() < 400) values += "1,";
  SetIni("[PenWidths]\nmm=" + values + "\n");
  SetVar(20534, "mm");
  EXPECT_EQ(Walk().size(), 128u);
}

TEST_F(ProfileValues, TwoWalksInterleave) {
  ProfileValueList pens, sizes;
  ASSERT_STREQ(pens.First(app, vars, "PenWidths", 20534), "0.25 mm");
  ASSERT_STREQ(sizes.First(app, vars, "FontSizes", 20533), "2.5 mm");
  EXPECT_STREQ(pens.Next(), "0.35 mm");
  EXPECT_STREQ(sizes.Next(), "3.5 mm");
  EXPECT_STREQ(pens.Next(), "0.5 mm");
}

TEST_F(ProfileValues, PenWidthTextsOfBothKinds) {
  using qv::propsheet::PenWidthFromText;
  using qv::propsheet::PenWidthToText;
  char text[256];
  double width = -1;
  // Device widths: inches, shown in the $LUPAPER3 unit.
  ASSERT_TRUE(PenWidthToText(drawing, 2, 0.5, text, sizeof text));
  EXPECT_STREQ(text, "12.7 mm");
  ASSERT_TRUE(PenWidthFromText(drawing, 2, "0.35 mm", &width));
  EXPECT_DOUBLE_EQ(width, 0.35 * 0.03937007874015748);
  ASSERT_TRUE(PenWidthFromText(drawing, 2, "0.35", &width));  // the paper unit by default
  EXPECT_DOUBLE_EQ(width, 0.35 * 0.03937007874015748);
  SetVar(20534, "in");
  ASSERT_TRUE(PenWidthToText(drawing, 2, 0.5, text, sizeof text));
  EXPECT_STREQ(text, "0.5 in");
  // Drawing widths: distances of the drawing.
  ASSERT_TRUE(PenWidthToText(drawing, 0, 2.5, text, sizeof text));
  EXPECT_STREQ(text, "2.5 mm");
  ASSERT_TRUE(PenWidthFromText(drawing, 0, "1 cm", &width));
  EXPECT_DOUBLE_EQ(width, 10.0);
  // Failures give 0 and an empty text, never what the buffer held.
  SetVar(20534, "furlongs-per-fortnight");
  std::strcpy(text, "stale");
  EXPECT_EQ(PenWidthToText(drawing, 2, 0.5, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(PenWidthFromText(drawing, 2, "0.35", &width), 0);
  EXPECT_EQ(PenWidthFromText(drawing, 0, "wide", &width), 0);
  EXPECT_EQ(PenWidthFromText(drawing, 0, "", &width), 0);
}

}  // namespace
}  // namespace pickertest
