// Extents over graphics, area and perimeter, the preview count, region
// masks, the vertex ring of a graphic, shared styles and the work plane.
#include <cmath>
#include <functional>

#include "graphic_fixture.h"

namespace graphic_test {
namespace {

struct Bounds {
  double x1, y1, x2, y2;
};
// Copies the bounds a record holds at this moment and measures nothing. A graphic cast to Extents*
// therefore shows its kept box, while Box(g) is used where a measured one is wanted.
Bounds Of(const Extents* e) {
  return {ExtentsGetX1(e), ExtentsGetY1(e), ExtentsGetX2(e), ExtentsGetY2(e)};
}
// A macro, so that a failure names the line of the test. The argument is evaluated once, which
// matters when it is a call that measures. The tolerance allows for bounds kept as floats.
#define EXPECT_BOUNDS(e, X1, Y1, X2, Y2)         \
  do {                                           \
    Bounds b_ = Of(e);                           \
    EXPECT_NEAR(b_.x1, X1, 1e-6);                \
    EXPECT_NEAR(b_.y1, Y1, 1e-6);                \
    EXPECT_NEAR(b_.x2, X2, 1e-6);                \
    EXPECT_NEAR(b_.y2, Y2, 1e-6);                \
  } while (0)

TEST_F(GraphicTest, AnEmptyRootTakesTheDrawingLimits) {
  GraphicRecord* root = drawing_.MakeRoot();
  drawing_.limmin[0] = -2, drawing_.limmin[1] = -1;
  EXPECT_BOUNDS(Box(root), -2, -1, 12, 9);
  EXPECT_FALSE(ExtentsGetDirty(Box(root)));
  // Equal limits give the unit box.
  GraphicSetExtentsDirty(root, 1);
  // The limits are read only when the root is rebuilt, which is why it was marked dirty just
  // before.
  drawing_.limmin[0] = 12, drawing_.limmin[1] = 9;
  EXPECT_BOUNDS(Box(root), 0, 0, 1, 1);
  // Children replace the limits; only unlimited children do not.
  GraphicRecord* data = GraphicAdd(root, GraphicNewEx(nullptr, -1, GRAPHIC_KIND_DATA, nullptr, 0));
  // A data graphic reports bounds out to 1e30 and is left out of its parent's box, so the root
  // still counts as empty and keeps the unit box.
  EXPECT_BOUNDS(Box(root), 0, 0, 1, 1);
  EXPECT_EQ(ExtentsGetX2(Box(data)), static_cast<double>(1e30f));
  EXPECT_EQ(data->region_mask, 0xFFFF);
  GraphicAdd(root, NewLine(3, 4, 5, 7));
  EXPECT_BOUNDS(Box(root), 3, 4, 5, 7);
  EXPECT_EQ(GraphicCount(root, 0, 0x201), 1);
}

TEST_F(GraphicTest, AreaAndPerimeterOfVertexPolygons) {
  // The polygon is closed when its last point repeats the first; otherwise the area is 0 and the
  // perimeter just sums the drawn edges, 2 + 2 + 2 = 6 for the open square. Direction does not
  // change the sign of the area. A single point or none returns 0.
  struct Case {
    std::vector<std::pair<double, double>> points;
    int32_t result;
    double area, perimeter;
  };
  const Case cases[] = {
      {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, 1, 4, 8},
      {{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}, 1, 4, 8},  // clockwise
      {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 1, 0, 6},          // open: no area
      {{{0, 0}, {3, 4}}, 1, 0, 5},
      {{{1, 1}}, 0, 0, 0},
      {{}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points.size() << " points");
    GraphicRecord* g = NewGroup();
    for (auto [x, y] : c.points) AddPoint(g, x, y);
    double area = -1, perimeter = -1;
    EXPECT_EQ(GraphicGetAreaPerim(g, &area, &perimeter), c.result);
    EXPECT_DOUBLE_EQ(area, c.area);
    EXPECT_DOUBLE_EQ(perimeter, c.perimeter);
    GraphicDispose(&g);
  }
}

TEST_F(GraphicTest, CleanBoxesAreReturnedWithoutVisitingChildren) {
  GraphicRecord* group = NewGroup();
  GraphicRecord* line = GraphicAdd(group, NewLine(0, 0, 2, 1));
  EXPECT_BOUNDS(Box(group), 0, 0, 2, 1);
  // A clean box is kept as it is, even when a child was changed behind it.
  line->header.x2 = 50;
  EXPECT_BOUNDS(Box(group), 0, 0, 2, 1);
  ExtentsRegen(group, 0);
  EXPECT_BOUNDS(Box(group), 0, 0, 2, 1);
  // Forcing rebuilds it from the vertices.
  ExtentsRegen(group, 1);
  EXPECT_BOUNDS(Box(group), 0, 0, 2, 1);
  // Moving a vertex marks the owner and its ancestors up to the first root
  // dirty, and the owner as needing regeneration.
  GraphicRecord* root = drawing_.MakeRoot();
  GraphicAdd(root, group);
  // Measured so that line, group and root all start clean; the dirty flags checked below can then
  // come only from VertexSet.
  Box(root);
  line->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  VertexSet(GraphicVertexAt(line, 1), 4, 3, 0);
  for (GraphicRecord* g : {line, group, root}) EXPECT_TRUE(ExtentsGetDirty(reinterpret_cast<Extents*>(g)));
  EXPECT_TRUE(prGraphicGetFlags(line) & GRAPHIC_NEEDS_REGEN);
  EXPECT_BOUNDS(Box(root), 0, 0, 4, 3);
  // A child added to a clean parent grows it at once.
  GraphicAdd(group, NewLine(-1, -1, 0, 0));
  EXPECT_FALSE(ExtentsGetDirty(reinterpret_cast<Extents*>(group)));
  EXPECT_FALSE(ExtentsGetDirty(reinterpret_cast<Extents*>(root)));
  EXPECT_BOUNDS(reinterpret_cast<Extents*>(root), -1, -1, 4, 3);
}

TEST_F(GraphicTest, OwnMatricesAndResultBoxes) {
  GraphicRecord* group = NewGroup();
  GraphicAdd(group, NewLine(0, 0, 2, 1));
  VertexRecord* offset = VertexNewEx(10, 20, 0);
  // Set directly because the group has not been measured yet; on a measured one GraphicSetMatrix
  // is needed to mark the boxes dirty. The group owns the matrix from here on.
  group->matrix = MatrixOffsetEx(nullptr, offset);
  EXPECT_BOUNDS(Box(group), 10, 20, 12, 21);
  // The same tree measured into a result box under a further matrix.
  Matrix* twice = MatrixOffsetEx(nullptr, offset);
  Extents* result = ExtentsNewEx();
  // The further matrix applies on top of the group's own, so the offset counts twice: 0 + 10 + 10
  // = 20 and 0 + 20 + 20 = 40.
  ExtentsRegenSelEx(group, 0, 0, nullptr, twice, result);
  EXPECT_BOUNDS(result, 20, 40, 22, 41);
  // Without the graphic's own matrix.
  EXPECT_BOUNDS(GraphicGet2DExtentsSel(group, 0), 0, 0, 2, 1);
  EXPECT_NE(group->matrix, nullptr);
  // The extents of the children under a matrix.
  EXPECT_EQ(GraphicGetExtentsExSel(group, twice, 1, result, 0), 1);
  GraphicSetExtentsDirty(group, 1);
  EXPECT_EQ(GraphicGetExtentsExSel(group, nullptr, GRAPHIC_SELECTED, result, 0), 0);
  ExtentsDispose(&result);
  MatrixDispose(&twice);
  VertexDispose(&offset);
  GraphicDispose(&group);
}

TEST_F(GraphicTest, SettingAMatrixMovesTheBoxesUpToTheRoot) {
  GraphicRecord* root = drawing_.MakeRoot();
  GraphicRecord* group = GraphicAdd(root, NewGroup());
  GraphicRecord* line = GraphicAdd(group, NewLine(0, 0, 1, 1));
  EXPECT_BOUNDS(Box(root), 0, 0, 1, 1);
  drawing_.grid.state = 4;  // the region grid was built
  VertexRecord* offset = VertexNewEx(10, 0, 0);
  Matrix* move = MatrixOffsetEx(nullptr, offset);
  // The move changes the line's place in its group, so the boxes up to the root are out of date,
  // and so are region cells worked out from them. The test keeps ownership of move and disposes of
  // it below.
  GraphicSetMatrix(line, move);
  for (GraphicRecord* g : {line, group, root}) EXPECT_TRUE(ExtentsGetDirty(reinterpret_cast<Extents*>(g)));
  EXPECT_EQ(drawing_.grid.state, kRegionGridRebuild);
  EXPECT_BOUNDS(Box(line), 10, 0, 11, 1);
  EXPECT_BOUNDS(Box(root), 10, 0, 11, 1);
  // Taking the matrix away moves them back.
  GraphicSetMatrix(line, nullptr);
  EXPECT_BOUNDS(Box(root), 0, 0, 1, 1);
  MatrixDispose(&move);
  VertexDispose(&offset);
}

TEST_F(GraphicTest, InExtentsOutCodes) {
  GraphicRecord* inside = NewLine(2, 2, 3, 3);
  GraphicRecord* sticking = NewLine(-1, 2, 3, 12);
  GraphicRecord* right_above = NewLine(11, 11, 12, 12);
  GraphicRecord* empty = NewGroup();
  Extents* box = ExtentsNewEx();
  ExtentsSet(box, 0, 0, 0, 10, 10, 0);
  // Bit 1 stands for left, 2 for right and 4 for above. Mode 1 reports each side the graphic
  // sticks out of: x1 = -1 and y2 = 12 give 1 | 4. Mode 0 reports a side only when the whole
  // graphic lies beyond it, so the same line gives 0, while the one from 11 to 12 gives 2 | 4 = 6.
  // An empty group gives 0.
  struct Case {
    GraphicRecord* g;
    int32_t mode;
    uint16_t code;
  };
  const Case cases[] = {
      {inside, 1, 0},      {inside, 0, 0},       {sticking, 1, 1 | 4}, {sticking, 0, 0},
      {right_above, 1, 6}, {right_above, 0, 6},  {empty, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GraphicInExtents(c.g, nullptr, box, c.mode), c.code);
  ExtentsDispose(&box);
  for (GraphicRecord* g : {inside, sticking, right_above, empty}) GraphicDispose(&g);
}

TEST_F(GraphicTest, PreviewCountSumsVerticesUpToTheLimit) {
  GraphicRecord* group = NewGroup();
  for (int i = 0; i < 5; ++i) GraphicAdd(group, NewLine(0, 0, 1, 1));
  // A line given GraphicSetNormal 0 still counts, so six lines of two vertices and the group's own
  // point make 13.
  GraphicSetNormal(GraphicAdd(group, NewLine(0, 0, 1, 1)), 0);
  AddPoint(group, 1, 1);
  EXPECT_EQ(GraphicPreviewCount(group, 0), 6 * 2 + 1);
  // The sum stops after passing the limit, so the result can be larger than it: 4 for a limit of
  // 3. Compare it with the limit rather than taking it as the exact count.
  EXPECT_EQ(GraphicPreviewCount(group, 3), 4);
  // A block insertion counts its block's graphic.
  static GraphicRecord* block = nullptr;
  block = group;
  GraphicKindSeams kinds;
  kinds.insert_block_graphic = [](GraphicRecord*) { return block; };
  SetGraphicKindSeams(kinds);
  GraphicRecord* insert = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
  EXPECT_EQ(GraphicPreviewCount(insert, 0), 13);
  GraphicDispose(&insert);
  GraphicDispose(&group);
}

TEST_F(GraphicTest, RegionMasksFollowTheGrid) {
  GraphicRecord* root = drawing_.MakeRoot();
  Extents* area = ExtentsNewEx();
  // The area of 80 by 80 is split into 8 columns and 8 rows of 10 units. The low byte of a mask
  // holds the columns and the high byte the rows, one bit each. The line from 15 to 25 covers
  // cells 1 and 2 both ways, bits 2 | 4, hence 0x0606.
  ExtentsSet(area, 0, 0, 0, 80, 80, 0);
  RegionGridBuild(&drawing_.grid, area);
  drawing_.grid.state = kRegionGridBuilt;
  GraphicRecord* line = GraphicAdd(root, NewLine(15, 15, 25, 25));
  // 0x5555 means not worked out yet. GraphicInRegion works the mask out on demand, which is why
  // the field holds 0x0606 after the first question.
  EXPECT_EQ(line->region_mask, 0x5555);
  EXPECT_EQ(GraphicInRegion(line, 0x0202), 1);
  EXPECT_EQ(line->region_mask, 0x0606);
  EXPECT_EQ(GraphicInRegion(line, 0x0201), 0);  // the row meets, the column not
  EXPECT_EQ(GraphicInRegion(line, 0x5555), 1);
  // A move marks the mask for recomputation.
  VertexSet(GraphicVertexAt(line, 1), 75, 25, 0);
  EXPECT_EQ(line->region_mask, 0x5555);
  // x now runs from 15 to 75, columns 1 to 7, so column bit 0x80 meets; the rows are still 1 and
  // 2.
  EXPECT_EQ(GraphicInRegion(line, 0x0280), 1);
  // Wholly outside the grid: everywhere, and the grid is to be rebuilt.
  GraphicRecord* outside = GraphicAdd(root, NewLine(200, 200, 300, 300));
  Box(outside);
  EXPECT_EQ(outside->region_mask, 0xFFFF);
  EXPECT_EQ(drawing_.grid.state, kRegionGridRebuild);
  DrawingResetRegionMasks(drawing_.d());
  EXPECT_EQ(line->region_mask, 0x5555);
  EXPECT_EQ(outside->region_mask, 0x5555);
  // Unlinked graphics are outside any drawing.
  GraphicDelete(root, outside);
  // 0xAAAA marks an unlinked graphic. Setting its extents dirty must not turn that into 0x5555,
  // since no drawing's grid applies. After GraphicDelete the graphic belongs to the test.
  EXPECT_EQ(outside->region_mask, 0xAAAA);
  GraphicSetExtentsDirty(outside, 1);
  EXPECT_EQ(outside->region_mask, 0xAAAA);
  GraphicDispose(&outside);
  ExtentsDispose(&area);
}

TEST_F(GraphicTest, VertexRingItems) {
  GraphicRecord* g = NewGroup();
  for (int i = 1; i <= 3; ++i) AddPoint(g, i, 0);
  VertexRecord* p = VertexNewEx(9, 9, 0);
  // A null position inserts at the front, and a given vertex inserts behind it. The ring holds
  // copies, so p stays with the test.
  VertexRecord* first = GraphicVertexInsert(g, nullptr, p);
  EXPECT_EQ(GraphicVertexAt(g, 0), first);
  EXPECT_EQ(GraphicVertexAt(g, 4), nullptr);
  EXPECT_NE(first, p);  // a copy
  VertexRecord* mid = GraphicVertexInsert(g, GraphicVertexAt(g, 1), p);
  EXPECT_EQ(GraphicVertexAt(g, 2), mid);
  EXPECT_EQ(GraphicVertexCount(g, 0, -1), 5);
  // The flags are replaced by 0x1 alone. That fails the masks 0xF3 and 0x40, while 0xFFFF, like
  // -1, lets this vertex through.
  prVertexSetFlags(mid, 0x1);
  EXPECT_EQ(GraphicVertexCount(g, 0, 0xF3), 4);
  EXPECT_EQ(GraphicVertexCount(g, 0, 0xFFFF), 5);
  // Walks: forward, backward, masked.
  std::vector<VertexRecord*> fwd, back;
  // Carries the position between calls, so one walk must keep the same variable. The walk ends
  // with null and does not go round the ring again.
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1))
    fwd.push_back(v);
  for (VertexRecord* v = GraphicVertexLast(g, &it, 0, 0x40); v; v = GraphicVertexPrev(g, &it, 0, 0x40))
    back.push_back(v);
  ASSERT_EQ(fwd.size(), 5u);
  EXPECT_EQ(back, (std::vector<VertexRecord*>{fwd[4], fwd[3], fwd[1], fwd[0]}));
  GraphicDispose(&g);

