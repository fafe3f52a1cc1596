// The frame's selection utilities: the read-only check, the one graphic
// node editing can take, selecting all that is selectable, removing a
// graphic's links with undo items, deleting the selection with the
// associates that depend on it, and the switches they read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection.h"
#include "toolhost.h"
#include "utilities.h"
#include "win/answers.h"
#include "win/ui.h"

namespace tooltest {
namespace {

using namespace qv::tools;

class SelectionTest : public testing::Test {
 protected:
  void SetUp() override { qv::win::ClearRecorded(); }
  qv::toolhost::ToolHost host;
  GraphicRecord* Add(int32_t kind = GRAPHIC_KIND_VERTEX, uint32_t vertex_flags = VERTEX_FLAGS_DEFAULT) {
    GraphicRecord* g = GraphicNewEx(host.app, -1, kind, nullptr, 0);
    VertexRecord* v = VertexNewEx(1, 2, 0);
    prVertexSetFlags(v, vertex_flags);
    GraphicVertexAdd(g, v);
    VertexSet(v, 5, 2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    GraphicAdd(host.root, g);
    GraphicSetTreeIDs(g, host.drawing);
    return g;
  }
  std::string Links() {
    std::string s;
    uintptr_t it = 0;
    for (uint16_t k = LinkGetFirst(host.drawing, &it, nullptr, nullptr); k; k = LinkGetNext(host.drawing, &it, nullptr, nullptr))
      s += std::to_string(LinkGetSubjectID(host.drawing, k)) + ">" + std::to_string(LinkGetAssociateID(host.drawing, k)) + " ";
    return s;
  }
  // A linear dimension: the dimension-line point, then two link points.
  GraphicRecord* Dimension(double x1, double y1, double x2, double y2, double line_y) {
    GraphicRecord* d = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    const double at[3][2] = {{x1, line_y}, {x1, y1}, {x2, y2}};
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
      VertexSet(v, at[i][0], at[i][1], 0);
      prVertexSetFlags(v, i ? (VERTEX_FLAGS_DEFAULT | VERTEX_HANDLE) & ~0xA0u : VERTEX_FLAGS_DEFAULT & ~0xE0u);
      GraphicVertexAdd(d, v);
    }
    VertexDispose(&v);
    GraphicSetRegenMethod(d, RegenMethodFromName(host.app, "QVW25DimLin"));
    GraphicAdd(host.root, d);
    GraphicSetTreeIDs(d, host.drawing);
    return d;
  }
  GraphicRecord* Line(double x1, double y1, double x2, double y2) {
    GraphicRecord* g = Add();
    VertexSet(GraphicVertexAt(g, 0), x1, y1, 0);
    VertexSet(GraphicVertexAt(g, 1), x2, y2, 0);
    return g;
  }
  static std::string Points(GraphicRecord* g) {
    std::string s;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      s += "(" + std::to_string(int(VertexGetX(v))) + "," + std::to_string(int(VertexGetY(v))) + ")";
    return s;
  }
  bool Linked(GraphicRecord* subject, GraphicRecord* associate) {
    uintptr_t it = 0;
    return LinkGetFirst(host.drawing, &it, subject, associate) != 0;
  }
  static bool Normal(GraphicRecord* g) { return (prGraphicGetFlags(g) & GRAPHIC_NORMAL) != 0; }
  static bool ByAssoc(GraphicRecord* g) { return (prGraphicGetFlags(g) & GRAPHIC_SELECTED_BY_ASSOC) != 0; }
  uint16_t Layer(const char* name, int visible, int frozen, int read_only) {
    return LayerNew(host.drawing, name, visible, frozen, read_only, 0, 0, 0);
  }
};

TEST_F(SelectionTest, ReadOnlyCheckPassesUnlimitedGraphicsOnlyForNormalWalks) {
  GraphicRecord* construction = Add();
  GraphicSetUnlimited(construction, 1);
  GraphicSetSelected(construction, 1);
  EXPECT_EQ(CheckSelectionChangeable(host.root, 1), 0);
  EXPECT_TRUE(qv::win::RecordedMessageBoxes().empty());
  host.answers().Push(IDOK);
  EXPECT_EQ(CheckSelectionChangeable(host.root, 4), 1);
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].text, kReadOnlySelectionText);
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].type & 0xF, static_cast<UINT>(MB_OK));
  ASSERT_EQ(qv::win::RecordedBeeps().size(), 1u);
  EXPECT_EQ(qv::win::RecordedBeeps()[0], static_cast<UINT>(MB_ICONEXCLAMATION));
  // A changeable selection passes; a graphic on a read-only layer stops both walks.
  GraphicSetUnlimited(construction, 0);
  EXPECT_EQ(CheckSelectionChangeable(host.root, 4), 0);
  GraphicSetLayer(construction, static_cast<int16_t>(Layer("locked", 1, 0, 1)));
  host.answers().Push(IDOK);
  EXPECT_EQ(CheckSelectionChangeable(host.root, 1), 1);
  EXPECT_EQ(host.answers().Pending(), 0u);
}

