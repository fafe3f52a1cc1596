// The selection script functions: selectable graphics only, walking the
// selection, clearing it (with the dimensions it held), everything and the
// construction graphics, transformations as copies in one record each,
// send to back and bring to front, and the query road with the query
// library and without it.
#include "apisel.h"
#include "selection_fixture.h"

namespace cmdlib_test {
namespace {

using SelectTest = SelectionTest;

// Marks every vertex of `dim` with flag 0x40, the attach-point flag, and then links each subject
// to it. A test that wants a free vertex, such as a text position, has to clear the flag
// afterwards. Returning `dim` lets a call wrap the Poly that makes it.
GraphicRecord* Associate(DrawingRecord* d, GraphicRecord* dim, std::initializer_list<GraphicRecord*> subjects) {
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(dim, &it, 0, -1); v; v = GraphicVertexNext(dim, &it, 0, -1))
    prVertexSetFlags(v, VertexGetFlags(v) | 0x40);
  for (GraphicRecord* s : subjects) LinkNew(d, s, dim);
  return dim;
}

// The associates of the selection moved by (1, 1) in one undo record.
void MoveAssociatesByOne(DrawingRecord* d, Viewport* view) {
  VertexRecord* by = VertexNewEx(1, 1, 0);
  Matrix* m = MatrixOffsetEx(nullptr, by);
  // DrawingTransformTheAssociates is called directly here, not through a script function, so the
  // helper opens and ends the undo record itself. The tests can then take the whole move back with
  // a single UndoEngineUndo.
  cmdlib::StartUndo(d, 38087);
  EXPECT_EQ(DrawingTransformTheAssociates(d, m, view, 0), 1);
  UndoEngineEndRecord(d);
  MatrixDispose(&m);
  VertexDispose(&by);
}

// Both ends are given to the search, so a non-zero answer means that this very pair is linked, not
// merely that one of the two has some link. The cursor must start at 0.
bool Linked(DrawingRecord* d, GraphicRecord* subject, GraphicRecord* associate) {
  uintptr_t it = 0;
  return LinkGetFirst(d, &it, subject, associate) != 0;
}

TEST_F(SelectTest, SelectAllTakesSelectableGraphicsOnlyAndTheWalkFollows) {
  const uint16_t hidden = LayerNew(drawing_, "Hidden", 0, 0, 0, 0, 0, 0);
  GraphicRecord* a = Poly({{0, 0}, {1, 0}});
  GraphicRecord* off = Poly({{0, 1}, {1, 1}});
  GraphicRecord* c = Poly({{0, 2}, {1, 2}});
  // The layer is made with 0 where the Walls layer of the compiled query test passes 1, and being
  // on it is what keeps `off` out of the selection.
  GraphicSetLayer(off, static_cast<int16_t>(hidden));
  // One graphic is selected beforehand, so the count going from 1 to 2 shows that select all adds
  // to a selection and does not count `c` twice.
  Select({c});
  EXPECT_EQ(QVWSelectionCount(), 1);
  ASSERT_EQ(QVWSelectAll(), 0);
  EXPECT_TRUE(GraphicGetSelected(a));
  EXPECT_FALSE(GraphicGetSelected(off));
  EXPECT_EQ(QVWSelectAll(), E_FAIL);  // nothing left to select
  // Having nothing to do returns E_FAIL but leaves the error record clear, so a caller can tell it
  // from a real failure.
  EXPECT_GE(cmdlib::GlobalError().result, 0);
  EXPECT_EQ(QVWSelectionCount(), 2);
  EXPECT_EQ(QVWSelectionAt(0), HandleFromGraphic(a));
  EXPECT_EQ(QVWSelectionAt(1), HandleFromGraphic(c));
  // With two graphics selected the valid indexes are 0 and 1; -1 and 2 are the nearest values
  // outside on either side.
  for (int32_t bad : {-1, 2}) {
    EXPECT_EQ(QVWSelectionAt(bad), 0u);
    EXPECT_EQ(cmdlib::GlobalError().category, 10);
    EXPECT_EQ(cmdlib::GlobalError().message_id, 6);
  }
  ASSERT_EQ(QVWDeselectAll(), 0);
  EXPECT_EQ(QVWSelectionCount(), 0);
  EXPECT_EQ(QVWDeselectAll(), E_FAIL);
  EXPECT_EQ(UndoName(), "");  // selection changes are not undo steps

  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWSelectionCount(), 0);
  // A count of 0 is also the answer for an empty selection, so the message id is what tells the
  // missing drawing apart.
  EXPECT_EQ(cmdlib::GlobalError().message_id, 1);
  AppSetActiveDrawing(host_->app, drawing_);
}

