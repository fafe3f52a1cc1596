// Registration of the common control classes (when the library loads, and
// by InitCommonControls/InitCommonControlsEx) and the notification and text
// helpers the controls share.
#include <cstring>

#include "internal.h"
#include "win/ui.h"

namespace qv::comctl {

namespace {

// Each name is looked up first and skipped if found, so the run at load time and later calls from
// InitCommonControls can share this table without registering a class twice.
void RegisterAll() {
  struct Entry {
    const char* name;
    WNDPROC proc;
    UINT style;
  };
  const Entry entries[] = {
      {UPDOWN_CLASS, UpDownProc, CS_HREDRAW | CS_VREDRAW},
      {TRACKBAR_CLASS, TrackbarProc, CS_HREDRAW | CS_VREDRAW},
      {PROGRESS_CLASS, ProgressProc, CS_HREDRAW | CS_VREDRAW},
      {WC_TABCONTROL, TabProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
      {STATUSCLASSNAME, StatusProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW},
      {TOOLBARCLASSNAME, ToolbarProc, CS_DBLCLKS},
      {TOOLTIPS_CLASS, TooltipProc, CS_SAVEBITS},
      {WC_TREEVIEW, TreeProc, CS_DBLCLKS},
      {WC_LISTVIEW, ListProc, CS_DBLCLKS},
      {WC_HEADER, HeaderProc, CS_DBLCLKS},
  };
  for (const Entry& e : entries) {
    WNDCLASSA probe{};
    if (GetClassInfo(nullptr, e.name, &probe)) continue;
    WNDCLASSA wc{};
    wc.style = e.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = e.proc;
    wc.cbWndExtra = static_cast<int>(sizeof(void*));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = e.name;
    qv::win::RegisterSystemClass(wc);
  }
}

// The classes exist from the moment the library is loaded.
const bool g_registered = (RegisterAll(), true);

}  // namespace

// Fills in the caller's own header, so in a larger notification struct the NMHDR must come first:
// the receiver gets only its address. With no target window the answer is 0, which callers such as
// Change in the header control read as consent.
LRESULT SendNotify(HWND from, NMHDR* header, UINT code, HWND to) {
  if (!to) to = GetParent(from);
  if (!to || !header) return 0;
  header->hwndFrom = from;
  // Going through UINT keeps a negative id from being sign-extended: -1 becomes 0xFFFFFFFF.
  header->idFrom = static_cast<UINT_PTR>(static_cast<UINT>(GetDlgCtrlID(from)));
  header->code = code;
  return SendMessage(to, WM_NOTIFY, static_cast<WPARAM>(header->idFrom), reinterpret_cast<LPARAM>(header));
}

LRESULT SendNotifyCode(HWND from, UINT code, HWND to) {
  NMHDR h{};
  return SendNotify(from, &h, code, to);
}

// Cuts the text to fit and always terminates it: "Width" into a size of 4 stores "Wid" and answers
// 3.
int CopyOut(const std::string& text, LPSTR out, int size) {
  if (!out || size < 1) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

HWND MakeTip(HWND owner) {
  return CreateWindowEx(WS_EX_TOOLWINDOW, TOOLTIPS_CLASS, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, owner, nullptr,
                        nullptr, nullptr);
}

void ClearTools(HWND tip) {
  if (!tip || !IsWindow(tip)) return;
  // Tool 0 is asked for each time, since deleting moves the rest down. A failed enumeration must
  // leave the loop, or the count would never reach 0.
  while (SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0) > 0) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    if (!SendMessage(tip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&ti))) break;
    SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void RelayToTip(HWND tip, HWND from, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!tip || !IsWindow(tip)) return;
  MSG msg{from, message, wparam, lparam, 0, {}};
  GetCursorPos(&msg.pt);
  SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

HWND TipForStyle(HWND owner, HWND tip, bool want) {
  if (want && !tip) return MakeTip(owner);
  if (!want && tip) {
    // An owned popup is destroyed along with its owner, so the handle may already be dead here.
    if (IsWindow(tip)) DestroyWindow(tip);
    return nullptr;
  }
  return tip;
}

// An answer left in the buffer may fill it without a terminator, so its length is bounded by size;
// any other pointer is read as a terminated string.
std::string AnsweredText(LPCSTR answered, const char* buffer, size_t size) {
  if (answered == buffer) return std::string(buffer, strnlen(buffer, size));
  return TextIn(answered);
}

std::string TextIn(LPCSTR text) {
  // The callback value is a marker and not an address, so it must be caught before a string is
  // built from it.
  if (!text || text == LPSTR_TEXTCALLBACKA) return {};
  return std::string(text);
}

}  // namespace qv::comctl

void InitCommonControls() { qv::comctl::RegisterAll(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  qv::comctl::RegisterAll();
  return TRUE;
}
