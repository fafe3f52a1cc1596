// Explode: groups (matrices, temporaries, inherited attributes), polylines
// (segments, pieces and the wrap rule), hatched outlines, insertions, texts,
// meshes and surfaces, association links, read-only selections and cancels;
// every explode undone and redone to the same drawing.
#include <functional>

#include "explode.h"
#include "selection_fixture.h"
#include "win/system.h"

namespace cmdlib_test {
namespace {

using ExplodeTest = SelectionTest;

// Runs the explode command on small drawings and checks the graphics it leaves, their selection,
// the undo name and the way back. A typical test builds graphics under the root, selects them,
// keeps the State() text, calls Explode() and reads the root's children. ExpectUndoRedo then
// compares the drawing with the texts taken before and after. Explode() passes a null context, so
// the command works in the active drawing and reports into the global error record. The cancel
// tests at the end add a clock and a step callback of their own, which must be put back before the
// host goes away.
HRESULT Explode() { return DwgExplode(nullptr, &cmdlib::GlobalError()); }

TEST_F(ExplodeTest, AGroupGivesItsMembersWithCombinedMatricesAndInheritedAttributes) {
  const int16_t group_layer = static_cast<int16_t>(LayerNew(drawing_, "Group", 1, 0, 0, 0, 0, 0));
  const int16_t own_layer = static_cast<int16_t>(LayerNew(drawing_, "Own", 1, 0, 0, 0, 0, 0));
  GraphicRecord* group = Group();
  GraphicSetLayer(group, group_layer);
  GraphicSetPenColor(group, 0x00FF00);
  GraphicRecord* plain = Poly({{0, 0}, {1, 0}}, group);
  GraphicRecord* moved = Poly({{0, 1}, {1, 1}}, group);
  GraphicRecord* temporary = Poly({{0, 2}, {1, 2}}, group);
  // Layer 0 and pen colour -2 stand for unset here, so this member must come out with the group's
  // layer and 0x00FF00.
  GraphicSetLayer(plain, 0);
  GraphicSetPenColor(plain, -2);
  GraphicSetLayer(moved, own_layer);
  prGraphicSetFlags(temporary, prGraphicGetFlags(temporary) | GRAPHIC_GENERATED);
  // One vertex serves both offsets: the group's matrix is made while it holds (10, 0, 0), the
  // member's after it is set to (0, 5, 0). The order of these lines therefore decides which matrix
  // moves in x and which in y.
  VertexRecord* by = VertexNewEx(10, 0, 0);
  Matrix* group_matrix = MatrixOffsetEx(nullptr, by);
  VertexSet(by, 0, 5, 0);
  Matrix* own = MatrixOffsetEx(nullptr, by);
  GraphicSetMatrix(group, group_matrix);
  GraphicSetMatrix(moved, own);
  Select({group});
  const std::string before = State();

  ASSERT_EQ(Explode(), 0);
  EXPECT_EQ(UndoName(), "Explode (Ungroup to graphics)");
  const std::vector<GraphicRecord*> out = Children();
  ASSERT_EQ(out.size(), 3u);
  // The pointer is still good after the explode: the group has only left the normal state, which
  // is what lets undo bring it back.
  EXPECT_FALSE(Normal(group));
  for (GraphicRecord* g : out) EXPECT_TRUE(GraphicGetSelected(g));
  // Unset layer and pen colour come from the group; set ones stay.
  EXPECT_EQ(GraphicGetLayer(out[0]), group_layer);
  EXPECT_EQ(GraphicGetPenColor(out[0]), 0x00FF00);
  EXPECT_EQ(GraphicGetLayer(out[1]), own_layer);
  // The group's matrix alone, then the group's after the member's own.
  EXPECT_DOUBLE_EQ(MatrixGetElement(GraphicGetMatrix(out[0]), 3, 0), 10);
  EXPECT_DOUBLE_EQ(MatrixGetElement(GraphicGetMatrix(out[1]), 3, 0), 10);
  EXPECT_DOUBLE_EQ(MatrixGetElement(GraphicGetMatrix(out[1]), 3, 1), 5);
  // The temporary member lost its mark and its vertices are marked.
  EXPECT_EQ(prGraphicGetFlags(out[2]) & GRAPHIC_GENERATED, 0u);
  // The iterator must be 0 before the first call and go unchanged into the next ones, as the
  // position in the vertex list is kept in it.
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(out[2], &it, 0, -1); v; v = GraphicVertexNext(out[2], &it, 0, -1))
    EXPECT_EQ(VertexGetFlags(v) & 0xF0, 0xF0u);
  ExpectUndoRedo(before, State());
  MatrixDispose(&group_matrix);
  MatrixDispose(&own);
  VertexDispose(&by);
}

// Two open polylines of three points have two segments each, so the root ends up with 2 + 2 = 4
// children.
TEST_F(ExplodeTest, SeveralSelectedGraphicsShareOneRecord) {
  GraphicRecord* a = Poly({{0, 0}, {1, 0}, {1, 1}});
  GraphicRecord* b = Poly({{5, 0}, {6, 0}, {6, 1}});
  Select({a, b});
  const std::string before = State();
  ASSERT_EQ(Explode(), 0);
  EXPECT_EQ(Children().size(), 4u);
  EXPECT_EQ(UndoName(), "Explode (Ungroup to graphics)");
  const std::string after = State();
  ExpectUndoRedo(before, after);
  // ExpectUndoRedo leaves the explode redone, so there is one record to undo here. Were each
  // polyline recorded alone, the second undo would succeed as well.
  ASSERT_TRUE(UndoEngineUndo(drawing_));
  EXPECT_FALSE(UndoEngineUndo(drawing_));  // one record held both
}

// One row of the table below. The expected pieces stand in the order of the root's children, since
// the test compares the whole list at once.
struct PolylineCase {
  const char* name;
  std::vector<Vtx> points;
  // Each piece's vertices as "x,y" texts, and whether it is closed.
  std::vector<std::pair<std::string, int>> pieces;
};

// Writes the vertices as "0,0 1,0". The casts cut off fractions, so 0.5 and 0 would look the same:
// use it with whole coordinates.
std::string Path(GraphicRecord* g) {
  std::string s;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1))
    s += (s.empty() ? "" : " ") + std::to_string(static_cast<int>(VertexGetX(v))) + "," +
         std::to_string(static_cast<int>(VertexGetY(v)));
  return s;
}

