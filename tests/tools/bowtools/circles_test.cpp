// The plug-in's table, resources and factory, and the three circle tools by
// points end to end: reset values, result words, prompts and help ids, the
// drags and typed fields, the commits with their closed flag and undo
// titles, cancel leaving a fresh render, every allocation failed in turn.
#include <cstring>

#include "bow_fixture.h"
#include "circle_tools.h"

namespace tooltest {
namespace {

using namespace qv::tools;

using TableTest = BowTest;

TEST_F(TableTest, ToolTableTextsAndRequirements) {
  struct Row {
    const char* tooltip;
    const char* caption;
    int32_t help;
  };
  // A row's position is the tool index that StartTool takes, so the rows must stay in the
  // plug-in's order. The help id here is also the one the tool reports at its first step; tool 0
  // gives 29186 in both places.
  const Row rows[13] = {{"Circle Center and Point", "&Center and Point", 29186},
                        {"Double Point Circle", "&Double Point", 29184},
                        {"Circle Tan to Arc", "Tangent to &Arc", 29210},
                        {"Circle Tan to Line", "Tangent to &Line", 29207},
                        {"Triple Point Circle", "&Triple Point", 29200},
                        {"Arc Center and Radius", "C&enter and Radius", 29188},
                        {"Concentric Arcs", "Co&ncentric", 29192},
                        {"Double Point Arc", "D&ouble Point", 29196},
                        {"Arc Tan to Arc", "&Tangent to Arc", 29213},
                        {"Arc Tan to Line", "Tangent to L&ine", 29218},
                        {"Constr Circle", "&Center and Point Circle", 29203},
                        {"Constr Circle 2 Pt", "&Double Point Circle", 29205},
                        {"Constr Circle 3 Pt", "&Triple Point Circle", 29223}};
  // Stops the test on a wrong count, because the loop below indexes plugin.tools up to 12 and
  // would read past a shorter table.
  ASSERT_EQ(plugin.tools.size(), 13u);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 13);
  for (size_t i = 0; i < 13; ++i) {
    const qv::toolhost::ToolInfo& t = plugin.tools[i];
    EXPECT_EQ(t.tooltip, rows[i].tooltip) << i;
    EXPECT_EQ(t.caption, rows[i].caption) << i;
    EXPECT_EQ(t.help_id, rows[i].help) << i;
    EXPECT_EQ(t.own_objects, 1) << i;
    EXPECT_EQ(t.flags, 0) << i;
    // The four values are ORed, so the sum is 0 just when each one is 0; a failure names the tool
    // but not which of the four was set.
    EXPECT_EQ(t.walk_flags | t.min_count | t.regen_id | t.kind_mask, 0) << i;
  }
  EXPECT_EQ(plugin.tools[10].status, "Insert a construction circle -- center and radius");
  EXPECT_NE(plugin.tools[10].menu_path.find("Construction"), std::string::npos);
  EXPECT_NE(plugin.tools[10].menu_path.find("CenterAndPointCircle"), std::string::npos);
  // The caption of tool 5 carries an ampersand ("C&enter and Radius"), but its menu path must not.
  EXPECT_EQ(plugin.tools[5].menu_path.find("&"), std::string::npos);
}

TEST_F(TableTest, ToolbarRecordsImagesAndFactory) {
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetTBResourceLength")(), 222);
  auto button = Fn<int32_t (*)(int32_t, void*, int32_t)>("EDDGetTBRButton");
  for (int32_t i = 0; i < 13; ++i) {
    uint8_t b[17];
    // The fill pattern differs from the expected bytes (0, 0x10 and 0x50), so a byte that the
    // export leaves unwritten fails the comparison instead of passing by chance.
    std::memset(b, 0xAA, sizeof b);
    ASSERT_NE(button(i, b, 17), 0) << i;
    // Byte 1 is the one that is not zero. Tools 0 and 5 have 0x50 there, which is the 0x10 of the
    // other tools plus the bit 0x40.
    for (int32_t k = 0; k < 17; ++k) EXPECT_EQ(b[k], k == 1 ? (i == 0 || i == 5 ? 0x50 : 0x10) : 0) << i << " " << k;
  }
  auto image = Fn<int32_t (*)(int32_t)>("EDDGetImageID");
  EXPECT_EQ(image(0), 46);
  EXPECT_EQ(image(1), 47);
  EXPECT_EQ(image(2), 48);
  EXPECT_EQ(image(3), 0);
  auto create = Fn<void* (*)(int32_t, int32_t)>("EDDCDragger");
  // Counted from 1000 the 13 tools take the ids 1000 to 1012, so 1013 and 999 are the nearest ids
  // outside on either side and must give no dragger.
  EXPECT_EQ(create(1000, 1013), nullptr);
  EXPECT_EQ(create(1000, 999), nullptr);
  EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDIsSelector")(0), 0);
}

TEST_F(TableTest, LocalTreesOfTheCircleAndArcToolsOnly) {
  auto find = Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree");
  const uint16_t styles = PropertyStyleGetID(host->drawing, "Arc Properties");
  MODLXResult(1);
  // Tool 0's tree is the reference. The loop below compares pointers, so tools 1 to 9 must share
  // this very tree and not just have an equal one. The second loop covers the construction circles
  // 10 to 12 and the indices -1 and 13 just outside the table.
  GraphicRecord* tree = find(host->drawing, 0);
  ASSERT_NE(tree, nullptr);
  for (int32_t i = 1; i < 10; ++i) EXPECT_EQ(find(host->drawing, i), tree) << i;
  for (int32_t i : {-1, 10, 11, 12, 13}) EXPECT_EQ(find(host->drawing, i), nullptr) << i;
  (void)styles;
  // While a tool runs its tree is the drawing's default tree: "Arc
  // Properties" for the circle and arc tools, none for the construction circles.
  GraphicRecord* before = DrawingGetDefaultTree(host->drawing);
  // Each tool is ended before the next one starts, so the check after End shows that every single
  // tool puts the earlier default tree back, including those that had set it to none.
  for (int32_t i = 0; i < 13; ++i) {
    StartTool(i);
    if (i < 10) {
      EXPECT_EQ(DrawingGetDefaultTree(host->drawing), tree) << i;
    } else {
      EXPECT_EQ(DrawingGetDefaultTree(host->drawing), nullptr) << i;
    }
    host->End();
    EXPECT_EQ(DrawingGetDefaultTree(host->drawing), before) << i;
  }
}

// ---------------------------------------------------------------------------

using CenterAndPoint = BowTest;

TEST_F(CenterAndPoint, StepsFieldsAndCommit) {
  EXPECT_EQ(StartTool(0), 22);
  EXPECT_EQ(Call0("EDDvarnumber"), 2);
  EXPECT_EQ(Call1("EDDpredefined", 0), 1050);
  EXPECT_EQ(Call1("EDDpredefined", 1), 1052);
  EXPECT_EQ(Call0("EDDgetpromptID"), 402);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29186);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 0);
  // Enter with no point given answers 1 and does not advance: the next point is still taken as the
  // centre and answers 0x1000.
  EXPECT_EQ(host->Enter(), 1);
  EXPECT_EQ(host->Point(10, 10), 0x1000);
  EXPECT_EQ(Call0("EDDgetpromptID"), 403);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29187);
  EXPECT_EQ(Call0("EDDcandragdepressed"), 1);
  EXPECT_EQ(host->Drag(13, 14), 4);
  // From the centre (10, 10) to (13, 14) is 3 across and 4 up, so the radius is 5 and the
  // circumference 10 pi.
  EXPECT_DOUBLE_EQ(Tool<CCircleCenterAndPointDragger>()->radius(), 5);
  // Field walks all the changed fields and stores their texts in host->fields, not just the one
  // asked for. That is why 501 can be read directly on the next line; a second walk is not needed.
  EXPECT_EQ(Field(500), Len(5));
  EXPECT_EQ(host->fields[501], Len(10 * kPi));
  const int32_t r = host->Point(13, 14);
  EXPECT_EQ(r & 0x10, 0x10);
  EXPECT_EQ(r & 0xC000, 0);
  GraphicRecord* g = Added();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_ARC);
  EXPECT_EQ(GraphicGetClosed(g), 1);
  const ArcValues v = Values(g);
  EXPECT_NEAR(v.cx, 10, 1e-9);
  EXPECT_NEAR(v.cy, 10, 1e-9);
  EXPECT_NEAR(v.r, 5, 1e-9);
  EXPECT_NE(host->Dump().find("undo \"Circle Center and Point\""), std::string::npos) << host->Dump();
  // The commit leaves the tool running at its first step, so the prompt for the centre is back.
  EXPECT_EQ(Call0("EDDgetpromptID"), 402);
  CheckUndoRedo();
}

