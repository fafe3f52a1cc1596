// What the control procedures share: per-control state kept behind the
// first pointer of the window's extra bytes, and the notification helpers.
#pragma once

#include <string>

#include "win/controls.h"
#include "win/metrics.h"
#include "win/uipaint.h"

namespace qv::win::ctl {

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

// WM_COMMAND to the parent with the control's id and the code.
void Notify(HWND h, int code);
// The fixed line height of the headless controls' text (pixels).
constexpr int kLineHeight = 16;
// The width of one character of the headless controls' text (pixels).
constexpr int kCharWidth = 7;

// Paints a control's face through the installed painter (win/uipaint.h);
// every call does nothing without one.  Made on a DC in the control's
// client coordinates, it selects the control's font (WM_GETFONT) and asks
// the parent for the background with the WM_CTLCOLOR message given (0 for
// none), taking the default colour when the parent leaves it.
class FacePainter {
 public:
  FacePainter(HWND h, HDC dc, UINT ctlcolor, int default_background);
  ~FacePainter();
  FacePainter(const FacePainter&) = delete;
  FacePainter& operator=(const FacePainter&) = delete;
  explicit operator bool() const { return p_ != nullptr && dc_ != nullptr; }
  HDC dc() const { return dc_; }
  // The background brush (the parent's or the default colour's).
  HBRUSH background() const { return background_; }
  void Fill(const RECT& r, HBRUSH brush);
  void Fill(const RECT& r, int colour) { Fill(r, Sys(colour)); }
  void Frame(const RECT& r, int colour);
  void Edge(RECT* r, UINT edge, UINT flags);
  void FrameControl(RECT r, UINT type, UINT state);
  void Focus(const RECT& r);
  // Text in a system colour (-1 keeps the DC's own, the parent's choice),
  // transparent unless a background colour is given.
  int Text(const std::string& text, RECT r, UINT format, int colour = -1, int background = -1);
  // Text greyed the way a disabled label is: embossed, the highlight
  // colour one pixel down and right under the shadow colour.
  int DisabledText(const std::string& text, RECT r, UINT format);
  // A label: in the colour when enabled, embossed when not.
  int Label(const std::string& text, RECT r, UINT format, bool enabled, int colour);
  SIZE Extent(const std::string& text);
  int LineHeight();
  void Icon(int x, int y, HICON icon);
  void Bitmap(int x, int y, HBITMAP bitmap);
  // A bitmap's or an icon's size ({0, 0} for none).
  SIZE BitmapSize(HBITMAP bitmap);
  static SIZE IconSize(HICON icon);
  static HBRUSH Sys(int colour) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(colour + 1)); }

 private:
  const UiPainter* p_;
  HWND h_;
  HDC dc_;
  HFONT old_font_ = nullptr;
  HBRUSH background_ = nullptr;
};

LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
// The pop-up window that shows a combo box's open list.
LRESULT ComboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
// A window's own scroll bars under the pointer: a press on one
// (WM_NCLBUTTONDOWN with HTVSCROLL or HTHSCROLL) works it as the control
// works its parts, telling the window WM_VSCROLL/WM_HSCROLL; the window then
// holds the pointer, and its moves and the release come as WM_NCMOUSEMOVE
// and WM_NCLBUTTONUP (screen points) until the press ends.
void WindowBarMouse(HWND h, UINT message, WPARAM hit, POINT screen);
// The hit code of the window's bar that the pointer holds, 0 for none.
int TrackedWindowBar(HWND h);
// The window lost the pointer (WM_CAPTURECHANGED): a press on its bars ends.
void WindowBarCaptureLost(HWND h, HWND to);

}  // namespace qv::win::ctl