  // One vertex: each walk returns it once.
  GraphicRecord* one = NewGroup();
  AddPoint(one, 1, 1);
  VertexRecord* only = GraphicVertexAt(one, 0);
  // A lone vertex is its own neighbour in the ring, so stepping on has to notice that the walk is
  // back at its start.
  EXPECT_EQ(GraphicVertexLast(one, &it, 0, -1), only);
  EXPECT_EQ(GraphicVertexPrev(one, &it, 0, -1), nullptr);
  EXPECT_EQ(GraphicVertexFirst(one, &it, 0, -1), only);
  EXPECT_EQ(GraphicVertexNext(one, &it, 0, -1), nullptr);
  // A vertex left out of extents does not grow a clean box.
  Box(one);
  AddPoint(one, 50, 50, 0, 0xF3 | VERTEX_NO_EXTENTS);
  EXPECT_FALSE(ExtentsGetDirty(reinterpret_cast<Extents*>(one)));
  EXPECT_BOUNDS(reinterpret_cast<Extents*>(one), 1, 1, 1, 1);
  AddPoint(one, 3, 2);
  EXPECT_BOUNDS(reinterpret_cast<Extents*>(one), 1, 1, 3, 2);
  // Removing a vertex unlinks it without freeing it.
  VertexRecord* v = GraphicVertexAt(one, 0);
  // The vertex sat at the corner of the box, so the box may now be too large and turns dirty. With
  // no owner left, the vertex has to be disposed of by the test.
  GraphicVertexDelete(one, v);
  EXPECT_EQ(v->owner, nullptr);
  EXPECT_EQ(GraphicVertexCount(one, 0, -1), 2);
  EXPECT_TRUE(ExtentsGetDirty(reinterpret_cast<Extents*>(one)));
  VertexDispose(&v);
  VertexDispose(&p);
  GraphicDispose(&one);
}

int32_t PenUses(uint16_t id) {
  const PenAttributes* r = PenRecord(CurrentPenTable(), id);
  return r ? r->use_count : 0;
}

TEST_F(GraphicStylesTest, PenWidthWidensTheBoxAndMakesItFlexibleInDeviceUnits) {
  float width = 0.2f;
  // PenSetAttributes gives the caller one use and GraphicSetPen takes another, so releasing the
  // first leaves just the graphic's.
  uint16_t pen = PenSetAttributes(0, nullptr, &width, nullptr, nullptr, nullptr);
  GraphicRecord* line = NewLine(0, 0, 2, 1);
  GraphicSetPen(line, pen);
  PenRelease(pen, false);  // the graphic holds the only use now
  EXPECT_EQ(PenUses(pen), 1);
  EXPECT_EQ(GraphicIsFlexiExtents(line), 0);
  EXPECT_BOUNDS(Box(line), -0.1, -0.1, 2.1, 1.1);
  EXPECT_BOUNDS(Box(line), -0.1, -0.1, 2.1, 1.1);  // not widened twice
  // Device units: the box depends on the view and is rebuilt every time.
  uint8_t system = 2;
  uint16_t device = PenSetAttributes(line->pen, nullptr, nullptr, nullptr, nullptr, &system);
  // The use returned with the new id moves into the field as it is. GraphicSetPen would take a
  // second one, and the count would not reach 0 at disposal.
  line->pen = device;
  EXPECT_EQ(GraphicIsFlexiExtents(line), 1);
  GraphicKindSeams kinds;
  kinds.scale_system_distance = [](void*, double d) { return d * 10; };
  SetGraphicKindSeams(kinds);
  int viewport = 0;
  ExtentsRegenSelEx(line, 0, 0, &viewport, nullptr, nullptr);
  // The seam's factor of 10 turns the half width of 0.1 into 1 on each side.
  EXPECT_BOUNDS(reinterpret_cast<Extents*>(line), -1, -1, 3, 2);
  GraphicDispose(&line);
  EXPECT_EQ(PenUses(device), 0);
}

// A box in view units is kept while its graphic is clean, the pen and the
// view's scale unchanged; each change below measures it again.
TEST_F(GraphicStylesTest, ABoxInViewUnitsIsKeptUntilItsGraphicPenOrViewChanges) {
  static double scale;
  scale = 10;
  GraphicKindSeams kinds;
  kinds.scale_system_distance = [](void*, double d) { return d * scale; };
  SetGraphicKindSeams(kinds);
  float width = 0.2f;
  uint8_t device = 2;
  const uint16_t pen = PenSetAttributes(0, nullptr, &width, nullptr, nullptr, &device);
  GraphicRecord* group = NewGroup();
  GraphicRecord* line = GraphicAdd(group, NewLine(0, 0, 2, 1));
  GraphicSetPen(group, pen);
  GraphicSetPen(line, pen);
  PenRelease(pen, false);
  int view = 0;
  auto box = [&](GraphicRecord* g) {
    ExtentsRegenSelEx(g, 0, 0, &view, nullptr, nullptr);
    return reinterpret_cast<Extents*>(g);
  };
  EXPECT_BOUNDS(box(group), -1, -1, 3, 2);
  // Kept: a vertex written behind the engine's back is not seen.
  line->first_vertex->x = -7;
  EXPECT_BOUNDS(box(group), -1, -1, 3, 2);
  // Put back now, because the first step measures from the vertices again and would pick up -7.
  line->first_vertex->x = 0;
  // Steps build on each other. Scale 20 turns the half width 0.1 into 2; the point at x = 5 then
  // gives 7 and the vertex at y = -3 gives -5. The added child has no pen, so its 11 stays
  // unwidened.
  struct Step {
    const char* what;
    std::function<void()> change;
    Bounds expected;
  };
  const Step steps[] = {
      {"the view's scale", [] { scale = 20; }, {-2, -2, 4, 3}},
      {"a vertex added below", [&] { AddPoint(line, 5, 0); }, {-2, -2, 7, 3}},
      {"a vertex moved below", [&] { VertexSet(line->first_vertex, 0, -3, 0); }, {-2, -5, 7, 3}},
      {"a child added", [&] { GraphicAdd(group, NewLine(10, 10, 11, 11)); }, {-2, -5, 11, 11}},
      {"a vertex removed below", [&] {
         // Without (0, -3) the line keeps (2, 1) and (5, 0), so its box with the pen is 0, -2, 7,
         // 3, and the child added before supplies 11, 11.
         VertexRecord* v = line->first_vertex;
         VertexDispose(&v);
       }, {0, -2, 11, 11}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_BOUNDS(box(group), s.expected.x1, s.expected.y1, s.expected.x2, s.expected.y2);
  }
  // The graphic's own pen: a wider one widens its box.
  width = 0.4f;
  const uint16_t wider = PenSetAttributes(0, nullptr, &width, nullptr, nullptr, &device);
  GraphicSetPen(line, wider);
  PenRelease(wider, false);
  EXPECT_BOUNDS(box(line), -2, -4, 9, 5);
  GraphicDispose(&group);
}

TEST_F(GraphicStylesTest, SelectionFramesHonourThePenWidthSwitch) {
  float width = 0.2f;
  uint16_t pen = PenSetAttributes(0, nullptr, &width, nullptr, nullptr, nullptr);
  GraphicRecord* group = NewGroup();  // no frame vertices
  GraphicRecord* line = GraphicAdd(group, NewLine(0, 0, 2, 1));
  GraphicSetPen(line, pen);
  GraphicRecord* mesh = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_MESH, nullptr, 1);
  AddPoint(mesh, 0, 0);
  AddPoint(mesh, 2, 1);
  GraphicSetPen(mesh, pen);
  PenRelease(pen, false);
  Extents* frame = ExtentsNewEx();
  // Only the group honours the switch, and without it the children are measured as bare lines. A
  // mesh frame follows its vertices whatever the pen or matrix flag.
  struct Case {
    GraphicRecord* g;
    int32_t pen_width, own_matrix;
    Bounds expected;
  } cases[] = {
      {group, 0, 0, {0, 0, 2, 1}},  // the children measured without pen widths
      {group, 1, 0, {-0.1, -0.1, 2.1, 1.1}},
      {mesh, 1, 0, {0, 0, 2, 1}},  // other kinds: never with pen widths
      {mesh, 1, 1, {0, 0, 2, 1}},
      {mesh, 0, 0, {0, 0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.g == group ? "group" : "mesh") << " " << c.pen_width
                                      << " " << c.own_matrix);
    ExtentsSetDirty(frame, 1);
    ExtentsRegenSelectorEx(frame, c.g, c.pen_width, c.own_matrix);
    EXPECT_BOUNDS(frame, c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2);
    // The boxes kept by the graphics still hold their pen widths.
    for (GraphicRecord* measured : {line, mesh}) {
      // The bounds of a dirty box mean nothing, so the kept box is checked only when clean.
      // Measuring again must give the pen width either way.
      if (!ExtentsGetDirty(reinterpret_cast<Extents*>(measured)))
        EXPECT_BOUNDS(reinterpret_cast<Extents*>(measured), -0.1, -0.1, 2.1, 1.1);
      EXPECT_BOUNDS(Box(measured), -0.1, -0.1, 2.1, 1.1);
    }
  }
  // Ordinary measuring still widens by the pen.
  EXPECT_BOUNDS(Box(group), -0.1, -0.1, 2.1, 1.1);
  ExtentsDispose(&frame);
  GraphicDispose(&mesh);
  GraphicDispose(&group);
}

// A frame measured without pen widths over a tree (a drawing's fit of its
// graphics): hairlines are measured once, but a wide pen anywhere below
// still leaves every kept box with its width, at any depth and in both
// matrix modes.
TEST_F(GraphicStylesTest, FramesOverATreeLeaveKeptBoxesWithTheirPenWidths) {
  float width = 0.2f;
  uint16_t pen = PenSetAttributes(0, nullptr, &width, nullptr, nullptr, nullptr);
  for (bool wide : {false, true}) {
    for (int32_t own_matrix : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "wide " << wide << " own matrix " << own_matrix);
      GraphicRecord* top = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
      GraphicRecord* hairline = GraphicAdd(top, NewLine(0, 0, 2, 1));
      GraphicRecord* group = GraphicAdd(top, NewGroup());
      GraphicRecord* deep = GraphicAdd(group, NewLine(5, 5, 6, 7));
      if (wide) GraphicSetPen(deep, pen);
      Extents* frame = ExtentsNewEx();
      // Although pen widths are asked for, the frame leaves them out, because the top is a root
      // graphic; the wide pen must show up in the kept boxes alone.
      ExtentsRegenSelectorEx(frame, top, 1, own_matrix);
      EXPECT_BOUNDS(frame, 0, 0, 6, 7);
      const double w = wide ? 0.1 : 0;
      for (GraphicRecord* g : {deep, group}) {
        ASSERT_FALSE(ExtentsGetDirty(reinterpret_cast<Extents*>(g)));
        EXPECT_BOUNDS(reinterpret_cast<Extents*>(g), 5 - w, 5 - w, 6 + w, 7 + w);
      }
      EXPECT_BOUNDS(reinterpret_cast<Extents*>(hairline), 0, 0, 2, 1);
      // The hairline sets the lower corner and the deep line the upper one, so the pen adds w at
      // the upper corner only.
      EXPECT_BOUNDS(Box(top), 0, 0, 6 + w, 7 + w);
      ExtentsDispose(&frame);
      GraphicDispose(&top);
    }
  }
  PenRelease(pen, false);
}

