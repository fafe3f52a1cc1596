// The seams that the device output, the viewport, OLE and surface kinds and
// bitmap brushes fill: kind data, updates and releases of kinds 4, 15 and
// 18, the OLE selection request, OLE and surface drawing, drawing through
// paper-space viewport graphics, their metrics rows, and the brush-bitmap
// reader.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/brushstyle.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "core/kinds.h"
#include "core/metrics.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "modlx40.h"
#include "render/device_output.h"
#include "render/draw.h"
#include "render/viewport.h"

namespace qv::engine {

namespace {

// Plugs device-side behaviour into the engine's seam tables. InstallDeviceOutputSeams copies each
// current table, overwrites the entries handled here and sets the table back, so that the other
// entries survive. Several callbacks only forward to kind code, while DrawSurface strokes facet
// edges from an array of the vertex ring and DrawThroughView draws model-space graphics through a
// temporary viewport clipped to a frame. The state shared here is the replaced make_data entry,
// which MakeData falls back on.
GraphicKindSeams g_previous_kinds;  // the entries these replace

// Surfaces are not forwarded to KindsMakeData: they take the earlier entry or the zero-filled
// default, like the remaining kinds. On a failed allocation g->data stays null and data_length is
// left alone.
bool MakeData(GraphicRecord* g, bool with_vertices) {
  if (g->kind == GRAPHIC_KIND_VIEWPORT || g->kind == GRAPHIC_KIND_OLE) return KindsMakeData(g, with_vertices);
  if (g_previous_kinds.make_data) return g_previous_kinds.make_data(g, with_vertices);
  // The default: a zero-filled block of the kind's size.
  const int32_t size = DefaultKindDataSize(g->kind);
  g->data = MODLXNewEx(size);
  if (!g->data) return false;
  std::memset(g->data, 0, static_cast<size_t>(size));
  g->data_length = size;
  return true;
}

void UpdateViewportGraphic(GraphicRecord* g) { ViewportGraphicUpdate(g); }
void UpdateOleGraphic(GraphicRecord* g) { OleGraphicUpdate(g); }

// The release entry this replaces is not kept, so KindsRelease receives each graphic that comes
// through this seam, whatever its kind.
void Release(GraphicRecord* g) { KindsRelease(g); }

// Request 9: the OLE object follows its graphic's selection.
void OleSelected(GraphicRecord* g, bool on) {
  OleHandler* h = OleHandlerOf(g);
  if (!h) return;
  // The request record lives on the stack and is valid only during the call.
  OleSelectedRequest r{g, static_cast<int16_t>(on ? 1 : 0)};
  h->request(h, OLE_REQUEST_SELECTED, &r);
}

// Draws on the DC of the viewport passed in; the context and the matrix play no part.
void DrawOle(DrawContext*, GraphicRecord* g, const Matrix*, Viewport* v) { OleGraphicDraw(g, v->dc, v); }

// The facets' outlines, shared edges drawn once; a facet index outside
// the vertex ring ends that facet.
void DrawSurface(DrawContext*, GraphicRecord* g, const Matrix* m, Viewport* v, int32_t) {
  if (!g->first_vertex || !g->words.surface.first_facet) return;
  const ViewportPenState& p = v->pen;
  if (p.dash_count == 2 && p.dashes[0] < 0 && p.dashes[1] < 0) return;
  std::vector<VertexRecord> pts;
  // Flattens the ring into an array because facets name their corners by position. An entry is
  // pushed for each vertex even when its transformed copy cannot be made, so positions keep
  // matching the facet indices.
  RingForEach(g->first_vertex, [&](VertexRecord* at) {
    VertexRecord c = *at;
    if (m) {
      VertexRecord* t = VertexCopy(at, m);
      if (t) {
        c.x = t->x;
        c.y = t->y;
        c.z = t->z;
        VertexDispose(&t);
      }
    }
    // Drops flags carried by the ring's vertices, such as pen-down; edge visibility comes from the
    // facets below.
    c.flags = 0;
    pts.push_back(c);
  });
  const auto n = static_cast<int32_t>(pts.size());
  uintptr_t it = 0;
  for (FacetRecord* f = SurfaceFacetFirst(g, &it); f; f = SurfaceFacetNext(g, &it, 0)) {
    int32_t idx[4];
    int32_t corners = 0;
    for (int32_t i = 0; i < 4; ++i) {
      idx[i] = FacetGetIndex(f, i);
      // The first negative index ends the corner list: 5, 6, 7, -1 gives three corners.
      if (idx[i] < 0) break;
      corners = i + 1;
    }
    if (corners < 2) continue;
    bool bad = false;
    for (int32_t i = 0; i < corners; ++i)
      if (idx[i] >= n) bad = true;
    // One index past the ring drops the whole facet before anything is stroked, since pts is
    // indexed unchecked below.
    if (bad) continue;
    ViewportStrokeMoveTo(v, &pts[static_cast<size_t>(idx[0])], g->header.flags);
    // Runs to corners inclusive so that the modulo closes the outline: with three corners it
    // visits 1, 2, 0 along edges 0, 1, 2. A hidden edge still moves the pen, so the next edge
    // starts at the right corner.
    for (int32_t i = 1; i <= corners; ++i) {
      const VertexRecord& q = pts[static_cast<size_t>(idx[i % corners])];
      if (EdgeGetIsVisible(f, i - 1)) ViewportStrokeLineTo(v, &q, g->header.flags);
      else ViewportStrokeMoveTo(v, &q, g->header.flags);
    }
  }
}

// Drawing through a paper-space viewport graphic.
void DrawThroughView(DrawContext* ctx, GraphicRecord* view_graphic, GraphicRecord* graphic,
                     const Matrix* m, Viewport* target, int32_t mode) {
  // The mask removes the monochrome bit, so 0x102 also counts as highlight.
  if ((mode & 0xFF) == kDrawHighlight || GraphicGetSelected(view_graphic)) return;
  // The frame is used below without applying m, so a matrix that does more than shift z is
  // refused.
  if (!ViewportIsPaperSpace(target) || (m && !MatrixIsOffsetZ(m))) return;
  Viewport* view = ViewportGraphicGetViewport(view_graphic);
  if (!view || !view->world || !ExtentsValid(view->world)) return;
  Extents* frame = GraphicGetExtentsSel(view_graphic, 0);
  if (!frame || !ExtentsValid(frame)) return;
  const double fx1 = ExtentsGetX1(frame), fy1 = ExtentsGetY1(frame), fx2 = ExtentsGetX2(frame),
               fy2 = ExtentsGetY2(frame);
  const double vx1 = ExtentsGetX1(view->world), vy1 = ExtentsGetY1(view->world),
               vx2 = ExtentsGetX2(view->world), vy2 = ExtentsGetY2(view->world);
  // Both sizes are divisors of the scale below; the negated form also rejects NaN.
  if (!(vx2 > vx1) || !(vy2 > vy1)) return;
  // The space flags, world box and pen changes go to a copy, so the target keeps its own state.
  Viewport* copy = ViewportCopy(target);
  if (!copy) return;
  ViewportSetModelSpace(copy, 1);
  ViewportSetPaperSpace(copy, 0);
  ViewportSetMultiView(copy, 0);
  ViewportSetDrawing(copy, target->drawing);
  // The view extents (and a separate clip box) cut to the frame.
  Extents* view_cut = ExtentsNewEx();
  Extents* clip_cut = ExtentsNewEx();
  bool empty = !view_cut || !clip_cut;
  if (!empty) {
    ExtentsCopyFrom(view_cut, ctx->view ? ctx->view : target->world);
    empty = ClipExtentsRecord(view_cut, frame) == 3;
    // Without a clip box of its own the context clips to the view already cut to the frame.
    ExtentsCopyFrom(clip_cut, ctx->clip ? ctx->clip : view_cut);
    if (!empty) empty = ClipExtentsRecord(clip_cut, frame) == 3;
  }
  if (!empty) {
    ExtentsCopyFrom(copy->world, view_cut);
    copy->pen.all_inside = 0;
    ViewportAttachDC(copy);
    HDC dc = copy->dc;
    // The frame on the device, truncated toward zero.
    auto dx = [&](double x) { return static_cast<LONG>(std::trunc((x - target->origin_x) * target->scale_x)); };
    auto dy = [&](double y) { return static_cast<LONG>(std::trunc((y - target->origin_y) * target->scale_y)); };
    // World y grows upwards, so fy2 gives the top. The added 1 is there because a region leaves
    // out its right and bottom edges: device x from 10 to 30 needs right = 31.
    RECT box{dx(fx1), dy(fy2), dx(fx2) + 1, dy(fy1) + 1};
    RECT old_clip{};
    const int had = GetClipBox(dc, &old_clip);
    const bool had_clip = had == SIMPLEREGION || had == COMPLEXREGION;
    RECT cut = box;
    if (had_clip) {
      cut.left = std::max(cut.left, old_clip.left);
      cut.top = std::max(cut.top, old_clip.top);
      cut.right = std::min(cut.right, old_clip.right);
      cut.bottom = std::min(cut.bottom, old_clip.bottom);
    }
    HRGN region = CreateRectRgnIndirect(&cut);
    ExtSelectClipRgn(dc, region, RGN_COPY);
    // The DC keeps its own copy of the clip region, so the handle can go at once.
    DeleteObject(region);
    // The view's matrix, then the view's lower left onto the frame's, then
    // a uniform scale about that corner.
    const double s = std::min((fx2 - fx1) / (vx2 - vx1), (fy2 - fy1) / (vy2 - vy1));
    VertexRecord offset{};
    offset.x = fx1 - vx1;
    offset.y = fy1 - vy1;
    Matrix* shifted = MatrixOffsetEx(view->matrix, &offset);
    VertexRecord factors{};
    // The smaller ratio fits the whole view undistorted: a 4 by 2 frame and an 8 by 8 view give
    // min(0.5, 0.25) = 0.25, filling 2 by 2 at the frame's lower left.
    factors.x = s;
    factors.y = s;
    factors.z = 1;
    VertexRecord centre{};
    centre.x = fx1;
    centre.y = fy1;
    // The shifted view corner already lies on this centre, so scaling leaves it in place. With vx1
    // = 10, fx1 = 2 and s = 0.5, x = 14 shifts to 6 and scales to 4.
    Matrix* mapping = shifted ? MatrixScaleEx(shifted, &factors, &centre) : nullptr;
    MatrixDispose(&shifted);
    if (mapping) {
      // The context is about to point at copy and clip_cut, which are disposed below, so it must
      // be restored before then.
      DrawContext saved = *ctx;
      ctx->viewport = ctx->top = copy;
      ctx->view = copy->world;
      ctx->clip = clip_cut;
      // Pen selection compares whole mode values, so 0x101 has to become 1 here.
      const int32_t draw_mode = mode & ~kDrawMonochrome;
      if (graphic) {
        if (HasFlag(graphic, GRAPHIC_NORMAL)) {
          copy->pen.all_inside = GraphicInExtents(graphic, mapping, copy->world, 1) == 0 ? 1 : 0;
          DrawGraphic(ctx, graphic, mapping, copy, draw_mode);
        }
      } else if (DrawingRecord* d = target->drawing; d && d->root) {
        uintptr_t it = 0;
        for (GraphicRecord* c = GraphicFirst(d->root, &it, 0, GRAPHIC_NORMAL); c;
             c = GraphicNext(d->root, &it, 0, GRAPHIC_NORMAL)) {
          // Viewport graphics are skipped so that a view is not drawn inside a view.
          if (c->kind == GRAPHIC_KIND_VIEWPORT) continue;
          DrawGraphic(ctx, c, mapping, copy, draw_mode);
        }
      }
      *ctx = saved;
      MatrixDispose(&mapping);
    }
    if (had_clip) {
      HRGN back = CreateRectRgnIndirect(&old_clip);
      ExtSelectClipRgn(dc, back, RGN_COPY);
      DeleteObject(back);
    } else {
      // A null region with RGN_COPY removes the clip set above.
      ExtSelectClipRgn(dc, nullptr, RGN_COPY);
    }
    // Pairs with ViewportAttachDC; the clip must be put back while the DC is still attached.
    ViewportDetachDC(copy);
  }
  ExtentsDispose(&view_cut);
  ExtentsDispose(&clip_cut);
  ViewportDispose(&copy);
}

// Metrics rows.
bool ViewportMetrics(GraphicRecord* g, metrics::Report& report) {
  DrawingRecord* d = GraphicGetDrawing(g);
  TableRecord* views = d ? DrawingGetTable(d, kViewsSuffix) : nullptr;
  if (!views) return false;
  report.Caption(metrics::kViewport);
  if (report.Detailed()) {
    char name[256] = "";
    TableEntryGetName(views, static_cast<uint16_t>(ViewportGraphicGetViewID(g)), name, sizeof name);
    report.Field(metrics::kName);
    report.Name(name);
  }
  return true;
}

bool OleMetrics(GraphicRecord* g, metrics::Report& report) {
  char type[256] = "";
  if (OleGraphicGetType(g, 1, type, static_cast<int16_t>(sizeof type)) > 0 && type[0]) {
    // Ends the string even if the type name filled the whole buffer.
    type[sizeof type - 1] = 0;
    report.Name(type);
  } else {
    report.Caption(metrics::kUnknown);
  }
  return true;
}

int32_t FacetCount(GraphicRecord* g) { return SurfaceFacetCount(g, 0); }

}  // namespace

void InstallDeviceOutputSeams() {
  SetBrushBitmapReader(ReadBrushBitmapFile);

  // The make_data entry replaced is kept for the kinds handled elsewhere
  // (never this same entry, when installed again).
  GraphicKindSeams kinds = KindSeams();
  // Storing MakeData as its own fallback would make it call itself without end.
  if (kinds.make_data != MakeData) g_previous_kinds.make_data = kinds.make_data;
  kinds.make_data = MakeData;
  kinds.release = Release;
  kinds.ole_selected = OleSelected;
  SetGraphicKindSeams(kinds);
  // Regeneration of the viewport and OLE kinds, through the update by kind.
  SetKindUpdate(GRAPHIC_KIND_VIEWPORT, UpdateViewportGraphic);
  SetKindUpdate(GRAPHIC_KIND_OLE, UpdateOleGraphic);

  // Starting from the current table matters: a fresh RenderSeams has null entries, and arcs and
  // texts would then draw nothing.
  RenderSeams render = GetRenderSeams();
  render.draw_ole = DrawOle;
  render.draw_surface = DrawSurface;
  render.draw_through_view = DrawThroughView;
  SetRenderSeams(render);

  metrics::MetricsSeams m = metrics::GetMetricsSeams();
  m.viewport = ViewportMetrics;
  m.ole = OleMetrics;
  m.facet_count = FacetCount;
  metrics::SetMetricsSeams(m);
}

}  // namespace qv::engine
