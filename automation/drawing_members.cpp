// The members of IDrawing: the kept children, the application, index,
// name, saved flag and handle, closing and saving; the members not built
// yet answer E_NOTIMPL after their pointer and staleness checks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "drawing.h"
#include "drawings.h"
#include "errors.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/handles.h"
#include "modlx/records.h"
#include "convert.h"
#include "ole/bstr.h"
#include "win/resource.h"

namespace norvax {
namespace {

// Answers clients' calls on a Drawing object by checking the out pointer and the engine drawing,
// then reading or changing that drawing through the engine. A null drawing_ marks a stale object,
// whose drawing was closed or disposed, and gives OLE_E_BLANK wherever it is checked. Collection
// getters go through KeptChild, and the saving members share SaveDrawingFile and differ in what
// they record afterwards. Closing goes to the host when there is one and otherwise disposes the
// drawing and picks the next active one.
constexpr UINT kUntitledString = 28;  // "Drawing %ld"

// Accepts a null pointer, so members that make no pointer check can still clear their out value.
template <typename T>
void Clear(T* out) {
  if (out) *out = T{};
}

// The drawing's path name or title ("" when it has none).
std::string PathName(DrawingRecord* d) {
  // The zeroed buffer reads as an empty string if the engine writes nothing, which callers take to
  // mean that there is no name.
  char buffer[261] = {};
  DrawingGetPathName(d, buffer, sizeof buffer);
  return buffer;
}
std::string Title(DrawingRecord* d) {
  char buffer[261] = {};
  DrawingGetTitle(d, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

// E_POINTER, OLE_E_BLANK when stale, the out value cleared, E_NOTIMPL.
#define NORVAX_DWG_GETTER_NOT_IMPLEMENTED(member, type)         \
  HRESULT DrawingObject::member(type* out) {                    \
    if (!out) return Report(kMsgBadPointer, E_POINTER);         \
    if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);  \
    *out = {};                                                   \
    return Report(kMsgNotImplemented, E_NOTIMPL);               \
  }
// The pointer check comes before the staleness check, so a null out on a stale object gives
// E_POINTER; the out value is cleared only after both have passed.
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_Blocks, IDispatch*)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_BuiltinDocumentProperties, IDispatch*)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_CustomDocumentProperties, IDispatch*)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_FullName, BSTR)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_Grid, IDispatch*)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_NamedViews, IDispatch*)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_Options, IDispatch*)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_Path, BSTR)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_ReadOnly, NORV_BOOL)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_Tables, IDispatch*)
NORVAX_DWG_GETTER_NOT_IMPLEMENTED(get_Windows, IDispatch*)
#undef NORVAX_DWG_GETTER_NOT_IMPLEMENTED

// OLE_E_BLANK when stale, then E_NOTIMPL.
#define NORVAX_DWG_METHOD_NOT_IMPLEMENTED(member, params)       \
  HRESULT DrawingObject::member params {                        \
    if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);  \
    return Report(kMsgNotImplemented, E_NOTIMPL);               \
  }
NORVAX_DWG_METHOD_NOT_IMPLEMENTED(Activate, ())
NORVAX_DWG_METHOD_NOT_IMPLEMENTED(Paste, ())
NORVAX_DWG_METHOD_NOT_IMPLEMENTED(PasteSpecial, (VARIANT))
NORVAX_DWG_METHOD_NOT_IMPLEMENTED(PrintOut, (VARIANT, VARIANT, VARIANT))
NORVAX_DWG_METHOD_NOT_IMPLEMENTED(Send, ())
NORVAX_DWG_METHOD_NOT_IMPLEMENTED(SendMail, (VARIANT, VARIANT))
NORVAX_DWG_METHOD_NOT_IMPLEMENTED(UpdateLink, ())
#undef NORVAX_DWG_METHOD_NOT_IMPLEMENTED

