// The redraw pipeline: draw contexts, the depth-first walk that culls,
// greeks, selects pens and dispatches each kind, block insertions through
// the viewport mapping, whole-drawing redraws in layer-order passes with
// region-grid culling and the host's progress callbacks, and the
// single-graphic draw that draws, highlights, drags or invalidates.
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>
#include <strings.h>

#include "core/app.h"
#include "core/block.h"
#include "core/drawing.h"
#include "core/extents.h"
#include "core/graphic.h"
#include "core/pen_brush_text.h"
#include "core/vertex.h"
#include "gdi/lines.h"
#include "geometry/region_grid.h"
#include "modlx40.h"
#include "render/draw.h"

namespace qv::engine {

namespace {

constexpr double kTiny = 1e-7;
constexpr double kStandardWidthFallback = 0.0067;
constexpr double kGreekingFallback = 0.025;
constexpr uint16_t kStandardWidthVariable = 20727;
constexpr uint16_t kGreekingSizeVariable = 20579;
constexpr int32_t kProgressAbove = 500;
constexpr uint32_t kRedrawingText = 28707;
constexpr uint32_t kPrintingText = 28723;
constexpr int32_t kImpossibleColour = INT32_MIN;
constexpr uint32_t kDrawnFlag = GRAPHIC_DRAWN;

RenderSeams& Seams() {
  static RenderSeams seams;
  return seams;
}

// A drawing variable by its id (the variables keep the ids of their names),
// by name when no entry of that name holds the id.
double DrawingNumber(DrawingRecord* d, uint16_t id, const char* name, double fallback) {
  double value = 0;
  if (!d || !d->variables) return fallback;
  char held[64] = {0};
  if (TableEntryGetName(d->variables, id, held, sizeof held) && strcasecmp(held, name) == 0 &&
      TableGetNumericVar(d->variables, id, &value))
    return value;
  if (TableGetNumericVarEx(d->variables, name, &value)) return value;
  return fallback;
}

bool BoxValid(const Extents* e) {
  return !(e->header.flags & kFlagExtentsDirty) && e->header.x1 != kUnsetBound;
}

// Invalidates the device rectangle of the box, grown by one pixel.
void InvalidateBox(Viewport* v, double x1, double y1, double x2, double y2) {
  if (!v->window) return;
  const POINT a = WorldToDevice(v, x1, y1), b = WorldToDevice(v, x2, y2);
  RECT r{std::min(a.x, b.x) - 1, std::min(a.y, b.y) - 1, std::max(a.x, b.x) + 1,
         std::max(a.y, b.y) + 1};
  InvalidateRect(v->window, &r, TRUE);
}

// The box cut down to the graphic's box (unless unlimited), invalidated.
void InvalidateCut(Viewport* v, const Extents* by, const Extents* box, bool unlimited) {
  double x1 = by->header.x1, x2 = by->header.x2, y1 = by->header.y1, y2 = by->header.y2;
  if (!unlimited && BoxValid(box)) {
    x1 = std::max<double>(x1, box->header.x1);
    x2 = std::min<double>(x2, box->header.x2);
    y1 = std::max<double>(y1, box->header.y1);
    y2 = std::min<double>(y2, box->header.y2);
  }
  InvalidateBox(v, x1, y1, x2, y2);
}

// The graphic's extents under the matrix into out, or its own brought up
// to date (a box that depends on the view is measured again only when it
// was not kept for this one).
void GraphicBox(GraphicRecord* g, const Matrix* matrix, Viewport* v, Extents* out) {
  if (matrix) {
    out->header = RecordHeader{kTagExtents, nullptr, kFlagExtentsDirty, kUnsetBound, kUnsetBound,
                               kUnsetBound, kUnsetBound, kUnsetBound, kUnsetBound};
    GraphicGetExtentsExSel(g, matrix, -1, out, 0);
    return;
  }
  const PenAttributes* pen = PenRecord(CurrentPenTable(), g->pen);
  const bool view_dependent = pen && pen->scale_system != 0 && pen->width > kTiny;
  if (HasFlag(g, kFlagExtentsDirty) || view_dependent) ExtentsRegenSel(g, false, false, v);
  out->header = g->header;
  out->header.tag = kTagExtents;
}

Matrix* Product(const Matrix* applied_first, const Matrix* then, bool* owned) {
  *owned = false;
  if (applied_first && then) {
    *owned = true;
    return MatrixMatrixMultiplyEx(then, applied_first);
  }
  return const_cast<Matrix*>(applied_first ? applied_first : then);
}

bool LayerVisible(DrawContext* ctx, GraphicRecord* g) {
  if (ctx->viewport->pen.all_layers_visible || HasFlag(g, GRAPHIC_ALWAYS_VISIBLE)) return true;
  uint16_t id = g->layer == 0xFFFF ? ctx->layer0 : g->layer;
  if (id == 0) return true;
  DrawContextLayer(ctx, id);
  return ctx->layer_visible;
}

void DrawChildren(DrawContext* ctx, GraphicRecord* parent, const Matrix* matrix, Viewport* v,
                  bool generated_allowed) {
  // Most graphics have no children: nothing to set up for them.
  if (!parent->first_child) return;
  Viewport* saved_viewport = ctx->viewport;
  Viewport* saved_top = ctx->top;
  auto copy = std::make_unique<Viewport>(*v);
  ctx->viewport = v;
  ctx->top = v;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(parent, &it, 0, 1); c; c = GraphicNext(parent, &it, 0, 1)) {
    if (HasFlag(c, GRAPHIC_GENERATED) && !generated_allowed) continue;
    *copy = *v;
    DrawGraphic(ctx, c, matrix, copy.get(), v->pen.draw_mode);
  }
  ctx->viewport = saved_viewport;
  ctx->top = saved_top;
}

// A view insertion: its frame is drawn under the given matrix (not the
// insertion's), then the view extents, and separate clip extents, are cut
// to the insertion's view box (carried by the given matrix).  False when
// nothing of the view is left to draw.
bool CutToView(DrawContext* ctx, GraphicRecord* g, const Matrix* matrix, Viewport* v, int32_t mode) {
  if (GraphicRecord* frame = InsertGetViewGraphic(g)) {
    auto copy = std::make_unique<Viewport>(*v);
    DrawGraphic(ctx, frame, matrix, copy.get(), mode);
  }
  Extents* box = InsertGetViewExtents(g);
  if (!box) return true;
  if (matrix) ExtentsTransform(box, matrix);
  const int32_t cut = ClipExtentsRecord(ctx->view, box);
  bool left = cut != 3;
  if (left && cut == 2 && ctx->clip != ctx->view) left = ClipExtentsRecord(ctx->clip, box) != 3;
  ExtentsDispose(&box);
  return left;
}

void DrawInsert(DrawContext* ctx, GraphicRecord* g, const Matrix* matrix, Viewport* v, int32_t mode) {
  BlockWalkMark mark(BlockWalk::kDraw, Seams().insert_block ? Seams().insert_block(g) : nullptr);
  GraphicRecord* block = mark.block();
  if (!block || !block->first_child) return;
  const Extents saved_view = *ctx->view;
  const Extents saved_clip = *ctx->clip;
  auto restore = [&] {
    *ctx->view = saved_view;
    if (ctx->clip != ctx->view) *ctx->clip = saved_clip;
  };
  if (InsertIsView(g) && !CutToView(ctx, g, matrix, v, mode)) {
    restore();
    return;
  }
  Matrix* insert = Seams().insert_matrix ? Seams().insert_matrix(g) : nullptr;
  auto copy = std::make_unique<Viewport>(*v);
  bool owned = false;
  Matrix* m = nullptr;
  if (matrix) {
    m = Product(insert, matrix, &owned);
  } else if (insert && ctx->clip == ctx->view && !MatrixIsRotated(insert)) {
    ViewportTransform(copy.get(), insert, nullptr, nullptr, nullptr, nullptr);
  } else {
    m = insert;
  }
  const int32_t saved_inside = ctx->top->pen.all_inside;
  ctx->top->pen.all_inside = 0;
  copy->pen.all_inside = 0;
  Viewport* saved_viewport = ctx->viewport;
  Viewport* saved_top = ctx->top;
  ctx->viewport = v;
  ctx->top = v;
  auto child_view = std::make_unique<Viewport>(*copy);
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(block, &it, 0, 1); c; c = GraphicNext(block, &it, 0, 1)) {
    *child_view = *copy;
    child_view->pen.all_inside = 0;
    DrawGraphic(ctx, c, m, child_view.get(), v->pen.draw_mode);
  }
  ctx->viewport = saved_viewport;
  ctx->top = saved_top;
  ctx->top->pen.all_inside = saved_inside;
  restore();
  if (owned) MatrixDispose(&m);
  if (insert) MatrixDispose(&insert);
}

