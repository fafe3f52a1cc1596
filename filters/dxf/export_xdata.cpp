// The extended data the export prepares for an entity: the kind blocks
// of parametric graphics and groups (their properties and a description of
// the graphic), the brush block of filled graphics, the special blocks of
// hatch insertions, texts and a text's auxiliary lines, and the "DSTYLE"
// and "MVIEW" data of dimensions and viewports.  The import reads it back.
#include <cmath>
#include <cstring>
#include <string>

#include "dxf_objects.h"
#include "export_builder.h"
#include "model3d/support.h"

namespace dxf {

namespace {

// The kind names of the prefixes.
const char* KindText(char prefix) {
  // Dimensions have no entry because PrepareXData handles them separately. 'P' does not come from
  // the walk's prefixes, which are blank for a point; PrepareXData passes it itself.
  switch (prefix) {
    case 'A': return "QVW25DimLead";
    case 'C': return "QVW30CURVE";
    case 'G': return "ACAD_QVW25GROUP";
    case 'H': return "QVW25Brush";
    case 'L': return "QVW25DblLine";
    case 'P': return "QVW30POINT";
    default: return nullptr;
  }
}

}  // namespace

// Whatever was pending is discarded first. pending_table_ points into pending_xdata_ and is valid
// only as long as that graphic; on failure the graphic is disposed and kOutOfMemory is set.
bool CDxfExportBuilder::NewXData() {
  DiscardXData();
  pending_xdata_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_EED, nullptr, 0);
  pending_table_ = pending_xdata_ ? static_cast<TableRecord*>(GraphicGetKindData(pending_xdata_)) : nullptr;
  if (!pending_table_) {
    GraphicDispose(&pending_xdata_);
    state_ |= kOutOfMemory;
    return false;
  }
  return true;
}

// What data points to depends on the code: a string for 1000 to 1003, otherwise a binary number of
// the code's type. A caller passing the wrong type would have its bytes misread.
bool CDxfExportBuilder::AddXDataItem(int32_t code, const void* data) {
  if (!pending_table_) return false;
  const bool text = (code >= 1000 && code <= 1003);
  const intptr_t datum = EEDFromPtr(code, data, nullptr, text ? EED_MODE_TEXT : 0);
  // A zero datum counts as a failure just for the text codes other than 1002. For 1002 and the
  // numbers it is passed on, and EEDNew decides.
  if ((text && code != 1002 && !datum) || !EEDNew(pending_table_, code, datum)) {
    state_ |= kOutOfMemory;
    return false;
  }
  return true;
}

bool CDxfExportBuilder::AddXDataText(int32_t code, const std::string& text) { return AddXDataItem(code, text.c_str()); }

// The value is cut to 16 bits before it is stored, so 40000 becomes -25536.
bool CDxfExportBuilder::AddXDataShort(int32_t value) {
  const int32_t v = static_cast<int16_t>(value);
  return AddXDataItem(1070, &v);
}

bool CDxfExportBuilder::AddXDataLong(int32_t value) { return AddXDataItem(1071, &value); }

bool CDxfExportBuilder::AddXDataReal(double value) {
  // Reals of extended data are single precision; a value float cannot hold
  // is written as 0 (no number written is infinite).
  float f = std::isfinite(value) && std::fabs(value) <= 3.4e38 ? static_cast<float>(value) : 0.0f;
  return AddXDataItem(1040, &f);
}

// The x coordinate creates the datum, a vertex, and y and z are then filled into it. The three end
// up as one item of code 1010.
bool CDxfExportBuilder::AddXDataPoint(double x, double y, double z) {
  if (!pending_table_) return false;
  // A coordinate that is infinite or not a number becomes 0 by itself; the other two keep their
  // values.
  for (double* c : {&x, &y, &z})
    if (!std::isfinite(*c)) *c = 0;
  const intptr_t datum = EEDFromPtr(1010, &x, nullptr, 0);
  auto* v = reinterpret_cast<VertexRecord*>(datum);
  if (!v) {
    state_ |= kOutOfMemory;
    return false;
  }
  EEDFromPtr(1020, &y, v, 0);
  EEDFromPtr(1030, &z, v, 0);
  // A refused vertex still belongs to this method and has to be disposed here.
  if (!EEDNew(pending_table_, 1010, datum)) {
    VertexDispose(&v);
    state_ |= kOutOfMemory;
    return false;
  }
  return true;
}

