// The style accessors behind the built-in property ids 1 to 24 (each id's
// getter and setter of the graphic styles, the property interface's style
// seam), and the regen-method properties of style trees (the style trees'
// property seam).
#include <cfloat>
#include <string>

#include "core/graphic.h"
#include "core/graphic_style.h"
#include "core/vertex.h"
#include "modlx/heap.h"
#include "modlx/regen.h"
#include "modlx/graphic_style.h"
#include "modlx/vertex.h"
#include "ole/ole.h"
#include "plugins/property.h"

namespace qv::engine::properties {
namespace {

// Translates between property ids and the graphic style accessors, and resets or fills in
// regen-method properties for style trees. Get picks the VARIANT type for an id and Set reads the
// matching member back, so the two switches have to agree on the type of each id. The method part
// walks the id range a regen method declares and treats the no-value marker as "not set". Callers
// reach both parts through the function tables built at the end.
constexpr int32_t kTextBuffer = 256;

// Clears the whole 8-byte value before a narrower member is written, so no stale bytes remain
// beside it. It has to come before the value is assigned, because it would wipe it.
void Put(VARIANT* v, VARTYPE type) {
  v->llVal = 0;
  v->vt = type;
}

// The brush origin offset of the graphic.
bool Offset(GraphicRecord* g, double* x, double* y) {
  // The getter fills a vertex record, so a temporary one is made for the call and disposed of
  // after its coordinates are read. False means that it could not be created.
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!v) return false;
  GraphicGetBrushOriginOffset(g, v);
  *x = v->x;
  *y = v->y;
  VertexDispose(&v);
  return true;
}

// An allocated string takes precedence over the buffer and is freed here once converted, so the
// caller must not use it afterwards. The returned BSTR belongs to the caller.
BSTR Text(const char* text, char* allocated) {
  BSTR b = qv::ole::AnsiBstr(allocated ? allocated : text);
  if (allocated) MODLXDisposeEx(allocated);
  return b;
}

// Overwrites v without clearing it, so v must not own anything on entry; ReadBuiltIn passes one
// fresh from VariantInit. False means an unknown id, a string that could not be made or a failed
// offset read.
bool Get(GraphicRecord* g, int32_t id, VARIANT* v) {
  switch (id) {
    case PROPERTY_PEN_COLOR: Put(v, VT_UI4); v->ulVal = static_cast<uint32_t>(GraphicGetPenColor(g)); return true;
    case PROPERTY_PEN_WIDTH: Put(v, VT_R8); v->dblVal = GraphicGetPenWidth(g); return true;
    case PROPERTY_PEN_SCALE: Put(v, VT_R8); v->dblVal = GraphicGetPenScale(g); return true;
    // The cast keeps the 16 bits: a style of -1 reads as 65535, and Set's cast to int16_t turns it
    // back into -1.
    case PROPERTY_PEN_STYLE: Put(v, VT_UI2); v->uiVal = static_cast<uint16_t>(GraphicGetPenStyle(g)); return true;
    case PROPERTY_BRUSH_COLOR: Put(v, VT_UI4); v->ulVal = static_cast<uint32_t>(GraphicGetBrushColor(g)); return true;
    case PROPERTY_BRUSH_SCALE: Put(v, VT_R8); v->dblVal = GraphicGetBrushScale(g); return true;
    case PROPERTY_BRUSH_ANGLE: Put(v, VT_R8); v->dblVal = GraphicGetBrushAngle(g); return true;
    case PROPERTY_BRUSH_STYLE: Put(v, VT_UI2); v->uiVal = static_cast<uint16_t>(GraphicGetBrushStyle(g)); return true;
    case PROPERTY_TEXT_STYLE: Put(v, VT_UI2); v->uiVal = static_cast<uint16_t>(GraphicGetTextStyle(g)); return true;
    case PROPERTY_SCALE_SYSTEM: Put(v, VT_UI1); v->bVal = GraphicGetScaleSystem(g); return true;
    case PROPERTY_LAYER: Put(v, VT_UI2); v->uiVal = static_cast<uint16_t>(GraphicGetLayer(g)); return true;
    case PROPERTY_INFO: {
      char buffer[kTextBuffer] = "";
      char* whole = nullptr;
      GraphicGetInfoString(g, buffer, sizeof buffer, &whole);
      Put(v, VT_BSTR);
      v->bstrVal = Text(buffer, whole);
      return v->bstrVal != nullptr;
    }
    case PROPERTY_TEXT_FONT: {
      char buffer[kTextBuffer] = "";
      GraphicGetTextFont(g, buffer, sizeof buffer);
      Put(v, VT_BSTR);
      v->bstrVal = qv::ole::AnsiBstr(buffer);
      return v->bstrVal != nullptr;
    }
    case PROPERTY_TEXT_FORMAT: Put(v, VT_UI2); v->uiVal = static_cast<uint16_t>(GraphicGetTextFormat(g)); return true;
    case PROPERTY_TEXT_SIZE: Put(v, VT_R8); v->dblVal = GraphicGetTextHeight(g); return true;
    // The full 16 bits are returned here; ReadBuiltIn then keeps the low byte for this id, the
    // draw mode, the pen alignment and the hatch origin mode, so 0x0102 is seen as 2.
    case PROPERTY_HATCH_CROSS: Put(v, VT_UI2); v->uiVal = static_cast<uint16_t>(GraphicGetHatchCross(g)); return true;
    case PROPERTY_BRUSH_DRAW_MODE: Put(v, VT_UI2); v->uiVal = static_cast<uint16_t>(GraphicGetBrushWinding(g)); return true;
    case PROPERTY_PEN_ALIGNMENT: Put(v, VT_UI2); v->uiVal = static_cast<uint16_t>(GraphicGetPenAlignment(g)); return true;
    case PROPERTY_STYLE_TREE: Put(v, VT_UI2); v->uiVal = GraphicGetStyleTree(g); return true;
    case PROPERTY_HATCH_ORIGIN_MODE:
      Put(v, VT_UI2);
      v->uiVal = static_cast<uint16_t>(GraphicGetBrushOriginByEntity(g));
      return true;
    case PROPERTY_HATCH_ORIGIN_OFFSET_X:
    case PROPERTY_HATCH_ORIGIN_OFFSET_Y: {
      double x = 0, y = 0;
      if (!Offset(g, &x, &y)) return false;
      Put(v, VT_R8);
      v->dblVal = id == PROPERTY_HATCH_ORIGIN_OFFSET_X ? x : y;
      return true;
    }
    case PROPERTY_TEXT_MODE: Put(v, VT_UI2); v->uiVal = static_cast<uint16_t>(GraphicGetTextMode(g)); return true;
    case PROPERTY_TEXT_OBLIQUITY: Put(v, VT_R8); v->dblVal = GraphicGetTextGlyphSlant(g); return true;
    default: return false;
  }
}

void Set(GraphicRecord* g, int32_t id, const VARIANT* v) {
  switch (id) {
    case PROPERTY_PEN_COLOR: GraphicSetPenColor(g, static_cast<int32_t>(v->ulVal)); break;
    case PROPERTY_PEN_WIDTH: GraphicSetPenWidth(g, v->dblVal); break;
    case PROPERTY_PEN_SCALE: GraphicSetPenScale(g, v->dblVal); break;
    case PROPERTY_PEN_STYLE: GraphicSetPenStyle(g, static_cast<int16_t>(v->uiVal)); break;
    case PROPERTY_BRUSH_COLOR: GraphicSetBrushColor(g, static_cast<int32_t>(v->ulVal)); break;
    case PROPERTY_BRUSH_SCALE: GraphicSetBrushScale(g, v->dblVal); break;
    case PROPERTY_BRUSH_ANGLE: GraphicSetBrushAngle(g, v->dblVal); break;
    case PROPERTY_BRUSH_STYLE: GraphicSetBrushStyle(g, static_cast<int16_t>(v->uiVal)); break;
    case PROPERTY_TEXT_STYLE: GraphicSetTextStyle(g, static_cast<int16_t>(v->uiVal)); break;
    // WriteBuiltIn refuses 3 to 127 before it gets here, so this setter does no range check of its
    // own.
    case PROPERTY_SCALE_SYSTEM: GraphicSetScaleSystem(g, v->bVal); break;
    case PROPERTY_LAYER: GraphicSetLayer(g, static_cast<int16_t>(v->uiVal)); break;
    case PROPERTY_INFO: GraphicSetInfoString(g, qv::ole::AnsiFromBstr(v->bstrVal).c_str()); break;
    case PROPERTY_TEXT_FONT: GraphicSetTextFont(g, qv::ole::AnsiFromBstr(v->bstrVal).c_str()); break;
    case PROPERTY_TEXT_FORMAT: GraphicSetTextFormat(g, static_cast<int16_t>(v->uiVal)); break;
    case PROPERTY_TEXT_SIZE: GraphicSetTextHeight(g, v->dblVal); break;
    case PROPERTY_HATCH_CROSS: GraphicSetHatchCross(g, v->uiVal); break;
    case PROPERTY_BRUSH_DRAW_MODE: GraphicSetBrushWinding(g, v->uiVal); break;
    case PROPERTY_PEN_ALIGNMENT: GraphicSetPenAlignment(g, v->uiVal); break;
    case PROPERTY_STYLE_TREE: GraphicSetStyleTree(g, v->uiVal); break;
    case PROPERTY_HATCH_ORIGIN_MODE: GraphicSetBrushOriginByEntity(g, v->uiVal); break;
    case PROPERTY_HATCH_ORIGIN_OFFSET_X:
    case PROPERTY_HATCH_ORIGIN_OFFSET_Y: {
      // FLT_MAX in the other coordinate keeps it as it is.
      double x = id == PROPERTY_HATCH_ORIGIN_OFFSET_X ? v->dblVal : FLT_MAX;
      double y = id == PROPERTY_HATCH_ORIGIN_OFFSET_Y ? v->dblVal : FLT_MAX;
      // Setting X to 2.5 passes (2.5, FLT_MAX), which leaves Y alone. If the vertex cannot be
      // created, the offset stays unchanged.
      VertexRecord* offset = VertexNewEx(x, y, 0);
      if (!offset) break;
      GraphicSetBrushOriginOffset(g, offset);
      VertexDispose(&offset);
      break;
    }
    case PROPERTY_TEXT_MODE: GraphicSetTextMode(g, static_cast<int16_t>(v->uiVal)); break;
    case PROPERTY_TEXT_OBLIQUITY: GraphicSetTextGlyphSlant(g, v->dblVal); break;
    default: break;
  }
}

// The ids of the graphic's own regen-method properties: base + 1 to
// base + the method's declared count.
template <typename F>
void ForEachMethodProperty(GraphicRecord* g, F&& visit) {
  if (!HasRegenMethod(g)) return;
  AppRecord* app = ApplicationOf(g);
  int32_t base = RegenMethodGetBaseID(app, g->regen_id);
  int32_t count = RegenMethodPropertyCount(app, g->regen_id, g);
  // With a base of 1000 and a count of 3 this visits 1001, 1002 and 1003. A base of 0 or less
  // visits nothing, as does a count of 0.
  for (int32_t id = base + 1; base > 0 && id <= base + count; ++id) visit(app, id);
}

// Sets every one of them to the no-value marker of its type (types
// without marker are left alone).
void ResetMethodProperties(GraphicRecord* g) {
  ForEachMethodProperty(g, [&](AppRecord*, int32_t id) {
    VARTYPE type = GraphicPropertyType(g, id, 0);
    // RawSize is 0 for BSTR and VARIANT among others, so those are skipped; what remains fits the
    // 8-byte buffer.
    if (RawSize(type) == 0) return;
    alignas(8) unsigned char marker[8] = {};
    WriteMarker(type, marker);
    // On a graphic governed by a style tree, WriteMethodProperty keeps a marker as a marker, so
    // the reset holds there too. The call also marks the graphic dirty.
    GraphicSetProperty(g, id, type, marker);
  });
}

// Copies from the source those whose value on the graphic is the marker.
void CopyUnsetMethodProperties(GraphicRecord* g, GraphicRecord* source) {
  ForEachMethodProperty(g, [&](AppRecord* app, int32_t id) {
    VARTYPE type = GraphicPropertyType(g, id, 0);
    if (RawSize(type) == 0) return;
    alignas(8) unsigned char own[8] = {}, copy[8] = {};
    // Starting from the marker means that a read which writes nothing counts as unset.
    WriteMarker(type, own);
    // Asks the regen method directly. GraphicGetPropertyEx would replace a marker with the style
    // tree template's value, and an unset property would then look set.
    RegenMethodGetPropertyEx(app, g->regen_id, g, id, 0, type, own);
    if (!IsMarker(type, own)) return;
    WriteMarker(type, copy);
    // The id comes from the range of the graphic's method but is read with the source's own
    // method. If nothing is written, the copy is still the marker and the property stays unset.
    RegenMethodGetPropertyEx(app, source->regen_id, source, id, 0, type, copy);
    // If a style tree template governs the graphic, WriteMethodProperty stores the copied value
    // when it equals the template's and the marker otherwise.
    GraphicSetProperty(g, id, type, copy);
  });
}

}  // namespace

void InstallStyleTreePropertySeams() {
  StyleTreePropertySeams s;
  s.reset = &ResetMethodProperties;
  s.copy_unset = &CopyUnsetMethodProperties;
  SetStyleTreePropertySeams(s);
}

StyleSeams AccessorStyleSeams() {
  StyleSeams s;
  s.get = &Get;
  s.set = &Set;
  // MethodTemplate uses this entry to find the governing tree, and takes 0 to mean that there is
  // none.
  s.style_tree = [](GraphicRecord* g) { return GraphicGetStyleTree(g); };
  return s;
}

}  // namespace qv::engine::properties
