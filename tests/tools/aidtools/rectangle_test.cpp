// The rectangle tools (named view, aerial view, pick point, pick rectangle)
// and the viewport tool: the records the host gets with message 4525, the
// copy disposed after the send, the cancel and leave notices of the picks,
// the viewport graphic's frame, flag, tree and undo record under each of
// the host's answers, and failed allocations.
#include "aid_fixture.h"
#include "rectangle_tools.h"

namespace tooltest {
namespace {

using namespace qv::tools;
using qv::toolhost::LoggedMessage;
using qv::toolhost::ToolHost;

class RectangleTest : public AidTest {
 protected:
  // Once through first: the line style a first band makes stays.
  void SetUp() override {
    AidTest::SetUp();
    StartTool(5);
    Click(10, 10);
    Click(20, 20);
    host->End();
  }
  // The 4525 messages of wParam `wparam` logged from `mark` on.
  std::vector<LoggedMessage> Sent(size_t mark, WPARAM wparam) {
    std::vector<LoggedMessage> out;
    for (size_t k = mark; k < host->log.size(); ++k)
      if (host->log[k].message == 4525 && host->log[k].wparam == wparam) out.push_back(host->log[k]);
    return out;
  }
  static constexpr int32_t kModes[4][2] = {{5, 4}, {10, 3}, {11, 5}, {12, 6}};  // tool, mode
};

struct KindCase {
  int32_t tool;
  double ax, ay, bx, by;  // the clicks (one click for pick point)
  int32_t kind;
  double x1, y1, x2, y2;  // the extents the host gets
};
constexpr KindCase kKindCases[] = {
    {5, 10, 10, 40, 30, 3, 10, 10, 40, 30},   // a rectangle
    {5, 40, 30, 10, 10, 3, 10, 10, 40, 30},   // drawn the other way
    {5, 20, 20, 20, 20, 2, 20, 20, 20, 20},   // no width, no height
    {10, 10, 20, 40, 20, 3, 10, 20, 40, 20},  // width only
    {12, 15, 10, 15, 35, 3, 15, 10, 15, 35},  // height only
    {12, 30, 5, 30, 5, 2, 30, 5, 30, 5},
    {11, 25, 15, 0, 0, 2, 25, 15, 25, 15},    // pick point: at once
};

TEST_F(RectangleTest, RecordKindPerModeAndInput) {
  for (const KindCase& c : kKindCases) {
    StartTool(c.tool);
    EXPECT_EQ(Tool<CRectangleViewDragger>()->mode(), 5) << c.tool;
    const int32_t mode = Tool<CRectangleViewDragger>()->view_mode();
    const int64_t blocks = MODLXTestLiveBlocks();
    const size_t mark = host->log.size();
    if (c.tool != 11) {
      EXPECT_EQ(Click(c.ax, c.ay), 1) << c.tool;
      EXPECT_NE(Tool<CRectangleViewDragger>()->rubber(), nullptr);
      EXPECT_TRUE(Sent(mark, static_cast<WPARAM>(mode)).empty()) << c.tool;
      host->Drag(c.bx, c.by);
      EXPECT_EQ(host->Point(c.bx, c.by), 0x6000) << c.tool;
    } else {
      EXPECT_EQ(Click(c.ax, c.ay), 0x6000);
    }
    const std::vector<LoggedMessage> sent = Sent(mark, static_cast<WPARAM>(mode));
    ASSERT_EQ(sent.size(), 1u) << c.tool;
    EXPECT_TRUE(sent[0].sent);
    EXPECT_EQ(sent[0].kind, c.kind) << c.tool << " " << c.ax;
    EXPECT_EQ(sent[0].drawing, host->drawing);
    ASSERT_TRUE(sent[0].has_copy);
    EXPECT_NEAR(sent[0].extents[0], c.x1, 1e-9) << c.tool;
    EXPECT_NEAR(sent[0].extents[1], c.y1, 1e-9) << c.tool;
    EXPECT_NEAR(sent[0].extents[2], c.x2, 1e-9) << c.tool;
    EXPECT_NEAR(sent[0].extents[3], c.y2, 1e-9) << c.tool;
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(Tool<CRectangleViewDragger>()->rubber(), nullptr);
    // The copy and the band are gone; the view is unchanged.
    EXPECT_EQ(MODLXTestLiveBlocks(), blocks) << c.tool;
    host->End();
  }
}

// Only the picks tell the host that they were cancelled or left.
TEST_F(RectangleTest, CancelAndLeaveReportedByThePicksOnly) {
  for (const auto& tm : kModes) {
    const int32_t tool = tm[0];
    const WPARAM mode = static_cast<WPARAM>(tm[1]);
    const bool pick = tm[1] >= 5;
    StartTool(tool);
    size_t mark = host->log.size();
    if (tool != 11) Click(10, 10);
    host->Drag(30, 20);
    Call0("EDDcancel");
    std::vector<LoggedMessage> sent = Sent(mark, mode);
    ASSERT_EQ(sent.size(), pick ? 1u : 0u) << tool;
    if (pick) {
      EXPECT_EQ(sent[0].kind, 0);
      EXPECT_EQ(sent[0].drawing, host->drawing);
      EXPECT_FALSE(sent[0].has_copy);
      EXPECT_EQ(Step(), 0);
      EXPECT_EQ(Tool<CViewDragger>()->rubber(), nullptr);
    }
    mark = host->log.size();
    Fn<void* (*)(void*)>("EDDbyebye")(host->dragger);
    sent = Sent(mark, mode);
    ASSERT_EQ(sent.size(), pick ? 1u : 0u) << tool;
    if (pick) {
      EXPECT_EQ(sent[0].kind, 1);
      EXPECT_FALSE(sent[0].has_copy);
    }
    host->End();
  }
}

// Every engine allocation of the second click failed in turn: 0xC000 and
// nothing sent, or the record as usual; no block is left either way.
TEST_F(RectangleTest, FailedAllocationsSendNothing) {
  for (int32_t tool : {5, 11}) {
    int32_t failures = 0;
    for (int32_t n = 1; n < 40; ++n) {
      StartTool(tool);
      const int64_t blocks = MODLXTestLiveBlocks();
      if (tool != 11) Click(10, 10);
      host->Drag(30, 20);
      const size_t mark = host->log.size();
      MODLXResult(1);
      MODLXTestFailAllocation(n + 1);  // the host's own point is the first block
      const int32_t r = host->Point(30, 20);
      MODLXTestFailAllocation(0);
      MODLXResult(1);
      const size_t sent = Sent(mark, tool == 5 ? 4 : 5).size();
      EXPECT_TRUE(r == 0xC000 || r == 0x6000) << tool << " " << n;
      EXPECT_EQ(sent, r == 0xC000 ? 0u : 1u) << tool << " " << n;
      EXPECT_EQ(Step(), 0) << tool << " " << n;
      EXPECT_EQ(MODLXTestLiveBlocks(), blocks) << tool << " " << n;
      host->End();
      if (r != 0xC000) break;
      ++failures;
    }
    EXPECT_GT(failures, 0) << tool;
  }
}

// ---------------------------------------------------------------------------
// The viewport tool

class ViewportTest : public RectangleTest {
 protected:
  GraphicRecord* Insert(double ax, double ay, double bx, double by) {
    StartTool(9);
    EXPECT_EQ(Click(ax, ay), 1);
    host->Drag((ax + bx) / 2, (ay + by) / 2);
    host->Drag(bx, by);
    EXPECT_EQ(host->Point(bx, by), 0x6000);
    return Added();
  }
};

TEST_F(ViewportTest, SameFrameForEveryDragDirection) {
  const double corners[4][4] = {{10, 10, 40, 30}, {40, 30, 10, 10}, {10, 30, 40, 10}, {40, 10, 10, 30}};
  for (const auto& c : corners) {
    GraphicRecord* g = Insert(c[0], c[1], c[2], c[3]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetKind(g), GRAPHIC_KIND_VIEWPORT);
    EXPECT_EQ(GraphicGetTextFlags(g) & 1, 1);
    VertexRecord* frame[5] = {};
    ASSERT_TRUE(ViewportGraphicGetVertices(g, frame));
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (VertexRecord* v : frame) {
      x1 = std::min(x1, VertexGetX(v)), x2 = std::max(x2, VertexGetX(v));
      y1 = std::min(y1, VertexGetY(v)), y2 = std::max(y2, VertexGetY(v));
    }
    EXPECT_NEAR(x1, 10, 1e-9);
    EXPECT_NEAR(y1, 10, 1e-9);
    EXPECT_NEAR(x2, 40, 1e-9);
    EXPECT_NEAR(y2, 30, 1e-9);
    host->End();
  }
}

// The zoom window's band carries the auxiliary pen; the viewport's does not.
TEST_F(ViewportTest, BandWithoutAuxiliaryPen) {
  int16_t style[2] = {};
  uint8_t system[2] = {};
  for (int32_t k = 0; k < 2; ++k) {
    StartTool(k ? 9 : 4);
    Click(10, 10);
    GraphicRecord* band = k ? Tool<CViewportDragger>()->rubber() : Tool<CViewDragger>()->rubber();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(GraphicGetPenColor(band), 0);
    EXPECT_EQ(GraphicVertexCount(band, 0, 0xFFFF), 5);
    EXPECT_TRUE(prGraphicGetFlags(band) & 0x20000);
    style[k] = GraphicGetPenStyle(band);
    system[k] = GraphicGetScaleSystem(band);
    host->End();
  }
  EXPECT_EQ(system[0], 2);
  EXPECT_NE(system[1], 2);
  EXPECT_NE(style[0], style[1]);
}

// Attached: one undo record "Insert Viewport" with the graphic, its view
// the host's new one; the graphic has the drawing's default tree, which is
// the tool's "Viewport Properties".
TEST_F(ViewportTest, AttachedViewportIsCommittedWithUndo) {
  const std::string scene = host->Dump();
  StartTool(9);
  GraphicRecord* tree = DrawingGetDefaultTree(host->drawing);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree")(host->drawing, 9), tree);
  EXPECT_EQ(Tool<CViewportDragger>()->GetLocalTree(host->drawing), tree);
  const size_t mark = host->log.size();
  GraphicRecord* g = Insert(10, 10, 40, 30);
  ASSERT_NE(g, nullptr);
  const std::vector<LoggedMessage> sent = Sent(mark, 2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].graphic, g);
  EXPECT_EQ(sent[0].drawing, host->drawing);
  EXPECT_EQ(ViewportGraphicGetViewID(g), sent[0].view_id);
  EXPECT_GT(sent[0].view_id, 1);
  EXPECT_NE(ViewportGraphicGetViewport(g), nullptr);
  EXPECT_EQ(GraphicGetParent(g), host->root);
  // The tree's template is applied (the engine keeps no link to the tree).
  uintptr_t it = 0;
  GraphicRecord* templ = GraphicFirst(tree, &it, 0, -1);
  ASSERT_NE(templ, nullptr);
  EXPECT_EQ(GraphicGetPenColor(g), GraphicGetPenColor(templ));
  EXPECT_EQ(GraphicGetLayer(g), GraphicGetLayer(templ));
  const std::string done = host->Dump();
  EXPECT_NE(done.find("undo \"Insert Viewport\""), std::string::npos);
  EXPECT_EQ(Step(), 0);
  CheckUndoRedo();
  ASSERT_TRUE(UndoEngineUndo(host->drawing));
  const std::string undone = host->Dump();
  EXPECT_EQ(undone.substr(0, undone.find("redo")), scene.substr(0, scene.find("redo")));
}

// A host that ignores the message leaves the view id a new viewport
// graphic has (1): it is added on that view.  A host that sets it to 0
// gets nothing added, no undo record, and the band erased.
TEST_F(ViewportTest, HostAnswersLeaveOrRefuse) {
  host->viewport_answer = ToolHost::kLeaveView;
  GraphicRecord* g = Insert(10, 10, 40, 30);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ViewportGraphicGetViewID(g), 1);
  EXPECT_NE(host->Dump().find("undo \"Insert Viewport\""), std::string::npos);
  host->End();
  host->viewport_answer = ToolHost::kRefuseView;
  const std::string scene = host->Dump();
  StartTool(9);
  host->UpdateWindow();
  const int64_t blocks = MODLXTestLiveBlocks();
  const size_t mark = host->log.size();
  Click(10, 10);
  host->Drag(40, 30);
  EXPECT_EQ(host->Point(40, 30), 0x6000);
  ASSERT_EQ(Sent(mark, 2).size(), 1u);
  EXPECT_EQ(Sent(mark, 2)[0].view_id, 0);
  EXPECT_EQ(Added(), nullptr);
  EXPECT_EQ(host->Dump(), scene);
  // The graphic, the band and the record (freed by the host) are gone.
  EXPECT_EQ(MODLXTestLiveBlocks(), blocks);
  ExpectAsRepainted();
}

TEST_F(ViewportTest, FailedAllocationsAddNothing) {
  host->viewport_answer = ToolHost::kLeaveView;
  const std::string scene = host->Dump();
  int32_t failures = 0;
  for (int32_t n = 1; n < 80; ++n) {
    StartTool(9);
    const int64_t blocks = MODLXTestLiveBlocks();
    Click(10, 10);
    host->Drag(40, 30);
    MODLXResult(1);
    MODLXTestFailAllocation(n + 1);
    const int32_t r = host->Point(40, 30);
    MODLXTestFailAllocation(0);
    MODLXResult(1);
    EXPECT_EQ(Step(), 0) << n;
    if (r == 0x6000 && Added()) {
      host->End();
      break;
    }
    EXPECT_EQ(r, 0xC000) << n;
    ++failures;
    EXPECT_EQ(host->Dump(), scene) << n;
    EXPECT_EQ(MODLXTestLiveBlocks(), blocks) << n;  // the band is gone too
    host->End();
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace tooltest