TEST_F(GraphicStylesTest, TemplatesShareCountedUsesThatDisposalGivesBack) {
  float width = 0.5f, height = 3.0f, two = 2.0f;
  uint16_t pen = PenSetAttributes(0, nullptr, &width, nullptr, nullptr, nullptr);
  uint16_t brush = BrushSetAttributes(0, &two, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  uint16_t text = TextStyleSetAttributes(0, nullptr, &height, nullptr, nullptr, nullptr, nullptr, nullptr);
  GraphicRecord* t = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_TEXT, nullptr, 0);
  GraphicSetPen(t, pen);
  GraphicSetBrush(t, brush);
  t->text_attributes = 0;
  GraphicSetTextSt(t, text);
  // The string's first use passes to the graphic by plain assignment; the copy adds the second,
  // and disposing of t returns the first.
  t->info = InfoStringTableReplace(0, "a note", nullptr);
  t->words.text.justification = 0x22;
  // One use belongs to the test and one to t; a copy makes three. Each disposal returns its own,
  // and the test's use is released at the end.
  for (uint16_t id : {pen}) EXPECT_EQ(PenUses(id), 2);
  GraphicRecord* copy = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_TEXT, t, 0);
  EXPECT_EQ(copy->pen, pen);
  EXPECT_EQ(copy->brush, brush);
  EXPECT_EQ(copy->text_attributes, text);
  EXPECT_EQ(copy->info, t->info);
  EXPECT_EQ(copy->words.text.justification, 0x22);
  EXPECT_EQ(PenUses(pen), 3);
  EXPECT_EQ(BrushRecord(CurrentBrushTable(), brush)->use_count, 3);
  EXPECT_EQ(TextRecord(CurrentTextTable(), text)->use_count, 3);
  EXPECT_EQ(InfoStringUseCount(t->info), 2);
  // A vertex graphic takes a text record only from a parametric template.
  GraphicRecord* plain = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, t, 0);
  EXPECT_EQ(plain->text_attributes, 0);
  uint16_t info = t->info;
  for (GraphicRecord* g : {copy, plain}) GraphicDispose(&g);
  EXPECT_EQ(PenUses(pen), 2);
  EXPECT_EQ(InfoStringUseCount(info), 1);
  GraphicDispose(&t);
  EXPECT_EQ(PenUses(pen), 1);
  EXPECT_EQ(TextRecord(CurrentTextTable(), text)->use_count, 1);
  PenRelease(pen, false);
  BrushRelease(brush, false);
  TextStyleRelease(text, false, true);
}

