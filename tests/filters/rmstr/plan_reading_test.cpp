// Reading plans level by level: every type byte with its prefix and keeping
// rule, nested symbols, empty levels, records after the last level, level
// filters with the level colours, the build order, the level groups and
// their layers, progress and cancel, and hostile plans.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "rmstr_test_support.h"

namespace {

using rm3test::Drawing;
using rm3test::PlanWriter;
using rm3test::Tree;

// Each line runs from x 0 to 100 at height y, so a test can give its lines different heights. The
// type byte is left at the record's default, which reads back as "Lines".
rm3test::Polyline LineAt(float y, uint8_t colour = 0) {
  rm3test::Polyline p;
  p.colour = colour;
  p.points = {{0, y}, {100, y}};
  return p;
}

// A door in wall 1 with a symbol of one line.
void AddDoor(PlanWriter& w, uint8_t type = 2, int32_t wall_id = 1) {
  // Three records go out in a fixed order: the opening, the symbol it takes, and the line that
  // fills the symbol's count of 1. Without the line, the symbol would take whatever record the
  // caller adds next. Type 3 gives a window in place of the door.
  rm3test::Opening o;
  o.type = type;
  o.wall_id = wall_id;
  w.Add(o);
  rm3test::Symbol s;
  s.children = 1;
  w.Add(s);
  w.Add(LineAt(5));
}

// Each plan has one level, so no level group is made and the tree starts at the record's own
// layer. An empty tree means the record was read and dropped; the read must still return 1.
TEST(PlanReading, EveryTypeByteWithItsPrefixAndLayer) {
  const struct {
    const char* what;
    // Writes the records under test only; the loop below adds the level end and the end byte.
    std::function<void(PlanWriter&)> add;
    const char* tree;
  } cases[] = {
      {"wall", [](PlanWriter& w) { w.Add(rm3test::Wall()); }, "Walls"},
      {"door", [](PlanWriter& w) { AddDoor(w, 2); }, "Doors[Doors]"},
      {"window", [](PlanWriter& w) { AddDoor(w, 3); }, "Windows[Windows]"},
      {"door whose symbol's byte says 7", [](PlanWriter& w) {
         // The opening decides the layer of the symbol it takes. The symbol's own byte 7 would
         // stand for a stair on a record of its own, yet the result stays Doors[Doors].
         w.Add(rm3test::Opening());
         rm3test::Symbol s;
         s.type = 7;
         s.children = 1;
         w.Add(s).Add(LineAt(5));
       }, "Doors[Doors]"},
      {"floor", [](PlanWriter& w) { rm3test::Polyline p; p.type = 4; w.Add(p); }, "Floors"},
      {"symbol", [](PlanWriter& w) { rm3test::Symbol s; s.children = 1; w.Add(s).Add(LineAt(0)); }, "Symbols[Symbols]"},
      {"rail", [](PlanWriter& w) { rm3test::Polyline p; p.type = 6; w.Add(p); }, "Rails"},
      {"straight stair", [](PlanWriter& w) { w.Add(rm3test::StraightStair()); }, "Stairs[Stairs Stairs Stairs Stairs]"},
      {"circular stair", [](PlanWriter& w) { w.Add(rm3test::CircularStair()); }, "Stairs[Stairs Stairs Stairs Stairs Stairs Stairs]"},
      {"wire", [](PlanWriter& w) { rm3test::Polyline p; p.type = 9; w.Add(p); }, "Wire & pipe"},
      {"area", [](PlanWriter& w) { rm3test::Polyline p; p.type = 10; w.Add(p); }, "Areas"},
      {"line", [](PlanWriter& w) { w.Add(LineAt(0)); }, "Lines"},
      {"text", [](PlanWriter& w) { w.Add(rm3test::Text()); }, "Text"},
      {"dimension", [](PlanWriter& w) { w.Add(rm3test::Dimension()); }, "Dimensions"},
      // The polyline's own type byte decides after any prefix.
      {"floor prefix, line", [](PlanWriter& w) { w.Add(LineAt(0), 4); }, "Lines"},
      {"polyline of type 5", [](PlanWriter& w) { rm3test::Polyline p; p.type = 5; w.Add(p, 6); }, ""},
      {"polyline of type 7", [](PlanWriter& w) { rm3test::Polyline p; p.type = 7; w.Add(p, 9); }, ""},
      {"polyline of type 8", [](PlanWriter& w) { rm3test::Polyline p; p.type = 8; w.Add(p, 10); }, ""},
      {"polyline of type 1", [](PlanWriter& w) { rm3test::Polyline p; p.type = 1; w.Add(p, 4); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlanWriter w;
    c.add(w);
    w.LevelEnd().End();
    Drawing d;
    ASSERT_EQ(rm3test::Read(d, w.Bytes()), 1);
    EXPECT_EQ(Tree(d.drawing, d.Root()), c.tree);
  }
}

// A nested symbol counts as one child of its parent, however many records it spans itself. The
// children also come out on the layer Symbols, although they are line records.
TEST(PlanReading, ASymbolSpansItsNestedChildren) {
  // Count 2, the first child a symbol of count 1: four records, then a line
  // of the level.
  PlanWriter w;
  rm3test::Symbol outer;
  outer.children = 2;
  rm3test::Symbol inner;
  inner.children = 1;
  // The outer symbol takes the inner one and the line at 1; the inner one takes the line at 0.
  // Both counts are then used up, so the line at 2 belongs to the level.
  w.Add(outer).Add(inner).Add(LineAt(0)).Add(LineAt(1)).Add(LineAt(2)).LevelEnd().End();
  Drawing d;
  ASSERT_EQ(rm3test::Read(d, w.Bytes()), 1);
  EXPECT_EQ(Tree(d.drawing, d.Root()), "Symbols[Symbols[Symbols] Symbols] Lines");
}

TEST(PlanReading, SymbolChildPositionsHoldRecords) {
  for (const char* end : {"\x00", "\xFF"}) {
    PlanWriter w;
    rm3test::Symbol s;
    s.children = 2;
    // The length of 1 is given because a zero byte would otherwise end the C string and add
    // nothing. The byte stands where the symbol still waits for its second child, so the read
    // fails instead of closing the symbol early.
    w.Add(s).Add(LineAt(0)).Raw(std::string(end, 1)).Add(LineAt(1)).LevelEnd().End();
    Drawing d;
    EXPECT_EQ(rm3test::Read(d, w.Bytes()), -32762);
  }
  // A negative count reads no children.
  PlanWriter w;
  rm3test::Symbol s;
  // The line that follows therefore belongs to the level and stands beside the empty symbol.
  s.children = -3;
  w.Add(s).Add(LineAt(0)).LevelEnd().End();
  Drawing d;
  ASSERT_EQ(rm3test::Read(d, w.Bytes()), 1);
  EXPECT_EQ(Tree(d.drawing, d.Root()), "Symbols Lines");
}

TEST(PlanReading, EmptyLevelsAreCountedAndRecordsAfterTheLastLevelDropped) {
  PlanWriter w;
  // The second level end directly follows the first, so level 2 is empty and gets no group. It
  // still uses up its number: the last line lands in Level 3, not Level 2.
  w.Add(LineAt(0)).LevelEnd().LevelEnd().Add(LineAt(1)).LevelEnd().End();
  Drawing d;
  ASSERT_EQ(rm3test::Read(d, w.Bytes()), 1);
  EXPECT_EQ(Tree(d.drawing, d.Root()), "Level 1[Lines] Level 3[Lines]");

  PlanWriter open_end;
  // Two records follow the only level end and no further level end closes them, so they are
  // dropped. The first level still gets its group here, unlike in the plan below, where the end
  // byte comes right after the level end.
  open_end.Add(LineAt(0)).LevelEnd().Add(LineAt(1)).Add(LineAt(2)).End();
  Drawing d2;
  ASSERT_EQ(rm3test::Read(d2, open_end.Bytes()), 1);
  EXPECT_EQ(Tree(d2.drawing, d2.Root()), "Level 1[Lines]");

  // One level: no group and no level layer.
  PlanWriter one;
  one.Add(LineAt(0)).Add(rm3test::Wall()).LevelEnd().End();
  Drawing d3;
  ASSERT_EQ(rm3test::Read(d3, one.Bytes()), 1);
  EXPECT_EQ(Tree(d3.drawing, d3.Root()), "Walls Lines");
  EXPECT_EQ(LayerGetID(d3.drawing, "Level 1"), 0);
}

// Level i: a wall, a floor, a line and a door; level colours 9, 10, 11.
PlanWriter Levels(int count) {
  // The end byte is left to the caller, so that a test can put other bytes after the last level.
  // The wall's colour 12 and the floor's 14 differ from the level colours, which shows in a result
  // which of the two was used.
  PlanWriter w;
  for (int i = 0; i < count; ++i) {
    w.SetLevelColour(i, static_cast<uint8_t>(9 + i));
    rm3test::Wall wall;
    wall.colour = 12;
    w.Add(wall);
    rm3test::Polyline floor;
    floor.type = 4;
    floor.colour = 14;
    w.Add(floor);
    w.Add(LineAt(static_cast<float>(i)));
    AddDoor(w);
    w.LevelEnd();
  }
  return w;
}

// Only the first level's layer starts visible. The category layers are shared by the levels and
// stay visible, so a level is shown or hidden through its own layer.
TEST(PlanReading, LevelGroupsTheirNamesAndLayerVisibility) {
  PlanWriter w = Levels(3);
  w.End();
  Drawing d;
  ASSERT_EQ(rm3test::Read(d, w.Bytes()), 1);
  EXPECT_EQ(Tree(d.drawing, d.Root()),
            "Level 1[Floors Walls Lines Doors[Doors]] Level 2[Floors Walls Lines Doors[Doors]] "
            "Level 3[Floors Walls Lines Doors[Doors]]");
  const struct {
    const char* name;
    int visible;
  } layers[] = {{"Level 1", 1}, {"Level 2", 0}, {"Level 3", 0}, {"Walls", 1}, {"Doors", 1}};
  for (const auto& l : layers) {
    SCOPED_TRACE(l.name);
    const uint16_t id = LayerGetID(d.drawing, l.name);
    ASSERT_NE(id, 0);
    // A visible layer may be reported as any nonzero value, so it is reduced to 1 before the
    // comparison.
    EXPECT_EQ(LayerGetVisible(d.drawing, id) != 0 ? 1 : 0, l.visible);
  }
}

TEST(PlanReading, LevelFilterBelowInsideAndBeyondThePlan) {
  // Lists the root's direct children as layer:colour. The mask keeps the low 24 bits, so a group's
  // -2 prints as FFFFFE. Red is the lowest byte: red prints as 0000FF and blue as FF0000.
  auto colours = [](Drawing& d) {
    std::string out;
    for (GraphicRecord* g : rm3test::Children(d.Root())) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s%s:%06X", out.empty() ? "" : " ", rm3test::LayerOf(d.drawing, g).c_str(),
                    static_cast<unsigned>(GraphicGetPenColor(g)) & 0xFFFFFFu);
      out += buf;
    }
    return out;
  };
  // Palette 9 blue, 10 green, 12 red (walls), 14 yellow (floors); groups -2.
  const struct {
    // Counted from zero: 1 chooses the second level. Levels before it keep only their floor and
    // wall, on layer 0 and in the level colour, while the chosen level comes complete with its own
    // layers and colours. So filter 2 gives two blue graphics, two green ones, then the four of
    // the third level.
    int32_t filter;
    std::string expected;
  } cases[] = {
      {0, "Floors:00FFFF Walls:0000FF Lines:000000 Doors:FFFFFE"},
      {1, "0:FF0000 0:FF0000 Floors:00FFFF Walls:0000FF Lines:000000 Doors:FFFFFE"},
      {2, "0:FF0000 0:FF0000 0:00FF00 0:00FF00 Floors:00FFFF Walls:0000FF Lines:000000 Doors:FFFFFE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    PlanWriter w = Levels(3);
    // After the chosen level nothing is read: not even a bad byte.
    w.Raw("\x80");
    Drawing d;
    ASSERT_EQ(rm3test::Read(d, w.Bytes(), c.filter), 1);
    EXPECT_EQ(colours(d), c.expected);
  }
  // Beyond the plan: every level's walls and floors in their level colours.
  PlanWriter two = Levels(2);
  two.End();
  Drawing d;
  // The level asked for is never found, and the import still succeeds. Both levels count as
  // earlier ones, so their lines and doors are left out.
  ASSERT_EQ(rm3test::Read(d, two.Bytes(), 5), 1);
  EXPECT_EQ(colours(d), "0:FF0000 0:FF0000 0:00FF00 0:00FF00");
}

TEST(PlanReading, LevelFilteredFloorsAndWallsKeepTheirShape) {
  // The earlier level's walls are not cut by its doors (not read) nor by the
  // chosen level's doors of the same wall id.
  PlanWriter w = Levels(2);
  w.End();
  Drawing d;
  ASSERT_EQ(rm3test::Read(d, w.Bytes(), 1), 1);
  const std::vector<GraphicRecord*> g = rm3test::Children(d.Root());
  // Two graphics from the earlier level, floor then wall, and four from the chosen one. That makes
  // g[1] the earlier wall and g[3] the chosen level's wall.
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(GraphicCount(g[1], 0, -1), 0);
  // One closed rectangle of 500 by 10. The chosen level's wall below is two rectangles, 0 to 100
  // and 180 to 500, with the door's gap between them.
  EXPECT_EQ(modeltest::DumpVertices(g[1]), "0,0,0- 500,0,0+ 500,10,0+ 0,10,0+ 0,0,0+");
  EXPECT_EQ(modeltest::DumpVertices(g[3]),
            "0,0,0- 100,0,0+ 100,10,0+ 0,10,0+ 0,0,0+ 180,0,0- 500,0,0+ 500,10,0+ 180,10,0+ 180,0,0+ 0,0,0-");
}

// The records are written out of build order on purpose. Lines, doors and dimensions keep their
// order in the file among themselves, while the text, written third, comes last.
TEST(PlanReading, BuildOrderFloorsAreasWallsOthersTexts) {
  PlanWriter w;
  w.Add(LineAt(0)).Add(rm3test::Wall()).Add(rm3test::Text());
  rm3test::Polyline floor;
  floor.type = 4;
  w.Add(floor);
  AddDoor(w);
  rm3test::Polyline area;
  area.type = 10;
  w.Add(area);
  w.Add(rm3test::Dimension());
  w.LevelEnd().End();
  Drawing d;
  ASSERT_EQ(rm3test::Read(d, w.Bytes()), 1);
  EXPECT_EQ(Tree(d.drawing, d.Root()), "Floors Areas Walls Lines Doors[Doors] Dimensions Text");
}

TEST(PlanReading, EmptyBuildListsDoNotEndThePlan) {
  // All levels: the first level holds only a discarded record.
  PlanWriter w;
  rm3test::Polyline dropped;
  dropped.type = 5;
  // The first level gives no object at all. That must not be taken for the end of the plan, and
  // the level still counts, so the groups start at Level 2.
  w.Add(dropped, 6).LevelEnd().Add(LineAt(0)).LevelEnd().Add(LineAt(1)).LevelEnd().End();
  Drawing d;
  ASSERT_EQ(rm3test::Read(d, w.Bytes()), 1);
  EXPECT_EQ(Tree(d.drawing, d.Root()), "Level 2[Lines] Level 3[Lines]");
  // A chosen level after a level that keeps nothing.
  PlanWriter f;
  // The first level holds only a line, which a filtered read drops, so nothing is built before the
  // chosen level.
  f.Add(LineAt(0)).LevelEnd().Add(LineAt(1)).LevelEnd().End();
  Drawing d2;
  ASSERT_EQ(rm3test::Read(d2, f.Bytes(), 1), 1);
  EXPECT_EQ(Tree(d2.drawing, d2.Root()), "Lines");
}

TEST(PlanReading, OnlyLevelGroupsTakeTheFollowingObjects) {
  // An empty symbol and a door whose symbol has nothing buildable stay
  // beside the records that follow them.
  PlanWriter w;
  rm3test::Symbol empty;
  w.Add(empty).Add(LineAt(0));
  rm3test::Opening o;
  // The plan has no wall record, so this opening has nothing to cut and is tested for its grouping
  // alone.
  o.wall_id = 0;
  w.Add(o);
  w.Add(empty);
  w.Add(LineAt(1)).LevelEnd().Add(LineAt(2)).LevelEnd().End();
  Drawing d;
  ASSERT_EQ(rm3test::Read(d, w.Bytes()), 1);
  EXPECT_EQ(Tree(d.drawing, d.Root()), "Level 1[Symbols Lines Doors Lines] Level 2[Lines]");
}

TEST(PlanReading, AnOpeningAmongASymbolsChildrenTakesItsSymbolFromThere) {
  PlanWriter w;
  w.Add(rm3test::Wall());
  rm3test::Symbol holder;
  // The door, its symbol and that symbol's line together fill one child position, and the line at
  // 7 fills the second. If the door's symbol counted by itself, the line at 7 would fall out to
  // the level beside the line at 9.
  holder.children = 2;
  w.Add(holder);
  AddDoor(w, 2, 1);
  w.Add(LineAt(7));
  w.Add(LineAt(9)).LevelEnd().End();
  Drawing d;
  ASSERT_EQ(rm3test::Read(d, w.Bytes()), 1);
  EXPECT_EQ(Tree(d.drawing, d.Root()), "Walls Symbols[Symbols[Doors] Symbols] Lines");
}

struct ProgressLog {
  std::vector<int32_t> begins, steps;
  int ends = 0;
  // Number of the step call, counted from 1, that answers 0 and so cancels. With -1 no call
  // matches.
  int cancel_at = -1;
};
// The callbacks are plain functions without a context argument, so they reach the log through this
// pointer. They don't check it: it must be set before an import that reports progress.
ProgressLog* g_log = nullptr;
void Begin(int32_t total, const char*) { g_log->begins.push_back(total); }
int16_t Step(int32_t position, const char*) {
  // Recorded before the comparison, so the cancelled step is in the log too and cancel_at 1 means
  // the first call.
  g_log->steps.push_back(position);
  return static_cast<int>(g_log->steps.size()) == g_log->cancel_at ? 0 : 1;
}
void End() { ++g_log->ends; }

TEST(PlanReading, ProgressPerLevelAndCancel) {
  ProgressLog log;
  g_log = &log;
  const HostCallbacks callbacks{&Begin, &Step, &End, nullptr, nullptr};
  PlanWriter w;
  w.Add(LineAt(0)).Add(LineAt(1)).LevelEnd();
  rm3test::Symbol s;
  s.children = 1;
  // Four records, but only three at the level itself, as the line at 2 is the symbol's child. This
  // gives the total of 3 and the steps 1, 1, 2, 3.
  w.Add(s).Add(LineAt(2)).Add(LineAt(3)).Add(LineAt(4)).LevelEnd().End();
  {
    Drawing d;
    AppSetHostCallbacks(d.app, &callbacks);
    EXPECT_EQ(rm3test::MakeReader(d, w.Bytes(), -1, true)->Import(), 1);
    // The import's 100, then each level's record count; the steps count the
    // records taken (a symbol's child reports its symbol's position again).
    EXPECT_EQ(log.begins, (std::vector<int32_t>{100, 2, 3}));
    EXPECT_EQ(log.steps, (std::vector<int32_t>{1, 2, 1, 1, 2, 3}));
    // Begin is called three times, once for the import and once for each level, but End only once.
    EXPECT_EQ(log.ends, 1);
  }
  // Assigning a fresh value resets the log in place, so g_log still points to it.
  log = ProgressLog{};
  log.cancel_at = 1;
  {
    Drawing d;
    AppSetHostCallbacks(d.app, &callbacks);
    EXPECT_EQ(rm3test::MakeReader(d, w.Bytes(), -1, true)->Import(), -32758);
    // The group of the first level was made; the cancelled object was not.
    EXPECT_EQ(Tree(d.drawing, d.Root()), "Level 1");
  }
  log = ProgressLog{};
  // The fourth step is the child of the symbol in level 2, after 1, 2 and the symbol's own 1. The
  // unfinished symbol is not kept, so Level 2 stays empty while the finished level 1 remains.
  log.cancel_at = 4;
  {
    Drawing d;
    AppSetHostCallbacks(d.app, &callbacks);
    EXPECT_EQ(rm3test::MakeReader(d, w.Bytes(), -1, true)->Import(), -32758);
    EXPECT_EQ(Tree(d.drawing, d.Root()), "Level 1[Lines Lines] Level 2");
  }
  // The log is local to this test, and the pointer would outlive it.
  g_log = nullptr;
}

TEST(PlanReading, HostilePlansFailWithTheirCodes) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With close false the bytes stop after the last record. The reader then runs out of file, which
  // gives -32764; content that is present but not allowed gives -32762.
  auto with = [](const std::function<void(PlanWriter&)>& add, bool close = true) {
    PlanWriter w;
    add(w);
    if (close) w.LevelEnd().End();
    return w.Bytes();
  };
  const struct {
    const char* what;
    std::string bytes;
    int32_t result;
  } cases[] = {
      {"point count 32767, two points", with([](PlanWriter& w) {
         rm3test::Polyline p;
         // Only the stated count is changed; the record still carries its two points, so the
         // reader meets the end of the file while reading more.
         p.count = 32767;
         w.Add(p);
       }, false), -32764},
      {"child count 32767, one child", with([](PlanWriter& w) {
         rm3test::Symbol s;
         s.children = 32767;
         w.Add(s).Add(LineAt(0));
       }, false), -32764},
      {"symbols 300 deep", with([](PlanWriter& w) {
         rm3test::Symbol s;
         s.children = 1;
         // Each symbol is the only child of the one before it. The plan is otherwise complete, so
         // the depth alone makes it fail; with the 256 below, this places the limit between the
         // two.
         for (int i = 0; i < 300; ++i) w.Add(s);
         w.Add(LineAt(0));
       }), -32762},
      {"an infinite coordinate", with([inf](PlanWriter& w) {
         rm3test::Polyline p;
         p.points = {{0, 0}, {inf, 1}};
         w.Add(p);
       }), -32762},
      {"a wall angle that is no number", with([nan](PlanWriter& w) {
         rm3test::Wall wall;
         wall.angle = nan;
         w.Add(wall);
       }), -32762},
      {"a text height that is no number", with([nan](PlanWriter& w) {
         rm3test::Text t;
         t.height = nan;
         w.Add(t);
       }), -32762},
      {"type byte 14 inside a symbol", with([](PlanWriter& w) {
         rm3test::Symbol s;
         s.children = 1;
         w.Add(s).Raw("\x0E");
       }), -32762},
      {"no end byte", with([](PlanWriter& w) { w.Add(LineAt(0)).LevelEnd(); }, false), -32764},
      {"nothing after a record", with([](PlanWriter& w) { w.Add(LineAt(0)); }, false), -32764},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    EXPECT_EQ(rm3test::Read(d, c.bytes), c.result);
  }
  // 256 deep is still a plan.
  PlanWriter deep;
  rm3test::Symbol s;
  s.children = 1;
  for (int i = 0; i < 256; ++i) deep.Add(s);
  deep.Add(LineAt(0)).LevelEnd().End();
  Drawing d;
  EXPECT_EQ(rm3test::Read(d, deep.Bytes()), 1);
  // The whole chain hangs under one graphic at the root.
  EXPECT_EQ(d.Children(), 1);
}

TEST(PlanReading, GraphicsMadeBeforeAFailureStay) {
  PlanWriter w;
  // The bad byte comes before the second level's end, so that level's line has been read but
  // nothing of it is built. Level 1 was already built and is not taken back.
  w.Add(LineAt(0)).LevelEnd().Add(LineAt(1)).Raw("\x30");
  Drawing d;
  EXPECT_EQ(rm3test::Read(d, w.Bytes()), -32762);
  EXPECT_EQ(Tree(d.drawing, d.Root()), "Level 1[Lines]");
}

TEST(PlanReading, ObjectsTakeTheirCategoryAndScaleSystemZero) {
  PlanWriter w;
  w.Add(LineAt(0)).LevelEnd().End();
  Drawing d;
  auto reader = rm3test::MakeReader(d, w.Bytes(), -1);
  // The reader is driven by hand here instead of through Import, to look at the object itself
  // before it goes into the drawing.
  reader->BeginRead();
  // The caller owns the object it is handed. A null result, as from the second call below, means
  // the plan has no more objects.
  std::unique_ptr<CCommonGr> line(reader->NextObject());
  ASSERT_NE(line, nullptr);
  EXPECT_STREQ(line->GetAttributes()->m_layer, "Lines");
  EXPECT_EQ(line->GetAttributes()->m_scale_system, 0);
  EXPECT_EQ(reader->NextObject(), nullptr);
  // The category names as the string table has them (at most 29 characters).
  const char* names[] = {"", "Walls", "Doors", "Windows", "Floors", "Symbols", "Rails", "Stairs", "Stairs",
                         "Wire & pipe", "Areas", "Lines", "Text", "Dimensions", ""};
  for (int type = 0; type <= 14; ++type) EXPECT_EQ(rmstr::CategoryName(type), names[type]) << type;
}

}  // namespace
