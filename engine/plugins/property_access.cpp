// Reading and writing graphic properties: user ids and property-set
// holders go to the user property sets, ids 1 to 30 to the style accessors
// and the graphic record, every other id to the graphic's regen method.
#include <cstring>
#include <string>

#include "core/graphic.h"
#include "modlx/brushstyle.h"
#include "modlx/drawing.h"
#include "modlx/layer.h"
#include "modlx/linestyle.h"
#include "modlx/regen.h"
#include "modlx/table.h"
#include "ole/ole.h"
#include "plugins/property.h"

namespace qv::engine::properties {
namespace {

constexpr size_t kNameBuffer = 256;

bool IsTextProperty(int32_t id) {
  switch (id) {
    case PROPERTY_TEXT_STYLE:
    case PROPERTY_TEXT_FONT:
    case PROPERTY_TEXT_FORMAT:
    case PROPERTY_TEXT_SIZE:
    case PROPERTY_TEXT_MODE:
    case PROPERTY_TEXT_OBLIQUITY:
      return true;
    default:
      return false;
  }
}

// Text graphics, and vertex graphics with a regen method, have text
// attributes.
bool HasText(GraphicRecord* g) {
  return g->kind == GRAPHIC_KIND_TEXT || (g->kind == GRAPHIC_KIND_VERTEX && HasRegenMethod(g));
}

// The names of the entries behind PenStyle, BrushStyle, Layer and
// StyleTree; the id-0 name of each is the one that reads back as 0.
bool NamesEntries(int32_t id) {
  return id == PROPERTY_PEN_STYLE || id == PROPERTY_BRUSH_STYLE || id == PROPERTY_LAYER ||
         id == PROPERTY_STYLE_TREE;
}
const char* ZeroName(int32_t id) {
  return id == PROPERTY_BRUSH_STYLE || id == PROPERTY_STYLE_TREE ? "None" : "UNDEFINED";
}

std::string EntryName(GraphicRecord* g, int32_t property, uint16_t entry) {
  DrawingRecord* d = GraphicGetDrawing(g);
  char name[kNameBuffer] = "";
  switch (property) {
    case PROPERTY_PEN_STYLE:
      LineStyleGetName(d ? LineStyleGetHandle(d) : nullptr, static_cast<int16_t>(entry), name, sizeof name);
      break;
    case PROPERTY_BRUSH_STYLE:
      BrushStyleGetName(d ? BrushStyleGetHandle(d) : nullptr, static_cast<int16_t>(entry), name, sizeof name);
      break;
    case PROPERTY_LAYER:
      LayerGetName(d, entry, name, sizeof name);
      break;
    default:
      if (entry == 0) return ZeroName(property);
      if (TableRecord* trees = d ? DrawingGetPropertyTrees(d) : nullptr)
        TableEntryGetName(trees, entry, name, sizeof name);
      break;
  }
  return name;
}

// The entry id of a name in the graphic's drawing; false for a name the
// drawing lacks (or a graphic without drawing).
bool EntryId(GraphicRecord* g, int32_t property, const std::string& name, uint16_t* entry) {
  DrawingRecord* d = GraphicGetDrawing(g);
  if (!d) return false;
  int32_t found = 0;
  switch (property) {
    case PROPERTY_PEN_STYLE: found = LineStyleGetID(LineStyleGetHandle(d), name.c_str()); break;
    case PROPERTY_BRUSH_STYLE: found = BrushStyleGetID(BrushStyleGetHandle(d), name.c_str()); break;
    case PROPERTY_LAYER: found = LayerGetID(d, name.c_str()); break;
    default: found = PropertyTreeGetID(d, name.c_str()); break;
  }
  if (found == 0 && name != ZeroName(property)) return false;
  *entry = static_cast<uint16_t>(found);
  return true;
}

void SetI4(VARIANT* v, int32_t value) {
  v->vt = VT_I4;
  v->lVal = value;
}
void SetI2(VARIANT* v, int16_t value) {
  v->vt = VT_I2;
  v->iVal = value;
}

// A zero of the row's value type, the answer of text properties on
// graphics without text.
void SetZero(VARIANT* v, VARTYPE type) {
  v->llVal = 0;
  v->vt = type;
  if (type == VT_BSTR) v->bstrVal = qv::ole::AnsiBstr("");
}

// The template of the style tree governing the graphic that carries the
// graphic's regen method: the first child (any flags) of the tree's group,
// other than the excluded graphic.
GraphicRecord* MethodTemplate(GraphicRecord* g, GraphicRecord* exclude) {
  uint16_t tree = Styles().style_tree ? Styles().style_tree(g) : 0;
  if (tree == 0) return nullptr;
  DrawingRecord* d = GraphicGetDrawing(g);
  TableRecord* trees = d ? DrawingGetPropertyTrees(d) : nullptr;
  auto* group = trees ? reinterpret_cast<GraphicRecord*>(TableEntryGetData(trees, tree)) : nullptr;
  if (!group) return nullptr;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(group, &it, 0, -1); c; c = GraphicNext(group, &it, 0, -1))
    if (c != exclude && c->regen_id == g->regen_id) return c;
  return nullptr;
}

// The value of a built-in property as a VARIANT of its row's type (or,
// as text, the entry's name); false when it cannot be read.
bool ReadBuiltIn(GraphicRecord* g, const BuiltIn& row, bool as_text, VARIANT* v) {
  switch (row.id) {
    case PROPERTY_DATABASE_ID: SetI4(v, GraphicGetID(g)); return true;
    case PROPERTY_KIND: SetI4(v, g->kind); return true;
    case PROPERTY_CLOSED: SetI2(v, static_cast<int16_t>(g->text_flags & 1)); return true;
    case PROPERTY_SELECTED: SetI2(v, static_cast<int16_t>(GraphicGetSelected(g))); return true;
    case PROPERTY_LIMIT_VERTICES: SetI2(v, HasFlag(g, GRAPHIC_KIND_FLAG) ? 1 : 0); return true;
    case PROPERTY_REGEN_METHOD:
      if (as_text) {
        char name[kNameBuffer] = "";
        RegenMethodName(ApplicationOf(g), g->regen_id, name, sizeof name);
        v->vt = VT_BSTR;
        v->bstrVal = qv::ole::AnsiBstr(name);
        return v->bstrVal != nullptr;
      }
      SetI4(v, g->regen_id);
      return true;
    default:
      break;
  }
  if (IsTextProperty(row.id) && !HasText(g)) {
    SetZero(v, row.type);
    return row.type != VT_BSTR || v->bstrVal;
  }
  if (!Styles().get || !Styles().get(g, row.id, v)) return false;
  switch (row.id) {
    case PROPERTY_HATCH_CROSS:
    case PROPERTY_BRUSH_DRAW_MODE:
    case PROPERTY_PEN_ALIGNMENT:
    case PROPERTY_HATCH_ORIGIN_MODE:
      if (v->vt == VT_UI2) v->uiVal &= 0xFF;
      break;
    default:
      break;
  }
  if (as_text && NamesEntries(row.id) && v->vt == VT_UI2) {
    BSTR name = qv::ole::AnsiBstr(EntryName(g, row.id, v->uiVal).c_str());
    if (!name) return false;
    v->vt = VT_BSTR;
    v->bstrVal = name;
  }
  return true;
}

// Takes a text value: a BSTR, or a VARIANT holding one.
bool TextValue(VARTYPE type, const void* value, std::string* text) {
  if (type == VT_BSTR) {
    BSTR b;
    std::memcpy(&b, value, sizeof b);
    *text = qv::ole::AnsiFromBstr(b);
    return true;
  }
  if (type == VT_VARIANT) {
    const auto* v = static_cast<const VARIANT*>(value);
    if (v->vt != VT_BSTR) return false;
    *text = qv::ole::AnsiFromBstr(v->bstrVal);
    return true;
  }
  return false;
}

// Writes a built-in property; false fails the call.
bool WriteBuiltIn(GraphicRecord* g, const BuiltIn& row, VARTYPE type, const void* value) {
  std::string name;
  if (row.alternative == VT_BSTR && TextValue(type, value, &name)) {
    if (!NamesEntries(row.id)) return true;  // RegenMethod: accepted, nothing changes
    uint16_t entry = 0;
    if (!EntryId(g, row.id, name, &entry)) return true;  // a name the drawing lacks
    VARIANT v;
    v.llVal = 0;
    v.vt = VT_UI2;
    v.uiVal = entry;
    if (Styles().set) Styles().set(g, row.id, &v);
    return true;
  }
  VARIANT v;
  VariantInit(&v);
  v.vt = row.type;
  if (!GraphicSetPropertyConvertType(type, value, &v)) return false;
  bool ok = true;
  switch (row.id) {
    case PROPERTY_KIND:
    case PROPERTY_CLOSED:
    case PROPERTY_REGEN_METHOD:
      break;  // accepted, nothing changes
    case PROPERTY_SELECTED:
      GraphicSetSelected(g, v.iVal);
      break;
    case PROPERTY_LIMIT_VERTICES:
      if (v.iVal)
        g->header.flags |= GRAPHIC_KIND_FLAG;
      else
        g->header.flags &= ~static_cast<uint32_t>(GRAPHIC_KIND_FLAG);
      break;
    case PROPERTY_SCALE_SYSTEM:
      // 0 to 2 are the scale systems; 128 and above, the marker 0xFF
      // among them, are stored as well.
      if (v.bVal >= 3 && v.bVal <= 127) {
        ok = false;
        break;
      }
      if (Styles().set) Styles().set(g, row.id, &v);
      break;
    default:
      if (IsTextProperty(row.id) && !HasText(g)) break;
      if (Styles().set) Styles().set(g, row.id, &v);
      break;
  }
  VariantClear(&v);
  return ok;
}

// Writes a regen-method property.  On a governed graphic a value other
// than its template's is replaced by the marker in the caller's buffer.
int32_t WriteMethodProperty(GraphicRecord* g, int32_t id, VARTYPE type, void* value) {
  if (!HasRegenMethod(g)) return 0;
  AppRecord* app = ApplicationOf(g);
  if (type != VT_VARIANT) {
    if (GraphicRecord* tmpl = MethodTemplate(g, g)) {
      alignas(8) unsigned char held[sizeof(VARIANT)] = {};
      WriteMarker(type, held);
      RegenMethodGetPropertyEx(app, g->regen_id, tmpl, id, type == VT_UI2 ? 0 : 1, type, held);
      if (IsMarker(type, value) || !RawEqual(type, value, held)) WriteMarker(type, value);
      if (type == VT_BSTR) {
        BSTR b;
        std::memcpy(&b, held, sizeof b);
        SysFreeString(b);
      }
    }
  }
  RegenMethodSetProperty(app, g->regen_id, g, id, type, value);
  return 1;
}

}  // namespace
}  // namespace qv::engine::properties

