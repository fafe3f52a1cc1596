// The builders of the metafile's drawing records: open paths from moves and
// lines, polylines, polygons, poly-polygons, rectangles, ellipses, arcs,
// pies, chords, rounded rectangles and texts.  Every count and length is
// checked against the record's real parameter bytes (-3 when it does not fit).
#include <cmath>
#include <cstdlib>
#include <string>

#include "wmf_reader.h"

namespace wmf {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A vertex with these flags is reached without drawing; it starts a new part inside the same
// graphic.
constexpr uint32_t kPenUp = VERTEX_FLAGS_DEFAULT & ~VERTEX_PEN_DOWN;

// Releases the local vertex after adding it and returns the pointer GraphicVertexAdd gave. That
// one belongs to the graphic, so callers keep it only as long as the graphic and never dispose it.
VertexRecord* Append(GraphicRecord* g, double x, double y, uint32_t flags = VERTEX_FLAGS_DEFAULT) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  if (!v) return nullptr;
  prVertexSetFlags(v, flags);
  VertexRecord* owned = GraphicVertexAdd(g, v);
  VertexDispose(&v);
  return owned;
}

}  // namespace

// Copies the current pen, brush and winding state into the new graphic, so state must be set
// before the call. The caller owns the result until AddToHolder takes it.
GraphicRecord* WmfReader::NewGraphic(int32_t kind) {
  GraphicRecord* g = GraphicNewEx(app_, -1, kind, nullptr, kind == GRAPHIC_KIND_VERTEX ? 0 : 1);
  if (!g) return nullptr;
  // A pen with a width is drawn with the continuous style whatever its own line style is; only a
  // pen without width keeps pen_line_style_. The two cases also use different scale systems.
  if (pen_width_ > 0) {
    GraphicSetPenStyle(g, continuous_);
    GraphicSetScaleSystem(g, 0);
  } else {
    GraphicSetPenStyle(g, pen_line_style_);
    GraphicSetScaleSystem(g, 2);
  }
  GraphicSetPenScale(g, 0.25);
  GraphicSetPenWidth(g, pen_width_);
  GraphicSetPenColor(g, pen_color_);
  GraphicSetBrushColor(g, brush_color_);
  GraphicSetBrushWinding(g, winding_);
  GraphicSetBrushStyle(g, brush_style_);
  GraphicSetLayer(g, 1);
  return g;
}

// Takes the graphic out of the caller's hands. A vertex graphic with fewer than two vertices is
// disposed and not counted, so added_ matches what was handed to the holder; Place and
// MoveToContainer rely on that count.
void WmfReader::AddToHolder(GraphicRecord** graphic) {
  GraphicRecord* g = *graphic;
  if (!g) return;
  if (GraphicGetKind(g) == GRAPHIC_KIND_VERTEX && GraphicVertexCount(g, 0, -1) < 2) {
    GraphicDispose(graphic);
    return;
  }
  GraphicAdd(holder_, g);
  last_added_ = g;
  ++added_;
  *graphic = nullptr;
}

// Returns true only when the path has gone to the holder and path_ is free again; MoveTo uses this
// to decide whether to start a new graphic. More than three vertices are required because the
// smallest closed figure, a triangle, repeats its start: (0,0), (10,0), (10,10), (0,0) makes four.
bool WmfReader::ClosingCheck() {
  if (!path_ || path_count_ <= 3) return false;
  const int32_t n = GraphicVertexCount(path_, 0, -1);
  VertexRecord* first = GraphicVertexAt(path_, 0);
  VertexRecord* last = GraphicVertexAt(path_, n - 1);
  if (!first || !last) return false;
  if (VertexEqual(first, last)) {
    prVertexSetFlags(first, VertexGetFlags(first) | VERTEX_PEN_DOWN);
    AddToHolder(&path_);
    last_move_ = nullptr;
    path_count_ = 0;
    return true;
  }
  // The whole path is not closed, but the part since the last move is. With (0,0), (5,0), a move
  // to (20,0), then (30,0), (30,10), (20,0), the first two vertices go to a graphic of their own
  // and the closed four stay in path_.
  if (last_move_ && last_move_ != first && last_move_ != last && VertexEqual(last_move_, last)) {
    GraphicRecord* head = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, path_, 0);
    if (head) {
      // Vertex 0 is fetched afresh each time, so the loop depends on every pass taking the front
      // vertex out of path_. It stops at last_move_, which must remain as the first vertex of the
      // closed part.
      while (VertexRecord* v = GraphicVertexAt(path_, 0)) {
        if (v == last_move_) break;
        GraphicVertexAdd(head, v);
        VertexDispose(&v);
      }
      AddToHolder(&head);
    }
    AddToHolder(&path_);
    // The pointer refers to a vertex of the path just handed over, so it must not survive it.
    last_move_ = nullptr;
    path_count_ = 0;
    return true;
  }
  return false;
}

