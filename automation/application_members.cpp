// The members of IApplication: the kept children, the active drawing, the
// object itself, the library's name, build and version, its path and the
// INI path; the members not built yet answer E_NOTIMPL after their pointer
// and attachment checks.
#include <cstring>

#include "application.h"
#include "drawing.h"
#include "drawings.h"
#include "errors.h"
#include "module.h"
#include "modlx40.h"
#include "modlx/records.h"
#include "ole/bstr.h"
#include "version.h"

namespace norvax {
namespace {

// Answers the Application object's properties from three sources: the child objects reached
// through KeptChild, the engine application in app_, and the module's own path and version
// resource. app_ doubles as the attachment test, and members that check it answer OLE_E_BLANK
// while it is null. String getters make a new BSTR for the caller to free, and get_ActiveDrawing
// and get_Application hand over a reference the caller must release. The Clear helper lets a stub
// reset an out value whose pointer may be null.
template <typename T>
void Clear(T* out) {
  if (out) *out = T{};
}

}  // namespace

// A getter not built yet: E_POINTER, OLE_E_BLANK, the out value cleared.
#define NORVAX_APP_GETTER_NOT_IMPLEMENTED(member, type)            \
  HRESULT ApplicationObject::member(type* out) {                   \
    if (!out) return Report(kMsgBadPointer, E_POINTER);            \
    if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);         \
    *out = {};                                                      \
    return Report(kMsgNotImplemented, E_NOTIMPL);                  \
  }
// A setter or method not built yet: OLE_E_BLANK first.
#define NORVAX_APP_SETTER_NOT_IMPLEMENTED(member, type)            \
  HRESULT ApplicationObject::member(type) {                        \
    if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);         \
    return Report(kMsgNotImplemented, E_NOTIMPL);                  \
  }

// The second argument is pasted into the member's signature, so it must match the override
// declared in the class exactly. The setter form fits any member with one unused argument, which
// is why methods such as Undo and SaveWorkspace use it too. In the getter form the out value is
// cleared after the attachment check, so a detached object leaves the caller's variable untouched.
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_ActivePrinter, BSTR)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_ActivePrinter, BSTR)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_ActiveWindow, IDispatch*)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_AddIns, IDispatch*)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_Caption, BSTR)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_Caption, BSTR)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_DisplayBlocksWindow, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_DisplayBlocksWindow, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_DisplayEditBar, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_DisplayEditBar, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_DisplayFullScreen, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_DisplayFullScreen, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_DisplayInfoWindow, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_DisplayInfoWindow, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_DisplayRulers, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_DisplayRulers, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_DisplayScrollBars, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_DisplayScrollBars, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_DisplayStatusBar, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_DisplayStatusBar, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_DisplayStatusDialog, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_DisplayStatusDialog, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_DisplaySymbolWindow, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_DisplaySymbolWindow, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_Height, double)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_Height, double)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_Interactive, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_Interactive, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_Left, double)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_Left, double)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_LibraryPath, BSTR)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_LibraryPath, BSTR)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_OrganizationName, BSTR)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_Dummy, LONG)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_ScaleSystems, IDispatch*)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_ScreenUpdating, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_ScreenUpdating, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_Selection, IDispatch*)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_ShowToolTips, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_ShowToolTips, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_SnapModes, LONG)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_SnapModes, LONG)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_StatusBar, BSTR)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_StatusDialogText, BSTR)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_Tables, IDispatch*)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_TemplatesPath, BSTR)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_TemplatesPath, BSTR)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_Top, double)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_Top, double)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_UsableHeight, double)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_UsableWidth, double)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_UserControl, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_UserControl, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_UserName, BSTR)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_UserName, BSTR)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_Visible, NORV_BOOL)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_Visible, NORV_BOOL)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_Width, double)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_Width, double)
NORVAX_APP_GETTER_NOT_IMPLEMENTED(get_WindowState, LONG)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(put_WindowState, LONG)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(Redo, VARIANT)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(SaveWorkspace, VARIANT)
NORVAX_APP_SETTER_NOT_IMPLEMENTED(Undo, VARIANT)
#undef NORVAX_APP_GETTER_NOT_IMPLEMENTED
#undef NORVAX_APP_SETTER_NOT_IMPLEMENTED

