// The start-up step of the drawing's style collections, and the look-up of
// the template a new graphic takes its attributes from when Graphics.Add
// names a Style: that style of the drawing's Styles collection, whose
// defaults graphic is the template.
#include "style_collections.h"

#include "drawing.h"
#include "enumtbl.h"
#include "graphics_collection.h"
#include "kept_children.h"
#include "convert.h"
#include "modlx/handles.h"
#include "style_template.h"
#include "styles.h"

namespace norvax {
namespace {

HRESULT StyleTemplateForAdd(DrawingObject* drawing, int32_t kind, int32_t regen_method, const VARIANT& style,
                            GraphicRecord** out) {
  *out = nullptr;
  // Without a Style the drawing's default graphic for the kind and method;
  // a kind or method without one makes the graphic without a template.
  if (IsMissing(style)) {
    GetStyleTemplate(drawing, kind, regen_method, out);
    return S_OK;
  }
  if (!drawing) return E_FAIL;
  IDispatch* styles = nullptr;
  HRESULT hr = drawing->get_Styles(&styles);
  if (FAILED(hr)) return hr;
  IDispatch* item = nullptr;
  hr = static_cast<IStyles*>(styles)->get_Item(style, &item);
  styles->Release();
  if (FAILED(hr)) return hr;
  LONG handle = 0;
  hr = static_cast<IStyle*>(item)->get__Defaults(&handle);
  item->Release();
  if (FAILED(hr)) return hr;
  *out = GraphicFromHandle(static_cast<uint32_t>(handle));
  return *out ? S_OK : E_FAIL;
}

}  // namespace

bool DisposeLinkedEntry(TableCollectionLink* collection, uint16_t id,
                        const std::function<void(TableRecord*, uint16_t)>& dispose) {
  TableRecord* table = id ? collection->ResolveTable() : nullptr;
  if (!table) return false;
  dispose(table, id);
  collection->DetachEntry(id, true);
  return true;
}

void InstallStyleCollections() {
  SetDrawingChildMaker(DrawingChild::kStyles, StylesCollection::Make);
  SetDrawingChildMaker(DrawingChild::kLayers, MakeLayers);
  SetDrawingChildMaker(DrawingChild::kLineStyles, MakeLineStyles);
  SetDrawingChildMaker(DrawingChild::kBrushStyles, MakeBrushStyles);
  SetStyleTemplateSeam(StyleTemplateForAdd);
}

}  // namespace norvax
