// The style accessors of graphics: one getter rule and one setter rule,
// written once (Rule<>) and instantiated for every attribute through a
// small access description; plus the particular accessors (text font,
// brush origin offset, info string) and the small accessors of the graphic
// record (matrix, reference point, kind change, always-visible marking).
#include "core/text_internal.h"
#include "core/graphic_style.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "core/block.h"
#include "core/graphic.h"
#include "core/infostring.h"
#include "core/pen_brush_text.h"
#include "core/ring_walk.h"
#include "core/vertex.h"
#include "modlx/heap.h"
#include "modlx/matrix.h"
#include "modlx/numeric.h"
#include "modlx/vertex.h"
#include "ole/bstr.h"

namespace qv::engine {
namespace {

// A slot holding this value names no record: the graphic takes the attribute from its governing
// template. It has to be swapped for a real id before a table lookup or a Set operation, which is
// why Raw and Store test for it first.
constexpr uint16_t kSlotFollow = 0xFFFF;
constexpr uint32_t kPenAlignmentShift = 23;
// Bits 23 and 24 of the header flags (0x01800000); the other bits of that word belong to other
// uses and must survive a change of alignment.
constexpr uint32_t kPenAlignmentMask = 0x3u << kPenAlignmentShift;
// This flag and the next lie in the high byte of text_flags, the byte GraphicSetKindEx clears when
// a graphic stops being text.
constexpr uint16_t kTextFlagStyle = 0x4000;
constexpr uint16_t kTextFlagHeight = 0x2000;
constexpr double kMinTextHeight = 1e-7;
// Counted in bytes, without the terminating zero.
constexpr int32_t kMaxFaceLength = 127;

bool IsTextKind(const GraphicRecord* g) { return g->kind == GRAPHIC_KIND_TEXT; }
// Vertex graphics may carry text attributes too, but only text graphics get the text flags; the
// setters therefore test the two kinds separately.
bool TakesTextSetters(const GraphicRecord* g) {
  return g->kind == GRAPHIC_KIND_TEXT || g->kind == GRAPHIC_KIND_VERTEX;
}

// --- Comparisons ----------------------------------------------------------

// Pen and brush floats: the engine's tolerance rule.
bool Tolerant(double a, double b) { return DoubleVsDouble(&a, &b) == 0; }
// Text floats: the exact bits of the stored float.
bool SameFloatBits(double a, double b) {
  // Both sides are narrowed first, so 0.1 given as a double equals a stored 0.1f that was widened
  // on reading. Comparing bits also means that 0.0 and -0.0 count as different.
  float fa = static_cast<float>(a), fb = static_cast<float>(b);
  return std::memcmp(&fa, &fb, sizeof fa) == 0;
}

// --- The records behind the slots -----------------------------------------

// Every field of a record given as its follow marker: the record a slot
// holding the follow marker stands for when a setter changes one field.
uint16_t FollowPen() {
  // These values must stay equal to the markers in the attribute table below. If one differed, a
  // graphic that leaves the follow slot to set one field would read that other field as a real
  // value and stop following the template.
  float f = FLT_MAX;
  int32_t colour = MODLX_COLOR_FOLLOW;
  int16_t style = -1;
  uint8_t system = 255;
  return PenSetAttributes(0, &f, &f, &colour, &style, &system);
}
uint16_t FollowBrush() {
  float f = FLT_MAX;
  int32_t colour = MODLX_COLOR_FOLLOW;
  // Three two-bit fields, each holding 3, the marker of BrushFlagAccess: 3 | 3 << 2 | 3 << 4 =
  // 0x3F.
  uint16_t flags = 0x3F;
  int16_t style = -1;
  // The two null arguments are the origin offsets, which are not given a follow marker here.
  return BrushSetAttributes(0, &f, &f, &colour, nullptr, nullptr, &flags, &style);
}
uint16_t FollowText() {
  float f = FLT_MAX;
  // One variable serves the four 16-bit fields, since -1 is the marker passed for each of them.
  int16_t minus = -1;
  int32_t colour = MODLX_COLOR_FOLLOW;
  return TextStyleSetAttributes(0, &minus, &f, &minus, &colour, &minus, &minus, &f);
}

// How a record kind is reached from a graphic.
struct PenHome {
  using Record = PenAttributes;
  // Returned by reference, because RecordAccess::Store writes the new record id back through it.
  static uint16_t& Slot(GraphicRecord* g) { return g->pen; }
  static const Record* Find(uint16_t id) { return PenRecord(CurrentPenTable(), id); }
  static uint16_t Follow() { return FollowPen(); }
};
struct BrushHome {
  using Record = BrushAttributes;
  static uint16_t& Slot(GraphicRecord* g) { return g->brush; }
  static const Record* Find(uint16_t id) { return BrushRecord(CurrentBrushTable(), id); }
  static uint16_t Follow() { return FollowBrush(); }
};
struct TextHome {
  using Record = TextAttributes;
  static uint16_t& Slot(GraphicRecord* g) { return g->text_attributes; }
  static const Record* Find(uint16_t id) { return TextRecord(CurrentTextTable(), id); }
  static uint16_t Follow() { return FollowText(); }
};

// One attribute held in a shared record: where it is, its marker, its
// value without a record, how values compare, how it is stored (the
// record's Set operation with only this field given) and the text flag a
// text graphic gets when a value other than the marker is stored.
template <class Home, class V>
struct RecordAccess {
  using Value = V;
  V (*read)(const typename Home::Record& r);
  uint16_t (*store)(uint16_t id, V value);
  V marker;
  // Answered for slot 0 and for an id the table does not know. When it equals the marker, a
  // graphic without a record reads from the template as well; when it differs, the getter stops at
  // this value.
  V no_record;
  bool (*same)(V a, V b);
  bool text_setter;
  uint16_t text_flag;
  // True when the record already holds the value as it would be stored:
  // the record's Set operation would give back the same id and change
  // nothing, so it is not called.
  bool (*holds)(const typename Home::Record& r, V value);

