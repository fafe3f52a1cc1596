// The double-line tools end to end: graphics of the double-line regen
// method, the tolerance drag, the first point without a band, the
// multiline's regen method, handle stripping and double click, the
// irregular polygon's re-styling, prompts and help ids, undo and Esc.
#include <string>

#include "mfc/cstring.h"
#include "twin_fixture.h"
#include "win/ui.h"

namespace tooltest {
namespace {

class DoubleLine : public TwinTest {
 protected:
  int32_t Accel(int32_t command) {
    for (const ACCEL& a : host->Accelerators())
      if (a.cmd == command) return host->ChooseAccelerator(a);
    ADD_FAILURE() << "no accelerator for " << command;
    return -1;
  }
  int32_t ChangedField() {
    CString t;
    return Fn<int32_t (*)(void*, CString*)>("EDDgetfirstchangedcontents")(host->dragger, &t);
  }
};

TEST_F(DoubleLine, SingleIsAKind11GraphicOfTheDoubleLineMethod) {
  ASSERT_NE(Regen("QVW25DblLine"), 0);
  EXPECT_EQ(StartTool(0), 82);
  EXPECT_EQ(host->Point(0, 0), 0x1001);
  host->Drag(10, 0);
  EXPECT_EQ(host->Point(10, 0), 0x1052);
  EXPECT_EQ(Added(), nullptr);
  ASSERT_EQ(Graphics().size(), 1u);
  GraphicRecord* g = LastGraphic();
  EXPECT_EQ(GraphicGetKind(g), 11);
  EXPECT_EQ(GraphicGetRegenMethod(g), Regen("QVW25DblLine"));
  EXPECT_EQ(Vertices(g), (Points{{0, 0}, {10, 0}}));
  EXPECT_EQ(UndoTitle(), "Double Line");
  EXPECT_NE(host->Dump().find("\"QVW25DblLine\""), std::string::npos);
  CheckUndoRedo();
  // Enter commits too.
  host->Point(0, 5);
  host->Drag(4, 8);
  EXPECT_EQ(host->Enter(), 0x1052);
  EXPECT_EQ(Vertices(LastGraphic()), (Points{{0, 5}, {4, 8}}));
  EXPECT_EQ(Added(), nullptr);
}

TEST_F(DoubleLine, MoveWithinTheToleranceNeitherRedrawsNorMarksFields) {
  StartTool(0);
  host->Point(0, 0);
  EXPECT_EQ(host->Drag(10, 0), 4);
  EXPECT_NE(ChangedField(), 0);
  while (ChangedField()) {
  }
  host->UpdateWindow();
  const std::vector<uint32_t> before = host->Pixels();
  EXPECT_EQ(host->Drag(10 + 1e-12, 0), 4);
  EXPECT_EQ(ChangedField(), 0);
  EXPECT_EQ(host->Pixels(), before);
  EXPECT_EQ(host->Enter(), 0x1052);
  uintptr_t it = 0;
  VertexRecord* end = GraphicVertexLast(LastGraphic(), &it, 0, 0xFFFF);
  EXPECT_EQ(VertexGetX(end), 10.0);  // the end stayed where it was
}

TEST_F(DoubleLine, BothFieldsLockedShowNoBandAtTheFirstPoint) {
  StartTool(0);
  EXPECT_EQ(host->Type(500, "10"), 0);
  EXPECT_EQ(host->Type(501, "90"), 0);
  host->Lock(500, 1);
  host->Lock(501, 1);
  host->UpdateWindow();
  const std::vector<uint32_t> fresh = host->Pixels();
  EXPECT_EQ(host->Point(1, 1), 0x1001);
  EXPECT_EQ(host->Pixels(), fresh);
  host->Drag(30, 30);
  EXPECT_NE(host->Pixels(), fresh);
  EXPECT_EQ(host->Point(30, 30), 0x1052);
  EXPECT_EQ(Vertices(LastGraphic()), (Points{{1, 1}, {1, 11}}));
  CheckCancelLeavesFreshRender();
}

TEST_F(DoubleLine, IndeterminateLengthRefused) {
  StartTool(0);
  host->Point(0, 0);
  host->Drag(3, 4);
  EXPECT_EQ(host->Type(500, "Indeterminate"), 0);
  EXPECT_EQ(host->Enter(), 0x1052);
  EXPECT_EQ(Vertices(LastGraphic()), (Points{{0, 0}, {3, 4}}));
}

TEST_F(DoubleLine, PromptsAndHelpIdsPerStep) {
  const struct {
    int32_t tool, prompt0, prompt1, help0, help1;
  } cases[] = {{0, 402, 403, 29285, 29286}, {1, 402, 403, 29287, 29288}, {3, 402, 403, 29291, 29292}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    StartTool(c.tool);
    EXPECT_EQ(Call0("EDDgetpromptID"), c.prompt0);
    EXPECT_EQ(Call0("EDDgetHelpID"), c.help0);
    host->Point(0, 0);
    EXPECT_EQ(Call0("EDDgetpromptID"), c.prompt1);
    EXPECT_EQ(Call0("EDDgetHelpID"), c.help1);
    host->Cancel();
  }
}

TEST_F(DoubleLine, MultilineFigureCarriesTheMethodAndItsMenu) {
  EXPECT_EQ(StartTool(1), 82);
  host->Point(0, 0);
  EXPECT_TRUE(Menu().empty() || Menu()[0].second != 0);
  host->Point(10, 0);
  GraphicRecord* figure = Added();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(figure), Regen("QVW25DblLine"));
  EXPECT_EQ(UndoTitle(), "Multiline");
  // Close at more than 2 vertices, Finish at 2, One Step Back at 3 (items 100 to 102).
  EXPECT_EQ(Menu(), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {2, 0}, {3, 3}}));
  host->Point(10, 10);
  EXPECT_EQ(Menu(), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}, {3, 0}}));
  const struct {
    int32_t item, help;
  } helps[] = {{1, 29704}, {2, 29705}, {3, 29706}, {4, 0}, {0, 0}};
  for (const auto& h : helps) EXPECT_EQ(Call1("EDDGetLMHelpID", h.item), h.help) << h.item;
  host->UpdateWindow();
  uintptr_t it = 0;
  EXPECT_NE(GraphicFirst(figure, &it, 0, -1), nullptr);  // regenerated: the outline
  // A double click on the start neither closes nor finishes.
  host->Point(0, 0);
  EXPECT_EQ(host->DoubleClick(), 0);
  EXPECT_EQ(Added(), figure);
  EXPECT_EQ(GraphicGetClosed(figure), 0);
  host->Point(-5, 0);
  EXPECT_EQ(Vertices(figure), (Points{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {-5, 0}}));
  CheckUndoRedo();
}

