// The corner base through a stub tool that records which operation ran:
// the case decision of two picks, its messages, the refused picks, the
// reference point and the glyphs, cancel after the first pick.
#include <cmath>

#include "utilities.h"
#include "xtra_fixture.h"

namespace xtratest {
namespace {

using qv::tools::CRecordingCorner;

class CornerCaseTest : public StubTest {
 protected:
  // The cast is unchecked, so the dragger must be a CRecordingCorner; the tests call this only
  // after Begin.
  CRecordingCorner* Tool() { return static_cast<CRecordingCorner*>(host->dragger); }
};

// The clicks below depend on the aperture's size: at under 3 units, the pick 30 units off the line
// in a later test is a sure miss.
TEST_F(CornerCaseTest, ApertureCoversTheClicksOfTheseTests) {
  Begin(0);
  const double aperture = qv::tools::GetPickAperture(host->drawing);
  EXPECT_GT(aperture, 0.3);
  EXPECT_LT(aperture, 3.0);
}

// Each row sets exactly one of operation and message, and closed needs one flag per entry in lines
// because both are read with the same index.
struct PickCase {
  const char* name;
  // The graphics: polylines (closed when flagged), then the two clicks.
  std::vector<Points> lines;
  std::vector<bool> closed;
  double x1, y1, x2, y2;
  // Compared whole with the recorded text, so "Parallel()", "Parallel(pick)" and
  // "Parallel(reference)" count as three different outcomes.
  const char* operation;  // the operation expected, or null for a message
  const char* message;    // the message expected, or null
};

// The message texts are matched exactly, with every \r, space and spelling as it stands.
const char* const kSame =
    "Cannot fillet or chamfer \rthese two segments of the same multiline.\r\rTry to select the second segment "
    "again\r   or use the local menu.";
const char* const kClosed =
    "At least one of these two multilines is closed.\r\rExplode complex entities before trying to Fillet or "
    "Chamfer.";
const char* const kStartEnd =
    "At least one of these two choosen segments \rof different multilines is not a start/end segment.\r\rTry to "
    "select the second segment again\r   or use the local menu.";
const char* const kCannot =
    "Cannot fillet or chamfer these two segments.\r\rTry to select the second segment again\r   or use the local "
    "menu.";
const char* const kWrong = "Wrong selection. Try to select the second segment again or use the local menu.";

// Five segments, alternately horizontal and vertical: segments 0, 2 and 4 are parallel, while 0
// and 3 are neither neighbours nor both ends.
const Points kZigzag = {{0, 0}, {20, 0}, {20, 20}, {40, 20}, {40, 40}, {60, 40}};
// Open, with five vertices and so four segments; the last one stops at (0, 5), and its line meets
// the first segment's at (0, 0).
const Points kSquareish = {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 5}};

// Where the two lines meet often decides the row. With one segment between, y = 0 and x = 30 meet
// at (30, 0), past both inner ends, giving SkipOne; in the "of four" row the last segment crosses
// y = 0 at x = 15, inside the first, giving TwoEnds. "Meeting behind" has its crossing at (80, 0),
// behind the last segment's inner end. In "end choice fails" the picks' midpoint has x = 30, which
// puts the reference on the second line itself, so no side can be chosen.
const PickCase kCases[] = {
    {"adjacent", {kZigzag}, {false}, 10, 0, 20, 10, "Adjacent", nullptr},
    {"adjacent, second pick first", {kZigzag}, {false}, 20, 10, 10, 0, "Adjacent", nullptr},
    {"first and last of five", {kSquareish}, {false}, 15, 0, 0, 20, "TwoEnds", nullptr},
    {"one segment between", {{{0, 0}, {20, 0}, {30, 5}, {30, 30}}}, {false}, 10, 0, 30, 20, "SkipOne", nullptr},
    {"one segment between, parallel", {kZigzag}, {false}, 10, 0, 30, 20, "Parallel(pick)", nullptr},
    {"one segment between of four", {{{0, 0}, {20, 0}, {20, 10}, {10, -10}}}, {false}, 5, 0, 17.5, 5, "TwoEnds",
     nullptr},
    {"middle segments apart", {kZigzag}, {false}, 10, 0, 40, 30, nullptr, kSame},
    {"first and last, parallel", {kZigzag}, {false}, 10, 0, 50, 40, "Parallel()", nullptr},
    {"first and last meeting behind", {{{0, 0}, {20, 0}, {20, 20}, {40, 20}, {40, 40}, {30, 50}}}, {false}, 10, 0,
     35, 45, nullptr, kSame},
    {"two separate lines", {{{0, 0}, {20, 0}}, {{30, 10}, {30, 40}}}, {false, false}, 10, 0, 30, 30, "TwoEnds",
     nullptr},
    {"crossing lines", {{{0, 0}, {40, 0}}, {{30, -10}, {30, 40}}}, {false, false}, 10, 0, 30, 30, "TwoEnds",
     nullptr},
    {"parallel lines", {{{0, 0}, {40, 0}}, {{0, 10}, {40, 10}}}, {false, false}, 20, 0, 20, 10,
     "Parallel(reference)", nullptr},
    {"a closed polyline", {{{0, 0}, {20, 0}, {20, 20}}, {{30, 10}, {30, 40}}}, {true, false}, 10, 0, 30, 30,
     nullptr, kClosed},
    {"a middle segment", {kZigzag, {{70, 60}, {70, 90}}}, {false, false}, 20, 10, 70, 80, nullptr, kStartEnd},
    {"meeting inside a polyline", {{{0, 0}, {20, 0}, {40, 0}}, {{10, 10}, {10, 40}}}, {false, false}, 30, 0, 10, 30,
     nullptr, kCannot},
    {"end choice fails", {{{0, 0}, {40, 0}}, {{30, 5}, {30, 40}}}, {false, false}, 30, -0.5, 30, 20, nullptr,
     kWrong},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PickCase's namespace;
// without it a failing row prints as raw bytes.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class CornerCaseTable : public CornerCaseTest, public testing::WithParamInterface<PickCase> {};

TEST_P(CornerCaseTable, DecidesTheOperationOrShowsTheMessage) {
  const PickCase& c = GetParam();
  for (size_t i = 0; i < c.lines.size(); ++i) Poly(c.lines[i], c.closed[i]);
  Begin(0);
  host->UpdateWindow();
  EXPECT_EQ(Click(c.x1, c.y1), 4) << c.name;
  ASSERT_NE(Tool()->first().graphic, nullptr) << c.name;
  // Queued before the click because the message box comes up while Click is still running.
  if (c.message) host->answers().Push(IDOK);
  const int32_t answer = Click(c.x2, c.y2);
  if (c.operation) {
    EXPECT_EQ(Tool()->ran, std::vector<std::string>{c.operation}) << c.name;
    // A refused pick answers 0x41 too, so the recorded operation, the boxes and the step tell the
    // two outcomes apart.
    EXPECT_EQ(answer, 0x41) << c.name;
    EXPECT_TRUE(Boxes().empty()) << c.name;
  } else {
    EXPECT_TRUE(Tool()->ran.empty()) << c.name;
    // Must be an ASSERT, since the next lines index the first box.
    ASSERT_EQ(Boxes().size(), 1u) << c.name;
    EXPECT_EQ(Boxes()[0].first, c.message) << c.name;
    // The mask keeps only the button set, so icon bits in the style don't affect the comparison.
    EXPECT_EQ(Boxes()[0].second & MB_TYPEMASK, static_cast<UINT>(MB_OK)) << c.name;
    // Refused: the tool beeps and waits for another second pick.
    EXPECT_EQ(answer, 0x41) << c.name;
    EXPECT_EQ(Tool()->step(), 1) << c.name;
    EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION}) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Picks, CornerCaseTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PickCase>& info) {
                           // GoogleTest allows only letters, digits and underscores here, so
                           // "adjacent, parallel" would become "adjacent__parallel"; row names
                           // must remain unique after that replacement.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The lines meet at (30, 0). The first line's vertices lie 30 and 10 away, so vertex 0 is kept;
// the second's lie 10 and 40 away, so vertex 1 is.
TEST_F(CornerCaseTest, KeptEndsOfTwoSeparateLinesFaceAwayFromTheCorner) {
  GraphicRecord* a = Poly({{0, 0}, {20, 0}});
  GraphicRecord* b = Poly({{30, 10}, {30, 40}});
  Begin(0);
  Click(5, 0);
  Click(30, 35);
  ASSERT_EQ(Tool()->ran, std::vector<std::string>{"TwoEnds"});
  // Kept end first: the far end of each stays, the near end moves.
  EXPECT_EQ(Tool()->first_indices()[0], 0);
  EXPECT_EQ(Tool()->first_indices()[1], 1);
  EXPECT_EQ(Tool()->second_indices()[0], 1);
  EXPECT_EQ(Tool()->second_indices()[1], 0);
  (void)a, (void)b;
}

// After one pick the reference is that pick; after the second it is ((10 + 30) / 2, (0 + 30) / 2)
// = (20, 15).
TEST_F(CornerCaseTest, ReferencePointIsTheMidpointOfBothPicks) {
  Poly({{0, 0}, {20, 0}});
  Poly({{30, 10}, {30, 40}});
  Begin(0);
  Tool()->answer = 0;  // the stub refuses, so the state stays to be read
  Click(10, 0);
  EXPECT_NEAR(VertexGetX(Tool()->reference_point()), 10, 1e-9);
  Click(30, 30);
  EXPECT_NEAR(VertexGetX(Tool()->reference_point()), 20, 1e-9);
  EXPECT_NEAR(VertexGetY(Tool()->reference_point()), 15, 1e-9);
  // A zero answer beeps and shows the first segment's ends again.
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_TRUE(Tool()->glyphs_shown());
}

// Turning the second line about X leaves its x at 30 but tilts it out of the first line's plane.
TEST_F(CornerCaseTest, SecondPickInAnotherPlaneBeepsAndKeepsTheFirst) {
  GraphicRecord* a = Poly({{0, 0}, {20, 0}});
  GraphicRecord* b = Poly({{30, 10}, {30, 40}});
  Matrix* m = MatrixRotateXEx(nullptr, 0.5, nullptr);
  ASSERT_NE(m, nullptr);
  GraphicSetMatrix(b, m);
  MatrixDispose(&m);
  Begin(0);
  Click(10, 0);
  ASSERT_EQ(Tool()->first().graphic, a);
  const int32_t answer = Click(30, 30);
  EXPECT_EQ(answer, 0x41);
  EXPECT_EQ(Tool()->step(), 1);
  EXPECT_EQ(Tool()->first().graphic, a);
  EXPECT_TRUE(Tool()->ran.empty());
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
}

// Unlike a refused second pick, which stays at step 1, a missed first pick leaves step 0 and no
// graphic held.
TEST_F(CornerCaseTest, NothingNearTheFirstPickBeepsAndStaysAtTheStart) {
  Poly({{0, 0}, {20, 0}});
  Begin(0);
  EXPECT_EQ(Click(10, 30), 0x41);
  EXPECT_EQ(Tool()->step(), 0);
  EXPECT_EQ(Tool()->first().graphic, nullptr);
  EXPECT_EQ(Beeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
}

TEST_F(CornerCaseTest, CancelAfterTheFirstPickLeavesAFreshView) {
  Poly({{0, 0}, {40, 0}});
  Poly({{30, -10}, {30, 40}});
  Begin(0);
  host->UpdateWindow();
  // Taken after UpdateWindow and before any pick, as the baseline that the view must match pixel
  // for pixel once cancelled.
  const std::vector<uint32_t> fresh = host->Pixels();
  const std::string before = host->Dump();
  Click(10, 0);
  EXPECT_TRUE(Tool()->glyphs_shown());
  EXPECT_NE(host->Pixels(), fresh);  // the segment's ends are marked
  host->Cancel();
  EXPECT_FALSE(Tool()->glyphs_shown());
  EXPECT_EQ(Tool()->first().graphic, nullptr);
  EXPECT_EQ(host->Pixels(), fresh);
  EXPECT_EQ(host->Dump(), before);
}

}  // namespace
}  // namespace xtratest
