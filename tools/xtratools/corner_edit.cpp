// The corner tools' local menu (Multiline, Delete Gaps, Delete CutLines,
// Cleanup) and the routines with which every corner operation rewrites the
// drawing: replacement by an edited copy, the links moved to the copy,
// cutting a polyline at a segment and opening a closed one.
#include "corner_dragger.h"

#include <cmath>

#include "dline_walls.h"
#include "frame.h"
#include "replace_graphic.h"
#include "utilities.h"
#include "win/ui.h"

namespace qv::tools {

namespace {

constexpr int32_t kItemMultiline = 100, kItemDeleteGaps = 101, kItemCleanup = 102, kItemDeleteCutLines = 103;
constexpr int32_t kMenuOrder[] = {kItemMultiline, kItemDeleteGaps, kItemDeleteCutLines, kItemCleanup, 0};
constexpr int32_t kStateDisabled = 3, kStateChecked = 8;
constexpr int32_t kTitleDeleteGaps = 300, kTitleDeleteCutline = 301;

void StartRecord(DrawingRecord* drawing, int32_t title_id) {
  char title[256];
  if (!LoadStringLine(title, static_cast<uint32_t>(title_id), sizeof title, 1)) title[0] = 0;
  UndoEngineStartRecord(drawing, title);
}

}  // namespace

// --- The local menu --------------------------------------------------------

int32_t CCornerDragger::getfirstLMIDS() {
  menu_walk_ = 0;
  return getnextLMIDS();
}

int32_t CCornerDragger::getnextLMIDS() {
  const int32_t id = kMenuOrder[menu_walk_];
  if (!id) return 0;
  ++menu_walk_;
  GraphicRecord* g = first_.graphic;
  int32_t state = kStateDisabled;
  if (id == kItemMultiline) {
    if (g && !IsArc(g) && GraphicGetKind(g) != GRAPHIC_KIND_TEXT) state = 0;
  } else if (first_.double_line && g) {
    state = id == kItemCleanup && cleanup_ ? kStateChecked : 0;
  }
  return id | (state << 16);
}

int32_t CCornerDragger::OnLocalMenuCommand(int32_t first, void*) {
  int32_t result = 0;
  const bool one_picked = first_.graphic && !second_.graphic;
  if (first == 3) {
    cleanup_ = !cleanup_;
  } else if (first >= 0 && first <= 2 && one_picked) {
    GraphicDrawEx2(first_.graphic, nullptr, viewport_, 4, 1);
    if (first == 0) result = CornerWholePolyline();
    else if (first == 1) result = DeleteGaps();
    else result = DeleteCutLines();
    reset(nullptr);
  } else {
    MessageBeep(MB_ICONASTERISK);
    return 0;
  }
  if (EngineOutOfMemory()) return kStatusFailed;
  return result | 0x40;
}

// --- Double-line commands --------------------------------------------------

int32_t CCornerDragger::DeleteGaps() {
  GraphicRecord* old = first_.graphic;
  if (!old || !drawing_) return 0;
  StartRecord(drawing_, kTitleDeleteGaps);
  UndoRecordScope scope(drawing_);
  GraphicRecord* copy = ReplaceByCopy(old);
  if (!copy) return 0;
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(copy, &it, 0, -1); child;) {
    GraphicRecord* next = GraphicNext(copy, &it, 0, -1);
    char info[8] = "";
    GraphicGetInfoString(child, info, 4, nullptr);
    if (info[0] == 'G' && info[1] == 'a' && info[2] == 'p' && info[3] == 0) GraphicDispose(&child);
    child = next;
  }
  GraphicSetDirty(copy, 1);
  RecordReplacement(old, copy);
  return 1;
}

int32_t CCornerDragger::DeleteCutLines() {
  GraphicRecord* old = first_.graphic;
  if (!old || !drawing_ || first_.start < 0) return 0;
  StartRecord(drawing_, kTitleDeleteCutline);
  UndoRecordScope scope(drawing_);
  GraphicRecord* copy = ReplaceByCopy(old);
  if (!copy) return 0;
  const int32_t n = VertexCount(copy);
  auto distance = [this](VertexRecord* v) {
    return std::hypot(VertexGetX(v) - VertexGetX(reference_), VertexGetY(v) - VertexGetY(reference_));
  };
  VertexRecord* a = GraphicVertexAt(copy, first_.start);
  VertexRecord* b = GraphicVertexAt(copy, first_.end);
  const int32_t nearer = a && b && distance(b) < distance(a) ? first_.end : first_.start;
  if (nearer == 0 || nearer == n - 1) SetDoubleLineCut(copy, GraphicVertexAt(copy, nearer), nullptr, nullptr, cleanup_);
  GraphicSetDirty(copy, 1);
  RecordReplacement(old, copy);
  return 1;
}

// --- Replacement of a graphic ----------------------------------------------

GraphicRecord* CCornerDragger::ReplaceByCopy(GraphicRecord* old, GraphicRecord* made) {
  if (!old || !drawing_ || !DrawingGetRootGraphic(drawing_)) return nullptr;
  return made ? PutInPlaceOf(drawing_, viewport_, old, made) : ReplaceByFullCopy(drawing_, viewport_, old);
}