  // Reads only what the graphic itself says and never looks at the template; turning a marker into
  // the template's value is left to Rule::Get.
  V Raw(GraphicRecord* g) const {
    uint16_t slot = Home::Slot(g);
    if (slot == 0) return no_record;
    if (slot == kSlotFollow) return marker;
    const typename Home::Record* r = Home::Find(slot);
    return r ? read(*r) : no_record;
  }
  bool IsMarker(V v) const { return same(v, marker); }
  // Moves the graphic to the record that has this one field changed. The early return uses holds,
  // which compares floats by bits, and not the tolerant same, so a change smaller than the
  // tolerance is still stored.
  void Store(GraphicRecord* g, V v) const {
    uint16_t& slot = Home::Slot(g);
    uint16_t from = slot;
    if (from != 0 && from != kSlotFollow)
      if (const typename Home::Record* r = Home::Find(from); r && holds(*r, v)) return;
    // The follow slot is first expanded into a record full of markers. Setting only a colour then
    // leaves width, style and the rest still following the template.
    if (from == kSlotFollow) from = Home::Follow();
    uint16_t id = store(from, v);
    // An id of 0 leaves the graphic on the record it had.
    if (id) slot = id;
  }
};

// A two-bit field of the brush flags; stored only when the bits change.
struct BrushFlagAccess {
  using Value = int32_t;
  // Position of the field's low bit within the brush flags.
  uint32_t shift;
  bool text_setter = false;
  uint16_t text_flag = 0;
  Value marker = 3;

