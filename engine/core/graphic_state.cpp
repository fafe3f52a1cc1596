// The state bits of graphics: selection and its propagation along links,
// the normal and deleted states that undo toggles, the dirty flags, the
// unlimited and segments-only bits, raw flag access and the predicates.
// The counts a kind-1 root keeps follow every change made here, except a
// raw flag write.
#include <cmath>

#include "core/extents.h"
#include "core/graphic.h"
#include "core/pen_brush_text.h"
#include "core/ring_walk.h"
#include "geometry/matrix.h"
#include "geometry/region_grid.h"

namespace qv::engine {
namespace {

void SetBit(GraphicRecord* g, uint32_t bit, bool on) {
  if (on)
    g->header.flags |= bit;
  else
    g->header.flags &= ~bit;
}

// The links of one graphic follow its new selection state.
void FollowLinks(GraphicRecord* g, bool on) {
  const GraphicLinkSeams& links = LinkSeams();
  if (HasFlag(g, GRAPHIC_LINK_SUBJECT) && links.for_each_associate) {
    // The plus signs turn both lambdas into plain function pointers, giving the conditional one
    // type. Selecting marks only associates not already selected directly or through a parent;
    // deselecting visits only those that carry the mark.
    auto visit = on ? +[](GraphicRecord* a, void*) {
      if (!GraphicGetSelected(a)) GraphicSetSelectedByAssoc(a, 1);
    }
                    : +[](GraphicRecord* a, void*) {
                        if (HasFlag(a, GRAPHIC_SELECTED_BY_ASSOC)) GraphicSetSelectedByAssoc(a, 0);
                      };
    links.for_each_associate(g, visit, nullptr);
  }
  // This runs for either direction: a graphic being deselected is still marked by association
  // while one of its own subjects stays selected.
  if (HasFlag(g, GRAPHIC_LINK_ASSOCIATE) && links.any_subject_selected &&
      links.any_subject_selected(g))
    GraphicSetSelectedByAssoc(g, 1);
  if (g->kind == GRAPHIC_KIND_OLE && KindSeams().ole_selected) KindSeams().ole_selected(g, on);
}

// Children are not selected themselves; only their links follow.
void FollowLinksBelow(GraphicRecord* g, bool on) {
  // Deleted children are skipped together with everything below them.
  RingForEach(g->first_child, [on](GraphicRecord* c) {
    if (IsNormal(c)) {
      FollowLinks(c, on);
      FollowLinksBelow(c, on);
    }
  });
}

// The bit is written before the links are followed, because the link code asks for the current
// selection state. Setting the state it already has stops early, so the root's count cannot move
// twice.
void SetSelected(GraphicRecord* g, bool on, bool count) {
  bool was = HasFlag(g, GRAPHIC_SELECTED);
  SetBit(g, GRAPHIC_SELECTED, on);
  if (was == on) return;
  GraphicRecord* parent = ParentGraphic(g);
  // Only normal graphics are counted; SetNormal adds or removes a selected one when its state
  // changes.
  if (count && IsNormal(g) && KeepsCounts(parent)) parent->words.root.selected += on ? 1 : -1;
  FollowLinks(g, on);
  FollowLinksBelow(g, on);
}

// Leaves exactly one of the normal and deleted bits set and returns the new flags. The counts move
// only on a real switch between the two: deleting a selected child takes child_count from 5 to 4
// and the root's selected count from 3 to 2, and deleting it again changes nothing.
uint32_t SetNormal(GraphicRecord* g, bool normal, bool count) {
  uint32_t before = g->header.flags;
  g->header.flags = (before & ~(GRAPHIC_NORMAL | GRAPHIC_DELETED)) |
                    (normal ? GRAPHIC_NORMAL : GRAPHIC_DELETED);
  GraphicRecord* parent = ParentGraphic(g);
  // Counts changes of the normal bit even when the caller asked for the other counts to be left
  // alone.
  if (parent && ((before ^ g->header.flags) & GRAPHIC_NORMAL)) ++parent->child_changes;
  // Without counting the work ends here, so the extents of the ancestors stay untouched as well.
  if (!count || !parent) return g->header.flags;
  int delta = 0;
  // A graphic that had neither bit before gives a delta of 0, so its first state changes no count.
  if (normal && (before & GRAPHIC_DELETED)) delta = 1;
  if (!normal && (before & GRAPHIC_NORMAL)) delta = -1;
  if (delta == 0) return g->header.flags;
  parent->child_count += delta;
  if (HasFlag(g, GRAPHIC_UNLIMITED)) parent->unlimited_children += delta;
  if (KeepsCounts(parent)) {
    // The selected and unlimited bits survive deletion, which lets a restore add back exactly what
    // the deletion took away.
    if (HasFlag(g, GRAPHIC_SELECTED)) parent->words.root.selected += delta;
    if (HasFlag(g, GRAPHIC_UNLIMITED)) parent->words.root.unlimited += delta;
  }
  if (delta > 0) {
    // Once a dirty box is met, all ancestors above it become dirty too, since their boxes can no
    // longer be grown reliably from this graphic alone. With a clean parent and a dirty
    // grandparent, the parent is extended and the grandparent and those above are marked.
    bool dirty = HasFlag(g, kFlagExtentsDirty);
    for (GraphicRecord* a = parent; a; a = ParentGraphic(a)) {
      dirty = dirty || HasFlag(a, kFlagExtentsDirty);
      if (dirty)
        GraphicSetExtentsDirty(a, 1);
      else
        ExtentsAddGraphic(reinterpret_cast<Extents*>(a), g);
      if (HasFlag(a, GRAPHIC_ROOT)) break;
    }
  } else {
    for (GraphicRecord* a = parent; a; a = ParentGraphic(a)) {
      ExtentsDeleteGraphic(reinterpret_cast<Extents*>(a), g);
      // The root itself is still updated before the walk stops.
      if (HasFlag(a, GRAPHIC_ROOT)) break;
    }
  }
  return g->header.flags;
}

// Without a layer handler no layer bit is reported, so the layer tests in the predicates below all
// pass.
uint32_t LayerState(GraphicRecord* g) {
  return LayerSeams().layer_state ? LayerSeams().layer_state(g) : 0;
}

bool SubjectBelow(const GraphicRecord* g) {
  return RingFind(g->first_child, [](const GraphicRecord* c) {
           return IsNormal(c) && (HasFlag(c, GRAPHIC_LINK_SUBJECT) || SubjectBelow(c));
         }) != nullptr;
}

}  // namespace
}  // namespace qv::engine

