// The members of IGraphic that the drawing road uses: the application, the
// graphic's handle, name, parent, drawing, children, vertices, the closed
// bit, closing through the command library and the bounding box.
#include "bounding_box.h"
#include "drawing.h"
#include "errors.h"
#include "graphic_object.h"
#include "graphics_collection.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "ole/bstr.h"
#include "vertex_object.h"

namespace norvax {
namespace {

constexpr int32_t kNameBufferSize = 500;  // at most 499 characters

}  // namespace

// This member does not ask Live, so it still answers after the graphic is gone. It fails only when
// app_ no longer gives an application. QueryInterface adds the reference that the caller releases.
HRESULT CGraphicObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT CGraphicObject::get__Handle(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  *out = static_cast<LONG>(HandleFromGraphic(g));
  return S_OK;
}

HRESULT CGraphicObject::get_Name(BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  char buffer[kNameBufferSize] = {};
  GraphicGetInfoString(g, buffer, kNameBufferSize, nullptr);
  // The last byte is forced to zero, so a name that fills all 500 bytes is cut to 499 characters
  // and the conversion below stops inside the buffer.
  buffer[kNameBufferSize - 1] = 0;
  *out = qv::ole::WideBstrFromAnsi(buffer);
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT CGraphicObject::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // With a null argument Live serves as a check alone, since the record itself is not needed here.
  HRESULT hr = Live(nullptr);
  if (FAILED(hr)) return hr;
  return GetParentObject(out);
}

HRESULT CGraphicObject::get_Drawing(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  HRESULT hr = Live(nullptr);
  if (FAILED(hr)) return hr;
  DrawingRecord* d = DrawingOf();
  // A graphic that belongs to no drawing is not an error: the caller gets S_OK and a null object.
  if (!d) return S_OK;
  DrawingObject* drawing = nullptr;
  hr = DrawingObjectFromHandle(d, &drawing, true, app_.Get());
  if (FAILED(hr)) return hr;
  *out = static_cast<IDrawing*>(drawing);
  return S_OK;
}

HRESULT CGraphicObject::get_Graphics(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  HRESULT hr = Live(nullptr);
  if (FAILED(hr)) return hr;
  auto* collection = Children();
  if (!collection) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  // The pointer from Children() is handed out only after a reference is added for the caller.
  // Without it, the caller's Release would take away a reference it never had.
  static_cast<IGraphics*>(collection)->AddRef();
  *out = static_cast<IGraphics*>(collection);
  return S_OK;
}

HRESULT CGraphicObject::get_Vertices(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  HRESULT hr = Live(nullptr);
  if (FAILED(hr)) return hr;
  auto* collection = VertexCollection();
  if (!collection) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  static_cast<IVertices*>(collection)->AddRef();
  *out = static_cast<IVertices*>(collection);
  return S_OK;
}

HRESULT CGraphicObject::get_Nodes(IDispatch** out) { return get_Vertices(out); }

// A closed graphic reads as 0xFF, not as the VARIANT_TRUE of COM. put_Closed takes any nonzero
// value as closed, so a value read here can be written back unchanged.
HRESULT CGraphicObject::get_Closed(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  *out = GraphicGetClosed(g) ? 0xFF : 0;
  return S_OK;
}

HRESULT CGraphicObject::put_Closed(NORV_BOOL value) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  GraphicSetClosed(g, value ? 1 : 0);
  return S_OK;
}

HRESULT CGraphicObject::CalcBoundingBox(VARIANT transform, IDispatch** out) {
  GraphicRecord* g = nullptr;
  HRESULT hr = Live(&g);
  if (FAILED(hr)) return hr;
  return BoundingBoxFromGraphic(g, transform, out, 1);
}

HRESULT CGraphicObject::Close() {
  // Resolve gives the record or null, so a graphic that is gone answers E_UNEXPECTED here instead
  // of the code Live would return.
  GraphicRecord* g = Resolve();
  if (!g) return Report(kMsgUnexpected, E_UNEXPECTED);
  GraphicRecord* parent = GraphicGetParent(g);
  // The close command gets the parent through its context, so a root or a graphic without a parent
  // is refused before the command library is called.
  if ((prGraphicGetFlags(g) & GRAPHIC_ROOT) || !parent) return Report(kMsgUnexpected, E_UNEXPECTED);
  DwgContext context{};
  context.parent = parent;
  ApiErrorRecord record{};
  HRESULT hr = CurrentDrawingCommands().graphic_close(&context, g, &record);
  // The error text is released whether the command succeeded or not. Only the HRESULT reaches the
  // caller.
  ReleaseCommandErrorText(&record);
  return hr;
}

}  // namespace norvax