void Greek(DrawContext* ctx, GraphicRecord* g, Viewport* v, const Extents& box) {
  if (!v->pen.all_inside) return;
  const POINT a = WorldToDevice(v, box.header.x1, box.header.y1);
  const POINT b = WorldToDevice(v, box.header.x2, box.header.y2);
  HDC dc = v->dc;
  if (a.x == b.x && a.y == b.y) {
    if (GetROP2(dc) != R2_COPYPEN) {
      // Under another raster operation (the exclusive-or of a drag) the
      // pixel goes through the pen like the rest of the drawing, so that
      // drawing the graphic again takes it away.
      MoveToEx(dc, a.x, a.y, nullptr);
      LineTo(dc, a.x + 1, a.y);
      return;
    }
    const PenAttributes* pen = PenOrDefault(g->pen);
    int32_t colour = pen->colour;
    if (colour < 0) colour = v->pen.raw_colour;
    SetPixel(dc, a.x, a.y, colour < 0 ? 0 : static_cast<COLORREF>(colour));
    return;
  }
  (void)ctx;
  MoveToEx(dc, a.x, a.y, nullptr);
  LineTo(dc, b.x, a.y);
  LineTo(dc, b.x, b.y);
  LineTo(dc, a.x, b.y);
  LineTo(dc, a.x, a.y);
}

