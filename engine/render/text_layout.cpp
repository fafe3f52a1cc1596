// Text layout: the lines of a text measured in the design units of its
// font, aligned and placed (TextLayout); the frame mapping
// (MatrixFromFrames, GraphicTextGetMapMatrix); mode derivation; and
// TextUpdate, which lays a text graphic out again in its frame.
#include <algorithm>
#include <cmath>

#include "core/app.h"
#include "core/graphic.h"
#include "core/vertex.h"
#include "geometry/matrix.h"
#include "modlx/attributes.h"
#include "modlx/graphic_style.h"
#include "modlx/numeric.h"
#include "modlx/regen.h"
#include "render/text.h"

namespace qv::engine::text {

// Entry 0 of frames is the union of the whole text, and the lines start at entry 1. Once Transform
// has run, the stored width no longer matches the corners, so the length of the top edge is used
// instead, which also holds for a rotated or sheared frame.
double Layout::Width() const {
  if (frames.empty()) return 0;
  const LineFrame& f = frames[0];
  if (transformed) return std::hypot(f.tr.x - f.tl.x, f.tr.y - f.tl.y);
  return f.width;
}

double Layout::Height() const {
  if (frames.empty()) return 0;
  const LineFrame& f = frames[0];
  if (transformed) return std::hypot(f.bl.x - f.tl.x, f.bl.y - f.tl.y);
  return f.height;
}

// Moves only corners and the reference, leaving the width and height fields in design units, which
// is why Width and Height check the transformed flag. State 3 closes the layout: AddLine,
// AlignLines and PlaceReference all refuse it, since they assume an upright frame whose top-left
// is at the origin.
void Layout::Transform(const Matrix& m) {
  if (state < 1) return;
  for (LineFrame& f : frames) {
    f.tl = Apply(m, f.tl);
    f.bl = Apply(m, f.bl);
    f.br = Apply(m, f.br);
    f.tr = Apply(m, f.tr);
  }
  reference = Apply(m, reference);
  transformed = true;
  state = 3;
}

namespace {

// Y points up, so a frame hangs from its top: the bottom corners lie at top - h.
LineFrame Rect(double x, double top, double w, double h) {
  LineFrame f;
  f.tl = {x, top, 0};
  f.bl = {x, top - h, 0};
  f.br = {x + w, top - h, 0};
  f.tr = {x + w, top, 0};
  f.width = w;
  f.height = h;
  return f;
}

// Stacks a line under the ones before it, growing entry 0 as it goes. After lines of 1000 by 2000
// and 1500 by 2000, the second has its top at -2000 and entry 0 is 1500 by 4000. A layout already
// aligned or placed (state 2 or more) is refused, because its offsets were computed from the old
// total width.
bool AddLine(Layout* l, double w, double h) {
  if (l->state > 1) return false;
  if (l->frames.empty()) l->frames.push_back(Rect(0, 0, 0, 0));
  double total = l->frames[0].height;
  l->frames.push_back(Rect(0, -total, w, h));
  l->frames[0] = Rect(0, 0, std::max(l->frames[0].width, w), total + h);
  l->state = 1;
  return true;
}

void AlignLines(Layout* l, int16_t format) {
  if (l->state < 1 || l->state > 2) return;
  double whole = l->frames[0].width;
  for (size_t i = 1; i < l->frames.size(); ++i) {
    LineFrame& f = l->frames[i];
    double diff = whole - f.width;
    if (std::fabs(diff) <= kEps) continue;
    // The low two bits choose the alignment: 1 centres, 2 sets right, 0 and 3 set left. In a text
    // 1500 wide, a line of 1000 leaves 500, so it starts at 250 when centred and at 500 when right
    // aligned.
    double want = (format & 3) == 1 ? diff / 2 : (format & 3) == 2 ? diff : 0;
    // Measured from where the line stands now, so aligning again in state 2 does not add up
    // earlier moves.
    double move = want - f.tl.x;
    if (std::fabs(move) <= kEps) continue;
    f.tl.x += move, f.bl.x += move, f.br.x += move, f.tr.x += move;
  }
  l->state = 2;
}

// Bits 1 and 2 of j put the reference at half or full width, bits 4 and 8 at half or full height,
// and the larger bit wins if both are set. So 9 gives the middle of the bottom edge and 0 the
// top-left corner. With 0x1000 set, the reference keeps its present value.
void PlaceReference(Layout* l, int16_t j) {
  if (l->state < 1 || l->state > 2) return;
  if (j & 0x1000) {
    l->justification = TEXT_JUSTIFY_NONE;
  } else {
    const LineFrame& f = l->frames[0];
    l->reference.x = (j & 2) ? f.width : (j & 1) ? f.width / 2 : 0;
    l->reference.y = (j & 8) ? -f.height : (j & 4) ? -f.height / 2 : 0;
    l->justification = static_cast<int16_t>(j & 0x100F);
  }
  l->state = 2;
}

}  // namespace

// Measures on a screen DC in MM_TEXT, where a pixel of the design font is one font unit. Null text
// has no lines and fails. An empty string has one empty line and gives a layout with height but,
// unslanted, no width. On failure out has still been reset.
bool LayoutFromText(const char* text, const char* face, int16_t style, int16_t format,
                    int16_t justification, double slant, Layout* out) {
  *out = Layout{};
  std::vector<Line> lines = SplitLines(text);
  if (lines.empty()) return false;
  HDC dc = GetDC(nullptr);
  int mode = SetMapMode(dc, MM_TEXT);
  HGDIOBJ previous = nullptr;
  HFONT font = SelectDesignFont(dc, face, style, &previous, nullptr);
  bool ok = font != nullptr;
  int32_t last_w = 0, last_h = 0;
  for (size_t i = 0; ok && i < lines.size(); ++i) {
    int32_t w = 0, h = 0;
    if (lines[i].length > 0) {
      // The whole line is measured, however long.
      std::string s = LineText(lines[i], style);
      if (MeasureExtent(dc, s.data(), static_cast<int32_t>(s.size()), slant, Method::CharWidth, true, &w,
                        &h) &&
          h != 0) {
        last_w = w, last_h = h;
      } else {
        w = last_w, h = last_h;
      }
    } else {
      // An empty line takes the height of "M", so blank lines keep their place in the stack. Its
      // width is just the sideways reach of the slant over that height.
      int32_t mw = 0, mh = 0;
      MeasureExtent(dc, "M", 1, 0, Method::CharWidth, true, &mw, &mh);
      h = mh;
      w = slant != 0 ? static_cast<int32_t>(std::fabs(std::tan(slant) * h)) : 0;
      last_w = w, last_h = h;
    }
    ok = AddLine(out, w, h);
  }
  if (ok) {
    AlignLines(out, format);
    PlaceReference(out, justification);
  }
  // The old font goes back first, since GDI does not delete a font properly while it is selected
  // in a DC.
  if (previous) SelectObject(dc, previous);
  DeleteFont(font);
  SetMapMode(dc, mode);
  ReleaseDC(nullptr, dc);
  return ok && out->lines() > 0;
}

bool LayoutFromGraphic(GraphicRecord* g, Layout* out) {
  int16_t mode = GraphicGetTextMode(g);
  double slant = mode == TEXT_MODE_OBLIQUE ? GraphicGetTextGlyphSlant(g) * kDegree : 0;
  std::string text = GraphicText(g), face = GraphicFace(g);
  return LayoutFromText(text.c_str(), face.c_str(), GraphicGetTextStyle(g), GraphicGetTextFormat(g), 0,
                        slant, out);
}

// Finds the matrix that takes the source origin and axis end points to the destination ones, for
// row vectors. Null arguments have defaults: source origin zero, destination origin the source
// one, source axis the unit axis, destination axis the source axis. End points are absolute, so
// the origin is subtracted from each. Returns false, with out untouched, if the source axes do not
// span space.
bool MatrixFromFrames(Matrix* out, const Pt* so, const Pt* dor, const Pt* sx, const Pt* dx, const Pt* sy,
                      const Pt* dy, const Pt* sz, const Pt* dz) {
  Pt o = so ? *so : Pt{};
  Pt O = dor ? *dor : o;
  Pt src[3], dst[3];
  const Pt* sa[3] = {sx, sy, sz};
  const Pt* da[3] = {dx, dy, dz};
  for (int i = 0; i < 3; ++i) {
    Pt unit{i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0};
    src[i] = sa[i] ? Pt{sa[i]->x - o.x, sa[i]->y - o.y, sa[i]->z - o.z} : unit;
    dst[i] = da[i] ? Pt{da[i]->x - O.x, da[i]->y - O.y, da[i]->z - O.z} : src[i];
  }
  // S: rows src[0..2], origin o.  Inverse of its 3 by 3 part by cofactors.
  double a[3][3] = {{src[0].x, src[0].y, src[0].z}, {src[1].x, src[1].y, src[1].z}, {src[2].x, src[2].y, src[2].z}};
  double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (det == 0) return false;
  double inv[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Taking the indices cyclically gives each cofactor its sign, so no alternating factor is
      // needed. Rows come from c and columns from r, which builds in the transpose that the
      // inverse requires.
      int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
    }
  double d[3][3] = {{dst[0].x, dst[0].y, dst[0].z}, {dst[1].x, dst[1].y, dst[1].z}, {dst[2].x, dst[2].y, dst[2].z}};
  Matrix m{};
  // p' = (p - o) S^-1 D + O.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += inv[r][k] * d[k][c];
      m.m[r][c] = s;
    }
  double oo[3] = {o.x, o.y, o.z}, OO[3] = {O.x, O.y, O.z};
  for (int c = 0; c < 3; ++c) {
    double s = 0;
    for (int r = 0; r < 3; ++r) s += oo[r] * m.m[r][c];
    // The translation makes o land exactly on O. With o at x = 1, O at x = 5 and a scale of 3, it
    // is 5 - 3 = 2, and 1 maps to 3 + 2 = 5.
    m.m[3][c] = OO[c] - s;
  }
  m.m[3][3] = 1;
  *out = m;
  return true;
}