// No check; an out value is cleared.
HRESULT DrawingObject::get_ActiveWindow(IDispatch** out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT DrawingObject::get_Embedded(NORV_BOOL* out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT DrawingObject::get_UserControl(NORV_BOOL* out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
// These members answer E_NOTIMPL even on a stale object, as they never look at drawing_.
HRESULT DrawingObject::put_Grid(IDispatch*) { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT DrawingObject::put_Saved(NORV_BOOL) { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT DrawingObject::AddUndoRecord(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT DrawingObject::InsertFile(BSTR, VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT DrawingObject::Redo(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT DrawingObject::Repeat() { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT DrawingObject::Undo(VARIANT) { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT DrawingObject::UndoClear() { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT DrawingObject::UnselectAll() { return Report(kMsgNotImplemented, E_NOTIMPL); }
HRESULT DrawingObject::put_RelativeOrigin(IDispatch*) { return Report(kMsgNotImplemented, E_NOTIMPL); }

HRESULT DrawingObject::NewWindow(IDispatch** out) {
  Clear(out);
  // The out value is already cleared here, so a stale object also hands back null.
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

HRESULT DrawingObject::get_Type(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = 1;  // norvDrawing
  return Report(kMsgNotImplemented, E_NOTIMPL);
}

// ---- Kept children ----------------------------------------------------------

HRESULT DrawingObject::get_BrushStyles(IDispatch** out) { return KeptChild(DrawingChild::kBrushStyles, out); }
// KeptChild makes the pointer and staleness checks for this group of getters, so none are repeated
// here.
HRESULT DrawingObject::get_GraphicSets(IDispatch** out) { return KeptChild(DrawingChild::kGraphicSets, out); }
HRESULT DrawingObject::get_Layers(IDispatch** out) { return KeptChild(DrawingChild::kLayers, out); }
HRESULT DrawingObject::get_LineStyles(IDispatch** out) { return KeptChild(DrawingChild::kLineStyles, out); }
HRESULT DrawingObject::get_PageSetup(IDispatch** out) { return KeptChild(DrawingChild::kPageSetup, out); }
HRESULT DrawingObject::get_Properties(IDispatch** out) { return KeptChild(DrawingChild::kProperties, out); }
HRESULT DrawingObject::get_Selection(IDispatch** out) { return KeptChild(DrawingChild::kSelection, out); }
HRESULT DrawingObject::get_Styles(IDispatch** out) { return KeptChild(DrawingChild::kStyles, out); }
HRESULT DrawingObject::get_Views(IDispatch** out) { return KeptChild(DrawingChild::kViews, out); }

// ---- Identity -----------------------------------------------------------------

HRESULT DrawingObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // No staleness check: the application link does not depend on the drawing, so a client can still
  // reach the application from a closed drawing.
  ApplicationObject* app = app_.Get();
  if (!app) return Report(kMsgUnexpected, E_UNEXPECTED);
  // QueryInterface adds the reference that the caller will release.
  return static_cast<IApplication*>(app)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

HRESULT DrawingObject::get_Parent(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // The parent is the application, but unlike get_Application this getter refuses a stale object.
  return get_Application(out);
}

HRESULT DrawingObject::get_Index(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = 0;
  ApplicationObject* app = app_.Get();
  // The index is a position in the application's kept Drawings collection, so without an
  // application or that collection there is nothing to search.
  DrawingsCollection* drawings = app ? app->KeptDrawings() : nullptr;
  if (!drawings) return Report(kMsgUnexpected, E_UNEXPECTED);
  // The collection is searched by the drawing's handle, the same value that get__Handle gives to
  // clients.
  return drawings->_FindIndex(static_cast<LONG>(HandleFromDrawing(drawing_)), out);
}

HRESULT DrawingObject::get_Name(BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  // The path name wins over the title, and a name is made up only when both are empty.
  std::string name = PathName(drawing_);
  if (name.empty()) name = Title(drawing_);
  if (name.empty()) {
    LONG index = 0;
    HRESULT hr = get_Index(&index);
    if (FAILED(hr)) return hr;
    char format[128] = {};
    if (LoadString(ModuleInstance(), kUntitledString, format, sizeof format) <= 0) return E_FAIL;
    char text[160] = {};
    // The index is shown counted from one: index 0 with the format "Drawing %ld" gives "Drawing
    // 1". The cast matches %ld, which expects a long whatever the width of LONG.
    std::snprintf(text, sizeof text, format, static_cast<long>(index) + 1);
    name = text;
    // Later calls find this title before they reach the index, so the name stays the same when
    // other drawings close and the index shifts.
    DrawingSetTitle(drawing_, text);  // the drawing keeps the name
  }
  *out = qv::ole::WideBstrFromAnsi(name.c_str());
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT DrawingObject::get_Saved(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = DrawingGetModified(drawing_) ? 0 : 0xFF;
  return S_OK;
}

HRESULT DrawingObject::get__Handle(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = static_cast<LONG>(HandleFromDrawing(drawing_));
  return S_OK;
}

// ---- Closing ------------------------------------------------------------------

HRESULT DrawingObject::Close(VARIANT save_changes, VARIANT, VARIANT) {
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // save starts at 1 and changes only for a boolean argument: true gives -1 and false gives 0. An
  // omitted argument or one of another type leaves 1.
  int32_t save = 1;
  VARIANT v{};
  // VariantCopyInd follows a by-reference argument, so a client's boolean variable counts like a
  // plain value. The copy is cleared afterwards because it may own a string or an object.
  if (SUCCEEDED(VariantCopyInd(&v, &save_changes)) && v.vt == VT_BOOL) save = v.boolVal ? -1 : 0;
  VariantClear(&v);
  if (IHostDrawing* host = Host()) {
    // The host closes its own drawing (and window); this object is stale
    // from now on.
    Attach(nullptr);
    HRESULT hr = host->Close(save);
    host->Release();
    return hr;
  }
  ApplicationObject* app = app_.Get();
  if (!app || !app->Engine()) return Report(kMsgUnexpected, E_UNEXPECTED);
  AppRecord* engine = app->Engine();
  DrawingRecord* previous = nullptr;
  uintptr_t it = 0;
  // Finds the drawing before this one, which becomes active after the close. With A, B and C open,
  // closing B stops the walk with previous at A. Closing A leaves previous null. The walk has to
  // come before the disposal, while drawing_ is still in the list.
  for (DrawingRecord* d = AppDrawingFirst(engine, &it); d && d != drawing_; d = AppDrawingNext(engine, &it))
    previous = d;
  DrawingRecord* gone = drawing_;
  // Disposal gets a local copy of the pointer, so drawing_ itself is changed only through Attach.
  DrawingDispose(&gone);  // the engine detaches this object
  // The first drawing was closed, so the one that now leads the list takes over: B in the example
  // of A, B and C. The list is read again only after the disposal, so the closed drawing cannot be
  // picked.
  if (!previous) {
    uintptr_t first = 0;
    previous = AppDrawingFirst(engine, &first);
  }
  AppSetActiveDrawing(engine, previous);
  return S_OK;
}

// ---- Saving -------------------------------------------------------------------

HRESULT DrawingObject::Save() {
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  const std::string path = PathName(drawing_);
  // A drawing without a path name has nowhere to be saved; it needs SaveAs first, which records
  // one.
  if (path.empty()) return Report(kMsgUnexpected, E_UNEXPECTED);
  HRESULT hr = SaveDrawingFile(path.c_str());
  // The modified flag is cleared only after a successful save, so a failed one still leaves the
  // drawing marked as changed. drawing_ is tested again in case this object was detached during
  // the save.
  if (SUCCEEDED(hr) && drawing_) DrawingSetModified(drawing_, 0);
  return hr;
}

HRESULT DrawingObject::SaveAs(BSTR file_name, VARIANT) {
  if (!file_name) return Report(kMsgBadPointer, E_POINTER);
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  const std::string path = qv::ole::AnsiFromWideBstr(file_name);
  HRESULT hr = SaveDrawingFile(path.c_str());
  // The new path is recorded only once the file is written, so a failure leaves the drawing with
  // its old name. Clearing the title drops an earlier one such as "Drawing 1"; get_Name then
  // answers with the path.
  if (SUCCEEDED(hr) && drawing_) {
    DrawingSetPathName(drawing_, path.c_str());
    DrawingSetTitle(drawing_, nullptr);
    DrawingSetModified(drawing_, 0);
  }
  return hr;
}

HRESULT DrawingObject::SaveCopyAs(BSTR file_name, VARIANT) {
  if (!drawing_) return Report(kMsgObjectGone, OLE_E_BLANK);
  const std::string own = PathName(drawing_);
  const std::string path = file_name ? qv::ole::AnsiFromWideBstr(file_name) : std::string();
  // The drawing's own file is held during the save; without sharing modes
  // a copy onto that very file is refused instead.
  int held = own.empty() ? -1 : open(own.c_str(), O_RDONLY | O_CLOEXEC);
  if (held >= 0 && file_name) {
    struct stat mine {}, target {};
    // Device and inode numbers identify the file itself, so another spelling of the path or a link
    // to the same file is also recognised. A target that does not exist yet fails stat and passes.
    if (fstat(held, &mine) == 0 && stat(path.c_str(), &target) == 0 && mine.st_dev == target.st_dev &&
        mine.st_ino == target.st_ino) {
      close(held);
      return Report(kMsgIoError, E_FAIL);
    }
  }
  // Writing a copy must not change whether the drawing counts as modified, so the flag is read
  // before the save and put back afterwards, whether or not the save succeeds.
  const int32_t modified = DrawingGetModified(drawing_);
  // A null file name is passed on as null, not as an empty path, so SaveDrawingFile can tell that
  // no name was given.
  HRESULT hr = SaveDrawingFile(file_name ? path.c_str() : nullptr);
  if (drawing_) DrawingSetModified(drawing_, modified ? 1 : 0);
  if (held >= 0) close(held);
  return hr;
}

HRESULT DrawingObject::PickInteractive(VARIANT type, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT,
                                       IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  ApplicationObject* app = app_.Get();
  IHostApplication* host = app ? app->Host() : nullptr;
  if (!host) return E_FAIL;
  int32_t kind = 0;
  VariantToLong(type, &kind, true);
  int32_t result = 0;
  Viewport* viewport = nullptr;
  Extents* point = ExtentsNewEx();
  host->WaitForClick(kind, &result, 0, &viewport, point, 0);
  ExtentsDispose(&point);
  host->Release();
  return E_FAIL;
}

}  // namespace norvax