TEST_F(GraphicStylesTest, WorkPlaneIsTheUnitSquareAndReplacesThePreviousOne) {
  drawing_.line_styles = TableNew("lines", 32, 0x2102);
  TableEntryNew(drawing_.line_styles, "CONTINUOUS", 0);
  // The plane's pen is expected to find this style in the drawing's table, so the table must be
  // filled before the plane is made.
  uint16_t dashed = TableEntryNew(drawing_.line_styles, "DASHED", 0);
  VertexRecord* lift = VertexNewEx(0, 0, 5);
  Matrix* m = MatrixOffsetEx(nullptr, lift);
  // The matrix is copied, so m stays with the test. The outline has five vertices because the last
  // repeats the first; the first is pen up, since no edge leads to it.
  GraphicRecord* plane = WorkPlaneGraphicNew(drawing_.d(), m);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(drawing_.work_plane, plane);
  ASSERT_EQ(GraphicVertexCount(plane, 0, -1), 5);
  EXPECT_EQ(GraphicVertexAt(plane, 0)->flags & VERTEX_PEN_DOWN, 0);
  EXPECT_EQ(GraphicVertexAt(plane, 1)->flags & VERTEX_PEN_DOWN, 1);
  EXPECT_TRUE(VertexEqual(GraphicVertexAt(plane, 0), GraphicVertexAt(plane, 4)));
  EXPECT_EQ(GraphicVertexAt(plane, 2)->x, 1);
  EXPECT_TRUE(MatrixEqual(plane->matrix, m));
  EXPECT_NE(plane->matrix, m);
  float scale = 0, w = -1;
  int32_t colour = 0;
  int16_t style = 0;
  uint8_t system = 0;
  PenGetAttributes(plane->pen, &scale, &w, &colour, &style, &system);
  EXPECT_EQ(colour, 255);
  EXPECT_EQ(style, dashed);
  EXPECT_EQ(system, 2);
  EXPECT_FLOAT_EQ(scale, 0.1f);
  // A second plane disposes the first.
  int64_t live = heap::LiveBlocks();
  GraphicRecord* again = WorkPlaneGraphicNew(drawing_.d(), nullptr);
  EXPECT_EQ(drawing_.work_plane, again);
  EXPECT_EQ(heap::LiveBlocks(), live - 1);  // the first plane's matrix is gone
  GraphicDumpAll(&drawing_.work_plane);
  MatrixDispose(&m);
  VertexDispose(&lift);
  TableDispose(&drawing_.line_styles);
}

}  // namespace
}  // namespace graphic_test