// Ends the pending path. The builders call it before adding their own graphic, which keeps the
// holder in the order of the records. ClosingCheck may already have handed the path over, hence
// the second test of path_.
void WmfReader::CompletePath() {
  ClosingCheck();
  if (path_) {
    if (VertexRecord* first = GraphicVertexAt(path_, 0))
      prVertexSetFlags(first, VertexGetFlags(first) | VERTEX_PEN_DOWN);
    AddToHolder(&path_);
  }
  path_ = nullptr;
  last_move_ = nullptr;
  path_count_ = 0;
}

void WmfReader::MoveTo(int16_t x, int16_t y) {
  cur_x_ = x, cur_y_ = y;
  // A path that is not closed goes on with a pen-up vertex, so several separate strokes can share
  // one graphic. After a closed one a new graphic is started.
  if (path_ && !ClosingCheck()) {
    last_move_ = Append(path_, X(x), Y(y), kPenUp);
    ++path_count_;
    return;
  }
  path_ = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!path_) return;
  last_move_ = Append(path_, X(x), Y(y), kPenUp);
  path_count_ = 1;
}

void WmfReader::LineTo(int16_t x, int16_t y) {
  // The old position is saved before it is overwritten, because a line without a pending path has
  // to start from there.
  const int16_t px = cur_x_, py = cur_y_;
  cur_x_ = x, cur_y_ = y;
  if (path_) {
    Append(path_, X(x), Y(y));
    ++path_count_;
    return;
  }
  path_ = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!path_) return;
  // Without a move there is no separate part to test, so ClosingCheck can then only compare the
  // first and last vertices.
  last_move_ = nullptr;
  Append(path_, X(px), Y(py), kPenUp);
  Append(path_, X(x), Y(y));
  path_count_ = 2;
}

// Built through MoveTo and LineTo, so the current position ends at the last point and the path
// stays pending; later line records can extend it.
int32_t WmfReader::Polyline(const Bytes& p) {
  CompletePath();
  const uint16_t n = p.UWord(0);
  // Word 0 is the count and each point takes two words after it: 3 points need 12 bytes from byte
  // 2.
  if (!p.Has(2, 4ull * n)) return kReadError;
  if (n < 2) return 1;
  MoveTo(p.Word(1), p.Word(2));
  if (path_) {
    // MoveTo marks its vertex pen-up, so the first one is set to pen-down here.
    if (VertexRecord* first = GraphicVertexAt(path_, 0))
      prVertexSetFlags(first, VertexGetFlags(first) | VERTEX_PEN_DOWN);
  }
  for (size_t i = 1; i < n; ++i) LineTo(p.Word(1 + 2 * i), p.Word(2 + 2 * i));
  return 1;
}

GraphicRecord* WmfReader::Poly(const std::vector<std::pair<double, double>>& points) {
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!g) return nullptr;
  for (const auto& [x, y] : points) Append(g, x, y);
  return g;
}