TEST_F(SelectTest, ClearingTheSelectionHidesTheDimensionsOnlyItHeld) {
  GraphicRecord* line = Poly({{0, 0}, {4, 0}});
  GraphicRecord* other = Poly({{0, 5}, {4, 5}});
  // `only` hangs on the selected line alone, while `shared` also hangs on `other`. Clearing the
  // line must therefore hide the first dimension, and leave the second in place with just its link
  // to the line removed.
  GraphicRecord* only = Associate(drawing_, Poly({{0, 0}, {4, 0}, {4, -1}}), {line});
  GraphicRecord* shared = Associate(drawing_, Poly({{0, 0}, {0, 5}}), {line, other});
  Select({line});
  const std::string before = State();
  ASSERT_EQ(QVWClearSelection(), 0);
  EXPECT_EQ(UndoName(), "Clear Selection");
  EXPECT_FALSE(Normal(line));
  EXPECT_FALSE(Normal(only));
  EXPECT_TRUE(Normal(shared));
  EXPECT_FALSE(Linked(drawing_, line, shared));
  EXPECT_TRUE(Linked(drawing_, other, shared));
  ExpectUndoRedo(before, State());
  // The links are part of the same undo record as the hidden graphics: one undo brings back the
  // line's link to `shared` as well as the one to `only`.
  ASSERT_TRUE(UndoEngineUndo(drawing_));
  EXPECT_TRUE(Linked(drawing_, line, shared));
  EXPECT_TRUE(Linked(drawing_, line, only));
  // Nothing selected: no record.
  GraphicSetSelected(line, 0);
  EXPECT_EQ(QVWClearSelection(), E_FAIL);
  // The undo above emptied the undo side, so an empty name here proves that the failed call added
  // no record.
  EXPECT_EQ(UndoName(), "");
}

TEST_F(SelectTest, ClearAllTakesConstructionsTooAndClearAllConstructionsOnlyThem) {
  GraphicRecord* a = Poly({{0, 0}, {1, 0}});
  ASSERT_NE(QVWConstructionHorizontalLine(0, 3, 0), 0u);
  // The new construction line is the last child of the drawing. The flag check after it makes sure
  // that the right graphic was picked up before the clearing starts.
  GraphicRecord* construction = Children().back();
  ASSERT_NE(prGraphicGetFlags(construction) & GRAPHIC_UNLIMITED, 0u);
  const std::string before = State();
  ASSERT_EQ(QVWClearAllConstructions(), 0);
  EXPECT_EQ(UndoName(), "Clear All Constructions");
  EXPECT_TRUE(Normal(a));
  EXPECT_FALSE(Normal(construction));
  EXPECT_EQ(QVWClearAllConstructions(), E_FAIL);
  ExpectUndoRedo(before, State());
  // Brings the construction line back, so that Clear All has both an ordinary graphic and a
  // construction to remove.
  ASSERT_TRUE(UndoEngineUndo(drawing_));
  ASSERT_EQ(QVWClearAll(), 0);
  EXPECT_EQ(UndoName(), "Clear All");
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(QVWClearAll(), E_FAIL);
  ASSERT_TRUE(UndoEngineUndo(drawing_));
  EXPECT_EQ(State(), before);
}

