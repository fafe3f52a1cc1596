// The graphic tree: creation and destruction of graphics, linking into and
// out of a parent's child ring, iteration with flag masks, ids, the drawing
// and application of a graphic, regeneration, styles and wrappers.
#include "core/graphic.h"
#include "core/ring_walk.h"

#include <cassert>
#include <cfloat>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "core/extents.h"
#include "core/graphic_style.h"
#include "core/infostring.h"
#include "core/pen_brush_text.h"
#include "core/vertex.h"
#include "core/wrapper.h"
#include "core/handles.h"
#include "geometry/region_grid.h"
#include "modlx/heap.h"
#include "modlx/matrix.h"
#include "modlx/table.h"
#include "modlx/vertex.h"
#include "plugins/regen.h"

namespace qv::engine {
namespace {

GraphicDrawingSeams g_drawing;
GraphicRegenSeams g_regen;
GraphicKindSeams g_kinds;
GraphicLayerSeams g_layers;
GraphicLinkSeams g_links;
AppRecord* (*g_current_app)() = nullptr;
// One scratch graphic shared by all callers; null until ScratchGraphicMake succeeds and again
// after ScratchGraphicFree.
GraphicRecord* g_scratch = nullptr;


// Debug builds check that a handle names a live graphic record.
inline void CheckGraphic([[maybe_unused]] const GraphicRecord* g) {
  assert(!g || g->header.tag == kTagGraphic);
}

// The mask rule of the child walks.
inline uint32_t NormaliseMask(int32_t mask) {
  // A mask of -1 matches every child, deleted ones included. Other masks get GRAPHIC_NORMAL added
  // unless they ask for deleted children, so 0 means the normal children and GRAPHIC_SELECTED
  // means normal and selected ones.
  if (mask == -1) return 0xFFFFFFFFu;
  uint32_t m = static_cast<uint32_t>(mask);
  if (!(m & GRAPHIC_DELETED)) m |= GRAPHIC_NORMAL;
  return m;
}
inline bool Matches(const GraphicRecord* g, uint32_t mask) {
  // A child must carry all bits of the mask, not just one of them.
  return mask == 0xFFFFFFFFu || (g->header.flags & mask) == mask;
}

void SetModified(DrawingRecord* d) {
  if (d && g_drawing.set_modified) g_drawing.set_modified(d);
}

void GiveInfoUse(uint16_t id) {
  // The two special ids are markers without an entry of their own, so there is no use to give back
  // for them.
  if (id != kInfoNone && id != kInfoFollow) InfoStringTableReplace(id, nullptr, nullptr);
}

bool HoldsTextRecord(const GraphicRecord* g) {
  return g->kind == GRAPHIC_KIND_TEXT || g->kind == GRAPHIC_KIND_VERTEX;
}

// Gives the text slot a new id, returning the use held through the old one.
void ReplaceTextSlot(GraphicRecord* g, uint16_t text) {
  // The new id is set before the old one is released. When both are the same, the record's use
  // count therefore does not reach zero in between.
  uint16_t old = g->text_attributes;
  GraphicSetTextSt(g, text);
  if (old) TextStyleRelease(old, false, true);
}

// Frees the owned blocks of an extended-data table's items: strings and
// binary chunks (codes 1000, 1001, 1003, 1004) and point vertices (1010 to
// 1033).  The coordinate items of one point may share one vertex, which
// is freed once.
void ReleaseEedItems(TableRecord* table) {
  // Remembers the blocks already freed, since insertion fails for a pointer met before. The
  // entries keep their stale pointers, so the caller must dispose of the table right afterwards,
  // as ReleaseResources does.
  std::unordered_set<intptr_t> freed;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id; id = TableEntryNext(table, &it)) {
    char name[8] = "";
    TableEntryGetName(table, id, name, sizeof name);
    int code = std::atoi(name);
    intptr_t datum = TableEntryGetData(table, id);
    bool text = code == 1000 || code == 1001 || code == 1003 || code == 1004;
    bool point = (code >= 1010 && code <= 1013) || (code >= 1020 && code <= 1023) ||
                 (code >= 1030 && code <= 1033);
    if (!datum || !(text || point) || !freed.insert(datum).second) continue;
    if (point) {
      auto* v = reinterpret_cast<VertexRecord*>(datum);
      VertexDispose(&v);
    } else {
      MODLXDisposeEx(reinterpret_cast<void*>(datum));
    }
  }
}

// Releases what the graphic holds besides its children and vertices.
void ReleaseResources(GraphicRecord* g) {
  // Fields are zeroed once released, so nothing stale is left in the record. The release seam for
  // kinds runs before the data block is freed and can therefore still read it.
  GiveInfoUse(g->info);
  g->info = 0;
  PenRelease(g->pen, false);
  BrushRelease(g->brush, false);
  g->pen = g->brush = 0;
  MatrixDispose(&g->matrix);
  if (g->reference_point) {
    // The owner is cleared first so that disposing of the vertex does not call back into this
    // graphic to unlink a vertex that is not in its ring.
    g->reference_point->owner = nullptr;
    VertexDispose(&g->reference_point);
  }
  if (HoldsTextRecord(g) && g->text_attributes) TextStyleRelease(g->text_attributes, false, true);
  g->text_attributes = 0;
  if ((g->kind == GRAPHIC_KIND_VERTEX && HasFlag(g, GRAPHIC_HAS_OLE)) ||
      g->kind == GRAPHIC_KIND_OLE || g->kind == GRAPHIC_KIND_SURFACE) {
    if (g_kinds.release) g_kinds.release(g);
  }
  // Tested ahead of the general case: the data is a table, so its items are freed first and the
  // table then goes to TableDispose rather than to MODLXDisposeEx. A length of zero in the general
  // case means the block is not freed here.
  if (g->kind == GRAPHIC_KIND_EED) {
    auto* table = static_cast<TableRecord*>(g->data);
    if (table) {
      if (g_kinds.release_eed)
        g_kinds.release_eed(table);
      else
        ReleaseEedItems(table);
      TableDispose(&table);
    }
    g->data = nullptr;
    g->data_length = 0;
  } else if (g->data_length != 0 && g->data) {
    MODLXDisposeEx(g->data);
    g->data = nullptr;
    g->data_length = 0;
  }
}

// The position after which a child is linked (null: first).
GraphicRecord* InsertPosition(GraphicRecord* parent, GraphicRecord* after, GraphicRecord* child) {
  // Keeps the ring ordered with ordinary children first and viewport frames behind them. In a ring
  // of line, arc, frame, an ordinary child inserted after the frame lands behind the arc, and a
  // new frame inserted after the line goes to the very end.
  GraphicRecord* first = parent->first_child;
  if (!first) return nullptr;
  // The last child that is not a viewport frame (null when none).
  auto last_ordinary = [&]() -> GraphicRecord* {
    // Searches backwards from the last child, so its cost is the number of trailing frames.
    // Reaching the first child without success means that there are frames only.
    GraphicRecord* c = first->prev;
    for (;;) {
      if (c->kind != GRAPHIC_KIND_VIEWPORT) return c;
      if (c == first) return nullptr;
      c = c->prev;
    }
  };
  if (child->kind == GRAPHIC_KIND_VIEWPORT) {
    // With no position given, a frame goes ahead of the other frames; it becomes the first child
    // only when there is no ordinary one.
    if (!after) return last_ordinary();
    if (after->kind != GRAPHIC_KIND_VIEWPORT) return first->prev;
    return after;
  }
  if (!after) return nullptr;
  if (after->kind == GRAPHIC_KIND_VIEWPORT) return last_ordinary();
  return after;
}

// Links child into parent's ring after pos (null: before the first child,
// becoming first).
void LinkChild(GraphicRecord* parent, GraphicRecord* pos, GraphicRecord* child) {
  // Counts up on linking and, in GraphicDelete, on unlinking, so a changed number reveals a
  // changed ring.
  ++parent->child_changes;
  GraphicRecord* first = parent->first_child;
  if (!first) {
    child->next = child->prev = child;
    parent->first_child = child;
    // The box of a parent that had neither children nor vertices did not come from its content, so
    // the first child makes it dirty.
    if (!HasFlag(parent, kFlagExtentsDirty) && parent->vertex_count == 0)
      GraphicSetExtentsDirty(parent, 1);
    return;
  }
  // Without a position the child goes between the last and the first child. That is the same place
  // in the ring as the end; moving first_child to it is what makes it first.
  GraphicRecord* before = pos ? pos : first->prev;
  GraphicRecord* after = before->next;
  child->prev = before;
  child->next = after;
  before->next = child;
  after->prev = child;
  if (!pos) parent->first_child = child;
}

void NumberTree(GraphicRecord* g, DrawingRecord* d) {
  // Numbers the parent before its children, in ring order. Children that are not normal are
  // skipped with everything below them. Without a seam the ids become 0, which means unnumbered.
  g->id = g_drawing.take_next_id ? g_drawing.take_next_id(d) : 0;
  RingForEach(g->first_child, [d](GraphicRecord* c) {
    if (IsNormal(c)) NumberTree(c, d);
  });
}

void DumpTree(GraphicRecord* g) {
  // Frees the whole tree without unlinking, notifying parents or marking boxes, since every record
  // in it goes. The walk over the children relies on RingForEach having read the next link before
  // the call, because the call frees the child.
  HandleDrop(g);
  WrapperAttach(g->header.wrapper, nullptr);
  g->header.wrapper = nullptr;
  ReleaseResources(g);
  RingForEach(g->first_child, [](GraphicRecord* c) { DumpTree(c); });
  if (g->first_vertex) VertexRingDispose(g->first_vertex);
  MODLXDisposeEx(g);
}

// The kind data and kind words of a new graphic (step 2 of creation).
bool MakeKind(GraphicRecord* g, GraphicRecord* templ, bool with_vertices) {
  // False means that an allocation failed. GraphicNewEx then dumps the half-made graphic, so
  // nothing has to be undone here.
  switch (g->kind) {
    case GRAPHIC_KIND_ROOT:
      g->words.root = {0, 0, 0};
      g->header.flags |= GRAPHIC_ALWAYS_VISIBLE;
      return true;
    case GRAPHIC_KIND_ARC:
    case GRAPHIC_KIND_VIEWPORT:
    case GRAPHIC_KIND_OLE:
    case GRAPHIC_KIND_INSERT:
      g->header.flags |= GRAPHIC_KIND_FLAG;
      // An installed seam takes over completely: it is then responsible for the data and its
      // length, and the default block is not made.
      if (g_kinds.make_data) return g_kinds.make_data(g, with_vertices);
      g->data = MODLXNewEx(DefaultKindDataSize(g->kind));
      if (!g->data) return false;
      g->data_length = DefaultKindDataSize(g->kind);
      return true;
    case GRAPHIC_KIND_MESH:
      if (templ && templ->kind == GRAPHIC_KIND_MESH) {
        g->words.mesh = templ->words.mesh;
        // Only the two low flag bits are taken from the template mesh.
        g->text_flags = templ->text_flags & 0x3;
      } else {
        g->words.mesh = {0, 0};
      }
      g->header.flags &= ~GRAPHIC_2D;
      return true;
    case GRAPHIC_KIND_TEXT:
      g->header.flags |= GRAPHIC_KIND_FLAG;
      // Slot 1 is set without adding a use, in line with GraphicSetTextSt, which counts no use for
      // ids 0 and 1.
      g->text_attributes = 1;
      g->text_flags = kTextLayoutPending;
      g->words.text.justification = kDefaultJustification;
      g->words.text.width_factor = -1.0;
      return true;
    case GRAPHIC_KIND_VERTEX:
      g->text_flags = 0;
      g->text_attributes = 0;
      return true;
    case GRAPHIC_KIND_DATA:
      g->header.flags |= GRAPHIC_UNLIMITED;
      return true;
    case GRAPHIC_KIND_EED: {
      TableRecord* table = TableNew("GK_EED", 5, 0);
      if (!table) return false;
      g->data = table;
      // Not the size of the table. ReleaseResources goes by the kind before it looks at the
      // length, so this value does not steer how the table is freed.
      g->data_length = 4;
      return true;
    }
    case GRAPHIC_KIND_SURFACE:
      g->words.surface.first_facet = nullptr;
      g->words.surface.facet_count = 0;
      g->header.flags &= ~GRAPHIC_2D;
      return true;
    default:
      return true;
  }
}

}  // namespace

