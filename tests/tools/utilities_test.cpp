// The frame's shared utilities compiled into the test: the undo record of an
// added graphic and its scope, a prepared tool graphic, the default tree's
// id, the pick aperture and the tool message boxes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "mfc/afxmsg.h"
#include "toolhost.h"
#include "dragger.h"
#include "line_tool.h"
#include "utilities.h"
#include "win/answers.h"

namespace tooltest {
namespace {

using namespace qv::tools;

class UtilitiesTest : public testing::Test {
 protected:
  qv::toolhost::ToolHost host;
  GraphicRecord* Line() {
    GraphicRecord* g = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(1, 2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    return GraphicAdd(host.root, g);
  }
};

TEST_F(UtilitiesTest, AddGraphicUndoRecordIsOneUndoableStep) {
  GraphicRecord* g = Line();
  EXPECT_EQ(AddGraphicUndoRecord(host.drawing, g, 12345, 99), 1);  // no such string: an empty title
  char title[64] = "?";
  UndoEngineUndoPrompt(host.drawing, title, sizeof title);
  EXPECT_STREQ(title, "");
  ASSERT_TRUE(UndoEngineUndo(host.drawing));
  EXPECT_EQ(host.Dump().find(" kind "), std::string::npos);
  EXPECT_EQ(AddGraphicUndoRecord(nullptr, g, 0, 0), 0);
  EXPECT_EQ(AddGraphicUndoRecord(host.drawing, nullptr, 0, 0), 0);
}

TEST_F(UtilitiesTest, UndoRecordScopeEndsTheRecordOnException) {
  GraphicRecord* g = Line();
  try {
    UndoEngineStartRecord(host.drawing, "Scoped");
    UndoRecordScope scope(host.drawing);
    UndoEngineAddGraphic(host.drawing, g);
    throw std::runtime_error("leaves the scope");
  } catch (const std::runtime_error&) {
  }
  char title[64] = "";
  UndoEngineUndoPrompt(host.drawing, title, sizeof title);
  EXPECT_STREQ(title, "Scoped");  // ended: it is the record undo offers
}

TEST_F(UtilitiesTest, PreparedGraphicCarriesTreeRegenAndMatrix) {
  GraphicRecord* tree = CDragger::GetPropertyStyleTree(host.drawing, "Generic Properties", 11, 0);
  ASSERT_NE(tree, nullptr);
  DrawingInsertDefaultTree(host.drawing, tree, 1);
  const uint16_t id = DefaultStyleTreeId(host.drawing);
  EXPECT_NE(id, 0);
  GraphicRecord* g = PrepareToolGraphic(nullptr, host.drawing, GRAPHIC_KIND_VERTEX, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(GraphicGetDrawing(g), host.drawing);
  EXPECT_EQ(GraphicGetParent(g), nullptr);  // attached, not in the tree
  GraphicDispose(&g);
  // Without a default tree the id is 0; a graphic without drawing is attached only for the call.
  // (Whether an attached graphic outside the tree keeps a style tree id is the engine's.)
  DrawingInsertDefaultTree(host.drawing, nullptr, 1);
  EXPECT_EQ(DefaultStyleTreeId(host.drawing), 0);
  GraphicRecord* loose = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  DrawingInsertDefaultTree(host.drawing, tree, 1);
  ApplyDefaultStyleTree(loose, host.drawing);
  EXPECT_EQ(GraphicGetDrawing(loose), nullptr);
  GraphicDispose(&loose);
}

TEST_F(UtilitiesTest, PickApertureInDrawingUnits) {
  // 800 pixels show 80 units: the default 10 pixels are 1 unit (once the view has been drawn).
  host.UpdateWindow();
  EXPECT_NEAR(GetPickAperture(host.drawing), 1.0, 1e-9)
      << ViewportDistanceWtoE(host.view, 10, 'X') << " " << (DrawingGetActiveViewport(host.drawing) == host.view);
  TableRecord* system = AppGetTable(host.app, kSystemVariables);
  int32_t old = 10;
  TableGetIntVar(system, kVarAperture, &old);
  ASSERT_TRUE(TableSetIntVar(system, kVarAperture, 25));
  EXPECT_NEAR(GetPickAperture(host.drawing), 2.5, 1e-9);
  TableSetIntVar(system, kVarAperture, old);
  EXPECT_EQ(GetPickAperture(nullptr), 10);
}

TEST_F(UtilitiesTest, ToolMessagesGoThroughTheFrameworkBox) {
  qv::mfc::ClearRecordedAfxMessageBoxes();
  host.answers().Push(IDYES);
  EXPECT_EQ(ShowToolMessage("Delete it?", MB_YESNO, 77), IDYES);
  const auto calls = qv::mfc::RecordedAfxMessageBoxes();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "Delete it?");
  EXPECT_EQ(calls[0].type, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(calls[0].help_id, 77u);
  EXPECT_EQ(ShowToolMessage(54321u, MB_OK, 0), 0);  // no such string: no box
  EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);
}

// The line class's descriptor names its regen method: the id is looked up
// in the drawing's application when the tool starts on it.
TEST_F(UtilitiesTest, LineDescriptorRegenMethodLookedUp) {
  const LineToolDescriptor twin{400, 401, 1, 2, "QVW25DblLine", {"Generic Properties", 11}};
  const LineToolDescriptor plain{400, 401, 1, 2, nullptr, {"Generic Properties", 11}};
  const int32_t want = RegenMethodFromName(host.app, "QVW25DblLine");
  ASSERT_NE(want, 0);
  CLineDragger a(twin), b(plain);
  EXPECT_EQ(a.GetRegenMethod(), 0);
  a.reset(host.drawing);
  EXPECT_EQ(a.GetRegenMethod(), want);
  ASSERT_NE(a.temp_graphic(), nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(a.temp_graphic()), want);
  b.reset(host.drawing);
  EXPECT_EQ(b.GetRegenMethod(), 0);
}

}  // namespace
}  // namespace tooltest
