// The members of IApplication that reach the user or the host: the message
// box, the open and save-as file dialogs over the engine's filter list,
// the host's snap modes, user control and visibility, the host's events,
// the Tool objects (_TDispatch), and the makers of the kept user-interface
// children.
#include <cstring>
#include <string>

#include "app_ui.h"
#include "command_bars.h"
#include "convert.h"
#include "errors.h"
#include "modlx40.h"
#include "module.h"
#include "ole/bstr.h"
#include "win/commdlg.h"
#include "win/resource.h"
#include "win/ui.h"

namespace norvax {

HRESULT MakeApplicationOptions(ApplicationObject* owner, IUnknown** out);
HRESULT MakeKeyBindings(ApplicationObject* owner, IUnknown** out);
HRESULT MakeWindows(ApplicationObject* owner, IUnknown** out);

namespace {

constexpr UINT kAllFilesString = 26;  // "All Files (*.*)|*.*|"
constexpr char kBoxCaption[] = "Quovalen SDK";
constexpr int32_t kSnapBits = 0x0FFF;
// The dialogs' file-name buffer: 260 bytes, the last one its terminator.
constexpr size_t kFileBuffer = 260;
constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_CREATEPROMPT | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;

// A VARIANT string in the ANSI code page; false when it is not a string.
bool AnsiArgument(const VARIANT& v, std::string* text) {
  BSTR b = nullptr;
  if (!VariantToBstr(v, &b)) return false;
  *text = qv::ole::AnsiFromWideBstr(b);
  SysFreeString(b);
  return true;
}

}  // namespace

void InstallApplicationUiMakers() {
  SetAppChildMaker(AppChild::kCommandBars, MakeCommandBars);
  SetAppChildMaker(AppChild::kKeyBindings, MakeKeyBindings);
  SetAppChildMaker(AppChild::kOptions, MakeApplicationOptions);
  SetAppChildMaker(AppChild::kWindows, MakeWindows);
}

HRESULT ApplicationObject::MessageBox(BSTR message, VARIANT flags, LONG* answer) {
  const std::string text = message ? qv::ole::AnsiFromWideBstr(message) : std::string();
  uint16_t style = 0;
  if (!VariantToMask(flags, &style)) style = 0;
  const int pressed = ::MessageBox(nullptr, message ? text.c_str() : nullptr, kBoxCaption, style);
  if (answer) *answer = pressed;
  return S_OK;
}

// The open and save-as dialogs.  A cancelled dialog answers E_ABORT with a
// null result (no error text); a dialog that fails otherwise E_FAIL.
static HRESULT RunFileDialog(AppRecord* app, bool open, const VARIANT* initial, const VARIANT& title,
                             const VARIANT* multi_select, BSTR* out) {
  char all_files[256] = {};
  if (LoadString(ModuleInstance(), kAllFilesString, all_files, sizeof all_files) <= 0) return E_FAIL;
  char* filter = AppGetFileFilter(app, open ? 1 : 0, all_files);
  if (!filter) return E_OUTOFMEMORY;
  char file[kFileBuffer] = {};
  std::string text;
  if (initial && AnsiArgument(*initial, &text)) std::strncpy(file, text.c_str(), kFileBuffer - 1);
  std::string title_text;
  const bool has_title = AnsiArgument(title, &title_text);
  int32_t multiple = 0;
  if (multi_select) {
    int32_t flag = 0;
    if (VariantToBool(*multi_select, &flag)) multiple = flag;
  }
  OPENFILENAMEA ofn{};
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  ofn.hwndOwner = nullptr;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kFileBuffer;
  ofn.lpstrTitle = has_title ? title_text.c_str() : nullptr;
  ofn.Flags = open ? kOpenFlags | (multiple ? OFN_ALLOWMULTISELECT : 0) : kSaveFlags;
  const BOOL chosen = open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
  MODLXDisposeEx(filter);
  if (!chosen) return CommDlgExtendedError() == 0 ? E_ABORT : E_FAIL;
  file[kFileBuffer - 1] = '\0';
  *out = qv::ole::WideBstrFromAnsi(file);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ApplicationObject::GetOpenFilename(VARIANT, VARIANT title, VARIANT, VARIANT multi_select, BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  return RunFileDialog(app_, true, nullptr, title, &multi_select, out);
}

HRESULT ApplicationObject::GetSaveAsFilename(VARIANT initial_filename, VARIANT, VARIANT title, VARIANT, BSTR* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  *out = nullptr;
  return RunFileDialog(app_, false, &initial_filename, title, nullptr, out);
}

HRESULT ReplaceStateBits(ApplicationObject* app, int32_t mask, int32_t value) {
  return CallHost(app, [&](IHostApplication* h) {
    int32_t state = 0;
    HRESULT hr = h->GetStateWord(&state);
    return SUCCEEDED(hr) ? h->SetStateWord((state & ~mask) | (value & mask)) : hr;
  });
}

HRESULT ApplicationObject::get_SnapModes(LONG* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 1;  // norvSnapOff
  return CallHost(this, [&](IHostApplication* h) {
    int32_t state = 0;
    HRESULT hr = h->GetStateWord(&state);
    if (SUCCEEDED(hr)) *out = state & kSnapBits;
    return hr;
  });
}

HRESULT ApplicationObject::put_SnapModes(LONG value) { return ReplaceStateBits(this, kSnapBits, value); }

HRESULT ApplicationObject::get_UserControl(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  return HostFlag(this, out, [](IHostApplication* h, int32_t* v) { return h->GetUserControl(v); });
}

HRESULT ApplicationObject::get_Visible(NORV_BOOL* out) {
  if (!out) return Report(kMsgBadPointer, E_POINTER);
  *out = 0;
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  return HostFlag(this, out, [](IHostApplication* h, int32_t* v) { return h->GetMainWindowVisible(v); });
}

HRESULT ApplicationObject::put_UserControl(NORV_BOOL value) {
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  return CallHost(this, [&](IHostApplication* h) { return h->SetUserControl(value & 0xFF); });
}

HRESULT ApplicationObject::put_Visible(NORV_BOOL value) {
  if (!app_) return Report(kMsgObjectGone, OLE_E_BLANK);
  return CallHost(this, [&](IHostApplication* h) { return h->SetMainWindowVisible(value & 0xFF); });
}

HRESULT ApplicationObject::_TDispatch(LONG family_index, LONG tool_index, IDispatch** tool) {
  if (!tool) return Report(kMsgBadPointer, E_POINTER);
  *tool = nullptr;
  ITool* made = nullptr;
  HRESULT hr = ToolObjectFromIndex(family_index, tool_index, &made, true, this);
  if (FAILED(hr)) return hr;
  *tool = made;  // its Tool interface, with the reference it came with
  return S_OK;
}

// The event mask: a 32-bit integer, all events (-1) when missing; any
// other kind of value is refused rather than read as every event.
HRESULT ApplicationObject::ConnectEvents(IUnknown* event_sink, VARIANT event_mask, LONG* connection_id) {
  return CallHost(this, [&](IHostApplication* h) {
    int32_t mask = -1;
    if (!IsMissing(event_mask) && !VariantToLong(event_mask, &mask))
      return Report(kMsgTypeMismatch, DISP_E_TYPEMISMATCH);
    return h->ConnectEvents(event_sink, mask, connection_id);
  });
}

HRESULT ApplicationObject::DisconnectEvents(LONG connection_id) {
  return CallHost(this, [&](IHostApplication* h) { return h->DisconnectEvents(connection_id); });
}

}  // namespace norvax
