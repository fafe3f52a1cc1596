// Point markers, vertex graphics and meshes: fills first, then outlines
// either straight to GDI as batched polylines in device coordinates or
// through the stroke engine.
#include <cmath>
#include <vector>

#include "core/brushstyle.h"
#include "core/graphic.h"
#include "core/pen_brush_text.h"
#include "core/vertex.h"
#include "modlx40.h"
#include "render/draw.h"

namespace qv::engine {

namespace {

// At or above this resolution a zero-width point becomes a small disc instead of one pixel.
constexpr int kLowDpi = 100;
constexpr double kMinDotInch = 0.0067;

// Fills and outlines in one colour. GDI leaves out the right and bottom edges of the box, so
// callers pass them one greater. The old pen and brush go back before the deletes, because a
// selected object must not be deleted.
void Disc(HDC dc, COLORREF colour, int left, int top, int right, int bottom) {
  HPEN pen = CreatePen(PS_SOLID, 0, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  Ellipse(dc, left, top, right, bottom);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

COLORREF PenColour() { return EngineGdiCache().text_colour; }

POINT FastPoint(const Viewport* v, double x, double y) { return FastDevicePoint(v, x, y); }

// The device points of the batches, kept from graphic to graphic (drawing
// is not re-entered while a batch is open).
std::vector<POINT>& BatchPoints() {
  // Allocated once and never freed, so the capacity stays and no destructor runs at exit.
  static auto* points = new std::vector<POINT>;
  return *points;
}

// Collects device points and draws them as polylines. All batches share one vector, so a second
// Batch opened while one is in use would clear its points.
struct Batch {
  HDC dc;
  std::vector<POINT>& points = BatchPoints();
  explicit Batch(HDC d) : dc(d) {
    points.clear();
    points.reserve(kPointBatch);
  }
  void Flush() {
    // A single point has no segment, so a lone vertex draws nothing.
    if (points.size() > 1) Polyline(dc, points.data(), static_cast<int>(points.size()));
  }
  // Inlined into the vertex loops: a point repeating the last one costs a
  // comparison; a full batch is drawn and restarted from its last point.
  [[gnu::always_inline]] void Add(POINT p) {
    if (!points.empty() && points.back().x == p.x && points.back().y == p.y) return;
    points.push_back(p);
    if (static_cast<int32_t>(points.size()) == kPointBatch) Spill();
  }
  // Draws the full batch but keeps its last point, so that the next polyline joins on without a
  // gap. Being rare, it stays out of line.
  [[gnu::noinline]] void Spill() {
    Flush();
    points.erase(points.begin(), points.end() - 1);
  }
  // Lifts the pen: draws what is pending and starts a new line at p. On an empty batch the flush
  // does nothing.
  void Restart(POINT p) {
    Flush();
    points.clear();
    points.push_back(p);
  }
};

// True for a pattern of two negative entries; the callers then draw no outline at all.
bool TwoGaps(const Viewport* v) {
  const ViewportPenState& p = v->pen;
  return p.dash_count == 2 && p.dashes[0] < 0 && p.dashes[1] < 0;
}

bool Dashed(const Viewport* v) { return v->pen.dash_count > 0 && v->pen.styled; }

// Works on a copy, so the graphic keeps its own coordinates and the copy keeps the other vertex
// fields. A null matrix gives the plain copy.
VertexRecord Transformed(const VertexRecord* vx, const Matrix* matrix) {
  VertexRecord r = *vx;
  if (matrix) {
    const Point3 q = TransformPoint(matrix, vx->x, vx->y, vx->z);
    r.x = q.x;
    r.y = q.y;
    r.z = q.z;
  }
  return r;
}

}  // namespace

void ViewportDrawPointDP(Viewport* v, int32_t x, int32_t y) {
  HDC dc = v->dc;
  if (!dc) return;
  // EndPath succeeds only if a path was open, which makes it the test as well. The path is stroked
  // first, since the marker would otherwise become part of it.
  const bool path = EndPath(dc) != FALSE;
  if (path) StrokePath(dc);
  const int32_t w = v->pen.device_width;
  // Half the pen width, rounded up: width 5 gives b = 3 and a disc from x - 3 to x + 3. Width 0
  // gives b = 0 and takes the other branch.
  const int32_t b = (w + 1) / 2;
  const COLORREF colour = PenColour();
  if (b > 0) {
    Disc(dc, colour, x - b, y - b, x + w - b + 1, y + w - b + 1);
  } else {
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    if (dpi < kLowDpi && GetDeviceCaps(dc, TECHNOLOGY) != DT_METAFILE) {
      SetPixel(dc, x, y, colour);
    } else {
      // The radius grows with the resolution but is at least 1: 600 dpi gives 4.02, cut to 4, and
      // 100 dpi gives 0.67, raised to 1.
      const int c = static_cast<int>(std::trunc(std::fmax(1.0, dpi * kMinDotInch)));
      Disc(dc, colour, x - c, y - c, x + c + 1, y + c + 1);
    }
  }
  if (path) {
    // Reopens the caller's path and moves to the marker, so that following segments start there.
    BeginPath(dc);
    MoveToEx(dc, x, y, nullptr);
  }
}

void ViewportDrawPoint(Viewport* v, double x, double y) {
  const POINT p = WorldToDevice(v, x, y);
  ViewportDrawPointDP(v, p.x, p.y);
}

// Returns 0 only when a vector hatch was too dense and got the replacement fill; otherwise 1, also
// for an empty graphic. The fill comes first so that the outline lies over it.
int32_t ViewportDrawVertexGraphic(DrawContext* ctx, GraphicRecord* g, const Matrix* matrix,
                                  Viewport* v, int32_t clip, int32_t limit) {
  if (!g->first_vertex || g->vertex_count <= 0) return 1;
  int32_t result = 1;
  const int32_t mode = v->pen.draw_mode;
  const BrushAttributes* brush = BrushRecord(CurrentBrushTable(), g->brush);
  const bool closed = (g->text_flags & 1) != 0;
  if (brush && closed && mode != kDrawDrag1 && mode != kDrawXor && brush->style != 0) {
    const uint16_t detail = ctx ? ctx->detail : 0;
    const uint16_t brush_kind = ctx ? ctx->brush_kind : 0;
    // A graphic without a regen id is filled at once. One whose id matches the context's brush
    // kind depends on the detail flags and the hatch spacing; any other id gets no fill here.
    if (g->regen_id == 0) {
      ViewportFillPolygon(v, g, matrix, limit, ctx);
    } else if (brush_kind && g->regen_id == brush_kind) {
      if (detail & kDetailSimpleHatch) {
        ViewportFillPolygon(v, g, matrix, limit, ctx);
      } else {
        double spacing = 0;
        TableRecord* styles = ctx ? ctx->brush_styles : nullptr;
        if (const BrushStyleEntry* e = styles ? BrushStyleGetEntry(styles, brush->style) : nullptr;
            e && (e->flags & kBrushStyleVector) && e->data) {
          const auto* line = reinterpret_cast<const BrushPatternRecord*>(e->data);
          // Line distance in device units: offset 0.125 at brush scale 1 and viewport scale 10
          // gives 1.25, which is below 2 and leads to the replacement fill.
          spacing = line->offset_y * brush->scale * v->scale_x;
          if (matrix) {
            // The length of the transformed unit x vector is the matrix's scale; subtracting the
            // image of the origin removes any shift.
            const Point3 a = TransformPoint(matrix, 0, 0, 0), b = TransformPoint(matrix, 1, 0, 0);
            spacing *= std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                 (b.z - a.z) * (b.z - a.z));
          }
          if (std::fabs(spacing) < 2) {
            ViewportFillPolygon(v, g, matrix, limit, ctx, 1);
            result = 0;
          }
        }
      }
    }
  }
  HDC dc = v->dc;
  const bool path = ctx && ctx->pen_kind == 1;
  if (path) BeginPath(dc);
  const bool unlimited = HasFlag(g, GRAPHIC_UNLIMITED);
  // A limit of zero, below zero or beyond the count means all vertices.
  const int32_t n = limit > 0 && limit < g->vertex_count ? limit : g->vertex_count;
  if (!matrix && !clip && !Dashed(v) && !unlimited && n == 2 && g->first_vertex->next != g->first_vertex) {
    // A line: what the batch below draws for two points, without it.
    const VertexRecord* a = g->first_vertex;
    const VertexRecord* b = a->next;
    const POINT line[2] = {FastPoint(v, a->x, a->y), FastPoint(v, b->x, b->y)};
    // The second vertex decides whether there is a line; equal device points are dropped, as
    // Batch::Add would do.
    if ((b->flags & kVertexPenDown) && (line[0].x != line[1].x || line[0].y != line[1].y))
      Polyline(dc, line, 2);
  } else if (!matrix && !clip && !Dashed(v) && !unlimited) {
    Batch batch(dc);
    const VertexRecord* vx = g->first_vertex;
    for (int32_t i = 0; i < n; ++i, vx = vx->next) {
      const POINT p = FastPoint(v, vx->x, vx->y);
      // The first vertex starts a line whatever its flag says; later ones without the pen-down
      // flag start a new one.
      if (i == 0 || !(vx->flags & kVertexPenDown)) batch.Restart(p);
      else batch.Add(p);
      // The vertices form a ring, so the walk ends on returning to the first even if the count is
      // higher.
      if (vx->next == g->first_vertex) break;
    }
    batch.Flush();
  } else if (Dashed(v) && TwoGaps(v)) {
    // Nothing is to be stroked, so the path opened above is discarded; the fill and its result
    // stand.
    if (path) AbortPath(dc);
    return result;
  } else {
    const uint32_t flags = g->header.flags;
    const VertexRecord* vx = g->first_vertex;
    for (int32_t i = 0; i < n; ++i, vx = vx->next) {
      // The copy takes the matrix, while the pen flag is read from the original vertex.
      const VertexRecord p = Transformed(vx, matrix);
      if (i == 0 || !(vx->flags & kVertexPenDown)) ViewportStrokeMoveTo(v, &p, flags);
      else ViewportStrokeLineTo(v, &p, flags);
      if (vx->next == g->first_vertex) break;
    }
  }
  if (path) {
    EndPath(dc);
    StrokePath(dc);
  }
  return result;
}

// Draws the grid as one line per row and then one per column. The pen-down flags of the vertices
// play no part.
void ViewportDrawMesh(DrawContext* ctx, GraphicRecord* g, const Matrix* matrix, Viewport* v,
                      int32_t clip) {
  (void)ctx;
  if (!g->first_vertex || g->vertex_count <= 0) return;
  const int32_t cols = g->words.mesh.horizontal, rows = g->words.mesh.vertical;
  // The product is taken in 64 bits so that it cannot overflow. The grid must not need more
  // vertices than the graphic has, as the loop below follows next without a test.
  if (cols <= 0 || rows <= 0 || static_cast<int64_t>(cols) * rows > g->vertex_count) return;
  // Bit 1 joins the ends of each row, bit 0 those of each column.
  const bool rows_closed = (g->text_flags & 2) != 0, cols_closed = (g->text_flags & 1) != 0;
  std::vector<VertexRecord> all;
  all.reserve(static_cast<size_t>(rows) * cols);
  const VertexRecord* vx = g->first_vertex;
  for (int32_t i = 0; i < rows * cols; ++i, vx = vx->next) all.push_back(Transformed(vx, matrix));
  // Vertices are stored row by row: with 3 columns, row 1, column 2 is index 5.
  auto at = [&](int r, int c) -> const VertexRecord& { return all[static_cast<size_t>(r) * cols + c]; };
  const bool unlimited = HasFlag(g, GRAPHIC_UNLIMITED);
  if (!matrix && !clip && !Dashed(v) && !unlimited) {
    auto line = [&](int count, bool closed, auto&& point) {
      Batch batch(v->dc);
      for (int i = 0; i < count; ++i) {
        const VertexRecord& p = point(i);
        const POINT d = FastPoint(v, p.x, p.y);
        if (i == 0) batch.Restart(d);
        else batch.Add(d);
      }
      // The closing point goes through Add, so it is dropped if it equals the last one.
      if (closed) batch.Add(FastPoint(v, point(0).x, point(0).y));
      batch.Flush();
    };
    for (int r = 0; r < rows; ++r) line(cols, rows_closed, [&](int i) -> const VertexRecord& { return at(r, i); });
    for (int c = 0; c < cols; ++c) line(rows, cols_closed, [&](int i) -> const VertexRecord& { return at(i, c); });
    return;
  }
  if (Dashed(v) && TwoGaps(v)) return;
  const uint32_t flags = g->header.flags;
  // The stroke engine gets addresses into the transformed copies, which live until the function
  // returns.
  auto stroke = [&](int count, bool closed, auto&& point) {
    ViewportStrokeMoveTo(v, &point(0), flags);
    for (int i = 1; i < count; ++i) ViewportStrokeLineTo(v, &point(i), flags);
    if (closed) ViewportStrokeLineTo(v, &point(0), flags);
  };
  for (int r = 0; r < rows; ++r) stroke(cols, rows_closed, [&](int i) -> const VertexRecord& { return at(r, i); });
  for (int c = 0; c < cols; ++c) stroke(rows, cols_closed, [&](int i) -> const VertexRecord& { return at(i, c); });
}

}  // namespace qv::engine
