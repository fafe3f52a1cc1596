// The double-line polygon, rectangles, perpendicular and parallel: their
// graphics carry the double-line regen method, their prompts, help ids and
// local-menu items are this plug-in's, and the rectangle takes the signs of
// a typed size from its current corners.
#include "twin_fixture.h"

namespace tooltest {
namespace {

class DoubleLineShapes : public TwinTest {
 protected:
  GraphicRecord* Line(double x1, double y1, double x2, double y2) {
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(x1, y1, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, x2, y2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    return GraphicAdd(host->root, g);
  }
  std::pair<int32_t, int32_t> Prompt() { return {Call0("EDDgetpromptID"), Call0("EDDgetHelpID")}; }
  // The committed graphic: the double-line method, and the tool's undo title.
  GraphicRecord* Committed(const char* title) {
    GraphicRecord* g = LastGraphic();
    EXPECT_EQ(GraphicGetKind(g), 11);
    EXPECT_EQ(GraphicGetRegenMethod(g), Regen("QVW25DblLine"));
    EXPECT_EQ(UndoTitle(), title);
    return g;
  }
};

using Step = std::pair<int32_t, int32_t>;

TEST_F(DoubleLineShapes, PolygonWithTheLeadingBlankPrompts) {
  StartTool(2);
  EXPECT_EQ(Call0("EDDGetRegenMethod"), Regen("QVW25DblLine"));
  EXPECT_EQ(Prompt(), Step(400, 29289));
  host->Point(10, 10);
  EXPECT_EQ(Prompt(), Step(401, 29290));
  host->Drag(20, 10);
  host->Point(20, 10);
  ASSERT_EQ(Graphics().size(), 1u);
  GraphicRecord* g = Committed("Polygon");
  EXPECT_EQ(GraphicGetClosed(g), 1);
  EXPECT_GE(Vertices(g).size(), 4u);
  CheckUndoRedo();
  CheckCancelLeavesFreshRender();
}

TEST_F(DoubleLineShapes, RectangleSignsFromTheCurrentCorners) {
  StartTool(4);
  EXPECT_EQ(Prompt(), Step(406, 29293));
  host->Point(10, 10);
  EXPECT_EQ(Prompt(), Step(407, 29294));
  // A width typed right after the first point: the positive side.
  EXPECT_EQ(host->Type(500, "5"), 0);
  host->Drag(5, 20);
  EXPECT_EQ(host->Type(500, "3"), 0);  // the corners are on the negative x side now
  EXPECT_EQ(host->Enter() & 0x1000, 0x1000);
  EXPECT_EQ(Vertices(Committed("Rectangle")), (Points{{10, 10}, {7, 10}, {7, 20}, {10, 20}, {10, 10}}));
  CheckUndoRedo();
  // Typed width and height before any move.
  host->Point(0, 0);
  EXPECT_EQ(host->Type(500, "4"), 0);
  EXPECT_EQ(host->Type(501, "2"), 0);
  EXPECT_EQ(host->Enter() & 0x1000, 0x1000);
  EXPECT_EQ(Vertices(LastGraphic()), (Points{{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}}));
}

TEST_F(DoubleLineShapes, RotatedRectangleHelpIdsByStep) {
  StartTool(5);
  EXPECT_EQ(Prompt(), Step(406, 29295));
  host->Point(0, 0);
  EXPECT_EQ(Prompt(), Step(407, 29296));
  host->Drag(10, 0);
  host->Point(10, 0);
  EXPECT_EQ(Prompt(), Step(408, 29297));
  host->Drag(10, 4);
  host->Point(10, 4);
  ASSERT_EQ(Graphics().size(), 1u);
  EXPECT_EQ(Vertices(Committed("Rotated Rectangle")), (Points{{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}}));
  CheckUndoRedo();
}

TEST_F(DoubleLineShapes, PerpendicularWithItsLimitItem) {
  Line(0, 0, 10, 0);
  StartTool(6);
  EXPECT_EQ(Prompt(), Step(409, 29298));
  ExpectOneItem(4, "Limit to Segment", 0, 29707);
  host->Point(3, 0.5);
  EXPECT_EQ(Prompt(), Step(410, 29299));
  host->Drag(4, 2);
  host->Point(4, 2);
  EXPECT_EQ(Prompt(), Step(403, 29299));
  host->Drag(8, -3);
  EXPECT_EQ(host->Point(8, -3) & 0x1000, 0x1000);
  EXPECT_EQ(Vertices(Committed("Perpendicular")), (Points{{4, 0}, {4, -3}}));
  CheckUndoRedo();
}

TEST_F(DoubleLineShapes, ParallelWithItsKeepLengthItem) {
  Line(0, 0, 10, 0);
  StartTool(7);
  EXPECT_EQ(Prompt(), Step(411, 29300));
  ExpectOneItem(5, "Keep Length", 8, 29708);  // on from the start
  host->Point(2, 0.5);
  EXPECT_EQ(Prompt(), Step(410, 29301));
  host->Drag(3, 3);
  EXPECT_EQ(host->Point(3, 3) & 0x1000, 0x1000);
  EXPECT_EQ(Vertices(Committed("Parallel")), (Points{{0, 3}, {10, 3}}));
  CheckUndoRedo();
  host->Point(2, 0.5);
  CheckCancelLeavesFreshRender();
}

}  // namespace
}  // namespace tooltest
