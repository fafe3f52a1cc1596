// The Graphics collection's own members (items by position and name, count,
// parent, enumeration, Add, AddGraphic, removal, clearing, selection, the
// bounding box) and the graphic enumerator, with Add's creation core.
#include "graphics_collection.h"

#include <cwctype>
#include <new>

#include "bounding_box.h"
#include "convert.h"
#include "drawing.h"
#include "errors.h"
#include "graphic_object.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "modlx/undo.h"
#include "ole/bstr.h"
#include "query_library.h"

namespace norvax {
namespace {

// These masks filter the child walks. Indexing, counting and searching in the collection all use
// kNormal, so they agree on which children exist; the value 5 in Clear is kNormal and kSelected
// together.
constexpr int32_t kNormal = 1;
constexpr int32_t kSelected = 4;
constexpr int32_t kAnyChild = -1;

// Sets *it so that GraphicNext goes on after `child`, a child of `parent`;
// false when the child is not (or no longer) in the parent's ring.
bool IteratorAfter(GraphicRecord* parent, GraphicRecord* child, uintptr_t* it) {
  // The parent test comes before the iterator is touched, so a null child, or one since moved to
  // another parent, is refused without walking the ring.
  if (!child || GraphicGetParent(child) != parent) return false;
  // Both walks here use kAnyChild, so a child whose flags no longer pass the caller's mask can
  // still mark the place. GraphicFirst also prepares the iterator, which already stands after the
  // first child when that is the one wanted.
  GraphicRecord* first = GraphicFirst(parent, it, 0, kAnyChild);
  if (first == child) return true;
  *it = reinterpret_cast<uintptr_t>(child);
  // The iterator word holds the graphic that GraphicNext hands out next. Calling it once returns
  // the child itself and leaves the iterator just past it.
  return GraphicNext(parent, it, 0, kAnyChild) == child;
}

// The drawing's default graphic for a kind: the first graphic of the
// matching defaults tree ("Text Properties" for texts), or none.
HRESULT DefaultStyleTemplate(DrawingObject* drawing, int32_t kind, int32_t regen_method, const VARIANT& style,
                             GraphicRecord** out) {
  *out = nullptr;
  if (!IsMissing(style)) return ReportError(CLSID_XGraphic, kMsgNotImplemented, IID_NULL, E_NOTIMPL);
  // Only a text with regen method 0 has a default here. Any other combination answers S_OK with a
  // null template, so callers must accept success without a graphic.
  if (kind == GRAPHIC_KIND_TEXT && regen_method == 0 && drawing && drawing->Engine()) {
    if (GraphicRecord* tree = DrawingGetDefaultsTree(drawing->Engine(), "Text Properties", 0, 0)) {
      uintptr_t it = 0;
      *out = GraphicFirst(tree, &it, 0, kNormal);
    }
  }
  return S_OK;
}

// Returned by reference so that SetStyleTemplateSeam can assign through it. The function-local
// static is set up on first use, whatever the order of static initialisation.
StyleTemplateSeam& StyleSeam() {
  static StyleTemplateSeam seam = &DefaultStyleTemplate;
  return seam;
}

// An integer VARIANT (16 or 32 bits, signed or not) as a 32-bit value;
// S_FALSE for another type; a failed change answers its code.
HRESULT IntegerOf(const VARIANT& v, int32_t* out) {
  // S_FALSE passes FAILED, so callers have to test for S_OK before using the value; *out is left
  // untouched in that case.
  if (v.vt != VT_I2 && v.vt != VT_I4 && v.vt != VT_UI2 && v.vt != VT_UI4) return S_FALSE;
  VARIANT w;
  VariantInit(&w);
  // The change is range-checked: a VT_UI4 of 3000000000 does not fit VT_I4 and comes back as an
  // overflow error instead of a negative number. The integer types own no memory, so neither
  // variant needs clearing.
  HRESULT hr = VariantChangeType(&w, &v, 0, VT_I4);
  if (FAILED(hr)) return hr;
  *out = w.lVal;
  return S_OK;
}

// The value of a property read by name through IDispatch.
HRESULT ReadLongProperty(IUnknown* object, const char16_t* name, int32_t* out) {
  // Each step runs only if the one before succeeded, and all paths after QueryInterface fall
  // through to the single clean-up at the end. *out is written only on success.
  void* p = nullptr;
  HRESULT hr = object->QueryInterface(IID_IDispatch, &p);
  if (FAILED(hr)) return hr;
  auto* d = static_cast<IDispatch*>(p);
  // GetIDsOfNames takes non-const strings, so the name is copied into a writable buffer.
  std::u16string n(name);
  LPOLESTR names[] = {n.data()};
  DISPID id = 0;
  hr = d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  VARIANT result;
  // Initialised before the call, because VariantClear below runs even when the name look-up failed
  // and Invoke never filled the result.
  VariantInit(&result);
  DISPPARAMS none{};
  if (SUCCEEDED(hr)) hr = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
  // Changing the variant in place also frees what the property returned, such as a string, once it
  // has been converted.
  if (SUCCEEDED(hr)) hr = VariantChangeType(&result, &result, 0, VT_I4);
  if (SUCCEEDED(hr)) *out = result.lVal;
  VariantClear(&result);
  d->Release();
  return hr;
}

}  // namespace

// A null seam puts the default back. The returned value lets a caller restore the earlier seam
// afterwards.
StyleTemplateSeam SetStyleTemplateSeam(StyleTemplateSeam seam) {
  StyleTemplateSeam old = StyleSeam();
  StyleSeam() = seam ? seam : &DefaultStyleTemplate;
  return old;
}

// Decodes the arguments in order, each through the one scratch variant, which is cleared before
// reuse. The graphic made is free: it has no parent yet, and the caller has to link it in or
// dispose of it.
HRESULT CreateGraphicForAdd(ApplicationObject* app, DrawingObject* drawing, const VARIANT& graphic_type,
                            const VARIANT& regen_method, const VARIANT& inherit, const VARIANT& style,
                            GraphicRecord* inherit_template, GraphicRecord** out) {
  *out = nullptr;
  int32_t kind = GRAPHIC_KIND_VERTEX;
  int32_t method = 0;
  bool inherits = false;
  VARIANT v;
  VariantInit(&v);
  if (!IsMissing(graphic_type)) {
    // VariantCopyInd follows VT_BYREF, so a variable passed by reference is judged by the type of
    // its content.
    HRESULT hr = VariantCopyInd(&v, &graphic_type);
    if (FAILED(hr)) return hr;
    int32_t value = 0;
    hr = IntegerOf(v, &value);
    if (FAILED(hr)) return hr;
    if (hr == S_OK) {
      // Only the low byte counts: 267 (0x10B) gives kind 11, and -1 gives 255.
      kind = value & 0xFF;
    } else if (v.vt != VT_BSTR) {
      VariantClear(&v);
      return ReportError(CLSID_XGraphic, kMsgTypeMismatch, IID_NULL, DISP_E_TYPEMISMATCH);
    }
    VariantClear(&v);
  }
  if (!IsMissing(regen_method)) {
    HRESULT hr = VariantCopyInd(&v, &regen_method);
    if (FAILED(hr)) return hr;
    int32_t value = 0;
    hr = IntegerOf(v, &value);
    if (FAILED(hr)) return hr;
    if (hr == S_OK) {
      // The id is cut to 16 bits, so 65537 becomes method 1 and -1 becomes 65535.
      method = value & 0xFFFF;
    } else if (v.vt == VT_BSTR) {
      const std::string name = qv::ole::AnsiFromWideBstr(v.bstrVal);
      // A name that resolves to a negative id, or that cannot be looked up because there is no
      // engine, falls back to method 0 instead of failing the call.
      method = app && app->Engine() ? RegenMethodFromName(app->Engine(), name.c_str()) : 0;
      if (method < 0) method = 0;
    } else if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) {
      hr = ReadLongProperty(v.punkVal, u"_TableEntryID", &value);
      if (FAILED(hr)) {
        VariantClear(&v);
        return hr;
      }
      method = value & 0xFFFF;
    } else {
      VariantClear(&v);
      return ReportError(CLSID_XGraphic, kMsgTypeMismatch, IID_NULL, DISP_E_TYPEMISMATCH);
    }
    VariantClear(&v);
  }
  if (!IsMissing(inherit) && SUCCEEDED(VariantCopyInd(&v, &inherit))) {
    // Only a true VT_BOOL turns inheritance on. An integer 1, or a variant that cannot be copied,
    // counts as false and raises no error.
    inherits = v.vt == VT_BOOL && v.boolVal != 0;
    VariantClear(&v);
  }
  GraphicRecord* template_graphic = inherit_template;
  // The seam writes straight over inherit_template, and the default seam may leave null there. The
  // caller's template therefore survives only when inheriting or when there is no drawing; when
  // inheriting, the style is not looked at.
  if (!inherits && drawing) {
    HRESULT hr = StyleSeam()(drawing, kind, method, style, &template_graphic);
    if (FAILED(hr)) return hr;
  }
  *out = RegenMethodNewGraphic(app ? app->Engine() : nullptr, method, kind, template_graphic, inherits ? 1 : 0);
  return *out ? S_OK : ReportError(CLSID_XGraphic, kMsgEngineFailure, IID_NULL, E_FAIL);
}