TEST_F(SelectionTest, SingleEditableGraphic) {
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr);
  GraphicRecord* line = Add();
  GraphicSetSelected(line, 1);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), line);
  GraphicRecord* other = Add();
  GraphicSetSelected(other, 1);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr);  // two selected
  GraphicSetSelected(other, 0);
  prGraphicSetFlags(line, prGraphicGetFlags(line) | GRAPHIC_NOT_CHANGEABLE);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr);
  GraphicSetSelected(line, 0);
  for (int32_t kind : {GRAPHIC_KIND_INSERT, GRAPHIC_KIND_OLE, GRAPHIC_KIND_VIEWPORT}) {
    GraphicRecord* g = Add(kind);
    GraphicSetSelected(g, 1);
    EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr) << kind;
    GraphicSetSelected(g, 0);
  }
  // Neither a frame vertex nor a regen kind that edits nodes.
  GraphicRecord* plain = Add(GRAPHIC_KIND_VERTEX, VERTEX_FLAGS_DEFAULT & ~VERTEX_FRAME);
  GraphicSetSelected(plain, 1);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), nullptr);
  GraphicSetSelected(plain, 0);
  GraphicSetSelected(other, 1);
  EXPECT_EQ(GetSingleEditableGraphic(host.drawing), other);
  EXPECT_EQ(GetSingleEditableGraphic(nullptr), nullptr);
}

TEST_F(SelectionTest, SelectAllSkipsWhatCannotBeSelected) {
  GraphicRecord* plain = Add();
  GraphicRecord* hidden = Add();
  GraphicSetLayer(hidden, static_cast<int16_t>(Layer("hidden", 0, 0, 0)));
  GraphicRecord* frozen = Add();
  GraphicSetLayer(frozen, static_cast<int16_t>(Layer("frozen", 1, 1, 0)));
  GraphicRecord* locked = Add();
  GraphicSetLayer(locked, static_cast<int16_t>(Layer("locked", 1, 0, 1)));
  GraphicRecord* unlimited = Add();
  GraphicSetUnlimited(unlimited, 1);
  GraphicRecord* already = Add();
  GraphicSetSelected(already, 1);
  EXPECT_EQ(SelectAllSelectable(host.drawing, host.view), 1);
  EXPECT_TRUE(GraphicGetSelected(plain));
  for (GraphicRecord* g : {hidden, frozen, locked, unlimited}) EXPECT_FALSE(GraphicGetSelected(g));
  EXPECT_TRUE(GraphicGetSelected(already));
  EXPECT_EQ(SelectAllSelectable(host.drawing, nullptr), 0);  // nothing left to change
  EXPECT_EQ(SelectAllSelectable(nullptr, nullptr), 0);
}

TEST_F(SelectionTest, DeleteGraphicLinksRecordsEachLinkForUndo) {
  GraphicRecord* subject = Add();
  GraphicRecord* middle = Add();
  GraphicRecord* associate = Add();
  GraphicRecord* bystander = Add();
  ASSERT_NE(LinkNew(host.drawing, middle, associate), 0);  // middle as subject
  ASSERT_NE(LinkNew(host.drawing, subject, middle), 0);    // middle as associate
  ASSERT_NE(LinkNew(host.drawing, subject, bystander), 0);
  UndoEngineStartRecord(host.drawing, "Delete");
  DeleteGraphicLinks(middle, host.drawing, host.drawing);
  UndoEngineEndRecord(host.drawing);
  const std::string ids = std::to_string(GraphicGetID(subject)) + ">" + std::to_string(GraphicGetID(bystander)) + " ";
  EXPECT_EQ(Links(), ids);
  // Undo brings both links back: one undo item each.
  ASSERT_EQ(UndoEngineUndo(host.drawing), 1);
  EXPECT_EQ(Links().size(), 3 * ids.size()) << Links();
}