TEST_F(CenterAndPoint, SecondClickOnTheCentreCommitsTheLastCircle) {
  StartTool(0);
  host->Point(0, 0);
  host->Drag(3, 4);
  // The click comes without a drag before it, so the circle last drawn is still the one through
  // (3, 4) with radius 5. The click sets the tool's own radius to 0, yet the committed graphic
  // keeps 5.
  host->Point(0, 0);
  EXPECT_EQ(Tool<CCircleCenterAndPointDragger>()->radius(), 0);
  ASSERT_NE(Added(), nullptr);
  EXPECT_NEAR(Values(Added()).r, 5, 1e-9);
}

TEST_F(CenterAndPoint, TypedRadiusAndCircumference) {
  StartTool(0);
  host->Point(0, 0);
  host->Drag(1, 0);
  Walk();
  auto* t = Tool<CCircleCenterAndPointDragger>();
  host->Drag(2, 0);  // both fields marked changed again
  // Typing one field recomputes the other: radius 4 gives circumference 8 pi. The typed field
  // loses its changed mark and the computed one keeps it, so the next walk hands the host the new
  // circumference.
  EXPECT_EQ(host->Type(500, Len(4).c_str()), 4);
  EXPECT_DOUBLE_EQ(t->circumference(), 8 * kPi);
  EXPECT_NEAR(Values(Temp()).r, 4, 1e-9);
  EXPECT_FALSE(t->field_changed(0));
  EXPECT_TRUE(t->field_changed(1));
  Walk();
  // The other direction: circumference 30 gives the radius 30 / (2 pi), about 4.775, and now it is
  // the radius that is marked changed.
  EXPECT_EQ(host->Type(501, Len(30).c_str()), 4);
  const double r3 = 30 / (2 * kPi);
  EXPECT_NEAR(t->radius(), r3, 1e-12);
  EXPECT_TRUE(t->field_changed(0));
  Walk();
  // 0 is ignored, "Indeterminate" refused; a negative radius is kept and
  // drawn with its magnitude.
  EXPECT_EQ(host->Type(500, "0"), 4);
  EXPECT_NEAR(t->radius(), r3, 1e-12);
  EXPECT_EQ(host->Type(500, "Indeterminate"), 0);
  // The largest finite double, written out as a length, is refused in the same way as the word
  // "Indeterminate".
  EXPECT_EQ(host->Type(500, Len(1.7976931348623157e308).c_str()), 0);
  EXPECT_NEAR(t->radius(), r3, 1e-12);
  EXPECT_EQ(host->Type(500, Len(-2).c_str()), 4);
  EXPECT_DOUBLE_EQ(t->radius(), -2);
  EXPECT_NEAR(std::fabs(Values(Temp()).r), 2, 1e-9);
  // A locked radius stays through the drag and the reset.
  host->Lock(500, 1);
  // The lock holds against the cursor but not against typing. The drag and click at (1, 1) would
  // give a radius of about 1.414, but the circle is committed with 6, and the next centre click
  // draws a circle of radius 6 at once.
  EXPECT_EQ(host->Type(500, Len(6).c_str()), 4);
  EXPECT_EQ(host->Drag(1, 1), 0);
  host->Point(1, 1);
  EXPECT_NEAR(Values(Added()).r, 6, 1e-9);
  EXPECT_DOUBLE_EQ(t->radius(), 6);
  EXPECT_EQ(host->Point(20, 20), 0x1000);
  EXPECT_NEAR(Values(Temp()).r, 6, 1e-9);
}