// ---- The collection -----------------------------------------------------------

TypeInfoHolder& CGraphicsCollection::TypeInfo() {
  static TypeInfoHolder holder{IID_IGraphics};
  return holder;
}

CGraphicsCollection::CGraphicsCollection(IUnknown* outer, CGraphicObject* owner, ApplicationObject* app)
    : ComObject(outer), owner_(owner), app_(app) {
  // The module lock and the type information's use count last as long as the object; the
  // destructor gives both back in reverse order.
  ModuleLock();
  TypeInfo().AddUse();
}

CGraphicsCollection::~CGraphicsCollection() {
  TypeInfo().ReleaseUse();
  ModuleUnlock();
}

void* CGraphicsCollection::FindInterface(REFIID iid) {
  // Both identifiers get the IGraphics pointer, since the dual interface is itself an IDispatch.
  if (iid == IID_IDispatch || iid == IID_IGraphics) return static_cast<IGraphics*>(this);
  if (iid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
  return nullptr;
}

HRESULT CGraphicsCollection::Report(UINT message, HRESULT result) {
  return ReportError(CLSID_XGraphic, message, IID_NULL, result);
}

// The members that need engine data start here. It fails both after ForgetOwner has cleared the
// owner and when the owner object no longer resolves to a graphic, so callers can use owner_
// without a check once it succeeds.
HRESULT CGraphicsCollection::OwnerGraphic(GraphicRecord** out) {
  *out = owner_ ? owner_->Resolve() : nullptr;
  return *out ? S_OK : Report(kMsgUnexpected, E_UNEXPECTED);
}

HRESULT CGraphicsCollection::BuildCommandContext(DwgContext* context) {
  *context = DwgContext{};
  GraphicRecord* g = owner_ ? owner_->Resolve() : nullptr;
  if (!g) return E_UNEXPECTED;
  context->parent = g;
  context->drawing = GraphicGetDrawing(g);
  return S_OK;
}

// Static and with the Maker signature, so the enumerator can keep it and call it again in Clone.
// The pointer must be the collection's IGraphics one; another base, such as ISupportErrorInfo,
// lies at a different address and the cast would go astray.
HRESULT CGraphicsCollection::MakeEnumerator(IUnknown* collection, IEnumVARIANT** out) {
  if (!out) return ReportError(CLSID_XGraphic, kMsgBadPointer, IID_NULL, E_POINTER);
  *out = nullptr;
  // The collection is this class's IGraphics, passed on as IUnknown.
  auto* self = static_cast<CGraphicsCollection*>(reinterpret_cast<IGraphics*>(collection));
  return CGraphicEnumerator::Create(self->owner_, collection, &MakeEnumerator, false, 0, out);
}

// Makes a rising loop over positions cheap. After Item(2), Item(3) resumes at the cached child and
// takes one step, while Item(1) starts again from the first child. An index past the end walks off
// the ring, returns null and leaves the cache as it was.
GraphicRecord* CGraphicsCollection::ChildAt(GraphicRecord* parent, int32_t index) {
  const uint32_t parent_handle = HandleFromGraphic(parent);
  const uint32_t changes = GraphicGetChildChanges(parent);
  uintptr_t it = 0;
  GraphicRecord* child = nullptr;
  int32_t at = 0;
  // Resume from the last position while the child list is unchanged.
  if (parent_handle == cache_parent_ && changes == cache_changes_ && cache_index_ >= 0 && index >= cache_index_) {
    // The cache keeps a handle and not a pointer, so a child that has gone is found out by the
    // look-up instead of being dereferenced.
    GraphicRecord* cached = GraphicFromHandle(cache_child_);
    if (cached && IteratorAfter(parent, cached, &it)) {
      child = cached;
      at = cache_index_;
    }
  }
  if (!child) {
    child = GraphicFirst(parent, &it, 0, kNormal);
    at = 0;
  }
  while (child && at < index) {
    child = GraphicNext(parent, &it, 0, kNormal);
    ++at;
  }
  if (child) {
    // The parent handle and change counter are stored with the position; if either differs on the
    // next call, the position is not trusted.
    cache_parent_ = parent_handle;
    cache_changes_ = changes;
    cache_index_ = index;
    cache_child_ = HandleFromGraphic(child);
  }
  return child;
}

HRESULT CGraphicsCollection::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT CGraphicsCollection::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  GraphicRecord* g = nullptr;
  HRESULT hr = OwnerGraphic(&g);
  // Counts with the same mask as ChildAt, so the valid positions for Item run from 0 to Count - 1.
  if (FAILED(hr)) return hr;
  *out = GraphicCount(g, 0, kNormal);
  return S_OK;
}

