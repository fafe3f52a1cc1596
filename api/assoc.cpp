// Association upkeep of the selection operations: the dimensions (the
// associates) of graphics that are moved, reordered, aligned or deleted
// follow them, keep only the attach points that moved, or let go.  Every
// link removal is recorded in the open undo record before it is made.
#include <vector>

#include "apidraw.h"
#include "selection.h"

namespace cmdlib {
namespace {

// An associate is tied to its subjects by numbered links, and by attach vertices, marked with this
// flag bit, that lie on subject vertices. DrawingTransformTheAssociates first collects the
// associates selected only by association, then replaces each by a moved copy, moves part of it,
// or unties it, according to how many attach vertices lie on selected subjects. Originals are set
// non-normal and recorded rather than deleted, so the callers need an undo record open. The two
// Drop functions serve graphics that go away. All of them take links from LinksOf and remove them
// through RemoveLink.
constexpr uint32_t kAttachVertex = 0x40;

// Gives null when the subject's ID no longer leads to a graphic, so callers test the result before
// using it.
GraphicRecord* SubjectOf(DrawingRecord* drawing, uint16_t link) {
  return DrawingGetGraphicFromID(drawing, LinkGetSubjectID(drawing, link));
}

// Whether some vertex of the graphic (searched from its last) equals the point.
bool HasVertexAt(GraphicRecord* graphic, const VertexRecord* point) {
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexLast(graphic, &it, 0, -1); v; v = GraphicVertexPrev(graphic, &it, 0, -1))
    if (VertexEqual(v, point)) return true;
  return false;
}

// One associate selected only by association: its attach vertices (by
// position in its ring) and which of them lie on a selected subject.
struct AssociateRecord {
  GraphicRecord* graphic = nullptr;
  std::vector<std::pair<int32_t, bool>> attach;  // vertex index, matched
  // Starts true, so an associate without any attach vertex counts as fully matched and moves
  // whole.
  bool all_matched = true;
  bool any_matched = false;
};

// The walk runs from the last vertex and counts down from count - 1, so the indices agree with a
// walk from the front. With five vertices, attach points at 1 and 3, and only 3 on a selected
// subject, attach holds (3, true) and (1, false), any_matched is true and all_matched is false.
AssociateRecord Collect(DrawingRecord* drawing, GraphicRecord* g) {
  AssociateRecord r;
  r.graphic = g;
  std::vector<GraphicRecord*> subjects;
  for (uint16_t k : LinksOf(drawing, nullptr, g))
    if (GraphicRecord* s = SubjectOf(drawing, k); s && GraphicGetSelected(s)) subjects.push_back(s);
  const int32_t count = GraphicVertexCount(g, 0, -1);
  uintptr_t it = 0;
  int32_t index = count - 1;
  for (VertexRecord* v = GraphicVertexLast(g, &it, 0, -1); v; v = GraphicVertexPrev(g, &it, 0, -1), --index) {
    if (!(VertexGetFlags(v) & kAttachVertex)) continue;
    bool matched = false;
    for (GraphicRecord* s : subjects)
      if (HasVertexAt(s, v)) {
        matched = true;
        break;
      }
    r.attach.emplace_back(index, matched);
    r.all_matched = r.all_matched && matched;
    r.any_matched = r.any_matched || matched;
  }
  return r;
}

// A vertex that is no attach point is not in the list and gives false, so it stays where it is.
bool MatchedAttach(const AssociateRecord& r, int32_t index) {
  for (const auto& [i, matched] : r.attach)
    if (i == index) return matched;
  return false;
}

// Replaces the associate by a copy whose matched attach points moved.
bool MoveSomeAttachPoints(DrawingRecord* drawing, GraphicRecord* root, const AssociateRecord& r, const Matrix* matrix,
                          Viewport* viewport, bool copy_flag, bool linear) {
  GraphicRecord* g = r.graphic;
  if (!copy_flag) {
    Invalidate(g, viewport);
    GraphicSetNormal(g, 0);
    UndoEngineAddGraphic(drawing, g);
  }
  // No matrix is passed: the copy must not move as a whole. Its vertices are added one by one in
  // the loop below, and only the matched ones are transformed.
  GraphicRecord* copy = GraphicCopyEx(g, nullptr, reinterpret_cast<intptr_t>(viewport), copy_flag ? 1 : 3);
  if (!copy) return false;
  // A true copy goes to the end of the root's children; a replacement is inserted at the
  // original's place, so the drawing order is kept.
  if (copy_flag) GraphicAdd(root, copy);
  else GraphicInsert(root, g, copy);
  UndoEngineAddGraphic(drawing, copy);
  uintptr_t it = 0;
  int32_t index = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1), ++index) {
    VertexRecord* added = GraphicVertexAdd(copy, v);
    if (!added || !MatchedAttach(r, index)) continue;
    VertexTransform(added, matrix);
    // Only a true copy gathers links here, for each vertex that moved, so that it is tied to
    // subjects at the new position.
    if (copy_flag) LinkCollectSubjects(drawing, copy, added);
    // The first measured point carries the direction vertex with it.
    if (linear && index == 1) {
      // Vertex 0 was added on the previous pass, so the copy's first vertex already exists when
      // index 1 is reached.
      uintptr_t first_it = 0;
      VertexTransform(GraphicVertexFirst(copy, &first_it, 0, -1), matrix);
    }
  }
  GraphicSetExtentsDirty(copy, 1);
  Invalidate(copy, viewport);
  return true;
}

}  // namespace