TEST_F(CenterAndPoint, CancelAfterTheFirstClickLeavesAFreshRender) {
  StartTool(0);
  host->Point(20, 20);
  host->Drag(40, 30);
  // Has the window updated while the circle is still being drawn, before the cancel, so that the
  // pixel comparison below can catch traces the cancel leaves behind.
  host->UpdateWindow();
  EXPECT_EQ(Call0("EDDcancancel"), 1);
  Call0("EDDcancel");
  EXPECT_EQ(Call0("EDDgetpromptID"), 402);
  ExpectFreshRender();
  EXPECT_EQ(host->Dump().find(" kind "), std::string::npos);
}

// ---------------------------------------------------------------------------

using DoublePoint = BowTest;

TEST_F(DoublePoint, DiameterFollowsTheCursor) {
  EXPECT_EQ(StartTool(1), 22);
  EXPECT_EQ(Call0("EDDvarnumber"), 3);
  EXPECT_EQ(Call1("EDDpredefined", 0), 1051);
  EXPECT_EQ(Call1("EDDpredefined", 2), 1002);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29184);
  EXPECT_EQ(Call0("EDDsupportsTemporaryORTHO"), 0);
  EXPECT_EQ(host->Point(0, 0), 0x1001);
  EXPECT_EQ(Call0("EDDgetpromptID"), 401);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29185);
  EXPECT_EQ(Call0("EDDsupportsTemporaryORTHO"), 1);
  EXPECT_EQ(host->Drag(0, 10), 4);
  auto* t = Tool<CCircleDoublePointDragger>();
  EXPECT_DOUBLE_EQ(t->diameter(), 10);
  EXPECT_DOUBLE_EQ(t->angle(), kPi / 2);
  Walk();
  // With the diameter locked and the angle unchanged nothing is redrawn.
  host->Lock(500, 1);
  EXPECT_EQ(host->Drag(0, 10), 1);
  // The lock is taken off again before the closing click. The clicks (0, 0) and (0, 10) are the
  // ends of a diameter, so the centre is (0, 5) and the radius 5.
  host->Lock(500, 0);
  const int32_t r = host->Point(0, 10);
  EXPECT_EQ(r & 0x1000, 0x1000);
  EXPECT_EQ(r & 0xC000, 0);
  ASSERT_NE(Added(), nullptr);
  const ArcValues v = Values(Added());
  EXPECT_NEAR(v.cx, 0, 1e-9);
  EXPECT_NEAR(v.cy, 5, 1e-9);
  EXPECT_NEAR(v.r, 5, 1e-9);
  EXPECT_EQ(GraphicGetClosed(Added()), 1);
  EXPECT_NE(host->Dump().find("undo \"Double Point Circle\""), std::string::npos);
  CheckUndoRedo();
}