HRESULT CGraphicsCollection::get_Drawing(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!owner_) return Report(kMsgUnexpected, E_UNEXPECTED);
  return owner_->get_Drawing(out);
}

HRESULT CGraphicsCollection::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  VARIANT v;
  VariantInit(&v);
  // Resolves by-reference arguments first, then branches on the type: integers are zero-based
  // positions, strings are names and anything else is a type mismatch.
  HRESULT hr = VariantCopyInd(&v, &index);
  if (FAILED(hr)) return hr;
  GraphicRecord* g = nullptr;
  hr = OwnerGraphic(&g);
  if (FAILED(hr)) {
    VariantClear(&v);
    return hr;
  }
  int32_t position = 0;
  hr = IntegerOf(v, &position);
  if (FAILED(hr)) return hr;
  // An integer variant owns nothing, so this branch can return without clearing v.
  if (hr == S_OK) {
    GraphicRecord* child = position >= 0 ? ChildAt(g, position) : nullptr;
    if (!child) return Report(kMsgBadIndex, DISP_E_BADINDEX);
    return GetGraphicDispatch(child, out, true, app_.Get());
  }
  if (v.vt == VT_BSTR) {
    // A null BSTR is the same as an empty string, so it matches the first child whose name is
    // empty.
    const std::u16string wanted = v.bstrVal ? std::u16string(v.bstrVal) : std::u16string();
    VariantClear(&v);
    uintptr_t it = 0;
    // The names are read through the Graphic objects, so each child visited gets an object until
    // one matches. With duplicate names the first child in ring order wins.
    for (GraphicRecord* child = GraphicFirst(g, &it, 0, kNormal); child; child = GraphicNext(g, &it, 0, kNormal)) {
      CGraphicObject* object = nullptr;
      hr = GetGraphicObject(child, &object, true, app_.Get());
      if (FAILED(hr)) return hr;
      BSTR name = nullptr;
      bool same = false;
      // A child whose name cannot be read is passed over; name is then still null, which
      // SysFreeString accepts.
      if (SUCCEEDED(object->get_Name(&name))) {
        const std::u16string have = name ? std::u16string(name) : std::u16string();
        same = have.size() == wanted.size();
        // Compares without regard to case, one UTF-16 unit at a time. The lengths were found equal
        // above, so the index stays inside both strings.
        for (size_t i = 0; same && i < have.size(); ++i) same = std::towlower(static_cast<wint_t>(have[i])) == std::towlower(static_cast<wint_t>(wanted[i]));
      }
      SysFreeString(name);
      // On a match the reference taken by GetGraphicObject passes to the caller; otherwise it is
      // released before the next child.
      if (same) {
        *out = static_cast<IGraphic*>(object);
        return S_OK;
      }
      static_cast<IGraphic*>(object)->Release();
    }
    return Report(kMsgNotFound, DISP_E_BADINDEX);
  }
  VariantClear(&v);
  return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
}

