// Internal side of the graphic tree: the graphic record, the helpers the
// tree, state and extents code share, and the seams through which the
// drawing record and the kinds built elsewhere take part.
#pragma once

#include <cstdint>

#include "core/record_header.h"
#include "modlx/graphic.h"

struct Matrix;
struct TableRecord;

namespace qv::engine {
struct RegionGrid;
}

struct GraphicRecord {
  qv::engine::RecordHeader header;  // tag 3, wrapper, flags, cached box
  uint16_t region_mask;             // 0xAAAA outside a drawing tree
  uint8_t kind;
  uint16_t regen_id;
  int32_t id;    // 0 when not numbered
  void* parent;  // the parent graphic; for a root (0x100) the drawing
  int32_t vertex_count;
  VertexRecord* first_vertex;
  int32_t child_count;  // children with flag 0x1 only
  GraphicRecord* first_child;
  GraphicRecord* next;  // the parent's child ring
  GraphicRecord* prev;
  uint16_t layer;
  uint16_t pen;
  uint16_t brush;
  uint16_t style_tree;
  uint16_t info;
  int32_t data_length;
  void* data;
  uint16_t last_page;
  uint16_t undo_refs;
  Matrix* matrix;  // owned; null = identity
  VertexRecord* reference_point;
  uint16_t text_flags;
  uint16_t text_attributes;
  int32_t regen_lock;  // GraphicRegenLock / GraphicRegenUnlock
  union {
    struct {
      int32_t selected;  // selected normal children
      int32_t unused;
      int32_t unlimited;  // unlimited normal children
    } root;
    struct {
      uint16_t justification;
      double width_factor;  // -1.0 = none
    } text;
    struct {
      int32_t horizontal;
      int32_t vertical;
    } mesh;
    struct {
      void* first_facet;
      int32_t facet_count;
    } surface;
  } words;
  // Normal children with 0x200, kept by every graphic (the root count in
  // the kind words is the one GraphicCount answers for kind 1).
  int32_t unlimited_children;
  // A box that depends on the view (a pen width in view units) is kept
  // while the graphic stays clean and these still hold: the pen width and
  // scale system and the view's scale it was measured with.
  bool view_box_kept;
  uint8_t view_box_system;
  float view_box_width;
  double view_box_scale;
  // Raised whenever the child ring or a child's normal flag changes
  // (GraphicGetChildChanges), so that positional walks can resume.
  uint32_t child_changes;
};

