// The Drawing object's members over its root graphic: the Graphics
// collection of the root, selecting everything on it, and the relative
// origin the host keeps.
#include "drawing.h"
#include "errors.h"
#include "graphic_object.h"
#include "graphics_collection.h"
#include "modlx40.h"
#include "vertex_object.h"

namespace norvax {

HRESULT DrawingObject::get_Graphics(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  HRESULT hr = GetRootGraphic(nullptr);
  if (FAILED(hr)) return hr;
  return root_object_->get_Graphics(out);
}

HRESULT DrawingObject::SelectAll() {
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  IDispatch* graphics = nullptr;
  HRESULT hr = get_Graphics(&graphics);
  if (FAILED(hr)) return hr;
  hr = static_cast<IGraphics*>(graphics)->Select();
  graphics->Release();
  return hr;
}

HRESULT DrawingObject::get_RelativeOrigin(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  void* host = nullptr;
  HRESULT hr = QueryInterface(IID_IQvDrawing, &host);
  if (FAILED(hr)) return hr;
  VertexRecord* origin = VertexNewFromEx(nullptr);
  if (!origin) {
    static_cast<IHostDrawing*>(host)->Release();
    return E_OUTOFMEMORY;
  }
  hr = static_cast<IHostDrawing*>(host)->RelativeOrigin(origin);
  static_cast<IHostDrawing*>(host)->Release();
  CVertexObject* object = nullptr;
  // The new Vertex object takes charge of the free vertex.
  if (SUCCEEDED(hr)) hr = GetVertexObject(origin, &object, true, app_.Get());
  if (FAILED(hr)) {
    VertexDispose(&origin);
    return hr;
  }
  *out = static_cast<IVertex*>(object);
  return S_OK;
}

}  // namespace norvax
