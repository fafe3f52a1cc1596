// The Styles collection and its Style objects: item 0 is the default style
// "Normal" (string 31), made when the collection is attached to its
// Drawing object; the members that would make or edit styles answer
// E_NOTIMPL.  The collection points to the Drawing object and each style
// to the collection without a reference; each pointer is cleared when the
// object it names goes, so that an object a client still holds answers as
// one without owner.
#include "styles.h"

#include <new>

#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "ole/bstr.h"
#include "ole/enum_variant.h"
#include "style_template.h"
#include "win/resource.h"

namespace norvax {
namespace {

// Builds a one-item collection and answers a client's calls on it and on its style. Make creates
// the collection and AttachTo fills item 0; get_Item then finds that style by number or name, and
// the style's get__Defaults leads through the Drawing object to the template graphic. Calls that
// need the Drawing object go up the owner pointers and end in E_FAIL once a link is cleared.
// Failures come in two forms: those passed through Report, with a message, and bare codes.
constexpr UINT kNormalStyleString = 31;  // "Normal"

// Each error reported here carries the drawing's class id and IID_NULL, whichever of the two
// interfaces was called.
HRESULT Report(UINT message, HRESULT result) { return ReportError(CLSID_XDrawing, message, IID_NULL, result); }

// The Drawing object with one reference as IDispatch; E_FAIL without one.
HRESULT DrawingAsDispatch(DrawingObject* drawing, IDispatch** out) {
  // *out is left untouched on this path, so the callers set it to null first.
  if (!drawing) return E_FAIL;
  return static_cast<IDrawing*>(drawing)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

}  // namespace

// ---- Styles ------------------------------------------------------------------

TypeInfoHolder& StylesCollection::TypeInfo() {
  static TypeInfoHolder holder{IID_IStyles};
  return holder;
}

StylesCollection::StylesCollection(IUnknown* outer) : ComObject(outer) {
  ModuleLock();
  TypeInfo().AddUse();
}

StylesCollection::~StylesCollection() {
  // ForgetOwner has to come before VariantClear, which may drop the last reference and destroy the
  // style. The two-step cast is valid because AttachTo, the one place that fills items_, stores an
  // IStyle pointer of a StyleObject.
  for (VARIANT& item : items_) {
    // A style a client still holds must not reach this collection again.
    if (item.vt == VT_DISPATCH && item.pdispVal)
      static_cast<StyleObject*>(static_cast<IStyle*>(item.pdispVal))->ForgetOwner();
    VariantClear(&item);
  }
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

HRESULT StylesCollection::Make(DrawingObject* owner, IUnknown** out) {
  *out = nullptr;
  auto* made = new (std::nothrow) StylesCollection(nullptr);
  if (!made) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  HRESULT hr = made->AttachTo(owner);
  if (FAILED(hr)) {
    // The destructor is protected, so a half-made collection goes by dropping its creation
    // reference. Its destructor copes with an item that is still VT_EMPTY.
    static_cast<IStyles*>(made)->Release();
    return hr;
  }
  *out = static_cast<IStyles*>(made);  // the creation's reference
  return S_OK;
}

HRESULT StylesCollection::AttachTo(DrawingObject* owner) {
  owner_ = owner;
  char name[128] = {};
  // On this failure count_ is still 0 and item 0 empty; count_ becomes 1 after the style is in
  // place, so no index can reach an unfilled item.
  if (LoadString(ModuleInstance(), kNormalStyleString, name, sizeof name) <= 0) return E_FAIL;
  auto* style = new (std::nothrow) StyleObject(nullptr, this, name, true);
  if (!style) return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  VariantClear(&items_[0]);
  items_[0].vt = VT_DISPATCH;
  items_[0].pdispVal = static_cast<IStyle*>(style);  // the creation's reference
  count_ = 1;
  return S_OK;
}

void* StylesCollection::FindInterface(REFIID iid) {
  // The cast to a named base matters: the result is a void pointer, and with several bases each
  // interface sits at its own address in the object.
  if (iid == IID_IDispatch || iid == IID_IStyles) return static_cast<IStyles*>(this);
  if (iid == IID_IKeptChild) return static_cast<IKeptChild*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT StylesCollection::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!owner_) return E_FAIL;
  return static_cast<IDrawing*>(owner_)->get_Application(out);
}

HRESULT StylesCollection::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = count_;
  return S_OK;
}

HRESULT StylesCollection::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return DrawingAsDispatch(owner_, out);
}

