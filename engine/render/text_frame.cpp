// The frame of a text graphic: setting it from a reference point, size,
// angle and justification; rotating it; the justification of the
// reference point; and the read-outs (position, width, height, angle,
// obliquity, orientation, width factor).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/graphic.h"
#include "core/vertex.h"
#include "geometry/matrix.h"
#include "modlx/graphic_style.h"
#include "modlx/numeric.h"
#include "render/text.h"

namespace qv::engine::text {

// Vertex 1 of a text is its reference point, and vertices 2 to 6 trace the frame from top left
// through bottom left, bottom right and top right back to top left. Corners reads the four
// corners, through a matrix if one is given, and FrameWHAOR and its helpers derive every measure
// from them. The setters move these vertices and mark the extents dirty. Most read-outs first run
// TextUpdate on a text marked for regeneration, whereas TextGetWHAOR and TextGetSLH take the frame
// as it stands.
Pt Get(const VertexRecord* v) { return Pt{v->x, v->y, v->z}; }

Pt Apply(const Matrix& m, const Pt& p) {
  // Points are row vectors, so the translation sits in the matrix's fourth row.
  return Pt{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

bool Corners(GraphicRecord* g, const Matrix* m, Pt out[4], int32_t need) {
  // The minimum counts the reference vertex too: 2 guarantees the first corner, 5 all four.
  if (!g || g->vertex_count < need) return false;
  VertexRecord* v = g->first_vertex->next;  // vertex 2
  for (int i = 0; i < 4; ++i) {
    out[i] = i + 2 <= g->vertex_count ? Get(v) : out[0];
    if (m) out[i] = Apply(*m, out[i]);
    v = v->next;
  }
  return true;
}

namespace {

double Len(double x, double y) { return std::sqrt(x * x + y * y); }

double FrameHeight(const Pt c[4]) {
  const Pt &tl = c[0], &bl = c[1], &tr = c[3];
  double d = Len(tr.x - tl.x, tr.y - tl.y);
  // The height is the distance of the bottom left corner from the top edge, so slanted sides do
  // not lengthen it. For tl (0,10), bl (0,0) and tr (20,10) it is 200 / 20 = 10; a mirrored frame
  // gives a negative value. A frame without width uses the length of its left side.
  if (d > kEps) return ((tr.y - tl.y) * (bl.x - tl.x) - (tr.x - tl.x) * (bl.y - tl.y)) / d;
  return Len(bl.x - tl.x, bl.y - tl.y);
}

bool AngleOf(const Pt c[4], double* a) {
  const Pt &tl = c[0], &bl = c[1], &br = c[2];
  double ux = br.x - bl.x, uy = br.y - bl.y;
  // The bottom edge gives the angle. If it has no length, the left side less a quarter turn is
  // used, which lets text without width keep its direction.
  if (std::fabs(ux) > kEps || std::fabs(uy) > kEps) {
    *a = std::atan2(uy, ux);
    return true;
  }
  double vx = tl.x - bl.x, vy = tl.y - bl.y;
  if (std::fabs(vx) > kEps || std::fabs(vy) > kEps) {
    *a = std::atan2(vy, vx) - M_PI / 2;
    return true;
  }
  *a = 0;
  return false;
}

double Obliquity(const Pt c[4]) {
  const Pt &tl = c[0], &bl = c[1], &br = c[2];
  double ux = br.x - bl.x, uy = br.y - bl.y, vx = tl.x - bl.x, vy = tl.y - bl.y;
  double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
  // Without two usable sides there is no angle between them, and the obliquity is 0.
  if (!(uu > kEps && vv > kEps)) return 0;
  double cross = ux * vy - uy * vx, dot = ux * vx + uy * vy;
  double s = std::clamp(cross / (std::sqrt(uu) * std::sqrt(vv)), -1.0, 1.0);
  double t;
  // asin covers only a quarter turn either way, so the sign of the dot product picks the right
  // half. An upright side gives 90 - 90 = 0 degrees; one leaning right at 45 degrees gives 45 - 90
  // = -45.
  if (dot > kEps)
    t = std::asin(s);
  else if (dot < -kEps)
    t = M_PI - std::asin(s);
  else
    t = cross <= 0 ? -M_PI / 2 : M_PI / 2;
  return t - M_PI / 2;
}

}  // namespace

bool FrameWHAOR(const Pt c[4], double* w, double* h, double* a, double* o, int32_t* r) {
  if (w) *w = Len(c[2].x - c[1].x, c[2].y - c[1].y);
  if (h) *h = FrameHeight(c);
  if (a) AngleOf(c, a);
  if (o) *o = Obliquity(c);
  if (r) {
    // The cross product of left side and top edge tells a plain frame from a mirrored one: (0,-h)
    // and (w,0) give h * w, so 1. A frame without area also counts as 1.
    double z = (c[1].x - c[0].x) * (c[3].y - c[0].y) - (c[1].y - c[0].y) * (c[3].x - c[0].x);
    *r = z >= 0 ? 1 : 0;
  }
  return true;
}

int16_t JustificationOf(const Pt& ref, const Pt c[4]) {
  const Pt &tl = c[0], &bl = c[1], &br = c[2], &tr = c[3];
  double ax = tr.x - tl.x, ay = tr.y - tl.y, dx = bl.x - tl.x, dy = bl.y - tl.y;
  // The code adds 1 for centre or 2 for right to 4 for middle or 8 for bottom, so bottom right is
  // 10. The first match wins; on a collapsed frame, where several points coincide, the corners
  // therefore take precedence.
  struct Cand {
    double x, y;
    int16_t code;
  } cands[] = {
      {tl.x, tl.y, 0},
      {bl.x, bl.y, 8},
      {br.x, br.y, 10},
      {tr.x, tr.y, 2},
      {tl.x + ax / 2, tl.y + ay / 2, 1},
      {tl.x + dx / 2, tl.y + dy / 2, 4},
      {tl.x + dx / 2 + ax / 2, tl.y + dy / 2 + ay / 2, 5},
      {tl.x + dx / 2 + ax, tl.y + dy / 2 + ay, 6},
      {tl.x + dx + ax / 2, tl.y + dy + ay / 2, 9},
  };
  for (const Cand& k : cands) {
    double ex = ref.x - k.x, ey = ref.y - k.y;
    if (ex * ex + ey * ey <= kEps) return k.code;
  }
  return TEXT_JUSTIFY_NONE;
}

std::string GraphicText(GraphicRecord* g) {
  const char* t = prGraphicGetInfoBuffer(g);
  return t ? std::string(t) : std::string();
}

std::string GraphicFace(GraphicRecord* g) {
  char face[128] = {};
  GraphicGetTextFont(g, face, sizeof face);
  return face;
}

void ResetVertexFlags(GraphicRecord* g) {
  if (!g->first_vertex) return;
  VertexRecord* v = g->first_vertex;
  // Vertex 1 loses the bits in 0xF1, vertex 2 begins the frame and vertices 3 to 6 continue it.
  // Bits outside that mask are kept.
  for (int i = 1; i <= g->vertex_count; ++i, v = v->next) {
    if (i == 1)
      v->flags &= static_cast<uint16_t>(~0xF1u);
    else if (i == 2)
      v->flags = static_cast<uint16_t>((v->flags & ~0xF1u) | 0x50u);
    else if (i <= 6)
      v->flags = static_cast<uint16_t>((v->flags & ~0xF1u) | 0x51u);
    if (i == 6) break;
  }
}

}  // namespace qv::engine::text

using namespace qv::engine;
using namespace qv::engine::text;

namespace {

bool IsTextGraphic(GraphicRecord* g) { return g && g->kind == GRAPHIC_KIND_TEXT; }

// Moves a frame vertex without the owner's regeneration mark (the callers
// decide on that); the extents follow.
void Move(VertexRecord* v, double x, double y, double z) {
  v->x = x, v->y = y, v->z = z;
}

void UpdateIfMarked(GraphicRecord* g) {
  if (g->header.flags & GRAPHIC_NEEDS_REGEN) TextUpdate(g);
}

}  // namespace

MODLX_API int32_t MODLX_CALL TextSetVWHAEx(GraphicRecord* g, const VertexRecord* reference, double w,
                                           double h, double a, const char* string, int16_t just) {
  if (!IsTextGraphic(g)) return 0;
  uint16_t j = static_cast<uint16_t>(just);
  // TEXT_JUSTIFY_NONE keeps the justification the text already has.
  if (j == TEXT_JUSTIFY_NONE) j = g->words.text.justification;
  int32_t result = 0;
  // With fewer than six vertices the frame is left alone and 0 returned, but string, justification
  // and layout flags are still set below.
  if (g->vertex_count >= 6) {
    // These are the frame's edges relative to the reference point, top left by default. With w =
    // 40, h = 10 and code 10, left is -40, right 0, top 10 and bottom 0, which puts the reference
    // at the bottom right.
    double left = 0, right = w, top = 0, bottom = -h;
    switch (j & 3) {
      case 1: left = -w / 2, right = w / 2; break;
      case 2: left = -w, right = 0; break;
      default: break;
    }
    switch (j & 12) {
      case 4: top = h / 2, bottom = -h / 2; break;
      case 8: case 12: top = h, bottom = 0; break;
      default: break;
    }
    VertexRecord* v1 = g->first_vertex;
    if (reference) Move(v1, reference->x, reference->y, reference->z);
    double x = v1->x, y = v1->y, z = v1->z;
    VertexRecord* v = v1->next;
    const double xs[5] = {left, left, right, right, left};
    const double ys[5] = {top, bottom, bottom, top, top};
    for (int i = 0; i < 5; ++i, v = v->next) Move(v, x + xs[i], y + ys[i], z);
    // The frame was laid out level, so it is now turned about the reference point, which itself
    // stays put.
    if (std::fabs(a) > kEps) {
      double c = std::cos(a), s = std::sin(a);
      v = v1->next;
      for (int i = 0; i < 5; ++i, v = v->next) {
        double dx = v->x - x, dy = v->y - y;
        Move(v, x + dx * c - dy * s, y + dx * s + dy * c, v->z);
      }
    }
    MarkExtentsDirtyUp(g);
    result = 1;
  }
  if (string) GraphicSetInfoString(g, string);
  GraphicSetDirty(g, 1);
  // A negative factor means not known; TextGetXScale reports it as 0.
  g->words.text.width_factor = -1.0;
  g->text_flags &= static_cast<uint16_t>(~kTextLayoutPending);
  // Zero width with a real height asks the layout to work out the width.
  if (h > kEps && w == 0) g->text_flags |= TEXT_LAYOUT_WIDTH;
  g->words.text.justification = j;
  return result;
}

MODLX_API void MODLX_CALL TextSetBoxClear(GraphicRecord* g) {
  if (!IsTextGraphic(g)) return;
  g->words.text.width_factor = -1.0;
  g->text_flags &= static_cast<uint16_t>(~kTextLayoutPending);
  GraphicSetDirty(g, 1);
}

MODLX_API void MODLX_CALL TextExternalJustify(GraphicRecord* g, int16_t justification) {
  if (!IsTextGraphic(g)) return;
  g->words.text.justification = static_cast<uint16_t>(justification & 0xF);
  // The frame does not move yet; the flag leaves that to the layout.
  g->text_flags |= TEXT_LAYOUT_REPLACE;
  GraphicSetDirty(g, 1);
}

MODLX_API int32_t MODLX_CALL TextSetA(GraphicRecord* g, double angle) {
  Pt c[4];
  if (!IsTextGraphic(g) || !Corners(g, nullptr, c, 4)) return 0;
  // Starting from the wanted angle makes a frame with no measurable direction compare as equal, so
  // it returns 1 without moving.
  double current = angle;
  {
    const Pt &tl = c[0], &bl = c[1], &br = c[2];
    double ux = br.x - bl.x, uy = br.y - bl.y, vx = tl.x - bl.x, vy = tl.y - bl.y;
    if (std::fabs(ux) > kEps || std::fabs(uy) > kEps)
      current = std::atan2(uy, ux);
    else if (std::fabs(vx) > kEps || std::fabs(vy) > kEps)
      current = std::atan2(vy, vx) - M_PI / 2;
  }
  if (DoubleVsDouble(&angle, &current) == 0) return 1;
  // The vertices are turned by the difference only: from 30 to 90 degrees they move by 60. The
  // text is not marked dirty here; GraphicMapTextDragger does that itself.
  double d = angle - current, cs = std::cos(d), sn = std::sin(d);
  VertexRecord* v1 = g->first_vertex;
  VertexRecord* v = v1->next;
  for (int i = 2; i <= 6 && i <= g->vertex_count; ++i, v = v->next) {
    double dx = v->x - v1->x, dy = v->y - v1->y;
    Move(v, v1->x + dx * cs - dy * sn, v1->y + dx * sn + dy * cs, v->z);
  }
  MarkExtentsDirtyUp(g);
  return 1;
}

MODLX_API int16_t MODLX_CALL GraphicTextGetRefPointJustEx(GraphicRecord* g) {
  if (!g) return 0;
  Pt c[4];
  // A graphic that is no text or has too few vertices gives TEXT_JUSTIFY_NONE, whereas null gives
  // 0.
  if (!IsTextGraphic(g) || !Corners(g, nullptr, c)) return TEXT_JUSTIFY_NONE;
  return JustificationOf(Get(g->first_vertex), c);
}

MODLX_API double MODLX_CALL TextGetX(GraphicRecord* g, const Matrix* m) {
  if (!IsTextGraphic(g)) return 0;
  UpdateIfMarked(g);
  Pt c[4];
  return Corners(g, m, c, 2) ? c[0].x : 0;
}

MODLX_API double MODLX_CALL TextGetY(GraphicRecord* g, const Matrix* m) {
  if (!IsTextGraphic(g)) return 0;
  UpdateIfMarked(g);
  Pt c[4];
  return Corners(g, m, c, 2) ? c[0].y : 0;
}

MODLX_API double MODLX_CALL TextGetW(GraphicRecord* g, const Matrix* m) {
  if (!IsTextGraphic(g)) return 0;
  UpdateIfMarked(g);
  Pt c[4];
  if (!Corners(g, m, c, 4)) return 0;
  double w = 0;
  FrameWHAOR(c, &w, nullptr, nullptr, nullptr, nullptr);
  return w;
}

MODLX_API double MODLX_CALL TextGetH(GraphicRecord* g, const Matrix* m) {
  if (!IsTextGraphic(g)) return 0;
  UpdateIfMarked(g);
  Pt c[4];
  // The height depends on the top right corner, so all five vertices are required.
  if (!Corners(g, m, c, 5)) return 0;
  double h = 0;
  FrameWHAOR(c, nullptr, &h, nullptr, nullptr, nullptr);
  return h;
}

MODLX_API double MODLX_CALL TextGetSLH(GraphicRecord* g, const Matrix* m) {
  if (!IsTextGraphic(g)) return 0;
  Pt c[4];
  if (!Corners(g, m, c, 5)) return 0;
  double h = 0;
  FrameWHAOR(c, nullptr, &h, nullptr, nullptr, nullptr);
  std::string t = GraphicText(g);
  return TextEngineSingleLineHeightOf(h, 0, t.c_str());
}

MODLX_API double MODLX_CALL GraphicGetTextHeightTE(GraphicRecord* g) {
  if (!IsTextGraphic(g)) return 0;
  // TextGetSLH does not update the text, so it has to be done here first.
  UpdateIfMarked(g);
  return TextGetSLH(g, nullptr);
}

MODLX_API double MODLX_CALL TextGetA(GraphicRecord* g, const Matrix* m) {
  if (!IsTextGraphic(g)) return 0;
  UpdateIfMarked(g);
  Pt c[4];
  if (!Corners(g, m, c, 4)) return 0;
  double a = 0;
  FrameWHAOR(c, nullptr, nullptr, &a, nullptr, nullptr);
  return a;
}

MODLX_API double MODLX_CALL TextGetO(GraphicRecord* g, const Matrix* m) {
  if (!IsTextGraphic(g)) return 0;
  UpdateIfMarked(g);
  Pt c[4];
  if (!Corners(g, m, c, 4)) return 0;
  double o = 0;
  FrameWHAOR(c, nullptr, nullptr, nullptr, &o, nullptr);
  return o;
}

MODLX_API int32_t MODLX_CALL TextGetWHAOR(GraphicRecord* g, const Matrix* m, double* w, double* h,
                                          double* a, double* o, int32_t* r) {
  Pt c[4];
  if (!IsTextGraphic(g) || !Corners(g, m, c, 4)) return 0;
  return FrameWHAOR(c, w, h, a, o, r) ? 1 : 0;
}

MODLX_API double MODLX_CALL TextGetXScale(GraphicRecord* g) {
  if (!IsTextGraphic(g)) return 0;
  // Layout still pending may change the factor, so it is settled before the factor is read.
  if (g->text_flags & kTextLayoutPending) TextUpdate(g);
  double f = g->words.text.width_factor;
  if (f < 0) return 0;
  int32_t r = 1;
  TextGetWHAOR(g, nullptr, nullptr, nullptr, nullptr, nullptr, &r);
  // The sign carries the orientation: a factor of 0.8 on a mirrored frame is returned as -0.8.
  return r ? f : -f;
}

MODLX_API int32_t MODLX_CALL TextGetText(GraphicRecord* g, char* buffer, int32_t size) {
  if (!IsTextGraphic(g)) return 0;
  std::string t = GraphicText(g);
  if (buffer && size > 0) {
    // The copy is cut to leave room for the terminator, but the full length is returned: a
    // 10-character text with size 5 copies 4 and returns 10, so a caller can detect the cut.
    size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, t.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(t.size());
}