TEST_F(SelectTest, TransformationsReplaceTheSelectionByCopiesInOneRecord) {
  const struct {
    const char* name;
    std::function<HRESULT()> run;
    Point first_vertex;
  } cases[] = {
      {"Move Selection", [] { return QVWSelectionMove(10, 20, 0); }, {11, 21, 0}},
      {"Scale Selection", [] { return QVWSelectionScale(2, 3, 1, 0, 0, 0); }, {2, 3, 0}},
      {"Rotate Selection",
       [] {
         BSTR axis = qv::ole::AnsiBstr("z");
         const HRESULT r = QVWSelectionRotate(axis, kPi / 2, 0, 0, 0);
         SysFreeString(axis);
         return r;
       },
       {-1, 1, 0}},
  };
  // The expected points follow the first vertex of `a`, (1, 1): moved by (10, 20) it is (11, 21),
  // scaled by 2 and 3 about the origin (2, 3), and turned a quarter about z (-1, 1).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the fixture so that every row starts with an empty drawing and undo ring. Graphic
    // pointers from the previous row are dead after this. The pair stays balanced because the test
    // framework tears down the last SetUp.
    TearDown();
    SetUp();
    GraphicRecord* a = Poly({{1, 1}, {2, 1}});
    GraphicRecord* b = Poly({{1, 2}, {2, 2}});
    Select({a, b});
    const std::string before = State();
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(UndoName(), c.name);
    EXPECT_EQ(QVWSelectionCount(), 0);
    EXPECT_FALSE(Normal(a));
    const std::vector<GraphicRecord*> out = Children();
    // The originals are still held for undo but no longer count as children, so two copies are all
    // that is found.
    ASSERT_EQ(out.size(), 2u);
    const Point p = Vertices(out[0])[0];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.first_vertex[i], 1e-9);
    ExpectUndoRedo(before, State());
    ASSERT_TRUE(UndoEngineUndo(drawing_));
    EXPECT_TRUE(Normal(a));
    EXPECT_TRUE(GraphicGetSelected(a));
    // Nothing selected: (2, 27), nothing recorded.
    GraphicSetSelected(a, 0);
    GraphicSetSelected(b, 0);
    EXPECT_EQ(c.run(), E_FAIL);
    EXPECT_EQ(cmdlib::GlobalError().category, 2);
    EXPECT_EQ(cmdlib::GlobalError().message_id, 27);
  }
}

TEST_F(SelectTest, ARotationNeedsAnAxisLetter) {
  GraphicRecord* a = Poly({{1, 1}, {2, 1}});
  Select({a});
  const std::string before = State();
  // The first character decides: "1x" is refused although an x follows, while "Y axis" further
  // down is accepted for its Y.
  for (const char* axis : {static_cast<const char*>(nullptr), "", "W", "1x"}) {
    SCOPED_TRACE(axis ? axis : "null");
    BSTR b = axis ? qv::ole::AnsiBstr(axis) : nullptr;
    EXPECT_EQ(QVWSelectionRotate(b, 1, 0, 0, 0), E_FAIL);
    SysFreeString(b);
    EXPECT_EQ(cmdlib::GlobalError().category, 10);
    EXPECT_EQ(cmdlib::GlobalError().message_id, 6);
    EXPECT_EQ(State(), before);
  }
  BSTR y = qv::ole::AnsiBstr("Y axis");
  EXPECT_EQ(QVWSelectionRotate(y, 1, 0, 0, 0), 0);
  SysFreeString(y);
}

TEST_F(SelectTest, SendToBackAndBringToFrontKeepTheSelectionsOrder) {
  GraphicRecord* x = Poly({{0, 0}, {1, 0}});
  GraphicRecord* a = Poly({{0, 1}, {1, 1}});
  GraphicRecord* y = Poly({{0, 2}, {1, 2}});
  GraphicRecord* b = Poly({{0, 3}, {1, 3}});
  Select({a, b});
  const std::string before = State();
  ASSERT_EQ(QVWSendtoBack(), 0);
  EXPECT_EQ(UndoName(), "Send to Back");
  std::vector<GraphicRecord*> out = Children();
  ASSERT_EQ(out.size(), 4u);
  // The moved graphics are copies, so they are recognised by their y coordinate (1 for `a`, 3 for
  // `b`), whereas `x` and `y` keep their pointers. The order x a y b has become a b x y.
  EXPECT_EQ(Vertices(out[0])[0][1], 1);
  EXPECT_EQ(Vertices(out[1])[0][1], 3);
  EXPECT_EQ(out[2], x);
  EXPECT_EQ(out[3], y);
  EXPECT_TRUE(GraphicGetSelected(out[0]) && GraphicGetSelected(out[1]));
  ExpectUndoRedo(before, State());
  // Restores the order x a y b and the selection, which Bring to Front needs to arrive at x y a b.
  ASSERT_TRUE(UndoEngineUndo(drawing_));
  ASSERT_EQ(QVWBringtoFront(), 0);
  EXPECT_EQ(UndoName(), "Bring to Front");
  out = Children();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], x);
  EXPECT_EQ(out[1], y);
  EXPECT_EQ(Vertices(out[2])[0][1], 1);
  EXPECT_EQ(Vertices(out[3])[0][1], 3);
  EXPECT_TRUE(GraphicGetSelected(out[2]) && GraphicGetSelected(out[3]));
  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWSendtoBack(), E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().category, 10);
  AppSetActiveDrawing(host_->app, drawing_);
}

