// The conversion of texts: TEXT with its justification codes, alignment
// points, heights and width factor, and MTEXT with its attachment point
// and line count, into engine text graphics.
#include <cctype>
#include <cmath>
#include <cstring>

#include "dxf_extrusion.h"
#include "import_context.h"

namespace dxf {

namespace {

bool Finite(const DxfPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The engine's alignment code by vertical (rows) and horizontal code.
constexpr int16_t kAlignment[4][6] = {
    {8, 9, 10, 8, 8, 8}, {8, 9, 10, 8, 8, 8}, {4, 5, 6, 8, 8, 8}, {0, 1, 2, 8, 8, 8}};

}  // namespace

// The points and own_height must already be in the drawing's units and rotation in radians.
// fit_width and fitted are set only for the three justifications that use both points.
TextPlacement DxfTextPlacement(int16_t h, int16_t v, const DxfPoint3& first, const DxfPoint3& second,
                               double own_height, double rotation) {
  TextPlacement out;
  // Left, aligned, middle and fit texts on the baseline hang on the first point; the others hang
  // on the alignment point.
  out.reference = ((h == 0 || h > 2) && v == 0) ? first : second;
  // Unknown codes fall back to 0 before they index kAlignment.
  if (h < 0 || h > 5) h = 0;
  if (v < 0 || v > 3) v = 0;
  out.alignment = kAlignment[v][h];
  if (v == 0 && h >= 3) {
    const double d = std::hypot(second.x - out.reference.x, second.y - out.reference.y);
    // For aligned and fit the two points are the ends of the text. For middle (4) the second point
    // is its centre, so the distance is half the width: points 5 apart give 5 for code 3 and 10
    // for code 4.
    out.fit_width = (h == 4 ? 2 : 1) * d;
    out.fitted = true;
  }
  // The reference moves at right angles to the baseline, by a third of the height for baseline
  // texts and a sixth for middle ones. With height 3 and no rotation, a baseline text moves down
  // by 1.
  const double shift = v == 0 ? own_height / 3 : v == 2 ? own_height / 6 : 0;
  out.reference.x += std::sin(rotation) * shift;
  out.reference.y -= std::cos(rotation) * shift;
  return out;
}

// An empty name means STANDARD, but a name that is not found gets no substitute: the result is
// null, and both text conversions then fail with kFailStyle.
const DxfStyleRecord* DxfImportContext::FindStyle(const char* name) const {
  if (!styles_table_ || !styles_table_->entries) return nullptr;
  const char* wanted = name && *name ? name : "STANDARD";
  for (int32_t i = 0; i < styles_table_->count; ++i) {
    const auto* s = static_cast<const DxfStyleRecord*>(styles_table_->entries[i]);
    if (s && SameNoCaseText(s->name, wanted)) return s;
  }
  return nullptr;
}

// The height passed in is already scaled, while the style's heights are in file units and are
// scaled here. The text's own height comes first, then the style's fixed height, then its last
// used one; anything within 1e-7 of zero counts as not given.
double DxfImportContext::ResolveHeight(double height, const DxfStyleRecord& style) const {
  if (std::fabs(height) > 1e-7) return height;
  const double fixed = std::isfinite(style.fixed_height) ? style.fixed_height * unit_ : 0;
  if (std::fabs(fixed) > 1e-7) return fixed;
  return std::isfinite(style.last_height) ? style.last_height * unit_ : 0;
}

bool DxfImportContext::ConvertText(const DxfEntityHead& head) {
  auto* t = static_cast<DxfTextRecord*>(head.body);
  if (!t || !t->text || !*t->text) {
    failure_ |= kFailDegenerate;
    return false;
  }
  if (!Finite(t->insertion) || !Finite(t->alignment) || !std::isfinite(t->height) || !std::isfinite(t->rotation) ||
      !std::isfinite(t->width_factor) || !std::isfinite(head.elevation) || !Finite(head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_TEXT);
  if (!g) return false;
  const auto place = [&](const DxfPoint3& p) {
    // The elevation is in file units like z, so it is added before scaling: z 1, elevation 2 and a
    // unit of 25.4 give 76.2.
    return DxfPoint3{p.x * unit_, p.y * unit_, (p.z + head.elevation) * unit_};
  };
  const DxfPoint3 first = place(t->insertion), second = place(t->alignment);
  const double own = t->height * unit_;
  const DxfStyleRecord* style = FindStyle(t->style);
  if (!style) {
    failure_ |= kFailStyle;
    return false;
  }
  const double h = ResolveHeight(own, *style);
  const double shift_height = std::fabs(own) > 1e-7 ? own : 0;
  const TextPlacement at = DxfTextPlacement(t->horizontal_justification, t->vertical_justification, first, second,
                                            shift_height, t->rotation);
  VertexRecord* v = VertexNewEx(at.reference.x, at.reference.y, at.reference.z);
  if (!v) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  GraphicSetTextStyle(g, 0);
  // The font record of the extended data (its data is then used up).
  if (parametric_kind_ == 8) {
    // The kind is cleared whether or not the read succeeds; the extended data counts as used only
    // when it does.
    if (ReadTextXData(g)) ext_pending_ = false;
    parametric_kind_ = 0;
  }
  // Underline is added to the style bits last, so what the extended data set is kept.
  if (t->underline) GraphicSetTextStyle(g, static_cast<int16_t>(GraphicGetTextStyle(g) | TEXT_STYLE_UNDERLINE));
  const double width = at.fitted ? at.fit_width : 0;
  if (at.fitted) GraphicSetTextMode(g, 2);
  TextSetVWHAEx(g, v, width, h * 4 / 3, t->rotation, t->text, at.alignment);
  if (width == 0 || t->width_factor != 1) {
    // The width can be measured only after the first call has given the graphic its text and
    // height. A measured width of 30 with a factor of 0.8 is set as 24.
    const double natural = TextGetW(g, nullptr) * t->width_factor;
    // The engine keeps a width other than the text's own only in the mode
    // that fits the text to its width.
    if (t->width_factor != 1) GraphicSetTextMode(g, 2);
    // The text is kept from the first call.
    if (std::isfinite(natural) && natural > 0) TextSetVWHAEx(g, v, natural, h * 4 / 3, t->rotation, nullptr, at.alignment);
  }
  if (VertexRecord* first_vertex = GraphicVertexAt(g, 0))
    VertexSet(first_vertex, at.reference.x, at.reference.y, at.reference.z);
  VertexDispose(&v);
  if (!ApplyExtrusion(g, head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  return Place(g, target_);
}

// A run of line ends counts once, so "a\r\nb" and "a\n\nb" both give 2. Null or empty text gives
// 1; the result is never 0, and ConvertMtext divides by it.
int32_t DxfMtextLineCount(const char* text) {
  int32_t n = 1;
  bool after = false;
  for (const char* p = text ? text : ""; *p; ++p) {
    const bool end = *p == '\r' || *p == '\n';
    if (end && !after) ++n;
    after = end;
  }
  return n;
}

bool DxfImportContext::ConvertMtext(const DxfEntityHead& head) {
  auto* t = static_cast<DxfMtextRecord*>(head.body);
  if (!t || !Finite(t->insertion) || !std::isfinite(t->height) || !Finite(t->x_axis) ||
      !std::isfinite(head.elevation) || !Finite(head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_TEXT);
  if (!g) return false;
  DxfPoint3 at{t->insertion.x * unit_, t->insertion.y * unit_, (t->insertion.z + head.elevation) * unit_};
  const DxfStyleRecord* style = FindStyle(t->style);
  if (!style) {
    failure_ |= kFailStyle;
    return false;
  }
  const double h = ResolveHeight(t->height * unit_, *style);
  // The rotation is the direction of the x axis vector, whose length does not matter: 0,2 gives a
  // quarter turn.
  const double r = t->x_axis.x == 0 && t->x_axis.y == 0 ? 0 : std::atan2(t->x_axis.y, t->x_axis.x);
  int16_t alignment = 0;
  double shift = 0;
  // Attachments run from top left (1) to bottom right (9), while the engine's codes leave out 3
  // and 7: 1 to 3 become 0 to 2, 4 to 6 stay, and 7 to 9 become 8 to 10. Any other value is
  // treated as top left.
  switch (t->attachment) {
    case 1: alignment = 0; break;
    case 2: alignment = 1; break;
    case 3: alignment = 2; break;
    case 4: case 5: case 6: alignment = static_cast<int16_t>(t->attachment); shift = h / 6; break;
    case 7: case 8: case 9: alignment = static_cast<int16_t>(t->attachment + 1); shift = h / 3; break;
    default: break;
  }
  at.x += std::sin(r) * shift;
  at.y -= std::cos(r) * shift;
  const int32_t n = DxfMtextLineCount(t->text);
  // Each line takes 5/3 of the height, the last one without its gap of h/3, and the total is
  // shared among the lines. With h = 3, one line gives 4, the same 4/3 that ConvertText uses, and
  // two lines give (10 - 1) / 2 = 4.5.
  const double height = (h * 5 / 3 * n - h / 3) / n;
  VertexRecord* v = VertexNewEx(at.x, at.y, at.z);
  if (!v) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  GraphicSetTextStyle(g, 0);
  TextSetVWHAEx(g, v, 0, height, r, t->text ? t->text : "", alignment);
  if (VertexRecord* first_vertex = GraphicVertexAt(g, 0)) VertexSet(first_vertex, at.x, at.y, at.z);
  VertexDispose(&v);
  if (!ApplyExtrusion(g, head.extrusion)) {
    failure_ |= kFailDegenerate;
    return false;
  }
  return Place(g, target_);
}

}  // namespace dxf
