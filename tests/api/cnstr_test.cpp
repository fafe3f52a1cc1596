// The construction commands: the construction layer and line style made
// once, the unlimited flag and pen style, the group case without record
// and layer, and the circle settings that follow the undo record.
#include "cmdlib_fixture.h"

namespace cmdlib_test {
namespace {

// Drives the six construction commands through the fixture's host and reads back what they left in
// the graphic, in the drawing's tables and in the undo prompt. Every test gets a new host from
// SetUp, so it starts with neither the layer nor the line style. Layer and Style look them up by
// name at each call, with 0 for absent, so a test can tell when a command has made them. Children
// is read by index, which ties the checks to the order of the calls.
class ConstructionTest : public CommandTest {
 protected:
  uint16_t Layer() { return LayerGetID(drawing_, "$CONSTRUCTION"); }
  int16_t Style() { return LineStyleGetID(LineStyleGetHandle(drawing_), "$CONSTRUCTION"); }
  // Masks the one bit, so other flags may differ. The layer is left to the callers, since a
  // graphic put into a group has to pass here too.
  static void ExpectConstruction(GraphicRecord* g) {
    EXPECT_NE(prGraphicGetFlags(g) & 0x200, 0u) << "unlimited";
    EXPECT_EQ(GraphicGetPenStyle(g), 4);
  }
};

TEST_F(ConstructionTest, LayerAndLineStyleAreMadeOnceAndUsed) {
  // Without this start the ids read after the first command would not show that the command made
  // the layer and the style.
  ASSERT_EQ(Layer(), 0);
  ASSERT_EQ(Style(), 0);
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgConstructionHorizontalLine(nullptr, 2, 3, 4, &g, &error_), 0);
  const uint16_t layer = Layer();
  const int16_t style = Style();
  ASSERT_NE(layer, 0);
  ASSERT_GT(style, 0);
  EXPECT_EQ(GraphicGetLayer(g), layer);
  ExpectConstruction(g);
  EXPECT_EQ(Vertices(g), (std::vector<Point>{{2, 3, 4}, {3, 3, 4}}));
  EXPECT_EQ(UndoName(), "Construction Horizontal Line");
  // The style: flags 0, alignment 0, dash, gap, dot, gap.
  double dashes[8] = {};
  const int32_t count = LineStyleGetPattern(LineStyleGetHandle(drawing_), style, dashes);
  ASSERT_EQ(count, 4);
  EXPECT_DOUBLE_EQ(dashes[0], 0.2);
  EXPECT_DOUBLE_EQ(dashes[1], -0.05);
  EXPECT_DOUBLE_EQ(dashes[2], 0.0);
  EXPECT_DOUBLE_EQ(dashes[3], -0.05);

