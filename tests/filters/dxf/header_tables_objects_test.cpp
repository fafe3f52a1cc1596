// The HEADER, TABLES and OBJECTS readers against the recording context:
// variables by their descriptors and by position, seen flags, table counts
// below and above the announced one, line types and their dashes, the
// default entries, later releases' table heads, multiline styles, groups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dxf_test_support.h"
#include "recording_context.h"

namespace {

using dxftest::Pairs;
using dxftest::ReadText;
using dxftest::RecordingContext;

// Feeds short DXF texts to the reader and checks what reaches the context and the reader's own
// header record. Section and kEof build the text from code and value pairs; ReadText runs it and
// returns the number of entities or a negative code, and an optional lambda looks into the reader.
// The context's options decide whether unknown parts are skipped or end the read with -7, so many
// tests read one text both ways. Each read gets a fresh context, so its records belong to that
// text alone.
const int16_t kIgnore = dxf::kOptionIgnoreUnknown;

std::string Section(const std::string& name, const std::vector<std::string>& body) {
  return Pairs({"0", "SECTION", "2", name}) + Pairs(body) + Pairs({"0", "ENDSEC"});
}
const std::string kEof = Pairs({"0", "EOF"});

// Compares whole names, case included, and gives the index in the variable table, which is also
// the index of the seen flag. A missing name gives -1, to be ruled out before indexing.
int32_t Number(const char* name) {
  for (int32_t i = 0; i < dxf::kDxfHeaderVariableCount; ++i)
    if (std::strcmp(dxf::kDxfHeaderVariables[i].name, name) == 0) return i;
  return -1;
}

// In these cases the code settles the type: the text codes 1 to 8 give 0, the integer codes 62 and
// 70 give 1, the real codes 10, 40 and 50 give 2. A point has one code per coordinate, so count 3
// goes with 10, 20, 30.
TEST(DxfHeader, DescriptorsFollowTheirRule) {
  struct Case {
    const char* name;
    int count, type;
    std::vector<int16_t> codes;
  } cases[] = {{"$ACADVER", 1, 0, {1}},     {"$DIMSTYLE", 1, 0, {2}},  {"$DWGCODEPAGE", 1, 0, {3}},
               {"$HANDSEED", 1, 0, {5}},    {"$CELTYPE", 1, 0, {6}},   {"$DIMTXSTY", 1, 0, {7}},
               {"$CLAYER", 1, 0, {8}},      {"$ANGBASE", 1, 2, {50}},  {"$SNAPANG", 1, 2, {50}},
               {"$CECOLOR", 1, 1, {62}},    {"$LIMMAX", 2, 2, {10, 20}}, {"$VIEWCTR", 2, 2, {10, 20}},
               {"$EXTMIN", 3, 2, {10, 20, 30}}, {"$PINSBASE", 3, 2, {10, 20, 30}}, {"$LTSCALE", 1, 2, {40}},
               {"$TDCREATE", 1, 2, {40}},   {"$LUNITS", 1, 1, {70}},   {"$CELTSCALE", 1, 2, {40}},
               {"$CMLSCALE", 1, 2, {40}},   {"$DIMFIT", 1, 1, {70}},   {"$SAVEIMAGES", 1, 1, {70}}};
  for (const Case& c : cases) {
    const int32_t n = Number(c.name);
    ASSERT_GE(n, 0) << c.name;
    const dxf::DxfHeaderVariable& v = dxf::kDxfHeaderVariables[n];
    EXPECT_EQ(v.marker, 1) << c.name;
    EXPECT_EQ(v.count, c.count) << c.name;
    EXPECT_EQ(v.type, c.type) << c.name;
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(v.codes[i], c.codes[static_cast<size_t>(i)]) << c.name;
  }
  EXPECT_EQ(Number("$SAVEIMAGES"), 176);
  // The loop has already asserted that $CMLSCALE is in the table, so the index cannot be -1 here.
  EXPECT_EQ(dxf::kDxfHeaderVariables[Number("$CMLSCALE")].field, -1);
}

TEST(DxfHeader, VariablesAreStoredWithTheirSeenFlags) {
  RecordingContext c;
  const std::string text = Section("HEADER", {"9", "$ACADVER", "1", "AC1015", "9", "$EXTMIN", "20", "5", "10", "6",
                                              "30", "7", "9", "$DWGCODEPAGE", "3", "ANSI_1252", "9", "$CECOLOR", "62",
                                              "1", "9", "$LIMMAX", "10", "100", "20", "50", "9", "$MENU", "1", "",
                                              "9", "$CLAYER", "8", "WALLS"}) + kEof;
  EXPECT_EQ(ReadText(c, text, [](dxf::DxfReader& r) {
              const dxf::DxfHeaderRecord* h = r.header();
              ASSERT_NE(h, nullptr);
              EXPECT_STREQ(h->acadver, "AC1015");
              EXPECT_EQ(h->extmin.x, 5);  // by position, whatever the code
              EXPECT_EQ(h->extmin.y, 6);
              EXPECT_EQ(h->extmin.z, 7);
              // ANSI_1252 leaves this field at 0, yet the variable is flagged as seen below.
              EXPECT_EQ(h->dwgcodepage, 0);
              EXPECT_EQ(h->cecolor, 1);
              EXPECT_EQ(h->limmax.x, 100);
              EXPECT_STREQ(h->menu, "acad");  // an empty text leaves the default
              EXPECT_STREQ(h->clayer, "WALLS");
              EXPECT_EQ(h->ltscale, 1);
              // The loop walks the variable table, so the names come in table order, not file
              // order: $EXTMIN is second in the text and fourth here. $MENU is flagged although
              // its empty text stored nothing.
              std::vector<std::string> seen;
              for (int i = 0; i < dxf::kDxfHeaderVariableCount; ++i)
                if (r.seen()[i]) seen.push_back(dxf::kDxfHeaderVariables[i].name);
              EXPECT_EQ(seen, (std::vector<std::string>{"$ACADVER", "$CECOLOR", "$CLAYER", "$EXTMIN", "$LIMMAX",
                                                        "$MENU", "$DWGCODEPAGE"}));
            }),
            0);
  EXPECT_EQ(c.Logged("header").size(), 1u);
}

TEST(DxfHeader, OnlyTheVersionLeavesEveryOtherDefault) {
  RecordingContext c;
  EXPECT_EQ(ReadText(c, Section("HEADER", {"9", "$ACADVER", "1", "AC1012"}) + kEof, [](dxf::DxfReader& r) {
              int seen = 0;
              for (int i = 0; i < dxf::kDxfHeaderVariableCount; ++i) seen += r.seen()[i];
              // A sum of 1 together with the flag at index 0 means that $ACADVER alone was seen;
              // the values checked after it, apart from acadver, are defaults.
              EXPECT_EQ(seen, 1);
              EXPECT_EQ(r.seen()[0], 1);
              EXPECT_STREQ(r.header()->acadver, "AC1012");
              EXPECT_EQ(r.header()->extmin.x, 1e20);
              EXPECT_STREQ(r.header()->textstyle, "STANDARD");
              EXPECT_EQ(r.header()->tdcreate, 2449710.495988541);
            }),
            0);
}

TEST(DxfHeader, AVariableEndedEarlyLeavesItsPairForTheNext) {
  RecordingContext c;
  // A pair with code 9 met where a value is due serves twice: it is stored as the value and then
  // read again as the next variable's name. So acadver becomes the text $ANGBASE, and the 50, 30
  // behind it still sets angbase to 30. $EXTMAX has x from 10, 1 and loses its y to the $LUNITS
  // pair in the same way.
  const std::string text =
      Section("HEADER", {"9", "$ACADVER", "9", "$ANGBASE", "50", "30", "9", "$EXTMAX", "10", "1", "9", "$LUNITS",
                         "70", "4"}) + kEof;
  EXPECT_EQ(ReadText(c, text, [](dxf::DxfReader& r) {
              EXPECT_STREQ(r.header()->acadver, "$ANGBASE");
              EXPECT_EQ(r.header()->angbase, 30);
              EXPECT_EQ(r.header()->extmax.x, 1);
              EXPECT_EQ(r.header()->extmax.y, 0);  // the $LUNITS name read as a number
              EXPECT_EQ(r.header()->lunits, 4);
            }),
            0);
}

TEST(DxfHeader, UnknownVariablesAndGroups) {
  const std::string unknown = Section("HEADER", {"9", "$NEWVAR", "70", "1", "9", "$LUNITS", "70", "3"}) + kEof;
  const std::string stray = Section("HEADER", {"5", "1", "9", "$LUNITS", "70", "3"}) + kEof;
  const std::string wrong_code = Section("HEADER", {"9", "$LUNITS", "40", "3"}) + kEof;
  // An unknown variable, a group with no variable name before it, and a wrong code for $LUNITS.
  // With the option lunits is 3 in all three, since the value under code 40 is taken by position.
  for (const std::string* t : {&unknown, &stray, &wrong_code}) {
    RecordingContext strict;
    EXPECT_EQ(ReadText(strict, *t), -7);
    RecordingContext ignoring;
    ignoring.options = kIgnore;
    EXPECT_EQ(ReadText(ignoring, *t, [](dxf::DxfReader& r) { EXPECT_EQ(r.header()->lunits, 3); }), 0);
  }
  RecordingContext failing;
  failing.header_failure = dxf::kContextOutOfMemory;
  // The unknown variable ends the read with -7, so the failure set in the context does not show.
  EXPECT_EQ(ReadText(failing, unknown + Section("ENTITIES", {"0", "LINE"})), -7);
  RecordingContext failing2;
  failing2.header_failure = dxf::kContextOutOfMemory;
  // An empty HEADER parses, so the context's failure comes through as -9 and the LINE is not
  // reached.
  EXPECT_EQ(ReadText(failing2, Section("HEADER", {}) + Section("ENTITIES", {"0", "LINE"}) + kEof), -9);
  EXPECT_TRUE(failing2.entities.empty());
}

TEST(DxfTables, EntriesBelowAndAboveTheAnnouncedCount) {
  // Builds a LAYER table with an announced count and n real entries, and gives back the layer
  // records alone. Layer i has colour i + 1; L1 has an empty line type, recorded as a dash.
  auto layers = [](const char* announced, int n) {
    std::vector<std::string> body = {"0", "TABLE", "2", "LAYER", "70", announced};
    for (int i = 0; i < n; ++i)
      body.insert(body.end(), {"0", "LAYER", "2", "L" + std::to_string(i), "70", "0", "62", std::to_string(i + 1),
                               "6", i == 1 ? "" : "DASHED"});
    body.insert(body.end(), {"0", "ENDTAB"});
    RecordingContext c;
    EXPECT_EQ(ReadText(c, Section("TABLES", body) + kEof), 0);
    std::vector<std::string> out;
    for (const std::string& t : c.tables)
      if (t.rfind("t3 ", 0) == 0) out.push_back(t);
    return out;
  };
  // The announced count does not limit the entries: 2 announced and 3 given yields all three, with
  // the default layer 0 added at the end. Even -3 passes, leaving L0 and that default.
  EXPECT_EQ(layers("2", 3), (std::vector<std::string>{"t3 L0 f=0 c=1 DASHED", "t3 L1 f=0 c=2 -",
                                                      "t3 L2 f=0 c=3 DASHED", "t3 0 f=0 c=7 CONTINUOUS"}));
  EXPECT_EQ(layers("5", 1), (std::vector<std::string>{"t3 L0 f=0 c=1 DASHED", "t3 0 f=0 c=7 CONTINUOUS"}));
  EXPECT_EQ(layers("-3", 1).size(), 2u);
}

TEST(DxfTables, LineTypesAndTheirDashes) {
  // BYLAYER and ByBlock stand in the text but not among the expected records: the reader takes
  // both entries and passes neither on.
  const std::vector<std::string> ltypes = {
      "0", "TABLE", "2", "LTYPE", "70", "3",
      "0", "LTYPE", "2", "BYLAYER", "70", "0", "3", "", "72", "65", "73", "0", "40", "0",
      "0", "LTYPE", "2", "ByBlock", "70", "0", "73", "0",
      "0", "LTYPE", "2", "DASHED", "70", "0", "3", "__ __", "72", "65", "73", "2", "40", "0.75", "49", "0.5", "74",
      "0", "49", "-0.25", "74", "0",
      "0", "ENDTAB"};
  RecordingContext scaled;
  // $LTSCALE 2 is multiplied into the dashes, 0.5 to 1 and -0.25 to -0.5, but not into the pattern
  // length, which stays 0.75.
  EXPECT_EQ(ReadText(scaled, Section("HEADER", {"9", "$LTSCALE", "40", "2"}) + Section("TABLES", ltypes) + kEof), 0);
  std::vector<std::string> lt;
  for (const std::string& t : scaled.tables)
    if (t.rfind("t2 ", 0) == 0) lt.push_back(t);
  EXPECT_EQ(lt, (std::vector<std::string>{"t2 DASHED [__ __] n=2 len=0.75 1 -0.5", "t2 CONTINUOUS [Solid Line] n=0 len=0"}));
  RecordingContext plain;
  EXPECT_EQ(ReadText(plain, Section("TABLES", ltypes) + kEof), 0);
  EXPECT_EQ(plain.tables[1], "t2 DASHED [__ __] n=2 len=0.75 0.5 -0.25");
  struct Bad {
    const char* name;
    std::vector<std::string> groups;
  } bad[] = {{"a dash beyond the count", {"73", "1", "49", "1", "49", "2"}},
             {"a dash before the count", {"49", "1", "73", "1"}},
             {"fewer dashes than the count", {"73", "2", "49", "1"}},
             {"a negative count", {"73", "-2"}},
             {"a count the file cannot hold", {"73", "20000", "49", "1"}},
             {"a second count", {"73", "1", "73", "1", "49", "1"}}};
  // The option forgives unknown groups, not a dash list at odds with its count, so it is switched
  // on here to show that each case still fails.
  for (const Bad& b : bad) {
    std::vector<std::string> body = {"0", "TABLE", "2", "LTYPE", "0", "LTYPE", "2", "X"};
    body.insert(body.end(), b.groups.begin(), b.groups.end());
    body.insert(body.end(), {"0", "ENDTAB"});
    RecordingContext c;
    c.options = kIgnore;
    EXPECT_EQ(ReadText(c, Section("TABLES", body) + kEof), -7) << b.name;
  }
}

TEST(DxfTables, EveryTableEntrysGroups) {
  // In the DIMSTYLE entry code 5 names the arrow block, hence blk=ARROW below; the entry's handle
  // comes under 105 instead.
  const std::vector<std::string> body = {
      "0", "TABLE", "2", "VPORT", "0", "VPORT", "2", "*ACTIVE", "70", "0", "12", "5", "22", "6", "40", "20", "14",
      "0.5", "24", "0.5", "15", "2", "25", "2", "75", "1", "76", "1", "50", "30", "51", "90", "0", "ENDTAB",
      "0", "TABLE", "2", "STYLE", "0", "STYLE", "2", "ROMANS", "3", "romans.shx", "4", "", "41", "0.8", "50", "90",
      "42", "0.3", "0", "ENDTAB",
      "0", "TABLE", "2", "VIEW", "0", "VIEW", "2", "TOP", "40", "10", "41", "20", "10", "1", "20", "2", "50", "180",
      "0", "ENDTAB",
      "0", "TABLE", "2", "DIMSTYLE", "70", "1", "71", "0", "340", "1F", "0", "DIMSTYLE", "105", "27", "2", "STANDARD",
      "70", "0", "5", "ARROW", "41", "0.25", "140", "0.2", "77", "1", "178", "3", "271", "4", "0", "ENDTAB",
      "0", "TABLE", "2", "UCS", "0", "UCS", "2", "U1", "10", "1", "11", "1", "22", "1", "0", "ENDTAB",
      "0", "TABLE", "2", "APPID", "0", "APPID", "2", "ACAD", "70", "0", "71", "0", "0", "ENDTAB",
      "0", "TABLE", "2", "DWGMGR", "0", "DWGMGR", "99", "x", "0", "ENDTAB",
      "0", "TABLE", "2", "BLOCK_RECORD", "0", "BLOCK_RECORD", "2", "*MODEL_SPACE", "0", "BLOCK_RECORD", "2", "DOOR",
      "0", "ENDTAB"};
  RecordingContext c;
  c.options = kIgnore;
  EXPECT_EQ(ReadText(c, Section("TABLES", body) + kEof), 0);
  // The VPORT twist and the STYLE and VIEW angles come out in radians, 90 as 1.570796327, while
  // the VPORT snap rotation stays at 30 degrees. Tables 1 to 4 end with a default entry, VPORT
  // too, although the file has its own *ACTIVE; tables 5 to 8 hold just the file's entries. DWGMGR
  // and BLOCK_RECORD leave no record.
  EXPECT_EQ(c.tables, (std::vector<std::string>{
                          "t1 *ACTIVE c=(5,6) h=20 snap=(0.5,0.5) grid=(2,2) on=1,1 rot=30 tw=1.570796327",
                          "t1 *ACTIVE c=(0,0) h=9 snap=(1,1) grid=(0,0) on=0,0 rot=0 tw=0",
                          "t2 CONTINUOUS [Solid Line] n=0 len=0",
                          "t3 0 f=0 c=7 CONTINUOUS",
                          "t4 ROMANS romans.shx - w=0.8 obl=1.570796327 last=0.3",
                          "t4 STANDARD txt - w=1 obl=0 last=0.2",
                          "t5 TOP 10x20 (1,2) tw=3.141592654",
                          "t6 STANDARD blk=ARROW asz=0.25 txt=0.2 tad=1 clrt=3",
                          "t7 U1 (1,0,0)(1,0,0)(0,1,0)",
                          "t8 ACAD f=0",
                      }));
  // The DIMSTYLE head's 71 and 340 after its 70 are a later release's:
  // dropped alone with the option, a format error without it.
  RecordingContext strict;
  EXPECT_EQ(ReadText(strict, Section("TABLES", body) + kEof), -7);
  RecordingContext strict_head;
  // Cut down to the head, so that the 71 alone causes the failure; the full body also holds the
  // unknown table DWGMGR.
  EXPECT_EQ(ReadText(strict_head, Section("TABLES", {"0", "TABLE", "2", "DIMSTYLE", "70", "1", "71", "0", "0",
                                                     "ENDTAB"}) + kEof),
            -7);
  RecordingContext ignoring;
  ignoring.options = kIgnore;
  EXPECT_EQ(ReadText(ignoring, Section("TABLES", {"0", "TABLE", "2", "DIMSTYLE", "70", "1", "71", "0", "340", "1F",
                                                  "0", "ENDTAB"}) + kEof),
            0);
}

TEST(DxfTables, UnknownTablesAndTheDefaultsWithoutTables) {
  const std::string unknown = Section("TABLES", {"0", "TABLE", "2", "LAYOUTS", "0", "LAYOUT", "2", "x", "0", "ENDTAB"});
  RecordingContext strict;
  EXPECT_EQ(ReadText(strict, unknown + kEof), -7);
  RecordingContext ignoring;
  ignoring.options = kIgnore;
  EXPECT_EQ(ReadText(ignoring, unknown + kEof), 0);
  // Without TABLES the defaults come before the first entity, the VPORT
  // with the header's view, snap and grid.
  RecordingContext c;
  EXPECT_EQ(ReadText(c, Section("HEADER", {"9", "$VIEWCTR", "10", "50", "20", "40", "9", "$VIEWSIZE", "40", "80",
                                           "9", "$SNAPUNIT", "10", "0.25", "20", "0.5", "9", "$GRIDMODE", "70", "1",
                                           "9", "$SNAPANG", "50", "15"}) +
                            Section("ENTITIES", {"0", "POINT"}) + kEof),
            1);
  ASSERT_EQ(c.tables.size(), 4u);
  // $VIEWCTR gives the centre, $VIEWSIZE the height 80, $SNAPUNIT the snap spacing and $SNAPANG
  // the rotation 15. $GRIDMODE sets the second of the two on flags.
  EXPECT_EQ(c.tables[0], "t1 *ACTIVE c=(50,40) h=80 snap=(0.25,0.5) grid=(0,0) on=0,1 rot=15 tw=0");
  const auto order = c.log;
  // Gives the position of the first log line that starts with p, or -1. The comparisons below use
  // it to pin the order of header, tables, entities section and first entity.
  auto at = [&](const std::string& p) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i].rfind(p, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(at("header"), at("tables"));
  EXPECT_LT(at("tables"), at("entities section"));
  EXPECT_LT(at("entities section"), at("entity "));
}

TEST(DxfObjects, StylesGroupsAndDictionaries) {
  // In MLINESTYLE a 62 counts by its place: before the first 49 it is the fill, 256, and after a
  // 49 it colours that element, so the first element becomes 0.5/BYLAYER/1. The 51 and 52 angles
  // stay in degrees. DICTIONARY, the reactors between the 102 groups and ACDBPLACEHOLDER are
  // passed over.
  const std::string objects = Section(
      "OBJECTS",
      {"0", "DICTIONARY", "5", "C", "3", "ACAD_GROUP", "350", "D", "0", "MLINESTYLE", "5", "18", "102",
       "{ACAD_REACTORS", "330", "17", "102", "}", "100", "AcDbMlineStyle", "2", "STANDARD", "70", "0", "3", "", "62",
       "256", "51", "90", "52", "90", "71", "2", "49", "0.5", "62", "1", "6", "BYLAYER", "49", "-0.5", "62", "256",
       "6", "BYBLOCK", "0", "GROUP", "5", "20", "300", "doors", "70", "1", "71", "1", "340", "2A", "340", "2B", "340",
       "2C", "0", "ACDBPLACEHOLDER", "5", "F"});
  RecordingContext c;
  c.options = kIgnore;
  EXPECT_EQ(ReadText(c, objects + kEof), 0);
  EXPECT_EQ(c.Logged("style"), (std::vector<std::string>{"style STANDARD fill=256 90,90 n=2 0.5/BYLAYER/1 -0.5/BYBLOCK/256"}));
  // flags=1 comes from the 70. The 71 is unknown to GROUP: dropped here with the option, refused
  // without it in the last case below.
  EXPECT_EQ(c.Logged("group"), (std::vector<std::string>{"group doors flags=1 2A 2B 2C"}));
  // The option turns the unknown object from -7 into 0. It does not help with a group outside any
  // object, an unknown style group, or elements that do not fit their count or their order.
  struct Case {
    const char* name;
    std::vector<std::string> body;
    int16_t options;
    int32_t result;
  } cases[] = {
      {"a group code at the objects level", {"5", "1"}, kIgnore, -7},
      {"an unknown object", {"0", "XRECORD", "5", "1"}, 0, -7},
      {"an unknown object skipped", {"0", "XRECORD", "5", "1"}, kIgnore, 0},
      {"an unknown style group", {"0", "MLINESTYLE", "2", "S", "1001", "APP"}, kIgnore, -7},
      {"a style count the file cannot hold", {"0", "MLINESTYLE", "71", "9999"}, kIgnore, -7},
      {"an element line type before its offset", {"0", "MLINESTYLE", "71", "1", "6", "BYLAYER"}, kIgnore, -7},
      {"an offset beyond the count", {"0", "MLINESTYLE", "71", "1", "49", "0", "49", "1"}, kIgnore, -7},
      {"an unknown group object group", {"0", "GROUP", "71", "1"}, 0, -7},
  };
  for (const Case& k : cases) {
    RecordingContext r;
    r.options = k.options;
    EXPECT_EQ(ReadText(r, Section("OBJECTS", k.body) + kEof), k.result) << k.name;
  }
  RecordingContext refusing;
  refusing.options = kIgnore;
  // The same text was read with result 0 above, so this -7 comes from the context refusing the
  // group, not from the format.
  refusing.refuse_groups = true;
  EXPECT_EQ(ReadText(refusing, objects + kEof), -7);
}

}  // namespace
