// The 2.x conversion of double lines: segments (with the gaps cut into
// either wall) and double polylines become graphics of the double-line
// kind with their width, alignment and end cut lines; a brush of the record
// itself is applied at once and keeps the table brushes off.
#include <cmath>

#include "old_import.h"

namespace qvwold {

namespace {
constexpr int32_t kWidth = 1, kAlignment = 2;
constexpr uint32_t kGapCleared = 0x80 | 0x40 | 0x10 | 0x01 | 0x20;
constexpr int16_t kBrushHeld = -2;
// Twice the signed area of the path taken as closed: positive when it
// turns counter-clockwise.
double Turning(const std::vector<Pt>& pts) {
  double sum = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Pt& p = pts[i];
    const Pt& q = pts[(i + 1) % pts.size()];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum;
}

}  // namespace

// The fill of a double polyline with its own brush: regenerated, its
// outline (one side forward, the other back, closed) gives the side inside
// the path's turn as a closed graphic with the invisible pen, which takes
// the brush.
bool Import::MakeDoubleLineFill(GraphicRecord* g, int32_t method, const HeadData& head, const std::vector<Pt>& path,
                                const BrushData& brush) {
  RegenMethodRegen(app_, method, g);
  uintptr_t it = 0;
  GraphicRecord* outline = nullptr;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED); c && !outline;
       c = GraphicNext(g, &it, 0, GRAPHIC_GENERATED))
    if (GraphicGetKind(c) == GRAPHIC_KIND_VERTEX) outline = c;
  if (!outline) return true;
  std::vector<Pt> ring;
  uintptr_t vi = 0;
  for (VertexRecord* v = GraphicVertexFirst(outline, &vi, 0, 0); v; v = GraphicVertexNext(outline, &vi, 0, 0))
    ring.push_back({VertexGetX(v), VertexGetY(v)});
  if (ring.size() < 3 || ring.size() % 2 == 0) return true;
  const size_t k = (ring.size() - 1) / 2;
  const bool left = Turning(path) >= 0;
  std::vector<Pt> side(ring.begin() + (left ? 0 : static_cast<long>(k)),
                       ring.begin() + (left ? static_cast<long>(k) : static_cast<long>(2 * k)));
  GraphicRecord* fill = NewFromTemplate(GRAPHIC_KIND_VERTEX, false);
  if (!fill) return false;
  side.push_back(side.front());
  for (const Pt& p : side)
    if (!AddVertex(fill, p, false)) {
      GraphicDispose(&fill);
      return false;
    }
  GraphicSetClosed(fill, 1);
  GraphicSetPenStyle(fill, InvisibleStyle());
  ApplyBrush(fill, brush, false);
  if (!Place(fill)) return false;
  HeadData fill_head = head;
  fill_head.brush = -1;
  AddPending(fill, fill_head, false, false);
  return true;
}

bool Import::MakeDoubleLine(const HeadData& head, const DoubleLineData& d) {
  const int32_t method = app_ ? RegenMethodFromName(app_, "QVW25DblLine") : 0;
  std::vector<Pt> pts;
  for (const Pt& p : d.points) pts.push_back(d.segment ? Pt{Length(p.x), Length(p.y)} : Convert(p));
  if (d.closed && pts.size() > 1 && (pts.front().x != pts.back().x || pts.front().y != pts.back().y))
    pts.push_back(pts.front());
  GraphicRecord* g = NewFromTemplate(GRAPHIC_KIND_VERTEX, false);
  if (!g) return false;
  for (const Pt& p : pts)
    if (!AddVertex(g, p, false)) {
      GraphicDispose(&g);
      return false;
    }
  if (d.closed) GraphicSetClosed(g, 1);
  if (method) GraphicSetRegenMethod(g, method);
  if (!Place(g)) return false;
  AddPending(g, head, false, true);
  const double width = Length(d.width);
  if (method) {
    const uint16_t alignment = d.justification == 1 ? 2 : d.justification == 2 ? 1 : 0;
    SetProperty(g, method, kWidth, VT_R8, &width);
    SetProperty(g, method, kAlignment, VT_UI2, &alignment);
  }
  const size_t n = pts.size();
  if (!d.closed && n >= 2) {
    // Each end's cut line: towards the neighbouring vertex, turned
    // clockwise by the end's cut angle.
    struct End {
      size_t at, next;
      double angle;
    } ends[2] = {{0, 1, d.start_angle}, {n - 1, n - 2, d.end_angle}};
    VertexRecord* a = VertexNewEx(0, 0, 0);
    VertexRecord* b = VertexNewEx(0, 0, 0);
    if (!a || !b) errors_ |= kErrorOutOfMemory;
    for (const End& e : ends) {
      if (!a || !b) break;
      const Pt p = pts[e.at], q = pts[e.next];
      const double dx = q.x - p.x, dy = q.y - p.y, c = std::cos(e.angle), s = std::sin(e.angle);
      VertexSet(a, p.x, p.y, 0);
      VertexSet(b, p.x + dx * c + dy * s, p.y - dx * s + dy * c, 0);
      DoubleLineSetCutLine(g, GraphicVertexAt(g, static_cast<int32_t>(e.at)), a, b);
    }
    VertexDispose(&a);
    VertexDispose(&b);
  }
  // Gaps of a segment: each pair of points, relative to the first end,
  // across one wall (the first list the left wall, the second the right).
  if (d.segment && n == 2) {
    const double ux = pts[1].x - pts[0].x, uy = pts[1].y - pts[0].y, len = std::hypot(ux, uy);
    if (len > 0 && std::isfinite(len)) {
      const double ex = ux / len, ey = uy / len, nx = -ey, ny = ex;
      for (int side = 0; side < 2; ++side) {
        const double sign = side == 0 ? 1.0 : -1.0;
        const std::vector<Pt>& list = d.gaps[side];
        for (size_t i = 0; i + 1 < list.size(); i += 2) {
          const Pt qa = Convert(list[i]), qb = Convert(list[i + 1]);
          const double ta = qa.x * ex + qa.y * ey, tb = qb.x * ex + qb.y * ey;
          const double ox = sign * width * nx, oy = sign * width * ny;
          const Pt ca{pts[0].x + ta * ex, pts[0].y + ta * ey}, cb{pts[0].x + tb * ex, pts[0].y + tb * ey};
          const Pt quad[4] = {{ca.x + ox, ca.y + oy}, {cb.x + ox, cb.y + oy}, cb, ca};
          GraphicRecord* gap = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
          if (!gap) {
            errors_ |= kErrorOutOfMemory;
            return false;
          }
          for (const Pt& p : quad)
            if (!AddVertex(gap, p, false, 0xF3u & ~kGapCleared, true)) {
              GraphicDispose(&gap);
              return false;
            }
          if (!DoubleLineSetGap(g, gap)) {
            GraphicDispose(&gap);
            errors_ |= kErrorOutOfMemory;
            return false;
          }
        }
      }
    }
  }
  if (d.own_brush) {
    BrushData b = d.brush;
    b.scale = Length(b.scale);
    ApplyBrush(g, b, true);
    if (GraphicGetBrushStyle(g) == 0) GraphicSetBrushStyle(g, kBrushHeld);
    if (!d.segment && method && !MakeDoubleLineFill(g, method, head, pts, b)) return false;
  }
  if (method) {
    GraphicSetDirty(g, 1);
    GraphicSetExtentsDirty(g, 1);
  }
  return true;
}

}  // namespace qvwold