namespace graphic_test {
namespace {

struct RegenLog {
  std::vector<std::pair<AppRecord*, GraphicRecord*>> regen;
  std::vector<GraphicRecord*> updated;
};
// Global because the seam functions capture nothing; it points at a test's local log and is
// cleared before that test ends.
RegenLog* g_regen_log = nullptr;
void* g_kind_table[22] = {};

TEST_F(GraphicTest, RegenerationGoesToTheKindOrTheRegenMethod) {
  RegenLog log;
  g_regen_log = &log;
  GraphicRegenSeams regen;
  regen.regen = [](AppRecord* app, GraphicRecord* g) { g_regen_log->regen.push_back({app, g}); };
  regen.vtbl = [](GraphicRecord*) { return g_kind_table; };
  SetGraphicRegenSeams(regen);
  GraphicKindSeams kinds;
  kinds.update = [](GraphicRecord* g) { g_regen_log->updated.push_back(g); };
  SetGraphicKindSeams(kinds);
  AppRecord* app = reinterpret_cast<AppRecord*>(&log);
  drawing_.app = app;
  GraphicRecord* root = drawing_.MakeRoot();
  GraphicRecord* arc = GraphicAdd(root, GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ARC, nullptr, 1));
  GraphicRecord* param = GraphicAdd(root, GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  GraphicSetRegenMethod(param, 3);
  GraphicRecord* plain = GraphicAdd(root, NewLine(0, 0, 1, 1));
  // The arc goes to its kind's update, the vertex graphic with a regeneration method goes to the
  // regen seam with the drawing's app, and the plain line goes to neither.
  for (GraphicRecord* g : {arc, param, plain}) {
    GraphicSetDirty(g, 1);
    GraphicRegen(g);
  }
  EXPECT_EQ(log.updated, std::vector<GraphicRecord*>{arc});
  ASSERT_EQ(log.regen.size(), 1u);
  EXPECT_EQ(log.regen[0].first, app);
  EXPECT_EQ(log.regen[0].second, param);
  // The arc's own update clears its flag; the others are cleared first.
  EXPECT_TRUE(prGraphicGetFlags(arc) & GRAPHIC_NEEDS_REGEN);
  EXPECT_FALSE(prGraphicGetFlags(param) & GRAPHIC_NEEDS_REGEN);
  EXPECT_FALSE(prGraphicGetFlags(plain) & GRAPHIC_NEEDS_REGEN);
  // Not needing regeneration: nothing is called.
  GraphicRegen(param);
  EXPECT_EQ(log.regen.size(), 1u);
  // The seam's table is for the graphic with a regeneration method; the plain one gets the same
  // default table as null.
  EXPECT_EQ(GraphicGetVtbl(param), g_kind_table);
  EXPECT_NE(GraphicGetVtbl(plain), g_kind_table);
  EXPECT_EQ(GraphicGetVtbl(plain), GraphicGetVtbl(nullptr));
  g_regen_log = nullptr;
}

TEST_F(GraphicTest, SelectionFramesOfTheSelectedChildren) {
  GraphicRecord* group = NewGroup();
  GraphicRecord* a = GraphicAdd(group, NewLine(0, 0, 2, 1));
  GraphicRecord* b = GraphicAdd(group, NewLine(5, 5, 6, 7));
  GraphicRecord* assoc = GraphicAdd(group, NewLine(-9, -9, -8, -8));
  GraphicAdd(group, NewLine(100, 100, 101, 101));  // not selected
  for (GraphicRecord* g : {a, b, assoc}) GraphicSetSelected(g, 1);
  assoc->header.flags |= GRAPHIC_SELECTED_BY_ASSOC;
  Extents* frame = ExtentsNewEx();
  // With 0 the line selected by association is left out, so the frame joins a and b. With 1 it
  // adds the corner -9, -9. The unselected line at 100 counts in neither.
  ExtentsRegenSelector(frame, group, 0, 0);
  EXPECT_BOUNDS(frame, 0, 0, 6, 7);
  ExtentsRegenSelector(frame, group, 1, 0);
  EXPECT_BOUNDS(frame, -9, -9, 6, 7);
  ExtentsRegenSelectorInCS(frame, group, nullptr, 0);
  EXPECT_BOUNDS(frame, -9, -9, 6, 7);
  // A vertex graphic whose first vertex is pen up still counts it, since
  // the next one is pen down.
  GraphicRecord* pen_up = NewGroup();
  AddPoint(pen_up, 10, 10, 0, 0xF2);
  AddPoint(pen_up, 12, 11);
  ExtentsSetDirty(frame, 1);
  ExtentsRegenSelectorEx(frame, pen_up, 0, 0);
  EXPECT_BOUNDS(frame, 10, 10, 12, 11);
  ExtentsDispose(&frame);
  GraphicDispose(&pen_up);
  GraphicDispose(&group);
}

TEST_F(GraphicTest, MovingAnOwnedVertexToWhereItIsChangesNothing) {
  GraphicRecord* line = NewLine(0, 0, 2, 1);
  Box(line);
  line->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  VertexSet(GraphicVertexAt(line, 1), 2, 1, 0);
  EXPECT_FALSE(ExtentsGetDirty(reinterpret_cast<Extents*>(line)));
  EXPECT_FALSE(prGraphicGetFlags(line) & GRAPHIC_NEEDS_REGEN);
  GraphicDispose(&line);
}

}  // namespace
}  // namespace graphic_test