HRESULT StylesCollection::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  VARIANT v{};
  // Follows a by-reference argument, as script clients pass for variables, and makes a private
  // copy. A copied string has to be freed, hence the VariantClear on the paths below that can hold
  // one.
  HRESULT hr = VariantCopyInd(&v, &index);
  if (FAILED(hr)) return hr;
  // Just these integer types are widened. A VT_UI4 above 2147483647 does not fit VT_I4 and fails
  // in the conversion; a VT_R8 or a missing argument falls through to the type mismatch at the
  // end.
  if (v.vt == VT_I2 || v.vt == VT_UI2 || v.vt == VT_UI4) {
    hr = VariantChangeType(&v, &v, 0, VT_I4);
    if (FAILED(hr)) {
      VariantClear(&v);
      return hr;
    }
  }
  if (v.vt == VT_I4) {
    // Indexes count from 0: with the one style in place, 0 is valid while 1 and -1 give
    // DISP_E_BADINDEX.
    if (v.lVal < 0 || v.lVal >= count_) return Report(kMsgBadIndex, DISP_E_BADINDEX);
    const VARIANT& item = items_[v.lVal];
    if (item.vt != VT_DISPATCH || !item.pdispVal) return E_FAIL;
    return item.pdispVal->QueryInterface(IID_IStyle, reinterpret_cast<void**>(out));
  }
  if (v.vt == VT_BSTR) {
    // A string is compared as a name and not read as a number, so "0" does not mean item 0.
    for (LONG i = 0; i < count_; ++i) {
      const VARIANT& item = items_[i];
      if (item.vt != VT_DISPATCH || !item.pdispVal) continue;
      IStyle* style = nullptr;
      if (FAILED(item.pdispVal->QueryInterface(IID_IStyle, reinterpret_cast<void**>(&style))) || !style) continue;
      BSTR name = nullptr;
      const bool same = SUCCEEDED(style->get_Name(&name)) && SameNameIgnoringCase(name, v.bstrVal);
      SysFreeString(name);
      if (same) {
        VariantClear(&v);
        *out = style;  // the reference of the request
        return S_OK;
      }
      style->Release();
    }
    VariantClear(&v);
    return Report(kMsgNotFound, DISP_E_BADINDEX);
  }
  VariantClear(&v);
  return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
}

HRESULT StylesCollection::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  IEnumVARIANT* made = nullptr;
  if (FAILED(qv::ole::CreateEnumVariant(items_, static_cast<ULONG>(count_), &made)) || !made)
    return Report(kMsgOutOfMemory, E_OUTOFMEMORY);
  HRESULT hr = made->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
  // The client's reference came from QueryInterface; this drops the one from the creation, also
  // when the query failed.
  made->Release();
  return hr;
}

HRESULT StylesCollection::Add(BSTR, VARIANT, VARIANT, IDispatch** out) {
  if (out) *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// ---- Style -------------------------------------------------------------------

TypeInfoHolder& StyleObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IStyle};
  return holder;
}

StyleObject::StyleObject(IUnknown* outer, StylesCollection* owner, const char* name, bool is_default)
    : ComObject(outer), owner_(owner), default_(is_default ? 1 : 0) {
  ModuleLock();
  TypeInfo().AddUse();
  uint32_t capacity = 0;
  // Two pointers come back: name_ is for reading, and name_block_ is the one the destructor hands
  // back to the engine.
  name_ = MODLXStrDup(name, 0, &capacity, &name_block_);
}

StyleObject::~StyleObject() {
  MODLXDisposeEx(name_block_);
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* StyleObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IStyle) return static_cast<IStyle*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

// Asks the collection each time and keeps no copy, so a Drawing object that has gone is seen as
// null at once.
DrawingObject* StyleObject::Drawing() const { return owner_ ? owner_->Owner() : nullptr; }

HRESULT StyleObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!owner_) return E_FAIL;
  return owner_->get_Application(out);
}

HRESULT StyleObject::get_BasedOn(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!default_) return E_FAIL;
  // The default style is based on itself.
  *out = static_cast<IStyle*>(this);
  AddRef();
  return S_OK;
}

HRESULT StyleObject::put_BasedOn(IDispatch*) {
  // The default style refuses with a bare E_FAIL, while any other style reports E_NOTIMPL; Delete
  // answers the same way.
  if (default_) return E_FAIL;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT StyleObject::get_Index(LONG* out) {
  // Tested before the pointer, so a style that is not the default answers E_NOTIMPL even for a
  // null out; get__Defaults keeps the same order.
  if (!default_) {
    if (out) *out = 0;
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  return S_OK;
}

HRESULT StyleObject::get_Name(BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = qv::ole::WideBstrFromAnsi(name_ ? name_ : "");
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT StyleObject::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // The parent is the Drawing object and not the Styles collection that owns the style.
  return DrawingAsDispatch(Drawing(), out);
}

HRESULT StyleObject::get_Properties(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT StyleObject::get__Defaults(LONG* out) {
  if (!default_) {
    if (out) *out = 0;
    return Report(kMsgNotImplemented, E_NOTIMPL);
  }
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* graphic = nullptr;
  // Kind text with regen method 0 selects the "Text Properties" tree, of which the first normal
  // graphic is returned. Without a Drawing object the look-up gets null and gives E_FAIL.
  HRESULT hr = GetStyleTemplate(Drawing(), GRAPHIC_KIND_TEXT, 0, &graphic);
  if (FAILED(hr)) return hr;
  // A pointer need not fit in a LONG, so the graphic travels as a 32-bit handle, which
  // StyleTemplateForAdd turns back with GraphicFromHandle. Zero means that no handle was made.
  const uint32_t handle = HandleFromGraphic(graphic);
  if (!handle) return E_FAIL;
  *out = static_cast<LONG>(handle);
  return S_OK;
}

HRESULT StyleObject::get__TableEntryID(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT StyleObject::AddGraphicProperties(IDispatch*) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT StyleObject::Delete() {
  // The default style cannot be deleted.
  if (default_) return E_FAIL;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT StyleObject::Duplicate(BSTR, IDispatch** out) {
  // Clears the result even though the call fails, so that a client does not release a stale
  // pointer.
  if (out) *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

}  // namespace norvax