using namespace qv::engine;

// A child of a selected graphic answers 1 without its own bit being set. The mark by association
// does not count here.
MODLX_API int32_t MODLX_CALL GraphicGetSelected(GraphicRecord* graphic) {
  for (GraphicRecord* g = graphic; g; g = ParentGraphic(g))
    if (HasFlag(g, GRAPHIC_SELECTED)) return 1;
  return 0;
}

MODLX_API void MODLX_CALL GraphicSetSelected(GraphicRecord* graphic, int32_t on) {
  if (graphic) SetSelected(graphic, on != 0, true);
}

MODLX_API void MODLX_CALL GraphicSetSelectedByAssoc(GraphicRecord* graphic, int32_t on) {
  if (!graphic) return;
  bool was = HasFlag(graphic, GRAPHIC_SELECTED_BY_ASSOC);
  if (on) {
    graphic->header.flags |= GRAPHIC_SELECTED_BY_ASSOC;
  } else {
    const GraphicLinkSeams& links = LinkSeams();
    // A request to clear the mark is refused while any subject is still selected, so an associate
    // of two selected subjects keeps it until both are deselected.
    if (!links.any_subject_selected || !links.any_subject_selected(graphic))
      graphic->header.flags &= ~GRAPHIC_SELECTED_BY_ASSOC;
  }
  bool now = HasFlag(graphic, GRAPHIC_SELECTED_BY_ASSOC);
  // Compares the bit itself, not the request, so a refused clearing causes no redraw.
  if (was != now && IsNormal(graphic) && KindSeams().redraw) KindSeams().redraw(graphic);
}

