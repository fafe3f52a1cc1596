// The meet tool of XTRATOOLS40: crossing lines trimmed to the crossing,
// parallel lines refused, middle segments refused at the pick, the local
// menu and help ids, a typed radius for one corner, the messages.
#include "meet.h"
#include "xtra_fixture.h"

namespace xtratest {
namespace {

constexpr int32_t kMeet = 3;
// Host id of the radius input. The same id serves for typing a radius and for reading back the
// text the tool shows.
constexpr int32_t kRadiusField = 500;

class MeetTest : public XtraTest {
 protected:
  void Start() {
    Begin(kMeet);
    Clear();
  }
  // Looks up an export of the plug-in by name and calls it on the running dragger. The cast fixes
  // the signature, and nothing checks it against the export, so a name has to go with the right
  // helper: Call passes an integer, Call0 does not.
  int32_t Call(const char* name, int32_t a) {
    return plugin.Get<int32_t (*)(void*, int32_t)>(name)(host->dragger, a);
  }
  int32_t Call0(const char* name) { return plugin.Get<int32_t (*)(void*)>(name)(host->dragger); }
  // Reads 0 while the tool waits for the first line and 1 once that pick is accepted, which is how
  // the tests tell a refused pick from an ended cycle.
  int32_t Step() { return static_cast<qv::tools::CDragger*>(host->dragger)->step(); }
};

// The lines y = 0 and x = 10 cross at (10, 0). Picking at (3, 0) keeps x from 0 to 10, and picking
// at (10, 8) keeps y from 0 to 10, so the pick decides which side of the crossing survives.
TEST_F(MeetTest, CrossingLinesAreTrimmedToTheCrossingKeepingThePickedParts) {
  Poly({{0, 0}, {20, 0}});
  Poly({{10, -5}, {10, 10}});
  Start();
  const std::string before = Canon();
  Click(3, 0);
  Click(10, 8);
  EXPECT_TRUE(Boxes().empty());
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{0, 0}, {10, 0}}));
  EXPECT_EQ(VerticesOf(lines[1]), (Points{{10, 0}, {10, 10}}));
  EXPECT_TRUE(OfKind(GRAPHIC_KIND_ARC).empty());
  ExpectUndoRedo(before, "Meet 2 Lines");
}

// The lines do not touch: carried on, they meet at (30, 0). The near ends (20, 0) and (30, 10)
// move there while the far ends stay.
TEST_F(MeetTest, LinesThatStopShortAreExtended) {
  Poly({{0, 0}, {20, 0}});
  Poly({{30, 10}, {30, 40}});
  Start();
  Click(10, 0);
  Click(30, 30);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(VerticesOf(lines[0]), (Points{{0, 0}, {30, 0}}));
  EXPECT_EQ(VerticesOf(lines[1]), (Points{{30, 0}, {30, 40}}));
}

TEST_F(MeetTest, ParallelLinesAreRefusedWithTheMessage) {
  Poly({{0, 0}, {20, 0}});
  Poly({{0, 10}, {20, 10}});
  Start();
  const std::string before = host->Dump();
  Click(10, 0);
  // The answer has to be queued before the click, because the box opens and is answered inside it.
  host->answers().Push(IDOK);
  Click(10, 10);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].first, "Meet is not possible, try again!");
  EXPECT_EQ(Boxes()[0].second & MB_TYPEMASK, static_cast<UINT>(MB_OK));
  // A refusal keeps the first line picked, so the user can choose another second line.
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(MeetTest, MiddleSegmentsAndClosedGraphicsAreRefusedAtThePick) {
  Poly({{0, 0}, {20, 0}, {20, 20}, {40, 20}});
  Poly({{100, 0}, {120, 0}, {120, 20}}, true);
  Start();
  // The segment from (20, 0) to (20, 20) has a neighbour at both ends, so neither end is free to
  // move.
  Click(20, 10);  // the middle segment
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(Step(), 0);
  // Beeps pile up in the record, and without this the next comparison with a single beep would see
  // two.
  Clear();
  // This is the first stored segment, yet a closed polyline has no free end, so it is refused like
  // a middle one.
  Click(110, 0);  // a closed polyline
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(Step(), 0);
  Clear();
  Click(10, 0);  // an end segment
  EXPECT_EQ(Step(), 1);
  EXPECT_TRUE(Beeps().empty());
  // The second pick follows the same rule.
  Click(20, 10);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
  EXPECT_EQ(Step(), 1);
}

TEST_F(MeetTest, MenuHelpIdsAndFields) {
  Poly({{0, 0}, {20, 0}});
  Start();
  // Walks the local menu through the first/next exports until an item of 0, so the comparison
  // below covers the order as well as the values. Each value has the item's id in the low word and
  // 3 in the high word.
  auto states = [&]() {
    std::vector<int32_t> out;
    auto first = plugin.Get<int32_t (*)(void*)>("EDDgetfirstLMIDS");
    auto next = plugin.Get<int32_t (*)(void*)>("EDDgetnextLMIDS");
    for (int32_t item = first(host->dragger); item; item = next(host->dragger)) out.push_back(item);
    return out;
  };
  // (the host sees the items' string ids less 99)
  EXPECT_EQ(states(), (std::vector<int32_t>{1 | 3 << 16, 2 | 3 << 16, 4 | 3 << 16, 3 | 3 << 16}));
  EXPECT_EQ(Call0("EDDgetHelpID"), 29466);
  EXPECT_EQ(Call("EDDGetLMHelpID", 1), 29728);
  for (int32_t item : {0, 2, 3, 4}) EXPECT_EQ(Call("EDDGetLMHelpID", item), 0) << item;
  EXPECT_EQ(Call("EDDpredefined", 0), 0);
  EXPECT_EQ(Call0("EDDgetpromptID"), 406);
  EXPECT_EQ(Field(kRadiusField), Len(0));
  Click(10, 0);
  // With one line picked, the help id and the prompt id each move up by one, from 29466 to 29467
  // and from 406 to 407.
  EXPECT_EQ(Call0("EDDgetHelpID"), 29467);
  EXPECT_EQ(Call0("EDDgetpromptID"), 407);
  // Multiline stays unavailable with a line picked.
  EXPECT_EQ(states()[0], 1 | 3 << 16);
}

