// The start-up step of the drawing's style collections, and the look-up of
// the template a new graphic takes its attributes from when Graphics.Add
// names a Style: that style of the drawing's Styles collection, whose
// defaults graphic is the template.
#include "style_collections.h"

#include "drawing.h"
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
  if (IsMissing(style)) return GetStyleTemplate(drawing, kind, regen_method, out);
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

void InstallStyleCollections() {
  SetDrawingChildMaker(DrawingChild::kStyles, StylesCollection::Make);
  SetDrawingChildMaker(DrawingChild::kLayers, MakeLayers);
  SetDrawingChildMaker(DrawingChild::kLineStyles, MakeLineStyles);
  SetDrawingChildMaker(DrawingChild::kBrushStyles, MakeBrushStyles);
  SetStyleTemplateSeam(StyleTemplateForAdd);
}

}  // namespace norvax