  Value Raw(GraphicRecord* g) const {
    uint16_t slot = g->brush;
    if (slot == 0) return 0;
    if (slot == kSlotFollow) return marker;
    const BrushAttributes* r = BrushHome::Find(slot);
    return r ? static_cast<Value>((r->flags >> shift) & 0x3u) : 0;
  }
  bool IsMarker(Value v) const { return v == marker; }
  static bool Same(Value a, Value b) { return a == b; }
  void Store(GraphicRecord* g, Value v) const {
    // The marker 3 fits the two bits, so following is stored per field like any other value.
    uint32_t bits = static_cast<uint32_t>(v) & 0x3u;
    // Raw gives 0 for no brush and 3 for a following one, so setting 0 on the first or 3 on the
    // second leaves the slot as it is.
    if (static_cast<uint32_t>(Raw(g)) == bits) return;
    uint16_t from = g->brush == kSlotFollow ? FollowBrush() : g->brush;
    const BrushAttributes* r = BrushHome::Find(from);
    uint16_t flags = r ? r->flags : 0;
    // Only the two bits at shift change. With flags 0x3F, shift 2 and bits 1: 0x3F & ~0x0C = 0x33,
    // then | 0x04 gives 0x37, and the fields at shifts 0 and 4 keep their 3.
    flags = static_cast<uint16_t>((flags & ~(0x3u << shift)) | (bits << shift));
    uint16_t id = BrushSetAttributes(from, nullptr, nullptr, nullptr, nullptr, nullptr, &flags, nullptr);
    if (id) g->brush = id;
  }
};

// Attributes kept on the graphic itself.
struct LayerAccess {
  using Value = int16_t;
  bool text_setter = false;
  uint16_t text_flag = 0;
  Value marker = -1;
  // The layer is kept unsigned, so the marker -1 is stored as 0xFFFF and this cast turns it back
  // into -1.
  Value Raw(GraphicRecord* g) const { return static_cast<Value>(g->layer); }
  bool IsMarker(Value v) const { return v == marker; }
  static bool Same(Value a, Value b) { return a == b; }
  void Store(GraphicRecord* g, Value v) const { g->layer = static_cast<uint16_t>(v); }
};
struct PenAlignmentAccess {
  using Value = int32_t;
  bool text_setter = false;
  uint16_t text_flag = 0;
  Value marker = 3;
  // The alignment has no record behind it: two header bits hold 0 to 3, and 3 means follow.
  Value Raw(GraphicRecord* g) const {
    return static_cast<Value>((g->header.flags & kPenAlignmentMask) >> kPenAlignmentShift);
  }
  bool IsMarker(Value v) const { return v == marker; }
  static bool Same(Value a, Value b) { return a == b; }
  void Store(GraphicRecord* g, Value v) const {
    g->header.flags = (g->header.flags & ~kPenAlignmentMask) |
                      ((static_cast<uint32_t>(v) & 0x3u) << kPenAlignmentShift);
  }
};

// RecordAccess carries its comparison as the data member same, while the other access types have a
// static Same. The requires test picks one at compile time, so a new access type needs only one of
// the two.
template <class A>
bool SameValue(const A& a, typename A::Value x, typename A::Value y) {
  if constexpr (requires { a.same; })
    return a.same(x, y);
  else
    return A::Same(x, y);
}

// The getter and setter rules, once for every attribute.
template <class A>
struct Rule {
  using V = typename A::Value;
  // Resolves one step only: if the template's own raw value is a marker too, that marker is
  // returned. A graphic that follows but has no governing template also gets the marker back, so
  // callers can meet -1, 3 or FLT_MAX here.
  static V Get(const A& a, GraphicRecord* g) {
    V v = a.Raw(g);
    if (a.IsMarker(v))
      if (GraphicRecord* t = GoverningTemplate(g)) return a.Raw(t);
    return v;
  }
  static void Set(const A& a, GraphicRecord* g, V v) { SetUnder(a, g, v, nullptr, false); }
  // With the governing template given (known) or looked up here.
  static void SetUnder(const A& a, GraphicRecord* g, V v, GraphicRecord* governing, bool known) {
    if (a.text_setter && !TakesTextSetters(g)) return;
    // A governed graphic cannot hold a value that differs from its template. If the template's
    // colour is 255 and 0 is set, the marker is stored and the getter goes on answering 255;
    // setting 255 stores 255 itself.
    if (GraphicRecord* t = known ? governing : GoverningTemplate(g))
      if (!SameValue(a, Get(a, t), v)) v = a.marker;
    a.Store(g, v);
    // Judged by what the graphic holds after the store, not by v, since v may have become the
    // marker or the store may have left the slot alone. The flag is only raised here, not taken
    // back.
    if (a.text_flag && IsTextKind(g) && !a.IsMarker(a.Raw(g))) g->text_flags |= a.text_flag;
  }
};

// none is the answer for a null graphic. Callers pass the entry's no_record value, so a null
// graphic reads like one without a record.
template <class A>
typename A::Value Get(const A& a, GraphicRecord* g, typename A::Value none) {
  return g ? Rule<A>::Get(a, g) : none;
}
template <class A>
void Set(const A& a, GraphicRecord* g, typename A::Value v) {
  if (g) Rule<A>::Set(a, g, v);
}

bool Equal16(int16_t a, int16_t b) { return a == b; }
// A stored float against a value given as a double: the bits it would be
// stored as.
bool HoldsFloat(float stored, double v) {
  float f = static_cast<float>(v);
  return std::memcmp(&f, &stored, sizeof f) == 0;
}
bool Equal32(int32_t a, int32_t b) { return a == b; }
bool Equal8(uint8_t a, uint8_t b) { return a == b; }

// --- The attribute table ------------------------------------------------------

const RecordAccess<PenHome, int32_t> kPenColor{
    [](const PenAttributes& r) { return r.colour; },
    [](uint16_t id, int32_t v) { return PenSetAttributes(id, nullptr, nullptr, &v, nullptr, nullptr); },
    MODLX_COLOR_FOLLOW, 0, &Equal32, false, 0,
    [](const PenAttributes& r, int32_t v) { return r.colour == v; }};
// After the two functions come, in order, the marker, the value without a record, the comparison,
// whether it is a text setter, the text flag, and the test for an already stored value.
const RecordAccess<PenHome, int16_t> kPenStyle{
    [](const PenAttributes& r) { return r.line_style; },
    [](uint16_t id, int16_t v) { return PenSetAttributes(id, nullptr, nullptr, nullptr, &v, nullptr); },
    -1, 0, &Equal16, false, 0,
    [](const PenAttributes& r, int16_t v) { return r.line_style == v; }};
// FLT_MAX widens to double without loss, so a stored marker still compares equal to it after
// reading. Without a pen the scale is 1.0, which leaves lengths multiplied by it unchanged.
const RecordAccess<PenHome, double> kPenScale{
    [](const PenAttributes& r) { return static_cast<double>(r.scale); },
    [](uint16_t id, double v) {
      // The Set operation takes a pointer to float, so the double is narrowed into a local first;
      // HoldsFloat narrows in the same way, so both speak of the same stored bits.
      float f = static_cast<float>(v);
      return PenSetAttributes(id, &f, nullptr, nullptr, nullptr, nullptr);
    },
    FLT_MAX, 1.0, &Tolerant, false, 0,
    [](const PenAttributes& r, double v) { return HoldsFloat(r.scale, v); }};
const RecordAccess<PenHome, double> kPenWidth{
    [](const PenAttributes& r) { return static_cast<double>(r.width); },
    [](uint16_t id, double v) {
      float f = static_cast<float>(v);
      return PenSetAttributes(id, nullptr, &f, nullptr, nullptr, nullptr);
    },
    FLT_MAX, 0.0, &Tolerant, false, 0,
    [](const PenAttributes& r, double v) { return HoldsFloat(r.width, v); }};
const RecordAccess<PenHome, uint8_t> kScaleSystem{
    [](const PenAttributes& r) { return r.scale_system; },
    [](uint16_t id, uint8_t v) { return PenSetAttributes(id, nullptr, nullptr, nullptr, nullptr, &v); },
    255, 0, &Equal8, false, 0,
    [](const PenAttributes& r, uint8_t v) { return r.scale_system == v; }};

const RecordAccess<BrushHome, int32_t> kBrushColor{
    [](const BrushAttributes& r) { return r.colour; },
    [](uint16_t id, int32_t v) {
      return BrushSetAttributes(id, nullptr, nullptr, &v, nullptr, nullptr, nullptr, nullptr);
    },
    MODLX_COLOR_FOLLOW, 0, &Equal32, false, 0,
    [](const BrushAttributes& r, int32_t v) { return r.colour == v; }};
const RecordAccess<BrushHome, int16_t> kBrushStyle{
    [](const BrushAttributes& r) { return r.style; },
    [](uint16_t id, int16_t v) {
      return BrushSetAttributes(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &v);
    },
    -1, 0, &Equal16, false, 0,
    [](const BrushAttributes& r, int16_t v) { return r.style == v; }};
const RecordAccess<BrushHome, double> kBrushScale{
    [](const BrushAttributes& r) { return static_cast<double>(r.scale); },
    [](uint16_t id, double v) {
      float f = static_cast<float>(v);
      return BrushSetAttributes(id, &f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    },
    FLT_MAX, 1.0, &Tolerant, false, 0,
    [](const BrushAttributes& r, double v) { return HoldsFloat(r.scale, v); }};
const RecordAccess<BrushHome, double> kBrushAngle{
    [](const BrushAttributes& r) { return static_cast<double>(r.angle); },
    [](uint16_t id, double v) {
      float f = static_cast<float>(v);
      return BrushSetAttributes(id, nullptr, &f, nullptr, nullptr, nullptr, nullptr, nullptr);
    },
    FLT_MAX, 0.0, &Tolerant, false, 0,
    [](const BrushAttributes& r, double v) { return HoldsFloat(r.angle, v); }};
// The three fields lie side by side at bits 0-1, 2-3 and 4-5, and together fill the 0x3F that
// FollowBrush writes.
const BrushFlagAccess kHatchCross{0};
const BrushFlagAccess kBrushWinding{2};
const BrushFlagAccess kBrushOriginByEntity{4};

// Without a text record the style is 0, not the marker, so such a graphic answers 0 even when a
// template governs it. The format, height, mode and slant entries use their marker for that case
// and do ask the template.
const RecordAccess<TextHome, int16_t> kTextStyle{
    [](const TextAttributes& r) { return r.style_flags; },
    [](uint16_t id, int16_t v) {
      return TextStyleSetAttributes(id, nullptr, nullptr, nullptr, nullptr, &v, nullptr, nullptr);
    },
    -1, 0, &Equal16, true, kTextFlagStyle,
    [](const TextAttributes& r, int16_t v) { return r.style_flags == v; }};
// The only text entry with flag 0: setting the format leaves text_flags unchanged.
const RecordAccess<TextHome, int16_t> kTextFormat{
    [](const TextAttributes& r) { return r.format; },
    [](uint16_t id, int16_t v) {
      return TextStyleSetAttributes(id, nullptr, nullptr, nullptr, nullptr, nullptr, &v, nullptr);
    },
    -1, -1, &Equal16, true, 0,
    [](const TextAttributes& r, int16_t v) { return r.format == v; }};
// Raises its own flag, kTextFlagHeight, where style, mode and slant share kTextFlagStyle.
const RecordAccess<TextHome, double> kTextHeight{
    [](const TextAttributes& r) { return static_cast<double>(r.height); },
    [](uint16_t id, double v) {
      float f = static_cast<float>(v);
      return TextStyleSetAttributes(id, nullptr, &f, nullptr, nullptr, nullptr, nullptr, nullptr);
    },
    FLT_MAX, FLT_MAX, &SameFloatBits, true, kTextFlagHeight,
    [](const TextAttributes& r, double v) { return HoldsFloat(r.height, v); }};
const RecordAccess<TextHome, int16_t> kTextMode{
    [](const TextAttributes& r) { return r.mode; },
    [](uint16_t id, int16_t v) {
      return TextStyleSetAttributes(id, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    },
    -1, -1, &Equal16, true, kTextFlagStyle,
    [](const TextAttributes& r, int16_t v) { return r.mode == v; }};
const RecordAccess<TextHome, double> kTextSlant{
    [](const TextAttributes& r) { return static_cast<double>(r.slant); },
    [](uint16_t id, double v) {
      float f = static_cast<float>(v);
      return TextStyleSetAttributes(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &f);
    },
    FLT_MAX, FLT_MAX, &SameFloatBits, true, kTextFlagStyle,
    [](const TextAttributes& r, double v) { return HoldsFloat(r.slant, v); }};

const LayerAccess kLayer{};
const PenAlignmentAccess kPenAlignment{};

// --- Font check -----------------------------------------------------------

FontCatalogue g_fonts;

// The height clamp of GraphicSetTextHeight.
double ClampTextHeight(double h) {
  // The follow marker is not accepted as a height from a caller and becomes the smallest height.
  // Under a template the marker can still be stored, because SetUnder puts it in after this clamp.
  double marker = FLT_MAX;
  if (DoubleVsDouble(&h, &marker) == 0) return kMinTextHeight;
  // The sign is kept: 0 gives 1e-7, -1e-9 gives -1e-7, and 2.5 falls through unchanged.
  if (std::fabs(h) <= kMinTextHeight) return h < 0 ? -kMinTextHeight : kMinTextHeight;
  return h;
}

// The info id the getters answer for a graphic (a follow marker resolved
// through the tree).
uint16_t ResolvedInfoId(GraphicRecord* g) {
  // Like Rule::Get this goes one step only, so the result may still be kInfoFollow when there is
  // no template or the template follows as well.
  if (g->info != kInfoFollow) return g->info;
  GraphicRecord* t = GoverningTemplate(g);
  return t ? t->info : kInfoFollow;
}

}  // namespace

int32_t FontEnumTrueTypeProc(const char*, uint32_t font_type, intptr_t data) {
  // Each face overwrites the answer of the one before, so for a family with several faces the last
  // one enumerated decides.
  if (data) *reinterpret_cast<int32_t*>(data) = (font_type & kTrueTypeFontType) ? 1 : 0;
  return 1;
}

void SetFontCatalogue(const FontCatalogue& catalogue) { g_fonts = catalogue; }
const FontCatalogue& GetFontCatalogue() { return g_fonts; }

void InstallFontCatalogue() { g_fonts = SystemFontCatalogue(); }

// The result is either the caller's own pointer or the constant default name, so it is valid no
// longer than face is; GraphicSetTextFont copies it into a string at once.
const char* CheckedFontFace(const char* face) {
  if (!g_fonts.available || !g_fonts.enumerate_family || !g_fonts.available()) return face;
  // Stays 0 when the enumeration reports no face, so an unknown family ends in the default face
  // just as one that is not TrueType does.
  int32_t truetype = 0;
  g_fonts.enumerate_family(face, &FontEnumTrueTypeProc, reinterpret_cast<intptr_t>(&truetype));
  return truetype ? face : kDefaultFontFace;
}

}  // namespace qv::engine

using namespace qv::engine;

// --- Pen ------------------------------------------------------------------------

MODLX_API int32_t MODLX_CALL GraphicGetPenColor(GraphicRecord* g) { return Get(kPenColor, g, 0); }
MODLX_API void MODLX_CALL GraphicSetPenColor(GraphicRecord* g, int32_t v) { Set(kPenColor, g, v); }
MODLX_API int16_t MODLX_CALL GraphicGetPenStyle(GraphicRecord* g) { return Get(kPenStyle, g, 0); }
MODLX_API void MODLX_CALL GraphicSetPenStyle(GraphicRecord* g, int16_t v) { Set(kPenStyle, g, v); }
MODLX_API double MODLX_CALL GraphicGetPenScale(GraphicRecord* g) { return Get(kPenScale, g, 1.0); }
MODLX_API void MODLX_CALL GraphicSetPenScale(GraphicRecord* g, double v) { Set(kPenScale, g, v); }
MODLX_API double MODLX_CALL GraphicGetPenWidth(GraphicRecord* g) { return Get(kPenWidth, g, 0.0); }
MODLX_API void MODLX_CALL GraphicSetPenWidth(GraphicRecord* g, double v) { Set(kPenWidth, g, v); }
MODLX_API uint8_t MODLX_CALL GraphicGetScaleSystem(GraphicRecord* g) {
  if (!g || g->pen == 0) return 0;
  return Get(kScaleSystem, g, 0);
}
MODLX_API void MODLX_CALL GraphicSetScaleSystem(GraphicRecord* g, uint8_t v) { Set(kScaleSystem, g, v); }

// Settles the four fields one by one and then stores them with a single table call instead of
// four. The pen's scale is not part of it and is passed as null.
MODLX_API void MODLX_CALL GraphicSetPenAttributes(GraphicRecord* g, int32_t colour, int16_t style,
                                                  double width, uint8_t system) {
  if (!g) return;
  // The template's values do not change while the graphic's pen does, so
  // each field's rule can be settled first.
  if (GraphicRecord* t = GoverningTemplate(g)) {
    // The same rule as in Rule::SetUnder, per field: if only the width differs from the
    // template's, only the width becomes a marker, and colour, style and system are stored as
    // given.
    if (!SameValue(kPenColor, Get(kPenColor, t, 0), colour)) colour = kPenColor.marker;
    if (!SameValue(kPenStyle, Get(kPenStyle, t, int16_t{0}), style)) style = kPenStyle.marker;
    if (!SameValue(kPenWidth, Get(kPenWidth, t, 0.0), width)) width = kPenWidth.marker;
    if (!SameValue(kScaleSystem, Get(kScaleSystem, t, uint8_t{0}), system)) system = kScaleSystem.marker;
  }
  uint16_t from = g->pen;
  // Skips the table call only when all four fields already match; the width is compared by its
  // float bits, as in the single setter.
  if (from != 0 && from != kSlotFollow)
    if (const PenAttributes* r = PenHome::Find(from);
        r && r->colour == colour && r->line_style == style && HoldsFloat(r->width, width) &&
        r->scale_system == system)
      return;
  if (from == kSlotFollow) from = FollowPen();
  const float w = static_cast<float>(width);
  const uint16_t id = PenSetAttributes(from, nullptr, &w, &colour, &style, &system);
  if (id) g->pen = id;
}

// --- Brush ----------------------------------------------------------------------

MODLX_API int32_t MODLX_CALL GraphicGetBrushColor(GraphicRecord* g) { return Get(kBrushColor, g, 0); }
MODLX_API void MODLX_CALL GraphicSetBrushColor(GraphicRecord* g, int32_t v) { Set(kBrushColor, g, v); }
MODLX_API int16_t MODLX_CALL GraphicGetBrushStyle(GraphicRecord* g) { return Get(kBrushStyle, g, 0); }
MODLX_API void MODLX_CALL GraphicSetBrushStyle(GraphicRecord* g, int16_t v) { Set(kBrushStyle, g, v); }
MODLX_API double MODLX_CALL GraphicGetBrushScale(GraphicRecord* g) { return Get(kBrushScale, g, 1.0); }
MODLX_API void MODLX_CALL GraphicSetBrushScale(GraphicRecord* g, double v) { Set(kBrushScale, g, v); }
MODLX_API double MODLX_CALL GraphicGetBrushAngle(GraphicRecord* g) { return Get(kBrushAngle, g, 0.0); }
MODLX_API void MODLX_CALL GraphicSetBrushAngle(GraphicRecord* g, double v) { Set(kBrushAngle, g, v); }
MODLX_API int32_t MODLX_CALL GraphicGetHatchCross(GraphicRecord* g) { return Get(kHatchCross, g, 0); }
// Masked before the rule runs, because the template's value it is compared with lies in 0 to 3. So
// 5 counts as 1, and -1 becomes 3, the follow marker.
MODLX_API void MODLX_CALL GraphicSetHatchCross(GraphicRecord* g, int32_t v) { Set(kHatchCross, g, v & 3); }
MODLX_API int32_t MODLX_CALL GraphicGetBrushWinding(GraphicRecord* g) { return Get(kBrushWinding, g, 0); }
MODLX_API void MODLX_CALL GraphicSetBrushWinding(GraphicRecord* g, int32_t v) { Set(kBrushWinding, g, v & 3); }
MODLX_API int32_t MODLX_CALL GraphicGetBrushOriginByEntity(GraphicRecord* g) {
  return Get(kBrushOriginByEntity, g, 0);
}
MODLX_API void MODLX_CALL GraphicSetBrushOriginByEntity(GraphicRecord* g, int32_t v) {
  Set(kBrushOriginByEntity, g, v & 3);
}

// Does not go through Rule: the template is not asked, and a following brush or a null graphic
// gives (0, 0). Only x and y are written; z stays as the caller had it.
MODLX_API VertexRecord* MODLX_CALL GraphicGetBrushOriginOffset(GraphicRecord* g, VertexRecord* vertex) {
  if (!vertex) return vertex;
  float x = 0, y = 0;
  const BrushAttributes* r = g && g->brush != kSlotFollow ? BrushRecord(CurrentBrushTable(), g->brush) : nullptr;
  if (r) x = r->origin_x, y = r->origin_y;
  vertex->x = x;
  vertex->y = y;
  return vertex;
}

MODLX_API void MODLX_CALL GraphicSetBrushOriginOffset(GraphicRecord* g, const VertexRecord* vertex) {
  if (!g || !vertex) return;
  float x = static_cast<float>(vertex->x), y = static_cast<float>(vertex->y);
  // Here FLT_MAX in one coordinate means "keep what is there", and in both it means that the
  // marker itself is stored.
  double mx = FLT_MAX, vx = vertex->x, vy = vertex->y;
  bool x_marker = DoubleVsDouble(&vx, &mx) == 0, y_marker = DoubleVsDouble(&vy, &mx) == 0;
  if (x_marker && y_marker) {
    // The test above allows a tolerance, so both are set to exactly FLT_MAX for storing.
    x = y = FLT_MAX;
  } else if (x_marker || y_marker) {
    // With (FLT_MAX, 2.0) given and (1.5, 0) stored, the result is (1.5, 2.0). For a following
    // brush the getter answers 0, so the kept coordinate becomes 0.
    VertexRecord now{};
    GraphicGetBrushOriginOffset(g, &now);
    if (x_marker) x = static_cast<float>(now.x);
    if (y_marker) y = static_cast<float>(now.y);
  }
  // Unlike the other brush setters, this one does not compare with the governing template; the
  // offset given is stored on the graphic either way.
  uint16_t from = g->brush == kSlotFollow ? FollowBrush() : g->brush;
  uint16_t id = BrushSetAttributes(from, nullptr, nullptr, nullptr, &x, &y, nullptr, nullptr);
  if (id) g->brush = id;
}

// --- Text -----------------------------------------------------------------------

MODLX_API int16_t MODLX_CALL GraphicGetTextStyle(GraphicRecord* g) { return Get(kTextStyle, g, 0); }
MODLX_API void MODLX_CALL GraphicSetTextStyle(GraphicRecord* g, int16_t v) { Set(kTextStyle, g, v); }
MODLX_API int16_t MODLX_CALL GraphicGetTextFormat(GraphicRecord* g) { return Get(kTextFormat, g, -1); }
MODLX_API void MODLX_CALL GraphicSetTextFormat(GraphicRecord* g, int16_t v) { Set(kTextFormat, g, v); }
MODLX_API double MODLX_CALL GraphicGetTextHeight(GraphicRecord* g) { return Get(kTextHeight, g, FLT_MAX); }
MODLX_API void MODLX_CALL GraphicSetTextHeight(GraphicRecord* g, double v) {
  // Clamped before the rule, so the template's height is compared with the value that would really
  // be stored.
  Set(kTextHeight, g, ClampTextHeight(v));
}
MODLX_API int16_t MODLX_CALL GraphicGetTextMode(GraphicRecord* g) { return Get(kTextMode, g, -1); }
MODLX_API void MODLX_CALL GraphicSetTextMode(GraphicRecord* g, int16_t v) { Set(kTextMode, g, v); }
MODLX_API double MODLX_CALL GraphicGetTextGlyphSlant(GraphicRecord* g) { return Get(kTextSlant, g, FLT_MAX); }
MODLX_API void MODLX_CALL GraphicSetTextGlyphSlant(GraphicRecord* g, double v) { Set(kTextSlant, g, v); }

MODLX_API int32_t MODLX_CALL GraphicGetTextFont(GraphicRecord* g, char* buffer, int32_t size) {
  if (!g) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  // The follow marker is no record id, so the name is asked for under slot 0 instead.
  uint16_t slot = g->text_attributes == kSlotFollow ? 0 : g->text_attributes;
  std::string face(256, '\0');
  TextStyleGetFontName(slot, face.data(), static_cast<int32_t>(face.size()));
  // An empty face, or the follow marker's text, is taken from the template.
  if (face[0] == 0 || (static_cast<unsigned char>(face[0]) == 0xFF && face[1] == 0))
    if (GraphicRecord* t = GoverningTemplate(g)) {
      // The template's own follow marker is treated the same way, so the search ends here and does
      // not go on to a further template.
      uint16_t tslot = t->text_attributes == kSlotFollow ? 0 : t->text_attributes;
      TextStyleGetFontName(tslot, face.data(), static_cast<int32_t>(face.size()));
    }
  // Cut at the terminator: until now the string has its full 256 bytes, and its size is used below
  // both for the copy and as the result.
  face.resize(std::strlen(face.c_str()));
  CopyTruncated(buffer, size, face.data(), face.size());
  // The length of the whole face, not of what fitted the buffer; a caller can compare it with size
  // to notice a cut name.
  return static_cast<int32_t>(face.size());
}

MODLX_API void MODLX_CALL GraphicSetTextFont(GraphicRecord* g, const char* face) {
  if (!g || !TakesTextSetters(g)) return;
  // A null face is treated as an empty name.
  std::string name(face ? face : "");
  if (name.size() > static_cast<size_t>(kMaxFaceLength)) name.resize(kMaxFaceLength);
  // Held as a copy, separate from name, since CheckedFontFace may answer with name's own buffer or
  // with a constant.
  std::string checked = CheckedFontFace(name.c_str());
  uint16_t template_text = 0;
  // A graphic outside a drawing is not checked for a template; template_text then stays 0.
  if (GraphicGetDrawing(g))
    if (GraphicRecord* t = GoverningTemplate(g)) template_text = t->text_attributes;
  if (template_text == kSlotFollow) template_text = 0;
  // Expanding the follow slot keeps height, mode and the other text fields following while the
  // graphic gets its own face.
  uint16_t from = g->text_attributes == kSlotFollow ? FollowText() : g->text_attributes;
  uint16_t id = TextStyleSetFontName(from, template_text, checked.c_str());
  if (id) g->text_attributes = id;
  // Raised on each call that gets this far for a text graphic, also when the id came back as 0 and
  // the slot was kept.
  if (IsTextKind(g)) g->text_flags |= kTextFlagStyle;
}

// --- Graphic slots ----------------------------------------------------------------

MODLX_API int16_t MODLX_CALL GraphicGetLayer(GraphicRecord* g) { return Get(kLayer, g, 0); }
// A child moved to another layer changes what a walk by layer finds, so
// its parent's change counter goes up.
MODLX_API void MODLX_CALL GraphicSetLayer(GraphicRecord* g, int16_t v) {
  // Both readings go through the getter and so compare resolved layers. If a template turns the
  // new value into the marker and the graphic still answers the same layer, the parent's counter
  // stays put.
  const int16_t before = g ? GraphicGetLayer(g) : 0;
  Set(kLayer, g, v);
  if (GraphicRecord* parent = g ? ParentGraphic(g) : nullptr; parent && GraphicGetLayer(g) != before)
    ++parent->child_changes;
}
void qv::engine::SetLayerGoverned(GraphicRecord* g, int16_t v, GraphicRecord* governing) {
  // Passing true makes a null governing mean "no template", so no lookup takes place. The parent's
  // change counter is not touched here, unlike in GraphicSetLayer.
  if (g) Rule<LayerAccess>::SetUnder(kLayer, g, v, governing, true);
}
MODLX_API int32_t MODLX_CALL GraphicGetPenAlignment(GraphicRecord* g) { return Get(kPenAlignment, g, 0); }
MODLX_API void MODLX_CALL GraphicSetPenAlignment(GraphicRecord* g, int32_t v) {
  Set(kPenAlignment, g, v & 3);
}
void qv::engine::SetPenAlignmentGoverned(GraphicRecord* g, int32_t v, GraphicRecord* governing) {
  if (g) Rule<PenAlignmentAccess>::SetUnder(kPenAlignment, g, v & 3, governing, true);
}

MODLX_API int32_t MODLX_CALL GraphicGetInfoString(GraphicRecord* g, char* buffer, int32_t size, char** out) {
  uint16_t id = g ? ResolvedInfoId(g) : kInfoNone;
  return InfoStringTableGet(id, buffer, size, "", out);
}

MODLX_API const char* MODLX_CALL prGraphicGetInfoBuffer(GraphicRecord* g) {
  uint16_t id = g ? ResolvedInfoId(g) : kInfoNone;
  return InfoStringBufferFetch(id);
}

MODLX_API int16_t MODLX_CALL GraphicSetInfoString(GraphicRecord* g, const char* text) {
  if (!g) return 0;
  // The template is looked up only for a graphic that belongs to a drawing; any other one keeps
  // its own text.
  return SetInfoStringGoverned(g, text, GraphicGetDrawing(g) ? GoverningTemplate(g) : nullptr);
}

int16_t qv::engine::SetInfoStringGoverned(GraphicRecord* g, const char* text, GraphicRecord* t) {
  // Comes before the early return, so a text graphic gets both flags even when no string is
  // stored.
  if (IsTextKind(g)) g->text_flags |= kTextFlagStyle | kTextFlagHeight;
  // No text before, none given and none to follow: nothing to look up.
  if (g->info == kInfoNone && (!text || !*text) && (!t || t->info == kInfoNone)) return 0;
  // Owns the shortened copy. It is declared outside the if because text points into it until the
  // table call below has used it.
  std::string kept;
  if (text && std::strlen(text) > static_cast<size_t>(kInfoMaxLength)) {
    kept.assign(text, static_cast<size_t>(kInfoMaxLength));
    text = kept.c_str();
  }
  uint16_t id = InfoStringTableReplace(g->info, text, "");
  // The comparison is by id, not by text. If the template has id 7 and the new text gets 9, the
  // graphic stores the follow marker and its getters answer the string of 7; if the new text gets
  // 7 as well, 7 is stored.
  if (t && id != t->info) {
    // The id just obtained will not be kept on the graphic, so it is handed back to the table with
    // null text before the marker replaces it.
    InfoStringTableReplace(id, nullptr, "");
    id = kInfoFollow;
  }
  g->info = id;
  // Narrowed to a signed value, so ids above 0x7FFF come back negative.
  return static_cast<int16_t>(id);
}

// --- Graphic record ---------------------------------------------------------------

MODLX_API Matrix* MODLX_CALL GraphicGetMatrix(GraphicRecord* g) { return g ? g->matrix : nullptr; }

// The graphic keeps its own copy, made after the old matrix is disposed; null removes the matrix.
// The pointer returned is that copy, and it stays the graphic's.
MODLX_API Matrix* MODLX_CALL GraphicSetMatrix(GraphicRecord* g, const Matrix* matrix) {
  if (!g) return nullptr;
  MatrixDispose(&g->matrix);
  g->matrix = matrix ? MatrixCopyEx(matrix) : nullptr;
  // The box moves with the matrix: it and its parents' are measured again.
  MarkExtentsDirtyUp(g);
  return g->matrix;
}

// Gives the graphic's own vertex, not a copy.
MODLX_API VertexRecord* MODLX_CALL GraphicGetReferencePoint(GraphicRecord* g) {
  return g ? g->reference_point : nullptr;
}

MODLX_API void MODLX_CALL GraphicSetReferencePoint(GraphicRecord* g, const VertexRecord* vertex) {
  if (!g) return;
  if (!vertex) {
    if (g->reference_point) {
      g->reference_point->owner = nullptr;
      VertexDispose(&g->reference_point);
    }
    return;
  }
  // The first point creates a vertex. Later ones are written into the same vertex, so a pointer
  // got from GraphicGetReferencePoint stays valid until the point is removed with null.
  if (!g->reference_point) {
    g->reference_point = VertexNewFromEx(vertex);
    return;
  }
  VertexSet(g->reference_point, vertex->x, vertex->y, vertex->z);
  // VertexSet takes only the coordinates, so the flags are carried over separately.
  g->reference_point->flags = vertex->flags;
}

// Takes down what belonged to the old kind, then sets the start values of the new one. Returns the
// old kind, or 0 for a null graphic.
MODLX_API int32_t MODLX_CALL GraphicSetKindEx(GraphicRecord* g, int32_t kind) {
  if (!g) return 0;
  int32_t old = g->kind;
  // Setting the same kind again changes nothing, except for a surface, which is released and
  // starts anew with no facets.
  if (old == kind && kind != GRAPHIC_KIND_SURFACE) return old;
  switch (old) {
    case GRAPHIC_KIND_MESH:
      g->words.mesh = {0, 0};
      break;
    case GRAPHIC_KIND_TEXT:
      if (kind != GRAPHIC_KIND_TEXT) {
        // Keeps the low byte and drops the high one, which holds the style and height flags the
        // text setters raise.
        g->text_flags &= 0x00FF;
        g->regen_id = 0;
      }
      break;
    case GRAPHIC_KIND_SURFACE:
      // Runs while the graphic is still marked as a surface and its words are untouched; clearing
      // them first would take from the hook what it may need to find the data.
      if (KindSeams().release) KindSeams().release(g);
      g->words.mesh = {0, 0};
      break;
    default:
      break;
  }
  g->kind = static_cast<uint8_t>(kind);
  if (kind == GRAPHIC_KIND_MESH || kind == GRAPHIC_KIND_SURFACE) {
    g->words.mesh = {0, 0};
    if (kind == GRAPHIC_KIND_SURFACE) g->words.surface.facet_count = 0;
    g->header.flags &= ~GRAPHIC_2D;
  } else if (kind == GRAPHIC_KIND_TEXT) {
    g->header.flags |= GRAPHIC_KIND_FLAG;
    // A new text starts with its layout pending and without style or height flags; the low byte is
    // carried over from before.
    g->text_flags = static_cast<uint16_t>((g->text_flags & 0x00FF) | kTextLayoutPending);
    g->words.text.justification = kDefaultJustification;
    g->words.text.width_factor = -1.0;
  }
  return old;
}

namespace {
// Sets the flag on the graphic, on the block an insert refers to, and on its generated children,
// recursively. It only sets the flag and does not clear it anywhere.
void MarkAlwaysVisible(GraphicRecord* g) {
  g->header.flags |= GRAPHIC_ALWAYS_VISIBLE;
  if (g->kind == GRAPHIC_KIND_INSERT && KindSeams().insert_block_graphic) {
    // The mark lives through the recursive call below, so the block stays marked while its
    // contents are walked. A null block() ends this branch, and the insert's own children are
    // still visited.
    BlockWalkMark mark(BlockWalk::kAlwaysVisible, KindSeams().insert_block_graphic(g));
    if (mark.block()) MarkAlwaysVisible(mark.block());
  }
  RingForEach(g->first_child, [](GraphicRecord* c) {
    // Both bits are required. A child with just one of them is passed over together with
    // everything beneath it.
    if ((c->header.flags & (GRAPHIC_GENERATED | GRAPHIC_NORMAL)) == (GRAPHIC_GENERATED | GRAPHIC_NORMAL))
      MarkAlwaysVisible(c);
  });
}
}  // namespace

MODLX_API void MODLX_CALL GraphicSetAlwaysVisibleEx(GraphicRecord* g, DrawingRecord*) {
  if (g) MarkAlwaysVisible(g);
}

// --- BSTR helpers -----------------------------------------------------------------

MODLX_API BSTR* MODLX_CALL BStringLen(BSTR* bstr, int32_t length) {
  if (!bstr) return nullptr;
  // A negative length counts as 0.
  UINT n = length > 0 ? static_cast<UINT>(length) : 0;
  if (*bstr) {
    // When the reallocation fails, the caller gets the pointer back without the terminator being
    // written below.
    if (!SysReAllocStringLen(bstr, nullptr, n)) return bstr;
  } else {
    *bstr = SysAllocStringLen(nullptr, n);
  }
  // The string has the length asked for but no content yet. The zero makes it read as empty to
  // code that looks for a terminator, and element 0 exists even for length 0, since a BSTR has
  // room for its terminator.
  if (*bstr) (*bstr)[0] = 0;
  return bstr;
}

MODLX_API BSTR* MODLX_CALL BStringNULL(BSTR* bstr) {
  if (!bstr) return nullptr;
  // SysFreeString accepts null, so an empty BSTR needs no test. The pointer is then cleared so
  // that a second call does not free the same string again.
  SysFreeString(*bstr);
  *bstr = nullptr;
  return bstr;
}
