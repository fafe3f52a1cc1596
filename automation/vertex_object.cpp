// The Vertex object: one engine vertex's automation face, its back-link,
// its flag and coordinate members, and GetVertexObject.
#include "vertex_object.h"

#include <cmath>
#include <new>
#include <unordered_set>

#include "errors.h"
#include "graphic_object.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"

namespace norvax {
namespace {

// Binds an automation object to an engine vertex and lets either be found from the other. Attach
// stores the vertex in the object and the object's link in the vertex; GetVertexObject follows
// that link back, so repeated requests for a vertex share one object while it lives. The flag and
// coordinate members work directly on the engine vertex and report OLE_E_BLANK once the binding is
// gone. A vertex without an owner is disposed of by the object's destructor, while one in a
// graphic is left there. The constants are the flag bits given to GetFlag and PutFlag.
constexpr uint32_t kCalculated = 0x1000;
constexpr uint32_t kEditable = 0x0080;
constexpr uint32_t kLinkable = 0x0040;
constexpr uint32_t kPenDown = 0x0001;
constexpr uint32_t kSelectable = 0x0010;
constexpr uint32_t kSnappable = 0x0020;

// Addresses of the vertex objects alive now. An IWrapperLink does not tell which class is behind
// it, so GetVertexObject casts a link to CVertexObject only after finding it here.
std::unordered_set<const IWrapperLink*>& LiveLinks() {
  static std::unordered_set<const IWrapperLink*> links;
  return links;
}

}  // namespace

bool ApplyFlagOption(uint32_t* word, const VARIANT& option, uint32_t bits, bool invert) {
  if (IsMissing(option)) return true;
  VARIANT v;
  VariantInit(&v);
  // The copy follows a by-reference option to its value and may own a string or an object, hence
  // the VariantClear below.
  if (FAILED(VariantCopyInd(&v, &option))) return false;
  if (v.vt == VT_BOOL) {
    // Any non-zero boolVal is true. With word 0xF3 and bits 0x20, false gives 0xD3; with invert,
    // true does.
    const bool on = (v.boolVal != 0) != invert;
    *word = on ? (*word | bits) : (*word & ~bits);
  }
  VariantClear(&v);
  return true;
}

TypeInfoHolder& CVertexObject::TypeInfo() {
  static TypeInfoHolder holder{IID_IVertex};
  return holder;
}

// The object starts without a vertex; its creator calls Attach next. The set holds the
// IWrapperLink address, the same one Attach stores in the vertex, because the object's other bases
// have other addresses.
CVertexObject::CVertexObject(IUnknown* outer, ApplicationObject* app) : ComObject(outer), app_(app) {
  ModuleLock();
  TypeInfo().AddUse();
  LiveLinks().insert(static_cast<IWrapperLink*>(this));
}

CVertexObject::~CVertexObject() {
  // Attach(nullptr) clears vertex_, so the pointer is kept here. Unbinding comes first so that
  // disposing of the vertex finds no link to a half-destroyed object.
  VertexRecord* v = vertex_;
  Attach(nullptr);
  // A free vertex belongs to its object.
  if (v && !VertexGetOwner(v)) VertexDispose(&v);
  LiveLinks().erase(static_cast<IWrapperLink*>(this));
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* CVertexObject::FindInterface(REFIID iid) {
  if (iid == IID_IDispatch || iid == IID_IVertex) return static_cast<IVertex*>(this);
  if (iid == IID_IWrapperLink) return static_cast<IWrapperLink*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT CVertexObject::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XVertex, message, IID_NULL, result);
}

HRESULT CVertexObject::Notify(int32_t, intptr_t) { return S_OK; }

HRESULT CVertexObject::Attach(void* engine_object) {
  // The old vertex's link is cleared only while it still names this object, so a link since set to
  // another object survives.
  if (vertex_ && VertexGetWrapper(vertex_) == static_cast<IWrapperLink*>(this)) VertexSetWrapper(vertex_, nullptr);
  vertex_ = static_cast<VertexRecord*>(engine_object);
  if (vertex_) VertexSetWrapper(vertex_, static_cast<IWrapperLink*>(this));
  return S_OK;
}

HRESULT GetVertexObject(VertexRecord* vertex, CVertexObject** out, bool create, ApplicationObject* app) {
  if (!out) return ReportError(CLSID_XVertex, kMsgBadPointer, IID_NULL, E_POINTER);
  *out = nullptr;
  if (!vertex) return ReportError(CLSID_XVertex, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  IWrapperLink* link = VertexGetWrapper(vertex);
  // A link that is not in the live set counts as no object; with create, the new object's link
  // replaces it.
  if (link && LiveLinks().count(link)) {
    *out = static_cast<CVertexObject*>(link);
    static_cast<IVertex*>(*out)->AddRef();
    return S_OK;
  }
  if (!create) return ReportError(CLSID_XVertex, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  if (!app) app = GetApplicationObject(true);
  auto* made = new (std::nothrow) CVertexObject(nullptr, app);
  if (!made) return ReportError(CLSID_XVertex, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  // The new object's first reference goes to the caller, so there is no AddRef as in the branch
  // above.
  made->Attach(vertex);
  *out = made;
  return S_OK;
}

HRESULT GetVertexHandle(IUnknown* object, VertexRecord** out) {
  *out = nullptr;
  if (!object) return E_POINTER;
  void* p = nullptr;
  HRESULT hr = object->QueryInterface(IID_IVertex, &p);
  if (FAILED(hr)) return hr;
  LONG handle = 0;
  // Asking for the handle instead of casting lets any implementation of IVertex serve. A
  // CVertexObject that has lost its vertex fails here with OLE_E_BLANK.
  hr = static_cast<IVertex*>(p)->get__Handle(&handle);
  static_cast<IVertex*>(p)->Release();
  if (FAILED(hr)) return hr;
  *out = VertexFromHandle(static_cast<uint32_t>(handle));
  return *out ? S_OK : E_UNEXPECTED;
}

HRESULT CreateVertexInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  ApplicationObject* app = GetApplicationObject(true);
  if (!app) return ReportError(CLSID_XVertex, kMsgUnexpected, IID_NULL, E_UNEXPECTED);
  VertexRecord* v = VertexNewFromEx(nullptr);
  if (!v) return ReportError(CLSID_XVertex, kMsgEngineFailure, IID_NULL, E_FAIL);
  prVertexSetFlags(v, VERTEX_FLAGS_DEFAULT);
  auto* made = new (std::nothrow) CVertexObject(nullptr, app);
  if (!made) {
    // No object owns the vertex yet, so it has to be disposed of here.
    VertexDispose(&v);
    return E_OUTOFMEMORY;
  }
  made->Attach(v);
  // QueryInterface takes the caller's reference and Release drops the creation one. If the
  // interface is refused, Release destroys the object, and its destructor disposes of the
  // ownerless vertex.
  HRESULT hr = made->Inner()->QueryInterface(iid, out);
  made->Inner()->Release();
  return hr;
}

// ---- Members ---------------------------------------------------------------

HRESULT CVertexObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

// True comes back as 0xFF, so callers should test for non-zero and not compare with 1.
HRESULT CVertexObject::GetFlag(uint32_t bit, NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!vertex_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = (VertexGetFlags(vertex_) & bit) ? 0xFF : 0;
  return S_OK;
}

HRESULT CVertexObject::PutFlag(uint32_t bit, NORV_BOOL value) {
  if (!vertex_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // Reading the flags first keeps the other bits: setting 0x0020 on 0x0013 gives 0x0033.
  const uint32_t flags = VertexGetFlags(vertex_);
  prVertexSetFlags(vertex_, value ? (flags | bit) : (flags & ~bit));
  return S_OK;
}

HRESULT CVertexObject::GetCoordinate(int axis, double* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0.0;
  if (!vertex_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = axis == 0 ? VertexGetX(vertex_) : axis == 1 ? VertexGetY(vertex_) : VertexGetZ(vertex_);
  return S_OK;
}

HRESULT CVertexObject::PutCoordinate(int axis, double value) {
  if (!vertex_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // A coordinate that is no number would poison extents and drawing.
  if (!std::isfinite(value)) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  // VertexSet takes the three coordinates together, so the other two are read back: 5 for axis 1
  // on (1, 2, 3) stores (1, 5, 3). The axis indexes p and must be 0 to 2.
  double p[3] = {VertexGetX(vertex_), VertexGetY(vertex_), VertexGetZ(vertex_)};
  p[axis] = value;
  VertexSet(vertex_, p[0], p[1], p[2]);
  return S_OK;
}

HRESULT CVertexObject::get_Calculated(NORV_BOOL* out) { return GetFlag(kCalculated, out); }
HRESULT CVertexObject::put_Calculated(NORV_BOOL value) { return PutFlag(kCalculated, value); }
HRESULT CVertexObject::get_Editable(NORV_BOOL* out) { return GetFlag(kEditable, out); }
HRESULT CVertexObject::put_Editable(NORV_BOOL value) { return PutFlag(kEditable, value); }
HRESULT CVertexObject::get_Linkable(NORV_BOOL* out) { return GetFlag(kLinkable, out); }
HRESULT CVertexObject::put_Linkable(NORV_BOOL value) { return PutFlag(kLinkable, value); }
HRESULT CVertexObject::get_PenDown(NORV_BOOL* out) { return GetFlag(kPenDown, out); }
HRESULT CVertexObject::put_PenDown(NORV_BOOL value) { return PutFlag(kPenDown, value); }
HRESULT CVertexObject::get_Selectable(NORV_BOOL* out) { return GetFlag(kSelectable, out); }
HRESULT CVertexObject::put_Selectable(NORV_BOOL value) { return PutFlag(kSelectable, value); }
HRESULT CVertexObject::get_Snappable(NORV_BOOL* out) { return GetFlag(kSnappable, out); }
HRESULT CVertexObject::put_Snappable(NORV_BOOL value) { return PutFlag(kSnappable, value); }
HRESULT CVertexObject::get_X(double* out) { return GetCoordinate(0, out); }
HRESULT CVertexObject::put_X(double value) { return PutCoordinate(0, value); }
HRESULT CVertexObject::get_Y(double* out) { return GetCoordinate(1, out); }
HRESULT CVertexObject::put_Y(double value) { return PutCoordinate(1, value); }
HRESULT CVertexObject::get_Z(double* out) { return GetCoordinate(2, out); }
HRESULT CVertexObject::put_Z(double value) { return PutCoordinate(2, value); }

HRESULT CVertexObject::get__Handle(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!vertex_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = static_cast<LONG>(HandleFromVertex(vertex_));
  return S_OK;
}

HRESULT CVertexObject::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!vertex_) return Report(kMsgObjectGone, OLE_E_BLANK);
  GraphicRecord* owner = VertexGetOwner(vertex_);
  // A free vertex has no parent, which makes get_Index fail too.
  if (!owner) return Report(kMsgUnexpected, E_UNEXPECTED);
  return GetGraphicDispatch(owner, out, true, app_.Get());
}

// The index is not stored. It is worked out on demand by having the parent's Vertices collection
// look for this vertex's handle, so it follows insertions and removals. It counts from 0.
HRESULT CVertexObject::get_Index(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!vertex_) return Report(kMsgObjectGone, OLE_E_BLANK);
  IDispatch* parent = nullptr;
  HRESULT hr = get_Parent(&parent);
  if (FAILED(hr)) return hr;
  IDispatch* vertices = nullptr;
  // The casts use no QueryInterface, so they rely on get_Parent handing out the IDispatch of an
  // IGraphic.
  hr = static_cast<IGraphic*>(static_cast<::IGraphic*>(parent))->get_Vertices(&vertices);
  parent->Release();
  if (FAILED(hr)) return hr;
  hr = static_cast<IVertices*>(vertices)->_FindIndex(static_cast<LONG>(HandleFromVertex(vertex_)), out);
  vertices->Release();
  return hr;
}

HRESULT CVertexObject::Delete() {
  if (!vertex_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // VertexDispose takes the address of a pointer, so it is given a copy. Clearing vertex_
  // afterwards keeps the destructor from disposing of the vertex again.
  VertexRecord* v = vertex_;
  VertexDispose(&v);  // the engine detaches this object
  vertex_ = nullptr;
  return S_OK;
}

HRESULT CVertexObject::Duplicate(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!vertex_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

}  // namespace norvax