HRESULT CGraphicsCollection::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* g = nullptr;
  HRESULT hr = OwnerGraphic(&g);
  if (FAILED(hr)) return hr;
  DrawingRecord* d = GraphicGetDrawing(g);
  // A graphic without a parent counts as a root even when the flag is not set. The root's
  // collection answers the drawing as its parent; other collections, and a root in no drawing,
  // answer the owner graphic.
  const bool root = (prGraphicGetFlags(g) & GRAPHIC_ROOT) || !GraphicGetParent(g);
  if (!root || !d) {
    static_cast<IGraphic*>(owner_)->AddRef();
    *out = static_cast<IGraphic*>(owner_);
    return S_OK;
  }
  DrawingObject* drawing = nullptr;
  hr = DrawingObjectFromHandle(d, &drawing, true, app_.Get());
  if (FAILED(hr)) return hr;
  *out = static_cast<IDrawing*>(drawing);
  return S_OK;
}

HRESULT CGraphicsCollection::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!app_.Get()) return Report(kMsgUnexpected, E_UNEXPECTED);
  // Starts as null and is copied out even on failure, so the caller never receives a stray
  // pointer.
  IEnumVARIANT* e = nullptr;
  HRESULT hr = MakeEnumerator(static_cast<IGraphics*>(this), &e);
  *out = e;
  return hr;
}

