// Text explosion: a text graphic turned into vertex graphics, one closed
// polygon per character from the font's native glyph outlines (quadratic
// splines sampled at quarter steps), bars for underline and strike-out,
// and the frame of boxed text (TextOutLine, TextExplode).
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/graphic.h"
#include "core/vertex.h"
#include "geometry/matrix.h"
#include "modlx/graphic_style.h"
#include "modlx/records.h"
#include "render/text.h"
#include "render/viewport.h"

namespace qv::engine::text {
namespace {

// Build is the common path of TextOutLine and TextExplode. For most texts it calls OutlineGroup,
// which adds the box, prepares the engine, design font and layout, and passes each line to
// GlyphOutlines; Build then gives the resulting children the text's styles. GlyphOutlines first
// builds a line in the font's own units with the cell bottom at y = 0, and only at the end maps
// the whole line onto its frame. A non-exploding call on oblique text copies the text's present
// children instead. The group returned belongs to the caller and is attached to no drawing.
constexpr uint16_t kPenUp = 0xF0;
constexpr uint16_t kPenDown = 0xF1;

void AddVertex(GraphicRecord* g, double x, double y, uint16_t flags) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  if (!v) return;
  prVertexSetFlags(v, flags);
  GraphicVertexAdd(g, v);
  VertexDispose(&v);
}

GraphicRecord* NewPolygon(GraphicRecord* group) {
  GraphicRecord* g = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!g) return nullptr;
  int32_t colour = GraphicGetPenColor(group);
  // Build reads this flag later to tell characters and bars, which may be filled, from shapes that
  // must stay unfilled.
  GraphicSetClosed(g, 1);
  GraphicSetPenStyle(g, 0);
  GraphicSetPenWidth(g, 0);
  GraphicSetBrushStyle(g, 0);
  GraphicSetBrushColor(g, colour);
  GraphicSetPenColor(g, colour);
  return g;
}

// The fraction counts upward from the whole part, also for negative values: value -1 with fract
// 32768 is -0.5.
double Fixed(const FIXED& f) { return f.value + f.fract / 65536.0; }

// The range check keeps bytes above 127 from being taken for spaces under some locale; they go on
// to the outline query.
bool IsSpaceChar(unsigned char c) { return c >= 1 && c <= 127 && std::isspace(c); }

}  // namespace