// With every pen down each segment becomes a graphic of its own. A pen-up vertex cuts the line
// before itself and starts a piece: A B C D E with C up gives C D E and then A B. In the closed
// form E lies on A, so the run goes on through the start as C D A B, with the shared point written
// once.
TEST_F(ExplodeTest, PolylinesBecomeSegmentsOrPieces) {
  // A (0,0) B (1,0) C (1,1) D (0,1) E (0,2) F (1,2).
  const std::vector<PolylineCase> cases = {
      {"closed rectangle, all pen down",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
       {{"0,0 1,0", 0}, {"1,0 1,1", 0}, {"1,1 0,1", 0}, {"0,1 0,0", 0}}},
      {"closed, C pen up: the run across the end is one piece",
       {{0, 0}, {1, 0}, {1, 1, false}, {0, 1}, {0, 0}},
       {{"1,1 0,1 0,0 1,0", 0}}},
      {"open, C pen up: wrapped into two pieces",
       {{0, 0}, {1, 0}, {1, 1, false}, {0, 1}, {0, 2}},
       {{"1,1 0,1 0,2", 0}, {"0,0 1,0", 0}}},
      {"two pen-up vertices: one run, a piece back at the start closed",
       {{0, 0}, {1, 0}, {1, 1, false}, {0, 1}, {0, 0}, {0, 2, false}, {1, 2}},
       {{"0,0 1,0", 0}, {"1,1 0,1 0,0", 1}, {"0,2 1,2", 0}}},
      {"the pen-up vertex at the start's position: no wrap",
       {{0, 0}, {1, 0}, {0, 0, false}, {0, 1}},
       {{"0,0 1,0", 0}, {"0,0 0,1", 0}}},
  };
  for (const PolylineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already called SetUp for the test and will call TearDown after it, so the
    // pair runs in this order to stay balanced. Pointers from an earlier round are dead
    // afterwards; root_ and drawing_ must be read afresh.
    TearDown();  // a fresh host each round
    SetUp();
    GraphicRecord* g = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, DrawingGetDefaults(drawing_), 0);
    for (const Vtx& p : c.points) {
      VertexRecord* v = VertexNewEx(p.x, p.y, 0);
      // Only the pen-down bit is cleared, the other default flags stay. The bit belongs to the
      // segment that leads to the vertex: with C up, the segment from B to C is the one missing.
      prVertexSetFlags(v, p.down ? VERTEX_FLAGS_DEFAULT : VERTEX_FLAGS_DEFAULT & ~VERTEX_PEN_DOWN);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    GraphicAdd(root_, g);
    Select({g});
    const std::string before = State();
    ASSERT_EQ(Explode(), 0);
    EXPECT_FALSE(Normal(g));
    std::vector<std::pair<std::string, int>> got;
    for (GraphicRecord* p : Children()) {
      got.emplace_back(Path(p), GraphicGetClosed(p));
      EXPECT_TRUE(GraphicGetSelected(p));
    }
    // Comparing the lists in one go checks the number of pieces, their order, their points and
    // their closed state together.
    EXPECT_EQ(got, c.pieces);
    EXPECT_EQ(UndoName(), "Explode (Multiline to segments)");
    ExpectUndoRedo(before, State());
  }
}