HRESULT CGraphicsCollection::Add(VARIANT graphic_type, VARIANT regen_method, VARIANT inherit, VARIANT style,
                                 VARIANT, VARIANT, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* owner = nullptr;
  HRESULT hr = OwnerGraphic(&owner);
  if (FAILED(hr)) return hr;
  DrawingObject* drawing = nullptr;
  // Having no drawing object is not an error: creation goes on with the owner as template.
  if (FAILED(owner_->GetGraphicDrawingObject(&drawing))) drawing = nullptr;
  GraphicRecord* made = nullptr;
  hr = CreateGraphicForAdd(app_.Get(), drawing, graphic_type, regen_method, inherit, style, owner, &made);
  if (drawing) static_cast<IDrawing*>(drawing)->Release();
  if (FAILED(hr)) return hr;
  // The object is made before the graphic is linked in. If that fails, the graphic is still free
  // and can be disposed of without the owner's child list having changed.
  hr = GetGraphicDispatch(made, out, true, app_.Get());
  if (FAILED(hr)) {
    GraphicDispose(&made);
    return hr;
  }
  GraphicAdd(owner, made);
  return S_OK;
}

HRESULT CGraphicsCollection::AddGraphic(IDispatch* graphic, VARIANT, VARIANT) {
  if (!graphic) return Report(kMsgBadPointer, E_POINTER);
  GraphicRecord* child = nullptr;
  HRESULT hr = GetGraphicHandle(graphic, &child);
  if (FAILED(hr)) return hr;
  GraphicRecord* owner = nullptr;
  hr = OwnerGraphic(&owner);
  if (FAILED(hr)) return hr;
  // Only a free graphic can join: one with a parent would stand in two
  // child lists, and the owner itself or one of its ancestors would make a
  // cycle.
  if (GraphicGetParent(child) || (prGraphicGetFlags(child) & GRAPHIC_ROOT)) return E_INVALIDARG;
  // The walk starts at the owner itself, so adding a graphic to its own collection is refused as
  // well.
  for (GraphicRecord* a = owner; a; a = GraphicGetParent(a))
    if (a == child) return E_INVALIDARG;
  GraphicAdd(owner, child);
  return S_OK;
}

HRESULT CGraphicsCollection::CalcBoundingBox(VARIANT transform, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!owner_) return Report(kMsgUnexpected, E_UNEXPECTED);
  return owner_->CalcBoundingBox(transform, out);
}