namespace graphic_test {
namespace {

TEST_F(GraphicStylesTest, TextRecordsCarryAUseOfTheirFontName) {
  int16_t arial = static_cast<int16_t>(InfoStringTableReplace(0, "Arial", nullptr));
  uint16_t text = TextStyleSetAttributes(0, nullptr, nullptr, &arial, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(text, 0);
  // Read after the style was made, so the baseline already includes the style's own use of the
  // font name. Setting the style on a graphic then adds one use to the font and one to the style
  // record.
  int32_t font_uses = InfoStringUseCount(static_cast<uint16_t>(arial));
  GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_TEXT, nullptr, 0);
  GraphicSetTextSt(g, text);
  EXPECT_EQ(InfoStringUseCount(static_cast<uint16_t>(arial)), font_uses + 1);
  EXPECT_EQ(TextRecord(CurrentTextTable(), text)->use_count, 2);
  GraphicDispose(&g);
  EXPECT_EQ(InfoStringUseCount(static_cast<uint16_t>(arial)), font_uses);
  EXPECT_EQ(TextRecord(CurrentTextTable(), text)->use_count, 1);
  // Ids 0, 1 and ids without a record take nothing.
  GraphicRecord* h = NewLine(0, 0, 1, 1);
  // Neither id has a record here, so no use is counted, yet 999 is still stored in the field.
  GraphicSetPen(h, 1);
  GraphicSetPen(h, 999);
  EXPECT_EQ(h->pen, 999);
  h->pen = 0;
  GraphicDispose(&h);
  TextStyleRelease(text, false, true);
  InfoStringTableReplace(static_cast<uint16_t>(arial), nullptr, nullptr);
}

}  // namespace
}  // namespace graphic_test