  // A second entry of the same name could escape a lookup by name, so the table sizes are kept and
  // compared after the other five commands.
  const uint16_t layers = TableCount(LayerGetHandle(drawing_));
  const uint16_t styles = TableCount(LineStyleGetHandle(drawing_));
  struct Case {
    const char* what;
    std::function<HRESULT(GraphicRecord**, ApiErrorRecord*)> run;
    const char* undo;
  };
  const Case cases[] = {
      {"vertical", [](GraphicRecord** o, ApiErrorRecord* e) { return DwgConstructionVerticalLine(nullptr, 1, 1, 0, o, e); },
       "Construction Vertical Line"},
      {"angular",
       [](GraphicRecord** o, ApiErrorRecord* e) { return DwgConstructionAngularLine(nullptr, 0, 0, 0, 1, 2, 0, o, e); },
       "Construction Angular Line"},
      {"centre and point",
       [](GraphicRecord** o, ApiErrorRecord* e) { return DwgConstructionCenterAndPoint(nullptr, 0, 0, 0, 3, 4, 0, o, e); },
       "Construction Center and Point"},
      {"double point",
       [](GraphicRecord** o, ApiErrorRecord* e) { return DwgConstructionDoublePoint(nullptr, 0, 0, 0, 4, 0, 0, o, e); },
       "Construction Double Point"},
      {"triple point",
       [](GraphicRecord** o, ApiErrorRecord* e) {
         return DwgConstructionTriplePoint(nullptr, 1, 0, 0, 0, 1, 0, -1, 0, 0, o, e);
       },
       "Construction Triple Point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g = nullptr;
    ASSERT_EQ(c.run(&g, &error_), 0);
    EXPECT_EQ(GraphicGetLayer(g), layer);
    ExpectConstruction(g);
    EXPECT_EQ(UndoName(), c.undo);
  }
  // Index 0 is the horizontal line made before the loop, so 1 is the vertical line and 3 the
  // centre and point circle, whose radius is the distance from (0, 0) to (3, 4), that is 5.
  EXPECT_EQ(Vertices(Children()[1]), (std::vector<Point>{{1, 1, 0}, {1, 2, 0}}));
  EXPECT_NEAR(Arc(Children()[3]).major, 5, 1e-12);
  EXPECT_EQ(TableCount(LayerGetHandle(drawing_)), layers);
  EXPECT_EQ(TableCount(LineStyleGetHandle(drawing_)), styles);
}

TEST_F(ConstructionTest, IntoAGroupWithoutRecordOrLayer) {
  GraphicRecord* group = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_ROOT, nullptr, 0);
  GraphicAdd(root_, group);
  const DwgContext context{drawing_, group, 0, 0};
  GraphicRecord* line = nullptr;
  ASSERT_EQ(DwgConstructionAngularLine(&context, 0, 0, 0, 1, 1, 0, &line, &error_), 0);
  GraphicRecord* circle = nullptr;
  ASSERT_EQ(DwgConstructionCenterAndPoint(&context, 0, 0, 0, 1, 0, 0, &circle, &error_), 0);
  for (GraphicRecord* g : {line, circle}) {
    EXPECT_EQ(GraphicGetParent(g), group);
    EXPECT_NE(GraphicGetLayer(g), Layer() ? Layer() : -1);
    ExpectConstruction(g);
  }
  EXPECT_EQ(Layer(), 0) << "no layer made for a group";
  // The circle's own record is there (it is the circle command's), the line's is not.
  EXPECT_EQ(UndoName(), "Construction Center and Point");
  // Undoing the circle's record must empty the prompt; a record opened by the line would come up
  // here instead.
  UndoEngineUndo(drawing_);
  EXPECT_EQ(UndoName(), "");
}

TEST_F(ConstructionTest, CircleSettingsFollowTheUndoRecord) {
  GraphicRecord* g = nullptr;
  ASSERT_EQ(DwgConstructionDoublePoint(nullptr, 0, 0, 0, 2, 0, 0, &g, &error_), 0);
  const uint16_t layer = Layer();
  ASSERT_EQ(Children().size(), 1u);
  ASSERT_EQ(UndoEngineUndo(drawing_), 1);
  EXPECT_TRUE(Children().empty()) << "undo removes the circle";
  EXPECT_EQ(Layer(), layer) << "the layer is not part of the record";
  ASSERT_EQ(UndoEngineRedo(drawing_), 1);
  ASSERT_EQ(Children().size(), 1u);
  EXPECT_EQ(GraphicGetLayer(Children()[0]), layer);
  ExpectConstruction(Children()[0]);

  // A circle that cannot be made gets nothing; the collinear case fails as the circle does.
  error_ = ApiErrorRecord{};
  GraphicRecord* none = nullptr;
  // The three points lie on the x axis, so no circle passes through them. The command runs before
  // the body of ExpectFailure, which therefore finds the new failure in error_.
  ExpectFailure(DwgConstructionTriplePoint(nullptr, 0, 0, 0, 1, 0, 0, 2, 0, 0, &none, &error_), 3, 5);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(Children().size(), 1u);
}

}  // namespace
}  // namespace cmdlib_test