namespace qv::engine {

constexpr uint32_t kNewGraphicFlags = 0x60000013;
constexpr uint16_t kTextLayoutPending = 0x7000;
constexpr uint16_t kDefaultJustification = 0x1000;
// Bytes per vertex in GraphicSize.
constexpr int32_t kVertexSizeEstimate = 48;

inline bool HasFlag(const GraphicRecord* g, uint32_t bits) { return (g->header.flags & bits) != 0; }
inline bool IsNormal(const GraphicRecord* g) { return HasFlag(g, GRAPHIC_NORMAL); }
// Only kind-1 graphics keep the selected and unlimited counts in their
// kind words; every kind-1 graphic keeps them, placed in a drawing or not,
// so that linking and unlinking always balance.
inline bool KeepsCounts(const GraphicRecord* g) { return g && g->kind == GRAPHIC_KIND_ROOT; }
// The parent graphic; null for a root (whose parent field is a drawing)
// and for an unlinked graphic.
inline GraphicRecord* ParentGraphic(const GraphicRecord* g) {
  return HasFlag(g, GRAPHIC_ROOT) ? nullptr : static_cast<GraphicRecord*>(g->parent);
}

// Marks the extents of the graphic and of each ancestor dirty, up to and
// including the first root.
void MarkExtentsDirtyUp(GraphicRecord* g);
// A change of g's shape or of what lies below it: the boxes that depend on
// the view, from g up to its root, are no longer kept (they are measured
// again, not grown).
inline void DropViewBoxesUp(GraphicRecord* g) {
  for (GraphicRecord* a = g; a; a = ParentGraphic(a)) {
    a->view_box_kept = false;
    if (HasFlag(a, GRAPHIC_ROOT)) break;
  }
}
// Sets 0x2000 on, or clears it from, the graphic and all its normal
// descendants.
void SetSideTree(GraphicRecord* g, bool on);
// Stores the parent, clears the side-tree bit in the subtree when the
// graphic has it, and sends code 11.
void GraphicSetParent(GraphicRecord* g, void* parent);
// The internal recomputation: ExtentsRegenSelEx without matrix and result.
void ExtentsRegenSel(GraphicRecord* g, bool force, bool selected_only, void* viewport);
// 1 when the graphic's mask (brought up to date first) shares a column and
// a row with the query mask.
int32_t GraphicInRegion(GraphicRecord* g, uint16_t query);
// Writes 0x5555 into the mask of every graphic directly under the root.
void DrawingResetRegionMasks(DrawingRecord* drawing);

// The engine's scratch graphic: a vertex graphic of 200 vertices at the
// origin, made with the first application of the process and freed with
// the last one; null while there is none.
GraphicRecord* ScratchGraphic();
// Makes it (nothing when it exists); false when it cannot be made.
bool ScratchGraphicMake();
// Frees it once and clears it.
void ScratchGraphicFree();
constexpr int32_t kScratchVertices = 200;

// The drawing's work-plane graphic: a vertex graphic holding the closed
// unit square, (0, 0) pen up, (0, 1), (1, 1), (1, 0), (0, 0); red, and
// dashed in device units (scale system 2, pen scale 0.1) when the drawing
// has the line style "DASHED"; with a copy of the matrix.  It is stored as
// the drawing's work plane, and the plane it replaces is disposed.  Null
// when it cannot be made (the previous plane is then kept).
GraphicRecord* WorkPlaneGraphicNew(DrawingRecord* drawing, const Matrix* matrix);

// Installs the seams and hooks that join the tree to the application and
// drawing records.
void InstallRecordSeams();

// --- Seams ------------------------------------------------------------------
// Each seam is a table of function pointers; a null entry takes the
// documented neutral default.  The record or kind that owns the data
// installs its table when it exists.

// What the tree needs of a drawing record.
struct GraphicDrawingSeams {
  // The drawing's application (null: none).
  AppRecord* (*application)(DrawingRecord* drawing) = nullptr;
  // Sets the drawing's modified flag (default: nothing).
  void (*set_modified)(DrawingRecord* drawing) = nullptr;
  // The next graphic id; the drawing's counter moves on (default: 0).
  int32_t (*take_next_id)(DrawingRecord* drawing) = nullptr;
  // The drawing's region grid (default: none).
  RegionGrid* (*region_grid)(DrawingRecord* drawing) = nullptr;
  // The drawing's root graphic (default: none).
  GraphicRecord* (*root)(DrawingRecord* drawing) = nullptr;
  // $LIMMIN and $LIMMAX; false when they cannot be read (default: false,
  // the box (0, 0, 0) to (1, 1, 1) is taken).
  bool (*limits)(DrawingRecord* drawing, double min[3], double max[3]) = nullptr;
  // The drawing's line-style table (default: none).
  TableRecord* (*line_styles)(DrawingRecord* drawing) = nullptr;
  // The work-plane slot of the drawing (default: none, no plane is kept).
  GraphicRecord** (*work_plane)(DrawingRecord* drawing) = nullptr;
  // The drawing's active viewport (default: none).
  void* (*active_viewport)(DrawingRecord* drawing) = nullptr;
  // The drawing's default tree group (default: none).
  GraphicRecord* (*default_tree)(DrawingRecord* drawing) = nullptr;
  // The drawing's "_PropertyTrees_" table (default: none).
  TableRecord* (*property_trees)(DrawingRecord* drawing) = nullptr;
};
void SetGraphicDrawingSeams(const GraphicDrawingSeams& seams);

// The current application (AppGetCurrentApp); default: none.
using CurrentAppSeam = AppRecord* (*)();
void SetCurrentAppSeam(CurrentAppSeam current_app);
CurrentAppSeam GetCurrentAppSeam();
AppRecord* CurrentApp();

// The regen-method dispatch.
struct GraphicRegenSeams {
  // RegenMethodOnNewGraphic: 0 refuses the new graphic (default: accept).
  int32_t (*on_new_graphic)(AppRecord* app, GraphicRecord* g) = nullptr;
  // RegenMethodRegen (default: nothing).
  void (*regen)(AppRecord* app, GraphicRecord* g) = nullptr;
  // GraphicGetVtbl for a graphic with a regen method (default: the default
  // table).
  void** (*vtbl)(GraphicRecord* g) = nullptr;
};
void SetGraphicRegenSeams(const GraphicRegenSeams& seams);

// The kinds whose data and behaviour are built elsewhere: arcs, text,
// viewport frames, OLE objects, extended data, block insertions, surfaces.
struct GraphicKindSeams {
  // Makes the kind data of an arc (2), viewport frame (4), OLE object (15)
  // or block insertion (17) into data/data_length and, with the
  // with-vertices flag, the frame corners of kinds 4 and 15; false fails
  // the creation.  Default: a zero-filled block of the kind's size, no
  // corners.
  bool (*make_data)(GraphicRecord* g, bool with_vertices) = nullptr;
  // Lays out a new text's six default vertices from the origin vertex
  // (TextSetVWHAEx with the default height).  Default: nothing.
  void (*text_layout)(GraphicRecord* g, VertexRecord* origin) = nullptr;
  // Regeneration of arcs, viewport frames, texts and OLE objects
  // (ArcUpdate, ViewportGraphicUpdate, TextUpdate, OleGraphicUpdate).
  // Default: nothing.
  void (*update)(GraphicRecord* g) = nullptr;
  // Releases what a kind owns besides its data block: the OLE object (kind
  // 15, or kind 11 with 0x8000) and a surface's facets.  Default: nothing.
  void (*release)(GraphicRecord* g) = nullptr;
  // Frees the owned datum of every item of an extended-data table (an item
  // datum shared by several items is freed once); the table itself is
  // disposed by the caller.  Default: the strings, binary chunks and point
  // vertices of the standard group codes.
  void (*release_eed)(TableRecord* table) = nullptr;
  // The box of an arc from its data, or of a block insertion from its
  // block, in the graphic's own frame; false adds nothing.  Default: false.
  bool (*arc_box)(GraphicRecord* g, Extents* box) = nullptr;
  bool (*insert_box)(GraphicRecord* g, Extents* box) = nullptr;
  // The graphic of the block a block insertion shows (default: none).
  GraphicRecord* (*insert_block_graphic)(GraphicRecord* g) = nullptr;
  // A distance given in scale system 2 (device units) in drawing units,
  // through the viewport (ViewportGetScaleSystemDistance).  Default: no
  // viewport can convert it, so 0 (no widening).
  double (*scale_system_distance)(void* viewport, double distance) = nullptr;
  // An OLE graphic's selection changed (default: nothing).
  void (*ole_selected)(GraphicRecord* g, bool on) = nullptr;
  // Draws the graphic again into its drawing's active viewport (default:
  // nothing).
  void (*redraw)(GraphicRecord* g) = nullptr;
};
void SetGraphicKindSeams(const GraphicKindSeams& seams);
const GraphicKindSeams& KindSeams();

// Regeneration by kind, the dispatch installed as the update seam: each
// kind that regenerates itself sets its own entry (default: nothing).
using KindUpdate = void (*)(GraphicRecord* g);
void SetKindUpdate(uint8_t kind, KindUpdate update);
KindUpdate GetKindUpdate(uint8_t kind);
void UpdateByKind(GraphicRecord* g);

// Layer state of a graphic's layer, for the four layer predicates.
constexpr uint32_t kLayerInvisible = 0x1;
constexpr uint32_t kLayerFrozen = 0x2;
constexpr uint32_t kLayerReadOnly = 0x4;
// How a graphic's layer holds it back, with the layer looked up once (in
// layer.cpp): 2 when the layer is hidden, frozen, missing or the "no layer"
// layer 0xFFFF, 1 when it is only read-only, 0 when it does not (layer 0,
// or no drawing).
int LayerHold(GraphicRecord* graphic);
struct GraphicLayerSeams {
  // The state bits of the graphic's layer (default: 0, visible and open).
  uint32_t (*layer_state)(GraphicRecord* g) = nullptr;
};
void SetGraphicLayerSeams(const GraphicLayerSeams& seams);

// Links between subjects (0x1000) and associates (0x800).
struct GraphicLinkSeams {
  // Calls visit for every associate of the subject's links.
  void (*for_each_associate)(GraphicRecord* subject, void (*visit)(GraphicRecord*, void*),
                             void* context) = nullptr;
  // True when any subject of the associate's links is selected.
  bool (*any_subject_selected)(GraphicRecord* associate) = nullptr;
};
void SetGraphicLinkSeams(const GraphicLinkSeams& seams);

// Internal access used across the graphic sources.
const GraphicDrawingSeams& DrawingSeams();
const GraphicRegenSeams& RegenSeams();
const GraphicLayerSeams& LayerSeams();
const GraphicLinkSeams& LinkSeams();

// The default kind-data sizes used until the kinds install make_data.
int32_t DefaultKindDataSize(uint8_t kind);

// Installs how an owned vertex reaches its owner graphic and the release
// of the standard extended-data items.
void InstallGraphicTreeSeams();
// Start values at process attach: no scratch graphic.
void GraphicProcessAttach();

}  // namespace qv::engine