HRESULT CGraphicsCollection::Clear(VARIANT cosmetic_only) {
  GraphicRecord* g = nullptr;
  HRESULT hr = OwnerGraphic(&g);
  if (FAILED(hr)) return hr;
  const bool given = !IsMissing(cosmetic_only);
  uint16_t mask = 0;
  int32_t walk = kNormal;
  if (given) {
    if (!VariantToMask(cosmetic_only, &mask)) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
    // Bits 8 and 4 choose the walk filter and bit 8 wins; the bits left after removing 0xD must
    // all be set in a child's flags. For example, 0x16 walks with 5 and leaves 0x12, so a child
    // needs both 0x10 and 0x02. A remainder of 0 accepts every child walked.
    walk = (mask & 8) ? 8 : (mask & 4) ? 5 : kNormal;
    mask &= static_cast<uint16_t>(~0xD);
  }
  DrawingRecord* d = GraphicGetDrawing(g);
  bool again = true;
  // Disposing of a child spoils the iterator standing on it, so the walk starts afresh after each
  // one. The loop ends with a pass that finds nothing to dispose of.
  while (again) {
    again = false;
    uintptr_t it = 0;
    for (GraphicRecord* child = GraphicFirst(g, &it, 0, walk); child; child = GraphicNext(g, &it, 0, walk)) {
      if (given && ((prGraphicGetFlags(child) & ~0xDu) & mask) != mask) continue;
      // The undo ring may hold the graphic: it leaves the ring first.
      if (d) UndoForgetGraphic(d, child);
      GraphicDispose(&child);
      again = true;
      break;
    }
  }
  return S_OK;
}

HRESULT CGraphicsCollection::Remove(VARIANT index, IDispatch** out) {
  // get_Item checks the arguments and leaves one reference in *out, which becomes the caller's.
  // The failure path below must drop it, as a failed call may not return an object.
  HRESULT hr = get_Item(index, out);
  if (FAILED(hr)) return hr;
  GraphicRecord* child = nullptr;
  hr = GetGraphicHandle(*out, &child);
  GraphicRecord* owner = nullptr;
  if (SUCCEEDED(hr)) hr = OwnerGraphic(&owner);
  if (FAILED(hr)) {
    (*out)->Release();
    *out = nullptr;
    return hr;
  }
  GraphicDelete(owner, child);
  return S_OK;
}

HRESULT CGraphicsCollection::Select() {
  GraphicRecord* g = nullptr;
  HRESULT hr = OwnerGraphic(&g);
  if (FAILED(hr)) return hr;
  uintptr_t it = 0;
  // Walks the direct children only, and the application is told once after the loop instead of
  // once per child, even if there were none.
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, kNormal); c; c = GraphicNext(g, &it, 0, kNormal))
    GraphicSetSelected(c, 1);
  if (ApplicationObject* app = app_.Get()) app->NotifySelectionChanged();
  return S_OK;
}

HRESULT CGraphicsCollection::Unselect() {
  GraphicRecord* g = nullptr;
  HRESULT hr = OwnerGraphic(&g);
  if (FAILED(hr)) return hr;
  uintptr_t it = 0;
  // Walks with kNormal and not kSelected, so clearing the selection does not change which children
  // the running walk admits.
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, kNormal); c; c = GraphicNext(g, &it, 0, kNormal))
    GraphicSetSelected(c, 0);
  if (ApplicationObject* app = app_.Get()) app->NotifySelectionChanged();
  return S_OK;
}

HRESULT CGraphicsCollection::_FindIndex(LONG graphic, LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!graphic) return E_INVALIDARG;
  GraphicRecord* g = nullptr;
  HRESULT hr = OwnerGraphic(&g);
  if (FAILED(hr)) return hr;
  // A handle that resolves to nothing gives null, which equals no child, and so ends as a bad
  // index. The position found is zero-based and counted with the same mask as Item.
  GraphicRecord* wanted = GraphicFromHandle(static_cast<uint32_t>(graphic));
  uintptr_t it = 0;
  LONG n = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, kNormal); c; c = GraphicNext(g, &it, 0, kNormal), ++n) {
    if (c == wanted) {
      *out = n;
      return S_OK;
    }
  }
  return Report(kMsgBadIndex, DISP_E_BADINDEX);
}