// A closed graphic with a brush is split in two, the fill first and the outline second, and the
// checks below rely on that order.
TEST_F(ExplodeTest, AHatchedOutlineBecomesFillAndOutline) {
  GraphicRecord* g = Box(0, 0, 4, 3);
  GraphicSetClosed(g, 1);
  GraphicSetBrushStyle(g, 1);
  Select({g});
  const std::string before = State();
  ASSERT_EQ(Explode(), 0);
  const std::vector<GraphicRecord*> out = Children();
  ASSERT_EQ(out.size(), 2u);
  // The fill: no drawn segment, the hatch outline style, closed.
  EXPECT_EQ(GraphicGetPenStyle(out[0]), DrawingGetHatchStyle(drawing_));
  EXPECT_NE(GraphicGetBrushStyle(out[0]), 0);
  EXPECT_EQ(GraphicGetClosed(out[0]), 1);
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(out[0], &it, 0, -1); v; v = GraphicVertexNext(out[0], &it, 0, -1))
    EXPECT_EQ(VertexGetFlags(v) & VERTEX_PEN_DOWN, 0u);
  // The outline: no brush.
  EXPECT_EQ(GraphicGetBrushStyle(out[1]), 0);
  // The exploded graphic keeps its own vertices, so it can still be read here and compared with
  // its outline.
  EXPECT_EQ(Path(out[1]), Path(g));
  ExpectUndoRedo(before, State());
}

TEST_F(ExplodeTest, AnInsertionGivesTheBlocksGraphicsWhereItStands) {
  GraphicRecord* line = Poly({{0, 0}, {2, 0}});
  Select({line});
  Text name("bar");
  ASSERT_EQ(QVWBlockCreate(&name.b), 0);
  // The line stays in the drawing when the block is made from it. It is deselected so that only
  // the insertion is exploded, and it remains as the first of the two children.
  GraphicSetSelected(line, 0);
  GraphicRecord* insertion = GraphicFromHandle(QVWBlockInsert(&name.b, 10, 20, 0));
  ASSERT_NE(insertion, nullptr);
  Select({insertion});
  const std::string before = State();
  ASSERT_EQ(Explode(), 0);
  EXPECT_EQ(UndoName(), "Explode (Insert to graphics)");
  EXPECT_FALSE(Normal(insertion));
  const std::vector<GraphicRecord*> out = Children();
  ASSERT_EQ(out.size(), 2u);
  // The base point (1, 0) goes to the insertion point.
  EXPECT_EQ(Path(out[1]), "9,20 11,20");
  EXPECT_TRUE(GraphicGetSelected(out[1]));
  ExpectUndoRedo(before, State());
}

