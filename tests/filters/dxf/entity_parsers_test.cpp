// The BLOCKS and ENTITIES readers against the recording context: every
// record's group codes in one table, TEXT and MTEXT texts, INSERT with
// ATTRIB and SEQEND, POLYLINE kinds and states, VIEWPORT from extended
// data, MLINE counts, blocks, the counting rule and later releases' groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf_test_support.h"
#include "recording_context.h"

namespace {

using dxftest::Pairs;
using dxftest::ReadText;
using dxftest::RecordingContext;

// With this option the reader passes over unknown codes and objects; without it they end the read
// with -7, as LaterReleasesGroupsAreDroppedAlone shows.
const int16_t kIgnore = dxf::kOptionIgnoreUnknown;

// The body lists codes and values in turn, without section or EOF, which are added here. A body
// with an odd number of strings would shift every pair after it.
std::string Entities(const std::vector<std::string>& body) {
  return Pairs({"0", "SECTION", "2", "ENTITIES"}) + Pairs(body) + Pairs({"0", "ENDSEC", "0", "EOF"});
}

// Reads the entities and returns the summaries of what was handed over.
std::vector<std::string> Handed(const std::vector<std::string>& body, int32_t* result = nullptr,
                                int16_t options = 0) {
  // A new context for each call, so no entity or option carries over from an earlier read. The
  // entities come back even when the read fails, and callers that care about failure pass
  // `result`.
  RecordingContext c;
  c.options = options;
  const int32_t r = ReadText(c, Entities(body));
  if (result) *result = r;
  return c.entities;
}

// The common groups precede each record's own. Codes 48, 60, 90, 100 and 340 leave no trace in the
// expected summary, yet must be accepted, because this read runs without the ignore option.
TEST(DxfEntityParsers, EveryRecordTakesItsGroupCodes) {
  const std::vector<std::string> common = {"5", "2A", "8", "WALLS", "6", "DASHED", "62", "3", "38", "1.5", "39", "2",
                                           "67", "1", "210", "0", "220", "1", "230", "0", "48", "1", "60", "0",
                                           "90", "7", "100", "AcDbEntity", "340", "1F"};
  // `body` is the summary without its common part. Angles in degrees mostly arrive as radians (90
  // becomes 1.570796327), but DIMENSION's 51 and VERTEX's 50 stay 45. Groups left out show the
  // defaults, such as the second point (1,0,0) of XLINE.
  struct Case {
    const char* name;
    std::vector<std::string> groups;
    const char* body;
  } cases[] = {
      {"LINE", {"10", "1", "20", "2", "30", "3", "11", "4", "21", "5", "31", "6"}, "k2 (1,2,3)(4,5,6)"},
      {"3DLINE", {"10", "1", "11", "4"}, "k16 (1,0,0)(4,0,0)"},
      {"POINT", {"10", "1", "20", "2", "30", "3", "50", "90"}, "k1 (1,2,3) a=1.570796327"},
      {"CIRCLE", {"10", "1", "20", "2", "30", "3", "40", "2.5"}, "k3 (1,2,3) r=2.5"},
      {"ARC", {"10", "1", "20", "2", "40", "3", "50", "180", "51", "90"}, "k4 (1,2,0) r=3 3.141592654..1.570796327"},
      {"TRACE", {"10", "1", "11", "2", "12", "3", "13", "4", "23", "5", "33", "6"},
       "k5 (1,0,0)(2,0,0)(3,0,0)(4,5,6)"},
      {"SOLID", {"10", "1", "20", "1", "11", "2", "12", "3", "13", "4"}, "k6 (1,1,0)(2,0,0)(3,0,0)(4,0,0)"},
      {"3DFACE", {"10", "1", "11", "2", "12", "3", "13", "4", "70", "5"}, "k17 (1,0,0)(2,0,0)(3,0,0)(4,0,0) e=5"},
      {"TEXT",
       {"10", "1", "20", "2", "40", "0.5", "1", "abc", "50", "90", "41", "0.8", "51", "180", "7", "ROMANS", "71",
        "2", "72", "1", "73", "3", "11", "5", "21", "6", "31", "7"},
       "k7 (1,2,0) h=0.5 [abc] rot=1.570796327 w=0.8 obl=3.141592654 ROMANS g=2 j=1/3 (5,6,7) u=0"},
      {"SHAPE", {"10", "1", "40", "2", "2", "BOX", "50", "180", "41", "3", "51", "90"},
       "k8 (1,0,0) s=2 BOX rot=3.141592654 x=3 obl=1.570796327"},
      {"DIMENSION",
       {"1", "<>", "2", "*D1", "3", "STD", "10", "1", "11", "2", "12", "3", "13", "4", "14", "5", "15", "6", "16", "7",
        "40", "8", "50", "90", "51", "45", "52", "180", "53", "90", "70", "1", "43", "0", "54", "0"},
       "k18 <> *D1 STD (1,0,0)(2,0,0)(3,0,0)(4,0,0)(5,0,0)(6,0,0)(7,0,0) l=8 a=1.570796327 hd=45 obl=3.141592654 "
       "tr=1.570796327 t=1"},
      {"ELLIPSE", {"10", "1", "11", "3", "21", "0", "40", "0.5", "41", "0", "42", "3"}, "k29 (1,0,0)(3,0,0) 0.5 0..3"},
      {"RAY", {"10", "1", "11", "0", "21", "1"}, "k34 (1,0,0)(0,1,0)"},
      {"XLINE", {"10", "1"}, "k38 (1,0,0)(1,0,0)"},
      {"VERTEX",
       {"10", "1", "20", "2", "40", "0.1", "41", "0.2", "42", "1", "70", "32", "50", "45", "71", "1", "72", "2", "73",
        "3", "74", "-4"},
       "k14 (1,2,0) w=0.1,0.2 b=1 f=32 t=45 face=1,2,3,-4"},
      {"POLYLINE",
       {"66", "1", "10", "0", "20", "0", "30", "5", "70", "1", "40", "0.5", "41", "0.6", "71", "2", "72", "3", "73",
        "4", "74", "5", "75", "6"},
       "k13 f=1 w=0.5,0.6 mesh=2,3,4,5,6 (0,0,5) follow=1"},
      {"MTEXT",
       {"10", "1", "7", "NOTES", "40", "2", "41", "30", "71", "5", "72", "3", "11", "1", "21", "1", "31", "0", "12",
        "0", "22", "1", "3", "{one ", "1", "two}"},
       "k32 (1,0,0) NOTES h=2 w=30 att=5 dir=3 (1,1,0)(0,1,0) [one two]"},
      {"VIEWPORT", {"10", "1", "20", "2", "40", "20", "41", "10", "68", "2", "69", "3"},
       "k26 (1,2,0) 20x10 s=2 id=3 [/] v=16 (0,0,0)(0,0,1) vh=9 lens=50 cz=100 grid=0,0 hidden=0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> body = {"0", c.name};
    body.insert(body.end(), common.begin(), common.end());
    body.insert(body.end(), c.groups.begin(), c.groups.end());
    // A polyline must be closed by SEQEND or the read fails with -7. SEQEND adds nothing to the
    // count, so the expected result stays 1 for this record too.
    if (std::string(c.name) == "POLYLINE") body.insert(body.end(), {"0", "SEQEND"});
    int32_t result = 0;
    const auto handed = Handed(body, &result);
    EXPECT_EQ(result, 1) << c.name;
    ASSERT_EQ(handed.size(), 1u) << c.name;
    // The common part goes in at the first space: "k2 (1,2,3)(4,5,6)" becomes "k2 WALLS/DASHED/3
    // seen=7 ... (1,2,3)(4,5,6)". The number after seen adds 1 for a layer (group 8), 2 for a line
    // type (6) and 4 for a colour (62), hence 7 with all three given.
    EXPECT_EQ(handed[0], std::string(c.body).insert(std::string(c.body).find(' '),
                                                    " WALLS/DASHED/3 seen=7 #2A el=1.5 th=2 ps ex=(0,1,0)"))
        << c.name;
  }
}

TEST(DxfEntityParsers, TextCodesAndMtextPlainText) {
  // The codes work in either case. The underline switches vanish from the text and show as u=1,
  // while %%d, %%c and %%p become single bytes. The expected literal is split after \xD8 and \xB1
  // because the digit that follows would otherwise be read as part of the hex escape.
  EXPECT_EQ(Handed({"0", "TEXT", "1", "%%uA%%Ub 90%%d %%c5 %%p1 %%D"})[0],
            "k7 0/BYLAYER/256 seen=0 (0,0,0) h=0 [Ab 90\xB0 \xD8" "5 \xB1" "1 \xB0] rot=0 w=1 obl=0 STANDARD g=0 "
            "j=0/0 (0,0,0) u=1");
  // A style name given but empty counts as not given and falls back to STANDARD.
  EXPECT_NE(Handed({"0", "TEXT", "7", ""})[0].find(" STANDARD "), std::string::npos);
  struct Case {
    std::vector<std::string> chunks;
    const char* text;
  } cases[] = {
      {{"1", "{word}\\P{second}"}, "word<CRLF>second"},
      {{"1", "plain words"}, "plain words"},
      {{"1", "a\\Pb"}, "a<CRLF>b"},
      {{"1", "{\\fArial|b1|i0;Bold} \\H2.5x;big \\C1;red\\~x"}, "Bold big red x"},
      {{"1", "\\A1;\\Q15;\\W0.8;\\T1.1;\\pxi-3;1\\S1/2;2 \\S3^4; \\S5#6;"}, "11/22 3/4 5/6"},
      {{"1", "\\\\ \\{ \\} \\L\\lu\\O\\o\\K\\k"}, "\\ { } u"},
      {{"1", "\\U+4E2D stays"}, "\\U+4E2D stays"},
      {{"3", "{first ", "3", "middle ", "1", "last}"}, "first middle last"},
  };
  // Formatting codes go and their text stays. In "1\S1/2;2" the stacked part yields "1/2" between
  // the plain 1 and 2, giving "11/22"; stacks written with ^ or # also come out with a slash. \P
  // turns into a line break and \~ into a space.
  for (const Case& c : cases) {
    std::vector<std::string> body = {"0", "MTEXT"};
    body.insert(body.end(), c.chunks.begin(), c.chunks.end());
    const auto handed = Handed(body);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].substr(handed[0].find('[')), "[" + std::string(c.text) + "]");
  }
  // A second group 1 or a chunk after it is a format error; the text is
  // capped at 32766 characters.
  int32_t result = 0;
  Handed({"0", "MTEXT", "1", "a", "1", "b"}, &result);
  EXPECT_EQ(result, -7);
  Handed({"0", "MTEXT", "1", "a", "3", "b"}, &result);
  EXPECT_EQ(result, -7);
  std::vector<std::string> many = {"0", "MTEXT"};
  // 140 chunks of 250 characters make 35000, past the cap before the closing group 1 is reached.
  // The excess is dropped without an error, so the result is still 1.
  for (int i = 0; i < 140; ++i) many.insert(many.end(), {"3", std::string(250, 'm')});
  many.insert(many.end(), {"1", "end"});
  const auto capped = Handed(many, &result);
  EXPECT_EQ(result, 1);
  // The text is the last item of the summary, so the length from its opening bracket, less the two
  // brackets, is the length of the text.
  EXPECT_EQ(capped[0].size() - capped[0].find('[') - 2, 32766u);
}