// --- Seams ------------------------------------------------------------------

void SetGraphicDrawingSeams(const GraphicDrawingSeams& seams) { g_drawing = seams; }
void SetCurrentAppSeam(CurrentAppSeam current_app) { g_current_app = current_app; }
CurrentAppSeam GetCurrentAppSeam() { return g_current_app; }
AppRecord* CurrentApp() { return g_current_app ? g_current_app() : nullptr; }
void SetGraphicRegenSeams(const GraphicRegenSeams& seams) { g_regen = seams; }
void SetGraphicKindSeams(const GraphicKindSeams& seams) { g_kinds = seams; }
void SetGraphicLayerSeams(const GraphicLayerSeams& seams) { g_layers = seams; }
void SetGraphicLinkSeams(const GraphicLinkSeams& seams) { g_links = seams; }
const GraphicDrawingSeams& DrawingSeams() { return g_drawing; }
const GraphicRegenSeams& RegenSeams() { return g_regen; }
const GraphicKindSeams& KindSeams() { return g_kinds; }
const GraphicLayerSeams& LayerSeams() { return g_layers; }
const GraphicLinkSeams& LinkSeams() { return g_links; }

int32_t DefaultKindDataSize(uint8_t kind) {
  switch (kind) {
    case GRAPHIC_KIND_ARC:
      return 48;  // two semi-axes, two parameters, rotation, flipped flag
    case GRAPHIC_KIND_VIEWPORT:
      return 16;  // views table, view id
    case GRAPHIC_KIND_OLE:
      return 32;
    case GRAPHIC_KIND_INSERT:
      return 32;
    default:
      return 0;
  }
}

