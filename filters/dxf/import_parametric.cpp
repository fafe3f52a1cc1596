// Parametric graphics on import: the kinds this filter's export writes as
// extended data (double lines, curves, points, leaders, groups, brushes,
// skipped polylines and text fonts) are recognised and their graphics
// rebuilt; the hatch patterns of brush styles the drawing lacks are grouped
// with their boundaries.  Every value comes from the collected items: a
// block that ends early, or holds a group of another code where one is
// expected, ends its reader with 0.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "dxf_objects.h"
#include "import_context.h"

namespace dxf {

namespace {

// Radians per degree, for the brush angle in ReadBrushXData: 90 becomes about 1.5708.
constexpr double kDegree = 0.017453292519943295;

// One recognised kind: the text to find in the second extended data item, the number the switch in
// ApplyParametricKind works with, whether parametric_marker_ is raised, and the regeneration
// method to look up, null where the kind has none.
struct KindName {
  const char* text;
  int16_t kind;
  bool marker;
  const char* method;
};
// The numbers are written out as literals in ExaminePolyline, ConvertPolylineEnd and
// ApplyParametricKind, so a change here must be made there too.
const KindName kKinds[] = {
    {"QVW25DblLine", 1, true, "QVW25DblLine"}, {"QVW25Brush", 2, true, nullptr},
    {"QVW30CURVE", 3, true, "QVW30CURVE"},     {"QVW30POINT", 4, true, "QVW30POINT"},
    {"QVW25DimLead", 5, true, "QVW25DimLead"}, {"ACAD_QVW25GROUP", 6, true, nullptr},
    {"QVW40_SKIP", 7, false, nullptr},         {"QVW40_TEXT", 8, false, nullptr},
};

// A null item gives an empty string, and text beyond the limit loses its tail.
std::string Cut(const DxfExtItem* item, size_t limit) {
  if (!item) return std::string();
  return item->text.size() > limit ? item->text.substr(0, limit) : item->text;
}

// Codes whose value is complete in one item. Points, 1010 to 1013, take several items and are
// handled apart in NextXDataGroup.
bool IsValueCode(int32_t c) { return (c >= 1000 && c <= 1005) || (c >= 1040 && c <= 1042) || c == 1070 || c == 1071; }

}  // namespace

// Reads the next group from xpos_ and moves past it. Items 1010, 1020, 1030, 1070 give one point
// and leave xpos_ on the 1070. False means the data has ended, with the group reset.
bool DxfImportContext::NextXDataGroup(XGroup& group) {
  group = XGroup{};
  while (xpos_ < ext_.Count()) {
    const DxfExtItem* item = ext_.Item(xpos_++);
    const int32_t c = item->code;
    if (IsValueCode(c)) {
      group.code = c;
      group.item = item;
      return true;
    }
    if (c >= 1010 && c <= 1013) {
      group.code = c;
      group.item = item;
      group.point.x = DxfParseReal(item->text.c_str());
      // The coordinates that follow belong to this point.
      while (xpos_ < ext_.Count()) {
        // Looked at before it is taken: an item that is not a coordinate of this point stays for
        // the next call. After 1011 only 1021 and 1031 match.
        const DxfExtItem* next = ext_.Item(xpos_);
        if (next->code == c + 10) group.point.y = DxfParseReal(next->text.c_str());
        else if (next->code == c + 20) group.point.z = DxfParseReal(next->text.c_str());
        else break;
        ++xpos_;
      }
      return true;
    }
    // Any other code is ignored.
  }
  return false;
}

// Needs an application name (1001) followed by a kind name (1000); these two items are why the
// readers start at xpos_ 2. Without a match the kind, marker and method stay as they were.
void DxfImportContext::DetectParametricKind() {
  if (!ext_pending_ || ext_.Count() < 2) return;
  xpos_ = 0;
  const DxfExtItem* first = ext_.Item(0);
  const DxfExtItem* second = ext_.Item(1);
  if (first->code != 1001 || second->code != 1000) return;
  const std::string text = Cut(second, 128);
  for (const KindName& k : kKinds) {
    if (!SameNoCaseText(text.c_str(), k.text)) continue;
    parametric_kind_ = k.kind;
    if (k.marker) {
      parametric_marker_ = true;
      // 0 stands for a kind without a method or one that is not installed; the SetKind functions
      // then write nothing.
      parametric_regen_ = k.method && app_ ? RegenMethodFromName(app_, k.method) : 0;
    }
    return;
  }
}

int16_t DxfImportContext::ExaminePolyline() {
  // The polyline's data is kept over its vertices, which may carry data
  // of their own.
  polyline_ext_ = ext_;
  polyline_ext_pending_ = ext_pending_;
  // DetectParametricKind answers through members, so the kind in force is saved and put back
  // around the call, and the marker and method it may have set are cleared.
  const int16_t before = parametric_kind_;
  parametric_kind_ = 0;
  DetectParametricKind();
  const int16_t kind = parametric_kind_;
  parametric_kind_ = before;
  parametric_marker_ = false;
  parametric_regen_ = 0;
  if (kind == 7) {
    polyline_ext_pending_ = false;
    return kPolylineNotConverted;
  }
  return kind == 2 ? kPolylineDeferred : 0;
}

// Writes a property of the kind, numbered from the method's base id: base 1000 and offset 2
// address 1002.
void DxfImportContext::SetKindReal(GraphicRecord* g, int32_t regen, int32_t offset, double value) {
  // Without the kind installed nothing is written: base id 0 would reach
  // the engine's own properties.
  if (!regen || !g) return;
  RegenMethodSetProperty(app_, regen, g, RegenMethodGetBaseID(app_, regen) + offset, VT_R8, &value);
}

// The VT_ tag must match the type behind the pointer, here 16 bits. Callers narrow a 32-bit
// integer to fit, so 65537 arrives as 1.
void DxfImportContext::SetKindShort(GraphicRecord* g, int32_t regen, int32_t offset, uint16_t value) {
  if (!regen || !g) return;
  RegenMethodSetProperty(app_, regen, g, RegenMethodGetBaseID(app_, regen) + offset, VT_UI2, &value);
}

// The 32-bit form, with VT_UI4 for uint32_t; a zero method or null graphic is passed over as in
// the other two.
void DxfImportContext::SetKindColour(GraphicRecord* g, int32_t regen, int32_t offset, uint32_t value) {
  if (!regen || !g) return;
  RegenMethodSetProperty(app_, regen, g, RegenMethodGetBaseID(app_, regen) + offset, VT_UI4, &value);
}

// One scratch vertex, made on first use, carries every point; its position and whole flag word are
// set again on each call, so nothing is left from the point before.
bool DxfImportContext::AddVertexFlags(GraphicRecord* g, const DxfPoint3& p, uint32_t flags) {
  if (!scratch_vertex_) scratch_vertex_ = VertexNewEx(0, 0, 0);
  if (!scratch_vertex_) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  VertexSet(scratch_vertex_, p.x, p.y, p.z);
  prVertexSetFlags(scratch_vertex_, flags);
  if (!GraphicVertexAdd(g, scratch_vertex_)) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  return true;
}

// The description's vertices take the place of those the entity's own
// conversion made (appending them would add a point's vertex again with
// every round trip).
int32_t DxfImportContext::ReadGraphicXData(GraphicRecord* g) {
  XGroup x;
  // The order is fixed: info text, closed, pen colour, scale, width, line style, layer, vertex
  // count, then flags and point for each vertex. Values are applied as they are read, so a return
  // of 0 leaves the earlier ones set.
  if (!g || !NextXData(1000, x)) return 0;
  GraphicSetInfoString(g, Cut(x.item, 255).c_str());
  if (!NextXData(1070, x)) return 0;
  GraphicSetClosed(g, x.item->integer != 0 ? 1 : 0);
  if (!NextXData(1071, x)) return 0;
  GraphicSetPenColor(g, x.item->integer);
  if (!NextXData(1040, x)) return 0;
  GraphicSetPenScale(g, x.item->real * unit_);
  if (!NextXData(1040, x)) return 0;
  GraphicSetPenWidth(g, x.item->real * unit_);
  if (!NextXData(1000, x)) return 0;
  GraphicSetPenStyle(g, line_styles_ ? LineStyleGetID(line_styles_, Cut(x.item, 255).c_str()) : 0);
  if (!NextXData(1000, x)) return 0;
  // A layer name that gives id 0 leaves the graphic on the layer it has.
  if (const uint16_t layer = LayerGetID(drawing_, Cut(x.item, 255).c_str()))
    GraphicSetLayer(g, static_cast<int16_t>(layer));
  if (!NextXData(1071, x)) return 0;
  const int32_t count = x.item->integer;
  // The entity's own vertices go; nothing is allocated from the count.
  for (int32_t n = GraphicVertexCount(g, 0, -1); n > 0; --n) {
    // Index 0 each time, since removing the first vertex moves the others up.
    VertexRecord* v = GraphicVertexAt(g, 0);
    if (!v) break;
    GraphicVertexDelete(g, v);  // unlinked only: the vertex is ours to free
    VertexDispose(&v);
  }
  // A count of zero or less leaves the graphic without vertices; one that is too large ends with
  // the data.
  for (int32_t i = 0; i < count; ++i) {
    if (!NextXData(1071, x)) return 0;
    const uint32_t flags = static_cast<uint32_t>(x.item->integer);
    XGroup p;
    // Data that ends after the flags still counts as success, with the vertices read so far; data
    // that ends before the flags gives 0. A group that is no point is put back by restoring xpos_.
    const int32_t at = xpos_;
    if (!NextXDataGroup(p)) break;  // the data ends: the vertex is not added
    if (p.code != 1010) {
      xpos_ = at;
      return 0;
    }
    if (!AddVertexFlags(g, {p.point.x * unit_, p.point.y * unit_, p.point.z * unit_}, flags)) return 0;
  }
  GraphicSetDirty(g, 1);
  GraphicSetExtentsDirty(g, 1);
  return 1;
}

// The brush block after a double line or curve is optional: no more data is success, any other
// group is malformed. The result of ReadBrushXData is ignored, as a brush that cannot be applied
// must not cost the graphic.
int32_t DxfImportContext::ReadBrushTail() {
  XGroup x;
  if (!NextXDataGroup(x)) return 1;
  if (x.code != 1000 || !SameNoCaseText(Cut(x.item, 127).c_str(), "QVW25Brush")) return 0;
  ReadBrushXData();
  return 1;
}

// Reads the opening 1002, the real at offset 1, shorts for offsets 2 to 4, the graphic's
// description, its children, the closing 1002 and an optional brush.
int32_t DxfImportContext::ReadDoubleLineXData() {
  GraphicRecord* g = current_;
  const int32_t r = parametric_regen_;
  XGroup x;
  if (!NextXData(1002, x) || !NextXData(1040, x)) return 0;
  SetKindReal(g, r, 1, x.item->real * unit_);
  for (int32_t offset = 2; offset <= 4; ++offset) {
    if (!NextXData(1070, x)) return 0;
    SetKindShort(g, r, offset, static_cast<uint16_t>(x.item->integer));
  }
  if (!ReadGraphicXData(g)) return 0;
  // Each child is announced by a 1070 of 2 and the list ends with a 3, so 2, child, 2, child, 3
  // adds two. Any other value, or the end of the data, is an error.
  for (;;) {
    if (!NextXData(1070, x)) return 0;
    const int32_t marker = x.item->integer;
    if (marker == 3) break;
    if (marker != 2) return 0;
    GraphicRecord* child = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (!child) {
      failure_ |= kContextOutOfMemory;
      return 0;
    }
    // The child is ours to free until GraphicAdd has taken it.
    if (!ReadGraphicXData(child) || !GraphicAdd(g, child)) {
      GraphicDispose(&child);
      return 0;
    }
  }
  if (!NextXData(1002, x)) return 0;
  return ReadBrushTail();
}

// Like the double line, but with three shorts at offsets 1 to 3, no real and no children.
int32_t DxfImportContext::ReadCurveXData() {
  GraphicRecord* g = current_;
  XGroup x;
  if (!NextXData(1002, x)) return 0;
  for (int32_t offset = 1; offset <= 3; ++offset) {
    if (!NextXData(1070, x)) return 0;
    SetKindShort(g, parametric_regen_, offset, static_cast<uint16_t>(x.item->integer));
  }
  if (!ReadGraphicXData(g) || !NextXData(1002, x)) return 0;
  return ReadBrushTail();
}

// A short at offset 1 and a length at offset 2, scaled by unit_, precede the description; no brush
// block is looked for after the closing 1002.
int32_t DxfImportContext::ReadPointXData() {
  GraphicRecord* g = current_;
  XGroup x;
  if (!NextXData(1002, x) || !NextXData(1070, x)) return 0;
  SetKindShort(g, parametric_regen_, 1, static_cast<uint16_t>(x.item->integer));
  if (!NextXData(1040, x)) return 0;
  SetKindReal(g, parametric_regen_, 2, x.item->real * unit_);
  if (!ReadGraphicXData(g) || !NextXData(1002, x)) return 0;
  return 1;
}

int32_t DxfImportContext::ReadLeaderXData() {
  GraphicRecord* g = current_;
  XGroup x;
  if (!NextXData(1002, x) || !NextXData(1070, x)) return 0;
  // Only a value other than 0 is followed by a text. The text is read even when it holds "<>" and
  // is not stored, because the description comes after it.
  if (x.item->integer != 0) {
    if (!NextXData(1000, x)) return 0;
    const std::string text = Cut(x.item, 255);
    if (text.find("<>") == std::string::npos) {
      // Room for the terminating zero, which the copy includes: "abc" takes 4 bytes.
      const int32_t length = static_cast<int32_t>(text.size()) + 1;
      void* data = MODLXNewEx(length);
      if (!data) {
        failure_ |= kContextOutOfMemory;
        return 0;
      }
      std::memcpy(data, text.c_str(), static_cast<size_t>(length));
      // The graphic takes the new block and hands back the one it held, which is freed here.
      if (void* old = GraphicSetKindData(g, data, length)) MODLXDisposeEx(old);
    }
  }
  if (!ReadGraphicXData(g) || !NextXData(1002, x)) return 0;
  return 1;
}

// The number of strings is not given, so they are gathered until the closing 1002: "A" and "B"
// become "A\r\nB". The info string is set only when that 1002 is reached; any other code, or the
// end of the data, gives 0.
int32_t DxfImportContext::ReadGroupXData() {
  XGroup x;
  if (!NextXData(1002, x)) return 0;
  std::string info;
  bool first = true;
  while (NextXDataGroup(x)) {
    if (x.code == 1000) {
      if (!first) info += "\r\n";
      info += Cut(x.item, 255);
      first = false;
      continue;
    }
    if (x.code != 1002) return 0;
    if (!info.empty()) GraphicSetInfoString(current_, info.c_str());
    return 1;
  }
  return 0;
}

int32_t DxfImportContext::ReadTextXData(GraphicRecord* text) {
  if (!ext_pending_) return 0;
  xpos_ = 2;
  XGroup x;
  if (!text || !NextXData(1002, x) || !NextXData(1000, x)) return 0;
  GraphicSetTextFont(text, Cut(x.item, 255).c_str());
  if (!NextXData(1070, x)) return 0;
  // Style bits are added, never cleared: 1 with 4 gives 5.
  const uint16_t style = static_cast<uint16_t>(static_cast<uint16_t>(GraphicGetTextStyle(text)) |
                                               static_cast<uint16_t>(x.item->integer));
  GraphicSetTextStyle(text, static_cast<int16_t>(style));
  if (!NextXData(1070, x) || !NextXData(1002, x)) return 0;
  return 1;
}

// The layout of the block depends on the brush style, so the name has to be looked up before the
// rest can be read.
int32_t DxfImportContext::ReadBrushXData() {
  GraphicRecord* g = current_;
  XGroup x;
  if (!g || !NextXData(1002, x) || !NextXData(1000, x)) return 0;
  const std::string name = Cut(x.item, 31);
  TableRecord* styles = drawing_ ? DrawingGetTable(drawing_, "_BrushStyles_") : nullptr;
  const int16_t id = styles ? BrushStyleGetID(styles, name.c_str()) : 0;
  GraphicSetBrushStyle(g, id);
  if (id == 0) {
    try {
      // Kept for the "*H" insert, where ConvertParametricInsert joins this boundary with its
      // pattern lines. There is one entry for a name, so a later graphic replaces an earlier one.
      unknown_brushes_[name] = g;
    } catch (const std::bad_alloc&) {
      failure_ |= kContextOutOfMemory;
    }
    return 0;
  }
  // These stand for the values that some styles leave out of the block.
  int32_t colour = -3, winding = 0, cross = 1;
  double scale = 1, angle = 0;
  const uint16_t flags = BrushStyleGetFlags(styles, id);
  const bool vector = (flags & 0x0002) != 0;
  const bool own = vector && (flags & 0x0001) != 0;
  // A style with both flag bits and an id other than 1 has colour, winding, cross, scale and
  // angle; one with neither bit has the winding alone, and its colour stays -3.
  if (id == 1 || vector) {
    if (!NextXData(1071, x)) return 0;
    colour = x.item->integer;
  }
  if (!NextXData(1070, x)) return 0;
  winding = x.item->integer;
  if (own && id != 1) {
    if (!NextXData(1070, x)) return 0;
    cross = x.item->integer;
    if (!NextXData(1040, x)) return 0;
    scale = x.item->real;
    if (!NextXData(1040, x)) return 0;
    angle = x.item->real;
  }
  // The values are applied only once the closing 1002 is found, so a malformed block changes
  // nothing but the brush style.
  if (!NextXData(1002, x)) return 0;
  GraphicSetBrushColor(g, colour);
  GraphicSetBrushWinding(g, winding);
  GraphicSetHatchCross(g, cross);
  GraphicSetBrushScale(g, scale * unit_);
  GraphicSetBrushAngle(g, angle * kDegree);
  return 1;
}

// Fills current_ from the extended data, then clears the kind, method and marker so that they do
// not reach the next entity. The method is set before the readers run and regenerates after them,
// since it works from the properties they write.
int32_t DxfImportContext::ApplyParametricKind() {
  GraphicRecord* g = current_;
  int32_t result = 1;
  if (g) {
    GraphicSetRegenMethod(g, parametric_regen_);
    xpos_ = 2;
    switch (parametric_kind_) {
      case 1: result = ReadDoubleLineXData(); break;
      case 2: result = ReadBrushXData(); break;
      case 3: result = ReadCurveXData(); break;
      case 4: result = ReadPointXData(); break;
      case 5: result = ReadLeaderXData(); break;
      case 6: result = ReadGroupXData(); break;
      default: break;
    }
    if (!result && parametric_kind_ == 6) {
      // The group's graphic goes: the anonymous block must not free it too.
      for (Block& b : blocks_)
        if (b.graphic == g) b.graphic = nullptr;
    }
    if (result && parametric_regen_) RegenMethodRegen(app_, parametric_regen_, g);
  }
  const int16_t kind = parametric_kind_;
  parametric_kind_ = 0;
  parametric_regen_ = 0;
  parametric_marker_ = false;
  // A brush keeps its graphic; any other malformed block drops it.
  if (!result && kind != 2 && g) {
    // The map holds bare pointers, so entries for a dropped graphic must go, or a later "*H"
    // insert would reach it.
    for (auto it = unknown_brushes_.begin(); it != unknown_brushes_.end();)
      it = it->second == g ? unknown_brushes_.erase(it) : std::next(it);
    failure_ |= kFailDegenerate;
    return 0;
  }
  // A kind 2 block that failed still returns 1, which keeps the graphic of an unknown brush style.
  return result ? 1 : (kind == 2 ? 1 : 0);
}

// Leaves the named block without a graphic. One that is still awaiting has its pointer cleared but
// not disposed of; a name not in the list gets an empty entry.
void DxfImportContext::DropAnonymousBlock(const char* name) {
  for (Block& b : blocks_) {
    if (b.name != name) continue;
    if (!b.awaiting) GraphicDispose(&b.graphic);
    b.graphic = nullptr;
    b.awaiting = false;
    return;
  }
  try {
    blocks_.push_back(Block{name, nullptr, {0, 0, 0}, false});
  } catch (const std::bad_alloc&) {
    failure_ |= kContextOutOfMemory;
  }
}

// The INSERT of a parametric graphic: a vertex graphic that the kind
// rebuilds from the extended data (its generated block is not needed), a
// group filled from its "*G" block, or the pattern lines of a hatch whose
// brush style the drawing lacks, grouped with their boundary.
bool DxfImportContext::ConvertParametricInsert(const DxfEntityHead& head) {
  const auto* in = static_cast<const DxfInsertRecord*>(head.body);
  const std::string name = in->block_name;
  const bool group = name.compare(0, 2, "*G") == 0;
  if (name.compare(0, 2, "*H") == 0) {
    xpos_ = 2;
    XGroup x;
    std::string style;
    if (NextXData(1002, x) && NextXData(1000, x)) style = Cut(x.item, 256);
    // A missing or empty style name is treated like a style that no boundary waits for.
    const auto found = style.empty() ? unknown_brushes_.end() : unknown_brushes_.find(style);
    // The data has been used here; with kind 0, ApplyParametricKind would run no reader on it.
    parametric_kind_ = 0;
    parametric_marker_ = false;
    parametric_regen_ = 0;
    ext_pending_ = false;
    if (found == unknown_brushes_.end()) {
      // The boundary was filled again: its pattern lines are not needed.
      DropAnonymousBlock(name.c_str());
      current_ = nullptr;
      return true;
    }
    GraphicRecord* hatched = found->second;
    // The entry serves one insert: a second for the same style finds none and drops its block.
    unknown_brushes_.erase(found);
    GraphicRecord* pattern = NewGraphic(GRAPHIC_KIND_VERTEX);
    if (!pattern) return false;
    if (!AttachAnonymousBlock(pattern, name.c_str())) {
      failure_ |= kFailDegenerate;
      return false;
    }
    GraphicSetInfoString(pattern, ("Hatch: " + style).c_str());
    no_parametric_ = true;
    if (hatched) {
      // With flag 0x100 set the parent is passed as null. The boundary must leave its present
      // place before it can join the new group.
      GraphicRecord* parent = (prGraphicGetFlags(hatched) & 0x100u) ? nullptr : GraphicGetParent(hatched);
      GraphicDelete(parent, hatched);
      GraphicRecord* together = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      if (together && GraphicAdd(together, hatched) && GraphicAdd(together, pattern)) {
        GraphicSetInfoString(together, "Hatched entity");
        current_ = together;
      } else {
        // Whatever already joined is taken out before the group is disposed of, and the boundary
        // goes under the pattern instead.
        if (together && GraphicGetParent(hatched) == together) GraphicDelete(together, hatched);
        if (together && GraphicGetParent(pattern) == together) GraphicDelete(together, pattern);
        GraphicDispose(&together);
        GraphicAdd(pattern, hatched);
      }
    }
    return Place(current_, target_);
  }
  GraphicRecord* g = nullptr;
  // Without an installed method or a "*G" block g stays null: the block is dropped, nothing is
  // placed and the insert still counts as converted.
  if (parametric_regen_ || group) {
    g = NewGraphic(GRAPHIC_KIND_VERTEX);
    if (!g) return false;
  }
  if (group) {
    if (!AttachAnonymousBlock(g, name.c_str())) {
      failure_ |= kFailDegenerate;
      return false;
    }
  } else {
    DropAnonymousBlock(name.c_str());
  }
  current_ = g;
  return g ? Place(g, target_) : true;
}

// The drawing's own header comes first. The default record is made once, on first need, and kept
// for later calls.
const DxfHeaderRecord* DxfImportContext::HeaderOrDefaults() {
  if (header_) return header_;
  if (!default_header_) default_header_ = static_cast<DxfHeaderRecord*>(NewDxfRecord(kRecordHeader));
  return default_header_;
}

}  // namespace dxf
