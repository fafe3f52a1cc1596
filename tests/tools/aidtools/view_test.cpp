// The view tools: zoom windows drawn both ways and refused, the pans, the
// shared reset (bound drawing, an operation under way, another drawing and
// the previous dragger), the bands in the viewport's plain coordinates and
// failed allocations; nothing is added to the drawing.
#include "aid_fixture.h"
#include "view_tools.h"

namespace tooltest {
namespace {

using namespace qv::tools;

using ViewTest = AidTest;

TEST_F(ViewTest, ZoomWindowEitherWayFillsTheView) {
  const std::string scene = host->Dump();
  Window first{};
  for (bool reversed : {false, true}) {
    TearDown();
    SetUp();
    EXPECT_EQ(StartTool(4), 2);
    EXPECT_EQ(Tool<CZoomWindowDragger>()->mode(), 4);
    host->UpdateWindow();
    const double ax = reversed ? 40 : 10, ay = reversed ? 30 : 10, bx = reversed ? 10 : 40, by = reversed ? 10 : 30;
    EXPECT_EQ(Click(ax, ay), 1);
    EXPECT_EQ(host->Drag(bx, by), 1);
    GraphicRecord* band = Tool<CZoomWindowDragger>()->rubber();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(GraphicVertexCount(band, 0, 0xFFFF), 5);
    EXPECT_TRUE(prGraphicGetFlags(band) & 0x20000);
    EXPECT_EQ(host->Point(bx, by), 0x6008);
    EXPECT_EQ(Step(), 0);
    const Window w = View();
    // The rectangle fits inside at one scale, centred.
    EXPECT_LE(w.x1, 10 + 1e-6);
    EXPECT_GE(w.x2, 40 - 1e-6);
    EXPECT_LE(w.y1, 10 + 1e-6);
    EXPECT_GE(w.y2, 30 - 1e-6);
    EXPECT_NEAR((w.x1 + w.x2) / 2, 25, 1e-6);
    EXPECT_NEAR((w.y1 + w.y2) / 2, 20, 1e-6);
    EXPECT_TRUE(std::abs((w.x2 - w.x1) - 30) < 1e-6 || std::abs((w.y2 - w.y1) - 20) < 1e-6);
    EXPECT_NEAR((w.x2 - w.x1) / (w.y2 - w.y1), 800.0 / 600.0, 1e-6);  // one scale on both axes
    if (reversed) {
      EXPECT_NEAR(w.x1, first.x1, 1e-9);
      EXPECT_NEAR(w.y2, first.y2, 1e-9);
    }
    first = w;
    EXPECT_EQ(host->Dump(), scene);  // nothing added, no undo record
    host->End();
  }
}

TEST_F(ViewTest, ZeroZoomWindowIsRefusedAndBeeps) {
  StartTool(4);
  const Window before = View();
  const size_t beeps = Beeps();
  Click(20, 20);
  EXPECT_EQ(host->Point(20, 20), 0x6000);
  EXPECT_EQ(Beeps(), beeps + 1);
  const Window after = View();
  EXPECT_EQ(after.x1, before.x1);
  EXPECT_EQ(after.y2, before.y2);
  EXPECT_EQ(Step(), 0);
}

TEST_F(ViewTest, PansKeepTheScale) {
  const std::string scene = host->Dump();
  StartTool(6);
  const Window w = View();
  EXPECT_EQ(Click(70, 5), 0x6008);
  Window p = View();
  EXPECT_NEAR(p.x2 - p.x1, w.x2 - w.x1, 1e-6);
  EXPECT_NEAR(p.y2 - p.y1, w.y2 - w.y1, 1e-6);
  EXPECT_NEAR((p.x1 + p.x2) / 2, 70, 1e-6);
  EXPECT_NEAR((p.y1 + p.y2) / 2, 5, 1e-6);
  host->End();
  StartTool(7);
  EXPECT_EQ(Click(10, 10), 1);
  host->Drag(20, 10);
  GraphicRecord* band = Tool<CVectorPanDragger>()->rubber();
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(GraphicVertexCount(band, 0, 0xFFFF), 2);
  EXPECT_EQ(host->Point(20, 10), 0x6008);
  const Window v = View();
  EXPECT_NEAR(v.x1, p.x1 - 10, 1e-6);
  EXPECT_NEAR(v.x2, p.x2 - 10, 1e-6);
  EXPECT_NEAR(v.y1, p.y1, 1e-6);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(host->Dump(), scene);
}

TEST_F(ViewTest, CommonResetKeepsTheBandOrRebinds) {
  DrawingRecord* other = AppDrawingNewEx(host->app, 0, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  auto target = Fn<DrawingRecord* (*)(void*)>("EDDGetTargetDrawing");
  for (int32_t tool : {4, 6, 7, 8}) {
    EXPECT_EQ(StartTool(tool), 2) << tool;
    EXPECT_EQ(Reset(host->drawing), 0x6000) << tool;  // the bound drawing
    if (tool == 4 || tool == 7) {
      host->UpdateWindow();
      Click(10, 10);
      host->Drag(30, 20);
      const std::vector<uint32_t> shown = host->Pixels();
      EXPECT_EQ(Reset(other), 0x6000) << tool;  // during an operation
      EXPECT_EQ(Step(), 1) << tool;
      EXPECT_NE(Tool<CViewDragger>()->rubber(), nullptr) << tool;
      EXPECT_EQ(host->Pixels(), shown) << tool;
      EXPECT_EQ(target(host->dragger), host->drawing) << tool;
      EXPECT_EQ(host->Point(30, 20), 0x6008) << tool;
    }
    EXPECT_EQ(Reset(other), tool == 8 ? 2 : 1) << tool;
    EXPECT_EQ(target(host->dragger), other) << tool;
    EXPECT_EQ(Reset(host->drawing), tool == 8 ? 2 : 1) << tool;
    EXPECT_EQ(target(host->dragger), host->drawing) << tool;
    host->End();
  }
}

// A view tool interrupting a line tool rebinds; the line tool, asleep under
// it, is handed the drawing and keeps its own.
TEST_F(ViewTest, InterruptedToolFollowsTheDrawing) {
  DrawingRecord* other = AppDrawingNewEx(host->app, 0, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  host->StartTool(plugin, 1);
  void* line = host->dragger;
  host->StartTool(plugin, 6);
  ASSERT_NE(host->dragger, line);
  auto target = Fn<DrawingRecord* (*)(void*)>("EDDGetTargetDrawing");
  EXPECT_EQ(Reset(other), 1);
  EXPECT_EQ(target(host->dragger), other);
  EXPECT_EQ(target(line), host->drawing);
  EXPECT_EQ(Reset(host->drawing), 1);
  EXPECT_EQ(target(host->dragger), host->drawing);
}

// The band is drawn without the viewport's matrix and multi-view flag,
// which come back as they were (the same matrix, not freed): it shows as
// on a viewport without a matrix.
TEST_F(ViewTest, BandDrawnInPlainViewCoordinates) {
  Matrix* m = MatrixNewEx();
  ASSERT_NE(m, nullptr);
  VertexRecord* factors = VertexNewEx(2, 3, 1);
  if (Matrix* scaled = MatrixScaleEx(m, factors, nullptr); scaled && scaled != m) {
    MatrixDispose(&m);
    m = scaled;
  }
  VertexDispose(&factors);
  for (int32_t tool : {4, 7, 5, 9, 10, 12}) {
    std::vector<uint32_t> shown[2];
    for (int32_t with = 0; with < 2; ++with) {
      ViewportSetMatrix(host->view, with ? m : nullptr);
      ViewportSetMultiView(host->view, with);
      StartTool(tool);
      host->UpdateWindow();
      Click(10, 10);
      host->Drag(30, 20);
      shown[with] = host->Pixels();
      EXPECT_EQ(ViewportGetMatrix(host->view), with ? m : nullptr) << tool;
      EXPECT_EQ(ViewportIsMultiView(host->view) != 0, with != 0) << tool;
      host->End();
    }
    EXPECT_EQ(shown[0], shown[1]) << tool;
  }
  ViewportSetMatrix(host->view, nullptr);
  ViewportSetMultiView(host->view, 0);
  MatrixDispose(&m);
}

TEST_F(ViewTest, FailedAllocationsAnswerFailure) {
  for (int32_t tool : {4, 6, 7}) {
    StartTool(tool);
    const Window before = View();
    int32_t failures = 0;
    for (int32_t n = 2; n < 12; ++n) {
      MODLXResult(1);
      MODLXTestFailAllocation(n);  // the host's own point is the first block
      const int32_t r = host->Point(30, 30);
      MODLXTestFailAllocation(0);
      MODLXResult(1);
      if (r == 0xC000) {
        ++failures;
        EXPECT_EQ(Step(), 0) << tool << " " << n;
        EXPECT_EQ(View().x1, before.x1) << tool << " " << n;
      } else {
        break;
      }
    }
    EXPECT_GT(failures, 0) << tool;
    host->End();
  }
}

}  // namespace
}  // namespace tooltest