TEST_F(SelectionTest, DeleteSelectionWithNothingSelectedLeavesNoRecord) {
  Add();
  DrawingSetModified(host.drawing, 0);
  char prompt[32];
  EXPECT_EQ(DeleteSelection(host.drawing, host.view, 12345), 0);
  EXPECT_EQ(UndoEngineUndoPrompt(host.drawing, prompt, sizeof prompt), 0);  // the empty record was dropped
  EXPECT_EQ(DrawingGetModified(host.drawing), 0);
  // The record was ended: the next one stands on its own.
  UndoEngineStartRecord(host.drawing, "Next");
  UndoEngineAddGraphic(host.drawing, Add());
  UndoEngineEndRecord(host.drawing);
  ASSERT_GT(UndoEngineUndoPrompt(host.drawing, prompt, sizeof prompt), 0);
  EXPECT_STREQ(prompt, "Next");
  EXPECT_EQ(DeleteSelection(nullptr, nullptr, 0), 0);
}

// Subject s (selected) with associates: alone depends on s only, shared on s
// and on t, chosen on s only but selected itself; t is not selected.
TEST_F(SelectionTest, DeleteSelectionTakesTheAssociatesThatDependOnItAlone) {
  GraphicRecord* s = Add();
  GraphicRecord* t = Add();
  GraphicRecord* alone = Add();
  GraphicRecord* shared = Add();
  GraphicRecord* chosen = Add();
  ASSERT_NE(LinkNew(host.drawing, s, alone), 0);
  ASSERT_NE(LinkNew(host.drawing, s, shared), 0);
  ASSERT_NE(LinkNew(host.drawing, t, shared), 0);
  ASSERT_NE(LinkNew(host.drawing, s, chosen), 0);
  for (GraphicRecord* g : {alone, shared, chosen}) GraphicSetSelectedByAssoc(g, 1);
  GraphicSetSelected(s, 1);
  GraphicSetSelected(chosen, 1);
  const std::string before = Links();
  DrawingSetModified(host.drawing, 0);
  ASSERT_EQ(DeleteSelection(host.drawing, host.view, 12345), 1);
  EXPECT_FALSE(Normal(s));
  EXPECT_FALSE(Normal(alone));
  EXPECT_FALSE(Normal(chosen));  // deleted as a selected graphic
  EXPECT_TRUE(Normal(shared));
  EXPECT_FALSE(ByAssoc(shared));
  EXPECT_TRUE(Normal(t));
  EXPECT_EQ(Links(), std::to_string(GraphicGetID(t)) + ">" + std::to_string(GraphicGetID(shared)) + " ");
  EXPECT_EQ(DrawingGetModified(host.drawing), 1);
  EXPECT_EQ(GraphicCount(host.root, 0, GRAPHIC_NORMAL), 2);
  // One undo step brings back the graphics and every link; redo deletes them again.
  ASSERT_EQ(UndoEngineUndo(host.drawing), 1);
  for (GraphicRecord* g : {s, t, alone, shared, chosen}) EXPECT_TRUE(Normal(g));
  EXPECT_EQ(Links().size(), before.size());
  ASSERT_EQ(UndoEngineRedo(host.drawing), 1);
  EXPECT_EQ(GraphicCount(host.root, 0, GRAPHIC_NORMAL), 2);
  EXPECT_EQ(Links(), std::to_string(GraphicGetID(t)) + ">" + std::to_string(GraphicGetID(shared)) + " ");
}

