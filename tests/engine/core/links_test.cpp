// Links: the table and the link flags, the iteration rules, selection by
// association and the undo engine's link items against the real table,
// arcs' links, the collection of subjects, relinking, and a dimension that
// follows a stretched line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "copy_fixture.h"
#include "core/links.h"
#include "core/seams.h"
#include "modlx40.h"

namespace {

using copytest::DrawingFixture;
using namespace qv::engine;

// Checks how subject graphics and their associates are tied together in a drawing's link table,
// and what follows when either side is selected, deleted, moved or replaced. The tests put
// graphics under the fixture's root, link them directly or by collecting the subjects at a
// dimension's attach points, then read back the table count, the flags and the iteration results.
// Changes meant to be undone together are made between the start and the end of one undo record.
class LinkTest : public DrawingFixture {
 protected:
  // The graphic joins the root at once, so it is part of the drawing; a test that must hold one
  // back calls NewVertexGraphic itself.
  GraphicRecord* Line(double x1, double y1, double x2, double y2) {
    GraphicRecord* g = NewVertexGraphic({{x1, y1}, {x2, y2}});
    GraphicAdd(root_, g);
    return g;
  }
  // One link is one entry, so the count shows whether a repeated link was refused or a stale one
  // dropped.
  int32_t Entries() { return TableCount(static_cast<TableRecord*>(drawing_->link_table)); }
  // A fixture kind with the name of a regen method of the application.
  int32_t RegisterKind(const char* name) {
    // The record's address becomes the entry's integer value; the entry id that comes back is the
    // kind that Dimension passes to GraphicSetRegenMethod.
    RegenMethodRecord* r = regen::NewRecord(REGEN_KIND_LIBRARY, name, 0);
    return TableEntryNew(regen::MethodsTable(app_), name, reinterpret_cast<intptr_t>(r));
  }
  // A linear dimension: the dimension-line point, then its two attach points.
  GraphicRecord* Dimension(int32_t kind, double x1, double y1, double x2, double y2, double line_y) {
    // With (0, 0), (10, 0) and line_y -3 the vertices are (0, -3), (0, 0) and (10, 0). The order
    // matters, since the flags below are given by position.
    GraphicRecord* d = NewVertexGraphic({{x1, line_y}, {x1, y1}, {x2, y2}});
    GraphicSetRegenMethod(d, kind);
    VertexRecord* v = d->first_vertex->next;
    // Of the three bits in 0xE0 the two attach points keep only 0x40, while the first vertex ends
    // with none of them.
    for (int i = 0; i < 2; ++i, v = v->next) prVertexSetFlags(v, (v->flags | 0x40) & ~0xA0u);
    prVertexSetFlags(d->first_vertex, d->first_vertex->flags & ~0xE0u);
    GraphicAdd(root_, d);
    return d;
  }
  // As a member it lives from before SetUp until after TearDown, so the seams are put back even
  // when an ASSERT leaves the test body early.
  EngineSeamsGuard guard_;
};

TEST_F(LinkTest, ANewDrawingHasItsTableAndTheSlotsAreFilled) {
  ASSERT_NE(drawing_->link_table, nullptr);
  char name[64] = "";
  TableGetName(static_cast<TableRecord*>(drawing_->link_table), name, sizeof name);
  EXPECT_NE(std::string(name).find("_Links_"), std::string::npos);
  EXPECT_NE(LinkSeams().for_each_associate, nullptr);
  EXPECT_NE(GetArcLinkSeams().make, nullptr);
}

TEST_F(LinkTest, APairIsLinkedOnceAndNamedByTheSubjectsId) {
  GraphicRecord* s = Line(0, 0, 1, 0);
  GraphicRecord* a = Line(0, 1, 1, 1);
  // The id is set before the link is made because the entry's name comes from it: 0x12AB gives
  // eight upper-case hex digits, "000012AB".
  GraphicSetID(s, 0x12AB);
  const uint16_t l = LinkNew(drawing_, s, a);
  ASSERT_NE(l, 0);
  // Linking the same pair again hands back the existing id and adds no entry; 0 is the answer when
  // no link can be made, as with the null associate below.
  EXPECT_EQ(LinkNew(drawing_, s, a), l);
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(LinkGetSubjectID(drawing_, l), 0x12AB);
  EXPECT_EQ(LinkGetAssociateID(drawing_, l), GraphicGetID(a));
  char name[16] = "";
  TableEntryGetName(static_cast<TableRecord*>(drawing_->link_table), l, name, sizeof name);
  EXPECT_STREQ(name, "000012AB");
  EXPECT_TRUE(prGraphicGetFlags(s) & GRAPHIC_LINK_SUBJECT);
  EXPECT_TRUE(prGraphicGetFlags(a) & GRAPHIC_LINK_ASSOCIATE);
  EXPECT_EQ(LinkNew(drawing_, s, nullptr), 0);
  EXPECT_EQ(DrawingGetGraphicFromID(drawing_, 0x12AB), s);
}

TEST_F(LinkTest, DeletingTheOnlyLinkClearsTheFlagsThatNoOtherLinkHolds) {
  GraphicRecord* s1 = Line(0, 0, 1, 0);
  GraphicRecord* s2 = Line(0, 2, 1, 2);
  GraphicRecord* a = Line(0, 1, 1, 1);
  // Here a has two subjects but s1 has one associate, so deleting l1 must clear the flag of s1 and
  // leave that of a, which the link from s2 still needs.
  const uint16_t l1 = LinkNew(drawing_, s1, a);
  LinkNew(drawing_, s2, a);
  EXPECT_EQ(LinkDelete(drawing_, l1), 1);
  EXPECT_FALSE(prGraphicGetFlags(s1) & GRAPHIC_LINK_SUBJECT);
  EXPECT_TRUE(prGraphicGetFlags(a) & GRAPHIC_LINK_ASSOCIATE);
  EXPECT_TRUE(prGraphicGetFlags(s2) & GRAPHIC_LINK_SUBJECT);
  EXPECT_EQ(Entries(), 1);
}

TEST_F(LinkTest, TheIterationRules) {
  GraphicRecord* s1 = Line(0, 0, 1, 0);
  GraphicRecord* s2 = Line(0, 2, 1, 2);
  GraphicRecord* a = Line(0, 1, 1, 1);
  GraphicRecord* b = Line(0, 3, 1, 3);
  // The links are made in mixed order so that the results show the order of the walk: s1b comes
  // before s2b for b, and s2a before s1a for a.
  const uint16_t s1b = LinkNew(drawing_, s1, b);
  const uint16_t s2a = LinkNew(drawing_, s2, a);
  const uint16_t s1a = LinkNew(drawing_, s1, a);
  const uint16_t s2b = LinkNew(drawing_, s2, b);
  uintptr_t it = 0;
  // Both given: only the link between the two; the next ones go over every
  // link of the associate.
  EXPECT_EQ(LinkGetFirst(drawing_, &it, s1, b), s1b);
  // The next link has another subject than s1, so a caller that wants just the pair must stop
  // after LinkGetFirst.
  EXPECT_EQ(LinkGetNext(drawing_, &it, s1, b), s2b);
  EXPECT_EQ(LinkGetNext(drawing_, &it, s1, b), 0);
  EXPECT_EQ(LinkGetFirst(drawing_, &it, s2, a), s2a);
  EXPECT_EQ(LinkGetNext(drawing_, &it, s2, a), s1a);
  // The subject only: the links of that name.
  EXPECT_EQ(LinkGetFirst(drawing_, &it, s1, nullptr), s1b);
  EXPECT_EQ(LinkGetNext(drawing_, &it, s1, nullptr), s1a);
  EXPECT_EQ(LinkGetNext(drawing_, &it, s1, nullptr), 0);
  // Neither: every link.
  int n = 0;
  for (uint16_t l = LinkGetFirst(drawing_, &it, nullptr, nullptr); l; l = LinkGetNext(drawing_, &it, nullptr, nullptr))
    ++n;
  EXPECT_EQ(n, 4);
}

// The redraw lambda captures nothing and reaches the test's list through this pointer. It points
// to a local vector, so the test sets it back to null at its end.
std::vector<GraphicRecord*>* g_redrawn = nullptr;

TEST_F(LinkTest, SelectingASubjectSelectsItsAssociatesByAssociation) {
  std::vector<GraphicRecord*> redrawn;
  g_redrawn = &redrawn;
  // Starting from a copy of the current seams replaces the redraw slot alone and keeps the others
  // working.
  GraphicKindSeams kinds = KindSeams();
  kinds.redraw = [](GraphicRecord* g) { g_redrawn->push_back(g); };
  SetGraphicKindSeams(kinds);
  GraphicRecord* s1 = Line(0, 0, 1, 1);
  GraphicRecord* s2 = Line(0, 0, 1, 1);
  GraphicRecord* shared = Line(0, 0, 1, 1);  // of s1 and s2
  GraphicRecord* own = Line(0, 0, 1, 1);     // of s1 only
  GraphicRecord* picked = Line(0, 0, 1, 1);  // of s1, selected itself
  LinkNew(drawing_, s1, shared);
  LinkNew(drawing_, s2, shared);
  LinkNew(drawing_, s1, own);
  LinkNew(drawing_, s1, picked);
  // Selected before its subject, so the later selection of s1 must leave it without the
  // by-association flag.
  GraphicSetSelected(picked, 1);
  GraphicSetSelected(s1, 1);
  GraphicSetSelected(s2, 1);
  EXPECT_TRUE(prGraphicGetFlags(shared) & GRAPHIC_SELECTED_BY_ASSOC);
  EXPECT_TRUE(prGraphicGetFlags(own) & GRAPHIC_SELECTED_BY_ASSOC);
  EXPECT_FALSE(prGraphicGetFlags(picked) & GRAPHIC_SELECTED_BY_ASSOC);
  EXPECT_FALSE(prGraphicGetFlags(shared) & GRAPHIC_SELECTED);
  // Although both subjects were selected, shared is redrawn once, because it was already marked
  // when s2 came; picked is absent because nothing changed for it.
  EXPECT_EQ(redrawn, (std::vector<GraphicRecord*>{shared, own}));
  // Deselecting s1 keeps the associate that s2 still selects.
  GraphicSetSelected(s1, 0);
  EXPECT_TRUE(prGraphicGetFlags(shared) & GRAPHIC_SELECTED_BY_ASSOC);
  EXPECT_FALSE(prGraphicGetFlags(own) & GRAPHIC_SELECTED_BY_ASSOC);
  GraphicSetSelected(s2, 0);
  EXPECT_FALSE(prGraphicGetFlags(shared) & GRAPHIC_SELECTED_BY_ASSOC);
  // A link made to a selected subject selects the associate at once.
  GraphicSetSelected(s2, 1);
  GraphicRecord* late = Line(0, 0, 1, 1);
  LinkNew(drawing_, s2, late);
  EXPECT_TRUE(prGraphicGetFlags(late) & GRAPHIC_SELECTED_BY_ASSOC);
  // A subject below a selected group is followed too.
  GraphicRecord* group = GraphicAdd(root_, GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  // GraphicDelete only takes s1 out of the root here: the same record is added to the group next,
  // and its links still work afterwards.
  GraphicDelete(root_, s1);
  GraphicAdd(group, s1);
  EXPECT_EQ(GraphicGetSubjectRecursive(group), 1);
  GraphicSetSelected(group, 1);
  EXPECT_TRUE(prGraphicGetFlags(own) & GRAPHIC_SELECTED_BY_ASSOC);
  g_redrawn = nullptr;
}

TEST_F(LinkTest, UndoAndRedoOfLinkChangesWorkOnTheTable) {
  GraphicRecord* s = Line(0, 0, 1, 0);
  GraphicRecord* a = Line(0, 1, 1, 1);
  GraphicRecord* b = Line(0, 2, 1, 2);
  // Made before the record starts, so undo must bring this link back and redo must remove it
  // again.
  const uint16_t old = LinkNew(drawing_, s, b);
  UndoEngineStartRecord(drawing_, "link");
  LinkNew(drawing_, s, a);
  // The change comes first, then an item that names the state reached, EXISTS or GONE, with both
  // graphics given by id.
  UndoEngineAddLink(drawing_, UNDO_LINK_EXISTS, GraphicGetID(s), GraphicGetID(a));
  LinkDelete(drawing_, old);
  UndoEngineAddLink(drawing_, UNDO_LINK_GONE, GraphicGetID(s), GraphicGetID(b));
  UndoEngineEndRecord(drawing_);
  UndoEngineUndo(drawing_);
  // A null iterator is enough when only the first match matters.
  EXPECT_EQ(LinkGetFirst(drawing_, nullptr, s, a), 0);
  EXPECT_NE(LinkGetFirst(drawing_, nullptr, s, b), 0);
  EXPECT_FALSE(prGraphicGetFlags(a) & GRAPHIC_LINK_ASSOCIATE);
  UndoEngineRedo(drawing_);
  EXPECT_NE(LinkGetFirst(drawing_, nullptr, s, a), 0);
  EXPECT_EQ(LinkGetFirst(drawing_, nullptr, s, b), 0);
  EXPECT_EQ(Entries(), 1);
  // The undo engine finds graphics by the links' id search.
  EXPECT_EQ(undo::GetUndoSeams().find(drawing_, GraphicGetID(a)), a);
  EXPECT_EQ(GraphicFindByID(root_, GraphicGetID(a), GRAPHIC_NORMAL), a);
}

TEST_F(LinkTest, AnArcAssociateTwiceMakesOneLink) {
  GraphicRecord* arc = GraphicNewEx(app_, -1, GRAPHIC_KIND_ARC, nullptr, 1);
  ASSERT_EQ(ArcSetXYRSE(arc, 0, 0, 0, 1, 0, M_PI), 1);
  GraphicAdd(root_, arc);
  // The arc has its centre at (0, 0) and radius 1, so this line runs from the top of the arc to
  // its centre. Both ends concern the arc, yet only one link may result.
  GraphicRecord* other = Line(0, 1, 0, 0);
  // Stops on reaching the first vertex again, since a closed vertex ring has no null at its end.
  for (VertexRecord* v = other->first_vertex; v; v = v->next == other->first_vertex ? nullptr : v->next)
    prVertexSetFlags(v, v->flags | VERTEX_HANDLE);
  UndoEngineStartRecord(drawing_, "arc");
  EXPECT_EQ(ArcAddAssociate(arc, other, drawing_), 2);
  EXPECT_EQ(ArcAddAssociate(arc, other, drawing_), 0);
  UndoEngineEndRecord(drawing_);
  EXPECT_EQ(Entries(), 1);
  EXPECT_NE(LinkGetFirst(drawing_, nullptr, arc, other), 0);
  // No link item was added by hand, so the undo works from what ArcAddAssociate noted in the open
  // record.
  UndoEngineUndo(drawing_);
  EXPECT_EQ(Entries(), 0);
}

TEST_F(LinkTest, CollectingSubjectsSkipsGeneratedAndLockedGraphics) {
  GraphicRecord* line = Line(0, 0, 10, 0);
  // This line and the one on the locked layer both start at (10, 0), the second attach point, so
  // position alone would make them subjects.
  GraphicRecord* generated = Line(10, 0, 10, 5);
  generated->header.flags |= GRAPHIC_GENERATED;
  const uint16_t locked = LayerNew(drawing_, "LOCKED", 1, 0, 1, 1, 0, 0);
  GraphicRecord* on_locked = Line(10, 0, 20, 5);
  GraphicSetLayer(on_locked, static_cast<int16_t>(locked));
  GraphicRecord* dim = Dimension(0, 0, 0, 10, 0, -3);
  UndoEngineStartRecord(drawing_, "dim");
  LinkCollectAllSubjects(drawing_, dim);
  UndoEngineEndRecord(drawing_);
  EXPECT_NE(LinkGetFirst(drawing_, nullptr, line, dim), 0);
  EXPECT_EQ(LinkGetFirst(drawing_, nullptr, generated, dim), 0);
  EXPECT_EQ(LinkGetFirst(drawing_, nullptr, on_locked, dim), 0);
  EXPECT_EQ(Entries(), 1);
  // One point only.
  GraphicRecord* dim2 = Dimension(0, 0, 0, 10, 0, -3);
  // The probe vertex belongs to no graphic, and the test disposes of it itself after the call.
  VertexRecord* p = VertexNewEx(0, 0, 0);
  LinkCollectSubjects(drawing_, dim2, p);
  VertexDispose(&p);
  EXPECT_NE(LinkGetFirst(drawing_, nullptr, line, dim2), 0);
}

TEST_F(LinkTest, RelinkingDropsLinksThatNoLongerHoldInsideAnUndoRecord) {
  GraphicRecord* line = Line(0, 0, 10, 0);
  GraphicRecord* gone = Line(0, 0, 10, 0);
  GraphicRecord* dim = Dimension(0, 0, 0, 10, 0, -3);
  LinkNew(drawing_, line, dim);
  LinkNew(drawing_, gone, dim);
  GraphicSetNormal(gone, 0);  // no longer in the drawing
  // The result 0 goes with a relink that did its work: the link to gone is dropped and the one to
  // line stays.
  EXPECT_EQ(LinkRelinkAssociate(dim), 0);
  EXPECT_NE(LinkGetFirst(drawing_, nullptr, line, dim), 0);
  EXPECT_EQ(Entries(), 1);
  char prompt[32] = "";
  // No record was open, so the relinking made its own, and its name shows in the prompt.
  UndoEngineUndoPrompt(drawing_, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "Links");
  // A subject moved away from the attach points loses its link.
  VertexSet(line->first_vertex, 1, 1, 0);
  VertexSet(line->first_vertex->next, 9, 1, 0);
  LinkRelinkAssociate(dim);
  EXPECT_EQ(Entries(), 0);
  GraphicSetNormal(gone, 1);
}

TEST_F(LinkTest, ADimensionFollowsTheStretchedEndOfItsLineAndUndoBringsItBack) {
  const int32_t lin = RegisterKind("QVW25DimLin");
  ASSERT_NE(lin, 0);
  GraphicRecord* line = Line(0, 0, 10, 0);
  GraphicRecord* dim = Dimension(lin, 0, 0, 10, 0, -3);
  LinkCollectAllSubjects(drawing_, dim);
  ASSERT_NE(LinkGetFirst(drawing_, nullptr, line, dim), 0);
  // The update puts a new record in place of dim under the same id, so the id is what finds the
  // current one.
  const int32_t dim_id = GraphicGetID(dim);

  // The stretch: the line is replaced by a copy with its end moved.
  UndoEngineStartRecord(drawing_, "Stretch");
  // The copy keeps the line's id and has its own vertices, so moving its start leaves the
  // original's points alone for undo.
  GraphicRecord* stretched = GraphicCopyEx(line, nullptr, 0, GRAPHIC_COPY_KEEP_ID | GRAPHIC_COPY_VERTICES);
  ASSERT_NE(stretched, nullptr);
  VertexSet(stretched->first_vertex, 0, 4, 0);
  GraphicInsert(root_, line, stretched);
  UndoEngineAddGraphic(drawing_, stretched);
  GraphicSetNormal(line, 0);
  UndoEngineAddGraphic(drawing_, line);
  // Called inside the record, so that one undo takes back the stretch and the new dimension
  // together.
  LinkUpdateAssociates(drawing_, line, stretched, 0, root_);
  UndoEngineEndRecord(drawing_);

  GraphicRecord* now = DrawingGetGraphicFromID(drawing_, dim_id);
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, dim);
  EXPECT_FALSE(prGraphicGetFlags(dim) & GRAPHIC_NORMAL);
  // The attach point went from (0, 0) to (0, 4), and the dimension-line point moved by the same 4,
  // from -3 to 1; the end at (10, 0) stayed.
  EXPECT_EQ(Points(now), (std::vector<std::vector<double>>{{0, 1, 0}, {0, 4, 0}, {10, 0, 0}}));
  EXPECT_EQ(Points(dim), (std::vector<std::vector<double>>{{0, -3, 0}, {0, 0, 0}, {10, 0, 0}}));

  UndoEngineUndo(drawing_);
  EXPECT_EQ(DrawingGetGraphicFromID(drawing_, dim_id), dim);
  EXPECT_TRUE(prGraphicGetFlags(dim) & GRAPHIC_NORMAL);
  EXPECT_TRUE(prGraphicGetFlags(line) & GRAPHIC_NORMAL);
  EXPECT_NE(LinkGetFirst(drawing_, nullptr, line, dim), 0);
}

TEST_F(LinkTest, ReplacingASubjectMovesItsAssociatesToWhatIsLeft) {
  GraphicRecord* line = Line(0, 0, 10, 0);
  GraphicRecord* dim = Dimension(0, 0, 0, 10, 0, -3);
  LinkNew(drawing_, line, dim);
  GraphicRecord* twin = NewVertexGraphic({{0, 0}, {10, 0}});
  UndoEngineStartRecord(drawing_, "Replace");
  GraphicSetNormal(line, 0);
  UndoEngineAddGraphic(drawing_, line);
  GraphicAdd(root_, twin);
  UndoEngineAddGraphic(drawing_, twin);
  // The line is normal only while its associates are moved, then switched off again to agree with
  // the undo item added above.
  GraphicSetNormal(line, 1);
  LinkReplaceSubjectsForAssociates(drawing_, line);
  GraphicSetNormal(line, 0);
  UndoEngineEndRecord(drawing_);
  EXPECT_EQ(LinkGetFirst(drawing_, nullptr, line, dim), 0);
  EXPECT_NE(LinkGetFirst(drawing_, nullptr, twin, dim), 0);
}

}  // namespace