// The offset counts from the method's base property ID. A graphic without a method, or a property
// that is not finite, gives 0.
double CDxfExportBuilder::KindReal(GraphicRecord* g, int32_t offset) {
  const int32_t m = GraphicGetRegenMethod(g);
  double v = 0;
  if (m) RegenMethodGetPropertyEx(app_, m, g, RegenMethodGetBaseID(app_, m) + offset, 0, VT_R8, &v);
  return std::isfinite(v) ? v : 0;
}

// Read as unsigned 16 bits and then taken as signed, so a stored 65535 comes back as -1.
int32_t CDxfExportBuilder::KindShort(GraphicRecord* g, int32_t offset) {
  const int32_t m = GraphicGetRegenMethod(g);
  uint16_t v = 0;
  if (m) RegenMethodGetPropertyEx(app_, m, g, RegenMethodGetBaseID(app_, m) + offset, 0, VT_UI2, &v);
  return static_cast<int16_t>(v);
}

uint32_t CDxfExportBuilder::KindColour(GraphicRecord* g, int32_t offset) {
  const int32_t m = GraphicGetRegenMethod(g);
  uint32_t v = 0;
  if (m) RegenMethodGetPropertyEx(app_, m, g, RegenMethodGetBaseID(app_, m) + offset, 0, VT_UI4, &v);
  return v;
}

// A limit of 0 means the whole text. When the call hands back a separate string in whole, that one
// is used instead of the buffer, and it has to be released here.
std::string CDxfExportBuilder::InfoOf(GraphicRecord* g, size_t limit) {
  char buffer[512] = "";
  char* whole = nullptr;
  GraphicGetInfoString(g, buffer, sizeof buffer, &whole);
  std::string text = whole ? whole : buffer;
  if (whole) MODLXDisposeEx(whole);
  if (limit && text.size() > limit) text.resize(limit);
  return text;
}

// The items have no labels, so their order is the format: text, closed flag, pen colour, scale,
// width, line style, layer, vertex count, then flags and point of each vertex. An item added or
// moved here has to be matched in the import.
bool CDxfExportBuilder::AppendGraphicDescription(GraphicRecord* g) {
  if (!g) return false;
  const int16_t style = GraphicGetPenStyle(g);
  std::string style_name;
  // Positive styles are named by LineTypeName, as in the entity's own line type; 0 and the
  // negative ones get their name from the line style table.
  if (style > 0) {
    style_name = LineTypeName(style);
  } else {
    char name[64] = "";
    if (line_styles_) LineStyleGetName(line_styles_, style, name, 33);
    style_name = name;
  }
  if (style_name.size() > 32) style_name.resize(32);
  std::string layer_name = LayerName(GraphicGetLayer(g));
  if (layer_name.size() > 64) layer_name.resize(64);
  bool ok = AddXDataText(1000, InfoOf(g, 256)) && AddXDataShort(GraphicGetClosed(g) ? 1 : 0) &&
            AddXDataLong(GraphicGetPenColor(g)) && AddXDataReal(GraphicGetPenScale(g)) &&
            AddXDataReal(GraphicGetPenWidth(g)) && AddXDataText(1000, style_name) && AddXDataText(1000, layer_name);
  std::vector<VertexRecord*> vs;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1)) vs.push_back(v);
  // The count precedes the vertices so that a reader knows how many pairs follow. Two vertices add
  // five items: the count, then flags and point twice.
  ok = ok && AddXDataLong(static_cast<int32_t>(vs.size()));
  for (VertexRecord* v : vs) {
    double x = VertexGetX(v), y = VertexGetY(v), z = VertexGetZ(v);
    // The points go through the export's transformation, so they are not the raw coordinates of
    // the graphic.
    Transform(x, y, z);
    ok = ok && AddXDataLong(static_cast<int32_t>(VertexGetFlags(v))) && AddXDataPoint(x, y, z);
  }
  return ok;
}