void InstallGraphicTreeSeams() {
  // The items of extended data of the standard group codes.
  GraphicKindSeams kinds = g_kinds;
  // The installed entries are copied first, so the others stay in force and just this one is
  // replaced.
  kinds.release_eed = &ReleaseEedItems;
  g_kinds = kinds;
  // Moving or disposing an owned vertex reaches its owner through these.
  VertexOwnerHooks hooks;
  // A moved vertex may change the box of its owner and of each graphic above it, and also what the
  // owner generates from its vertices, hence both marks.
  hooks.moved = [](GraphicRecord* owner) {
    MarkExtentsDirtyUp(owner);
    owner->header.flags |= GRAPHIC_NEEDS_REGEN;
  };
  hooks.unlink = [](GraphicRecord* owner, VertexRecord* v) { GraphicVertexDelete(owner, v); };
  SetVertexOwnerHooks(hooks);
}

void GraphicProcessAttach() { g_scratch = nullptr; }

// --- Helpers shared with the state and extents code -----------------------

void MarkExtentsDirtyUp(GraphicRecord* g) {
  // Stops after the root: the parent field of a root holds a drawing, not another graphic.
  for (GraphicRecord* a = g; a; a = ParentGraphic(a)) {
    GraphicSetExtentsDirty(a, 1);
    if (HasFlag(a, GRAPHIC_ROOT)) break;
  }
}

void SetSideTree(GraphicRecord* g, bool on) {
  if (on)
    g->header.flags |= GRAPHIC_SIDE_TREE;
  else
    g->header.flags &= ~GRAPHIC_SIDE_TREE;
  RingForEach(g->first_child, [on](GraphicRecord* c) {
    if (IsNormal(c)) SetSideTree(c, on);
  });
}

void GraphicSetParent(GraphicRecord* g, void* parent) {
  g->parent = parent;
  // The whole subtree leaves the side tree here. GraphicInsert sets the mark again on the child
  // afterwards when the new parent is unnumbered.
  if (HasFlag(g, GRAPHIC_SIDE_TREE)) SetSideTree(g, false);
  WrapperNotify(g->header.wrapper, kWrapperParentChanged, 0);
}

GraphicRecord* ScratchGraphic() { return g_scratch; }

bool ScratchGraphicMake() {
  // Calling it again is harmless: an existing scratch graphic is kept.
  if (g_scratch) return true;
  GraphicRecord* g = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
  if (!g) return false;
  // Serves as a pattern: GraphicVertexAdd links copies of it, so it is disposed of below whether
  // or not the loop succeeded.
  VertexRecord* origin = NewVertex(0, 0, 0, VERTEX_FLAGS_DEFAULT & ~VERTEX_HANDLE);
  bool ok = origin != nullptr;
  for (int32_t i = 0; ok && i < kScratchVertices; ++i) ok = GraphicVertexAdd(g, origin) != nullptr;
  VertexDispose(&origin);
  if (!ok) {
    GraphicDumpAll(&g);
    return false;
  }
  g->regen_id = 0;
  g->text_flags &= ~1u;
  // Published only when complete. After a failure the pointer is still null and a later call can
  // try again.
  g_scratch = g;
  return true;
}

void ScratchGraphicFree() {
  GraphicRecord* g = g_scratch;
  // Cleared before the dump, so ScratchGraphic does not return a graphic that is being freed.
  g_scratch = nullptr;
  if (g) GraphicDumpAll(&g);
}

}  // namespace qv::engine

using namespace qv::engine;

// --- Creation and destruction ---------------------------------------------

