// What the control procedures share: per-control state kept behind the
// first pointer of the window's extra bytes, and the notification helpers.
#pragma once

#include "win/controls.h"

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

LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace qv::win::ctl
