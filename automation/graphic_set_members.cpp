// The GraphicSet's 108 Graphics members, in type-library order: the set
// enumerates and edits its own entry list; the tree is reached only through
// the entries' Graphic objects.  GraphicSet answers 98 of the 108 with
// E_NOTIMPL.
#include "convert.h"
#include "graphic_object.h"
#include "graphic_sets.h"
#include "graphic_walks.h"
#include "graphics_owner.h"
#include "index_argument.h"
#include "set_enumerator.h"
#include "drawing.h"
#include "modlx40.h"
#include "modlx/records.h"

namespace norvax {

// Keeps a set's ordered list of Graphic objects: positions and names are looked up in it, objects
// are appended, and entries are dropped one at a time or by a flag test. Each entry owns one COM
// reference, so every path that appends takes one over or adds one, and every path that drops an
// entry releases it. Item and Remove share one index resolver, and creating a graphic ends in the
// same append as adding an existing one. The links to the application and drawing can be gone
// while the set lives, so members that hand these out check them first.
HRESULT GraphicSetObject::AddEngineGraphic(GraphicRecord* graphic, ApplicationObject* app) {
  IDispatch* object = nullptr;
  HRESULT hr = GetGraphicDispatch(graphic, &object, true, app);
  if (FAILED(hr)) return hr;
  entries_.push_back(object);  // its reference moves to the entry
  return S_OK;
}

HRESULT GraphicSetObject::ResolveIndex(const VARIANT& index, size_t* position) {
  IndexArgument arg;
  HRESULT hr = ReadIndexArgument(index, &arg);
  // Only a type mismatch gets an error report here; another failure goes back to the caller as it
  // came.
  if (hr == DISP_E_TYPEMISMATCH) return Report(kMsgTypeMismatch, hr);
  if (FAILED(hr)) return hr;
  if (!arg.by_name) {
    // The position is a zero-based offset into the list: with three entries 0 to 2 pass, while 3
    // and -1 give DISP_E_BADINDEX. The sign is tested first because a negative value cast to
    // size_t would be huge.
    if (arg.position < 0 || static_cast<size_t>(arg.position) >= entries_.size())
      return Report(kMsgBadIndex, DISP_E_BADINDEX);
    *position = static_cast<size_t>(arg.position);
    return S_OK;
  }
  // Only entries that answer IGraphic, _Handle and Name take part, so a
  // stale Graphic object is never found by name.
  for (size_t i = 0; i < entries_.size(); ++i) {
    GraphicRecord* g = nullptr;
    if (FAILED(GetGraphicHandle(entries_[i], &g))) continue;
    void* graphic = nullptr;
    if (FAILED(entries_[i]->QueryInterface(IID_IGraphic, &graphic))) continue;
    BSTR name = nullptr;
    const HRESULT named = static_cast<::IGraphic*>(graphic)->get_Name(&name);
    // The reference from QueryInterface is needed only for the name call; the list's own reference
    // keeps the object afterwards.
    static_cast<::IGraphic*>(graphic)->Release();
    const bool same = SUCCEEDED(named) && SameTextIgnoringCase(name, arg.name);
    // Freed before the match is acted on, so both outcomes release the string; SysFreeString
    // accepts null when no name came back.
    SysFreeString(name);
    if (same) {
      *position = i;
      return S_OK;
    }
  }
  return Report(kMsgNotFound, DISP_E_BADINDEX);
}

// ---- 7 to 14 --------------------------------------------------------------------

HRESULT GraphicSetObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

// Counts entries, not distinct or living graphics: one object added twice counts twice, and an
// entry whose graphic is gone still counts.
HRESULT GraphicSetObject::get_Count(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = static_cast<LONG>(entries_.size());
  return S_OK;
}

HRESULT GraphicSetObject::get_Drawing(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // Null once ForgetDrawing has run; the entries themselves stay usable.
  if (!drawing_) return Report(kMsgUnexpected, E_UNEXPECTED);
  return static_cast<IDrawing*>(drawing_)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT GraphicSetObject::get_Item(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  size_t position = 0;
  HRESULT hr = ResolveIndex(index, &position);
  if (FAILED(hr)) return hr;
  // The caller receives a reference of its own, separate from the entry's. An entry that no longer
  // answers IGraphic fails here with QueryInterface's result.
  return entries_[position]->QueryInterface(IID_IGraphic, reinterpret_cast<void**>(out));
}

HRESULT GraphicSetObject::get_Parent(IDispatch** out) { return get_Drawing(out); }

HRESULT GraphicSetObject::get__NewEnum(IUnknown** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  if (!app_.Get()) return Report(kMsgUnexpected, E_UNEXPECTED);
  return MakeSetEnumerator(entries_, out);
}

HRESULT GraphicSetObject::Add(VARIANT graphic_type, VARIANT regen_method, VARIANT inherit, VARIANT style, VARIANT,
                              VARIANT, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  GraphicRecord* made = nullptr;
  HRESULT hr = CreateGraphicForAdd(app, drawing_, graphic_type, regen_method, inherit, style, nullptr, &made);
  if (FAILED(hr)) return hr;
  CGraphicObject* object = nullptr;
  hr = GetGraphicObject(made, &object, true, app);
  if (SUCCEEDED(hr)) {
    // Free from the start: the graphic goes with its object.
    object->CarryFreeGraphic();
    hr = static_cast<IGraphic*>(object)->QueryInterface(IID_IGraphic, reinterpret_cast<void**>(out));
    // The append adds the list's reference, so the one in *out remains the caller's.
    if (SUCCEEDED(hr)) hr = AddGraphic(*out, MissingArgument(), MissingArgument());
    // Gives back the reference GetGraphicObject returned; on success the list and the caller still
    // hold the object.
    static_cast<IGraphic*>(object)->Release();
  }
  if (FAILED(hr)) {
    if (*out) (*out)->Release();
    *out = nullptr;
    // With no object nothing else owns the new record, so it is disposed of directly. Once an
    // object exists it carries the graphic, and disposing here as well would free it twice.
    if (!object) GraphicDispose(&made);
  }
  return hr;
}

// Appends at the end whatever the last two arguments say. Duplicates are kept, and only a null
// pointer is refused.
HRESULT GraphicSetObject::AddGraphic(IDispatch* graphic, VARIANT, VARIANT) {
  if (!graphic) return Report(kMsgBadPointer, E_POINTER);
  graphic->AddRef();
  entries_.push_back(graphic);
  return S_OK;
}

// ---- 15 to 28 -------------------------------------------------------------------

HRESULT GraphicSetObject::CalcBoundingBox(VARIANT, IDispatch** out) { return NotImplementedOut(out); }

HRESULT GraphicSetObject::Clear(VARIANT cosmetic_only) {
  if (IsMissing(cosmetic_only)) {
    std::vector<IDispatch*> gone;
    // The list is emptied before the releases, since a release can run foreign code that calls
    // back into this set; it then finds an empty list, not half-released entries.
    gone.swap(entries_);
    for (IDispatch* entry : gone) entry->Release();
    return S_OK;
  }
  // A value of 0x4, for example, decodes to status 5 and filter 0: flags 0x7 match, because both
  // 0x1 and 0x4 are set, while flags 0x1 do not.
  ClearTest test;
  if (!DecodeClearTest(cosmetic_only, false, &test)) return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
  // Entries whose graphic passes the test are dropped, in list order; the
  // graphics stay, and so do entries whose graphic is gone.
  std::vector<IDispatch*> kept, gone;
  for (IDispatch* entry : entries_) {
    GraphicRecord* g = nullptr;
    const bool matches = SUCCEEDED(GetGraphicHandle(entry, &g)) && g && test.Matches(prGraphicGetFlags(g));
    (matches ? gone : kept).push_back(entry);
  }
  // References move with the pointers, so nothing is counted again. The kept list is in place
  // before the first release, for the same reason as above.
  entries_.swap(kept);
  for (IDispatch* entry : gone) entry->Release();
  return S_OK;
}

HRESULT GraphicSetObject::Remove(VARIANT index, IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  size_t position = 0;
  HRESULT hr = ResolveIndex(index, &position);
  if (FAILED(hr)) return hr;
  IDispatch* entry = entries_[position];
  // The caller's reference is taken before the entry's is given up, so the object outlives its
  // removal. If this fails the list is unchanged.
  hr = entry->QueryInterface(IID_IGraphic, reinterpret_cast<void**>(out));
  if (FAILED(hr)) return hr;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
  entry->Release();
  return S_OK;
}

HRESULT GraphicSetObject::Select() {
  if (ApplicationObject* app = app_.Get()) app->NotifySelectionChanged();
  return NotImplemented();
}

HRESULT GraphicSetObject::Unselect() {
  if (ApplicationObject* app = app_.Get()) app->NotifySelectionChanged();
  return NotImplemented();
}

NORVAX_GRAPHICS_NOT_IMPLEMENTED_CLIPBOARD(GraphicSetObject)

// ---- 29 to 112: nothing is drawn or edited through a set -------------------------

NORVAX_GRAPHICS_NOT_IMPLEMENTED_CREATION(GraphicSetObject)
NORVAX_GRAPHICS_NOT_IMPLEMENTED_EDITS(GraphicSetObject)

// ---- 113, 114 -------------------------------------------------------------------

HRESULT GraphicSetObject::_FindIndex(LONG graphic, LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  // A zero handle is told apart from the general answer, and without an error report.
  if (graphic == 0) return E_INVALIDARG;
  return NotImplemented();
}

HRESULT GraphicSetObject::QuerySet(BSTR, IDispatch** out) { return NotImplementedOut(out); }

}  // namespace norvax
