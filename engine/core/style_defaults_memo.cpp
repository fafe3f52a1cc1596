// The default-tree path's memory between calls: the plain defaults last
// written into a drawing's variables, and the last result of applying the
// variables to a plain graphic (see style_defaults_memo.h for when each one
// stands).
#include "core/style_defaults_memo.h"

#include <cstring>

#include "core/drawing.h"
#include "core/graphic.h"
#include "core/graphic_style.h"
#include "core/table_internal.h"
#include "core/vertex.h"
#include "modlx/brushstyle.h"
#include "modlx/layer.h"
#include "modlx/linestyle.h"
#include "modlx/table.h"
#include "modlx/variables.h"
#include "modlx/vertex.h"

namespace qv::engine {
namespace {

// Lets a repeated run over unchanged inputs be skipped, by keeping two single-entry memories
// shared by the whole process. ReadPropertiesInputs describes a graphic and the tables around it;
// ReplayProperties compares that with the last remembered run and, on a match, puts its result
// into the graphic. Otherwise the caller's run is recorded by RememberProperties, which needs the
// inputs read before that run. The plain defaults follow the same pattern through
// ReadPlainDefaultsSource, PlainDefaultsInPlace and RememberPlainDefaults. WriteEmptyTextsAgain
// changes the variables and so has to bring both memories up to date or drop them.
constexpr uint32_t kPenAlignmentBits = 0x3u << 23;

// Compares bytes because a NaN would never equal itself with ==, and the memory would then never
// match. Zero and minus zero count as different, which at worst costs a run.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A pen field that influences the result must be compared here, or an old result would be replayed
// for a changed pen.
bool SamePen(const PenAttributes& a, const PenAttributes& b) {
  return a.colour == b.colour && SameBits(a.width, b.width) && SameBits(a.scale, b.scale) &&
         a.scale_system == b.scale_system && a.line_style == b.line_style;
}
bool SameBrush(const BrushAttributes& a, const BrushAttributes& b) {
  return a.style == b.style && a.flags == b.flags && a.colour == b.colour && SameBits(a.scale, b.scale) &&
         SameBits(a.angle, b.angle) && SameBits(a.origin_x, b.origin_x) && SameBits(a.origin_y, b.origin_y);
}

// Pen and brush tables are matched by SameTable rather than ==, and the two records the graphic
// uses are compared by value next to it. The record flags are compared first, so values are looked
// at only when both sides have a record.
bool SameInputs(const PropertiesInputs& a, const PropertiesInputs& b) {
  return a.variables == b.variables && a.layers == b.layers && a.line_styles == b.line_styles &&
         a.brush_styles == b.brush_styles && a.pens.SameTable(b.pens) && a.brushes.SameTable(b.brushes) &&
         a.kind == b.kind && a.pen == b.pen && a.brush == b.brush && a.layer == b.layer &&
         a.alignment_bits == b.alignment_bits && a.pen_record == b.pen_record && a.brush_record == b.brush_record &&
         (!a.pen_record || SamePen(a.pen_value, b.pen_value)) &&
         (!a.brush_record || SameBrush(a.brush_value, b.brush_value));
}

std::string NameText(const char* buffer) { return std::string(buffer); }

// The text variables of the plain defaults, in the order they are written.
constexpr const char* kTextNames[] = {"$CEINFO", "$CLAYER", "$CELTYPE", "$CEBTYPE"};

struct PlainMemo {
  bool valid = false;
  PlainDefaultsSource source;
  // Same index as kTextNames: an empty brush style name sets entry 3, for "$CEBTYPE".
  bool empty[4] = {};  // which of kTextNames were written empty
};
PlainMemo g_plain;

// The inputs of the last remembered run and the graphic's slots after it.
struct PropertiesMemo {
  bool valid = false;
  PropertiesInputs inputs, result;
};
PropertiesMemo g_properties;

// Whether the slot's record still holds the value remembered with it.
bool PenStillHolds(uint16_t id, bool record, const PenAttributes& value) {
  const PenAttributes* r = PenRecord(CurrentPenTable(), id);
  // A slot remembered without a record holds only while it still has none; a record that has since
  // appeared under that id counts as a change.
  return record ? r && SamePen(*r, value) : !r;
}
bool BrushStillHolds(uint16_t id, bool record, const BrushAttributes& value) {
  const BrushAttributes* r = BrushRecord(CurrentBrushTable(), id);
  return record ? r && SameBrush(*r, value) : !r;
}

// The drawing's layer, line-style and brush-style tables, found again only
// when a table has been made, disposed or renamed since (as DrawingTable
// keeps its answers).
struct NameTables {
  const DrawingRecord* drawing = nullptr;
  uint64_t generation = 0;
  TableRecord* layers = nullptr;
  TableRecord* line_styles = nullptr;
  TableRecord* brush_styles = nullptr;
};
// Keeps the answer for one drawing, so alternating between two drawings looks the tables up on
// each call. The reference returned is to the kept entry, which the next call for another drawing
// overwrites.
const NameTables& NameTablesOf(DrawingRecord* d) {
  static NameTables kept;
  const uint64_t generation = table::ChainGeneration();
  if (kept.drawing != d || kept.generation != generation)
    kept = NameTables{d, generation, DrawingTable(d, kLayersSuffix), DrawingTable(d, kLineStylesSuffix),
                      DrawingTable(d, kBrushStylesSuffix)};
  return kept;
}

}  // namespace

// The address alone would not identify a table, since a new one can be placed where a disposed one
// was. Absent tables all give the empty stamp and so compare equal.
TableStamp StampOf(TableRecord* t) {
  if (!t) return TableStamp{};
  return TableStamp{t, table::ChainGeneration(), t->serial, t->hash};
}

void ReadPlainDefaults(GraphicRecord* g, DrawingRecord* d, PlainDefaults* out) {
  // The first call only asks for the length. A length of 5 makes a 6-byte string for the second
  // call, which is then cut at the terminator; a negative length counts as 0.
  int32_t n = GraphicGetInfoString(g, nullptr, 0, nullptr);
  std::string info(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  GraphicGetInfoString(g, info.data(), static_cast<int32_t>(info.size()), nullptr);
  info.resize(std::strlen(info.c_str()));
  out->info = std::move(info);
  out->pen_width = GraphicGetPenWidth(g);
  out->pen_scale = GraphicGetPenScale(g);
  out->pen_colour = GraphicGetPenColor(g);
  out->brush_angle = GraphicGetBrushAngle(g);
  out->brush_scale = GraphicGetBrushScale(g);
  out->brush_colour = GraphicGetBrushColor(g);
  out->scale_system = GraphicGetScaleSystem(g) & 0xFF;
  out->pen_alignment = GraphicGetPenAlignment(g) & 0xFF;
  out->brush_winding = GraphicGetBrushWinding(g) & 0xFF;
  out->hatch_cross = GraphicGetHatchCross(g) & 0xFF;
  out->origin_by_entity = GraphicGetBrushOriginByEntity(g) & 0xFF;
  VertexRecord offset{};
  GraphicGetBrushOriginOffset(g, &offset);
  out->origin_x = offset.x;
  out->origin_y = offset.y;
  out->origin_z = offset.z;
  // One buffer serves all three lookups, so each name is copied out before the next call
  // overwrites it.
  char name[128];
  LayerGetName(d, static_cast<uint16_t>(GraphicGetLayer(g)), name, sizeof name);
  out->layer = NameText(name);
  LineStyleGetName(DrawingTable(d, kLineStylesSuffix), GraphicGetPenStyle(g), name, sizeof name);
  out->line_style = NameText(name);
  BrushStyleGetName(DrawingTable(d, kBrushStylesSuffix), GraphicGetBrushStyle(g), name, sizeof name);
  out->brush_style = NameText(name);
}

// Stores what ReadPlainDefaults collected, one variable for each value, so a new default has to be
// added to both functions. The four texts go in the order of kTextNames.
void WritePlainDefaults(TableRecord* v, const PlainDefaults& p) {
  TableSetStringVarEx(v, "$CEINFO", p.info.c_str());
  TableSetNumericVarEx(v, "$CEWIDTH", p.pen_width);
  TableSetNumericVarEx(v, "$CELTYPESCALE", p.pen_scale);
  TableSetIntVarEx(v, "$CECOLOR", p.pen_colour);
  TableSetNumericVarEx(v, "$CEBANGLE", p.brush_angle);
  TableSetNumericVarEx(v, "$CEBTYPESCALE", p.brush_scale);
  TableSetIntVarEx(v, "$CEBCOLOR", p.brush_colour);
  TableSetIntVarEx(v, "$CESCALESYS", p.scale_system);
  TableSetIntVarEx(v, "$CEPENALIGNMENT", p.pen_alignment);
  TableSetIntVarEx(v, "$CEBRUSHWINDING", p.brush_winding);
  TableSetIntVarEx(v, "$CEHATCHCROSS", p.hatch_cross);
  TableSetIntVarEx(v, "$CEBRUSHORIGINBYENTITY", p.origin_by_entity);
  VertexRecord offset{};
  offset.x = p.origin_x;
  offset.y = p.origin_y;
  offset.z = p.origin_z;
  TableSetVertexVarEx(v, "$CEBRUSHORIGINOFFSET", &offset);
  TableSetStringVarEx(v, "$CLAYER", p.layer.c_str());
  TableSetStringVarEx(v, "$CELTYPE", p.line_style.c_str());
  TableSetStringVarEx(v, "$CEBTYPE", p.brush_style.c_str());
}

// False means that the graphic can be neither replayed nor remembered, and out is then left
// untouched.
bool ReadPropertiesInputs(GraphicRecord* g, DrawingRecord* d, PropertiesInputs* out) {
  if (!g || !d || !d->variables) return false;
  // Template text and regen methods take other variables.
  if (g->kind == GRAPHIC_KIND_TEXT || g->regen_id) return false;
  if (GoverningTemplate(g)) return false;
  const NameTables& names = NameTablesOf(d);
  out->variables = StampOf(d->variables);
  out->layers = StampOf(names.layers);
  out->line_styles = StampOf(names.line_styles);
  out->brush_styles = StampOf(names.brush_styles);
  out->pens = StampOf(CurrentPenTable());
  out->brushes = StampOf(CurrentBrushTable());
  out->kind = g->kind;
  out->pen = g->pen;
  out->brush = g->brush;
  out->layer = g->layer;
  // Keeps bits 23 and 24 only, so a difference in any other flag does not prevent a match.
  out->alignment_bits = g->header.flags & kPenAlignmentBits;
  const PenAttributes* pen = PenRecord(CurrentPenTable(), g->pen);
  out->pen_record = pen != nullptr;
  out->pen_value = pen ? *pen : PenAttributes{};
  const BrushAttributes* brush = BrushRecord(CurrentBrushTable(), g->brush);
  out->brush_record = brush != nullptr;
  out->brush_value = brush ? *brush : BrushAttributes{};
  return true;
}

bool ReadPlainDefaultsSource(GraphicRecord* g, DrawingRecord* d, PlainDefaultsSource* out) {
  if (!ReadPropertiesInputs(g, d, &out->inputs)) return false;
  const int32_t n = GraphicGetInfoString(g, out->info, static_cast<int32_t>(sizeof out->info), nullptr);
  // A text that reaches the end of the buffer is refused, since it might have been cut and then
  // match a different, longer one. With a 64-byte buffer, length 62 passes and 63 does not.
  return n >= 0 && n < static_cast<int32_t>(sizeof out->info) - 1;
}

bool PlainDefaultsInPlace(const PlainDefaultsSource& source) {
  return g_plain.valid && SameInputs(g_plain.source.inputs, source.inputs) &&
         std::strcmp(g_plain.source.info, source.info) == 0;
}

void RememberPlainDefaults(const PlainDefaultsSource& source, const PlainDefaults& values, TableRecord* variables) {
  g_plain.source = source;
  // The source was read before the defaults were written, and writing them changes the variables.
  // Without the fresh stamp the next comparison would fail.
  g_plain.source.inputs.variables = StampOf(variables);
  const std::string* texts[] = {&values.info, &values.layer, &values.line_style, &values.brush_style};
  for (int i = 0; i < 4; ++i) g_plain.empty[i] = texts[i]->empty();
  g_plain.valid = true;
}

void WriteEmptyTextsAgain(TableRecord* variables) {
  const TableStamp before = StampOf(variables);
  uint32_t stores = 0;
  for (int i = 0; i < 4; ++i)
    if (g_plain.empty[i]) {
      TableSetStringVarEx(variables, kTextNames[i], "");
      ++stores;
    }
  // The same texts again, one change each: what was remembered of the
  // variables as they were holds for them as they are.  Any other change
  // (the host's answer to the notice) and nothing is.
  TableStamp after = StampOf(variables);
  TableStamp expected = before;
  // With two empty texts the change count must have risen by exactly 2 and everything else in the
  // stamp must be the same.
  expected.changes += stores;
  if (!(after == expected)) {
    g_plain.valid = false;
    g_properties.valid = false;
    return;
  }
  g_plain.source.inputs.variables = after;
  // Moved forward only if it described the variables just before these stores; an older memory
  // stays out of date and will not match.
  if (g_properties.inputs.variables == before) g_properties.inputs.variables = after;
}

// The inputs must be those just read from this graphic. All checks come before the first change,
// so a false answer leaves the graphic as it was and the caller can do the full run.
bool ReplayProperties(GraphicRecord* g, const PropertiesInputs& inputs) {
  const PropertiesMemo& m = g_properties;
  if (!m.valid || !SameInputs(m.inputs, inputs)) return false;
  const PropertiesInputs& r = m.result;
  if (r.pen != g->pen && !PenStillHolds(r.pen, r.pen_record, r.pen_value)) return false;
  if (r.brush != g->brush && !BrushStillHolds(r.brush, r.brush_record, r.brush_value)) return false;
  // The graphic's use moves to the result's records, as the setters move it.
  if (r.pen != g->pen) {
    // The new pen gains its use before the old one loses it, and the graphic already points at the
    // new pen when the old is released.
    PenAddUse(r.pen);
    const uint16_t old = g->pen;
    g->pen = r.pen;
    PenRelease(old, false);
  }
  if (r.brush != g->brush) {
    BrushAddUse(r.brush);
    const uint16_t old = g->brush;
    g->brush = r.brush;
    BrushRelease(old, false);
  }
  if (g->layer != r.layer) GraphicSetLayer(g, static_cast<int16_t>(r.layer));
  // Replaces just the two alignment bits: flags 0x01000005 with remembered bits 0x00800000 become
  // 0x00800005.
  g->header.flags = (g->header.flags & ~kPenAlignmentBits) | r.alignment_bits;
  return true;
}

void RememberProperties(GraphicRecord* g, DrawingRecord* d, const PropertiesInputs& before) {
  PropertiesMemo& m = g_properties;
  // Dropped first, so that an early return leaves no memory rather than an older one.
  m.valid = false;
  PropertiesInputs after;
  if (!ReadPropertiesInputs(g, d, &after)) return;
  // A run that stored a missing variable's default or changed a table is
  // not a function of what it found: it is not remembered.
  if (!(after.variables == before.variables && after.layers == before.layers &&
        after.line_styles == before.line_styles && after.brush_styles == before.brush_styles &&
        after.pens.SameTable(before.pens) && after.brushes.SameTable(before.brushes)))
    return;
  m.inputs = before;
  m.result = after;
  m.valid = true;
}

}  // namespace qv::engine