// A null subject or associate leaves that side open, so one call lists all links of a graphic in
// one role. The numbers are gathered before the caller acts, which lets it delete links while
// looping over the result. Link number 0 marks the end.
std::vector<uint16_t> LinksOf(DrawingRecord* drawing, GraphicRecord* subject, GraphicRecord* associate) {
  std::vector<uint16_t> links;
  uintptr_t it = 0;
  for (uint16_t k = LinkGetFirst(drawing, &it, subject, associate); k;
       k = LinkGetNext(drawing, &it, subject, associate))
    links.push_back(k);
  return links;
}

void RemoveLink(DrawingRecord* drawing, uint16_t link) {
  // Both IDs are read from the link itself, so this must come before LinkDelete.
  UndoEngineAddLink(drawing, UNDO_LINK_GONE, LinkGetSubjectID(drawing, link), LinkGetAssociateID(drawing, link));
  LinkDelete(drawing, link);
}

// A graphic can be a subject in some links and an associate in others, so both roles are cleared.
void DropLinksOfGraphic(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!graphic || !drawing) return;
  for (uint16_t k : LinksOf(drawing, graphic, nullptr)) RemoveLink(drawing, k);
  for (uint16_t k : LinksOf(drawing, nullptr, graphic)) RemoveLink(drawing, k);
}

// Children that are subjects themselves are handled first. An associate goes with the subject only
// if all its links name this subject and it is not selected itself. A dimension tied to graphics 7
// and 9 loses its link when 7 is dropped but stays in the drawing; one tied to 7 alone is set
// non-normal.
void DropAssociatesOfSubject(GraphicRecord* subject, DrawingRecord* drawing, Viewport* viewport) {
  if (!subject || !drawing) return;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(subject, &it, 0, kMaskNormal); c; c = GraphicNext(subject, &it, 0, kMaskNormal))
    if (GraphicGetSubjectRecursive(c)) DropAssociatesOfSubject(c, drawing, viewport);
  const int32_t subject_id = GraphicGetID(subject);
  for (uint16_t k : LinksOf(drawing, subject, nullptr)) {
    GraphicRecord* a = DrawingGetGraphicFromID(drawing, LinkGetAssociateID(drawing, k));
    if (!a) continue;
    // Decided before the link is removed, while the associate's full list of links is still there
    // to compare.
    bool only_this = true;
    for (uint16_t other : LinksOf(drawing, nullptr, a))
      if (LinkGetSubjectID(drawing, other) != subject_id) only_this = false;
    RemoveLink(drawing, k);
    if (only_this && !GraphicGetSelected(a)) {
      Invalidate(a, viewport);
      GraphicSetNormal(a, 0);
      UndoEngineAddGraphic(drawing, a);
    } else {
      GraphicSetSelectedByAssoc(a, 0);
    }
  }
}

}  // namespace cmdlib

using namespace cmdlib;

// Returns 1 when done, and also when there is no drawing or root graphic to work on. It returns 0
// as soon as a copy cannot be made; associates handled before that keep their changes.
CMDLIB_API int32_t CMDLIB_CALL DrawingTransformTheAssociates(DrawingRecord* drawing, const Matrix* matrix,
                                                            Viewport* viewport, int32_t copy_flag) {
  GraphicRecord* root = drawing ? DrawingGetRootGraphic(drawing) : nullptr;
  if (!root) return 1;
  // Collected before anything is replaced, because the second loop adds children to the root that
  // this walk would otherwise meet.
  std::vector<AssociateRecord> records;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, kMaskNormal); g; g = GraphicNext(root, &it, 0, kMaskNormal)) {
    if (!(prGraphicGetFlags(g) & GRAPHIC_SELECTED_BY_ASSOC)) continue;
    if (GraphicGetSelected(g)) {
      // It moves with the selection and leaves the subjects that stay.
      if (!copy_flag)
        for (uint16_t k : LinksOf(drawing, nullptr, g))
          if (GraphicRecord* s = SubjectOf(drawing, k); !s || !GraphicGetSelected(s)) RemoveLink(drawing, k);
      continue;
    }
    records.push_back(Collect(drawing, g));
  }
  const int32_t linear_method = RegenMethodFromName(DrawingGetApp(drawing), "QVW25DimLin");
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    GraphicRecord* g = r->graphic;
    // Method number 0 means the name was not found; without that test, graphics whose own method
    // is 0 would pass as linear dimensions.
    const bool linear = linear_method != 0 && GraphicGetRegenMethod(g) == linear_method;
    if (r->all_matched) {
      // The associate moves whole.
      if (!copy_flag) {
        Invalidate(g, viewport);
        GraphicSetNormal(g, 0);
        UndoEngineAddGraphic(drawing, g);
      }
      // Here the matrix goes into the copy call, so the whole associate is transformed at once.
      GraphicRecord* copy = GraphicCopyEx(g, matrix, reinterpret_cast<intptr_t>(viewport), copy_flag ? 5 : 7);
      if (!copy) return 0;
      if (copy_flag) {
        GraphicAdd(root, copy);
        LinkCollectAllSubjects(drawing, copy);
      } else {
        GraphicInsert(root, g, copy);
      }
      UndoEngineAddGraphic(drawing, copy);
      GraphicSetSelected(copy, GraphicGetSelected(g));
      if (viewport) GraphicDrawEx2(copy, nullptr, viewport, 0, 1);
    } else if (r->any_matched) {
      if (!MoveSomeAttachPoints(drawing, root, *r, matrix, viewport, copy_flag != 0, linear)) return 0;
    } else {
      // No attach point lies on a selected subject, so only the links to selected subjects are
      // cut. An associate tied to a selected and an unselected graphic keeps its link to the
      // second.
      for (uint16_t k : LinksOf(drawing, nullptr, g))
        if (GraphicRecord* s = SubjectOf(drawing, k); s && GraphicGetSelected(s)) RemoveLink(drawing, k);
      GraphicSetSelectedByAssoc(g, 0);
    }
  }
  return 1;
}