// One line of characters into closed polygons under the group, mapped from
// the line's cell box onto its frame (top-left, bottom-left, top-right).
void GlyphOutlines(HFONT design, double slant, GraphicRecord* group, const Pt& tl, const Pt& bl,
                   const Pt& tr, const char* chars, int32_t count) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, design);
  // The whole line, however long.
  std::string s;
  // A negative count reads up to the terminator. A line break ends the line in either case.
  for (int32_t i = 0; (count < 0 || i < count) && chars[i] && chars[i] != '\r' && chars[i] != '\n'; ++i)
    s += chars[i];
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // The first call returns the size needed, or 0 for a font without outline metrics. The block is
  // never smaller than the structure, so the pointer into it stays usable.
  std::vector<char> otm_block(std::max<UINT>(GetOutlineTextMetricsA(dc, 0, nullptr), sizeof(OUTLINETEXTMETRICA)));
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(otm_block.data());
  bool have_otm = GetOutlineTextMetricsA(dc, static_cast<UINT>(otm_block.size()), otm) != 0;
  int32_t cx = 0, cy = 0;
  MeasureExtent(dc, s.data(), static_cast<int32_t>(s.size()), slant, Method::CharWidth, true, &cx, &cy);
  Matrix shear{};
  bool sheared = false;
  // The slant becomes a shear of tan(slant) times the cell height. A positive slant moves the
  // bottom of the cell to the right, a negative one the top, so the shift is never to the left.
  if (slant != 0) {
    double sh = std::tan(slant) * tm.tmHeight;
    Pt o{0, 0, 0}, x{static_cast<double>(tm.tmAveCharWidth), 0, 0}, y{0, static_cast<double>(tm.tmHeight), 0};
    Pt to = o, tx = x, ty = y;
    if (sh > 0) {
      to.x += sh;
      tx.x += sh;
    } else {
      ty.x += std::fabs(sh);
    }
    sheared = MatrixFromFrames(&shear, &o, &to, &x, &tx, &y, &ty, nullptr, nullptr);
  }
  GraphicRecord* line = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  // FIXED holds its fraction first, so {0, 1} is 1.0.
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  double descent = tm.tmDescent;
  bool strike = tm.tmStruckOut && have_otm, under = tm.tmUnderlined && have_otm;
  double bar_start = 0, bar_end = 0;
  bool bars = false;
  double x_offset = 0;
  std::vector<uint8_t> buffer;
  bool stop = false;
  for (size_t k = 0; line && k < s.size() && !stop; ++k) {
    int32_t adv = 0, h = 0;
    MeasureExtent(dc, &s[k], 1, slant, Method::Extent, true, &adv, &h);
    if (k > 0) {
      // The extent of the first k + 1 characters less that of character k
      // alone, which is the sum of the advances before it.
      int32_t before = 0;
      MeasureExtent(dc, &s[k - 1], 1, slant, Method::Extent, true, &before, &h);
      // The slant's share is taken off the extent to leave the plain advance: an extent of 25 at
      // height 20 with tan(slant) = 0.5 moves on by 25 - 10 = 15.
      int32_t slanted = slant != 0 ? static_cast<int32_t>(std::fabs(std::tan(slant) * h)) : 0;
      x_offset += before - slanted;
    }
    // The bar limits are updated before the space check, so underline and strike-out run on
    // through spaces.
    if (strike || under) {
      if (!bars) bar_start = x_offset, bars = true;
      bar_end = x_offset + adv;
    }
    auto c = static_cast<unsigned char>(s[k]);
    if (IsSpaceChar(c)) continue;
    GLYPHMETRICS gm{};
    DWORD size = GetGlyphOutlineA(dc, c, GGO_NATIVE, &gm, 0, nullptr, &identity);
    if (size == GDI_ERROR) break;
    // A character without an outline adds no polygon but still counts in the offset of the next
    // one.
    if (size == 0) continue;
    buffer.assign(size, 0);
    if (GetGlyphOutlineA(dc, c, GGO_NATIVE, &gm, size, buffer.data(), &identity) == GDI_ERROR) break;
    GraphicRecord* glyph = NewPolygon(group);
    if (!glyph) break;
    size_t at = 0;
    int contour = 0;
    double first_x = 0, first_y = 0;
    // Outline points are relative to the baseline; adding the descent puts the bottom of the cell
    // at 0, as the final mapping expects.
    auto put = [&](double px, double py, uint16_t flags) { AddVertex(glyph, px + x_offset, py + descent, flags); };
    while (at + sizeof(TTPOLYGONHEADER) <= buffer.size() && !stop) {
      TTPOLYGONHEADER head;
      std::memcpy(&head, &buffer[at], sizeof head);
      // A contour length smaller than its header would keep the loop from advancing, and one past
      // the buffer would read foreign memory. Either ends the line.
      if (head.cb < sizeof head || at + head.cb > buffer.size()) {
        stop = true;
        break;
      }
      double sx = Fixed(head.pfxStart.x), sy = Fixed(head.pfxStart.y);
      if (contour == 0) first_x = sx, first_y = sy;
      put(sx, sy, kPenUp);
      double cxp = sx, cyp = sy;
      size_t p = at + sizeof head, end = at + head.cb;
      // Each curve record is a 2-byte type and a 2-byte count followed by that many points. The
      // count is checked against the contour's end before the points are copied.
      while (p + 4 <= end) {
        WORD type, n;
        std::memcpy(&type, &buffer[p], 2);
        std::memcpy(&n, &buffer[p + 2], 2);
        if (p + 4 + n * sizeof(POINTFX) > end) {
          stop = true;
          break;
        }
        std::vector<POINTFX> pts(n);
        std::memcpy(pts.data(), &buffer[p + 4], n * sizeof(POINTFX));
        p += 4 + n * sizeof(POINTFX);
        if (type == TT_PRIM_LINE) {
          for (const POINTFX& q : pts) {
            cxp = Fixed(q.x), cyp = Fixed(q.y);
            put(cxp, cyp, kPenDown);
          }
        } else if (type == TT_PRIM_QSPLINE) {
          // Each point but the last is a control point. Between two control points the curve
          // passes through their midpoint, so points A, B, C give one segment ending at (A + B) /
          // 2 and a second ending at C.
          for (size_t j = 0; j + 1 < pts.size(); ++j) {
            double bx = Fixed(pts[j].x), by = Fixed(pts[j].y);
            double ex, ey;
            if (j + 2 == pts.size()) {
              ex = Fixed(pts[j + 1].x), ey = Fixed(pts[j + 1].y);
            } else {
              ex = (bx + Fixed(pts[j + 1].x)) / 2, ey = (by + Fixed(pts[j + 1].y)) / 2;
            }
            // Five samples are put per segment, the first repeating the current point. At t = 0.5
            // the start, control and end points weigh 0.25, 0.5 and 0.25.
            for (int t4 = 0; t4 <= 4; ++t4) {
              double t = t4 / 4.0, u = 1 - t;
              put(u * u * cxp + 2 * t * u * bx + t * t * ex, u * u * cyp + 2 * t * u * by + t * t * ey, kPenDown);
            }
            cxp = ex, cyp = ey;
          }
        } else {
          stop = true;
          break;
        }
      }
      if (stop) break;
      // The font leaves the closing edge of a contour implied, so the start point is repeated to
      // draw it.
      put(sx, sy, kPenDown);
      // All contours of a character share one polygon. After each inner contour a pen-up move
      // returns to the first contour's start, so that the joined outline ends where it began
      // without a visible connecting line.
      if (contour >= 1) put(first_x, first_y, kPenUp);
      ++contour;
      at = end;
    }
    // A character cut short by bad data is still added with the contours it has; the stop flag
    // then ends the loop.
    if (sheared) GraphicTransform(glyph, &shear, 0, 0);
    GraphicAdd(line, glyph);
  }
  auto bar = [&](double top, double size) {
    GraphicRecord* b = NewPolygon(group);
    if (!b) return;
    double bottom = top - size;
    AddVertex(b, bar_start, top, kPenUp);
    AddVertex(b, bar_start, bottom, kPenDown);
    AddVertex(b, bar_end, bottom, kPenDown);
    AddVertex(b, bar_end, top, kPenDown);
    AddVertex(b, bar_start, top, kPenDown);
    GraphicAdd(line, b);
  };
  if (line && bars) {
    if (strike) bar(otm->otmsStrikeoutPosition + descent, otm->otmsStrikeoutSize);
    if (under) bar(otm->otmsUnderscorePosition + descent, otm->otmsUnderscoreSize);
  }
  if (line && line->child_count > 0) {
    // The measured cell box, with (0, cy), (cx, cy) and (0, 0) as top left, top right and bottom
    // left, is mapped onto tl, tr and bl, so the line is stretched or squeezed to fill its frame.
    Pt so{0, static_cast<double>(cy), 0}, sx{static_cast<double>(cx), static_cast<double>(cy), 0}, sy{0, 0, 0};
    Matrix map;
    if (MatrixFromFrames(&map, &so, &tl, &sx, &tr, &sy, &bl, nullptr, nullptr)) {
      uintptr_t it = 0;
      while (GraphicRecord* child = GraphicFirst(line, &it, 0, 1)) {
        GraphicTransform(child, &map, 0, 0);
        // A polygon leaves the temporary line before it joins the group. Each removal changes the
        // list being walked, so the walk starts again from the front.
        GraphicDelete(line, child);
        GraphicAdd(group, child);
        it = 0;
      }
    }
  }
  // If the mapping failed, the polygons are still in this graphic and go with it, so no unmapped
  // shapes reach the group.
  GraphicDispose(&line);
  SelectObject(dc, old);
  DeleteDC(dc);
}