// The draw mode a graphic is drawn in when the redraw asks for mode 0.
int32_t ResolvedMode(const DrawContext& ctx, const GraphicRecord* g, int32_t mode) {
  if (mode != kDrawAuto) return mode;
  if (HasFlag(g, GRAPHIC_SELECTED) && !ctx.metafile) return kDrawHighlight;
  if (HasFlag(g, GRAPHIC_SELECTED_BY_ASSOC)) return kDrawSelection;
  return kDrawNormal;
}

// A plain line: a vertex graphic of two points with nothing but its pen
// (no regeneration method, children, brush or matrix), its box up to date,
// drawn without a matrix of the viewport.
bool PlainLine(const GraphicRecord* g, const Viewport* v) {
  return g->kind == GRAPHIC_KIND_VERTEX && g->regen_id == 0 && !g->first_child && g->brush == 0 &&
         !g->matrix && !v->matrix && g->vertex_count == 2 && g->first_vertex &&
         g->first_vertex->next != g->first_vertex &&
         !(g->header.flags & (GRAPHIC_NEEDS_REGEN | GRAPHIC_UNLIMITED | kFlagExtentsDirty));
}

// Runs of plain lines in a whole-drawing redraw.  A plain line whose pen
// record, layer, alignment bits and draw mode are those of the plain line
// drawn before it selects the same pen into the same state (the viewport
// it is drawn into starts from the same pen state every time, and the pen
// cache already holds the pen), so the selection is left out, and its
// device points are gathered and drawn with one call for the run.  What
// DrawGraphic does for such a line is done here in its order: the tests
// that leave it out, the culling, then the line; a line that greeks or
// crosses the clip box goes the whole way.  Anything else drawn ends the
// run first, so the device sees the calls in the same order.
bool g_line_runs = true;

class LineRun {
 public:
  enum Result { kLeftOut, kGathered, kWholeWay };

  explicit LineRun(HDC dc) : dc_(dc), points_(Points()) { points_.clear(); }
  ~LineRun() { Flush(); }

  // What a plain line of the run needs; inside is the all-inside state
  // the graphic's viewport would start with.
  Result Try(DrawContext& ctx, GraphicRecord* g, Viewport* v, int32_t mode, int32_t inside) {
    if (!known_ || !g_line_runs || !PlainLine(g, v)) return kWholeWay;
    const int32_t m = ResolvedMode(ctx, g, mode);
    if (g->pen != pen_ || g->layer != layer_ || ((g->header.flags >> 23) & 3) != alignment_ ||
        m != mode_)
      return kWholeWay;
    if (!HasFlag(g, kDrawnFlag) || !LayerVisible(&ctx, g)) return kLeftOut;
    if (!(g->header.flags & spaces_)) return kLeftOut;
    const RecordHeader& b = g->header;
    if (b.x1 == kUnsetBound) return kLeftOut;
    if (!inside) {
      const RecordHeader& c = ctx.clip->header;
      if (!(b.x1 <= c.x2 && b.x2 >= c.x1 && b.y1 <= c.y2 && b.y2 >= c.y1)) return kLeftOut;
      const RecordHeader& w = ctx.view->header;
      if (!(w.x1 <= b.x1 && b.x2 <= w.x2 && w.y1 <= b.y1 && b.y2 <= w.y2)) return kWholeWay;
    }
    const double greek = v->pen.greeking;
    if (greek > 0 && static_cast<double>(b.x2) - b.x1 < greek &&
        static_cast<double>(b.y2) - b.y1 < greek)
      return kWholeWay;
    const VertexRecord* a = g->first_vertex;
    const VertexRecord* e = a->next;
    const POINT p = FastDevicePoint(v, a->x, a->y), q = FastDevicePoint(v, e->x, e->y);
    if ((e->flags & kVertexPenDown) && (p.x != q.x || p.y != q.y)) {
      points_.push_back(p);
      points_.push_back(q);
      if (points_.size() >= kRunPoints) Flush();
    }
    return kGathered;
  }