TEST_F(ExplodeTest, ATextBecomesItsOutlineAndAnEmptyTextStays) {
  GraphicRecord* text = GraphicFromHandle(QVWText(0, 0, 0, Text("Ab").b, 5, 0));
  ASSERT_NE(text, nullptr);
  Select({text});
  const std::string before = State();
  ASSERT_EQ(Explode(), 0);
  EXPECT_EQ(UndoName(), "Explode (Text to multiline)");
  EXPECT_FALSE(Normal(text));
  const std::vector<GraphicRecord*> out = Children();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(GraphicGetKind(out[0]), GRAPHIC_KIND_VERTEX);
  // The outline may hold its vertices itself or in child graphics, so the two counts are added and
  // only their sum must be above zero.
  EXPECT_GT(GraphicCount(out[0], 0, 1) + GraphicVertexCount(out[0], 0, -1), 0);
  ExpectUndoRedo(before, State());

  GraphicRecord* empty = GraphicFromHandle(QVWText(0, 20, 0, Text("").b, 5, 0));
  ASSERT_NE(empty, nullptr);
  // The first explode leaves its result selected. Without this line the second explode would work
  // on that outline too and the state would change.
  GraphicSetSelected(out[0], 0);
  Select({empty});
  const std::string shown = State();
  // Having nothing to explode is no failure: the command returns 0 and the drawing stays as it is.
  ASSERT_EQ(Explode(), 0);
  EXPECT_EQ(State(), shown);
  EXPECT_TRUE(Normal(empty));
}

// A 3 by 4 mesh (rows of 4), closed as given.
GraphicRecord* Mesh(GraphicRecord* root, DrawingRecord* drawing, int32_t closed, int32_t rows = 3) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_MESH, DrawingGetDefaults(drawing), 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      // Row i, column j lies at (j, i), with i * j as its height. One vertex record is set anew
      // for each of the twelve points, which relies on GraphicVertexAdd taking its own copy.
      VertexSet(v, j, i, i * j);
      GraphicVertexAdd(g, v);
    }
  VertexDispose(&v);
  // The row count is only what the graphic claims. Twelve vertices are made whatever it says,
  // which lets a test ask for a mesh whose counts do not fit.
  GraphicSetMeshCounts(g, rows, 4);
  GraphicSetClosedFlags(g, closed);
  GraphicAdd(root, g);
  return g;
}

TEST_F(ExplodeTest, AMeshBecomesASurfaceOfOneFacetPerCellAndTheSurfacePolygons) {
  // Closed in neither, in m, in n, in both.
  const int32_t facets[4] = {2 * 3, 3 * 3, 2 * 4, 3 * 4};
  // The loop value is both the closed flags and the index into the table. An open direction has
  // one cell fewer than vertices, a closed one as many: 3 rows of 4 give 2 * 3 = 6 cells when open
  // and 3 * 4 = 12 when closed both ways.
  for (int32_t closed = 0; closed < 4; ++closed) {
    SCOPED_TRACE(closed);
    TearDown();  // a fresh host each round
    SetUp();
    GraphicRecord* mesh = Mesh(root_, drawing_, closed);
    GraphicSetPenColor(mesh, 0x123456);
    Select({mesh});
    const std::string before = State();
    ASSERT_EQ(Explode(), 0);
    EXPECT_EQ(UndoName(), "Explode (Mesh to surface)");
    std::vector<GraphicRecord*> out = Children();
    ASSERT_EQ(out.size(), 1u);
    GraphicRecord* surface = out[0];
    EXPECT_EQ(GraphicGetKind(surface), GRAPHIC_KIND_SURFACE);
    EXPECT_EQ(SurfaceFacetCount(surface, 0), facets[closed]);
    EXPECT_EQ(GraphicGetPenColor(surface), 0x123456);
    ExpectUndoRedo(before, State());

    const std::string with_surface = State();
    // There is no new Select call: the surface must still be selected from the first explode, even
    // after its undo and redo.
    ASSERT_EQ(Explode(), 0);
    EXPECT_EQ(UndoName(), "Explode (Surface to polygons)");
    out = Children();
    ASSERT_EQ(out.size(), static_cast<size_t>(facets[closed]));
    for (GraphicRecord* p : out) {
      // Four corners and the first one again make five vertices, and the closed flag is set
      // besides.
      EXPECT_EQ(GraphicVertexCount(p, 0, -1), 5);
      EXPECT_EQ(GraphicGetClosed(p), 1);
      EXPECT_EQ(GraphicGetPenColor(p), 0x123456);
    }
    // The first polygon is the first cell.
    EXPECT_EQ(Path(out[0]), "0,0 1,0 1,1 0,1 0,0");
    ExpectUndoRedo(with_surface, State());
  }
}