// The outline group of a text: the box of boxed text and, with outlines,
// the characters of every line.  Null when no group can be made or the
// engine is not ready.
GraphicRecord* OutlineGroup(GraphicRecord* g, Viewport* v, bool with_outlines) {
  GraphicRecord* group = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, g, 0);
  if (!group) return nullptr;
  Pt c[4];
  bool corners = Corners(g, nullptr, c);
  int16_t style = GraphicGetTextStyle(g);
  if (corners && (style & TEXT_STYLE_BOXED)) {
    GraphicRecord* box = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (box) {
      AddVertex(box, c[0].x, c[0].y, kPenUp);
      AddVertex(box, c[1].x, c[1].y, kPenDown);
      AddVertex(box, c[2].x, c[2].y, kPenDown);
      AddVertex(box, c[3].x, c[3].y, kPenDown);
      AddVertex(box, c[0].x, c[0].y, kPenDown);
      GraphicAdd(group, box);
    }
  }
  // Without outlines neither engine nor font is needed, so this result does not depend on the
  // engine being ready.
  if (!with_outlines) return group;
  EngineState& s = State();
  if (v) {
    TextEngineSetup(v->origin_x, v->origin_y, v->scale_x, v->scale_y);
    s.greeking = v->pen.greeking;
  } else {
    TextEngineSetup(0, 0, -1.0, 1.0);
    s.greeking = 0;
  }
  if (!s.ready) {
    GraphicDispose(&group);
    return nullptr;
  }
  std::string face = GraphicFace(g), text = GraphicText(g);
  int16_t mode = GraphicGetTextMode(g);
  double slant = mode == TEXT_MODE_OBLIQUE ? GraphicGetTextGlyphSlant(g) * kDegree : 0;
  HDC dc = GetDC(nullptr);
  int map_mode = SetMapMode(dc, MM_TEXT);
  HGDIOBJ previous = nullptr;
  HFONT font = SelectDesignFont(dc, face.c_str(), style, &previous, nullptr);
  Layout layout;
  Matrix* map = GraphicTextGetMapMatrix(g, 0);
  if (font && map && LayoutFromGraphic(g, &layout)) {
    layout.Transform(*map);
    std::vector<Line> lines = SplitLines(text.c_str());
    // Text lines and layout lines are counted separately; the loop stops at the shorter of the two
    // so that the frame index stays in range.
    for (size_t i = 0; i < lines.size() && static_cast<int32_t>(i) < layout.lines(); ++i) {
      if (lines[i].length == 0) continue;
      std::string t = LineText(lines[i], style);
      // Line i has its frame at index i + 1.
      const LineFrame& f = layout.frames[i + 1];
      GlyphOutlines(font, slant, group, f.tl, f.bl, f.tr, t.c_str(), static_cast<int32_t>(t.size()));
    }
  }
  MatrixDispose(&map);
  if (previous) SelectObject(dc, previous);
  DeleteFont(font);
  SetMapMode(dc, map_mode);
  ReleaseDC(nullptr, dc);
  return group;
}