TEST(DxfEntityParsers, TextsBecomeCodePage1252) {
  // Holds a letter that code page 1252 has, one it lacks (U+03A9), the euro sign, and a lone byte
  // 0xFF that is not valid UTF-8.
  const std::string cafe = "Caf\xC3\xA9 \xCE\xA9 \xE2\x82\xAC \xFF";
  // The header comes first because the version it sets decides how the bytes of the texts after it
  // are read.
  auto read = [&](const char* version) {
    RecordingContext c;
    ReadText(c, Pairs({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", version, "0", "ENDSEC"}) +
                    Entities({"0", "TEXT", "1", cafe, "0", "TEXT", "1", "\\U+00E9t\\U+20ac \\U+03A9"}));
    return c.entities;
  };
  // For AC1021 the bytes are taken as UTF-8: C3 A9 becomes E9 and E2 82 AC becomes 80. A character
  // outside the code page is written as its \U+ escape, and the invalid byte passes unchanged.
  const auto newer = read("AC1021");
  ASSERT_EQ(newer.size(), 2u);
  EXPECT_NE(newer[0].find("[Caf\xE9 \\U+03A9 \x80 \xFF]"), std::string::npos) << newer[0];
  EXPECT_NE(newer[1].find("[\xE9t\x80 \\U+03A9]"), std::string::npos) << newer[1];
  // For AC1015 the raw bytes are left alone, but \U+ escapes are still turned into code page
  // characters where one exists.
  const auto older = read("AC1015");
  EXPECT_NE(older[0].find("[" + cafe + "]"), std::string::npos) << older[0];
  EXPECT_NE(older[1].find("[\xE9t\x80 \\U+03A9]"), std::string::npos) << older[1];
}

TEST(DxfEntityParsers, InsertWithAttributesAndSeqend) {
  int32_t result = 0;
  const auto handed = Handed({"0", "INSERT", "8", "DOORS", "62", "5", "66", "1", "2", "DOOR", "10", "1", "41", "2",
                              "50", "90", "70", "3", "71", "2", "44", "1.5", "45", "2.5",
                              "0", "ATTRIB", "2", "A", "1", "first", "73", "12", "74", "2",
                              "0", "ATTRIB", "2", "A", "1", "second", "8", "OWN",
                              "0", "ATTRIB", "2", "B", "1", "other",
                              "0", "SEQEND", "8", "DOORS", "0", "POINT"},
                             &result);
  EXPECT_EQ(result, 5);  // INSERT, three ATTRIBs and the POINT
  ASSERT_EQ(handed.size(), 2u);
  // The second attribute with tag A replaces the first completely, so its 73 and 74 are gone
  // (v0/n0) and two attributes remain of the three read. Layer and colour not given come from the
  // INSERT: B gets DOORS and 5, while the second A keeps its own layer OWN and takes just the
  // colour.
  EXPECT_EQ(handed[0],
            "k23 DOORS/BYLAYER/5 seen=5 DOOR (1,0,0) 2,1,1 rot=1.570796327 grid=3x2 1.5,2.5 attribs=2 "
            "A=second@OWN/5/v0/n0 B=other@DOORS/5/v0/n0");
  // Group 74 is the vertical justification, 73 the field length.
  const auto first = Handed({"0", "INSERT", "2", "D", "0", "ATTRIB", "2", "A", "1", "x", "73", "12", "74", "2", "0",
                             "SEQEND", "0", "POINT"});
  // With no layer or colour on the INSERT, the attribute shows the defaults 0 and 256. It also
  // shows that an ATTRIB is taken without group 66.
  EXPECT_NE(first[0].find("A=x@0/256/v2/n12"), std::string::npos) << first[0];
  // Without 66 and ATTRIB the INSERT ends at the next object; with 66 it
  // needs its SEQEND.
  EXPECT_EQ(Handed({"0", "INSERT", "2", "D", "0", "POINT"}, &result).size(), 2u);
  EXPECT_EQ(result, 2);
  Handed({"0", "INSERT", "66", "1", "2", "D", "0", "POINT"}, &result);
  EXPECT_EQ(result, -7);
  // Object names must match in case: "seqend" does not close the attributes, so the read fails as
  // it does when SEQEND is absent.
  Handed({"0", "INSERT", "2", "D", "0", "ATTRIB", "2", "A", "0", "seqend"}, &result);
  EXPECT_EQ(result, -7);
}

TEST(DxfEntityParsers, AttdefIsHandedAsItsObject) {
  RecordingContext c;
  EXPECT_EQ(ReadText(c, Entities({"0", "ATTDEF", "8", "L1", "2", "TAG", "3", "Number?", "1", "", "73", "8", "74",
                                  "3", "0", "POINT"})),
            2);
  // The definition goes out on its own call with tag, prompt and layer. The entity record handed
  // over besides it keeps the default layer 0, so L1 is to be looked for in the definition.
  EXPECT_EQ(c.Logged("attdef"), (std::vector<std::string>{"attdef TAG prompt=Number? layer=L1 v=3 len=8"}));
  ASSERT_EQ(c.entities.size(), 2u);
  EXPECT_EQ(c.entities[0], "k11 0/BYLAYER/256 seen=0");
}

TEST(DxfEntityParsers, PolylineKindsStatesAndVertices) {
  struct Case {
    const char* flags;
    const char* graphic;
  } kinds[] = {{"16", "vertex graphic 3"}, {"64", "vertex graphic 18"}, {"1", "vertex graphic 11"}};
  // The value of group 70 selects the kind of graphic that is to hold the vertices. It is
  // requested once for the polyline, not once per vertex, and the total of 4 is the polyline, its
  // two vertices and the POINT.
  for (const Case& k : kinds) {
    RecordingContext c;
    EXPECT_EQ(ReadText(c, Entities({"0", "POLYLINE", "70", k.flags, "40", "0.5", "0", "VERTEX", "8", "V", "10", "1",
                                    "0", "VERTEX", "10", "2", "0", "SEQEND", "0", "POINT"})),
              4);
    EXPECT_EQ(c.Logged("vertex graphic"), std::vector<std::string>{k.graphic});
    ASSERT_EQ(c.entities.size(), 4u);
    // The first 33 characters reach through the point and the space after it. The second vertex
    // shows the defaults, so the layer of the first must not carry over to it.
    EXPECT_EQ(c.entities[0].substr(0, 33), "k14 V/BYLAYER/256 seen=1 (1,0,0) ");
    EXPECT_EQ(c.entities[1].substr(0, 33), "k14 0/BYLAYER/256 seen=0 (2,0,0) ");
    // The polyline after its vertices, its end width taken from the start.
    EXPECT_NE(c.entities[2].find("k13 ") , std::string::npos);
    EXPECT_NE(c.entities[2].find(" w=0.5,0.5 "), std::string::npos) << c.entities[2];
  }
  // Not converted: vertices read but not handed over; the polyline still is.
  RecordingContext skip;
  skip.polyline_state = dxf::kPolylineNotConverted;
  // Vertices that are not handed over still count: one polyline and two vertices make 3.
  EXPECT_EQ(ReadText(skip, Entities({"0", "POLYLINE", "0", "VERTEX", "10", "1", "0", "VERTEX", "0", "SEQEND"})), 3);
  ASSERT_EQ(skip.entities.size(), 1u);
  EXPECT_EQ(skip.entities[0].substr(0, 4), "k13 ");
  EXPECT_EQ(skip.Logged("dispose ext").size(), 1u);
  EXPECT_TRUE(skip.Logged("vertex graphic").empty());
  RecordingContext bare;
  bare.polyline_state = dxf::kPolylineNotConverted;
  // In this state a polyline without any vertex is not handed over at all, though it is counted;
  // the POINT is the sole entity recorded.
  EXPECT_EQ(ReadText(bare, Entities({"0", "POLYLINE", "0", "SEQEND", "0", "POINT"})), 2);
  ASSERT_EQ(bare.entities.size(), 1u);
  EXPECT_EQ(bare.entities[0].substr(0, 3), "k1 ");
  // Deferred: read and handed over as usual.
  RecordingContext deferred;
  deferred.polyline_state = dxf::kPolylineDeferred;
  EXPECT_EQ(ReadText(deferred, Entities({"0", "POLYLINE", "0", "VERTEX", "0", "SEQEND"})), 2);
  // The vertex and the polyline are both handed over, and the end of the polyline is reported
  // once.
  EXPECT_EQ(deferred.entities.size(), 2u);
  EXPECT_EQ(deferred.Logged("end polyline").size(), 1u);
  // SEQEND is required; a lone VERTEX is an entity of its own.
  int32_t result = 0;
  Handed({"0", "POLYLINE", "0", "VERTEX", "0", "POINT"}, &result);
  EXPECT_EQ(result, -7);
  // Outside a polyline a VERTEX needs no SEQEND and is summarized in the same form as one inside.
  const auto lone = Handed({"0", "VERTEX", "10", "3"}, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(lone[0].substr(0, 33), "k14 0/BYLAYER/256 seen=0 (3,0,0) ");
}

TEST(DxfEntityParsers, ViewportFromExtendedData) {
  // Many values share the codes 1040 and 1070, so their place in the list gives them their
  // meaning: the second 1040 (7.25) arrives as vh, the fifth (35) as lens, and the third 1070 (50)
  // as cz.
  const auto handed = Handed({"0", "VIEWPORT", "10", "5", "40", "10", "41", "8", "1001", "ACAD", "1000", "MVIEW",
                              "1002", "{", "1070", "16", "1010", "1", "1020", "2", "1030", "3", "1010", "0", "1020",
                              "0", "1030", "-1", "1040", "0", "1040", "7.25", "1040", "1", "1040", "2", "1040", "35",
                              "1040", "0", "1040", "0", "1070", "0", "1070", "50", "1070", "1", "1070", "0", "1070",
                              "0", "1070", "0", "1070", "0", "1070", "0", "1040", "0", "1040", "0", "1040", "0",
                              "1040", "1", "1040", "1", "1040", "0.1", "1040", "0.2", "1070", "1", "1002", "{", "1003",
                              "HIDDEN", "1002", "}", "1002", "}"});
  ASSERT_EQ(handed.size(), 1u);
  // The missing group 20 leaves the centre's y at its default 4.5, and the missing 68 and 69 leave
  // s and id at 1. The grid steps 0.1 and 0.2 pass through single precision, which is why they
  // print as 0.1000000015 and 0.200000003.
  EXPECT_EQ(handed[0],
            "k26 0/BYLAYER/256 seen=0 (5,4.5,0) 10x8 s=1 id=1 [ACAD/MVIEW] v=16 (1,2,3)(0,0,-1) vh=7.25 lens=35 cz=50 "
            "grid=0.1000000015,0.200000003 hidden=1");
  int32_t result = 0;
  Handed({"0", "VIEWPORT", "1071", "5"}, &result);
  EXPECT_EQ(result, -7);  // a code the viewport's data does not have
}

TEST(DxfEntityParsers, MlineVerticesAndTheirCounts) {
  // Group 72 announces the vertices and 73 the elements of each. At every vertex each element has
  // a 74 with its number of parameters, followed by that many 41s: "74 2, 41 0.5, 41 0.25" and
  // then "74 0" for the first one. The second vertex leaves out group 75, which is accepted.
  const std::vector<std::string> good = {"0", "MLINE", "2", "STANDARD", "40", "2", "70", "1", "71", "3", "72", "2",
                                         "73", "2", "10", "0", "11", "0", "21", "0", "31", "0", "12", "1", "22", "0",
                                         "32", "0", "13", "0", "23", "1", "33", "0", "74", "2", "41", "0.5", "41",
                                         "0.25", "74", "0", "75", "0", "11", "4", "21", "0", "31", "0", "12", "1",
                                         "22", "0", "32", "0", "13", "0", "23", "1", "33", "0", "74", "1", "41",
                                         "-0.5", "74", "0"};
  int32_t result = 0;
  const auto handed = Handed(good, &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0],
            "k31 0/BYLAYER/256 seen=0 STANDARD s=2 j=1 f=3 (0,0,0) v=2 e=2 (0,0,0)(1,0,0)(0,1,0)[0.5,0.25][] "
            "(4,0,0)(1,0,0)(0,1,0)[-0.5][]");
  // Each case breaks one rule of the counts: given once, not negative, possible for the size of
  // the file, and not exceeded by the groups that follow.
  struct Bad {
    const char* name;
    std::vector<std::string> groups;
  } bad[] = {
      {"a second 72", {"72", "1", "72", "1"}},
      {"a negative count", {"72", "-1"}},
      {"more vertices than the file could hold", {"72", "30000"}},
      {"more elements than the file could hold", {"72", "2", "73", "30000"}},
      {"a vertex beyond the count", {"72", "1", "11", "0", "11", "1"}},
      {"a coordinate twice", {"72", "1", "11", "0", "21", "0", "21", "0"}},
      {"a coordinate before its vertex", {"72", "1", "21", "0"}},
      {"an element beyond the count", {"72", "1", "73", "1", "11", "0", "74", "0", "74", "0"}},
      {"a parameter beyond the element's", {"72", "1", "73", "1", "11", "0", "74", "1", "41", "1", "41", "2"}},
      {"an unfillable parameter count", {"72", "1", "73", "1", "11", "0", "74", "20000"}},
  };
  for (const Bad& b : bad) {
    std::vector<std::string> body = {"0", "MLINE"};
    body.insert(body.end(), b.groups.begin(), b.groups.end());
    // Unknown codes are ignored here, so -7 has to come from the counts or the order of the groups
    // and not from a code the reader does not know.
    Handed(body, &result, kIgnore);
    EXPECT_EQ(result, -7) << b.name;
  }
}

TEST(DxfEntityParsers, CountingRule) {
  RecordingContext c;
  c.options = kIgnore;
  // Each object counts once whether or not it is converted: seven up to TOLERANCE, the polyline
  // with two vertices makes ten, the insert with its attribute twelve, the solid thirteen. The two
  // SEQENDs do not count.
  EXPECT_EQ(ReadText(c, Entities({"0", "LEADER", "10", "1", "0", "SPLINE", "0", "ATTRIB", "2", "A", "0", "WIPEOUT",
                                  "0", "REGION", "1", "x", "0", "OLE2FRAME", "0", "TOLERANCE", "0", "POLYLINE", "0",
                                  "VERTEX", "0", "VERTEX", "0", "SEQEND", "0", "INSERT", "66", "1", "2", "B", "0",
                                  "ATTRIB", "2", "A", "0", "SEQEND", "0", "3DSOLID", "1", "abc", "3", "def"})),
            13);
  EXPECT_EQ(c.entities.size(), 5u);  // two vertices, the polyline, the insert and the solid
}

TEST(DxfEntityParsers, LaterReleasesGroupsAreDroppedAlone) {
  const std::vector<std::string> line = {"0", "LINE", "5", "2F", "330", "1F", "100", "AcDbEntity", "8", "WALLS",
                                         "370", "-1", "100", "AcDbLine", "10", "1", "20", "2", "11", "3", "21", "4"};
  int32_t result = 0;
  const auto handed = Handed(line, &result, kIgnore);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], "k2 WALLS/BYLAYER/256 seen=1 #2F (1,2,0)(3,4,0)");
  // Without the option the same line is refused because of 330 or 370; its other codes are
  // accepted in a strict read by the table test above.
  Handed(line, &result, 0);
  EXPECT_EQ(result, -7);
  // A BLOCK head's and a table entry's groups of later releases likewise.
  const std::string later = Pairs({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2",
                                   "W", "330", "2", "100", "AcDbLayerTableRecord", "370", "-3", "62", "5", "0",
                                   "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "5", "20",
                                   "330", "1F", "100", "AcDbBlockBegin", "2", "B", "0", "LINE", "0", "ENDBLK", "0",
                                   "ENDSEC", "0", "EOF"});
  RecordingContext ignoring;
  ignoring.options = kIgnore;
  // The LINE alone is counted. BLOCK and ENDBLK add nothing, although the block's head is handed
  // over as an entity before it.
  EXPECT_EQ(ReadText(ignoring, later), 1);
  ASSERT_EQ(ignoring.entities.size(), 2u);
  EXPECT_EQ(ignoring.entities[0], "k9 0/BYLAYER/256 seen=0 #20 B - - f=0 (0,0,0)");
  // The colour after the dropped 370 still arrives, so dropping a group must not end the entry.
  // The line type, not given, becomes CONTINUOUS.
  EXPECT_EQ(ignoring.tables[2], "t3 W f=0 c=5 CONTINUOUS");
  RecordingContext strict;
  EXPECT_EQ(ReadText(strict, later), -7);
}