int32_t WmfReader::Polygon(const Bytes& p) {
  CompletePath();
  const int16_t n = p.Word(0);
  if (n == 0) return 0;
  // The sign is tested before the size, since a negative count would become a huge unsigned number
  // in the multiplication. A count of 0 returns 0, unlike the 1 of a drawn polygon.
  if (n < 0) return kReadError;
  if (!p.Has(2, 4ull * n)) return kReadError;
  std::vector<std::pair<double, double>> pts;
  for (int32_t i = 0; i < n; ++i) pts.emplace_back(X(p.Word(1 + 2 * i)), Y(p.Word(2 + 2 * i)));
  // The first point is repeated at the end, so a triangle is stored with four vertices.
  pts.push_back(pts.front());
  GraphicRecord* g = Poly(pts);
  if (!g) return kNoMemory;
  GraphicSetClosed(g, 1);
  AddToHolder(&g);
  return 1;
}

int32_t WmfReader::PolyPolygon(const Bytes& p) {
  const int16_t n = p.Word(0);
  if (n < 0) return kReadError;
  if (!p.Has(2, 2ull * n)) return kReadError;
  // The counts must be known to fit before they are summed, and the sum before any point is read.
  // Two polygons of 4 and 3 points put the points at word 3, so 28 bytes are needed from byte 6.
  uint64_t total = 0;
  for (int32_t i = 0; i < n; ++i) total += p.UWord(1 + i);
  const size_t base = 1 + static_cast<size_t>(n);
  if (!p.Has(2 * base, 4 * total)) return kReadError;
  const int32_t saved = winding_;
  // NewGraphic copies winding_ into the graphic, so it is 0 only for this record and is put back
  // on both ways out.
  winding_ = 0;
  CompletePath();
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!g) {
    winding_ = saved;
    return kNoMemory;
  }
  // The first point of the first polygon is the anchor to which the pen returns, lifted, after
  // each later polygon.
  const double ax = X(p.Word(base)), ay = Y(p.Word(base + 1));
  size_t at = base;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t count = p.UWord(1 + i);
    // All polygons share one graphic: each later one is entered pen-up, so no line joins it to the
    // one before. Counts of 4 and 3 give 4 + 3 + 1 = 8 vertices, the last being the anchor.
    for (uint16_t j = 0; j < count; ++j, at += 2)
      Append(g, X(p.Word(at)), Y(p.Word(at + 1)), i > 0 && j == 0 ? kPenUp : VERTEX_FLAGS_DEFAULT);
    if (i > 0 && count > 0) Append(g, ax, ay, kPenUp);
  }
  GraphicSetClosed(g, 1);
  AddToHolder(&g);
  winding_ = saved;
  return 1;
}

int32_t WmfReader::Rectangle(const Bytes& p) {
  CompletePath();
  // The parameters are stored in reverse, bottom first and left last; the other box records here
  // keep that order too.
  const int16_t bottom = p.Word(0), right = p.Word(1), top = p.Word(2), left = p.Word(3);
  GraphicRecord* g = Poly({{X(left), Y(top)},
                           {X(right), Y(top)},
                           {X(right), Y(bottom)},
                           {X(left), Y(bottom)},
                           {X(left), Y(top)}});
  if (!g) return kNoMemory;
  GraphicSetClosed(g, 1);
  AddToHolder(&g);
  return 1;
}

// The box is halved in whole file units before scaling, so an odd size loses its half: left 10 and
// right 21 give 11 / 2 = 5, and with a scale of 0.5 a radius of 2.5. The centre is measured from
// the left and top edges, with y growing upwards in the drawing.
void WmfReader::EllipseBox(int16_t left, int16_t top, int16_t right, int16_t bottom, double* cx, double* cy,
                           double* rx, double* ry) const {
  *rx = std::abs((right - left) / 2) * std::fabs(sx_);
  *ry = std::abs((bottom - top) / 2) * std::fabs(sy_);
  *cx = X(left) + *rx;
  *cy = Y(top) - *ry;
}

int32_t WmfReader::Ellipse(const Bytes& p) {
  CompletePath();
  double cx, cy, rx, ry;
  EllipseBox(p.Word(3), p.Word(2), p.Word(1), p.Word(0), &cx, &cy, &rx, &ry);
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_ARC);
  if (!g) return kNoMemory;
  // Equal start and end angles in a closed arc stand for the full ellipse; ArcLike closes its arc
  // in the same case.
  ArcSetXYRRSERot(g, cx, cy, 0, rx, ry, 0, 0, 0);
  GraphicSetClosed(g, 1);
  AddToHolder(&g);
  return 1;
}