  // After a graphic went the whole way: a plain line whose pen was
  // selected into a state the run can keep (a CreatePen pen without a
  // dash pattern of the engine's or a pixel pattern, its width not
  // depending on the view) starts a run; anything else drawn ends it.
  void Learn(const DrawContext& ctx, GraphicRecord* g, const Viewport* drawn_into, int32_t mode,
             bool selected) {
    // A plain line left out before its pen was selected changed nothing.
    if (!selected && PlainLine(g, drawn_into)) return;
    known_ = false;
    if (!selected || !PlainLine(g, drawn_into) || ctx.pen_kind != 0) return;
    const ViewportPenState& p = drawn_into->pen;
    if (p.dash_count != 0 || p.line_style == kStyleDotted || p.line_style == kStyleDashed) return;
    const PenAttributes* pen = PenRecord(CurrentPenTable(), g->pen);
    if (pen && pen->scale_system != 0 && pen->width > kTiny) return;
    known_ = true;
    pen_ = g->pen;
    layer_ = g->layer;
    alignment_ = (g->header.flags >> 23) & 3;
    mode_ = ResolvedMode(ctx, g, mode);
    // The spaces the viewport shows (the same for every graphic).
    spaces_ = (ViewportIsModelSpace(drawn_into) ? GRAPHIC_MODEL_SPACE : 0u) |
              (ViewportIsPaperSpace(drawn_into) ? GRAPHIC_PAPER_SPACE : 0u);
  }

  void Flush() {
    if (points_.empty()) return;
    qv::gdi::PolylinePairs(dc_, points_.data(), points_.size() / 2);
    points_.clear();
  }

 private:
  static constexpr size_t kRunPoints = 8192;
  // Kept from redraw to redraw (a redraw is not re-entered while a run is
  // gathered: nothing is called between two gathered lines).
  static std::vector<POINT>& Points() {
    static auto* points = new std::vector<POINT>;
    return *points;
  }
  HDC dc_;
  std::vector<POINT>& points_;
  bool known_ = false;
  uint16_t pen_ = 0, layer_ = 0;
  uint32_t alignment_ = 0;
  int32_t mode_ = 0;
  uint32_t spaces_ = 0;
};

}  // namespace

void SetRenderSeams(const RenderSeams& seams) { Seams() = seams; }
void SetLineRuns(bool on) { g_line_runs = on; }

void RedrawInActiveViewport(GraphicRecord* g) {
  DrawingRecord* d = g ? GraphicGetDrawing(g) : nullptr;
  Viewport* v = d ? DrawingGetActiveViewport(d) : nullptr;
  if (v && v->drawing) GraphicDrawEx2(g, nullptr, v, kDrawAuto, 1);
}
const RenderSeams& GetRenderSeams() { return Seams(); }

void InvalidateInActiveViewport(DrawingRecord* drawing, GraphicRecord* g) {
  Viewport* v = drawing && g ? DrawingGetActiveViewport(drawing) : nullptr;
  if (v && v->drawing) GraphicDrawEx2(g, nullptr, v, kDrawInvalidate, 1);
}

bool MonochromeDevice(HDC dc, bool* metafile) {
  if (metafile) *metafile = false;
  const int bits = GetDeviceCaps(dc, BITSPIXEL), planes = GetDeviceCaps(dc, PLANES);
  const int pens = GetDeviceCaps(dc, NUMPENS), colours = GetDeviceCaps(dc, NUMCOLORS);
  switch (GetDeviceCaps(dc, TECHNOLOGY)) {
    case DT_PLOTTER: return bits <= 1 && planes <= 1 && pens <= 1 && colours <= 2;
    case DT_RASDISPLAY: return bits * planes < 2;
    case DT_RASPRINTER: return bits <= 1 && planes <= 1 && colours <= 2;
    case DT_METAFILE:
      if (metafile) *metafile = true;
      return false;
    default: return bits < 2;
  }
}