GraphicRecord* Build(GraphicRecord* g, Viewport* v, bool with_outlines, bool explode) {
  if (!g || g->kind != GRAPHIC_KIND_TEXT) return nullptr;
  int16_t mode = GraphicGetTextMode(g);
  bool natural = mode == TEXT_MODE_NATURAL || mode == TEXT_MODE_STRETCHED;
  if (explode) {
    uintptr_t it = 0;
    // Children generated earlier are deleted first, so they do not remain beside the new outlines.
    // The iterator is reset because the list has just changed.
    while (GraphicRecord* child = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED)) {
      GraphicDelete(g, child);
      GraphicDispose(&child);
      it = 0;
    }
  } else if (mode == TEXT_MODE_OBLIQUE) {
    GraphicRecord* copy = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, g, 0);
    if (!copy) return nullptr;
    GraphicSetRegenMethod(copy, 0);
    uintptr_t it = 0;
    for (GraphicRecord* child = GraphicFirst(g, &it, 0, 1); child; child = GraphicNext(g, &it, 0, 1))
      if (GraphicRecord* c = GraphicCopyEx(child, nullptr, 0, 7)) GraphicAdd(copy, c);
    return copy;
  }
  GraphicRecord* group = OutlineGroup(g, v, with_outlines);
  if (!group) return nullptr;
  GraphicSetInfoString(group, "");
  DrawingRecord* drawing = GraphicGetDrawing(g);
  // The group belongs to the drawing only while the styles are set; it is detached again before
  // being returned.
  if (drawing) GraphicAttach(group, drawing);
  GraphicSetRegenMethod(group, 0);
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(group, &it, 0, 1); child; child = GraphicNext(group, &it, 0, 1)) {
    bool closed = GraphicGetClosed(child) != 0;
    // The child's own regeneration method is read before GraphicSetStyles and put back for oblique
    // text.
    uint16_t own = child->regen_id;
    GraphicSetStyles(child, g);
    GraphicSetInfoString(child, "");
    // Children of natural and stretched text are finished shapes: regeneration is switched off and
    // closed ones are filled. Children of oblique text keep their method and are marked dirty so
    // that it can run.
    if (natural) {
      GraphicSetRegenMethod(child, 0);
      GraphicSetDirty(child, 0);
      if (closed) GraphicSetBrushStyle(child, 1);
    } else {
      GraphicSetRegenMethod(child, own);
      GraphicSetDirty(child, 1);
    }
    // Shapes that are not closed stay unfilled whatever style the text has.
    if (!closed) GraphicSetBrushStyle(child, 0);
  }
  if (drawing) GraphicAttach(group, nullptr);
  return group;
}

}  // namespace qv::engine::text

using namespace qv::engine::text;

MODLX_API GraphicRecord* MODLX_CALL TextOutLine(GraphicRecord* text, Viewport* viewport) {
  return Build(text, viewport, true, false);
}

MODLX_API GraphicRecord* MODLX_CALL TextExplode(GraphicRecord* text, int32_t with_outlines) {
  return Build(text, nullptr, with_outlines != 0, true);
}
