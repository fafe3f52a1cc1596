// The Selection's 108 Graphics members, in type-library order: reading,
// marking and clearing the normal selected children of the drawing's root
// graphic.  The Selection answers 94 of the 108 with E_NOTIMPL.
#include "bounding_box.h"
#include "convert.h"
#include "drawing.h"
#include "graphic_object.h"
#include "graphic_walks.h"
#include "index_argument.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "selection.h"

namespace norvax {
namespace {

constexpr ChildFilter kSelected{4, 0};
constexpr uint32_t kRootFlag = 0x100;

// The enumerator maker of a Selection (its clones are selected-only too).
HRESULT MakeSelectionEnumerator(IUnknown* collection, IEnumVARIANT** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  void* selection = nullptr;
  HRESULT hr = collection->QueryInterface(IID_ISelection, &selection);
  if (FAILED(hr)) return hr;
  IUnknown* made = nullptr;
  hr = static_cast<ISelection*>(selection)->get__NewEnum(&made);
  static_cast<ISelection*>(selection)->Release();
  if (FAILED(hr)) return hr;
  hr = made->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(out));
  made->Release();
  return hr;
}

}  // namespace

HRESULT SelectionObject::Root(GraphicRecord** out) {
  *out = nullptr;
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  DrawingRecord* d = drawing_->Engine();
  *out = d ? DrawingGetRootGraphic(d) : nullptr;
  return *out ? S_OK : Report(kMsgUnexpected, E_UNEXPECTED);
}

// A free graphic is selected and appended to the root; one already on the
// root is only selected.  A graphic under another parent, or a root, is
// refused with E_INVALIDARG (no error information) and left as it is: it
// cannot stand in two child lists, and a root would be appended to itself.
HRESULT SelectionObject::Adopt(GraphicRecord* root, GraphicRecord* graphic) {
  GraphicRecord* parent = GraphicGetParent(graphic);
  if ((prGraphicGetFlags(graphic) & kRootFlag) || graphic == root || (parent && parent != root)) return E_INVALIDARG;
  GraphicSetSelected(graphic, 1);
  if (parent != root) GraphicAdd(root, graphic);
  return S_OK;
}

// ---- 7 to 14 --------------------------------------------------------------------

HRESULT SelectionObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT SelectionObject::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* root = nullptr;
  HRESULT hr = Root(&root);
  if (FAILED(hr)) return hr;
  *out = GraphicCount(root, 0, 4);
  return S_OK;
}

HRESULT SelectionObject::get_Drawing(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  return static_cast<IDrawing*>(drawing_)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT SelectionObject::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  IndexArgument arg;
  HRESULT hr = ReadIndexArgument(index, &arg);
  if (hr == DISP_E_TYPEMISMATCH) return Report(kMsgTypeMismatch, hr);
  if (FAILED(hr)) return hr;
  GraphicRecord* root = nullptr;
  hr = Root(&root);
  if (FAILED(hr)) return hr;
  ApplicationObject* app = app_.Get();
  if (!arg.by_name) {
    GraphicRecord* g = ChildAt(root, kSelected, arg.position);
    if (!g) return Report(kMsgBadIndex, DISP_E_BADINDEX);
    return GetGraphicDispatch(g, out, true, app);
  }
  // By name, exactly (case included), in child order.
  GraphicRecord* g = ChildNamed(root, kSelected, arg.name, true, app);
  if (!g) return Report(kMsgNotFound, DISP_E_BADINDEX);
  return GetGraphicDispatch(g, out, true, app);
}

HRESULT SelectionObject::get_Parent(IDispatch** out) { return get_Drawing(out); }

HRESULT SelectionObject::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  if (!app_.Get()) return Report(kMsgUnexpected, E_UNEXPECTED);
  // The drawing's root and its Graphic object, which the Drawing object
  // keeps.
  if (FAILED(drawing_->GetRootGraphic(nullptr)) || !drawing_->RootGraphicObject()) return E_FAIL;
  IEnumVARIANT* e = nullptr;
  HRESULT hr = CGraphicEnumerator::Create(drawing_->RootGraphicObject(), static_cast<ISelection*>(this),
                                          MakeSelectionEnumerator, true, 0, &e);
  *out = e;
  return hr;
}