int32_t WmfReader::ArcLike(const Bytes& p, uint16_t function) {
  CompletePath();
  const int16_t ey = p.Word(0), ex = p.Word(1), sy = p.Word(2), sx = p.Word(3);
  double cx, cy, rx, ry;
  EllipseBox(p.Word(7), p.Word(6), p.Word(5), p.Word(4), &cx, &cy, &rx, &ry);
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_ARC);
  if (!g) return kNoMemory;
  // Angles are taken in drawing coordinates, after X and Y have been applied, so they already
  // follow the scale's direction. A point on the centre has no direction and counts as 0.
  auto angle = [&](int16_t x, int16_t y) {
    const double dx = X(x) - cx, dy = Y(y) - cy;
    return dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx);
  };
  const double a0 = angle(sx, sy), a1 = angle(ex, ey);
  ArcSetXYRRSERot(g, cx, cy, 0, rx, ry, a0, a1, 0);
  if (function == kArc) {
    if (a1 == a0) GraphicSetClosed(g, 1);
    AddToHolder(&g);
    return 1;
  }
  AddToHolder(&g);
  CompletePath();
  // Pies and chords consist of two graphics: the arc already added, and this outline. A pie goes
  // from the start point through the centre to the end point, a chord straight across.
  std::vector<std::pair<double, double>> pts{{X(sx), Y(sy)}};
  if (function == kPie) pts.emplace_back(cx, cy);
  pts.emplace_back(X(ex), Y(ey));
  GraphicRecord* chord = Poly(pts);
  if (!chord) return kNoMemory;
  GraphicSetClosed(chord, 1);
  AddToHolder(&chord);
  return 1;
}

int32_t WmfReader::RoundRect(const Bytes& p) {
  CompletePath();
  const int16_t ch = p.Word(0), cw = p.Word(1), bottom = p.Word(2), right = p.Word(3), top = p.Word(4),
                left = p.Word(5);
  // The corner sizes are full widths and heights, halved in whole units: a width of 9 gives a
  // radius of 4 units.
  const double rx = std::abs(cw / 2) * std::fabs(sx_), ry = std::abs(ch / 2) * std::fabs(sy_);
  struct Corner {
    double x, y, start, end;
  };
  const Corner corners[] = {{X(left) + rx, Y(top) - ry, kPi / 2, kPi},
                            {X(right) - rx, Y(top) - ry, 0, kPi / 2},
                            {X(right) - rx, Y(bottom) + ry, 3 * kPi / 2, 2 * kPi},
                            {X(left) + rx, Y(bottom) + ry, kPi, 3 * kPi / 2}};
  // Each corner is a quarter arc of its own, so with the edges below one record adds five
  // graphics.
  for (const Corner& c : corners) {
    CompletePath();
    GraphicRecord* g = NewGraphic(GRAPHIC_KIND_ARC);
    if (!g) return kNoMemory;
    ArcSetXYRRSERot(g, c.x, c.y, 0, rx, ry, c.start, c.end, 0);
    AddToHolder(&g);
  }
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!g) return kNoMemory;
  const std::pair<double, double> pts[] = {{X(left) + rx, Y(top)},     {X(right) - rx, Y(top)},
                                           {X(right), Y(top) - ry},    {X(right), Y(bottom) + ry},
                                           {X(right) - rx, Y(bottom)}, {X(left) + rx, Y(bottom)},
                                           {X(left), Y(bottom) + ry},  {X(left), Y(top) - ry}};
  // The points form four pairs, the top, right, bottom and left edges. Lifting the pen at 2, 4 and
  // 6 leaves the corners between them to the arcs.
  for (int i = 0; i < 8; ++i) Append(g, pts[i].first, pts[i].second, (i == 2 || i == 4 || i == 6) ? kPenUp
                                                                                                 : VERTEX_FLAGS_DEFAULT);
  AddToHolder(&g);
  return 1;
}