TEST_F(SelectionTest, DependentAssociatesOfChildrenAndSelectedAssociates) {
  GraphicRecord* group = Add();
  GraphicRecord* child = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* v = VertexNewEx(0, 0, 0);
  GraphicVertexAdd(child, v);
  GraphicVertexAdd(child, v);
  VertexDispose(&v);
  GraphicAdd(group, child);
  GraphicSetTreeIDs(group, host.drawing);
  GraphicRecord* of_child = Add();
  GraphicRecord* selected = Add();
  ASSERT_NE(LinkNew(host.drawing, child, of_child), 0);
  ASSERT_NE(LinkNew(host.drawing, group, selected), 0);
  GraphicSetSelected(selected, 1);
  GraphicSetSelectedByAssoc(selected, 1);
  const std::string before = Links();
  UndoEngineStartRecord(host.drawing, "Delete");
  DeleteDependentAssociates(group, host.drawing, nullptr, host.drawing);
  UndoEngineEndRecord(host.drawing);
  EXPECT_EQ(Links(), "");
  EXPECT_FALSE(Normal(of_child));  // found through the child that is a subject
  EXPECT_TRUE(Normal(selected));   // selected: it only loses its mark
  EXPECT_FALSE(ByAssoc(selected));
  EXPECT_TRUE(Normal(group));      // the subject itself is the caller's to delete
  ASSERT_EQ(UndoEngineUndo(host.drawing), 1);
  EXPECT_TRUE(Normal(of_child));
  EXPECT_EQ(Links().size(), before.size());
}

// The selection is line a; b is not selected.  whole has both link points
// on a, half one on a and one on b, loose is linked to a at points a does
// not hold.  The selection moves (copy 0) or is copied (copy 1) up by 5.
class AssociatedDimensionsTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    ASSERT_NE(RegenMethodFromName(host.app, "QVW25DimLin"), 0);
    a = Line(0, 0, 10, 0);
    b = Line(20, 0, 30, 0);
    whole = Dimension(0, 0, 10, 0, -3);
    half = Dimension(10, 0, 20, 0, -3);
    loose = Dimension(40, 0, 50, 0, -3);
    LinkCollectAllSubjects(host.drawing, whole);
    LinkCollectAllSubjects(host.drawing, half);
    ASSERT_NE(LinkNew(host.drawing, a, loose), 0);
    ASSERT_TRUE(Linked(a, whole) && Linked(a, half) && Linked(b, half));
    GraphicSetSelected(a, 1);
    ASSERT_TRUE(ByAssoc(whole) && ByAssoc(half) && ByAssoc(loose));
    VertexRecord* up = VertexNewEx(0, 5, 0);
    move = MatrixOffsetEx(nullptr, up);
    VertexDispose(&up);
    ids = {GraphicGetID(whole), GraphicGetID(half), GraphicGetID(loose)};
  }
  void TearDown() override { MatrixDispose(&move); }
  // loose out of the scene: no message.
  void DropLoose() {
    uintptr_t it = 0;
    ASSERT_EQ(LinkDelete(host.drawing, LinkGetFirst(host.drawing, &it, a, loose)), 1);
    ASSERT_FALSE(ByAssoc(loose));
  }
  GraphicRecord* Now(int i) { return DrawingGetGraphicFromID(host.drawing, ids[i]); }
  GraphicRecord *a = nullptr, *b = nullptr, *whole = nullptr, *half = nullptr, *loose = nullptr;
  Matrix* move = nullptr;
  std::vector<int32_t> ids;
};

TEST_F(AssociatedDimensionsTest, MovedSelectionTakesItsDimensionsAlong) {
  host.answers().Push(IDOK);
  UndoEngineStartRecord(host.drawing, "Move");
  ASSERT_EQ(UpdateAssociatedDimensions(host.drawing, move, host.view, 0), 1);
  UndoEngineEndRecord(host.drawing);
  // whole: replaced by a moved copy under its id; half: only the point on a
  // moved, and the dimension line with it.
  ASSERT_NE(Now(0), whole);
  EXPECT_FALSE(Normal(whole));
  EXPECT_EQ(Points(Now(0)), "(0,2)(0,5)(10,5)");
  ASSERT_NE(Now(1), half);
  EXPECT_FALSE(Normal(half));
  EXPECT_EQ(Points(Now(1)), "(10,2)(10,5)(20,0)");
  EXPECT_TRUE(Linked(a, Now(0)) && Linked(b, Now(1)));
  // loose: left in place, detached from a after the message.
  EXPECT_EQ(Now(2), loose);
  EXPECT_FALSE(Linked(a, loose));
  EXPECT_FALSE(ByAssoc(loose));
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(qv::win::RecordedMessageBoxes()[0].text, kLostDimensionsText);
  EXPECT_EQ(host.answers().Pending(), 0u);
  // One undo step brings all three back as they were.
  ASSERT_EQ(UndoEngineUndo(host.drawing), 1);
  EXPECT_EQ(Now(0), whole);
  EXPECT_EQ(Now(1), half);
  EXPECT_EQ(Points(whole), "(0,-3)(0,0)(10,0)");
  EXPECT_TRUE(Linked(a, loose));
}