TEST_F(DoublePoint, LockedAngleProjectsTheCursorOnItsSide) {
  StartTool(1);
  // Locked before the first point, while the angle is still 0. The cursor (-6, 3) then projects to
  // (-6, 0): the diameter is stored as 6 without a sign, the angle does not turn to pi, and the
  // side shows only in the centre at x = -3.
  host->Lock(502, 1);
  host->Point(0, 0);
  // The angle stays 0: the diameter is the projection, the circle on the
  // cursor's side of the first point.
  host->Drag(-6, 3);
  auto* t = Tool<CCircleDoublePointDragger>();
  EXPECT_DOUBLE_EQ(t->diameter(), 6);
  EXPECT_DOUBLE_EQ(t->angle(), 0);
  const ArcValues v = Values(Temp());
  EXPECT_NEAR(v.cx, -3, 1e-9);
  EXPECT_NEAR(v.cy, 0, 1e-9);
  EXPECT_NEAR(v.r, 3, 1e-9);
}

TEST_F(DoublePoint, TypedDiameterCircumferenceAndAngle) {
  StartTool(1);
  host->Point(1, 1);
  host->Drag(3, 1);
  Walk();
  auto* t = Tool<CCircleDoublePointDragger>();
  // The first point (1, 1) stays fixed while the diameter grows along the angle 0, so with
  // diameter 8 the centre lies at x = 1 + 4 = 5.
  EXPECT_EQ(host->Type(500, Len(8).c_str()), 4);
  EXPECT_DOUBLE_EQ(t->circumference(), 8 * kPi);
  EXPECT_NEAR(Values(Temp()).cx, 5, 1e-9);
  Walk();
  EXPECT_EQ(host->Type(501, Len(12).c_str()), 4);
  const double d = 12 / kPi;
  EXPECT_NEAR(t->diameter(), d, 1e-12);
  EXPECT_NEAR(Values(Temp()).r, d / 2, 1e-9);
  Walk();
  // Ang takes radians. The circle turns about the first point: the centre goes from beside it to
  // above it, at (1, 1 + d / 2), which is about (1, 2.91) for d = 12 / pi.
  EXPECT_EQ(host->Type(502, Ang(kPi / 2).c_str()), 4);
  EXPECT_NEAR(t->angle(), kPi / 2, 1e-9);
  const ArcValues v = Values(Temp());
  EXPECT_NEAR(v.cx, 1, 1e-9);
  EXPECT_NEAR(v.cy, 1 + d / 2, 1e-9);
  // A typed 0 answers 4 like an accepted value although the diameter stays, so the answer alone
  // does not show whether the value was taken.
  EXPECT_EQ(host->Type(500, "0"), 4);
  EXPECT_NEAR(t->diameter(), d, 1e-12);
  EXPECT_EQ(host->Type(500, "Indeterminate"), 0);
  // Enter commits the circle shown.
  const int32_t r = host->Enter();
  EXPECT_EQ(r & 0xC000, 0);
  ASSERT_NE(Added(), nullptr);
  EXPECT_NEAR(Values(Added()).cy, 1 + d / 2, 1e-9);
}

