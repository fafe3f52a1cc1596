// The line and arc picks over a drawing: what lies within the aperture,
// which graphics a tool accepts (by kind and regen method), the short first
// segment, the beep only when asked, and the matrix report to the window.
#include <gtest/gtest.h>

#include <cmath>

#include "pick.h"
#include "toolhost.h"
#include "win/ui.h"

namespace tooltest {
namespace {

using namespace qv::tools;

class PickTest : public testing::Test {
 protected:
  void SetUp() override {
    qv::win::ClearRecorded();
    out_ = VertexNewEx(0, 0, 0);
    at_ = VertexNewEx(0, 0, 0);
    scratch_ = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  }
  void TearDown() override {
    VertexDispose(&out_);
    VertexDispose(&at_);
    GraphicDispose(&scratch_);
    MODLXResult(1);
  }
  GraphicRecord* Line(double x1, double y1, double x2, double y2, int32_t kind = GRAPHIC_KIND_VERTEX) {
    GraphicRecord* g = GraphicNewEx(host.app, -1, kind, nullptr, 0);
    VertexRecord* v = VertexNewEx(x1, y1, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, x2, y2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    return GraphicAdd(host.root, g);
  }
  int32_t PickLine(double x, double y, int32_t beep = 1, HWND window = nullptr) {
    VertexSet(at_, x, y, 0);
    return PickLineGraphic(host.drawing, at_, out_, scratch_, beep, window);
  }
  int32_t PickArc(double x, double y, int32_t beep = 1) {
    VertexSet(at_, x, y, 0);
    return PickArcGraphic(host.drawing, at_, out_, scratch_, beep, nullptr);
  }

  qv::toolhost::ToolHost host;
  VertexRecord* out_ = nullptr;
  VertexRecord* at_ = nullptr;
  GraphicRecord* scratch_ = nullptr;
};

TEST_F(PickTest, PlainLineWithinTheApertureAndNothingBeyond) {
  Line(0, 0, 10, 0);
  ASSERT_EQ(PickLine(5, 0.01), 1);
  EXPECT_NEAR(VertexGetX(out_), 5, 1e-6);
  EXPECT_NEAR(VertexGetY(out_), 0, 1e-6);
  EXPECT_GE(GraphicVertexCount(scratch_, 0, 0xFFFF), 2);
  EXPECT_TRUE(qv::win::RecordedBeeps().empty());
  EXPECT_EQ(PickLine(5, 500), 0);
  EXPECT_EQ(qv::win::RecordedBeeps(), (std::vector<UINT>{MB_ICONEXCLAMATION}));
  qv::win::ClearRecorded();
  EXPECT_EQ(PickLine(5, 500, 0), 0);
  EXPECT_TRUE(qv::win::RecordedBeeps().empty());
}

TEST_F(PickTest, FirstSegmentOfATenthMillionthOrLessIsRefused) {
  for (const auto& c : {std::pair{1e-8, 0}, std::pair{1e-7, 0}, std::pair{2e-7, 1}}) {
    host.End();
    GraphicRecord* g = Line(0, 0, c.first, 0);
    EXPECT_EQ(PickLine(0, 0.001), c.second) << c.first;
    GraphicDispose(&g);
  }
}

TEST_F(PickTest, ArcPickNeedsAnArcPiece) {
  Line(0, 0, 10, 0);
  GraphicRecord* circle = GraphicNewEx(host.app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 0);
  ASSERT_TRUE(ArcSetXYR(circle, 30, 30, 0, 5));
  GraphicAdd(host.root, circle);
  EXPECT_EQ(PickArc(5, 0.01), 0);  // a line is no arc
  EXPECT_EQ(qv::win::RecordedBeeps().size(), 1u);
  ASSERT_EQ(PickArc(35.01, 30), 1);
  EXPECT_EQ(GraphicGetKind(scratch_), GRAPHIC_KIND_ARC);
  EXPECT_GT(GraphicVertexCount(scratch_, 0, 0xFFFF), 3);
  EXPECT_NEAR(std::hypot(VertexGetX(out_) - 30, VertexGetY(out_) - 30), 5, 1e-6);
  EXPECT_EQ(PickLine(35.01, 30), 0);  // and an arc no line
}

// The regen methods a line pick accepts, by kind; any other method refused.
TEST_F(PickTest, AcceptedRegenMethodsByKind) {
  struct Case {
    const char* method;
    int32_t kind;
    int32_t accepted;
  };
  const Case cases[] = {
      {"QVW25DblLine", GRAPHIC_KIND_VERTEX, 1}, {"QVW25Brush", GRAPHIC_KIND_VERTEX, 1},
      {"QVW30CURVE", GRAPHIC_KIND_VERTEX, 1},   {"QVW25DimLin", GRAPHIC_KIND_VERTEX, 0},
  };
  int32_t tried = 0;
  for (const Case& c : cases) {
    const int32_t id = RegenMethodFromName(host.app, c.method);
    MODLXResult(1);
    if (!id) continue;  // not installed in this build
    ++tried;
    GraphicRecord* g = Line(0, 0, 10, 0, c.kind);
    GraphicSetRegenMethod(g, id);
    qv::win::ClearRecorded();
    EXPECT_EQ(PickLine(5, 0.01), c.accepted) << c.method;
    EXPECT_EQ(qv::win::RecordedBeeps().size(), c.accepted ? 0u : 1u) << c.method;
    GraphicDispose(&g);
  }
  RecordProperty("methods_tried", tried);
}

// A pick in another plane than the work plane's reports the picked
// graphic's matrix to the window, never to window 0; in the same plane,
// or without a work plane, nothing is sent.
TEST_F(PickTest, MatrixReportOnlyForAnotherPlane) {
  GraphicRecord* line = Line(0, 0, 10, 0);
  auto reports = [&] {
    size_t n = 0;
    for (const auto& m : host.log) n += m.message == 4519 && m.sent;
    return n;
  };
  host.log.clear();
  ASSERT_EQ(PickLine(5, 0.01, 1, host.main_frame), 1);
  EXPECT_EQ(reports(), 0u);  // no work plane
  Matrix* identity = MatrixSingle();
  Matrix* tilted = MatrixRotateEx(identity, 'x', 0.5, nullptr);
  ASSERT_NE(DrawingCreateWorkPlane(host.drawing, tilted), nullptr);
  ASSERT_EQ(PickLine(5, 0.01, 1, nullptr), 1);
  EXPECT_EQ(reports(), 0u);  // window 0
  ASSERT_EQ(PickLine(5, 0.01, 1, host.main_frame), 1);
  ASSERT_EQ(reports(), 1u);
  for (const auto& m : host.log)
    if (m.message == 4519) {
      EXPECT_EQ(m.drawing, host.drawing);
      EXPECT_EQ(m.matrix, GraphicGetMatrix(line));
      EXPECT_EQ(m.wparam, 0u);
    }
  DrawingDeleteWorkPlane(host.drawing);
  GraphicRecord* level = DrawingCreateWorkPlane(host.drawing, identity);
  ASSERT_NE(level, nullptr);
  GraphicSetMatrix(line, identity);
  host.log.clear();
  ASSERT_EQ(PickLine(5, 0.01, 1, host.main_frame), 1);
  for (const auto& m : host.log)  // the same plane: nothing reported for the line
    if (m.message == 4519) {
      EXPECT_NE(m.matrix, GraphicGetMatrix(line));
    }
  DrawingDeleteWorkPlane(host.drawing);
  MatrixDispose(&tilted);
  MatrixDispose(&identity);
}

}  // namespace
}  // namespace tooltest