void DrawContextBuild(DrawContext* ctx, DrawingRecord* drawing, Viewport* v, const RECT* rect,
                      const Extents* drawing_extents) {
  *ctx = DrawContext{};
  ctx->viewport = ctx->top = v;
  ctx->drawing = drawing;
  ctx->app = drawing && drawing->app ? drawing->app : CurrentApp();
  ctx->detail = static_cast<uint16_t>(RegenMethodGetDetail(ctx->app, 0));
  ctx->layers = drawing ? DrawingTable(drawing, kLayersSuffix) : nullptr;
  ctx->line_styles = drawing ? DrawingTable(drawing, kLineStylesSuffix) : nullptr;
  ctx->brush_styles = drawing ? DrawingTable(drawing, kBrushStylesSuffix) : nullptr;
  ctx->brush_styles_looked_up = true;
  ctx->pens = CurrentPenTable();
  ctx->brushes = CurrentBrushTable();
  ctx->texts = CurrentTextTable();
  const int32_t kind = ctx->app ? RegenMethodFromName(ctx->app, "QVW25Brush") : 0;
  ctx->brush_kind = kind > 0 ? static_cast<uint16_t>(kind) : 0;
  ctx->layer0 = drawing ? LayerGetID(drawing, "0") : 0;
  ctx->continuous = ctx->line_styles
                        ? static_cast<uint16_t>(LineStyleGetID(ctx->line_styles, "CONTINUOUS"))
                        : 0;
  ctx->layer_id = -1;
  ctx->line_style_id = -1;
  ctx->brush_style_id = 0;
  ViewportSetDrawing(v, drawing);
  ViewportAttachDC(v);
  ctx->view = v->world;
  ctx->clip = v->world;
  ctx->view_width = std::fabs(static_cast<double>(v->world->header.x2) - v->world->header.x1);
  HDC dc = v->dc;
  // Region grid.
  if (drawing_extents && !v->matrix && ExtentsValid(drawing_extents) && drawing &&
      drawing->region_grid && drawing->region_grid->state == kRegionGridRebuild) {
    RegionGridBuild(drawing->region_grid, drawing_extents);
    DrawingResetRegionMasks(drawing);
    drawing->region_grid->state = kRegionGridBuilt;
  }
  // Redraw rectangle.
  if (rect && dc &&
      (rect->left != v->rect.left || rect->top != v->rect.top || rect->right != v->rect.right ||
       rect->bottom != v->rect.bottom)) {
    const int kind_of_box = GetClipBox(dc, &ctx->old_clip);
    ctx->no_clip_box = kind_of_box != SIMPLEREGION && kind_of_box != COMPLEXREGION;
    RECT r = *rect;
    if (!ctx->no_clip_box) {
      r.left = std::max(r.left, ctx->old_clip.left);
      r.top = std::max(r.top, ctx->old_clip.top);
      r.right = std::min(r.right, ctx->old_clip.right);
      r.bottom = std::min(r.bottom, ctx->old_clip.bottom);
    }
    HRGN region = CreateRectRgnIndirect(&r);
    SelectClipRgn(dc, region);
    DeleteObject(region);
    ctx->clip_selected = true;
    VertexRecord a{}, b{}, wa{}, wb{};
    a.x = rect->left;
    a.y = rect->top;
    b.x = rect->right;
    b.y = rect->bottom;
    ViewportWVtoEV(v, &a, &wa, 0);
    ViewportWVtoEV(v, &b, &wb, 0);
    ctx->clip = ExtentsNewEx();
    if (ctx->clip)
      ExtentsSet(ctx->clip, std::min(wa.x, wb.x), std::min(wa.y, wb.y), 0, std::max(wa.x, wb.x),
                 std::max(wa.y, wb.y), 0);
    else
      ctx->clip = ctx->view;
  }
  // All inside.
  const RecordHeader& c = ctx->clip->header;
  v->pen.all_inside = drawing_extents && drawing_extents->header.x1 >= c.x1 &&
                      drawing_extents->header.x2 <= c.x2 && drawing_extents->header.y1 >= c.y1 &&
                      drawing_extents->header.y2 <= c.y2;
  // Layer flags.
  bool all_visible = true, all_zero = true;
  if (ctx->layers) {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(ctx->layers, &it); id; id = TableEntryNext(ctx->layers, &it)) {
      if (!LayerGetVisible(drawing, id) || LayerGetFrozen(drawing, id)) all_visible = false;
      if (LayerGetOrder(drawing, id) != 0) all_zero = false;
    }
  }
  v->pen.all_layers_visible = all_visible;
  v->pen.layer_order = all_zero;
  // Resolution, standard width, greeking.
  int ppi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
  if (ppi == 0) ppi = v->logpixelsx;
  if (ppi <= 0) ppi = (v->rect.right - v->rect.left) / 11;
  ctx->ppi = ppi;
  ctx->standard_width =
      ppi * DrawingNumber(drawing, kStandardWidthVariable, "$STANDARDWIDTH", kStandardWidthFallback);
  double greeking = 0;
  if (ctx->app && AppGetGraphicGreeking(ctx->app) && std::fabs(v->scale_x) > kTiny)
    greeking = std::fabs(ppi / v->scale_x * DrawingNumber(drawing, kGreekingSizeVariable,
                                                          "$GREEKINGSIZE", kGreekingFallback));
  v->pen.greeking = static_cast<float>(greeking);
  // Pen state.
  v->pen.width = -1;
  v->pen.layer = ctx->layer0;
  DrawContextLayer(ctx, ctx->layer0);
  v->pen.colour = ctx->layer0 ? ctx->layer_colour : kColourNone;
  v->pen.line_style = ctx->layer0 && ctx->layer_style ? ctx->layer_style : ctx->continuous;
  EngineGdiCache().colour = kImpossibleColour;
  ctx->monochrome = dc && MonochromeDevice(dc, &ctx->metafile);
}

void DrawContextRelease(DrawContext* ctx) {
  Viewport* v = ctx->viewport;
  HDC dc = v->dc;
  if (ctx->clip_selected && dc) {
    if (ctx->no_clip_box) {
      SelectClipRgn(dc, nullptr);
    } else {
      HRGN region = CreateRectRgnIndirect(&ctx->old_clip);
      SelectClipRgn(dc, region);
      DeleteObject(region);
    }
  }
  if (ctx->clip && ctx->clip != ctx->view) ExtentsDispose(&ctx->clip);
  ctx->clip = ctx->view;
  ViewportDetachDC(v);
}