// Writes name, braces and a list of values whose length depends on the style. There is no 1001
// item here, because the block is added to a record in which StartXData has already written one.
bool CDxfExportBuilder::AppendBrushBlock(GraphicRecord* g) {
  TableRecord* styles = drawing_ ? DrawingGetTable(drawing_, "_BrushStyles_") : nullptr;
  const int16_t id = GraphicGetBrushStyle(g);
  char name[64] = "";
  if (styles) BrushStyleGetName(styles, id, name, 32);
  const uint16_t flags = styles ? BrushStyleGetFlags(styles, id) : 0;
  bool ok = AddXDataText(1000, "QVW25Brush") && AddXDataText(1002, "{") && AddXDataText(1000, name);
  // Style 1 and styles with flag 0x0002 but not 0x0001 store colour and winding. Without 0x0002
  // the winding stands alone, and with both flags cross, scale and angle follow.
  if (id == 1) {
    ok = ok && AddXDataLong(GraphicGetBrushColor(g)) && AddXDataShort(GraphicGetBrushWinding(g));
  } else if (!(flags & 0x0002)) {
    ok = ok && AddXDataShort(GraphicGetBrushWinding(g));
  } else if (!(flags & 0x0001)) {
    ok = ok && AddXDataLong(GraphicGetBrushColor(g)) && AddXDataShort(GraphicGetBrushWinding(g));
  } else {
    // The factor turns radians into degrees: an angle of 1.5708 is stored as about 90.
    ok = ok && AddXDataLong(GraphicGetBrushColor(g)) && AddXDataShort(GraphicGetBrushWinding(g)) &&
         AddXDataShort(GraphicGetHatchCross(g)) && AddXDataReal(GraphicGetBrushScale(g)) &&
         AddXDataReal(GraphicGetBrushAngle(g) * 57.29577951308232);
  }
  return ok && AddXDataText(1002, "}");
}

// Prefix 0 opens an empty record for the caller to fill. An unknown prefix is refused before
// NewXData, so data already pending is left untouched.
bool CDxfExportBuilder::StartXData(char prefix, GraphicRecord* g) {
  const char* kind = KindText(prefix);
  if (prefix && !kind) return false;
  if (!NewXData()) return false;
  if (!prefix) return true;
  // Extended data has to begin with its application name, and the items after it belong to that
  // name.
  if (!AddXDataText(1001, "QVAD")) return false;
  // The brush block writes its own name and braces, so it must not pass through the common opening
  // below.
  if (prefix == 'H') return AppendBrushBlock(g);
  if (!AddXDataText(1000, kind) || !AddXDataText(1002, "{")) return false;
  bool ok = true;
  switch (prefix) {
    case 'L': {
      // The four properties of the kind come first, then the description of the graphic itself.
      ok = AddXDataReal(KindReal(g, 1)) && AddXDataShort(KindShort(g, 2)) && AddXDataShort(KindShort(g, 3)) &&
           AddXDataShort(KindShort(g, 4)) && AppendGraphicDescription(g);
      uintptr_t it = 0;
      for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); ok && c; c = GraphicNext(g, &it, 0, -1)) {
        if (prGraphicGetFlags(c) & GRAPHIC_GENERATED) continue;  // made by the kind
        if (GraphicGetKind(c) != GRAPHIC_KIND_VERTEX) continue;
        // A 2 announces another description and the 3 after the loop ends the list. Two further
        // lines give 2, description, 2, description, 3.
        ok = AddXDataShort(2) && AppendGraphicDescription(c);
      }
      ok = ok && AddXDataShort(3);
      break;
    }
    case 'C':
      ok = AddXDataShort(KindShort(g, 1)) && AddXDataShort(KindShort(g, 2)) && AddXDataShort(KindShort(g, 3)) &&
           AppendGraphicDescription(g);
      break;
    case 'A': {
      const int32_t length = GraphicGetKindDataLength(g);
      // The length decides whether a text item follows. Data of a positive length gets one even if
      // the pointer is null, in which case the item is empty.
      ok = AddXDataShort(length);
      if (ok && length > 0) {
        const auto* data = static_cast<const char*>(GraphicGetKindData(g));
        // strnlen stops at the given length, so the data need not end in a zero byte.
        std::string text = data ? std::string(data, strnlen(data, static_cast<size_t>(length))) : std::string();
        if (text.size() > 255) text.resize(255);
        ok = AddXDataText(1000, text);
      }
      ok = ok && AppendGraphicDescription(g);
      break;
    }
    case 'G': {
      // A group stores its text alone, one item for each line and no description. ReadTextLine
      // moves the cursor on, so the lines have to be read in order.
      const std::string info = InfoOf(g, 0);
      const char* cursor = info.c_str();
      int32_t longest = 0;
      const int32_t count = info.empty() ? 0 : CountTextLines(cursor, &longest);
      for (int32_t i = 0; ok && i < count; ++i) {
        CString line;
        ReadTextLine(&cursor, line);
        std::string text = static_cast<const char*>(line);
        // A string of extended data holds at most 255 characters in the older DXF format, so
        // longer lines are cut.
        if (text.size() > 255) text.resize(255);
        ok = AddXDataText(1000, text);
      }
      break;
    }
    case 'P':
      ok = AddXDataShort(KindShort(g, 1)) && AddXDataReal(KindReal(g, 2)) && AppendGraphicDescription(g);
      break;
    default: break;
  }
  return ok && AddXDataText(1002, "}");
}