// ---------------------------------------------------------------------------

using TriplePoint = BowTest;

TEST_F(TriplePoint, CircumcircleAndCollinearPoints) {
  // This tool has no edit fields, and its reset answers 2 where the two-point tools answer 22.
  EXPECT_EQ(StartTool(4), 2);
  EXPECT_EQ(Call0("EDDvarnumber"), 0);
  EXPECT_EQ(Call0("EDDgetpromptID"), 400);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29200);
  EXPECT_EQ(host->Point(0, 0), 0x1000);
  EXPECT_EQ(Call0("EDDgetpromptID"), 401);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29201);
  EXPECT_EQ(host->Enter(), 1);  // two points make no circle yet
  EXPECT_EQ(host->Drag(8, 0), 1);
  // With two points known, the circle shown is centred midway between them, at x = 4 for (0, 0)
  // and (8, 0).
  EXPECT_NEAR(Values(Temp()).cx, 4, 1e-9);
  EXPECT_EQ(host->Point(8, 0), 0x1000);
  EXPECT_EQ(Call0("EDDgetpromptID"), 406);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29202);
  EXPECT_EQ(host->Drag(4, 4), 1);
  ArcValues v = Values(Temp());
  EXPECT_NEAR(v.cx, 4, 1e-9);
  EXPECT_NEAR(v.cy, 0, 1e-9);
  EXPECT_NEAR(v.r, 4, 1e-9);
  // On the line through the first two: the last circle stays.
  EXPECT_EQ(host->Drag(12, 0), 1);
  EXPECT_NEAR(Values(Temp()).r, 4, 1e-9);
  EXPECT_EQ(host->Drag(12, 1e-7), 1);  // as good as on it (DoubleVsDouble)
  EXPECT_NEAR(Values(Temp()).r, 4, 1e-9);
  // The cursor on the first point leaves just two distinct points, which fix no circle, so the
  // last one stays here too.
  EXPECT_EQ(host->Drag(0, 0), 1);
  EXPECT_NEAR(Values(Temp()).r, 4, 1e-9);
  // The points (0, 0), (8, 0) and (0, 8) form a right angle at the first, so the side between the
  // other two is the diameter: centre (4, 4), radius the root of 32, about 5.657.
  EXPECT_EQ(host->Drag(0, 8), 1);
  v = Values(Temp());
  EXPECT_NEAR(v.cx, 4, 1e-9);
  EXPECT_NEAR(v.cy, 4, 1e-9);
  EXPECT_NEAR(v.r, std::sqrt(32), 1e-9);
  // A click on the line commits the last circle.
  const int32_t r = host->Point(16, 0);
  EXPECT_EQ(r & 0x1010, 0x1010);
  ASSERT_NE(Added(), nullptr);
  EXPECT_NEAR(Values(Added()).r, std::sqrt(32), 1e-9);
  EXPECT_EQ(GraphicGetClosed(Added()), 1);
  EXPECT_NE(host->Dump().find("undo \"Triple Point Circle\""), std::string::npos);
  CheckUndoRedo();
}