TEST_F(ExplodeTest, AMeshWhoseCountsDoNotGiveItsVerticesStays) {
  GraphicRecord* mesh = Mesh(root_, drawing_, 0, 5);  // 5 by 4 over 12 vertices
  Select({mesh});
  const std::string before = State();
  // The counts ask for 20 vertices and there are 12. The command passes the mesh over and returns
  // 0 rather than failing.
  ASSERT_EQ(Explode(), 0);
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(Normal(mesh));
}

TEST_F(ExplodeTest, LinksOfAnAssociateDropOnlyWhereItsAttachVerticesMeetTheSubject) {
  GraphicRecord* measured = Poly({{0, 0}, {4, 0}});
  GraphicRecord* elsewhere = Poly({{0, 9}, {4, 9}});
  // A dimension-like associate attached at the measured line's ends.
  GraphicRecord* dim = Poly({{0, -2}, {0, 0}, {4, 0}});
  uintptr_t it = 0;
  // Only the vertices at y 0 get the 0x40 mark. They are (0,0) and (4,0), the ends of the measured
  // line; the one at (0,-2) stays unmarked, and none touches the line at y 9.
  for (VertexRecord* v = GraphicVertexFirst(dim, &it, 0, -1); v; v = GraphicVertexNext(dim, &it, 0, -1))
    if (VertexGetY(v) == 0) prVertexSetFlags(v, VertexGetFlags(v) | 0x40);
  ASSERT_NE(LinkNew(drawing_, measured, dim), 0);
  ASSERT_NE(LinkNew(drawing_, elsewhere, dim), 0);
  Select({dim});
  const std::string before = State();
  ASSERT_EQ(Explode(), 0);
  EXPECT_EQ(UndoName(), "Explode (Drop Association Links");  // the engine keeps 31 characters
  // The search position is kept in li, so it goes back to 0 before every new search.
  uintptr_t li = 0;
  EXPECT_EQ(LinkGetFirst(drawing_, &li, measured, dim), 0);
  li = 0;
  EXPECT_NE(LinkGetFirst(drawing_, &li, elsewhere, dim), 0);
  // Dropping a link is all this explode does. The associate is a polyline with two segments, yet
  // it is not taken apart in the same call.
  EXPECT_TRUE(Normal(dim));
  ExpectUndoRedo(before, State());

  // A subject lets go of its associates first.
  GraphicSetSelected(dim, 0);
  Select({elsewhere});
  // The associate is now marked as selected through its subject. When the link goes the mark must
  // go with it, or it would stay on a graphic that no longer has this subject.
  GraphicSetSelectedByAssoc(dim, 1);
  ASSERT_EQ(Explode(), 0);
  li = 0;
  EXPECT_EQ(LinkGetFirst(drawing_, &li, elsewhere, nullptr), 0);
  EXPECT_EQ(prGraphicGetFlags(dim) & GRAPHIC_SELECTED_BY_ASSOC, 0u);
  EXPECT_TRUE(Normal(elsewhere));
}

// One graphic that may not be changed holds back the whole selection, so the free one stays whole
// too. That case returns 0; a missing active drawing is a real failure with an error record.
TEST_F(ExplodeTest, AReadOnlySelectionExplodesNothingAndNoActiveDrawingFails) {
  GraphicRecord* a = Poly({{0, 0}, {1, 0}, {1, 1}});
  GraphicRecord* locked = Poly({{5, 0}, {6, 0}, {6, 1}});
  prGraphicSetFlags(locked, prGraphicGetFlags(locked) | GRAPHIC_NOT_CHANGEABLE);
  Select({a, locked});
  const std::string before = State();
  EXPECT_EQ(QVWExplode(), 0);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(UndoName(), "");

  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWExplode(), E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().category, 1);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 1);
  AppSetActiveDrawing(host_->app, drawing_);
}