MODLX_API uint32_t MODLX_CALL GraphicSetNormal(GraphicRecord* graphic, int32_t normal) {
  return graphic ? SetNormal(graphic, normal != 0, true) : 0;
}

// Touches only this graphic's bit; nothing is passed to parents or children.
MODLX_API GraphicRecord* MODLX_CALL GraphicSetDirty(GraphicRecord* graphic, int32_t on) {
  if (graphic) SetBit(graphic, GRAPHIC_NEEDS_REGEN, on != 0);
  return graphic;
}

MODLX_API void MODLX_CALL GraphicSetExtentsDirty(GraphicRecord* graphic, int32_t on) {
  if (!graphic) return;
  ExtentsSetDirty(reinterpret_cast<Extents*>(graphic), on);
  // Cached view boxes and the region mask depend on the extents, so both are invalidated with
  // them. Clearing the dirty state restores neither.
  if (on) DropViewBoxesUp(graphic);
  if (on && graphic->region_mask != kRegionMaskNoDrawing) graphic->region_mask = kRegionMaskRecompute;
}

MODLX_API void MODLX_CALL GraphicSetUnlimited(GraphicRecord* graphic, int32_t on) {
  if (!graphic) return;
  bool was = HasFlag(graphic, GRAPHIC_UNLIMITED);
  SetBit(graphic, GRAPHIC_UNLIMITED, on != 0);
  GraphicRecord* parent = ParentGraphic(graphic);
  // Follows the same rule as SetNormal: only normal children are counted. Changing the bit on a
  // deleted graphic moves no count, and a later restore counts it by the bit it has then.
  if (was != (on != 0) && IsNormal(graphic) && parent) {
    parent->unlimited_children += on ? 1 : -1;
    if (KeepsCounts(parent)) parent->words.root.unlimited += on ? 1 : -1;
  }
}

MODLX_API int32_t MODLX_CALL GraphicGetSegmentsOnly(GraphicRecord* graphic) {
  return graphic && HasFlag(graphic, GRAPHIC_SEGMENTS_ONLY) ? 1 : 0;
}

MODLX_API GraphicRecord* MODLX_CALL GraphicSetSegmentsOnly(GraphicRecord* graphic, int32_t on) {
  if (graphic) SetBit(graphic, GRAPHIC_SEGMENTS_ONLY, on != 0);
  return graphic;
}

MODLX_API uint32_t MODLX_CALL prGraphicGetFlags(GraphicRecord* graphic) {
  return graphic ? graphic->header.flags : 0;
}

// The normal and selected bits are cleared first and then applied through
// their own operations, so that links and extents follow; the parent's
// counts are left as they were.
MODLX_API void MODLX_CALL prGraphicSetFlags(GraphicRecord* graphic, uint32_t flags) {
  if (!graphic) return;
  // The old extents bit is kept through the raw write, so that a difference goes through
  // GraphicSetExtentsDirty and its invalidation of view boxes and region mask.
  uint32_t old_dirty = graphic->header.flags & kFlagExtentsDirty;
  graphic->header.flags = flags & ~(GRAPHIC_NORMAL | GRAPHIC_SELECTED | GRAPHIC_DELETED);
  graphic->header.flags = (graphic->header.flags & ~kFlagExtentsDirty) | old_dirty;
  // If both state bits are given, normal wins; if neither is, both stay clear. This comes before
  // the selection because a change of the association mark redraws only a normal graphic.
  if (flags & (GRAPHIC_NORMAL | GRAPHIC_DELETED)) SetNormal(graphic, flags & GRAPHIC_NORMAL, false);
  SetSelected(graphic, flags & GRAPHIC_SELECTED, false);
  if (old_dirty != (flags & kFlagExtentsDirty))
    GraphicSetExtentsDirty(graphic, (flags & kFlagExtentsDirty) != 0);
}

