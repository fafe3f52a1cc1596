// The regular polygon and the rectangle tools end to end: the side count
// kept per drawing in $POLYSIDES, the outline formula, typed and locked
// values, the rectangles' corner order, shared sign pair and sides, each
// commit undone and redone.
#include <cmath>

#include "polygon_tool.h"
#include "rectangle_tools.h"
#include "shape_fixture.h"

namespace tooltest {
namespace {

using qv::tools::CLinePolygonDragger;

class PolygonTest : public ShapeTest {
 protected:
  void SetSides(DrawingRecord* d, int32_t value) {
    ASSERT_TRUE(TableSetIntVar(DrawingGetTable(d, "_DrawingDefaults_"), 20639, value));
  }
  int32_t StoredSides(DrawingRecord* d) {
    int32_t v = 0;
    EXPECT_TRUE(TableGetIntVar(DrawingGetTable(d, "_DrawingDefaults_"), 20639, &v));
    MODLXResult(1);
    return v;
  }
  CLinePolygonDragger* Tool() { return static_cast<CLinePolygonDragger*>(static_cast<qv::tools::CDragger*>(host->dragger)); }
  // The outline of the formula: sides + 1 vertices, the last repeating the first.
  static Points Expected(double cx, double cy, double r, double angle, int sides) {
    Points p;
    for (int i = 0; i <= sides; ++i) {
      const double t = angle + 2 * kShapePi * (i % sides) / sides;
      p.emplace_back(std::round((cx + r * std::cos(t)) * 1e6) / 1e6 + 0.0, std::round((cy + r * std::sin(t)) * 1e6) / 1e6 + 0.0);
    }
    return p;
  }
};

TEST_F(PolygonTest, SideCountFromTheDrawingVariable) {
  struct Row {
    bool stored;
    int32_t value, sides;
  };
  const Row rows[] = {{false, 0, 6}, {true, 2, 3}, {true, 0, 6}, {true, -5, 3},
                      {true, 8, 8},  {true, 32699, 32699}, {true, 1000000000, 32699}};
  for (const Row& r : rows) {
    host->End();
    if (r.stored) SetSides(host->drawing, r.value);  // the first row: never stored yet
    StartTool(2, 0x46);
    EXPECT_EQ(Tool()->sides(), r.sides) << r.value;
    EXPECT_EQ(Field(500), std::to_string(r.sides)) << r.value;
    if (r.sides > 100) continue;
    // The count goes back into the drawing at the next reset.
    host->Point(0, 0);
    host->Drag(4, 0);
    EXPECT_EQ(host->Point(4, 0), 0x46);
    EXPECT_EQ(GraphicVertexCount(Added(), 0, 0xFFFF), r.sides + 1);
    EXPECT_EQ(StoredSides(host->drawing), r.sides);
  }
}

TEST_F(PolygonTest, OutlineStatusesAndCommit) {
  StartTool(2, 0x46);
  EXPECT_EQ(Call0("EDDgetpromptID"), 406);
  EXPECT_EQ(Call0("EDDvarnumber"), 3);
  const int32_t labels[] = {1037, 1002, 1035};
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(Call1("EDDpredefined", k), labels[k]);
  EXPECT_EQ(host->Point(10, 10), 0x1041);
  EXPECT_EQ(Call0("EDDgetpromptID"), 407);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29446);
  EXPECT_EQ(GraphicGetClosed(Temp()), 1);
  EXPECT_EQ(host->Drag(13, 14), 5);
  EXPECT_EQ(Field(502), Len(5));
  EXPECT_EQ(Field(501), Ang(std::atan2(4, 3)));
  EXPECT_EQ(Vertices(Temp()), Expected(10, 10, 5, std::atan2(4, 3), 6));
  EXPECT_EQ(host->Point(13, 14), 0x46);
  GraphicRecord* g = Added();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GraphicGetParent(g), host->root);
  EXPECT_EQ(GraphicGetClosed(g), 1);
  EXPECT_EQ(Vertices(g), Expected(10, 10, 5, std::atan2(4, 3), 6));
  EXPECT_NE(host->Dump().find("undo \"Polygon\""), std::string::npos);
  CheckUndoRedo();
  // Enter commits the outline as it stands; at step 0 it does nothing.
  EXPECT_EQ(host->Enter(), 1);
  host->Point(0, 0);
  host->Drag(0, 3);
  EXPECT_EQ(host->Enter(), 0x46);
  EXPECT_EQ(Vertices(Added()), Expected(0, 0, 3, kShapePi / 2, 6));
}