MODLX_API GraphicRecord* MODLX_CALL GraphicNewEx(AppRecord* app, int32_t regen_id, int32_t kind,
                                                 GraphicRecord* templ, int32_t with_vertices) {
  // Creation runs in a fixed order: header, kind data, default vertices, styles, regeneration
  // method. Each step needs the ones before it, and a failure in any checked step ends in the dump
  // below, which copes with a partly filled record.
  CheckGraphic(templ);
  auto* g = static_cast<GraphicRecord*>(MODLXNewEx(sizeof(GraphicRecord)));
  if (!g) return nullptr;
  RecordHeader& h = g->header;
  h.tag = kTagGraphic;
  h.x1 = h.x2 = h.y1 = h.y2 = h.z1 = h.z2 = kUnsetBound;
  g->kind = static_cast<uint8_t>(kind);
  h.flags = kNewGraphicFlags;
  if (!templ || HasFlag(templ, GRAPHIC_2D)) h.flags |= GRAPHIC_2D;
  g->region_mask = kRegionMaskNoDrawing;
  // Marks the graphic while it is being made, so that the kind code and the application can see
  // that no default vertices were asked for. It is removed again before the return.
  if (!with_vertices) h.flags |= GRAPHIC_NO_DEFAULT_VERTICES;

  bool ok = MakeKind(g, templ, with_vertices != 0);
  if (ok && with_vertices && (g->kind == GRAPHIC_KIND_ARC || g->kind == GRAPHIC_KIND_TEXT)) {
    // The default vertices are copies of the origin, which needs no block.
    VertexRecord origin = StackVertex(0, 0, 0, VERTEX_FLAGS_DEFAULT);
    // An arc starts with four vertices and a text with six, all at the origin.
    int32_t n = g->kind == GRAPHIC_KIND_ARC ? 4 : 6;
    for (int32_t i = 0; ok && i < n; ++i) ok = GraphicVertexAdd(g, &origin) != nullptr;
    if (ok && g->kind == GRAPHIC_KIND_TEXT) {
      if (g_kinds.text_layout) g_kinds.text_layout(g, &origin);
      g->text_flags = static_cast<uint16_t>((g->text_flags & 0xFF) | kTextLayoutPending);
    }
  }
  if (ok) {
    if (templ) {
      GraphicSetStyles(g, templ);
    } else {
      g->regen_id = 0;
      g->layer = 1;
      g->pen = 1;
      g->brush = 0;
      g->info = 0;
      g->last_page = 0;
    }
    // 0xFFFF asks for no particular method, and -1 narrows to the same value. The graphic then
    // keeps the template's method, or 0 without a template.
    uint16_t wanted = static_cast<uint16_t>(regen_id);
    if (wanted != 0xFFFF && wanted != g->regen_id) {
      GraphicSetRegenMethod(g, wanted);
      // A method other than the template's does not inherit its text style. With a template of
      // method 5, asking for 7 resets the text slot to 1, while asking for 5 or 0xFFFF keeps the
      // copied one.
      if (wanted != 0) ReplaceTextSlot(g, 1);
    }
    if (g->regen_id != 0) {
      // A graphic with a method needs an application, the given one or else the current one;
      // without either, creation fails. A missing seam counts as consent.
      AppRecord* a = app ? app : CurrentApp();
      ok = a != nullptr && (!g_regen.on_new_graphic || g_regen.on_new_graphic(a, g) != 0);
    }
  }
  if (!ok) {
    GraphicDumpAll(&g);
    return nullptr;
  }
  h.flags &= ~GRAPHIC_NO_DEFAULT_VERTICES;
  return g;
}

MODLX_API void MODLX_CALL GraphicDispose(GraphicRecord** graphic) {
  if (!graphic || !*graphic) return;
  GraphicRecord* g = *graphic;
  CheckGraphic(g);
  // Unlinked first, while the record is still whole, so that the parent's counts, box and wrapper
  // are brought up to date.
  if (GraphicRecord* parent = ParentGraphic(g)) GraphicDelete(parent, g);
  HandleDrop(g);
  WrapperAttach(g->header.wrapper, nullptr);
  g->header.wrapper = nullptr;
  ReleaseResources(g);
  // GraphicDelete moves first_child on, so the loop ends when the ring is empty. Unlike
  // GraphicDumpAll, this goes through the full removal for each child, notifications included.
  while (GraphicRecord* c = g->first_child) {
    GraphicDelete(g, c);
    GraphicDispose(&c);
  }
  // A vertex nobody wraps is unlinked and freed here, without the
  // bookkeeping of a removal, done once for the whole ring: the graphic's
  // box and regeneration flag are what a removal leaves behind.
  bool freed = false;
  while (VertexRecord* v = g->first_vertex) {
    if (v->wrapper) {
      // A wrapped vertex takes the full path. The loop counts on the owner hook unlinking it,
      // otherwise first_vertex would not change.
      VertexDispose(&v);
      continue;
    }
    // A vertex that is its own successor is the last one, so the ring becomes empty.
    g->first_vertex = v->next == v ? nullptr : v->next;
    v->prev->next = v->next;
    v->next->prev = v->prev;
    --g->vertex_count;
    HandleDrop(v);
    MODLXDisposeEx(v);
    freed = true;
  }
  if (freed) {
    GraphicSetExtentsDirty(g, 1);
    g->header.flags |= GRAPHIC_NEEDS_REGEN;
  }
  MODLXDisposeEx(g);
  *graphic = nullptr;
}

MODLX_API void MODLX_CALL GraphicDumpAll(GraphicRecord** graphic) {
  // Does not unlink the graphic from a parent, so it is meant for graphics that are in no ring; a
  // linked one goes through GraphicDispose.
  if (!graphic || !*graphic) return;
  CheckGraphic(*graphic);
  DumpTree(*graphic);
  *graphic = nullptr;
}

