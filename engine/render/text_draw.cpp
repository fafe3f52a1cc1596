// Text drawing: TextDraw writes a mode-1 or mode-2 text with a device font
// whose height matches the frame's line height and whose width is searched
// until the widest line fills the frame; greeking draws texts too small to
// read as their frame; the caret capture reports the end of a text's last
// line to the text tool.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/graphic.h"
#include "core/vertex.h"
#include "geometry/matrix.h"
#include "modlx/app.h"
#include "modlx/attributes.h"
#include "modlx/graphic_style.h"
#include "render/draw.h"
#include "render/text.h"
#include "render/viewport.h"

namespace qv::engine::text {
namespace {

// TextDraw turns the text's frame into device coordinates, settles whether the text is greeked,
// and writes its lines with one font from FitFontWidth. Scale, origin, greeking limit, font width
// and caret capture all live in the shared State(), which TextEngineSetup must fill before
// coordinates are converted. A caret capture takes three TextDraw calls on the same graphic: one
// with a request in state 1 to arm it, a plain one that records the end of the last line, and one
// with the request in state 2 to collect the result.
constexpr double kTenthDegree = 0.0017453777347091826;

int32_t Trunc(double v) {
  // Only NaN differs from itself. NaN and values outside the int32 range are caught first because
  // casting them is undefined behaviour.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The widest line in world units, every line measured whole.
double Widest(HDC dc, const std::vector<Line>& lines, int16_t style) {
  int32_t widest = 0;
  for (const Line& l : lines) {
    std::string s = LineText(l, style);
    int32_t w = 0, h = 0;
    // A line that cannot be measured is skipped, so a result of 0 means nothing could be measured;
    // FitFontWidth stops its search in that case.
    if (MeasureExtent(dc, s.data(), static_cast<int32_t>(s.size()), 0, Method::Extent, true, &w, &h))
      widest = std::max(widest, w);
  }
  return widest / std::fabs(State().scale_x);
}

}  // namespace

// Makes and selects the device font, searching its width so that the
// widest line fills the target width (0: natural width).  Returns the
// font; the DC's previous font goes to *previous.
HFONT FitFontWidth(HDC dc, double target, double line_height, double angle, const char* face,
                   int16_t style, const std::vector<Line>& lines, HGDIOBJ* previous) {
  EngineState& s = State();
  // The width is not an argument of CreateDeviceFont but is set in the shared state, so a value
  // left from an earlier text has to be cleared first.
  s.font_width = 0;
  HFONT font = CreateDeviceFont(line_height, angle, face, style);
  if (!font) return nullptr;
  *previous = SelectObject(dc, font);
  if (target == 0) return font;
  auto remake = [&](int64_t t) {
    // The half unit keeps the width clear of a rounding edge: t = 7 at scale 2 gives 3.75, and
    // 3.75 * 2 = 7.5 still truncates to 7.
    s.font_width = (static_cast<double>(t) + 0.5) / s.scale_x;
    HFONT again = CreateDeviceFont(line_height, angle, face, style);
    if (!again) return;
    // The new font is selected before the old one is deleted, since a font must not be deleted
    // while a DC holds it. If creation failed, the old font simply stays.
    SelectObject(dc, again);
    DeleteFont(font);
    font = again;
  };
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // lo is the largest character width known to fit and hi the largest that still may; each pass
  // measures width w and narrows this range.
  int64_t w = tm.tmAveCharWidth, lo = 0, hi = INT32_MAX;
  for (int pass = 0; pass < 4; ++pass) {
    double m = Widest(dc, lines, style);
    double r = m > 0 ? target / m : 0;
    int64_t t;
    auto round = [&](double v) { return static_cast<int64_t>(std::clamp(v + 0.5, -2147483647.0, 2147483647.0)); };
    if (target >= m) {
      // Filling 99 percent of the target is enough: for a target of 100, a widest line of 99.5
      // ends the search.
      if (m >= 0.99 * target || m <= 0) {
        lo = hi = w;
        break;
      }
      lo = std::max(lo, w);
      if (lo == hi) break;
      // The next width is scaled in proportion: w = 10 measuring 80 for a target of 100 gives
      // 12.5, rounded to 13. An estimate outside the range is replaced by lo + 1 or by the middle
      // of the range.
      t = round(r * w);
      if (t <= lo) t = lo + 1;
      if (t > hi) t = lo + (hi - lo + 1) / 2;
    } else {
      // Width w is too wide, so at most w - 1 can fit. With w = 13 measuring 110 for a target of
      // 100, hi becomes 12 and the estimate 11.8 rounds to 12.
      hi = std::min(hi, w - 1);
      if (lo >= hi) {
        hi = lo;
        break;
      }
      t = round(r * w);
      if (t <= lo) t = lo + (hi - lo + 1) / 2;
      // An estimate that rounds back to w means the excess is under about half a unit, and w is
      // accepted.
      if (t == w) {
        lo = hi = w;
        break;
      }
    }
    remake(t);
    w = t;
  }
  // A hi below w means the selected font is known to be too wide. With lo = 10 and w = 11 too
  // wide, hi ends at 10 and the font is made again at 10.
  if (hi < w) remake(lo != hi ? (lo > 0 ? lo : hi / 2) : hi);
  return font;
}

}  // namespace qv::engine::text

using namespace qv::engine;
using namespace qv::engine::text;

namespace {

void Outline(HDC dc, POINT o, double dx, double dy, double ax, double ay) {
  MoveToEx(dc, o.x, o.y, nullptr);
  // Each corner is truncated from its full sum, not built up from truncated steps, so rounding
  // errors do not add up around the frame.
  LineTo(dc, Trunc(o.x + dx), Trunc(o.y + dy));
  LineTo(dc, Trunc(o.x + dx + ax), Trunc(o.y + dy + ay));
  LineTo(dc, Trunc(o.x + ax), Trunc(o.y + ay));
  LineTo(dc, o.x, o.y);
}

void Capture(GraphicRecord* g, TextCaretCapture* c) {
  CaptureState& k = State().capture;
  // The request goes from 1 (asked) to 2 (armed), then to 3 (delivered) or 0 (nothing recorded).
  // The engine's own state is 1 while armed and 2 once TextDraw has stored the vertices.
  if (c->state == 1) {
    k.armed = g;
    k.state = 1;
    if (!k.top) k.top = VertexNewEx(0, 0, 0);
    if (!k.bottom) k.bottom = VertexNewEx(0, 0, 0);
    c->graphic = g;
    c->state = 2;
    return;
  }
  // One graphic is armed at a time; a request for another graphic is left as it is.
  if (c->state != 2 || k.armed != g) return;
  if (k.state == 2 && k.top && k.bottom) {
    if (!c->top) c->top = VertexNewEx(0, 0, 0);
    if (!c->bottom) c->bottom = VertexNewEx(0, 0, 0);
    // The coordinates are copied into the request's own vertices because the engine's pair is
    // disposed below.
    if (c->top) VertexSet(c->top, k.top->x, k.top->y, k.top->z);
    if (c->bottom) VertexSet(c->bottom, k.bottom->x, k.bottom->y, k.bottom->z);
    c->state = 3;
  } else {
    c->graphic = nullptr;
    c->state = 0;
  }
  k.armed = nullptr;
  k.state = 0;
  VertexDispose(&k.top);
  VertexDispose(&k.bottom);
}

}  // namespace

MODLX_API void MODLX_CALL TextDraw(GraphicRecord* g, const Matrix* m, Viewport* v, TextCaretCapture* capture) {
  if (!g || g->kind != GRAPHIC_KIND_TEXT || !v || !v->dc) return;
  if (capture) {
    Capture(g, capture);
    return;
  }
  EngineState& s = State();
  // An armed capture lets hidden, empty, oblique or zero-size text past the early exits below, so
  // its caret can still be measured.
  bool capturing = s.capture.armed == g && s.capture.state == 1;
  if (g->text_flags & kTextLayoutPending) {
    GraphicSetDirty(g, 1);
    TextUpdate(g);
  }
  int16_t mode = 0, style = 0, format = 0, font_id = 0;
  float height = 0, glyph_slant = 0;
  if (!TextStyleGetAttributes(g->text_attributes, &mode, &height, &font_id, nullptr, &style, &format,
                              &glyph_slant))
    return;
  mode = GraphicGetTextMode(g);
  height = static_cast<float>(GraphicGetTextHeight(g));
  style = GraphicGetTextStyle(g);
  format = GraphicGetTextFormat(g);
  bool natural = mode == TEXT_MODE_NATURAL || mode == TEXT_MODE_STRETCHED;
  if (!natural && !capturing) return;
  double slant = natural ? 0 : GraphicGetTextGlyphSlant(g) * M_PI / 180;
  std::string face = GraphicFace(g), text = GraphicText(g);
  double W = 0, H = 0, A = 0;
  int32_t R = 1;
  if (!TextGetWHAOR(g, m, &W, &H, &A, nullptr, &R)) return;
  if ((H == 0 || W == 0) && !capturing) return;
  H = std::fabs(H);
  std::vector<Line> lines = SplitLines(text.c_str());
  int32_t n = static_cast<int32_t>(lines.size());
  if (n == 0) return;
  // With a matrix the line height comes from the transformed frame: H = 30 over 3 lines gives 10.
  // Without one the text's own height is used.
  double line_h = m ? H / n : height;
  Pt c[4];
  if (!Corners(g, m, c)) return;
  // For a frame with R = 0, writing starts at the top right corner and theta is turned by half a
  // circle, so the line runs back towards the top left.
  Pt origin = R ? c[0] : c[3];
  if (!TextEngineSetup(v->origin_x, v->origin_y, v->scale_x, v->scale_y)) return;
  s.greeking = v->pen.greeking;
  s.xor_mode = v->pen.rop != R2_COPYPEN;
  HDC dc = v->dc;
  int tech = GetDeviceCaps(dc, TECHNOLOGY);
  if (std::fabs(A) < kTenthDegree && (s.xor_mode || tech == DT_RASPRINTER)) A = std::copysign(kTenthDegree, A);
  double theta = R ? A : A - M_PI;
  double ox = (origin.x - s.origin_x) * s.scale_x, oy = (origin.y - s.origin_y) * s.scale_y;
  // (dx, dy) runs down the frame and (ax, ay) along a line. At theta 0 with H = 10 and scale_y =
  // -2, dy is 20, which points down on the device.
  double dx = H * s.scale_x * std::sin(theta), dy = -H * s.scale_y * std::cos(theta);
  double ax = W * s.scale_x * std::cos(theta), ay = W * s.scale_y * std::sin(theta);
  // All four corners must fit signed 16-bit coordinates; if one does not, nothing is drawn.
  auto in16 = [](double x, double y) { return x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767; };
  if (!in16(ox, oy) || !in16(ox + dx, oy + dy) || !in16(ox + dx + ax, oy + dy + ay) || !in16(ox + ax, oy + ay))
    return;
  POINT o{Trunc(ox), Trunc(oy)};
  AppRecord* app = GraphicGetApp(g);
  if (AppGetTextGreeking(app ? app : CurrentApp())) {
    // Text is greeked when a line is no higher than 4 device units or the pen's limit, whichever
    // is larger: at scale_x = 2 that is at least 2 world units.
    double t = std::max(s.greeking, 4 / s.scale_x);
    s.greeking = t;
    if (t >= line_h && tech != DT_METAFILE) {
      if (natural) Outline(dc, o, dx, dy, ax, ay);
      return;
    }
  }
  if (natural && (style & TEXT_STYLE_BOXED)) Outline(dc, o, dx, dy, ax, ay);
  if (((style & TEXT_STYLE_HIDDEN) || text.empty()) && !capturing) return;
  double target = W;
  // A target of 0 skips the width search and leaves the font its natural width.
  if (!m && (mode == TEXT_MODE_NATURAL || (mode == TEXT_MODE_STRETCHED && g->words.text.width_factor == 1.0)))
    target = 0;
  HGDIOBJ previous = nullptr;
  HFONT font = FitFontWidth(dc, target, line_h, theta, face.c_str(), style, lines, &previous);
  if (font) {
    double L = std::hypot(ax, ay);
    if (ax == 0) L = ay;
    else if (ay == 0) L = ax;
    for (int32_t i = 0; i < n; ++i) {
      bool last = i == n - 1;
      // An empty line draws nothing, but an empty last line is still handled during a capture,
      // because the caret needs its position.
      if (!(natural && lines[i].length > 0) && !(capturing && last)) continue;
      double sx = ox + dx * i / n, sy = oy + dy * i / n;
      POINT start{Trunc(sx), Trunc(sy)};
      std::string t = LineText(lines[i], style);
      int32_t cx = 0, cy = 0;
      bool measured = false;
      if ((format & 3) == 1 || (format & 3) == 2) {
        if (MeasureExtent(dc, t.data(), static_cast<int32_t>(t.size()), slant, Method::Extent, false, &cx, &cy)) {
          measured = true;
          // The spare length is shifted by half for centred and in full for right-justified text:
          // L = 100 and a line of 60 give 20 or 40, split over x and y by theta.
          double d = L - cx, f = (format & 3) == 1 ? 0.5 : 1.0;
          start.x += Trunc(d * std::cos(theta) * f);
          int32_t ddy = Trunc(d * std::sin(theta) * f);
          start.y += s.scale_y >= 0 ? ddy : -ddy;
        }
      }
      if (capturing && last) {
        if (!measured)
          MeasureExtent(dc, t.data(), static_cast<int32_t>(t.size()), slant, Method::Extent, true, &cx, &cy);
        double top_w = cx, bottom_w = cx;
        if (mode == TEXT_MODE_OBLIQUE && std::fabs(slant) > kEps) {
          int32_t k = Trunc(std::tan(slant) * cy);
          // A negative width factor means none is set, so it must not scale the shift.
          if (g->words.text.width_factor >= 0) k = Trunc(k * g->words.text.width_factor);
          if (slant <= 0) bottom_w += k; else top_w -= k;
        }
        double ct = std::cos(theta), st = std::sin(theta), sign = s.scale_y < 0 ? -1 : 1;
        double tx = start.x + top_w * ct, ty = start.y + sign * top_w * st;
        // The bottom point lies one line further down the frame, at dx / n and dy / n from the
        // line's start.
        double bx = start.x + dx / n + bottom_w * ct, by = start.y + dy / n + sign * bottom_w * st;
        if (s.capture.top) VertexSet(s.capture.top, tx / s.scale_x + s.origin_x, ty / s.scale_y + s.origin_y, 0);
        if (s.capture.bottom)
          VertexSet(s.capture.bottom, bx / s.scale_x + s.origin_x, by / s.scale_y + s.origin_y, 0);
        // This tells the collecting call that both vertices are filled.
        s.capture.state = 2;
      }
      if (!natural) continue;
      if (v->pen.rop == R2_COPYPEN) {
        TextOutA(dc, start.x, start.y, t.data(), static_cast<int>(t.size()));
      } else {
        // Under another raster operation the characters become a path and are stroked, so that the
        // pen, and with it the operation, draws them.
        BeginPath(dc);
        TextOutA(dc, start.x, start.y, t.data(), static_cast<int>(t.size()));
        EndPath(dc);
        StrokePath(dc);
      }
    }
    SelectObject(dc, previous);
    DeleteFont(font);
  }
  v->pen.dash_phase = 0;
  v->pen.dash_index = 0;
}

MODLX_API int32_t MODLX_CALL TextIsGreek(GraphicRecord* g, const Matrix* m, Viewport* v) {
  if (!g || !v) return 1;
  EngineState& s = State();
  TextEngineSetup(v->origin_x, v->origin_y, v->scale_x, v->scale_y);
  s.greeking = v->pen.greeking;
  std::string text = GraphicText(g);
  // At least one line is assumed, so the division below is never by zero.
  int32_t n = std::max<int32_t>(1, TextGetLineFrames(text.c_str(), nullptr));
  double line_h = TextGetH(g, m) / n;
  AppRecord* app = GraphicGetApp(g);
  if (!AppGetTextGreeking(app ? app : CurrentApp())) return 0;
  double t = std::max(s.greeking, s.scale_x != 0 ? 4 / s.scale_x : 0.0);
  s.greeking = t;
  return t >= line_h ? 1 : 0;
}