using namespace qv::engine;
using namespace qv::engine::properties;

MODLX_API int32_t MODLX_CALL GraphicGetPropertyEx(GraphicRecord* graphic, int32_t id, int32_t as_text,
                                                  VARTYPE wanted, void* value) {
  if (!value) return 0;
  VARIANT v;
  VariantInit(&v);
  if (GoesToUserSets(graphic, id)) {
    const UserPropertySeams& users = UserProperties();
    if (!graphic || !users.get_value || !users.get_value(graphic, id, &v)) return 0;
  } else if (const BuiltIn* row = Row(id)) {
    if (!graphic || !ReadBuiltIn(graphic, *row, as_text != 0, &v)) {
      VariantClear(&v);
      return 0;
    }
  } else {
    if (!HasRegenMethod(graphic)) return 0;
    AppRecord* app = ApplicationOf(graphic);
    int32_t answer = RegenMethodGetPropertyEx(app, graphic->regen_id, graphic, id, as_text, wanted, value);
    if (IsMarker(wanted, value)) {
      if (GraphicRecord* tmpl = MethodTemplate(graphic, nullptr))
        answer = RegenMethodGetPropertyEx(app, graphic->regen_id, tmpl, id, as_text, wanted, value);
    }
    return answer;
  }
  int32_t ok = GraphicGetPropertyConvertType(&v, wanted, value);
  VariantClear(&v);
  return ok;
}