int32_t WmfReader::AddText(const std::string& s, int16_t x, int16_t y, int16_t justification) {
  CompletePath();
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_TEXT);
  if (!g) return kNoMemory;
  // NewGraphic has set the pen's colour and scale system; text replaces both.
  GraphicSetPenColor(g, text_color_);
  GraphicSetScaleSystem(g, 0);
  VertexRecord* at = VertexNewEx(X(x), Y(y), 0);
  if (!at) {
    GraphicDispose(&g);
    return kNoMemory;
  }
  // The escapement is in tenths of a degree: 900 becomes 90 degrees, about 1.5708 radians.
  const double angle = font_.escapement * 0.1 * 0.017453292519943295;
  GraphicSetTextFont(g, font_.face);
  // The sign of the font height is dropped and the scaled value cut to a whole number, so -12 at a
  // scale of 1.4 gives 16.
  const double height = std::trunc(std::fabs(font_.height * sy_));
  // Only a weight of exactly 700 counts as bold. The other styles are added as bits, so bold
  // italic is 3.
  int16_t style = font_.weight == 700 ? 2 : 0;
  if (font_.italic) style |= 1;
  if (font_.underline) style |= 0x100;
  if (font_.strike_out) style |= 4;
  GraphicSetTextStyle(g, style);
  TextSetVWHAEx(g, at, 0, height, angle, s.c_str(), justification);
  VertexDispose(&at);
  TextUpdate(g);
  AddToHolder(&g);
  return 1;
}

int32_t WmfReader::Text(const Bytes& p, uint16_t function) {
  // Cleared first, so after a rejected record it does not point to an earlier graphic.
  last_added_ = nullptr;
  if (function == kTextOut) {
    const int16_t n = p.Word(0);
    if (n < 0) return kReadError;
    // The text is padded to an even length and the position follows it, y before x: 5 characters
    // take 6 bytes, which puts y at byte 8 and x at byte 10.
    const uint64_t padded = (static_cast<uint64_t>(n) + 1) & ~1ull;
    if (!p.Has(2, padded + 4)) return kReadError;
    const std::string s(reinterpret_cast<const char*>(p.data()) + 2, static_cast<size_t>(n));
    const size_t after = 2 + static_cast<size_t>(padded);
    return AddText(s.c_str(), p.S16(after + 2), p.S16(after), text_align_);
  }
  if (function == kExtTextOut) {
    const int16_t y = p.Word(0), x = p.Word(1), n = p.Word(2);
    const uint16_t options = p.UWord(3);
    if (n < 0) return kReadError;
    // Either of these option bits means that a rectangle of four words stands before the text,
    // moving it from byte 8 to byte 16.
    const size_t at = (options & 0x06) ? 16 : 8;
    if (!p.Has(at, static_cast<uint64_t>(n))) return kReadError;
    const std::string s(reinterpret_cast<const char*>(p.data()) + at, static_cast<size_t>(n));
    return AddText(s.c_str(), x, y, text_align_);
  }
  // The 16-bit draw-text record: the text from byte 12, its length word 0
  // meaning "up to its zero", which must lie inside the record.
  const uint16_t format = p.UWord(0);
  const int16_t n = p.Word(1);
  if (n < 0) return kReadError;
  std::string s;
  if (n == 0) {
    size_t end = 12;
    while (end < p.size() && p.Byte(end) != 0) ++end;
    if (end >= p.size()) return kReadError;
    s.assign(reinterpret_cast<const char*>(p.data()) + 12, end - 12);
  } else {
    if (!p.Has(12, static_cast<uint64_t>(n))) return kReadError;
    s.assign(reinterpret_cast<const char*>(p.data()) + 12, static_cast<size_t>(n));
  }
  // The low four format bits replace the current alignment and stay in force for later text
  // records.
  text_align_ = static_cast<int16_t>(format & 0x000F);
  return AddText(s.c_str(), p.Word(2), p.Word(3), text_align_);
}

}  // namespace wmf