HRESULT SelectionObject::Add(VARIANT graphic_type, VARIANT regen_method, VARIANT inherit, VARIANT style, VARIANT,
                             VARIANT, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* root = nullptr;
  HRESULT hr = Root(&root);
  if (FAILED(hr)) return hr;
  ApplicationObject* app = app_.Get();
  GraphicRecord* made = nullptr;
  hr = CreateGraphicForAdd(app, drawing_, graphic_type, regen_method, inherit, style, root, &made);
  if (FAILED(hr)) return hr;
  CGraphicObject* object = nullptr;
  hr = GetGraphicObject(made, &object, true, app);
  if (SUCCEEDED(hr)) {
    hr = static_cast<IGraphic*>(object)->QueryInterface(IID_IGraphic, reinterpret_cast<void**>(out));
    static_cast<IGraphic*>(object)->Release();
  }
  if (FAILED(hr)) {
    // A graphic nobody could reach would only be lost memory.
    GraphicDispose(&made);
    return hr;
  }
  return Adopt(root, made);
}

HRESULT SelectionObject::AddGraphic(IDispatch* graphic, VARIANT, VARIANT) {
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  if (!graphic) return Report(kMsgBadPointer, E_POINTER);
  GraphicRecord* g = nullptr;
  HRESULT hr = GetGraphicHandle(graphic, &g);
  if (FAILED(hr)) return hr;
  GraphicRecord* root = nullptr;
  hr = Root(&root);
  if (FAILED(hr)) return hr;
  return Adopt(root, g);
}

// ---- 15 to 28 -------------------------------------------------------------------

HRESULT SelectionObject::CalcBoundingBox(VARIANT transform, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* root = nullptr;
  HRESULT hr = Root(&root);
  if (FAILED(hr)) return hr;
  return CalcChildrenBoundingBox(root, 4, transform, out);
}

HRESULT SelectionObject::CheckSpelling(VARIANT, VARIANT) {
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  return NotImplemented();
}

HRESULT SelectionObject::Clear(VARIANT cosmetic_only) {
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  ClearTest test;
  if (!DecodeClearTest(cosmetic_only, true, &test)) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  GraphicRecord* root = nullptr;
  HRESULT hr = Root(&root);
  if (FAILED(hr)) return hr;
  DisposeMatchingChildren(drawing_->Engine(), root, test, 0);
  return S_OK;
}

HRESULT SelectionObject::Copy() {
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  return NotImplemented();
}

HRESULT SelectionObject::Cut() {
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  return NotImplemented();
}

HRESULT SelectionObject::Remove(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  HRESULT hr = get_Item(index, out);
  if (FAILED(hr)) return hr;
  GraphicRecord* g = nullptr;
  hr = GetGraphicHandle(*out, &g);
  if (FAILED(hr)) {
    (*out)->Release();
    *out = nullptr;
    return hr;
  }
  GraphicSetSelected(g, 0);
  return S_OK;
}

HRESULT SelectionObject::Select() { return S_OK; }

HRESULT SelectionObject::Unselect() {
  GraphicRecord* root = nullptr;
  HRESULT hr = Root(&root);
  if (FAILED(hr)) return hr;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1)) GraphicSetSelected(g, 0);
  return S_OK;
}

// ---- 29 to 112: nothing is drawn or edited through the Selection -----------------

NORVAX_GRAPHICS_NOT_IMPLEMENTED_CREATION(SelectionObject)
NORVAX_GRAPHICS_NOT_IMPLEMENTED_EDITS(SelectionObject)

// ---- 113, 114 -------------------------------------------------------------------

HRESULT SelectionObject::_FindIndex(LONG graphic, LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!drawing_) return Report(kMsgParentGone, OLE_E_BLANK);
  if (graphic == 0) return E_INVALIDARG;
  GraphicRecord* root = nullptr;
  HRESULT hr = Root(&root);
  if (FAILED(hr)) return hr;
  const int32_t position = ChildPosition(root, kSelected, GraphicFromHandle(static_cast<uint32_t>(graphic)));
  if (position < 0) return Report(kMsgBadIndex, DISP_E_BADINDEX);
  *out = position;
  return S_OK;
}

HRESULT SelectionObject::QuerySet(BSTR, IDispatch** out) { return NotImplementedOut(out); }

}  // namespace norvax