TEST_F(AssociatedDimensionsTest, CopiedSelectionGetsCopiedDimensions) {
  // The caller's copy of a, already in place.
  GraphicRecord* a2 = GraphicCopyEx(a, move, 0, 5);
  ASSERT_NE(a2, nullptr);
  GraphicAdd(host.root, a2);
  GraphicSetTreeIDs(a2, host.drawing);
  host.answers().Push(IDOK);
  const int32_t before = GraphicCount(host.root, 0, GRAPHIC_NORMAL);
  UndoEngineStartRecord(host.drawing, "Copy");
  ASSERT_EQ(UpdateAssociatedDimensions(host.drawing, move, nullptr, 1), 1);
  UndoEngineEndRecord(host.drawing);
  EXPECT_EQ(GraphicCount(host.root, 0, GRAPHIC_NORMAL), before + 2);
  for (GraphicRecord* g : {whole, half, loose}) EXPECT_TRUE(Normal(g));
  EXPECT_EQ(Points(whole), "(0,-3)(0,0)(10,0)");
  // The copies come last in the root, the whole one first (found last, handled first).
  std::vector<GraphicRecord*> all;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(host.root, &it, 0, GRAPHIC_NORMAL); g; g = GraphicNext(host.root, &it, 0, GRAPHIC_NORMAL))
    all.push_back(g);
  ASSERT_GE(all.size(), 2u);
  GraphicRecord* half2 = all[all.size() - 2];
  GraphicRecord* whole2 = all[all.size() - 1];
  EXPECT_EQ(Points(whole2), "(0,2)(0,5)(10,5)");
  EXPECT_EQ(Points(half2), "(10,2)(10,5)(20,0)");
  EXPECT_TRUE(Linked(a2, whole2));  // the copies are linked where they now stand
  EXPECT_TRUE(Linked(a2, half2));
  EXPECT_TRUE(Linked(b, half2));
  EXPECT_TRUE(Linked(a, whole) && Linked(a, half));  // the originals keep theirs
  EXPECT_FALSE(Linked(a, loose));
}

// Each engine allocation in turn fails; when the operation answers 0, each
// dimension is either as it was (normal, where it was) or wholly moved, and
// undo brings back the drawing as it was.
TEST_F(AssociatedDimensionsTest, CopyThatCannotBeMadeLeavesTheDimensionAsItWas) {
  DropLoose();
  const char* const as_was[2] = {"(0,-3)(0,0)(10,0)", "(10,-3)(10,0)(20,0)"};
  const char* const moved[2] = {"(0,2)(0,5)(10,5)", "(10,2)(10,5)(20,0)"};
  int32_t failures = 0;
  for (int32_t n = 1; n <= 60; ++n) {
    SCOPED_TRACE(n);
    UndoEngineStartRecord(host.drawing, "Move");
    MODLXTestFailAllocation(n);
    const int32_t result = UpdateAssociatedDimensions(host.drawing, move, host.view, 0);
    MODLXTestFailAllocation(0);
    UndoEngineEndRecord(host.drawing);
    if (result == 0) {
      ++failures;
      for (int i = 0; i < 2; ++i) {
        GraphicRecord* g = Now(i);
        ASSERT_NE(g, nullptr) << i;
        EXPECT_TRUE(Normal(g));
        EXPECT_TRUE(Points(g) == as_was[i] || (g != (i ? half : whole) && Points(g) == moved[i])) << Points(g);
      }
      EXPECT_TRUE(Points(half) == as_was[1]);  // the old one keeps its points
    }
    UndoEngineUndo(host.drawing);  // none when nothing was recorded
    ASSERT_EQ(Now(0), whole);
    ASSERT_EQ(Now(1), half);
  }
  EXPECT_GT(failures, 0);
  EXPECT_TRUE(qv::win::RecordedMessageBoxes().empty());
}

