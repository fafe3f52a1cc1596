// DIMENSION entities become parametric dimension graphics: their
// definition points the kind's vertices, their style, the header's
// dimension variables and the "ACAD" "DSTYLE" overrides the kind's
// properties.  The drawn block is not used (the kind draws its own).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dxf_arrows.h"
#include "import_context.h"

namespace dxf {

namespace {

// Absolute tolerance, compared with lengths already scaled by the unit; it is also the least
// rounding value a kind receives.
constexpr double kSmall = 1e-7;

DxfPoint3 Scaled(const DxfPoint3& p, double s) { return {p.x * s, p.y * s, p.z * s}; }
bool Finite3(const DxfPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The values a dimension takes, from its style or from the header.
struct DimValues {
  // ValuesOf fills these fields by position, so both orders must agree; two swapped doubles would
  // still compile and silently exchange their variables.
  double asz, dle, exe, exo, gap, scale, tfac, tvp, tm, tp, dli, rnd, txt, tsz;
  int32_t clrd, clre, clrt, se1, se2, soxd, tad, tih, toh, tix, tofl, tol, zin;
};

template <typename R>
DimValues ValuesOf(const R& r) {
  return {r.dimasz, r.dimdle, r.dimexe, r.dimexo, r.dimgap, r.dimscale, r.dimtfac, r.dimtvp, r.dimtm,
          r.dimtp,  r.dimdli, r.dimrnd, r.dimtxt, r.dimtsz, r.dimclrd,  r.dimclre, r.dimclrt, r.dimse1,
          r.dimse2, r.dimsoxd, r.dimtad, r.dimtih, r.dimtoh, r.dimtix, r.dimtofl, r.dimtol, r.dimzin};
}

}  // namespace

namespace {

// The first STYLE record whose field equals the text without case.
const DxfStyleRecord* FindStyleBy(const DxfTableArray* table, char* DxfStyleRecord::*field, const char* text) {
  if (!text || !table || !table->entries) return nullptr;
  for (int32_t i = 0; i < table->count; ++i) {
    const auto* s = static_cast<const DxfStyleRecord*>(table->entries[i]);
    if (s && s->*field && SameNoCaseText(s->*field, text)) return s;
  }
  return nullptr;
}

}  // namespace

const DxfStyleRecord* DxfImportContext::FindTextStyleByName(const char* name) const {
  return FindStyleBy(styles_table_, &DxfStyleRecord::name, name);
}

const DxfStyleRecord* DxfImportContext::FindTextStyleByHandle(const char* handle) const {
  return FindStyleBy(styles_table_, &DxfStyleRecord::handle, handle);
}

// The overrides are pairs in the pending extended data: a 1070 group with the variable's code,
// then a group with its value. 1070/44 followed by 1040/0.5 answers code 44 with 0.5. Each call
// starts again behind item 2, so codes can be asked for in any order; a key that is not 1070, such
// as the closing brace, ends the search. When nothing is found the result is 0 and value is
// untouched.
int32_t DxfImportContext::FindDimStyleOverride(int32_t code, XGroup* value) {
  if (!ext_pending_ || ext_.Count() < 3) return 0;
  const DxfExtItem* a = ext_.Item(0);
  const DxfExtItem* b = ext_.Item(1);
  if (a->code != 1001 || a->text != "ACAD" || b->code != 1000 || b->text != "DSTYLE") return 0;
  xpos_ = 3;
  XGroup key, v;
  while (NextXDataGroup(key)) {
    if (key.code != 1070) return 0;
    if (!NextXDataGroup(v)) return 0;
    if (key.item->integer == code) {
      if (value) *value = v;
      return 1;
    }
  }
  return 0;
}

// Writes to current_, so the dimension's graphic must be the one NewGraphic made last. Values
// start from the style or, without one, the header; overrides replace some, and the results become
// properties of the kind regen. A regen of 0 leaves the graphic as it is.
void DxfImportContext::ApplyDimensionStyle(const DxfDimStyleRecord* style, const DxfHeaderRecord* header,
                                           int32_t regen) {
  GraphicRecord* g = current_;
  if (!g || !regen || (!style && !header)) return;
  DimValues d = style ? ValuesOf(*style) : ValuesOf(*header);
  XGroup x;
  // An override replaces the value: a real as read, an integer for codes
  // that take one.
  const auto real = [&](int32_t code, double& v) {
    if (code && FindDimStyleOverride(code, &x)) {
      if (x.code == 1040) v = x.item->real;
      else if (x.code == 1070) v = x.item->integer;
    }
  };
  const auto whole = [&](int32_t code, int32_t& v) {
    if (code && FindDimStyleOverride(code, &x)) {
      // A real given for an integer is cut toward zero, 1.9 giving 1; casting one that is not
      // finite would be undefined, so the old value stays.
      if (x.code == 1070) v = x.item->integer;
      else if (x.code == 1040 && std::isfinite(x.item->real)) v = static_cast<int32_t>(x.item->real);
    }
  };
  const auto colour = [&](int32_t code, int32_t v) {
    if (FindDimStyleOverride(code, &x) && x.code == 1070) v = x.item->integer;
    // In DXF colour 0 means by block and 256 by layer. Neither is a palette entry, so they become
    // -4 and -3 without going through MapDxfColor.
    return v == 0 ? static_cast<uint32_t>(-4) : v == 256 ? static_cast<uint32_t>(-3) : MapDxfColor(colours_, v);
  };
  const auto shortv = [](int32_t v) { return static_cast<uint16_t>(v); };
  // A tick size other than zero turns property 29 on and replaces the arrow size, so this must
  // come before property 2 is written: tsz 0.1 with asz 0.18 gives 0.1 times the unit.
  SetKindShort(g, regen, 29, d.tsz != 0 ? 1 : 0);
  if (d.tsz != 0) d.asz = d.tsz;
  SetKindReal(g, regen, 2, d.asz * unit_);
  SetKindColour(g, regen, 6, colour(176, d.clrd));
  SetKindColour(g, regen, 7, colour(177, d.clre));
  SetKindColour(g, regen, 8, colour(178, d.clrt));
  // Value, override code, property, scaled by the unit.
  static const struct {
    double DimValues::*field;
    int16_t code, offset;
    bool scaled;
  } kReals[] = {{&DimValues::dle, 46, 9, true},    {&DimValues::exe, 44, 10, true}, {&DimValues::exo, 42, 11, true},
                {&DimValues::gap, 147, 12, true},  {&DimValues::scale, 40, 13, false},
                {&DimValues::tfac, 146, 21, false}, {&DimValues::tvp, 145, 30, false},
                {&DimValues::tm, 48, 24, false},   {&DimValues::tp, 47, 25, false}};
  static const struct {
    int32_t DimValues::*field;
    int16_t code, offset;
  } kWholes[] = {{&DimValues::se1, 75, 16},  {&DimValues::se2, 76, 17},  {&DimValues::soxd, 175, 18},
                 {&DimValues::tad, 77, 20},  {&DimValues::tih, 73, 22},  {&DimValues::toh, 74, 27},
                 {&DimValues::tix, 174, 23}, {&DimValues::tofl, 172, 26}, {&DimValues::tol, 71, 28}};
  // The DIMTFAC and DIMTOFL overrides the export writes are read back too.
  for (const auto& r : kReals) {
    // Overrides are read in file units and scaled afterwards like plain values: with unit 2, an
    // override of 0.5 for code 44 writes 1.0 to property 10.
    real(r.code, d.*r.field);
    SetKindReal(g, regen, r.offset, d.*r.field * (r.scaled ? unit_ : 1.0));
  }
  for (const auto& r : kWholes) {
    whole(r.code, d.*r.field);
    SetKindShort(g, regen, r.offset, shortv(d.*r.field));
  }
  whole(78, d.zin);
  // The bit with value 8 suppresses trailing zeros, and the property has the opposite sense: zin 8
  // or 12 writes 0, zin 0 or 4 writes 1.
  SetKindShort(g, regen, 32, (d.zin & 0x08) ? 0 : 1);
  SetKindReal(g, regen, 34, d.dli * unit_);
  real(45, d.rnd);
  SetKindReal(g, regen, 36, std::fabs(d.rnd) > kSmall ? d.rnd : kSmall);
  // The text height: a fixed height of its text style wins.
  real(140, d.txt);
  // Three sources are tried until one is found: the handle override, the name held by the style
  // (by the header when there is no style), then the header's current text style.
  const DxfStyleRecord* text_style = nullptr;
  if (FindDimStyleOverride(340, &x) && x.item) text_style = FindTextStyleByHandle(x.item->text.c_str());
  if (!text_style) text_style = FindTextStyleByName(style ? style->unused_text : (header ? header->dimtxsty : nullptr));
  if (!text_style && header) text_style = FindTextStyleByName(header->textstyle);
  if (text_style && text_style->fixed_height > kSmall) d.txt = text_style->fixed_height;
  // Attribute texts get the same factor, so equal heights come out alike: 0.2 at unit 1 becomes
  // 0.26.
  SetKindReal(g, regen, 31, d.txt * unit_ * 1.3);
  for (const auto& [code, offset] : {std::pair<int32_t, int32_t>{6, 4}, {7, 5}}) {
    if (FindDimStyleOverride(code, &x) && x.item) SetKindShort(g, regen, offset, ArrowTypeOf(x.item->text.c_str()));
  }
  GraphicSetTextSt(g, 1);
}

bool DxfImportContext::ConvertDimension(const DxfEntityHead& head) {
  const auto* d = static_cast<const DxfDimensionRecord*>(head.body);
  if (!d) {
    failure_ |= kFailDegenerate;
    return false;
  }
  const double s = unit_;
  const DxfPoint3 p10 = Scaled(d->definition, s), p11 = Scaled(d->text_middle, s);
  const DxfPoint3 p13 = Scaled(d->definition2, s), p14 = Scaled(d->definition3, s);
  const DxfPoint3 p15 = Scaled(d->definition4, s), p16 = Scaled(d->definition5, s);
  const double leader = d->leader_length * s;
  for (const DxfPoint3* p : {&p10, &p11, &p13, &p14, &p15, &p16})
    if (!Finite3(*p)) {
      failure_ |= kFailDegenerate;
      return false;
    }
  int32_t type = static_cast<uint16_t>(d->type);
  bool user_text = false;
  // Bit 128 marks a text the user placed. It is remembered and removed so that the switch sees the
  // plain kind: 161 is 128 + 32 + 1, a moved text on an aligned dimension.
  if (type & 0x80) {
    user_text = true;
    type &= ~0x80;
  }
  // Bit 64 is left in, which is why the switch lists both 6 and 70 (64 + 6).
  type &= ~(0x08 | 0x10 | 0x20);
  const char* method_name = nullptr;
  std::vector<DxfPoint3> points;
  bool all_frame = false;
  // The text's place is the text middle point.  The kinds keep a second
  // vertex for the text's default place; a text the user moved is known to
  // them by that vertex differing from the text's place, so a moved text
  // gets a stand-in there: the point the kind would start from (the
  // dimension line's point, or the leader's end), or a point beside the
  // text when the two meet.
  const auto default_place = [&](const DxfPoint3& stand_in) {
    if (!user_text) return p11;
    DxfPoint3 q = stand_in;
    if (std::fabs(q.x - p11.x) <= kSmall && std::fabs(q.y - p11.y) <= kSmall && std::fabs(q.z - p11.z) <= kSmall)
      q.x += 1;
    return q;
  };
  switch (type) {
    case 0:
    case 1: {
      method_name = "QVW25DimLin";
      // The offset from the second measured point to the dimension line. Given a quarter turn and
      // laid off from p13, it yields point a, which sets the line's direction: with p13 (0,0), p14
      // (4,0) and p10 (4,2), e is (0,2) and a is (-2,0), along x.
      DxfPoint3 e{p10.x - p14.x, p10.y - p14.y, p10.z - p14.z};
      // A dimension line through p14 leaves no offset to take a direction from, so one is made. An
      // aligned dimension uses the normal of p13-p14, which puts a on p14 in plan; a linear one at
      // angle 0 uses (0,-1), which puts a one unit along x from p13.
      if (std::fabs(e.x) <= kSmall && std::fabs(e.y) <= kSmall && std::fabs(e.z) <= kSmall) {
        if (type == 1) e = {p14.y - p13.y, p13.x - p14.x, p13.z - p14.z};
        else if (std::fabs(d->angle) > kSmall) e.x = 1;
        else e.y = -1;
      }
      const DxfPoint3 a{p13.x - e.y, p13.y + e.x, p13.z + e.z};
      points = {a, p13, p14, p10, p11, default_place(p10)};
      break;
    }
    case 2: {
      method_name = "QVW25DimAng";
      VertexRecord* a1 = VertexNewEx(p15.x, p15.y, p15.z);
      VertexRecord* a2 = VertexNewEx(p10.x, p10.y, p10.z);
      VertexRecord* b1 = VertexNewEx(p14.x, p14.y, p14.z);
      VertexRecord* b2 = VertexNewEx(p13.x, p13.y, p13.z);
      double t = 0, u = 0;
      if (a1 && a2 && b1 && b2) SegmentsIntersection(a1, a2, b1, b2, &t, &u, nullptr);
      VertexDispose(&a1);
      VertexDispose(&a2);
      VertexDispose(&b1);
      VertexDispose(&b2);
      if (!std::isfinite(t)) t = 0;
      // The angle's centre is where the two measured lines meet, which may be beyond their ends,
      // so t can lie outside 0 to 1. If p15 is (1,0), p10 is (2,0) and the lines meet at the
      // origin, t is -1 and c is (0,0). A t of 0 gives p15.
      const DxfPoint3 c{p15.x + t * (p10.x - p15.x), p15.y + t * (p10.y - p15.y), p15.z + t * (p10.z - p15.z)};
      points = {c, p14, p15, p16, p11, default_place(p16)};
      break;
    }
    // Here the file gives the centre itself, p15, so nothing is intersected; the vertices keep the
    // order of the two-line case.
    case 5:
      method_name = "QVW25DimAng";
      points = {p15, p14, p13, p10, p11, default_place(p10)};
      all_frame = true;
      break;
    case 3:
    case 4: {
      method_name = type == 3 ? "QVW25DimDia" : "QVW25DimRad";
      const DxfPoint3 u{p15.x - p10.x, p15.y - p10.y, p15.z - p10.z};
      const double length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
      // The leader continues past p15 in the direction from p10: p10 (0,0), p15 (3,4) and a leader
      // of 5 end at (6,8). Without a direction or a finite length it ends at p10.
      DxfPoint3 l = p10;
      if (length > kSmall && std::isfinite(leader))
        l = {p15.x + u.x * leader / length, p15.y + u.y * leader / length, p15.z + u.z * leader / length};
      // The first vertex is the centre. A diameter's p10 and p15 are opposite points of the
      // circle, so their midpoint is taken; a radius has its centre in p10.
      const DxfPoint3 first =
          type == 3 ? DxfPoint3{(p10.x + p15.x) / 2, (p10.y + p15.y) / 2, (p10.z + p15.z) / 2} : p10;
      // The default place comes before the text's place here, the reverse of the linear and
      // angular kinds; the order must be kept for the kind to recognise a moved text.
      points = {first, p15, l, default_place(l), p11};
      break;
    }
    case 6:
    case 70:
      method_name = "QVW25DimDat";
      points = {p10, p13, p14};
      all_frame = true;
      break;
    default:
      return false;  // an unknown type stops the read
  }
  GraphicRecord* g = NewGraphic(GRAPHIC_KIND_VERTEX);
  if (!g) return false;
  for (size_t i = 0; i < points.size(); ++i) {
    const uint32_t flags = (all_frame || i > 0) ? 0xF0u : 0x30u;
    if (!AddVertexFlags(g, points[i], flags)) return false;
  }
  if (!Place(g, target_)) return false;
  // With a regen of 0 the graphic keeps its vertices, but gets no properties and is not
  // regenerated.
  const int32_t regen = app_ ? RegenMethodFromName(app_, method_name) : 0;
  GraphicSetRegenMethod(g, regen);
  const DxfDimStyleRecord* style = nullptr;
  if (d->style && *d->style) {
    if (dimstyles_table_ && dimstyles_table_->entries)
      for (int32_t i = 0; i < dimstyles_table_->count && !style; ++i) {
        const auto* r = static_cast<const DxfDimStyleRecord*>(dimstyles_table_->entries[i]);
        if (r && r->name && SameNoCaseText(r->name, d->style)) style = r;
      }
    if (!style) {
      failure_ |= kFailStyle;  // an unknown style stops the read
      return false;
    }
  }
  ApplyDimensionStyle(style, HeaderOrDefaults(), regen);
  // In DXF "<>" stands for the measured value, so a text holding it is not stored. Other texts are
  // stored with their closing zero: "12.5" takes 5 bytes.
  if (d->text && *d->text && !std::strstr(d->text, "<>")) {
    const int32_t length = static_cast<int32_t>(std::strlen(d->text)) + 1;
    void* data = MODLXNewEx(length);
    if (!data) {
      failure_ |= kContextOutOfMemory;
      return false;
    }
    std::memcpy(data, d->text, static_cast<size_t>(length));
    if (void* old = GraphicSetKindData(g, data, length)) MODLXDisposeEx(old);
  }
  // The style data is taken into the properties: it is not kept as well.
  if (ext_pending_ && ext_.Count() >= 2 && ext_.Item(0)->code == 1001 && ext_.Item(1)->text == "DSTYLE")
    ext_pending_ = false;
  GraphicSetDirty(g, 1);
  GraphicSetExtentsDirty(g, 1);
  // This comes last because the kind draws from the vertices, properties and text set above.
  if (regen) RegenMethodRegen(app_, regen, g);
  return true;
}

}  // namespace dxf