TEST(DxfBlocks, BlocksWithTheirEntities) {
  const std::string blocks = Pairs({"0", "SECTION", "2", "BLOCKS",
                                    "0", "BLOCK", "8", "0", "2", "EMPTY", "70", "0", "0", "ENDBLK", "5", "1",
                                    "0", "BLOCK", "2", "DOOR", "3", "DOOR", "1", "", "10", "1", "20", "2", "70", "2",
                                    "0", "LINE", "0", "ARC", "0", "ENDBLK", "8", "0",
                                    "0", "ENDSEC"}) + Entities({"0", "POINT"});
  RecordingContext c;
  EXPECT_EQ(ReadText(c, blocks), 3);
  // The count of 3 is LINE, ARC and POINT, while four are handed over because the head of DOOR
  // comes too. EMPTY has no entities and its head is not handed over.
  ASSERT_EQ(c.entities.size(), 4u);
  EXPECT_EQ(c.entities[0], "k9 0/BYLAYER/256 seen=0 DOOR DOOR - f=2 (1,2,0)");
  EXPECT_EQ(c.entities[1].substr(0, 3), "k2 ");
  EXPECT_EQ(c.entities[3].substr(0, 3), "k1 ");
  // The tables are handed over before the first block.
  ASSERT_GE(c.log.size(), 4u);
  EXPECT_EQ(c.Logged("tables").size(), 1u);
  // A refused block drops its entities; a refusal with a failure stops.
  RecordingContext refuse;
  // The first entity handed over is the head of DOOR. The context records it before refusing, and
  // the LINE and ARC that are dropped with it are not counted, so the result is just the POINT.
  refuse.refuse_entity = 1;
  EXPECT_EQ(ReadText(refuse, blocks), 1);
  EXPECT_EQ(refuse.entities.size(), 2u);  // the block head, then the POINT
  RecordingContext fail;
  fail.refuse_entity = 1;
  // The same refusal with a failure set ends the whole read with -9 instead of going on to the
  // next section.
  fail.refuse_failure = 0x10;
  EXPECT_EQ(ReadText(fail, blocks), -9);
  // An entity refused in ENTITIES stops the read with -7.
  RecordingContext entity;
  // The LINE is the second entity and is recorded although refused. The CIRCLE behind it is never
  // reached, which keeps the list at two.
  entity.refuse_entity = 2;
  EXPECT_EQ(ReadText(entity, Entities({"0", "POINT", "0", "LINE", "0", "CIRCLE"})), -7);
  EXPECT_EQ(entity.entities.size(), 2u);
}