// A dimension linked to the selection without any link point cannot follow
// it: it is detached after the message, as one whose points are elsewhere.
TEST_F(AssociatedDimensionsTest, DimensionWithoutLinkPointsIsDetached) {
  uintptr_t it = 0;
  ASSERT_EQ(LinkDelete(host.drawing, LinkGetFirst(host.drawing, &it, a, whole)), 1);
  for (int i = 1; i < 3; ++i) prVertexSetFlags(GraphicVertexAt(whole, i), VertexGetFlags(GraphicVertexAt(whole, i)) & ~VERTEX_HANDLE);
  ASSERT_NE(LinkNew(host.drawing, a, whole), 0);
  GraphicSetSelected(a, 0);
  GraphicSetSelected(a, 1);
  ASSERT_TRUE(ByAssoc(whole));
  DropLoose();
  host.answers().Push(IDOK);
  UndoEngineStartRecord(host.drawing, "Move");
  ASSERT_EQ(UpdateAssociatedDimensions(host.drawing, move, nullptr, 0), 1);
  UndoEngineEndRecord(host.drawing);
  EXPECT_EQ(Now(0), whole);
  EXPECT_EQ(Points(whole), "(0,-3)(0,0)(10,0)");
  EXPECT_FALSE(Linked(a, whole));
  EXPECT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
}

TEST_F(AssociatedDimensionsTest, SelectedDimensionMovesWithTheSelectionAndLeavesOtherSubjects) {
  GraphicSetSelected(half, 1);
  host.answers().Push(IDOK);
  UndoEngineStartRecord(host.drawing, "Move");
  ASSERT_EQ(UpdateAssociatedDimensions(host.drawing, move, nullptr, 0), 1);
  UndoEngineEndRecord(host.drawing);
  EXPECT_EQ(Now(1), half);  // moved by the caller with the selection
  EXPECT_TRUE(Linked(a, half));
  EXPECT_FALSE(Linked(b, half));
  EXPECT_EQ(UpdateAssociatedDimensions(nullptr, move, nullptr, 0), 0);
}

TEST_F(SelectionTest, OpenWindowAndGeometricExtentsSwitches) {
  EXPECT_EQ(IsOpenWindowMode(host.drawing), 0);
  EXPECT_EQ(SetOpenWindowMode(host.drawing, 1), 1);
  EXPECT_EQ(IsOpenWindowMode(host.drawing), 1);
  int32_t v = 0;
  TableGetIntVar(DrawingGetTable(host.drawing, kDrawingVariables), kVarOpenWindow, &v);
  EXPECT_EQ(v, 1);
  SetOpenWindowMode(host.drawing, 0);
  TableRecord* system = AppGetTable(host.app, kSystemVariables);
  int32_t old = 0;
  TableGetIntVar(system, kVarGeometricExtents, &old);
  TableSetIntVar(system, kVarGeometricExtents, 1);
  EXPECT_EQ(IsGeometricExtentsOn(host.app), 1);
  TableSetIntVar(system, kVarGeometricExtents, 0);
  EXPECT_EQ(IsGeometricExtentsOn(host.app), 0);
  TableSetIntVar(system, kVarGeometricExtents, old);
  EXPECT_EQ(IsOpenWindowMode(nullptr), 0);
  EXPECT_EQ(IsGeometricExtentsOn(nullptr), 0);
}

TEST_F(SelectionTest, AuxiliaryPenMadeOnceAndFoundByName) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  ASSERT_EQ(SetAuxiliaryPen(a, host.drawing), 1);
  const int16_t id = LineStyleGetID(LineStyleGetHandle(host.drawing), "$AUXILIARY");
  ASSERT_NE(id, 0);
  double dashes[8] = {};
  ASSERT_EQ(LineStyleGetPattern(LineStyleGetHandle(host.drawing), id, dashes), 2);
  EXPECT_DOUBLE_EQ(dashes[0], 0.05);
  EXPECT_DOUBLE_EQ(dashes[1], -0.05);
  ASSERT_EQ(SetAuxiliaryPen(b, host.drawing), 1);
  EXPECT_EQ(GraphicGetPenStyle(a), id);
  EXPECT_EQ(GraphicGetPenStyle(b), id);
  EXPECT_EQ(GraphicGetScaleSystem(a), 2);
  EXPECT_EQ(SetAuxiliaryPen(nullptr, host.drawing), 0);
}

}  // namespace
}  // namespace tooltest