// ---------------------------------------------------------------------------

using CircleTools = BowTest;

// Each engine allocation of a circle's steps failed in turn: only defined
// answers, and the tool still works afterwards.
TEST_F(CircleTools, FailedAllocationsAnswerWithoutCrash) {
  for (int32_t tool : {0, 1, 4}) {
    StartTool(tool);
    for (int32_t n = 1; n < 40; ++n) {
      // The round before may have stopped at any step, so each round first goes back to the start.
      host->Cancel();
      MODLXResult(1);
      MODLXTestFailAllocation(n);
      // A braced list evaluates its calls from left to right, which keeps the clicks and drags in
      // order. Tools 0 and 1 can commit at the third call, and the last two then begin another
      // circle; tool 4 needs all five.
      std::vector<int32_t> r = {host->Point(1, 1), host->Drag(4, 5), host->Point(4, 5), host->Drag(2, 9),
                                host->Point(2, 9)};
      MODLXTestFailAllocation(0);
      MODLXResult(1);
      for (int32_t v : r)
        EXPECT_TRUE(v == 0 || v == 1 || v == 4 || v == 0x1000 || v == 0x1001 || v == 0x16 || v == 0x1016 ||
                    v == 0x1012 || (v & 0xC000) == 0xC000 || v == 0x4000)
            << tool << " " << n << ": " << std::hex << v;
    }
    host->Cancel();
    // Counted here and not before the loop, because the rounds may have committed circles that
    // stay in the drawing. Starting one more circle and cancelling it must bring the count back to
    // this value.
    const int64_t blocks = MODLXTestLiveBlocks();
    EXPECT_EQ(host->Point(1, 1) & 0xC000, 0);
    host->Cancel();
    EXPECT_EQ(MODLXTestLiveBlocks(), blocks) << tool;
    host->End();
  }
}

// Enter with each allocation failed in turn either commits the circle
// (step 0) or leaves drawing and step as they were, and the next Enter
// commits.
TEST_F(CircleTools, FailedEnterCommitsOrKeepsTheStep) {
  for (int32_t tool : {0, 1, 4}) {
    StartTool(tool);
    for (int32_t n = 1; n < 40; ++n) {
      host->Cancel();
      host->Point(0, 0);
      host->Drag(6, 0);
      // The three-point tool needs its second point and a cursor off the line before Enter has a
      // circle to commit; the other two are ready after the first drag.
      if (tool == 4) host->Point(6, 0), host->Drag(3, 3);
      const int32_t step = Tool<CDragger>()->step();
      const std::string before = host->Dump();
      // Armed only around Enter, so that the failure cannot hit the clicks that build the circle.
      MODLXTestFailAllocation(n);
      const int32_t answer = host->Enter();
      MODLXTestFailAllocation(0);
      MODLXResult(1);
      // An unchanged dump means that nothing was committed. Then the step must be kept and the
      // answer must carry 0x4000, and a second Enter without new points must succeed. Rounds in
      // which the commit went through take the other branch.
      if (host->Dump() == before) {
        EXPECT_EQ(Tool<CDragger>()->step(), step) << tool << " " << n;
        EXPECT_TRUE(answer & 0x4000) << tool << " " << n;
        EXPECT_EQ(host->Enter() & 0xC000, 0) << tool << " " << n;
        EXPECT_NE(host->Dump(), before) << tool << " " << n;
      } else {
        EXPECT_EQ(Tool<CDragger>()->step(), 0) << tool << " " << n;
      }
    }
    host->End();
  }
}

TEST_F(CircleTools, DraggerDestroyedMidCircleFreesItsBlocks) {
  for (int32_t tool : {0, 1, 4}) {
    StartTool(tool);
    // One start and end before counting, so that blocks a first start may leave allocated belong
    // to the baseline and are not taken for a leak.
    host->End();
    const int64_t before = MODLXTestLiveBlocks();
    StartTool(tool);
    host->Point(1, 1);
    host->Drag(4, 5);
    // Ends the tool with a circle half drawn and no cancel before it, so ending alone has to free
    // the temporary graphic.
    host->End();
    EXPECT_EQ(MODLXTestLiveBlocks(), before) << tool;
  }
}

}  // namespace
}  // namespace tooltest