int32_t TextRegenId() {
  // Looked up at each layout (a name lookup in the current application's
  // table), so that applications with other method tables, and methods
  // registered later, are always answered right.
  AppRecord* app = CurrentApp();
  return app ? RegenMethodFromName(app, "QVW40TEXT") : 0;
}

namespace {

void SetPoint(VertexRecord* v, const Pt& p) {
  v->x = p.x, v->y = p.y, v->z = p.z;
}

// A layout made while deciding the mode, with what it was made of, so that
// the layout that follows can take it instead of measuring the same text
// in the same font again.
struct DerivedLayout {
  bool made = false;
  bool laid = false;
  std::string text, face;
  int16_t style = 0, format = 0;
  Layout layout;
  // Derived layouts are measured without slant, so an oblique text with a real slant must be
  // measured afresh. A failed layout also counts as made, so the failure is reused rather than
  // tried again.
  bool Serves(const std::string& t, const std::string& f, int16_t s, int16_t fmt, double slant) const {
    return made && slant == 0 && s == style && fmt == format && t == text && f == face;
  }
};

// Settles an undecided mode from the frame's shape: not a rectangle means oblique, a rectangle
// with the text's own proportions natural, any other rectangle stretched. Without corners the mode
// is natural. The regen method is brought up to date whether or not the mode was undecided.
void DeriveMode(GraphicRecord* g, DerivedLayout* derived) {
  if (GraphicGetTextMode(g) == TEXT_MODE_UNDECIDED) {
    Pt c[4];
    int16_t mode = TEXT_MODE_NATURAL;
    if (Corners(g, nullptr, c)) {
      double ux = c[3].x - c[0].x, uy = c[3].y - c[0].y, vx = c[1].x - c[0].x, vy = c[1].y - c[0].y;
      double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy), dot = ux * vx + uy * vy;
      // Corners run top-left, bottom-left, bottom-right, top-right, so u is the top edge and v the
      // left one. An edge of no length counts as rectangular, which also keeps zero out of the
      // division below. Otherwise the cosine between the edges may reach about 0.01, roughly half
      // a degree off square.
      bool rect = lu < kEps || lv < kEps || dot == 0;
      if (!rect) {
        double ratio = std::fabs(dot) / (lu * lv), limit = 0.01;
        rect = DoubleVsDouble(&ratio, &limit) <= 0;
      }
      bool natural = false;
      if (rect) {
        std::string text = GraphicText(g), face = GraphicFace(g);
        const int16_t style = GraphicGetTextStyle(g), format = GraphicGetTextFormat(g);
        Layout l;
        const bool laid = LayoutFromText(text.c_str(), face.c_str(), style, format, 0, 0, &l);
        *derived = DerivedLayout{true, laid, text, face, style, format, l};
        if (laid) {
          double w = 0, h = 0;
          FrameWHAOR(c, &w, &h, nullptr, nullptr, nullptr);
          w = std::fabs(w), h = std::fabs(h);
          if (l.Width() <= kEps || w <= kEps) {
            natural = true;
          } else {
            // Compares height over width. A layout of 4000 by 2000 gives 0.5: a frame 8 wide and
            // 4.04 high gives 0.505 and is natural, one 5 high gives 0.625 and is stretched.
            double d = std::fabs(l.Height() / l.Width() - h / w), limit = 0.01;
            natural = DoubleVsDouble(&d, &limit) <= 0;
          }
        }
      }
      mode = rect ? (natural ? TEXT_MODE_NATURAL : TEXT_MODE_STRETCHED) : TEXT_MODE_OBLIQUE;
    }
    // The flags are put back after the setter because TextUpdate reads the pending layout bits
    // later and must find just those set before.
    uint16_t flags = g->text_flags;
    GraphicSetTextMode(g, mode);
    g->text_flags = flags;
  }
  int32_t id = TextRegenId();
  if (id && g->regen_id != id) GraphicSetRegenMethod(g, id);
}

}  // namespace

}  // namespace qv::engine::text

