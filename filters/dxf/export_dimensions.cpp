// Dimensions on export: DIMENSION records whose definition points come
// from the dimension's vertices and whose picture is its "*D" block, and
// the "DSTYLE" extended data holding what differs from the drawing's
// dimension variables.
#include <cmath>
#include <cstring>
#include <string>

#include "dxf_arrows.h"
#include "dxf_objects.h"
#include "export_builder.h"

namespace dxf {

namespace {

// Fills a DIMENSION record from the current graphic and writes the style overrides that go with
// it. FillDimension turns the collected vertices into definition points through RunPoint, chooses
// their roles by the class's dimension type, and names the anonymous block that holds the picture.
// PrepareDimStyleXData compares the graphic's own settings with variables_ and appends code and
// value pairs just for those that differ. Both report failure by returning false.
constexpr double kSmall = 1e-7;

bool Same(const DxfPoint3& a, const DxfPoint3& b) {
  return std::fabs(a.x - b.x) <= kSmall && std::fabs(a.y - b.y) <= kSmall && std::fabs(a.z - b.z) <= kSmall;
}

}  // namespace

// Vertices are read by absolute index, and RunPoint gives the origin for an index past the end, so
// a dimension with too few vertices still yields a record. The type goes out with flag bits added,
// among them 128 for text moved by the user.
bool CDxfExportBuilder::FillDimension(DxfDimensionRecord* d) {
  GraphicRecord* g = current_;
  if (!g || !d) return false;
  const int32_t type = ClassOf(GraphicGetRegenMethod(g)).dimension_type;
  int32_t flags = type;
  // A text of its own is written itself ("<>" would lose it on the way back).
  const int32_t length = GraphicGetKindDataLength(g);
  if (length > 0) {
    const auto* data = static_cast<const char*>(GraphicGetKindData(g));
    const std::string text = data ? std::string(data, strnlen(data, static_cast<size_t>(length))) : std::string();
    if (!text.empty() && !DxfSetText(d->text, text.c_str())) {
      state_ |= kOutOfMemory;
      return false;
    }
  }
  const auto it = anon_number_.find(g);
  if (it == anon_number_.end() || !DxfSetText(d->block_name, AnonName('D', it->second).c_str())) {
    state_ |= kOutOfMemory;
    return false;
  }
  const auto v = [&](int32_t k) { return RunPoint(k); };
  const int32_t n = static_cast<int32_t>(vertices_.size());
  switch (type) {
    case 0: {
      d->definition2 = v(1);
      d->definition3 = v(2);
      d->definition = v(3);
      d->text_middle = v(4);
      if (n > 5 && !Same(v(4), v(5))) flags |= 128;
      const DxfPoint3 a = v(0), b = v(1);
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double angle = (dx == 0 && dy == 0) ? 0 : std::atan2(dy, dx);
      d->angle = angle;
      const double mx = d->definition2.x - d->definition3.x, my = d->definition2.y - d->definition3.y;
      const double measured = (mx == 0 && my == 0) ? 0 : std::atan2(my, mx);
      // The dimension is aligned when its line runs at the angle measured between the two
      // extension points; the low type bits then change from 0 to 1. With v(0) = (0,0), v(1) =
      // (4,0) and v(2) = (0,0) both angles are 0 and it is aligned; with v(2) = (0,3) the measured
      // angle is about -0.64 and type 0 stays.
      const bool aligned = (mx == 0 && my == 0) ? std::fabs(angle) <= kSmall
                                                : std::fabs(angle - measured) <= std::fabs(measured) * kSmall + kSmall;
      if (aligned) flags = (flags & ~0x7) | 1;
      break;
    }
    case 3:
    case 4: {
      const DxfPoint3 v0 = v(0), v1 = v(1), v2 = v(2);
      d->definition4 = v1;
      double leader = std::hypot(v2.x - v1.x, v2.y - v1.y);
      if (leader <= kSmall) leader = 0;
      if (type == 3) {
        // The far end of the diameter is v1 mirrored through the centre v0: centre (5,5) and v1
        // (8,5) give (2,5).
        d->definition = {2 * v0.x - v1.x, 2 * v0.y - v1.y, v0.z};
      } else {
        d->definition = v0;
        const double dot = (v2.x - v0.x) * (v2.x - v1.x) + (v2.y - v0.y) * (v2.y - v1.y);
        // A leader that ends between centre and arc is negative. With v0 (0,0), v1 (10,0) and v2
        // (6,0) the dot product is 6 * -4 = -24, so the length 4 becomes -4; v2 at (13,0) gives 39
        // and keeps 3.
        if (leader > kSmall && dot < -kSmall) leader = -leader;
      }
      d->leader_length = leader;
      d->text_middle = v(4);
      if (n > 4 && !Same(v(3), v(4))) flags |= 128;
      break;
    }
    case 5: {
      // With eight vertices the points after the first are read two places later.
      const int32_t o = n == 8 ? 2 : 0;
      d->definition4 = v(0);
      d->definition3 = v(o + 1);
      d->definition2 = v(o + 2);
      d->definition = v(o + 3);
      d->text_middle = v(o + 4);
      if (n > o + 5 && !Same(v(o + 4), v(o + 5))) flags |= 128;
      break;
    }
    case 6:
      d->definition = v(0);
      d->definition2 = v(1);
      d->definition3 = v(2);
      break;
    default: break;
  }
  d->type = static_cast<int16_t>(flags);
  return true;
}

bool CDxfExportBuilder::PrepareDimStyleXData(GraphicRecord* g) {
  if (!StartXData(0, g)) return false;
  bool ok = AddXDataText(1001, "ACAD") && AddXDataText(1000, "DSTYLE") && AddXDataText(1002, "{");
  const auto int_var = [&](const char* name) {
    int32_t v = 0;
    if (variables_) TableGetIntVarEx(variables_, name, &v);
    return v;
  };
  const auto real_var = [&](const char* name) {
    double v = 0;
    if (variables_) TableGetNumericVarEx(variables_, name, &v);
    return std::isfinite(v) ? v : 0;
  };
  enum Kind { kColour, kReal, kInteger };
  static const struct {
    int16_t code;
    const char* variable;
    int16_t offset;
    Kind kind;
  } kRows[] = {{176, "$DIMCLRD", 6, kColour},  {177, "$DIMCLRE", 7, kColour},   {178, "$DIMCLRT", 8, kColour},
               {41, "$DIMASZ", 2, kReal},       {46, "$DIMDLE", 9, kReal},      {44, "$DIMEXE", 10, kReal},
               {42, "$DIMEXO", 11, kReal},      {147, "$DIMGAP", 12, kReal},    {40, "$DIMSCALE", 13, kReal},
               {75, "$DIMSE1", 16, kInteger},   {76, "$DIMSE2", 17, kInteger},  {175, "$DIMSOXD", 18, kInteger},
               {77, "$DIMTAD", 20, kInteger},   {146, "$DIMTFAC", 21, kReal},   {73, "$DIMTIH", 22, kInteger},
               {74, "$DIMTOH", 27, kInteger},   {174, "$DIMTIX", 23, kInteger}, {140, "$DIMTXT", 31, kReal},
               {48, "$DIMTM", 24, kReal},       {47, "$DIMTP", 25, kReal},      {172, "$DIMTOFL", 26, kInteger},
               {71, "$DIMTOL", 28, kInteger},   {145, "$DIMTVP", 30, kReal},    {45, "$DIMRND", 36, kReal}};
  for (const auto& r : kRows) {
    if (!ok) break;
    switch (r.kind) {
      case kColour: {
        const uint32_t value = KindColour(g, r.offset);
        // This break leaves the switch, not the loop: an unchanged colour writes nothing and the
        // next row follows.
        if (static_cast<int32_t>(value) == int_var(r.variable)) break;
        const int32_t c = static_cast<int32_t>(value);
        // -4 and -3 are handled apart from real colours and become 0 and 256, the DXF indices for
        // BYBLOCK and BYLAYER.
        const int32_t index = c == -4 ? 0 : c == -3 ? 256 : NearestColorIndex(value);
        ok = AddXDataShort(r.code) && AddXDataShort(index);
        break;
      }
      case kReal: {
        double value = KindReal(g, r.offset);
        // Scaled by 1/1.3 before the comparison, so 1.3 in the graphic is compared and written as
        // 1.0.
        if (r.code == 140) value *= 0.7692307692307692;
        if (std::fabs(real_var(r.variable) - value) > std::fabs(value) * 1e-7 + 1e-7)
          ok = AddXDataShort(r.code) && AddXDataReal(value);
        break;
      }
      case kInteger: {
        const int32_t value = KindShort(g, r.offset);
        if (value != int_var(r.variable)) ok = AddXDataShort(r.code) && AddXDataShort(value);
        break;
      }
    }
  }
  const int32_t zin = KindShort(g, 32) == 0 ? 8 : 0;
  if (ok && zin != int_var("$DIMZIN")) ok = AddXDataShort(78) && AddXDataShort(zin);
  const int32_t a1 = KindShort(g, 4), a2 = KindShort(g, 5);
  const bool d1 = a1 != int_var("$DIMBLK1"), d2 = a2 != int_var("$DIMBLK2");
  // If either arrow differs, 173 turns on separate arrow blocks first; then only a differing end
  // gets its name, under 6 or 7.
  if (ok && (d1 || d2)) {
    ok = AddXDataShort(173) && AddXDataShort(1);
    const char* n1 = ArrowBlockName(a1);
    const char* n2 = ArrowBlockName(a2);
    if (ok && d1) ok = AddXDataShort(6) && AddXDataText(1000, n1 ? n1 : "");
    if (ok && d2) ok = AddXDataShort(7) && AddXDataText(1000, n2 ? n2 : "");
  }
  return ok && AddXDataText(1002, "}");
}

}  // namespace dxf