TEST_F(SelectTest, AQuerySelectsThroughTheQueryLibraryAndFailsWithoutIt) {
  GraphicRecord* line = Poly({{0, 0}, {1, 0}});
  GraphicRecord* text = GraphicFromHandle(QVWText(0, 5, 0, Text("T").b, 2, 0));
  ASSERT_NE(text, nullptr);
  Select({line});
  EXPECT_EQ(QVWSelectByQuery(Text("kind text").b), HandleFromGraphic(text));
  EXPECT_TRUE(GraphicGetSelected(text));
  EXPECT_FALSE(GraphicGetSelected(line));
  // The query sees the selection as it was before the call: the text matches as selected, the line
  // as a polyline. The handle returned is the line's, the first of the two in drawing order.
  EXPECT_EQ(QVWSelectByQuery(Text("kind polyline or selected").b), HandleFromGraphic(line));
  EXPECT_EQ(QVWSelectionCount(), 2);
  // A malformed query changes nothing.
  EXPECT_EQ(QVWSelectByQuery(Text("kind (").b), HandleFromGraphic(line));
  EXPECT_EQ(QVWSelectionCount(), 2);
  // Both graphics are selected at this point, so nothing matches; the old selection is dropped and
  // the answer is 0.
  EXPECT_EQ(QVWSelectByQuery(Text("not selected").b), 0u);
  EXPECT_EQ(QVWSelectionCount(), 0);
  // The last record is still the one that made the text, so selecting by query leaves no undo
  // step.
  EXPECT_EQ(UndoName(), "Text");

  cmdlib::SetQueryLibraryName("nosuchquerylibrary.dll");
  EXPECT_EQ(QVWSelectByQuery(Text("selected").b), 0u);
  EXPECT_EQ(cmdlib::GlobalError().category, 1);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 5);
  // Null goes back to the default library. The name outlives a single call, so without this reset
  // the queries below would fail too.
  cmdlib::SetQueryLibraryName(nullptr);
  EXPECT_EQ(QVWSelectByQuery(Text("kind polyline").b), HandleFromGraphic(line));
  // Without a drawing the query reports (1, 5).
  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWSelectByQuery(Text("selected").b), 0u);
  EXPECT_EQ(cmdlib::GlobalError().category, 1);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 5);
  AppSetActiveDrawing(host_->app, drawing_);
}

// The compiled queries of the automation road.
TEST_F(SelectTest, CompiledQueriesLiveBehindHandles) {
  HMODULE qvdb = LoadLibrary("QVDB.DLL");
  ASSERT_NE(qvdb, nullptr);
  using Compile = HRESULT (*)(const OLECHAR*, uint32_t*);
  using Eval = int32_t (*)(uint32_t, GraphicRecord*);
  using Destroy = int32_t (*)(uint32_t);
  auto compile = reinterpret_cast<Compile>(GetProcAddress(qvdb, "SDKCompileQuery"));
  auto eval = reinterpret_cast<Eval>(GetProcAddress(qvdb, "SDKEvalQuery"));
  auto destroy = reinterpret_cast<Destroy>(GetProcAddress(qvdb, "SDKDestroyQuery"));
  ASSERT_TRUE(compile && eval && destroy);
  GraphicRecord* line = Poly({{0, 0}, {1, 0}});
  const uint16_t walls = LayerNew(drawing_, "Walls", 1, 0, 0, 0, 0, 0);
  GraphicSetLayer(line, static_cast<int16_t>(walls));
  // `bad` starts at 7 so that the later check for 0 proves that a failed compile writes the
  // handle.
  uint32_t h1 = 0, h2 = 0, bad = 7;
  ASSERT_EQ(compile(u"kind polyline and layer Walls", &h1), S_OK);
  ASSERT_EQ(compile(u"selected", &h2), S_OK);
  EXPECT_NE(h1, h2);
  // Eval answers 0 for a match and non-zero otherwise: the line is a polyline on Walls, but it is
  // not selected.
  EXPECT_EQ(eval(h1, line), 0);
  EXPECT_NE(eval(h2, line), 0);
  EXPECT_LT(compile(u"layer", &bad), 0);
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(destroy(h1), 0);
  EXPECT_NE(eval(h1, line), 0);  // gone
  // A dead handle and a plain mismatch both give non-zero from eval, so the second destroy is what
  // confirms that the handle is gone.
  EXPECT_NE(destroy(h1), 0);
  EXPECT_EQ(destroy(h2), 0);
  FreeLibrary(qvdb);
}