TEST_F(PolygonTest, TypedSidesReshapeAtOnceAndTrimFromTheFront) {
  StartTool(2, 0x46);
  host->Point(0, 0);
  host->Drag(5, 0);
  EXPECT_EQ(host->Type(500, "8"), 0);
  EXPECT_EQ(Vertices(Temp()), Expected(0, 0, 5, 0, 8));
  VertexRecord* fifth = GraphicVertexAt(Temp(), 5);
  EXPECT_EQ(host->Type(500, "4"), 0);
  EXPECT_EQ(GraphicVertexCount(Temp(), 0, 0xFFFF), 5);
  EXPECT_EQ(GraphicVertexAt(Temp(), 1), fifth);  // four dropped from the front
  EXPECT_EQ(Vertices(Temp()), Expected(0, 0, 5, 0, 4));
  // Below 3 ignored; junk reads as 0 (ignored); 32700 or more beeps and keeps the count.
  for (const char* text : {"2", "junk", "-7", "32700", "1e9"}) EXPECT_EQ(host->Type(500, text), 0) << text;
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_EQ(Tool()->sides(), 4);
  // Typed radius and angle.
  EXPECT_EQ(host->Type(502, "2"), 0);
  EXPECT_EQ(host->Type(501, Ang(kShapePi / 4).c_str()), 0);
  EXPECT_EQ(Vertices(Temp()), Expected(0, 0, 2, kShapePi / 4, 4));
  EXPECT_EQ(host->Type(502, "Indeterminate"), 0);
  EXPECT_DOUBLE_EQ(Tool()->radius(), 2);
}

TEST_F(PolygonTest, LocksAndThePointerOnTheCentre) {
  StartTool(2, 0x46);
  host->Point(0, 0);
  host->Drag(4, 0);
  host->Lock(502, 1);
  EXPECT_EQ(host->Drag(0, 10), 5);  // turns only
  EXPECT_EQ(Vertices(Temp()), Expected(0, 0, 4, kShapePi / 2, 6));
  host->Lock(502, 0);
  host->Lock(501, 1);
  EXPECT_EQ(host->Drag(7, 0), 5);  // scales only
  EXPECT_EQ(Vertices(Temp()), Expected(0, 0, 7, kShapePi / 2, 6));
  const Points before = Vertices(Temp());
  EXPECT_EQ(host->Drag(0, 0), 1);  // on the centre: the last outline stays
  EXPECT_EQ(Vertices(Temp()), before);
  EXPECT_EQ(host->Drag(5e-8, 0), 1);
  EXPECT_EQ(Vertices(Temp()), before);
  CheckCancelLeavesAFreshRender();
}

