// TWINTOOLS40's table as the host reads it, its strings, accelerators,
// toolbar records and images, the factory and the local trees.
#include "twin_fixture.h"

namespace tooltest {
namespace {

// Tests a drawing tool plug-in through the functions it exports and by running its tools in a host
// that plays the user. A tool is known by its place in the table: the same index picks a row of
// kRows, starts the tool and finds its local tree. Indices 0 to 7 are the double line tools and 8
// to 10 the curve tools, and several tests probe the edges of that split. Reordering the table
// therefore shifts the literal indices used in the tests below.
class TwinToolsTest : public TwinTest {};

struct ToolRow {
  const char* path;
  const char* caption;
  const char* status;
  const char* tooltip;
  int32_t help;
};

// Row i is compared with the plug-in's tool i, so the order counts. The help ids cannot be
// computed from the index: they mostly step by 2, but go from 29295 to 29298. An ampersand marks
// the menu's access key, and no two captions of one submenu share a key.
const ToolRow kRows[11] = {
    {"Insert\nDoubleLine\nSingle", "&Single", "Insert a double line", "Double Line", 29285},
    {"Insert\nDoubleLine\nMultiline", "&Multiline", "Insert a series of connected double lines", "Multiline", 29287},
    {"Insert\nDoubleLine\nPolygon", "&Polygon", "Insert a regular double line polygon", "Polygon", 29289},
    {"Insert\nDoubleLine\nIrregularPolygon", "&Irregular Polygon", "Insert a free-form double line polygon",
     "Irregular Polygon", 29291},
    {"Insert\nDoubleLine\nRectangle", "&Rectangle", "Insert a double line rectangle", "Rectangle", 29293},
    {"Insert\nDoubleLine\nRotatedRectangle", "Rotated Rectan&gle", "Insert a double line rotated rectangle",
     "Rotated Rectangle", 29295},
    {"Insert\nDoubleLine\nPerpendicular", "Perpen&dicular", "Insert a double line perpendicular to another line",
     "Perpendicular", 29298},
    {"Insert\nDoubleLine\nParallel", "Paralle&l", "Insert a double line parallel to another line", "Parallel", 29300},
    {"Insert\nCurve\nSpline", "&Spline", "Insert a spline curve", "Spline", 29302},
    {"Insert\nCurve\nBezier", "&Bezier", "Insert a bezier curve", "Bezier", 29304},
    {"Insert\nCurve\nSketch", "S&ketch", "Use your mouse to draw in free form", "Sketch", 29306},
};

TEST_F(TwinToolsTest, TableAsTheHostReadsIt) {
  auto reg = Fn<int32_t (*)(void*, int32_t*)>("ETRegisterTools");
  // Seeded with a nonzero value so that any write to it by the call with a null table would show.
  int32_t flag = 7;
  const int64_t blocks = MODLXTestLiveBlocks();
  EXPECT_EQ(reg(nullptr, &flag), 11);
  EXPECT_EQ(flag, 7);  // nothing built, nothing told
  EXPECT_EQ(MODLXTestLiveBlocks(), blocks);
  EXPECT_EQ(Fn<int32_t (*)()>("EDDGetDraggersCount")(), 11);
  ASSERT_EQ(plugin.tools.size(), 11u);
  for (size_t i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    const auto& t = plugin.tools[i];
    EXPECT_EQ(t.menu_path, kRows[i].path);
    EXPECT_EQ(t.caption, kRows[i].caption);
    EXPECT_EQ(t.status, kRows[i].status);
    EXPECT_EQ(t.tooltip, kRows[i].tooltip);
    EXPECT_EQ(t.own_objects, 1);
    EXPECT_EQ(t.help_id, kRows[i].help);
    // One sum covers five fields, so a failure reports the total and not which field was set.
    EXPECT_EQ(t.flags + t.walk_flags + t.regen_id + t.min_count + t.kind_mask, 0);
    EXPECT_EQ(Fn<int32_t (*)(int32_t)>("EDDIsSelector")(static_cast<int32_t>(i)), 0);
  }
}

TEST_F(TwinToolsTest, StringsKeepTheirTexts) {
  auto prompt = Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadPromptString");
  auto lm = Fn<int32_t (*)(char*, int32_t, int32_t)>("EDDLoadLMString");
  // The leading spaces of 400 and 401 belong to the texts, and the comparison below is exact.
  const std::pair<int32_t, const char*> prompts[] = {
      {400, " Define the center point of the polygon"}, {401, " Define a point for a corner of the polygon"},
      {402, "Define the start point of the line"}, {403, "Define the end point of the line"},
      {406, "Define the first corner of the box"}, {412, "Use your mouse to draw in free form"}};
  char b[256];
  for (const auto& p : prompts) {
    ASSERT_EQ(prompt(b, p.first, sizeof b), 1) << p.first;
    EXPECT_STREQ(b, p.second);
  }
  const char* items[] = {"Close", "Finish", "One Step Back", "Limit to Segment", "Keep Length"};
  for (int32_t k = 0; k < 5; ++k) {
    // These string ids start at 1: k 0 asks for id 1, "Close".
    ASSERT_EQ(lm(b, k + 1, sizeof b), 1) << k;
    EXPECT_STREQ(b, items[k]);
  }
}

// 0 and 8 are the rows where the DoubleLine and Curve submenus begin.
TEST_F(TwinToolsTest, ToolbarRecordsAndImages) { CheckToolbarAndImages(11, {0, 8}); }

TEST_F(TwinToolsTest, AcceleratorsOfTheChainTools) {
  // Command ids as the host sees them: the item ids less 99.
  const struct {
    int32_t tool;
    // Listed in the order of the tool's own table, since the vectors are compared element by
    // element. Key 8 is Backspace, and command 1 stands for item id 100.
    std::vector<std::pair<int32_t, int32_t>> keys;  // (key, command)
  } cases[] = {{1, {{'C', 1}, {'F', 2}, {8, 3}}}, {3, {{'F', 2}, {8, 3}}}, {8, {{'C', 1}, {'F', 2}, {8, 3}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    StartTool(c.tool);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const ACCEL& a : host->Accelerators()) got.emplace_back(a.key, a.cmd);
    EXPECT_EQ(got, c.keys);
  }
  // Started after tool 8, which has three keys, so an empty list also shows that none of them
  // stayed behind.
  StartTool(0);
  EXPECT_TRUE(host->Accelerators().empty());
}

TEST_F(TwinToolsTest, FactoryRefusesIndicesOutsideTheTable) {
  // 11 is the first index past the table; the negative ones would slip past a check of the upper
  // bound alone.
  CheckFactoryRefuses({11, 12, -1, -1000});
  // Spline and Bezier are run by one class, while Sketch and the double line Multiline each differ
  // from Spline's.
  EXPECT_TRUE(SameClass(8, 9));
  EXPECT_FALSE(SameClass(8, 10));
  EXPECT_FALSE(SameClass(1, 8));
}

TEST_F(TwinToolsTest, LocalTreesByToolIndex) {
  auto find = Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree");
  TableRecord* styles = DrawingGetPropertyStyles(host->drawing);
  // Counted before the three refused lookups, so that a style added by one of them would show.
  const uint16_t count = TableCount(styles);
  EXPECT_EQ(find(host->drawing, -1), nullptr);
  EXPECT_EQ(find(host->drawing, 11), nullptr);
  EXPECT_EQ(find(nullptr, 0), nullptr);
  EXPECT_EQ(TableCount(styles), count);  // the drawing untouched
  // The first and last tool of each group, to catch a split that is off by one.
  const std::pair<int32_t, const char*> cases[] = {{0, "QVW25DblLine"}, {7, "QVW25DblLine"}, {8, "QVW30CURVE"},
                                                   {10, "QVW30CURVE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    GraphicRecord* tree = find(host->drawing, c.first);
    ASSERT_NE(tree, nullptr);
    bool has_regen = false;
    uintptr_t it = 0;
    // One graphic with the method is enough, wherever it sits in the tree.
    for (GraphicRecord* g = GraphicFirst(tree, &it, 0, -1); g; g = GraphicNext(tree, &it, 0, -1))
      has_regen |= GraphicGetRegenMethod(g) == Regen(c.second);
    EXPECT_TRUE(has_regen);
  }
  // These compare pointers: the groups have separate trees, and repeated lookups within a group
  // must return the same tree, not a fresh copy.
  EXPECT_NE(find(host->drawing, 0), find(host->drawing, 10));
  EXPECT_EQ(find(host->drawing, 8), find(host->drawing, 10));
  // The tree a running tool puts in as the drawing's default is its local tree.
  for (int32_t tool : {0, 8}) {
    // The tool must be started before the default tree is read; the second pass also shows that
    // tool 8 replaces the tree tool 0 had put in.
    StartTool(tool);
    EXPECT_EQ(DrawingGetDefaultTree(host->drawing), find(host->drawing, tool)) << tool;
  }
}

TEST_F(TwinToolsTest, WithoutTheRegenKindsTheToolsMakePlainPolylines) {
  // Comes before the first StartTool, so that no tool starts with the kinds still to be found.
  HideRegenKinds();
  StartTool(0);
  host->Point(0, 0);
  host->Point(10, 0);
  StartTool(1);
  host->Point(0, 5);
  host->Point(10, 5);
  host->Point(10, 9);
  host->Enter();
  StartTool(9);
  host->Point(0, 20);
  host->Point(10, 25);
  host->Point(20, 20);
  host->Enter();
  const auto g = Graphics();
  // One graphic for each of the three tools, in drawing order, so g[2] below is the Bezier one.
  ASSERT_EQ(g.size(), 3u);
  for (GraphicRecord* x : g) {
    EXPECT_EQ(GraphicGetKind(x), 11);
    EXPECT_EQ(GraphicGetRegenMethod(x), 0);
    EXPECT_TRUE(Vertices(x, true).empty());  // no curve handles
  }
  EXPECT_EQ(Vertices(g[2]), (Points{{0, 20}, {10, 25}, {20, 20}, {20, 20}}));  // Enter adds the pointer (on the last point)
  // The curve tools' local tree is still supplied although the regen kind it would name is hidden.
  EXPECT_NE(Fn<GraphicRecord* (*)(DrawingRecord*, int32_t)>("EDDFindLocalTree")(host->drawing, 8), nullptr);
  CheckUndoRedo();
}

}  // namespace
}  // namespace tooltest
