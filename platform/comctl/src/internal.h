// What the common controls share inside the library: the per-control state
// behind the first pointer of the window's extra bytes, the WM_NOTIFY and
// scroll helpers, the fixed text metrics of the headless controls and the
// window procedures that the registration names.
#pragma once

#include <string>

#include "comctl/commctrl.h"

namespace qv::comctl {

// The state object of a control: made at WM_NCCREATE, freed at WM_NCDESTROY.
template <typename State>
State* Get(HWND h) {
  return reinterpret_cast<State*>(GetWindowLongPtr(h, 0));
}
template <typename State>
State* Make(HWND h) {
  auto* s = new State;
  SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(s));
  return s;
}
template <typename State>
void Free(HWND h) {
  delete Get<State>(h);
  SetWindowLongPtr(h, 0, 0);
}

// Fills the header (sender, its id, the code) and sends WM_NOTIFY to the
// control's parent (or to `to` when given); answers the parent's result.
LRESULT SendNotify(HWND from, NMHDR* header, UINT code, HWND to = nullptr);
// A bare NMHDR notification.
LRESULT SendNotifyCode(HWND from, UINT code, HWND to = nullptr);

// The fixed text metrics the headless controls lay out with (pixels), the
// same as the standard controls'.
constexpr int kLineHeight = 16;
constexpr int kCharWidth = 7;
inline int TextWidth(const std::string& s) { return static_cast<int>(s.size()) * kCharWidth; }

// Copies text into a caller's buffer of `size` bytes (nothing for a null
// buffer or a size below 1), always terminated; answers the bytes copied.
int CopyOut(const std::string& text, LPSTR out, int size);
// A caller's text, empty for null and for the callback marker.
std::string TextIn(LPCSTR text);

// A control's own tooltip window (owned by it), null when it cannot be
// made.
HWND MakeTip(HWND owner);
// A control's tooltip window: every tool taken away, and a mouse message of
// the control handed to it (TTM_RELAYEVENT).
void ClearTools(HWND tip);
void RelayToTip(HWND tip, HWND from, UINT message, WPARAM wparam, LPARAM lparam);
// A control's tooltip window after its style changed: made when wanted and
// missing, destroyed (null) when not wanted, else the same.
HWND TipForStyle(HWND owner, HWND tip, bool want);
// The text a parent answered to a text callback: in the buffer handed to it
// (read up to its end) or a text of its own; empty for null and the marker.
std::string AnsweredText(LPCSTR answered, const char* buffer, size_t size);

LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StatusProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TreeProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT HeaderProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace qv::comctl