MODLX_API int32_t MODLX_CALL GraphicSetProperty(GraphicRecord* graphic, int32_t id, VARTYPE type, void* value) {
  if (GraphicIsReadOnlyProperty(graphic, id)) return 1;
  if (!graphic || !value) return 0;
  if (GoesToUserSets(graphic, id)) {
    const UserPropertySeams& users = UserProperties();
    VARTYPE own = users.type ? users.type(graphic, id) : VARTYPE{VT_EMPTY};
    if (own == VT_EMPTY || !users.set_value) return 0;
    // A set's vector is written from an array of its element type.
    if (own & VT_VECTOR) own = static_cast<VARTYPE>((own & ~VT_VECTOR) | VT_ARRAY);
    VARIANT v;
    VariantInit(&v);
    v.vt = own;
    if (!GraphicSetPropertyConvertType(type, value, &v)) return 0;
    bool ok = users.set_value(graphic, id, &v);
    VariantClear(&v);
    if (!ok) return 0;
  } else if (const BuiltIn* row = Row(id)) {
    if (!WriteBuiltIn(graphic, *row, type, value)) return 0;
  } else if (!WriteMethodProperty(graphic, id, type, value)) {
    return 0;
  }
  GraphicSetDirty(graphic, 1);
  return 1;
}