void DrawGraphic(DrawContext* ctx, GraphicRecord* g, const Matrix* matrix, Viewport* v,
                 int32_t mode) {
  // 1. What is never drawn here.
  if (g->kind == GRAPHIC_KIND_DATA || g->kind == GRAPHIC_KIND_EED) return;
  if (!HasFlag(g, kDrawnFlag)) return;
  if (!LayerVisible(ctx, g)) return;
  const bool model = HasFlag(g, GRAPHIC_MODEL_SPACE) && ViewportIsModelSpace(v);
  const bool paper = HasFlag(g, GRAPHIC_PAPER_SPACE) && ViewportIsPaperSpace(v);
  if (!model && !paper) return;
  // 2. Automatic mode.
  if (mode == kDrawAuto) {
    if (HasFlag(g, GRAPHIC_SELECTED) && !ctx->metafile) mode = kDrawHighlight;
    else if (HasFlag(g, GRAPHIC_SELECTED_BY_ASSOC)) mode = kDrawSelection;
    else mode = kDrawNormal;
  }
  // 3. Regeneration.
  if (HasFlag(g, GRAPHIC_NEEDS_REGEN)) GraphicRegen(g);
  // 4, 5. Extents.
  Extents box{};
  GraphicBox(g, matrix, v, &box);
  v->pen.all_inside = ctx->top->pen.all_inside;
  const bool valid = BoxValid(&box);
  const bool unlimited = HasFlag(g, GRAPHIC_UNLIMITED);
  // 6. Culling against the clip extents.
  if (!unlimited) {
    if (!valid) return;
    if (!v->pen.all_inside && !ExtentsOverlapViewport(&box, ctx->clip)) return;
  }
  // 7. All inside the view.
  if (ctx->drawing && !v->pen.all_inside && !unlimited)
    v->pen.all_inside = ExtentsTotallyInExtents(&box, ctx->view, 0) ? 1 : 0;
  // 8. Matrix.
  bool owned = false;
  Matrix* m = Product(g->matrix, matrix, &owned);
  // 9. Pen.
  if (!SelectGraphicPen(ctx, v, g, mode)) {
    ctx->pen_selected = false;
    if (v->window) InvalidateCut(v, ctx->clip, &box, unlimited);
    if (owned) MatrixDispose(&m);
    return;
  }
  // 10. Greeking.
  const double greek = v->pen.greeking;
  if (valid && !unlimited && greek > 0 &&
      static_cast<double>(box.header.x2) - box.header.x1 < greek &&
      static_cast<double>(box.header.y2) - box.header.y1 < greek) {
    Greek(ctx, g, v, box);
    if (owned) MatrixDispose(&m);
    return;
  }
  // 11. The kind.
  const int32_t clip = v->pen.all_inside ? 0 : 1;
  const RenderSeams& s = Seams();
  switch (g->kind) {
    case GRAPHIC_KIND_ROOT:
    case GRAPHIC_KIND_VERTEX: {
      if (unlimited && ctx->metafile) break;
      if (g->regen_id && s.regen_draw && s.regen_draw(ctx, g, m, v)) break;
      bool allowed = ViewportDrawVertexGraphic(ctx, g, m, v, clip, 0) != 0;
      if (ctx->brush_kind && g->regen_id == ctx->brush_kind && (ctx->detail & kDetailSimpleHatch))
        allowed = false;
      DrawChildren(ctx, g, m, v, allowed);
      break;
    }
    case GRAPHIC_KIND_ARC: {
      if (s.draw_arc) s.draw_arc(ctx, g, m, v);
      const bool hatch = ctx->brush_kind && g->regen_id == ctx->brush_kind &&
                         (ctx->detail & kDetailSimpleHatch);
      if (!hatch) DrawChildren(ctx, g, m, v, true);
      break;
    }
    case GRAPHIC_KIND_MESH: ViewportDrawMesh(ctx, g, m, v, clip); break;
    case GRAPHIC_KIND_VIEWPORT:
      if (!m || MatrixIsOffsetZ(m)) {
        ViewportDrawVertexGraphic(ctx, g, nullptr, v, clip, 0);
        if (s.draw_through_view) s.draw_through_view(ctx, g, nullptr, m, v, mode);
      }
      break;
    case GRAPHIC_KIND_TEXT:
      if (ctx->detail & kDetailTextFrames) {
        if (g->first_vertex && g->first_vertex->next != g->first_vertex)
          g->first_vertex->next->flags = static_cast<uint16_t>(g->first_vertex->next->flags & ~kVertexPenDown);
        ViewportDrawVertexGraphic(ctx, g, m, v, clip, 0);
      } else {
        SetTextColor(v->dc, mode == kDrawDrag2 ? GetBkColor(v->dc) : EngineGdiCache().text_colour);
        if (s.draw_text) s.draw_text(ctx, g, m, v);
        DrawChildren(ctx, g, m, v, true);
      }
      break;
    case GRAPHIC_KIND_OLE: {
      const int saved = ctx->metafile ? 0 : SaveDC(v->dc);
      if (s.draw_ole) s.draw_ole(ctx, g, m, v);
      if (saved) RestoreDC(v->dc, saved);
      break;
    }
    case GRAPHIC_KIND_INSERT: DrawInsert(ctx, g, m, v, mode); break;
    case GRAPHIC_KIND_SURFACE:
      if (s.draw_surface) s.draw_surface(ctx, g, m, v, clip);
      break;
    default: break;
  }
  if (owned) MatrixDispose(&m);
}

}  // namespace qv::engine

