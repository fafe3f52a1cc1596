// Where the graphic tree meets the application and drawing records: the
// drawing seams read the drawing record, the layer predicates read the
// drawing's layers, and the tree takes its part in the records' lives (the scratch graphic with the first and last
// application, the root, the work plane and the disposal of a drawing's
// graphics).
#include "core/app.h"
#include "core/block.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "core/kinds.h"
#include "core/undo.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "geometry/region_grid.h"
#include "modlx/matrix.h"
#include "modlx/graphic_style.h"
#include "modlx/layer.h"
#include "modlx/variables.h"
#include "render/draw.h"
#include "render/viewport.h"

namespace qv::engine {
namespace {

constexpr uint16_t kVarLimMin = 20485;  // $LIMMIN
constexpr uint16_t kVarLimMax = 20486;  // $LIMMAX

bool Limits(DrawingRecord* d, double lo[3], double hi[3]) {
  if (!d->variables) return false;
  VertexRecord a{}, b{};
  if (!TableGetVertexVar(d->variables, kVarLimMin, &a) ||
      !TableGetVertexVar(d->variables, kVarLimMax, &b))
    return false;
  lo[0] = a.x, lo[1] = a.y, lo[2] = a.z;
  hi[0] = b.x, hi[1] = b.y, hi[2] = b.z;
  return true;
}

void* ActiveViewport(DrawingRecord* d) { return DrawingGetActiveViewport(d); }

// A root set on a drawing: the drawing becomes its parent, and a root
// without id is numbered from the drawing's next id.
void RootSet(DrawingRecord* d, GraphicRecord* root) {
  GraphicSetParent(root, d);
  if (root->id == 0) GraphicSetTreeIDs(root, d);
}

// The work plane made through the drawing's export.
GraphicRecord* WorkPlaneNew(DrawingRecord* d, const Matrix* matrix) {
  return WorkPlaneGraphicNew(d, matrix);
}

void SetMatrix(GraphicRecord* g, const Matrix* matrix) {
  Matrix* copy = matrix ? MatrixCopyEx(matrix) : nullptr;
  if (matrix && !copy) return;
  MatrixDispose(&g->matrix);
  g->matrix = copy;
  MarkExtentsDirtyUp(g);
}

}  // namespace

void InstallRecordSeams() {
  GraphicDrawingSeams s;
  s.application = [](DrawingRecord* d) { return d->app; };
  s.set_modified = [](DrawingRecord* d) { d->modified = 1; };
  s.take_next_id = [](DrawingRecord* d) { return d->next_graphic_id++; };
  s.region_grid = [](DrawingRecord* d) { return d->region_grid; };
  s.root = [](DrawingRecord* d) { return d->root; };
  s.limits = &Limits;
  s.line_styles = [](DrawingRecord* d) { return DrawingTable(d, kLineStylesSuffix); };
  s.work_plane = [](DrawingRecord* d) { return &d->work_plane; };
  s.active_viewport = &ActiveViewport;
  s.default_tree = [](DrawingRecord* d) { return d->default_tree; };
  s.property_trees = [](DrawingRecord* d) { return DrawingTable(d, kPropertyTreesSuffix); };
  SetGraphicDrawingSeams(s);
  SetCurrentAppSeam(&AppGetCurrentApp);

  // Pens of scale system 2 widen extents by their device width, converted
  // through the viewport.
  GraphicKindSeams kinds = KindSeams();
  kinds.scale_system_distance = &ViewportDeviceDistance;
  // A graphic whose look changed is drawn again in its drawing's view.
  kinds.redraw = &RedrawInActiveViewport;
  SetGraphicKindSeams(kinds);

  AppLifecycleHooks app = GetAppLifecycleHooks();
  app.scratch_make = [] { ScratchGraphicMake(); };
  app.scratch_free = &ScratchGraphicFree;
  SetAppLifecycleHooks(app);

  DrawingLifecycleHooks drawing = GetDrawingLifecycleHooks();
  drawing.dump_tree = &GraphicDumpAll;
  drawing.graphic_dispose = &GraphicDispose;
  drawing.root_set = &RootSet;
  drawing.work_plane_new = &WorkPlaneNew;
  drawing.graphic_matrix = [](GraphicRecord* g) -> const Matrix* { return g->matrix; };
  drawing.graphic_set_matrix = &SetMatrix;
  // The layer as the accessors answer it, resolved through the style tree.
  drawing.graphic_layer = [](GraphicRecord* g) { return static_cast<uint16_t>(GraphicGetLayer(g)); };
  drawing.graphic_drawing = &GraphicGetDrawing;
  SetDrawingLifecycleHooks(drawing);

  // The layer predicates read the graphic's layer in its drawing.
  GraphicLayerSeams layers;
  layers.layer_state = [](GraphicRecord* g) -> uint32_t {
    const int hold = LayerHold(g);
    if (hold == 2) return kLayerInvisible | kLayerFrozen | kLayerReadOnly;
    return hold == 1 ? kLayerReadOnly : 0;
  };
  SetGraphicLayerSeams(layers);

  // What an undo or redo changes is drawn again in the drawing's view.
  undo::UndoSeams undo_seams = undo::GetUndoSeams();
  undo_seams.invalidate = &InvalidateInActiveViewport;
  undo::SetUndoSeams(undo_seams);
}

}  // namespace qv::engine