TEST_F(DoubleLine, MultilineCloseAndEsc) {
  StartTool(1);
  host->Point(0, 0);
  host->Point(10, 0);
  host->Point(10, 10);
  GraphicRecord* figure = Added();
  EXPECT_EQ(Accel(1) & 4, 4);
  EXPECT_EQ(GraphicGetClosed(figure), 1);
  EXPECT_EQ(Vertices(figure), (Points{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  EXPECT_EQ(Added(), nullptr);
  // Esc after the second point takes the figure and its record out.
  host->Point(20, 0);
  host->Point(30, 0);
  ASSERT_NE(Added(), nullptr);
  const size_t count = Graphics().size();
  CheckCancelLeavesFreshRender();
  EXPECT_EQ(Graphics().size(), count - 1);
  EXPECT_EQ(UndoTitle(), "Multiline");  // the closed one's
}

TEST_F(DoubleLine, OneStepBackStripsTrailingHandleVertices) {
  StartTool(1);
  for (double x : {0, 10, 20, 30, 40}) host->Point(x, x == 0 ? 0 : 5);
  GraphicRecord* figure = Added();
  ASSERT_NE(figure, nullptr);
  // The handle flag on the two vertices before the last one.
  for (int32_t i : {2, 3}) prVertexSetSomeFlags(GraphicVertexAt(figure, i), 0x1000, 0x1000);
  EXPECT_EQ(Accel(3), 0x1041);
  EXPECT_EQ(Vertices(figure), (Points{{0, 0}, {10, 5}}));
  EXPECT_TRUE(Vertices(figure, true).empty());
  // The rubber band starts at the vertex left last.
  host->Point(10, 20);
  EXPECT_EQ(Vertices(figure), (Points{{0, 0}, {10, 5}, {10, 20}}));
  // Handles are stripped only while more than 2 vertices remain.
  host->Point(20, 20);
  for (int32_t i : {1, 2}) prVertexSetSomeFlags(GraphicVertexAt(figure, i), 0x1000, 0x1000);
  EXPECT_EQ(Accel(3), 0x1041);
  EXPECT_EQ(Vertices(figure).size() + Vertices(figure, true).size(), 2u);
  // At 2 vertices One Step Back is disabled, by accelerator too.
  qv::win::ClearRecorded();
  EXPECT_EQ(Accel(3), 0);
  EXPECT_EQ(GraphicVertexCount(figure, 0, 0xFFFF), 2);
}

TEST_F(DoubleLine, IrregularPolygonTakesTheDrawingsDefaults) {
  StartTool(3);
  host->Point(0, 0);
  host->Point(10, 0);
  GraphicRecord* figure = Added();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(figure), Regen("QVW25DblLine"));
  EXPECT_EQ(GraphicGetClosed(figure), 1);
  // Finish above 2 vertices, One Step Back above 3 (items 101 and 102).
  EXPECT_EQ(Menu(), (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {3, 3}}));
  host->Point(10, 10);
  EXPECT_EQ(Menu(), (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {3, 0}}));
  EXPECT_EQ(Call1("EDDGetLMHelpID", 2), 29705);
  EXPECT_EQ(Call1("EDDGetLMHelpID", 1), 0);
  const int32_t color = GraphicGetPenColor(figure) == 5 ? 6 : 5;
  TableSetIntVarEx(DrawingGetTable(host->drawing, "_DrawingDefaults_"), "$CECOLOR", color);
  EXPECT_EQ(GraphicGetPenColor(figure), color);
  // Finish leaves the polygon as it is and forgets it.
  const Points corners = Vertices(figure);
  EXPECT_EQ(host->ChooseMenu(0, 2), 82);
  EXPECT_EQ(Added(), nullptr);
  EXPECT_EQ(Vertices(figure), corners);
  CheckUndoRedo();
  CheckCancelLeavesFreshRender();
}

TEST_F(DoubleLine, EscAtEveryStepLeavesAFreshRender) {
  for (int32_t tool : {0, 1, 3}) {
    for (int32_t points = 0; points < 4; ++points) {
      SCOPED_TRACE(testing::Message() << "tool " << tool << " points " << points);
      StartTool(tool);
      for (int32_t k = 0; k < points; ++k) {
        host->Drag(5 + 7 * k, 3 * k);
        host->Point(5 + 7 * k, 3 * k);
      }
      host->Drag(40, 25);
      CheckCancelLeavesFreshRender();
    }
  }
}

}  // namespace
}  // namespace tooltest