// The root bit says what the parent pointer holds (a drawing, not a
// graphic), so it stays the graphic's own: taken from the source, a graphic
// attached to a drawing would walk into the drawing as if it were a parent
// graphic, and a child would answer its parent graphic as its drawing.
MODLX_API void MODLX_CALL GraphicCopyFlags(GraphicRecord* graphic, GraphicRecord* source) {
  if (!graphic || !source) return;
  prGraphicSetFlags(graphic, (source->header.flags & ~GRAPHIC_ROOT) | (graphic->header.flags & GRAPHIC_ROOT));
}

MODLX_API int32_t MODLX_CALL GraphicIsShowable(GraphicRecord* graphic) {
  if (!graphic) return 0;
  return (LayerState(graphic) & (kLayerInvisible | kLayerFrozen)) ? 0 : 1;
}

// Stricter than GraphicIsShowable: a read-only layer still shows its graphics but does not let
// them be selected.
MODLX_API int32_t MODLX_CALL GraphicIsSelectable(GraphicRecord* graphic) {
  if (!graphic || HasFlag(graphic, GRAPHIC_UNLIMITED)) return 0;
  return (LayerState(graphic) & (kLayerInvisible | kLayerFrozen | kLayerReadOnly)) ? 0 : 1;
}

MODLX_API int32_t MODLX_CALL GraphicIsChangable(GraphicRecord* graphic) {
  if (!graphic || HasFlag(graphic, GRAPHIC_UNLIMITED | GRAPHIC_NOT_CHANGEABLE)) return 0;
  return (LayerState(graphic) & (kLayerInvisible | kLayerFrozen | kLayerReadOnly)) ? 0 : 1;
}

// The unlimited bit is not tested here; the layer conditions are those of GraphicIsChangable.
MODLX_API int32_t MODLX_CALL GraphicIsChangableOrUnlimited(GraphicRecord* graphic) {
  if (!graphic || HasFlag(graphic, GRAPHIC_NOT_CHANGEABLE)) return 0;
  return (LayerState(graphic) & (kLayerInvisible | kLayerFrozen | kLayerReadOnly)) ? 0 : 1;
}

// Returns the masked bit, not 1, so compare the result with zero.
MODLX_API uint32_t MODLX_CALL GraphicIs2D(GraphicRecord* graphic) {
  return graphic ? graphic->header.flags & GRAPHIC_2D : 0;
}

MODLX_API int32_t MODLX_CALL GraphicIsFlexiExtents(GraphicRecord* graphic) {
  if (!graphic) return 0;
  // A missing pen gives 0. The width is tested by magnitude, so a negative one counts as well.
  const PenAttributes* pen = PenRecord(CurrentPenTable(), graphic->pen);
  return pen && pen->scale_system != 0 && std::fabs(pen->width) > kGeometryEpsilon ? 1 : 0;
}

// Narrower than the group caption in the metrics report, which does not look at vertices once
// there are children: a graphic with 2 children and 4 vertices is captioned as a group there but
// gives 0 here.
MODLX_API int32_t MODLX_CALL GraphicGetIsGroup(GraphicRecord* graphic) {
  return graphic && graphic->kind == GRAPHIC_KIND_VERTEX && graphic->regen_id == 0 &&
                 graphic->vertex_count == 0 && graphic->child_count > 0
             ? 1
             : 0;
}

MODLX_API int32_t MODLX_CALL GraphicGetSubjectRecursive(GraphicRecord* graphic) {
  if (!graphic) return 0;
  // The graphic's own bit counts even if it is deleted, while below it only normal children are
  // searched.
  return HasFlag(graphic, GRAPHIC_LINK_SUBJECT) || SubjectBelow(graphic) ? 1 : 0;
}