using namespace qv::engine;

namespace {

void SingleDraw(GraphicRecord* g, const Matrix* matrix, Viewport* v, int32_t mode, int32_t mask) {
  if ((mode & 0xFF) == kDrawInvalidate) {
    if (!v->window) return;
    if (HasFlag(g, GRAPHIC_NEEDS_REGEN)) GraphicRegen(g);
    Extents box{};
    GraphicBox(g, matrix, v, &box);
    const bool unlimited = HasFlag(g, GRAPHIC_UNLIMITED);
    if (BoxValid(&box) && !unlimited && !ExtentsOverlapViewport(&box, v->world)) return;
    InvalidateCut(v, v->world, &box, unlimited);
    return;
  }
  if (!(mask & 8)) mask |= 1;
  if (mask != -1 && (g->header.flags & static_cast<uint32_t>(mask)) != static_cast<uint32_t>(mask))
    return;
  if (g->kind == GRAPHIC_KIND_DATA || g->kind == GRAPHIC_KIND_EED) return;
  DrawingRecord* d = GraphicGetDrawing(g);
  if (!d) d = v->drawing;
  if (!d) return;
  DrawContext ctx;
  DrawContextBuild(&ctx, d, v, nullptr, nullptr);
  if (mode & kDrawMonochrome) ctx.monochrome = true;
  mode &= ~kDrawMonochrome;
  v->pen.all_inside = GraphicInExtents(g, matrix, v->world, 1) == 0 ? 1 : 0;
  if (!(ctx.detail & kDetailSingleDraws)) ctx.detail = 0;
  DrawGraphic(&ctx, g, matrix, v, mode);
  DrawContextRelease(&ctx);
}

}  // namespace

MODLX_API void MODLX_CALL GraphicDrawEx2(GraphicRecord* graphic, const Matrix* matrix,
                                         Viewport* viewport, int32_t mode, int32_t mask) {
  if (!graphic || !viewport || !viewport->drawing) return;
  DrawingRecord* d = viewport->drawing;
  auto draw_into = [&](Viewport* v) {
    bool owned = false;
    Matrix* m = Product(v->matrix, matrix, &owned);
    SingleDraw(graphic, m, v, mode, mask);
    if (owned) MatrixDispose(&m);
  };
  if (ViewportIsMultiView(viewport)) {
    for (Viewport* v = d->first_viewport; v; v = v->next) draw_into(v);
  } else {
    draw_into(viewport);
  }
  const RenderSeams& s = Seams();
  if ((!matrix || MatrixIsOffsetZ(matrix)) && graphic->kind != GRAPHIC_KIND_ROOT &&
      graphic->kind != GRAPHIC_KIND_VIEWPORT && s.draw_through_view && d->root) {
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicLast(d->root, &it, 0, 1); c && c->kind == GRAPHIC_KIND_VIEWPORT;
         c = GraphicPrev(d->root, &it, 0, 1)) {
      DrawContext ctx;
      DrawContextBuild(&ctx, d, viewport, nullptr, nullptr);
      s.draw_through_view(&ctx, c, graphic, matrix, viewport, mode);
      DrawContextRelease(&ctx);
    }
  }
}