MODLX_API int32_t MODLX_CALL GraphicSize(GraphicRecord* graphic) {
  if (!graphic) return 0;
  int32_t size = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(graphic, &it, 0, 1); c; c = GraphicNext(graphic, &it, 0, 1))
    size += GraphicSize(c);
  // An estimate, not the memory in use: a fixed figure per vertex, the length of the kind data and
  // 1 per graphic. A graphic without data or vertices but with two such children gives 3.
  size += kVertexSizeEstimate * GraphicVertexCount(graphic, 0, -1);
  return size + graphic->data_length + 1;
}

// --- Linking ----------------------------------------------------------------

MODLX_API GraphicRecord* MODLX_CALL GraphicAdd(GraphicRecord* parent, GraphicRecord* child) {
  // The last child may be a viewport frame; InsertPosition then still places an ordinary child
  // ahead of the frames.
  GraphicRecord* last = parent->first_child ? parent->first_child->prev : nullptr;
  return GraphicInsert(parent, last, child);
}

MODLX_API GraphicRecord* MODLX_CALL GraphicInsert(GraphicRecord* parent, GraphicRecord* after,
                                                  GraphicRecord* child) {
  // Works in three stages: the boxes are grown while the child is still outside, then it is
  // linked, then ids, marks and counts follow. The child is not taken out of a former parent, so
  // the caller must have done that, as GraphicSetFirstChild does.
  CheckGraphic(parent);
  CheckGraphic(child);
  if (!parent || !child) return child;
  GraphicRecord* pos = InsertPosition(parent, after, child);
  DrawingRecord* drawing = GraphicGetDrawing(parent);

  // Growing the box is worthwhile only while it is exact; a dirty one is recomputed in any case.
  if (IsNormal(child) && !HasFlag(parent, kFlagExtentsDirty) && !GraphicIsFlexiExtents(parent)) {
    GraphicGetExtentsSel(parent, 0);
    // A child outside any drawing is made a root of this drawing while it is measured, so that
    // GraphicGetDrawing finds the drawing from it. The attachment is undone as soon as the box has
    // been added.
    bool attach = drawing && !GraphicGetDrawing(child);
    if (attach) GraphicAttach(child, drawing);
    ExtentsAddGraphic(reinterpret_cast<Extents*>(parent), child);
    // A root whose children are all unlimited (or that has none) holds the
    // limits box, not a box of graphics: it is recomputed.  Every graphic
    // counts its unlimited children, so that this costs nothing under the
    // roots of blocks and style trees either.
    if (HasFlag(parent, GRAPHIC_ROOT) && parent->unlimited_children == parent->child_count)
      GraphicSetExtentsDirty(parent, 1);
    if (attach) GraphicAttach(child, nullptr);
    bool child_valid = ExtentsValid(reinterpret_cast<Extents*>(child)) != 0;
    if (!HasFlag(parent, GRAPHIC_ROOT)) {
      // Carries the change upwards until a dirty ancestor or the root. A valid child box grows
      // each ancestor, a limited child without a valid box makes them dirty, and an unlimited
      // child leaves them alone.
      for (GraphicRecord* a = ParentGraphic(parent); a && !HasFlag(a, kFlagExtentsDirty);
           a = ParentGraphic(a)) {
        if (child_valid && !HasFlag(child, GRAPHIC_UNLIMITED))
          ExtentsAddGraphic(reinterpret_cast<Extents*>(a), child);
        else if (!HasFlag(child, GRAPHIC_UNLIMITED))
          GraphicSetExtentsDirty(a, 1);
        if (HasFlag(a, GRAPHIC_ROOT)) break;
      }
    }
  }

  // Must go before the child gets a graphic as its parent: GraphicGetDrawing takes the parent of a
  // flagged root for a drawing.
  child->header.flags &= ~GRAPHIC_ROOT;
  LinkChild(parent, pos, child);
  GraphicSetParent(child, parent);

  if (parent->id != 0 && drawing) {
    // A subtree built under an unnumbered parent joins the numbered tree
    // as a whole: none of it stays marked as a side tree.
    if (!HasFlag(parent, GRAPHIC_SIDE_TREE)) SetSideTree(child, false);
    // Ids are given only to a child that has none. One that already carries an id keeps it
    // together with those of its tree.
    if (child->id == 0) GraphicSetTreeIDs(child, drawing);
    if (HasFlag(parent, GRAPHIC_ROOT) && !HasFlag(parent, GRAPHIC_SIDE_TREE))
      child->region_mask = kRegionMaskRecompute;
    // Generated graphics can be made again from their source, so adding one does not count as a
    // change to the drawing.
    if (!HasFlag(child, GRAPHIC_GENERATED)) SetModified(drawing);
  } else if (parent->id == 0) {
    child->header.flags |= GRAPHIC_SIDE_TREE;
  }

  if (IsNormal(child)) {
    DropViewBoxesUp(parent);
    ++parent->child_count;
    if (HasFlag(child, GRAPHIC_UNLIMITED)) ++parent->unlimited_children;
    // GraphicCount answers from these numbers and GraphicFirst uses them to skip a walk, so they
    // have to change along with the ring. GraphicDelete lowers them under the same tests.
    if (KeepsCounts(parent)) {
      if (HasFlag(child, GRAPHIC_SELECTED)) ++parent->words.root.selected;
      if (HasFlag(child, GRAPHIC_UNLIMITED)) ++parent->words.root.unlimited;
    }
  }
  return child;
}