// Progress shown from the first step, a step callback at every step, and a
// cancel at the chosen one.
class ExplodeCancelTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    // The step callback is a plain function pointer and its lambda can capture nothing, so it
    // finds the running test through this static pointer.
    current_ = this;
    // Each reading moves the clock on by 1000, the first one giving 6000, so progress that waits
    // for time to pass is due without any real waiting.
    previous_clock_ = qv::win::SetTickCountSource([this] { return now_ += 1000; });
    AppGetHostCallbacks(host_->app, &saved_);
    HostCallbacks callbacks{};
    // Returning 0 cancels. The count goes up before it is compared, so the first step is 1 and a
    // cancel_at of 0 matches no step.
    callbacks.progress_step = [](int32_t, const char*) -> int16_t { return ++current_->steps_ == current_->cancel_at ? 0 : 1; };
    AppSetHostCallbacks(host_->app, &callbacks);
  }
  void TearDown() override {
    // The host must still be alive to take its old callbacks back, so the base TearDown comes
    // last.
    AppSetHostCallbacks(host_->app, &saved_);
    qv::win::SetTickCountSource(previous_clock_);
    SelectionTest::TearDown();
  }
  GraphicRecord* LineGroup(int n, double y) {
    GraphicRecord* group = Group();
    for (int i = 0; i < n; ++i) Poly({{0, y + i}, {1, y + i}}, group);
    return group;
  }
  static inline ExplodeCancelTest* current_ = nullptr;
  uint32_t now_ = 5000;
  int steps_ = 0;
  int cancel_at = 0;
  HostCallbacks saved_{};
  std::function<DWORD()> previous_clock_;
};

TEST_F(ExplodeCancelTest, ACancelAtAnyStepOfAGroupLeavesTheGroupAndNoRecord) {
  constexpr int kMembers = 60;
  // Each member is one step, so the values 1 to 60 cancel at every member in turn, the last
  // included.
  for (int at = 1; at <= kMembers; ++at) {
    SCOPED_TRACE(at);
    GraphicRecord* group = LineGroup(kMembers, 0);
    Select({group});
    const std::string before = State();
    steps_ = 0;
    cancel_at = at;
    ASSERT_EQ(Explode(), 0);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(Normal(group));
    EXPECT_EQ(UndoName(), "");
    EXPECT_EQ(GraphicCount(root_, 0, 1), 1);
    GraphicSetNormal(group, 0);  // out of the next round's way
    GraphicSetSelected(group, 0);
  }
}

TEST_F(ExplodeCancelTest, ACancelInARunKeepsTheGraphicsExplodedBeforeInTheSharedRecord) {
  constexpr int kMembers = 30;
  GraphicRecord* first = LineGroup(kMembers, 0);
  GraphicRecord* second = LineGroup(kMembers, 100);
  Select({first, second});
  const std::string before = State();
  // The groups are not rebuilt between rounds. Each round must therefore end in the starting
  // state, by the cancel itself in steps 1 to 30 and by the undo below in steps 31 to 60.
  for (int at = 1; at <= 2 * kMembers; ++at) {
    SCOPED_TRACE(at);
    steps_ = 0;
    cancel_at = at;
    ASSERT_EQ(Explode(), 0);
    EXPECT_TRUE(Normal(second));
    if (at <= kMembers) {
      // Cancelled in the first group: nothing changed, no record.
      EXPECT_EQ(State(), before);
      EXPECT_EQ(UndoName(), "");
      continue;
    }
    // The first group exploded, the second intact and still selected.
    EXPECT_FALSE(Normal(first));
    // The 30 lines of the first group and the second group itself make 31.
    EXPECT_EQ(GraphicCount(root_, 0, 1), kMembers + 1);
    EXPECT_EQ(UndoName(), "Explode (Ungroup to graphics)");
    ASSERT_TRUE(UndoEngineUndo(drawing_));
    EXPECT_EQ(State(), before);
    EXPECT_EQ(UndoName(), "");
  }
}

}  // namespace
}  // namespace cmdlib_test