TEST_F(MeetTest, ATypedRadiusFilletsTheNextCornerAndTheResetPutsZeroBack) {
  Poly({{0, 0}, {20, 0}});
  Poly({{30, 10}, {30, 40}});
  Start();
  host->Type(kRadiusField, "4");
  // Typing writes the radius through to the drawing's variable at once, so it is read before any
  // pick is made.
  double stored = 0;
  TableGetNumericVar(DrawingGetTable(host->drawing, "_DrawingDefaults_"), qv::tools::kVarFilletRadius, &stored);
  EXPECT_EQ(stored, 4);
  Click(10, 0);
  Click(30, 30);
  ASSERT_EQ(OfKind(GRAPHIC_KIND_ARC).size(), 1u);
  EXPECT_NEAR(ArcGetMajor(OfKind(GRAPHIC_KIND_ARC)[0]), 4, 1e-9);
  // The commit's reset drops the typed 4, in the tool as well as in the field, so it serves one
  // corner only.
  EXPECT_EQ(static_cast<qv::tools::CFilletDragger*>(host->dragger)->radius(), 0);
  EXPECT_EQ(Field(kRadiusField), Len(0));
}

// The two segments already share (20, 0), so there is nothing to move. Unlike a refusal, this ends
// the cycle at step 0 without a message.
TEST_F(MeetTest, AdjacentSegmentsOfOnePolylineChangeNothing) {
  Poly({{0, 0}, {20, 0}, {20, 20}});
  Start();
  const std::string before = host->Dump();
  Click(10, 0);
  EXPECT_EQ(Click(20, 10) & 0x1000, 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Step(), 0);  // the cycle ended
  EXPECT_EQ(host->Dump(), before);
}

// The first segment lies on x = 0 and the last on y = 0. The ends (0, 5) and (5, 0) both move to
// (0, 0), so vertex 4 repeats vertex 0 and the polyline becomes closed.
TEST_F(MeetTest, TheFirstAndLastSegmentsOfOnePolylineMeet) {
  Poly({{0, 5}, {0, 30}, {30, 30}, {30, 0}, {5, 0}});
  Start();
  Click(0, 20);
  Click(20, 0);
  const auto lines = OfKind(GRAPHIC_KIND_VERTEX);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(GraphicGetClosed(lines[0]), 1);
  const Points v = VerticesOf(lines[0]);
  EXPECT_EQ(v.front(), (std::pair<double, double>{0, 0}));
  EXPECT_EQ(v[4], (std::pair<double, double>{0, 0}));
}

// Both picks on one polyline's end segments whose lines meet exactly at
// the first segment's inner vertex: the picks let the meeting point lie
// on the inner end, the case decision wants it strictly before, so the
// pair is refused with the message and nothing changes.
TEST_F(MeetTest, EndSegmentsOfOnePolylineMeetingAtAnInnerVertexGetTheSameMultilineMessage) {
  struct Case {
    const char* name;
    Points polyline;
    std::pair<double, double> p, q;
  };
  // In both cases the last segment's line passes through (10, 0), the inner end of the first
  // segment. From (30, 10) to (20, 5) it has to be carried on to x = 10, while from (15, 5) to (5,
  // -5) it crosses there within its own length.
  for (const Case& c : {Case{"five vertices", {{0, 0}, {10, 0}, {10, 10}, {30, 10}, {20, 5}}, {5, 0}, {24, 7}},
                        Case{"four vertices", {{0, 0}, {10, 0}, {15, 5}, {5, -5}}, {5, 0}, {7, -3}}}) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh host, or the polyline of the previous one would still be in the
    // drawing. The pair stays balanced with the calls the test framework makes around the body.
    TearDown();
    SetUp();
    Poly(c.polyline);
    Start();
    const std::string before = host->Dump();
    Click(c.p.first, c.p.second);
    host->answers().Push(IDOK);
    Click(c.q.first, c.q.second);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].first, "These two segments belong to the same multiline so a Meet cannot be performed on them.");
    EXPECT_EQ(Boxes()[0].second & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    EXPECT_EQ(Step(), 1);  // waiting for another second pick
    EXPECT_EQ(host->Dump(), before);
  }
}

// Compares the constants directly and needs no host. The second text contains a carriage return,
// which is part of what is compared.
TEST(MeetMessages, TheTextsAsTheUserReadsThem) {
  EXPECT_STREQ(qv::tools::kMsgMeetSameMultiline,
               "These two segments belong to the same multiline so a Meet cannot be performed on them.");
  EXPECT_STREQ(qv::tools::kMsgMeetNotStartEnd,
               "At least one of the two chosen segments \rof different multilines is not a start/end segment.");
  EXPECT_STREQ(qv::tools::kMsgCannotMeet, "Cannot Meet these two segments.");
}

}  // namespace
}  // namespace xtratest
