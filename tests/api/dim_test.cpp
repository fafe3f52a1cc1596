// Linear dimensions: the six-vertex layout per kind, an unknown kind, the
// links to the measured graphics, and the entity form.
#include <cstring>

#include "cmdlib_fixture.h"

namespace cmdlib_test {
namespace {

// These tests draw linear dimensions through DwgDimLinear and DwgDimLinearEntity and read back the
// vertices, the links to measured graphics, the undo name and the error record. The dimensions go
// into the fixture's drawing, except for one made under a loose group. The two helpers walk the
// drawing's link table, one for a given pair and one to count links before and after a command.
class DimTest : public CommandTest {
 protected:
  bool Linked(GraphicRecord* subject, GraphicRecord* associate) {
    uintptr_t it = 0;
    return LinkGetFirst(drawing_, &it, subject, associate) != 0;
  }
  // Null for both ends leaves the walk unfiltered; it stops when the link call returns 0.
  int32_t Links() {
    int32_t n = 0;
    uintptr_t it = 0;
    for (uint16_t k = LinkGetFirst(drawing_, &it, nullptr, nullptr); k; k = LinkGetNext(drawing_, &it, nullptr, nullptr))
      ++n;
    return n;
  }
};

TEST_F(DimTest, LayoutByKind) {
  struct Case {
    int32_t kind;
    Point direction;
  };
  // Kind 1 is horizontal and kind 2 vertical, each with a unit direction. Kind 3 runs along the
  // measured points, (4,3) minus (0,0), and is not normalized.
  const Case cases[] = {{1, {1, 0, 0}}, {2, {0, 1, 0}}, {3, {4, 3, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // From the second pass on this is the previous dimension, so a command that reused the
    // incoming pointer would be caught.
    GraphicRecord* given = Children().empty() ? nullptr : Children().back();
    GraphicRecord* g = given;  // ignored on entry
    ASSERT_EQ(DwgDimLinear(nullptr, 0, 0, 0, 4, 3, 0, 0, 5, 0, &g, &error_, c.kind), 0);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g, given);
    const std::vector<Point> v = Vertices(g);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(std::vector<Point>(v.begin(), v.begin() + 3), (std::vector<Point>{c.direction, {0, 0, 0}, {4, 3, 0}}));
    const int32_t method = RegenMethodFromName(host_->app, "QVW25DimLin");
    EXPECT_EQ(GraphicGetRegenMethod(g), method);
    // The dimension kind, when installed, lays the dimension line out anew
    // through P3; without it the command's three P3 vertices stay.
    if (!method) {
      EXPECT_EQ(std::vector<Point>(v.begin() + 3, v.end()), (std::vector<Point>{{0, 5, 0}, {0, 5, 0}, {0, 5, 0}}));
    }
    EXPECT_EQ(UndoName(), "Linear Dimension");
  }
  EXPECT_NE(BlocksFindBlock(DrawingGetPropertyTrees(drawing_), "Dimension Properties"), 0);
}

TEST_F(DimTest, AnUnknownKindLeavesNothingBehind) {
  GraphicRecord* line = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 0, 10, 0, &line, &error_), 0);
  const size_t count = Children().size();
  const int32_t links = Links();
  const std::string undo = UndoName();
  ApiErrorRecord before{};
  // The record is filled with a pattern rather than zeros, so that even clearing it would count as
  // a change.
  std::memset(&before, 0x5A, sizeof before);
  error_ = before;
  GraphicRecord* g = nullptr;
  EXPECT_EQ(DwgDimLinear(nullptr, 0, 0, 0, 4, 3, 0, 0, 5, 0, &g, &error_, 4), E_FAIL);
  EXPECT_EQ(std::memcmp(&error_, &before, sizeof before), 0) << "the caller's record untouched";
  error_ = ApiErrorRecord{};
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(Children().size(), count);
  EXPECT_EQ(Links(), links);
  EXPECT_EQ(UndoName(), undo);
  EXPECT_FALSE(RecordOpen());
}

TEST_F(DimTest, DimensionsBecomeAssociatesOfWhatTheyMeasure) {
  GraphicRecord* line = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 0, 0, 0, 0, 10, 0, &line, &error_), 0);
  GraphicRecord* elsewhere = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 20, 20, 0, 30, 20, 0, &elsewhere, &error_), 0);
  GraphicRecord* dim = nullptr;
  // The first measured point, (0,10), is an end of the first line, while the other line touches
  // neither point.
  ASSERT_EQ(DwgDimLinear(nullptr, 0, 10, 0, 6, 10, 0, 3, 12, 0, &dim, &error_, 1), 0);
  EXPECT_TRUE(Linked(line, dim));
  EXPECT_FALSE(Linked(elsewhere, dim));
  // Without a working drawing no link is made.
  GraphicRecord* group = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_ROOT, nullptr, 0);
  const DwgContext loose{nullptr, group, 0, 0};
  const int32_t links = Links();
  GraphicRecord* unlinked = nullptr;
  // Both measured points are ends of the line, so only the missing drawing in the context can
  // explain the absent link.
  ASSERT_EQ(DwgDimLinear(&loose, 0, 0, 0, 0, 10, 0, 3, 5, 0, &unlinked, &error_, 2), 0);
  EXPECT_EQ(GraphicGetParent(unlinked), group);
  EXPECT_EQ(Links(), links);
  GraphicDispose(&group);
}

TEST_F(DimTest, EntityFormMeasuresEndPointsOrExtents) {
  GraphicRecord* line = nullptr;
  ASSERT_EQ(DwgLineSingle(nullptr, 1, 1, 0, 5, 1, 0, &line, &error_), 0);
  GraphicRecord* dim = nullptr;
  ASSERT_EQ(DwgDimLinearEntity(nullptr, line, 3, 4, 0, &dim, &error_, 1), 0);
  std::vector<Point> v = Vertices(dim);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[1], (Point{1, 1, 0}));
  EXPECT_EQ(v[2], (Point{5, 1, 0}));

  GraphicRecord* circle = nullptr;
  ASSERT_EQ(DwgCircleCenterAndPoint(nullptr, 10, 10, 0, 12, 10, 0, &circle, &error_), 0);
  dim = nullptr;
  ASSERT_EQ(DwgDimLinearEntity(nullptr, circle, 10, 14, 0, &dim, &error_, 1), 0);
  v = Vertices(dim);
  ASSERT_EQ(v.size(), 6u);
  // A circle has no end points, so its extents are measured: centre (10,10) and radius 2 give the
  // corners (8,8) and (12,12).
  EXPECT_NEAR(v[1][0], 8, 1e-5);
  EXPECT_NEAR(v[1][1], 8, 1e-5);
  EXPECT_NEAR(v[2][0], 12, 1e-5);
  EXPECT_NEAR(v[2][1], 12, 1e-5);

  GraphicRecord* empty_group = GraphicNewEx(host_->app, 0, GRAPHIC_KIND_ROOT, nullptr, 0);
  // Neither a null entity nor an empty group has anything to measure. The record is cleared on
  // each pass so that the first failure cannot stand in for the second.
  for (GraphicRecord* bad : {static_cast<GraphicRecord*>(nullptr), empty_group}) {
    error_ = ApiErrorRecord{};
    GraphicRecord* g = nullptr;
    ExpectFailure(DwgDimLinearEntity(nullptr, bad, 0, 0, 0, &g, &error_, 1), 10, 6);
    EXPECT_EQ(g, nullptr);
  }
  GraphicDispose(&empty_group);
}

}  // namespace
}  // namespace cmdlib_test