// Each drawing keeps its own count: the count goes into the drawing left
// and the new drawing's own is read.
TEST_F(PolygonTest, DrawingSwitchKeepsEachDrawingsCount) {
  SetSides(host->drawing, 5);
  StartTool(2, 0x46);
  host->Type(500, "9");
  DrawingRecord* other = AppDrawingNewEx(host->app, 0, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  GraphicRecord* root = GraphicNewEx(host->app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  DrawingSetGraphic(other, root);
  SetSides(other, 4);
  auto reset = Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset");
  EXPECT_EQ(reset(host->dragger, other), 0x46);
  EXPECT_EQ(StoredSides(host->drawing), 9);
  EXPECT_EQ(Tool()->sides(), 4);
  host->Type(500, "7");
  EXPECT_EQ(reset(host->dragger, host->drawing), 0x46);
  EXPECT_EQ(StoredSides(other), 7);
  EXPECT_EQ(Tool()->sides(), 9);
  host->End();
  DrawingDispose(&other);
  MODLXResult(1);
}

class RectangleTest : public ShapeTest {};

TEST_F(RectangleTest, CornerOrderInEachQuadrant) {
  struct Row {
    double x, y;
    Points corners;
  };
  const Row rows[] = {
      {4, 3, {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}},
      {-4, 3, {{0, 0}, {-4, 0}, {-4, 3}, {0, 3}, {0, 0}}},
      {-4, -3, {{0, 0}, {-4, 0}, {-4, -3}, {0, -3}, {0, 0}}},  // first, left, opposite, below
      {4, -3, {{0, 0}, {4, 0}, {4, -3}, {0, -3}, {0, 0}}},
  };
  StartTool(4, 6);
  for (const Row& r : rows) {
    EXPECT_EQ(host->Point(0, 0), 0x1000);
    EXPECT_EQ(Call0("EDDgetpromptID"), 409);
    EXPECT_EQ(host->Drag(r.x, r.y), 4);
    EXPECT_EQ(Field(500), Len(4));
    EXPECT_EQ(Field(501), Len(3));
    EXPECT_EQ(host->Point(r.x, r.y), 0x1006) << r.x << " " << r.y;
    EXPECT_EQ(Vertices(Added()), r.corners) << r.x << " " << r.y;
    EXPECT_EQ(GraphicGetClosed(Added()), 1);
    // The signs are cleared by the reset after the commit: a width typed now keeps corner 0.
    host->Point(0, 0);
    host->Type(500, "9");
    EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    host->Cancel();
  }
  EXPECT_NE(host->Dump().find("undo \"Rectangle\""), std::string::npos);
  CheckUndoRedo();
}

TEST_F(RectangleTest, LockedSizesLetThePointerOnlyChooseTheQuadrant) {
  StartTool(4, 6);
  host->Type(500, "2");
  host->Lock(500, 1);
  host->Type(501, "1");
  host->Lock(501, 1);
  host->Point(5, 5);
  Field(500);  // the host has shown the reset's values
  EXPECT_EQ(host->Drag(9, 9), 4);
  EXPECT_EQ(Vertices(Temp()), (Points{{5, 5}, {7, 5}, {7, 6}, {5, 6}, {5, 5}}));
  EXPECT_EQ(host->Drag(20, 30), 1);  // the same quadrant: no redraw
  EXPECT_EQ(host->Drag(1, 9), 4);
  EXPECT_EQ(Vertices(Temp()), (Points{{5, 5}, {3, 5}, {3, 6}, {5, 6}, {5, 5}}));
  EXPECT_EQ(host->Enter(), 0x1006);
  EXPECT_EQ(Vertices(Added()), (Points{{5, 5}, {3, 5}, {3, 6}, {5, 6}, {5, 5}}));
}

TEST_F(RectangleTest, WidthTypedBeforeThePointerMovesLeavesTheCornersOnTheFirst) {
  StartTool(4, 6);
  host->Point(1, 1);
  EXPECT_EQ(host->Type(500, "3"), 0);
  EXPECT_EQ(Vertices(Temp()), (Points{{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}));
  host->Drag(2, -2);
  EXPECT_EQ(Vertices(Temp()), (Points{{1, 1}, {2, 1}, {2, -2}, {1, -2}, {1, 1}}));
  EXPECT_EQ(host->Type(500, "4"), 0);  // now with the signs of the outline
  EXPECT_EQ(Vertices(Temp()), (Points{{1, 1}, {5, 1}, {5, -2}, {1, -2}, {1, 1}}));
  CheckCancelLeavesAFreshRender();
}

TEST_F(RectangleTest, RotatedSidesLocksAndEnter) {
  StartTool(5, 6);
  EXPECT_EQ(Call0("EDDvarnumber"), 3);
  // Angle locked at 0, the pointer behind the first corner: width 0.
  host->Lock(501, 1);
  EXPECT_EQ(host->Point(0, 0), 0x1000);
  host->Drag(3, 2);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {3, 0}}));
  EXPECT_EQ(host->Drag(-5, 2), 4);
  EXPECT_EQ(Field(500), Len(0));
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {0, 0}}));
  host->Cancel();
  host->Lock(501, 0);
  // Base from (0,0) to (4,0); the height dragged on the negative side.
  host->Point(0, 0);
  EXPECT_EQ(host->Drag(4, 0), 4);
  EXPECT_EQ(host->Point(4, 0), 0x1000);
  EXPECT_EQ(Call0("EDDgetpromptID"), 410);
  EXPECT_EQ(Call0("EDDgetHelpID"), 29435);
  EXPECT_EQ(host->Drag(2, -3), 4);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {4, 0}, {4, -3}, {0, -3}, {0, 0}}));
  // A typed width keeps the negative side; a typed angle puts it on the positive one.
  EXPECT_EQ(host->Type(500, "6"), 1);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {6, 0}, {6, -3}, {0, -3}, {0, 0}}));
  EXPECT_EQ(host->Type(501, Ang(kShapePi / 2).c_str()), 1);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {0, 6}, {-3, 6}, {-3, 0}, {0, 0}}));
  // Widths and heights not above 0 are ignored.
  for (const char* t : {"0", "-2", "junk"}) {
    host->Type(500, t);
    host->Type(502, t);
  }
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {0, 6}, {-3, 6}, {-3, 0}, {0, 0}}));
  EXPECT_EQ(host->Enter(), 6);
  EXPECT_EQ(Vertices(Added()), (Points{{0, 0}, {0, 6}, {-3, 6}, {-3, 0}, {0, 0}}));
  EXPECT_NE(host->Dump().find("undo \"Rotated Rectangle\""), std::string::npos);
  CheckUndoRedo();
  // Enter at step 1 commits the current height: 0 after the reset, or a typed one.
  host->Point(0, 10);
  host->Drag(3, 10);
  EXPECT_EQ(host->Enter(), 6);
  EXPECT_EQ(Vertices(Added()), (Points{{0, 10}, {3, 10}, {3, 10}, {0, 10}, {0, 10}}));
  host->Point(0, 20);
  host->Drag(3, 20);
  host->Type(502, "2");
  EXPECT_EQ(host->Enter(), 6);
  EXPECT_EQ(Vertices(Added()), (Points{{0, 20}, {3, 20}, {3, 22}, {0, 22}, {0, 20}}));
  EXPECT_EQ(GraphicGetClosed(Added()), 1);
}

TEST_F(RectangleTest, RotatedLockedHeightFollowsOnlyTheSide) {
  StartTool(5, 6);
  host->Type(502, "2");
  host->Lock(502, 1);
  host->Point(0, 0);
  host->Drag(4, 0);
  host->Point(4, 0);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}}));
  EXPECT_EQ(host->Drag(1, 9), 1);  // the same side
  EXPECT_EQ(host->Drag(1, -9), 4);
  EXPECT_EQ(Vertices(Temp()), (Points{{0, 0}, {4, 0}, {4, -2}, {0, -2}, {0, 0}}));
  CheckCancelLeavesAFreshRender();
}

}  // namespace
}  // namespace tooltest
