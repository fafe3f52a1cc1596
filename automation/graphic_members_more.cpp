// The members of IGraphic not built yet: each answers E_NOTIMPL ("Method
// not implemented.") after its pointer check, clearing its out value.  The
// work on the rest of the graphic's members and on its Properties fills
// them in here, member by member.
#include "errors.h"
#include "graphic_object.h"

namespace norvax {

HRESULT CGraphicObject::get_BrushStyle(VARIANT* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_BrushStyle(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_Builtin(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::get_Callbacks(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::get_Cosmetic(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_Cosmetic(NORV_BOOL) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_Deleted(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_Deleted(NORV_BOOL) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_Editable(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_Editable(NORV_BOOL) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_ID(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_ID(LONG) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_Index(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::get_Layer(VARIANT* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_Layer(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_LineStyle(VARIANT* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_LineStyle(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::put_Name(BSTR) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_Properties(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::get_RegenType(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_RegenType(LONG) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_Root(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_Root(NORV_BOOL) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_Style(VARIANT* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_Style(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_Type(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::get_Unbounded(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_Unbounded(NORV_BOOL) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_Visible(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::put_Visible(NORV_BOOL) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_ZOrder(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::ArcSet(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::CheckSpelling(VARIANT, VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::Draw(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::ConvertType(VARIANT, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::Delete() { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::Duplicate(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::GetSubjectLink(VARIANT, VARIANT, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::RegenLock(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::RegenUnlock(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::Select() { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::TextSet(VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::Unselect() { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::Explode(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::LinearCopyAbsolute(double, double, double, LONG, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::LinearCopyRelative(double, double, double, LONG, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::LinearCopyAngle(double, double, LONG, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::RadialCopyAbsolute(double, double, double, double, double, double, LONG, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::RadialCopyAngle(double, double, double, double, LONG, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::ArrayCopyAbsolute(double, double, double, LONG, LONG, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::ArrayCopyRelative(double, double, double, LONG, LONG, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::MirrorCopyLine(double, double, double, double, double, double, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::MirrorCopyAngle(double, double, double, double, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::Scale(double, double, double, double, VARIANT, VARIANT, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::RotateAxis(double, double, double, double, double, double, double, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::RotateAbsolute(double, double, double, double, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::MoveAbsolute(double, double, double, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::MoveRelative(double, double, double, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::Transform(IDispatch*) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::BringToFront() { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::SendToBack() { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT CGraphicObject::get_TypeByValue(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT CGraphicObject::GetDistance(double, double, double, VARIANT*, VARIANT*, double* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = {};
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

}  // namespace norvax