void CCornerDragger::RecordReplacement(GraphicRecord* old, GraphicRecord* copy) {
  RecordReplaced(drawing_, viewport_, old, copy, false);
}

void CCornerDragger::RelinkReplacedGraphic(GraphicRecord* old, GraphicRecord* copy) {
  if (!copy || !drawing_) return;
  const uint32_t flags = prGraphicGetFlags(copy);
  if (flags & GRAPHIC_LINK_ASSOCIATE) LinkRelinkAssociate(copy);
  if ((flags & GRAPHIC_LINK_SUBJECT) && old)
    LinkUpdateAssociates(drawing_, old, copy, 0, DrawingGetRootGraphic(drawing_));
  MODLXResult(1);
}

// --- Cutting and opening polylines -----------------------------------------

// With the kept index the lower, the graphic keeps its vertices up to
// kept + 1 and the receiver gets a copy of that vertex and every later one.
// With the kept index the higher, the vertices before the moved one leave
// the front of the graphic for the receiver (which also gets a copy of the
// moved vertex, so that both parts still meet), and the indices become
// kept 1, moved 0.  A double line's cut line of the end cut off goes with
// it to the receiver.  1 when a vertex was removed.
int32_t CCornerDragger::SplitPolylineAt(GraphicRecord* graphic, int32_t* kept, int32_t* moved,
                                        GraphicRecord* receiver) {
  if (!graphic || !kept || !moved || !receiver) return 0;
  const int32_t n = VertexCount(graphic);
  const bool dline = IsDoubleLine(graphic);
  VertexRecord* cut[2] = {VertexNewEx(0, 0, 0), VertexNewEx(0, 0, 0)};
  if (!cut[0] || !cut[1]) {
    VertexDispose(&cut[0]);
    VertexDispose(&cut[1]);
    MODLXSetResult(1);
    return 0;
  }
  int32_t removed = 0;
  if (*kept < *moved) {
    const int32_t from = *kept + 1;
    const bool had_cut = dline && n > 0 && DoubleLineGetCutLine(graphic, GraphicVertexAt(graphic, n - 1), cut[0], cut[1]);
    uintptr_t it = 0;
    VertexRecord* v = GraphicVertexFirst(graphic, &it, 0, 0xFFFF);
    for (int32_t i = 0; v && i < from; ++i) v = GraphicVertexNext(graphic, &it, 0, 0xFFFF);
    if (v) {
      GraphicVertexAdd(receiver, v);
      v = GraphicVertexNext(graphic, &it, 0, 0xFFFF);
    }
    while (v) {
      VertexRecord* gone = v;
      v = GraphicVertexNext(graphic, &it, 0, 0xFFFF);
      GraphicVertexAdd(receiver, gone);
      VertexDispose(&gone);
      ++removed;
    }
    if (had_cut) {
      DoubleLineDeleteCutLine(graphic, "End");
      SetEndCutLine(receiver, true, cut[0], cut[1], cleanup_);
    }
  } else if (*kept > *moved) {
    const bool had_cut = dline && DoubleLineGetCutLine(graphic, GraphicVertexAt(graphic, 0), cut[0], cut[1]);
    for (int32_t i = 0; i < *moved; ++i) {
      VertexRecord* v = GraphicVertexAt(graphic, 0);
      GraphicVertexAdd(receiver, v);
      VertexDispose(&v);
      ++removed;
    }
    GraphicVertexAdd(receiver, GraphicVertexAt(graphic, 0));
    *kept = 1, *moved = 0;
    if (had_cut && removed) {
      DoubleLineDeleteCutLine(graphic, "Start");
      SetEndCutLine(receiver, false, cut[0], cut[1], cleanup_);
    }
  }
  VertexDispose(&cut[0]);
  VertexDispose(&cut[1]);
  if (MODLXResult(0) == 1) return 0;
  return removed ? 1 : 0;
}

int32_t CCornerDragger::RotateClosedPolyline(GraphicRecord* graphic, int32_t index) {
  if (!graphic) return 0;
  GraphicSetClosed(graphic, 0);
  const int32_t n = GraphicVertexCount(graphic, 0, 0xFFFF);
  if (index > 0 && index < n - 1) {
    for (int32_t k = 0; k < index; ++k) {
      VertexRecord* first = GraphicVertexAt(graphic, 0);
      uintptr_t it = 0;
      VertexRecord* last = GraphicVertexLast(graphic, &it, 0, 0xFFFF);
      VertexRecord* before_last = GraphicVertexPrev(graphic, &it, 0, 0xFFFF);
      if (!first || !last || !before_last || !GraphicVertexInsert(graphic, before_last, first)) return 0;
      VertexDispose(&first);
    }
    VertexSetFrom(GraphicVertexLast(graphic, nullptr, 0, 0xFFFF), GraphicVertexAt(graphic, 0), 0, 0, 0);
  }
  return MODLXResult(0) == 1 ? 0 : 1;
}

}  // namespace qv::tools