TEST_F(SelectTest, AssociatesFollowTheirSubjectsOrLetGo) {
  GraphicRecord* left = Poly({{0, 0}, {0, 2}});
  GraphicRecord* right = Poly({{4, 0}, {4, 2}});
  GraphicRecord* far = Poly({{9, 9}, {9, 8}});
  // Both subjects selected: the whole dimension moves.
  GraphicRecord* whole = Associate(drawing_, Poly({{0, 0}, {4, 0}, {2, -3}}), {left, right});
  // Its text position is no attach point, and moves all the same.
  VertexRecord* label = GraphicVertexAt(whole, 2);
  prVertexSetFlags(label, VertexGetFlags(label) & ~0x40u);
  // One subject selected: only its attach point moves.
  GraphicRecord* half = Associate(drawing_, Poly({{0, 2}, {9, 9}}), {left, far});
  // Attach points on no selected graphic: the links to them go.
  GraphicRecord* none = Associate(drawing_, Poly({{5, 5}, {6, 6}}), {left});
  Select({left, right});
  // Select does not mark the dimensions, so the test sets the flag that makes them candidates for
  // the transformation.
  for (GraphicRecord* g : {whole, half, none}) GraphicSetSelectedByAssoc(g, 1);
  MoveAssociatesByOne(drawing_, host_->view);
  EXPECT_FALSE(Normal(whole));
  EXPECT_FALSE(Normal(half));
  EXPECT_TRUE(Normal(none));
  EXPECT_FALSE(Linked(drawing_, left, none));
  EXPECT_EQ(prGraphicGetFlags(none) & GRAPHIC_SELECTED_BY_ASSOC, 0u);
  // The copies, each after its original.
  std::vector<GraphicRecord*> out = Children();
  // Three subjects, two copies and `none`. The subjects stay where they are, since this call
  // transforms the associates alone.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(Vertices(out[3]), (std::vector<Point>{{1, 1, 0}, {5, 1, 0}, {3, -2, 0}}));
  // The vertex at (0, 2) lies on `left` and moves to (1, 3); the one at (9, 9) lies on `far`,
  // which is not selected, and stays.
  EXPECT_EQ(Vertices(out[4]), (std::vector<Point>{{1, 3, 0}, {9, 9, 0}}));
  EXPECT_TRUE(UndoEngineUndo(drawing_));
  EXPECT_TRUE(Normal(whole));
  EXPECT_TRUE(Linked(drawing_, left, none));
}

}  // namespace
}  // namespace cmdlib_test

namespace cmdlib_test {
namespace {

// A linear dimension whose first measured point lies on the one selected
// subject: that point and the direction vertex move, the other point stays.
TEST_F(SelectTest, ALinearDimensionsDirectionFollowsItsFirstMeasuredPoint) {
  const int32_t linear = RegenMethodFromName(host_->app, "QVW25DimLin");
  if (!linear) GTEST_SKIP() << "the linear dimension kind is not installed";
  GraphicRecord* left = Poly({{0, 0}, {0, 2}});
  GraphicRecord* right = Poly({{9, 0}, {9, 2}});
  GraphicRecord* dim = Poly({{0, -1}, {0, 0}, {9, 0}});
  uintptr_t it = 0;
  // Of the three vertices, (0, 0) and (9, 0) become attach points; the direction vertex at (0, -1)
  // is left unmarked, so its move cannot come from being attached.
  for (VertexRecord* v = GraphicVertexFirst(dim, &it, 0, -1); v; v = GraphicVertexNext(dim, &it, 0, -1))
    if (VertexGetY(v) == 0) prVertexSetFlags(v, VertexGetFlags(v) | 0x40);
  LinkNew(drawing_, left, dim);
  LinkNew(drawing_, right, dim);
  GraphicSetRegenMethod(dim, linear);
  Select({left});
  GraphicSetSelectedByAssoc(dim, 1);
  MoveAssociatesByOne(drawing_, host_->view);
  EXPECT_FALSE(Normal(dim));
  const std::vector<GraphicRecord*> out = Children();
  ASSERT_EQ(out.size(), 3u);
  const std::vector<Point> v = Vertices(out[2]);
  // A lower bound, as the checks concern the first three vertices and the copy may hold more.
  ASSERT_GE(v.size(), 3u);
  // The direction vertex goes from (0, -1) to (1, 0) along with the measured point, from (0, 0) to
  // (1, 1). The point at (9, 0) is attached to `right`, which is not selected.
  EXPECT_EQ(v[0], (Point{1, 0, 0}));
  EXPECT_EQ(v[1], (Point{1, 1, 0}));
  EXPECT_EQ(v[2], (Point{9, 0, 0}));
}

}  // namespace
}  // namespace cmdlib_test
