// The Selection object: its making for a Drawing object, its own two
// members, and IApplication.Selection (the active drawing's).
#include "selection.h"

#include <new>

#include "drawing.h"
#include "errors.h"
#include "module.h"

namespace norvax {

TypeInfoHolder& SelectionObject::TypeInfo() {
  static TypeInfoHolder holder{IID_ISelection};
  return holder;
}

SelectionObject::SelectionObject(IUnknown* outer, DrawingObject* drawing) : ComObject(outer), drawing_(drawing) {
  if (drawing) app_ = AppLink(drawing->App());
  ModuleLock();
  TypeInfo().AddUse();
}

SelectionObject::~SelectionObject() {
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

HRESULT SelectionObject::Make(DrawingObject* owner, IUnknown** out) {
  *out = nullptr;
  auto* made = new (std::nothrow) SelectionObject(nullptr, owner);
  if (!made) return ReportError(CLSID_XDrawing, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  *out = static_cast<ISelection*>(made);
  return S_OK;
}

void* SelectionObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IGraphics || iid == IID_ISelection) return static_cast<ISelection*>(this);
  if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT SelectionObject::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XDrawing, message, IID_NULL, result);
}

HRESULT SelectionObject::PrintOut(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT) {
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT SelectionObject::SaveAs(BSTR, VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

// The active drawing's Selection; the Drawing object got on the way is let
// go again.
HRESULT ApplicationObject::get_Selection(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  IDispatch* active = nullptr;
  HRESULT hr = get_ActiveDrawing(&active);
  if (FAILED(hr)) return hr;
  hr = static_cast<IDrawing*>(active)->get_Selection(out);
  active->Release();
  return hr;
}

}  // namespace norvax