// The owner graphic's normal children through the query library into a
// temporary set of its drawing's GraphicSets; a graphic in no drawing has
// no GraphicSets to ask (E_FAIL without error information).
HRESULT CGraphicsCollection::QuerySet(BSTR query, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  GraphicRecord* owner = nullptr;
  HRESULT hr = OwnerGraphic(&owner);
  if (FAILED(hr)) return hr;
  DrawingObject* drawing = nullptr;
  if (FAILED(owner_->GetGraphicDrawingObject(&drawing))) drawing = nullptr;
  QueryCandidates candidates;
  candidates.parent = owner;
  hr = QueryIntoSet(query, candidates, drawing, app_.Get(), out);
  if (drawing) static_cast<IDrawing*>(drawing)->Release();
  return hr;
}

// ---- The enumerator -------------------------------------------------------------

CGraphicEnumerator::CGraphicEnumerator(IUnknown* outer, CGraphicObject* owner, IUnknown* collection, Maker maker,
                                       bool selected_only, uint16_t layer)
    : ComObject(outer),
      owner_(owner),
      collection_(collection),
      maker_(maker),
      selected_only_(selected_only),
      layer_(layer) {
  ModuleLock();
  // The collection does not count its owner, so the enumerator holds a reference of its own to
  // keep the owner alive during the walk.
  if (owner_) static_cast<IGraphic*>(owner_)->AddRef();
  if (collection_) collection_->AddRef();
}

CGraphicEnumerator::~CGraphicEnumerator() {
  KeepLast(nullptr);
  if (collection_) collection_->Release();
  if (owner_) static_cast<IGraphic*>(owner_)->Release();
  // Last, so that the module lock still covers whatever the releases above destroy.
  ModuleUnlock();
}

void* CGraphicEnumerator::FindInterface(REFIID iid) {
  return iid == IID_IEnumVARIANT ? static_cast<IEnumVARIANT*>(this) : nullptr;
}

HRESULT CGraphicEnumerator::Create(CGraphicObject* owner, IUnknown* collection, Maker maker, bool selected_only,
                                   uint16_t layer, IEnumVARIANT** out) {
  *out = nullptr;
  auto* made = new (std::nothrow) CGraphicEnumerator(nullptr, owner, collection, maker, selected_only, layer);
  if (!made) return ReportError(CLSID_XGraphic, kMsgOutOfMemory, IID_NULL, E_OUTOFMEMORY);
  *out = made;  // the creation's reference
  return S_OK;
}

CGraphicEnumerator* CGraphicEnumerator::FromInterface(IEnumVARIANT* e) { return static_cast<CGraphicEnumerator*>(e); }

// The saved iterator is not copied. A new clone has at_valid_ false, so its first Step finds its
// place again through the last child.
void CGraphicEnumerator::CopyPosition(const CGraphicEnumerator& other) {
  KeepLast(other.last_object_);
  last_ = other.last_;
  started_ = other.started_;
  ended_ = other.ended_;
}

void CGraphicEnumerator::ForgetLast(GraphicRecord* child) {
  KeepLast(nullptr);
  last_ = HandleFromGraphic(child);
}

void CGraphicEnumerator::KeepLast(CGraphicObject* object) {
  // The new object is counted before the old one is released, so passing the object already kept
  // cannot destroy it.
  if (object) static_cast<IGraphic*>(object)->AddRef();
  CGraphicObject* old = last_object_;
  last_object_ = object;
  if (old) static_cast<IGraphic*>(old)->Release();
}

bool CGraphicEnumerator::Matches(GraphicRecord* child) const {
  // Layer 0 means no filter, so it cannot be used to ask for the children on layer 0 alone.
  return !layer_ || static_cast<uint16_t>(GraphicGetLayer(child)) == layer_;
}