MODLX_API void MODLX_CALL GraphicDelete(GraphicRecord* parent, GraphicRecord* child) {
  CheckGraphic(parent);
  CheckGraphic(child);
  // Unlinks without freeing: the child and its tree belong to the caller afterwards. The child
  // must really be in this parent's ring, which is not checked.
  if (!parent || !child) return;
  DrawingRecord* drawing = GraphicGetDrawing(parent);
  if (child->region_mask != kRegionMaskNoDrawing) child->region_mask = kRegionMaskNoDrawing;

  ++parent->child_changes;
  // Needs the child's own links, so it comes before they are cleared. An only child points to
  // itself and leaves an empty ring.
  if (parent->first_child == child) parent->first_child = child->next == child ? nullptr : child->next;
  child->prev->next = child->next;
  child->next->prev = child->prev;
  child->next = child->prev = nullptr;
  child->parent = nullptr;

  if (IsNormal(child)) {
    // A box cannot be shrunk by a removal, so the parent and its ancestors are marked for
    // recomputation.
    MarkExtentsDirtyUp(parent);
    --parent->child_count;
    if (HasFlag(child, GRAPHIC_UNLIMITED)) --parent->unlimited_children;
    // The counts are lowered whenever insertion raised them.
    if (KeepsCounts(parent)) {
      if (HasFlag(child, GRAPHIC_SELECTED)) --parent->words.root.selected;
      if (HasFlag(child, GRAPHIC_UNLIMITED)) --parent->words.root.unlimited;
    }
  }
  WrapperNotify(child->header.wrapper, kWrapperParentChanged, 0);
  WrapperNotify(parent->header.wrapper, kWrapperChildRemoved, 0);
  if (!HasFlag(parent, GRAPHIC_SIDE_TREE) && !HasFlag(child, GRAPHIC_GENERATED)) SetModified(drawing);
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetFirstChild(GraphicRecord* parent,
                                                         GraphicRecord* child) {
  if (!parent || !child) return child;
  if (GraphicRecord* old = ParentGraphic(child)) GraphicDelete(old, child);
  // First means first of its sort: a viewport frame still ends up behind the ordinary children.
  return GraphicInsert(parent, nullptr, child);
}

MODLX_API void MODLX_CALL GraphicAttach(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!graphic) return;
  CheckGraphic(graphic);
  if (drawing) {
    SetSideTree(graphic, true);
    // The flag and the parent field change together: the flag tells readers that the untyped
    // parent is a drawing and not a graphic. Detaching clears both.
    graphic->header.flags |= GRAPHIC_ROOT;
    graphic->parent = drawing;
  } else {
    SetSideTree(graphic, false);
    graphic->header.flags &= ~GRAPHIC_ROOT;
    graphic->parent = nullptr;
  }
}

MODLX_API int32_t MODLX_CALL GraphicAttachTree(GraphicRecord* graphic) {
  if (graphic) SetSideTree(graphic, true);
  return 0;
}

MODLX_API int32_t MODLX_CALL GraphicDetachTree(GraphicRecord* graphic) {
  if (graphic) SetSideTree(graphic, false);
  return 0;
}

// --- Iteration --------------------------------------------------------------

MODLX_API GraphicRecord* MODLX_CALL GraphicFirst(GraphicRecord* parent, uintptr_t* iterator,
                                                 intptr_t, int32_t mask) {
  // Reset before any early return, so that GraphicNext after an empty walk ends at once instead of
  // using an old position.
  if (iterator) *iterator = 0;
  if (!parent || !parent->first_child) return nullptr;
  uint32_t m = NormaliseMask(mask);
  // A root that keeps counts can answer this without walking a ring that may be long.
  if (m == (GRAPHIC_NORMAL | GRAPHIC_SELECTED) && KeepsCounts(parent) &&
      parent->words.root.selected == 0)
    return nullptr;
  return qv::engine::RingWalkFirst(parent->first_child, iterator,
                                   [m](GraphicRecord* c) { return Matches(c, m); });
}

MODLX_API GraphicRecord* MODLX_CALL GraphicNext(GraphicRecord* parent, uintptr_t* iterator,
                                                intptr_t, int32_t mask) {
  if (!parent || !iterator || !*iterator) return nullptr;
  uint32_t m = NormaliseMask(mask);
  return qv::engine::RingWalkNext(parent->first_child, iterator,
                                  [m](GraphicRecord* c) { return Matches(c, m); });
}

// Backward walks: the iterator holds the next child to look at; the first
// child is looked at last and ends the walk.
MODLX_API GraphicRecord* MODLX_CALL GraphicLast(GraphicRecord* parent, uintptr_t* iterator,
                                                intptr_t ignored, int32_t mask) {
  if (iterator) *iterator = 0;
  if (!parent || !parent->first_child) return nullptr;
  uintptr_t it = reinterpret_cast<uintptr_t>(parent->first_child->prev);
  GraphicRecord* g = GraphicPrev(parent, &it, ignored, mask);
  if (iterator) *iterator = it;
  return g;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicPrev(GraphicRecord* parent, uintptr_t* iterator,
                                                intptr_t, int32_t mask) {
  if (!parent || !iterator || !*iterator) return nullptr;
  uint32_t m = NormaliseMask(mask);
  return qv::engine::RingWalkPrev(parent->first_child, iterator,
                                  [m](GraphicRecord* c) { return Matches(c, m); });
}

MODLX_API int32_t MODLX_CALL GraphicCount(GraphicRecord* parent, intptr_t, int32_t mask) {
  if (!parent) return 0;
  // The stored counts serve exact masks only. GRAPHIC_SELECTED without GRAPHIC_NORMAL gives the
  // same children through the walk below, just more slowly.
  if (mask == GRAPHIC_NORMAL) return parent->child_count;
  if (KeepsCounts(parent)) {
    if (mask == (GRAPHIC_NORMAL | GRAPHIC_SELECTED)) return parent->words.root.selected;
    if (mask == (GRAPHIC_NORMAL | GRAPHIC_UNLIMITED)) return parent->words.root.unlimited;
  }
  int32_t n = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(parent, &it, 0, mask); c;
       c = GraphicNext(parent, &it, 0, mask))
    ++n;
  return n;
}