// An ACIS loader that reads the first two lines it is given.
std::string g_acis_seen;
// Reads directly from the file and not through the reader's pairs, so it sees code lines and value
// lines alike. It stops after two lines on purpose, leaving the rest of the solid's data for the
// reader to get past.
int32_t RecordAcis(dxf::DxfFile* file, GraphicRecord*, DrawingRecord*, AppRecord*) {
  char line[64];
  for (int i = 0; i < 2; ++i) {
    dxf::ReadDxfLine(line, sizeof line, file);
    g_acis_seen += std::string(line) + "|";
  }
  return 1;
}

TEST(DxfEntityParsers, AcisSolidsGoToTheLoader) {
  const std::vector<std::string> solid = {"0", "3DSOLID", "8", "S", "70", "1", "1", "abc", "3", "def", "1", "ghi",
                                          "0", "POINT"};
  RecordingContext plain;
  int32_t plain_lines = 0;
  EXPECT_EQ(ReadText(plain, Entities(solid), [&](dxf::DxfReader& r) { plain_lines = r.lines_read(); }), 2);
  // Eleven pairs make 22 lines: two for the section's start, seven for the solid and the POINT,
  // and two for ENDSEC and EOF.
  EXPECT_EQ(plain_lines, 22);
  ASSERT_EQ(plain.entities.size(), 2u);
  EXPECT_EQ(plain.entities[0], "k27 S/BYLAYER/256 seen=1");
  // The loader is shared by the whole program and the call returns the previous one, which is put
  // back after the read. Checks in between must not leave the test early, as ASSERT does, or the
  // recorder would stay installed for later tests.
  const dxf::DxfAcisLoader old = dxf::SetDxfAcisLoader(&RecordAcis);
  g_acis_seen.clear();
  RecordingContext loaded;
  int32_t lines = 0;
  EXPECT_EQ(ReadText(loaded, Entities(solid), [&](dxf::DxfReader& r) { lines = r.lines_read(); }), 2);
  dxf::SetDxfAcisLoader(old);
  // The loader starts on the code line of the first group 1, so it gets "1" and then "abc". The
  // reader finds the POINT afterwards even though the loader left lines of the solid unread.
  EXPECT_EQ(g_acis_seen, "1|abc|");
  // A REGION never reaches the loader: the entity loop skips it.
  g_acis_seen.clear();
  dxf::SetDxfAcisLoader(&RecordAcis);
  RecordingContext region;
  region.options = kIgnore;
  // The REGION is still counted, so the result is 2 with the POINT, and the empty record below
  // shows that its data was not offered to the loader.
  EXPECT_EQ(ReadText(region, Entities({"0", "REGION", "1", "abc", "0", "POINT"})), 2);
  dxf::SetDxfAcisLoader(old);
  EXPECT_EQ(g_acis_seen, "");
  EXPECT_EQ(loaded.entities.size(), 2u);
  EXPECT_EQ(lines, 22);  // the solid's lines counted once
}

}  // namespace