// These blocks are short marks rather than descriptions. For 'S' the graphic is not used and may
// be null; the block then has nothing between its braces.
bool CDxfExportBuilder::StartSpecialXData(char letter, GraphicRecord* g) {
  const char* kind = letter == 'H' ? "QVW25Brush" : letter == 'S' ? "QVW40_SKIP" : letter == 'T' ? "QVW40_TEXT" : nullptr;
  if (!kind || !NewXData()) return false;
  bool ok = AddXDataText(1001, "QVAD") && AddXDataText(1000, kind) && AddXDataText(1002, "{");
  if (letter == 'H') {
    TableRecord* styles = drawing_ ? DrawingGetTable(drawing_, "_BrushStyles_") : nullptr;
    char name[64] = "";
    if (styles) BrushStyleGetName(styles, GraphicGetBrushStyle(g), name, 32);
    ok = ok && AddXDataText(1000, name);
  } else if (letter == 'T') {
    char face[256] = "";
    GraphicGetTextFont(g, face, sizeof face);
    // Going through uint16_t keeps a negative style from spreading its sign into the upper bits.
    // Bit 0x1000 is kept only for a single-line text.
    int32_t style = static_cast<uint16_t>(GraphicGetTextStyle(g));
    if (!single_line_) style &= ~0x1000;
    ok = ok && AddXDataText(1000, face) && AddXDataShort(style) && AddXDataShort(GraphicGetTextFormat(g));
  }
  return ok && AddXDataText(1002, "}");
}

// Which extended data the entity just filled carries.
bool CDxfExportBuilder::PrepareXData(DxfEntityHead* head) {
  // Returns false only when building the data failed or was refused; an entity that needs no data
  // gives true with nothing new prepared.
  GraphicRecord* g = current_;
  switch (head->kind) {
    case kKindPoint:
      // Only a point made by the point method has properties to keep; a plain point needs no data.
      if (g && GraphicGetRegenMethod(g) && ClassOf(GraphicGetRegenMethod(g)).kind == kKindPoint)
        return StartXData('P', g);
      return true;
    case kKindInsert:
      // Tested on the prefix, since the hatch insertion shares current_ with the outline written
      // before it.
      if (prefix_ == 'H') return StartSpecialXData('H', g);
      if (prefix_ == 'G' || prefix_ == 'A' || prefix_ == 'L' || prefix_ == 'C') {
        if (!StartXData(prefix_, g)) return false;
        const int16_t brush = GraphicGetBrushStyle(g);
        // Brush styles 0 and -1 mean no fill. A filled double line or curve gets the brush block
        // as a second block in the same record, after its own.
        if (brush != 0 && brush != -1 && prefix_ != 'G' && prefix_ != 'A') return AppendBrushBlock(g);
      }
      return true;
    case kKindDimension:
      return PrepareDimStyleXData(g);
    case kKindText: {
      // A text keeping another program's extended data writes that data
      // (once); otherwise its font record.
      uintptr_t it = 0;
      for (GraphicRecord* c = g ? GraphicFirst(g, &it, 0, -1) : nullptr; c; c = GraphicNext(g, &it, 0, -1))
        if (GraphicGetKind(c) == GRAPHIC_KIND_EED) return true;
      return StartSpecialXData('T', g);
    }
    case kKindPolyline:
      // This comes before the brush test because current_ is another graphic while an auxiliary
      // line is being written, and its brush would end up on the line.
      if (auxiliary_current_) return auxiliary_skip_ ? StartSpecialXData('S', nullptr) : true;
      if (polyline_kind_ >= 2) return true;  // meshes and polyface meshes
      [[fallthrough]];
    case kKindArc:
    case kKindSolid: {
      // A plain polyline arrives here too, through the fallthrough above, so filled runs, arcs and
      // solids share one brush record.
      const int16_t brush = g ? GraphicGetBrushStyle(g) : 0;
      if (brush != 0 && brush != -1) return StartXData('H', g);
      return true;
    }
    default:
      return true;
  }
}

}  // namespace dxf