MODLX_API int32_t MODLX_CALL GraphicForEach(GraphicRecord* parent, int32_t recursive, int32_t mask,
                                            GraphicForEachProc callback, intptr_t user_data) {
  int32_t result = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(parent, &it, 0, mask); c;
       c = GraphicNext(parent, &it, 0, mask)) {
    if (callback) {
      // A result of 0 stops the whole walk, at every level of recursion. Otherwise the last result
      // is returned, and 0 as well when no child was visited.
      result = callback(c, user_data);
      if (result == 0) return 0;
    }
    // The count matters: a nested walk that visits nothing returns 0, which would be taken for a
    // request to stop. Deeper levels use mask 1 instead of the caller's mask.
    if (recursive && c->child_count > 0) {
      result = GraphicForEach(c, recursive, 1, callback, user_data);
      if (result == 0) return 0;
    }
  }
  return result;
}

// --- Ids, drawing and application ---------------------------------------

MODLX_API int32_t MODLX_CALL GraphicGetID(GraphicRecord* graphic) {
  return graphic ? graphic->id : 0;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetID(GraphicRecord* graphic, int32_t id) {
  if (graphic) graphic->id = id;
  return graphic;
}

MODLX_API void MODLX_CALL GraphicSetTreeIDs(GraphicRecord* graphic, DrawingRecord* drawing) {
  if (!graphic || !drawing) return;
  SetModified(drawing);
  // Each normal graphic in the tree takes a new id, even if it already had one.
  NumberTree(graphic, drawing);
}

MODLX_API DrawingRecord* MODLX_CALL GraphicGetDrawing(GraphicRecord* graphic) {
  GraphicRecord* g = graphic;
  if (!g) return nullptr;
  while (!HasFlag(g, GRAPHIC_ROOT) && g->parent) g = static_cast<GraphicRecord*>(g->parent);
  // A tree whose top is not a root belongs to no drawing and gives null.
  return HasFlag(g, GRAPHIC_ROOT) ? static_cast<DrawingRecord*>(g->parent) : nullptr;
}

MODLX_API AppRecord* MODLX_CALL GraphicGetApp(GraphicRecord* graphic) {
  DrawingRecord* d = GraphicGetDrawing(graphic);
  return d && g_drawing.application ? g_drawing.application(d) : nullptr;
}

// --- Regeneration and styles ----------------------------------------------

MODLX_API GraphicRecord* MODLX_CALL GraphicSetRegenMethod(GraphicRecord* graphic, int32_t id) {
  if (!graphic) return graphic;
  graphic->regen_id = static_cast<uint16_t>(id);
  // A vertex graphic that gains a method needs a text slot; one it already has is kept.
  if (graphic->kind == GRAPHIC_KIND_VERTEX && graphic->text_attributes == 0 && graphic->regen_id != 0)
    graphic->text_attributes = 1;
  return graphic;
}

MODLX_API void** MODLX_CALL GraphicGetVtbl(GraphicRecord* graphic) {
  // Without a method, or without a seam to look it up, the default table is returned, so this
  // function itself does not answer with null in those cases.
  if (!graphic || graphic->regen_id == 0 || !g_regen.vtbl) return regen::DefaultEntryTable();
  return g_regen.vtbl(graphic);
}

MODLX_API void MODLX_CALL GraphicRegen(GraphicRecord* graphic) {
  if (!graphic || !HasFlag(graphic, GRAPHIC_NEEDS_REGEN)) return;
  uint8_t kind = graphic->kind;
  // Cleared before the work, so a nested call for the same graphic returns at the first test
  // unless the flag was set again. For arcs and texts it is left standing while the update seam
  // runs.
  if (kind != GRAPHIC_KIND_ARC && kind != GRAPHIC_KIND_TEXT) graphic->header.flags &= ~GRAPHIC_NEEDS_REGEN;
  auto regen_method = [graphic]() {
    AppRecord* app = GraphicGetApp(graphic);
    if (!app) app = CurrentApp();
    if (g_regen.regen) g_regen.regen(app, graphic);
  };
  switch (kind) {
    case GRAPHIC_KIND_ARC:
    case GRAPHIC_KIND_VIEWPORT:
    case GRAPHIC_KIND_OLE:
      if (g_kinds.update) g_kinds.update(graphic);
      break;
    case GRAPHIC_KIND_TEXT:
      // The text itself is updated before its method runs, so the method works from the current
      // state.
      if (g_kinds.update) g_kinds.update(graphic);
      if (graphic->regen_id) regen_method();
      break;
    case GRAPHIC_KIND_VERTEX:
      if (graphic->regen_id) regen_method();
      break;
    default:
      break;
  }
}

MODLX_API void MODLX_CALL GraphicSetStyles(GraphicRecord* graphic, GraphicRecord* templ) {
  if (!graphic || !templ) return;
  // A graphic outside any drawing reaches the template's drawing for the
  // duration; one linked into a side tree keeps its parent.
  bool attached = false;
  if (!graphic->parent && !GraphicGetDrawing(graphic)) {
    if (DrawingRecord* d = GraphicGetDrawing(templ)) {
      GraphicAttach(graphic, d);
      attached = true;
    }
  }
  if (graphic->kind != GRAPHIC_KIND_DATA && graphic->kind != GRAPHIC_KIND_EED) {
    graphic->style_tree = templ->style_tree;
    // GraphicSetPen and GraphicSetBrush overwrite the slot without releasing it, so the old ids
    // are kept here. They are released after the new use is added, which protects a pen that stays
    // the same.
    uint16_t old_pen = graphic->pen, old_brush = graphic->brush;
    GraphicSetPen(graphic, templ->pen);
    if (old_pen) PenRelease(old_pen, false);
    GraphicSetBrush(graphic, templ->brush);
    if (old_brush) BrushRelease(old_brush, false);
    // Layer, pen alignment and info string go through their setters, so a
    // governed graphic keeps following its tree where the template differs.
    // None of them changes which template governs it: it is found once.
    GraphicRecord* governing = GoverningTemplate(graphic);
    SetLayerGoverned(graphic, static_cast<int16_t>(templ->layer), governing);
    // The alignment sits in flag bits 23 and 24: a flag word of 0x01000000 shifted right by 23
    // gives 2.
    SetPenAlignmentGoverned(graphic, static_cast<int32_t>((templ->header.flags >> 23) & 0x3u), governing);
    graphic->last_page = templ->last_page;
    if (templ->info == kInfoNone) {
      SetInfoStringGoverned(graphic, "", governing);
    } else {
      // The setter takes text rather than an id, so the follow marker is passed as the
      // one-character string 0xFF and no info string as an empty one.
      std::string info;
      if (templ->info == kInfoFollow)
        info.assign(1, '\xFF');
      else
        InfoStringText(templ->info, &info);
      SetInfoStringGoverned(graphic, info.c_str(), governing);
    }
    // Between two texts the style is copied in any case. Once a vertex graphic is involved, it is
    // copied only if the template has a regeneration method.
    bool g_vertex = graphic->kind == GRAPHIC_KIND_VERTEX, t_vertex = templ->kind == GRAPHIC_KIND_VERTEX;
    if (HoldsTextRecord(graphic) && HoldsTextRecord(templ) &&
        (!(g_vertex || t_vertex) || templ->regen_id != 0))
      ReplaceTextSlot(graphic, templ->text_attributes);
    if (graphic->kind == GRAPHIC_KIND_TEXT && templ->kind == GRAPHIC_KIND_TEXT) {
      graphic->words.text.justification = templ->words.text.justification;
      graphic->words.text.width_factor = templ->words.text.width_factor;
    }
    // Comes after the text slot: it fills in slot 1 when the slot is empty, which must not
    // pre-empt a copied style.
    GraphicSetRegenMethod(graphic, templ->regen_id);
  }
  if (attached) GraphicAttach(graphic, nullptr);
}

MODLX_API void MODLX_CALL GraphicSetPen(GraphicRecord* graphic, uint16_t pen) {
  // Adds a use for the new pen but does not release the old one; a caller that replaces a pen does
  // that itself, as GraphicSetStyles does. The same holds for GraphicSetBrush.
  if (!graphic) return;
  graphic->pen = pen;
  PenAddUse(pen);
}

MODLX_API void MODLX_CALL GraphicSetBrush(GraphicRecord* graphic, uint16_t brush) {
  if (!graphic) return;
  graphic->brush = brush;
  BrushAddUse(brush);
}

MODLX_API void MODLX_CALL GraphicSetTextSt(GraphicRecord* graphic, uint16_t text) {
  if (!graphic) return;
  graphic->text_attributes = text;
  // Ids 0 and 1 are not counted. An id without a record stays in the slot but adds no use either.
  if (text == 0 || text == 1) return;
  const TextAttributes* record = TextRecord(CurrentTextTable(), text);
  if (!record) return;
  char face[256];
  TextStyleGetFontName(text, face, sizeof face);
  InfoStringTableReplace(kInfoNone, face, kDefaultFontFace);
  TextStyleAddUse(text);
}

// --- Wrappers ---------------------------------------------------------------

MODLX_API IWrapperLink* MODLX_CALL GraphicGetWrapper(GraphicRecord* graphic) {
  return graphic ? graphic->header.wrapper : nullptr;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetWrapper(GraphicRecord* graphic,
                                                      IWrapperLink* wrapper) {
  // A plain store: the wrapper that was there before is not told.
  if (graphic) graphic->header.wrapper = wrapper;
  return graphic;
}

// --- Work plane -------------------------------------------------------------

namespace qv::engine {

GraphicRecord* WorkPlaneGraphicNew(DrawingRecord* drawing, const Matrix* matrix) {
  GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  if (!g) return nullptr;
  // The outline of a unit square, closed by repeating the first corner. The pen is up on the way
  // to the first point and down for the four sides.
  static const double kSquare[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
  VertexRecord* v = NewVertex(0, 0, 0, VERTEX_FLAGS_DEFAULT);
  bool ok = v != nullptr;
  for (int i = 0; ok && i < 5; ++i) {
    VertexSet(v, kSquare[i][0], kSquare[i][1], 0);
    v->flags = i == 0 ? (VERTEX_FLAGS_DEFAULT & ~VERTEX_PEN_DOWN) : VERTEX_FLAGS_DEFAULT;
    ok = GraphicVertexAdd(g, v) != nullptr;
  }
  VertexDispose(&v);
  // The graphic gets its own copy of the matrix, which ReleaseResources frees. A failed copy fails
  // the whole creation.
  if (ok && matrix) ok = (g->matrix = MatrixCopyEx(matrix)) != nullptr;
  if (!ok) {
    GraphicDumpAll(&g);
    return nullptr;
  }
  // Pen: red, and dashed in device units when the drawing has "DASHED".
  int32_t red = 255;
  float scale = 0.1f;
  uint8_t system = 2;
  int16_t dashed = 0;
  if (TableRecord* styles = drawing && g_drawing.line_styles ? g_drawing.line_styles(drawing) : nullptr) {
    uintptr_t it = 0;
    // An id of 0 means that the drawing has no such line style, and the pen is then set to red
    // alone.
    dashed = static_cast<int16_t>(TableEntryGetIDFirst(styles, &it, "DASHED"));
  }
  uint16_t pen = dashed ? PenSetAttributes(g->pen, &scale, nullptr, &red, &dashed, &system)
                        : PenSetAttributes(g->pen, nullptr, nullptr, &red, nullptr, nullptr);
  // If no pen could be made, the graphic keeps the one that GraphicNewEx gave it.
  if (pen) g->pen = pen;
  g->header.flags |= GRAPHIC_DRAWN;
  // The drawing owns the graphic once it is in the slot. Without a drawing or a seam there is no
  // slot, and the caller remains the owner.
  if (GraphicRecord** slot = drawing && g_drawing.work_plane ? g_drawing.work_plane(drawing) : nullptr) {
    // The plane it replaces goes (it was owned by the drawing alone).
    if (*slot && *slot != g) GraphicDispose(slot);
    *slot = g;
  }
  return g;
}

}  // namespace qv::engine