// Has three ways in: the first child, the saved iterator, or a search after the last child handed
// out. If A and B were returned and D is then linked in after B, the change counter differs, the
// place is found again from B and D comes next. Once ended, the walk stays ended until Reset, even
// if children are added.
GraphicRecord* CGraphicEnumerator::Step(GraphicRecord* parent) {
  if (ended_) return nullptr;
  const int32_t mask = selected_only_ ? kSelected : kNormal;
  // A step changes nothing: the counter read here is the one to keep.
  const uint32_t changes = GraphicGetChildChanges(parent);
  uintptr_t it = 0;
  GraphicRecord* child = nullptr;
  if (!started_) {
    child = GraphicFirst(parent, &it, 0, mask);
  } else if (at_valid_ && parent == at_parent_ && owner_->Held() && owner_->Binding() == at_binding_ &&
             changes == at_changes_) {
    // The child list is as the last step left it: go on from there.
    it = at_iterator_;
    child = GraphicNext(parent, &it, 0, mask);
  } else {
    // Go on after the last child handed out while it is still there;
    // otherwise the walk is over.
    GraphicRecord* last = last_object_ ? last_object_->Resolve() : GraphicFromHandle(last_);
    if (!IteratorAfter(parent, last, &it)) {
      ended_ = true;
      at_valid_ = false;
      return nullptr;
    }
    child = GraphicNext(parent, &it, 0, mask);
  }
  while (child && !Matches(child)) child = GraphicNext(parent, &it, 0, mask);
  // Dropped before the result is known; it is set again only together with the parent, binding,
  // counter and iterator that belong to it.
  at_valid_ = false;
  if (!child) {
    ended_ = true;
    return nullptr;
  }
  started_ = true;
  at_valid_ = true;
  at_parent_ = parent;
  at_binding_ = owner_->Binding();
  at_changes_ = changes;
  at_iterator_ = it;
  return child;
}

HRESULT CGraphicEnumerator::Next(ULONG count, VARIANT* items, ULONG* fetched) {
  // A null count pointer is allowed only when a single item is asked for, as IEnumVARIANT
  // prescribes.
  if (!items || (count != 1 && !fetched)) return E_POINTER;
  if (fetched) *fetched = 0;
  GraphicRecord* parent = owner_ ? owner_->Resolve() : nullptr;
  if (!parent) return E_FAIL;
  ULONG stored = 0;
  HRESULT failure = S_OK;
  while (stored < count) {
    GraphicRecord* child = Step(parent);
    if (!child) break;
    CGraphicObject* object = nullptr;
    failure = GetGraphicObject(child, &object, true, owner_->App());
    if (FAILED(failure)) {
      // The failing child still becomes the current place, so the next call goes on after it
      // instead of failing on it again.
      ForgetLast(child);
      break;
    }
    // The object handed out marks the place: it follows its graphic, so
    // the walk needs no handle look-up.
    KeepLast(object);
    // Initialised and not cleared, because the caller's array may hold garbage. The reference from
    // GetGraphicObject moves into the variant; KeepLast has taken its own.
    VariantInit(&items[stored]);
    items[stored].vt = VT_DISPATCH;
    items[stored].pdispVal = static_cast<IGraphic*>(object);
    ++stored;
  }
  if (fetched) *fetched = stored;
  if (stored == count) return S_OK;
  // A failure after some items were stored is reported as S_FALSE with the shorter count, so the
  // caller still takes over those items. The error code itself comes back only when nothing was
  // stored.
  if (stored > 0 || SUCCEEDED(failure)) return S_FALSE;
  return failure;
}

HRESULT CGraphicEnumerator::Skip(ULONG count) {
  GraphicRecord* parent = owner_ ? owner_->Resolve() : nullptr;
  if (!parent) return E_FAIL;
  for (ULONG i = 0; i < count; ++i) {
    GraphicRecord* child = Step(parent);
    if (!child) return S_FALSE;
    // Skipping keeps only the child's handle, so no Graphic object has to be made for a child
    // nobody receives.
    ForgetLast(child);
  }
  return S_OK;
}

HRESULT CGraphicEnumerator::Reset() {
  KeepLast(nullptr);
  last_ = 0;
  started_ = false;
  ended_ = false;
  at_valid_ = false;
  return S_OK;
}

HRESULT CGraphicEnumerator::Clone(IEnumVARIANT** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  if (!maker_ || !collection_) return E_FAIL;
  IEnumVARIANT* made = nullptr;
  // The maker returns a fresh enumerator with one reference, which passes to the caller once the
  // position has been copied.
  HRESULT hr = maker_(collection_, &made);
  if (FAILED(hr)) return hr;
  // A maker of this module makes our enumerator; copy where this one stands.
  static_cast<CGraphicEnumerator*>(made)->CopyPosition(*this);
  *copy = made;
  return S_OK;
}

}  // namespace norvax