using namespace qv::engine;
using namespace qv::engine::text;

MODLX_API void MODLX_CALL TextUpdate(GraphicRecord* g) {
  if (!g || g->kind != GRAPHIC_KIND_TEXT || !(g->header.flags & GRAPHIC_NEEDS_REGEN)) return;
  double W0 = 0, H0 = 0, A = 0, O = 0;
  int32_t R = 1;
  Pt c[4];
  // The old size, angle and obliquity are taken before anything changes, as the new frame is built
  // from them.
  bool have_frame = Corners(g, nullptr, c);
  if (have_frame) FrameWHAOR(c, &W0, &H0, &A, &O, &R);
  DerivedLayout derived;
  DeriveMode(g, &derived);
  int16_t M = GraphicGetTextMode(g);
  double height = GraphicGetTextHeight(g);
  int16_t format = GraphicGetTextFormat(g);
  if (format != static_cast<int16_t>(0xFFFF) && (format & ~3)) {
    uint16_t flags = g->text_flags;
    GraphicSetTextFormat(g, static_cast<int16_t>(format & 3));
    g->text_flags = flags;
    format = static_cast<int16_t>(format & 3);
  }
  int16_t style = GraphicGetTextStyle(g);
  std::string face = GraphicFace(g), text = GraphicText(g);
  double slant = M == TEXT_MODE_OBLIQUE ? GraphicGetTextGlyphSlant(g) * kDegree : 0;
  uint16_t J = g->words.text.justification;
  double X = g->words.text.width_factor;
  uint16_t flags = g->text_flags & kTextLayoutPending;
  Layout L;
  bool laid = false;
  if (derived.Serves(text, face, style, format, slant)) {
    L = derived.layout;
    laid = derived.laid;
  } else {
    laid = LayoutFromText(text.c_str(), face.c_str(), style, format, 0, slant, &L);
  }
  // Six vertices are needed: the reference point, four corners and a closing copy of the first
  // corner.
  if (laid && have_frame && g->vertex_count >= 6) {
    double Lw = L.Width(), Lh = L.Height();
    double w = std::fabs(W0), h = std::fabs(H0);
    Pt TL{0, 0, 0}, BL{0, -Lh, 0}, BR{Lw, -Lh, 0}, TR{Lw, 0, 0};
    // An oblique frame with nothing pending keeps its corners. In the other cases the frame is
    // rebuilt from the layout, scaled by k to the wanted height. For two lines of height 3 over a
    // layout 4000 high, H is 6 and k is 0.0015, so a layout width of 1500 becomes 2.25.
    if (flags || M == TEXT_MODE_NATURAL || M == TEXT_MODE_STRETCHED) {
      double H = (flags & TEXT_LAYOUT_HEIGHT) ? TextEngineHeightOf(height, 0, text.c_str()) : std::fabs(H0);
      double k = Lh != 0 ? H / Lh : 1;
      BL.y *= k, BR.x *= k, BR.y *= k, TR.x *= k;
      if (M != TEXT_MODE_NATURAL) {
        if (!(flags & TEXT_LAYOUT_WIDTH)) {
          BR.x = TR.x = std::fabs(W0);
          // The frame's own width is kept, so the stored factor no longer applies; -1 has it
          // computed again below.
          X = -1;
        } else if (X >= 0 && X != 1.0) {
          BR.x *= X, TR.x *= X;
        }
      }
      // Taken before the shear and the flip, so that h stays positive for the width factor.
      h = -BL.y;
      w = TR.x;
      if (M != TEXT_MODE_NATURAL && M != TEXT_MODE_STRETCHED && std::fabs(O) > kEps) {
        // At exactly a quarter turn the tangent is useless, so the bottom edge shifts by h
        // instead.
        double s = O == M_PI / 2 ? -h : O == -M_PI / 2 ? h : std::tan(O) * h;
        BL.x += s, BR.x += s;
      }
      if (R == 0) BL.y = -BL.y, BR.y = -BR.y;
      uint16_t Je = J;
      // With no stored justification, the anchor is read from where the reference point lies in
      // the old frame, or else is the bottom-left (8). It serves this layout alone and is not
      // stored.
      if (Je == TEXT_JUSTIFY_NONE) {
        Je = static_cast<uint16_t>(JustificationOf(Get(g->first_vertex), c));
        if (Je == TEXT_JUSTIFY_NONE) Je = 8;
      }
      auto part = [](int v) { return v == 1 ? 0.5 : v == 2 ? 1.0 : 0.0; };
      double hf = part(Je & 3), vf = part((Je >> 2) & 3);
      Pt p{TL.x + (TR.x - TL.x) * hf + (BL.x - TL.x) * vf, TL.y + (TR.y - TL.y) * hf + (BL.y - TL.y) * vf, 0};
      Pt ref = Get(g->first_vertex);
      // The frame moves first, so that its anchor meets the reference point, and then turns about
      // that point. The first vertex therefore stays where it was.
      double dx = ref.x - p.x, dy = ref.y - p.y;
      Pt* corners[4] = {&TL, &BL, &BR, &TR};
      if (std::fabs(dx) > kEps || std::fabs(dy) > kEps)
        for (Pt* q : corners) q->x += dx, q->y += dy;
      if (std::fabs(A) > kEps) {
        double cs = std::cos(A), sn = std::sin(A);
        for (Pt* q : corners) {
          double ex = q->x - ref.x, ey = q->y - ref.y;
          q->x = ref.x + ex * cs - ey * sn;
          q->y = ref.y + ex * sn + ey * cs;
        }
      }
      VertexRecord* v = g->first_vertex->next;
      for (Pt* q : corners) {
        SetPoint(v, *q);
        v = v->next;
      }
      SetPoint(v, TL);
      MarkExtentsDirtyUp(g);
    }
    // The attribute height follows the frame's line height.
    float slh = static_cast<float>(TextGetSLH(g, nullptr));
    float attr = static_cast<float>(height);
    if (FloatVsFloat(&slh, &attr) != 0) {
      uint16_t id = TextStyleSetAttributes(g->text_attributes, nullptr, &slh, nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
      if (id) g->text_attributes = id;
    }
    if (J != TEXT_JUSTIFY_NONE) g->words.text.justification = J;
    if (M == TEXT_MODE_NATURAL) {
      g->words.text.width_factor = 1.0;
    } else if (M == TEXT_MODE_STRETCHED || M == TEXT_MODE_OBLIQUE) {
      // A factor that was asked for together with a pending layout is kept. Otherwise it is the
      // frame's proportion over the layout's: a layout of 2000 by 4000 gives 0.5, a frame of 6 by
      // 6 gives 1, so the factor is 2.
      if (!(flags && X >= 0)) {
        double r = Lh != 0 ? Lw / Lh : 0;
        double f = h <= 0 ? -1 : w / h;
        if (f >= 0 && r > 0)
          g->words.text.width_factor = f / r;
        else if (r == 0)
          g->words.text.width_factor = 1.0;
      }
    }
  }
  ResetVertexFlags(g);
  if (M == TEXT_MODE_NATURAL || M == TEXT_MODE_STRETCHED) GraphicSetDirty(g, 0);
  // Cleared even when the layout failed, so a request is not carried into the next update.
  g->text_flags &= static_cast<uint16_t>(~kTextLayoutPending);
}

// Maps design units to the graphic's present frame by matching the top-left, top-right and
// bottom-left corners. Each success returns a new matrix. With relayout set, the frame is rebuilt
// first as if every layout attribute had changed.
MODLX_API Matrix* MODLX_CALL GraphicTextGetMapMatrix(GraphicRecord* g, int32_t relayout) {
  if (!g || g->kind != GRAPHIC_KIND_TEXT) return nullptr;
  if (relayout) {
    g->text_flags |= kTextLayoutPending;
    GraphicSetDirty(g, 1);
    TextUpdate(g);
  }
  Pt c[4];
  if (!Corners(g, nullptr, c)) return nullptr;
  Layout L;
  if (!LayoutFromGraphic(g, &L)) return nullptr;
  const LineFrame& f = L.frames[0];
  Pt sx = f.tr, dx = c[3];
  // An empty text has no width, and a zero axis would make the matrix singular. An axis as long as
  // the height is used instead, matched with the frame's left edge turned a quarter: for an edge
  // of (0, -4) that is 4 to the right. This works only if the frame has no width either.
  if (L.Width() == 0) {
    double ex = c[3].x - c[0].x, ey = c[3].y - c[0].y;
    if (ex * ex + ey * ey > kEps) return nullptr;
    sx = Pt{f.tl.x + L.Height(), f.tl.y, 0};
    dx = Pt{c[0].x - (c[1].y - c[0].y), c[0].y + (c[1].x - c[0].x), c[0].z};
  }
  Matrix m;
  if (!MatrixFromFrames(&m, &f.tl, &c[0], &sx, &dx, &f.bl, &c[1], nullptr, nullptr)) return nullptr;
  Matrix* out = MatrixNewEx();
  if (out) *out = m;
  return out;
}