HRESULT ApplicationObject::get_Callbacks(IDispatch** out) {
  // Unlike the getters made by the macro, this one accepts a null pointer and does not look at
  // app_, so it answers E_NOTIMPL on a detached object as well.
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::get_OperatingSystem(BSTR* out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::get_Tools(IDispatch** out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::BuildKeyCode(LONG, VARIANT, VARIANT, VARIANT, LONG* out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::KeyString(LONG, BSTR* out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::CheckSpelling(BSTR, VARIANT, VARIANT, NORV_BOOL* out) {
  // Written out by hand because the macros take one parameter only. The order of checks is the
  // getter macro's: pointer, attachment, then the cleared result.
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = 0;
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::InputBox(BSTR, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT, VARIANT* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // VariantInit marks the result empty without freeing what it held, so the caller must not pass a
  // VARIANT that still owns a string or an object.
  VariantInit(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::Help(VARIANT, VARIANT) {
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::Repeat() {
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::RunMacro(BSTR, VARIANT, VARIANT* result) {
  if (!result) return Report(kMsgBadPointer, E_POINTER);
  // The result becomes VT_EMPTY before the error is answered, so a caller that clears it after the
  // failure does not act on uninitialised memory.
  VariantInit(result);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
// Members that later parts of the server fill.
HRESULT ApplicationObject::MessageBox(BSTR, VARIANT, LONG* answer) {
  Clear(answer);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::GetOpenFilename(VARIANT, VARIANT, VARIANT, VARIANT, BSTR* out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::GetSaveAsFilename(VARIANT, VARIANT, VARIANT, VARIANT, BSTR* out) {
  Clear(out);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::_TDispatch(LONG, LONG, IDispatch** tool) {
  Clear(tool);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::_VDispatch(uint32_t, IDispatch** view, IDispatch** drawing) {
  // Either pointer may be null, since each is cleared on its own.
  Clear(view);
  Clear(drawing);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::ConnectEvents(IUnknown*, VARIANT, LONG* id) {
  Clear(id);
  return Report(kMsgNotImplemented, E_NOTIMPL);
}
HRESULT ApplicationObject::DisconnectEvents(LONG) { return Report(kMsgNotImplemented, E_NOTIMPL); }

// ---- Kept children ----------------------------------------------------------

HRESULT ApplicationObject::get_Drawings(IDispatch** out) { return KeptChild(AppChild::kDrawings, true, out); }
HRESULT ApplicationObject::get_Filters(IFilters** out) {
  // The cast changes only the declared type of the caller's slot and adjusts no address. KeptChild
  // stores an IDispatch pointer there, which the caller then uses as IFilters, so the child's
  // IDispatch must be the one at the start of its IFilters interface. get_RegenMethods relies on
  // the same layout.
  return KeptChild(AppChild::kFilters, true, reinterpret_cast<IDispatch**>(out));
}
HRESULT ApplicationObject::get_RegenMethods(IRegenMethods** out) {
  return KeptChild(AppChild::kRegenMethods, true, reinterpret_cast<IDispatch**>(out));
}
HRESULT ApplicationObject::get_Properties(IDispatch** out) { return KeptChild(AppChild::kProperties, true, out); }
HRESULT ApplicationObject::get_NamedColors(IDispatch** out) { return KeptChild(AppChild::kNamedColors, true, out); }
HRESULT ApplicationObject::get_CommandBars(IDispatch** out) { return KeptChild(AppChild::kCommandBars, true, out); }
HRESULT ApplicationObject::get_KeyBindings(IDispatch** out) { return KeptChild(AppChild::kKeyBindings, true, out); }
// Options and Windows pass false for check_attached, where the other kept children pass true. Keep
// that difference when adding a child, as the flag is the only place these getters state whether
// attachment matters.
HRESULT ApplicationObject::get_Options(IDispatch** out) { return KeptChild(AppChild::kOptions, false, out); }
HRESULT ApplicationObject::get_Windows(IDispatch** out) { return KeptChild(AppChild::kWindows, false, out); }

// ---- The object, its drawing and the library ----------------------------------

HRESULT ApplicationObject::get_ActiveDrawing(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  // The engine is asked on each call and nothing is cached here, so the answer follows a change of
  // active drawing. Having no active drawing is a plain E_FAIL without an error text.
  DrawingRecord* active = AppGetActiveDrawing(app_);
  if (!active) return E_FAIL;
  DrawingObject* object = nullptr;
  HRESULT hr = DrawingObjectFromHandle(active, &object, true, this);
  if (FAILED(hr)) return hr;
  *out = static_cast<IDrawing*>(object);  // with the reference it came with
  return S_OK;
}

HRESULT ApplicationObject::get_Application(IDispatch** out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!app_) {
    *out = nullptr;
    return Report(kMsgObjectGone, OLE_E_BLANK);
  }
  // The caller receives its own reference, so the count goes up before the pointer is handed out.
  // The cast through IApplication selects that interface's IDispatch among the several bases of
  // the class.
  AddRef();
  *out = static_cast<IApplication*>(this);
  return S_OK;
}

// The Application object is the top of the object tree and is its own parent, with the same checks
// and the same added reference.
HRESULT ApplicationObject::get_Parent(IDispatch** out) { return get_Application(out); }

std::string FileVersionPart(const std::string& file_version, bool build) {
  const size_t dot = file_version.rfind('.');
  if (dot == std::string::npos) return file_version;
  return build ? file_version.substr(dot + 1) : file_version.substr(0, dot);
}

// The "FileVersion" text's last part (build) or all but it (version).
HRESULT ApplicationObject::VersionPart(bool build, BSTR* out) {
  // Nothing is written to the out value until the version text has been read, so get_Build and
  // get_Version set it to null first; a failure on the way then leaves null behind.
  char text[200] = {};
  const std::string module = ModulePath();
  if (module.empty()) return E_FAIL;
  HRESULT hr = ReadVersionString(module.c_str(), 0, 0, "FileVersion", text, sizeof text);
  if (FAILED(hr)) return hr;
  *out = qv::ole::WideBstrFromAnsi(FileVersionPart(text, build).c_str());
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT ApplicationObject::get_Name(BSTR* out) {
  // Here and in get_Build attachment is tested before the pointer, so a detached object given a
  // null pointer answers OLE_E_BLANK. get_Version and get_Path test the other way round and answer
  // E_POINTER.
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  char text[200] = {};
  const std::string module = ModulePath();
  if (module.empty()) return E_FAIL;
  HRESULT hr = ReadVersionString(module.c_str(), 0, 0, "ProductName", text, sizeof text);
  if (FAILED(hr)) return hr;
  *out = qv::ole::WideBstrFromAnsi(text);
  // A null BSTR can only mean that the conversion failed, as an empty product name would still be
  // a string of length zero; it is therefore reported as lack of memory.
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT ApplicationObject::get_Build(BSTR* out) {
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  return VersionPart(true, out);
}

HRESULT ApplicationObject::get_Version(BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  return VersionPart(false, out);
}

HRESULT ApplicationObject::get_Path(BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  std::string path = ModulePath();
  // Both separators are accepted, and the later one in the text marks the end of the folder.
  const size_t cut = path.find_last_of("/\\");
  if (path.empty() || cut == std::string::npos) return Report(kMsgUnexpected, E_UNEXPECTED);
  // The separator itself is dropped, so "/opt/lib/m.so" gives "/opt/lib". For a file directly
  // under the root the cut is 0, and one character is kept so that "/m.so" gives "/" and not an
  // empty path.
  path.resize(cut == 0 ? 1 : cut);
  *out = qv::ole::WideBstrFromAnsi(path.c_str());
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT ApplicationObject::get_ProfileName(BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = nullptr;
  // The out value is already null at this point, so a detached object answers null along with its
  // error, unlike get_Path.
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // An INI path that was never settled is a failure without error text, not an empty string.
  if (ini_path_.empty()) return E_FAIL;
  *out = qv::ole::WideBstrFromAnsi(ini_path_.c_str());
  return *out ? S_OK : Report(kMsgOutOfMemory, E_OUTOFMEMORY);
}

HRESULT ApplicationObject::put_ProfileName(BSTR value) {
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // Null and empty are told apart: null is refused with E_INVALIDARG, while an empty string
  // succeeds and leaves the present path as it was.
  if (!value) return E_INVALIDARG;
  std::string text = qv::ole::AnsiFromWideBstr(value);
  // Only the stored name changes. The file is neither opened nor checked for existence here, so a
  // wrong path goes unnoticed by this call.
  if (!text.empty()) ini_path_ = text;
  return S_OK;
}

HRESULT ApplicationObject::Quit() {
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  // The slot is read directly instead of through KeptDrawings, which would make a collection just
  // to close it; with none made yet, Quit has nothing to do. The casts go down by way of IDrawings
  // because the kept pointer is that interface's IUnknown, so whatever fills this slot must store
  // that one. app_ and the kept children stay in place, and the object remains usable after Quit.
  if (IUnknown* kept = children_[static_cast<int>(AppChild::kDrawings)])
    static_cast<DrawingsCollection*>(static_cast<IDrawings*>(kept))->CloseAll();
  return S_OK;
}

}  // namespace norvax