MODLX_API void MODLX_CALL DrawingRedraw(DrawingRecord* drawing, Viewport* viewport,
                                        const RECT* rect, int32_t redraw_mode) {
  if (!drawing || !viewport || !drawing->root) return;
  GraphicRecord* root = drawing->root;
  Viewport* v = viewport;
  Extents extents{};
  GraphicBox(root, v->matrix, v, &extents);
  if (!HasFlag(root, GRAPHIC_UNLIMITED) && !BoxValid(&extents)) return;
  DrawContext ctx;
  DrawContextBuild(&ctx, drawing, v, rect, &extents);
  AppRecord* app = ctx.app;
  const HostCallbacks* cb = app ? &app->callbacks : nullptr;
  const int32_t count = GraphicCount(root, 0, 1);
  char text[128] = {0};
  const bool progress = count > kProgressAbove;
  if (progress) {
    const int tech = v->dc ? GetDeviceCaps(v->dc, TECHNOLOGY) : DT_RASDISPLAY;
    MODLXLoadString(tech == DT_PLOTTER || tech == DT_RASPRINTER ? kPrintingText : kRedrawingText,
                    text, sizeof text);
    if (cb && cb->progress_begin) cb->progress_begin(count, text);
  }
  const int32_t interval = std::max(1, count / 10);
  RegionGrid* grid = drawing->region_grid;
  const bool regions = !v->pen.all_inside && !v->matrix && grid && grid->state == kRegionGridBuilt;
  const uint16_t view_mask = regions ? RegionMaskOfRect(grid, ctx.clip) : 0;
  const uint16_t edge_mask = regions ? RegionCornerMask(grid, ctx.clip) : 0;
  int32_t running = 0;
  auto copy = std::make_unique<Viewport>(*v);
  // Each child is drawn into a fresh copy of the viewport.  A plain line
  // graphic (no regeneration method, children or brush) changes nothing of
  // it but its pen state, so after one only the pen state is copied again.
  // A line of a run (see LineRun) leaves the copy alone.
  bool copy_in_step = true;
  LineRun run(v->dc);
  auto draw_child = [&](GraphicRecord* c, int32_t mode) {
    bool draw = true;
    // The records and points of the graphics ahead come from memory
    // meanwhile: three records, two first points and one second point
    // ahead, each read from what came in at earlier steps.
    if (GraphicRecord* ahead = c->next) {
      if (ahead->first_vertex) __builtin_prefetch(ahead->first_vertex->next);
      if (GraphicRecord* two = ahead->next) {
        __builtin_prefetch(two->first_vertex);
        // A record spans three cache lines.
        const char* three = reinterpret_cast<const char*>(two->next);
        __builtin_prefetch(three);
        __builtin_prefetch(three + 64);
        __builtin_prefetch(three + 128);
      }
    }
    int32_t inside = v->pen.all_inside;
    if (regions) {
      draw = HasFlag(c, GRAPHIC_UNLIMITED) || GraphicInRegion(c, view_mask);
      inside = (c->region_mask & edge_mask) == 0 ? 1 : 0;
    }
    if (draw && run.Try(ctx, c, v, mode, inside) == LineRun::kWholeWay) {
      run.Flush();
      const bool plain = c->kind == GRAPHIC_KIND_VERTEX && c->regen_id == 0 && !c->first_child &&
                         c->brush == 0;
      if (plain && copy_in_step) copy->pen = v->pen;
      else *copy = *v;
      copy_in_step = plain;
      copy->pen.all_inside = inside;
      ctx.top = copy.get();
      ctx.viewport = copy.get();
      const uint32_t selections = ctx.pen_selections;
      DrawGraphic(&ctx, c, v->matrix, copy.get(), mode);
      ctx.top = ctx.viewport = v;
      run.Learn(ctx, c, copy.get(), mode, ctx.pen_selections != selections);
    }
    ++running;
    if (progress && running % interval == 0 && cb && cb->progress_step) {
      run.Flush();
      if (cb->progress_step(running, text) == 0) ctx.stopped = true;
    }
  };
  if (redraw_mode & 1) {
    // Layer passes by drawing order; orders above the last pass's come
    // next, the largest order (65535) included.
    int32_t order = 0;
    while (!ctx.stopped) {
      int32_t next = INT32_MAX;
      uintptr_t it = 0;
      for (GraphicRecord* c = GraphicFirst(root, &it, 0, 1); c && !ctx.stopped;
           c = GraphicNext(root, &it, 0, 1)) {
        ctx.viewport = v;
        if (!LayerVisible(&ctx, c)) continue;
        const uint16_t layer = c->layer == 0xFFFF ? ctx.layer0 : c->layer;
        const int32_t own = v->pen.layer_order || layer == 0 ? 0 : LayerGetOrder(drawing, layer);
        if (own != order || HasFlag(c, GRAPHIC_SELECTED)) {
          if (own > order && own < next) next = own;
          continue;
        }
        draw_child(c, kDrawAuto);
      }
      if (next == INT32_MAX) break;
      order = next;
    }
  }
  if (!ctx.stopped && root->words.root.selected > 0) {
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(root, &it, 0, 1); c && !ctx.stopped;
         c = GraphicNext(root, &it, 0, 1)) {
      if (!HasFlag(c, GRAPHIC_SELECTED)) continue;
      draw_child(c, redraw_mode == 1 ? kDrawAuto : kDrawNormal);
    }
  }
  run.Flush();
  ctx.viewport = ctx.top = v;
  if (progress && cb && cb->progress_end) cb->progress_end();
  DrawContextRelease(&ctx);
}
