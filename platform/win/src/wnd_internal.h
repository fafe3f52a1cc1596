// Internal records of the window manager: classes, windows, the window
// table and the helpers the window files share.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/message.h"
#include "win/metrics.h"
#include "win/window.h"

namespace qv::win::detail {

struct WndClass {
  std::string name;  // as registered
  ATOM atom = 0;
  HINSTANCE module = nullptr;
  bool global = false;  // CS_GLOBALCLASS or a system class
  bool system = false;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0, wnd_extra = 0;
  HICON icon = nullptr, icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menu;
  int windows = 0;  // windows of the class alive
};

struct Wnd {
  HWND handle = nullptr;
  std::shared_ptr<WndClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0, ex_style = 0;
  HWND parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, topmost first
  LONG_PTR id = 0;             // the menu handle of top-level windows
  HMENU class_menu = nullptr;  // the class's menu, loaded for it at creation
  HINSTANCE instance = nullptr;
  LONG_PTR user_data = 0;
  std::string text;
  RECT window{};  // in the parent's client coordinates
  RECT client{};  // in the same coordinates
  std::vector<uint8_t> extra;
  std::vector<RECT> update;  // client coordinates
  bool erase = false;
  bool internal_paint = false;
  bool destroying = false;
  bool minimized = false, maximized = false;
  RECT normal{};  // the restored rectangle
  POINT min_pos{-1, -1}, max_pos{-1, -1};
  HFONT font = nullptr;
  HICON icon_big = nullptr, icon_small = nullptr;
  WindowPeer* peer = nullptr;
  bool painting = false;  // between BeginPaint and EndPaint
};

// The table.  Handles are never reused; a destroyed window's record is kept
// until no message is being handled, so that a procedure that destroys its
// own window returns safely.
Wnd* Find(HWND h);  // live windows and the desktop
Wnd* Desktop();        // the desktop, measured to the screen
Wnd* DesktopRecord();  // the desktop as it stands (enough to compare with)
std::map<uintptr_t, std::unique_ptr<Wnd>>& Table();
void Bury(HWND h);  // removes a window from the table
void EnterSend();
void LeaveSend();

// The class of a window's creation: local to the module, then global,
// then system; null when unknown.
std::shared_ptr<WndClass> LookupClass(HINSTANCE module, LPCSTR name);

// Delivery of a sent message with the procedure hooks around it.
LRESULT Deliver(HWND h, UINT message, WPARAM wparam, LPARAM lparam);
void Tell(HWND h, PeerChange change);
// Hooks of a kind, newest first, called in turn.
LRESULT CallHooks(int kind, int code, WPARAM wparam, LPARAM lparam, bool* any);
bool HasHooks(int kind);

// Geometry helpers.
POINT ClientOrigin(const Wnd& w);  // screen coordinates of the client's top-left
void Frame(DWORD style, DWORD ex_style, RECT* r);  // window rectangle -> client rectangle
void ApplyPosition(HWND h, WINDOWPOS pos, bool send_changing);
bool Visible(const Wnd& w);  // the window and all its parents

// Update regions.
std::vector<RECT> RectUnion(const std::vector<RECT>& a, const RECT& r);
std::vector<RECT> RectDiff(const std::vector<RECT>& a, const RECT& r);
RECT RectBounds(const std::vector<RECT>& rects);
void InvalidateOne(Wnd& w, const RECT* rect, bool erase);
WindowSurface* Surface();

// Focus, activation and capture when a window goes away or hides.
void WindowGoing(HWND h);
void Activate(HWND h, bool click);
void DropQueued(HWND h);
void DropTimers(HWND h);

// Cross-process broadcasts and the shared table of registered messages
// (wnd_broadcast.cpp).  The table's id for a name, added when missing; 0
// when the table in the folder cannot be used or is full.
UINT SharedMessageId(const std::string& dir, const std::string& name);
void BroadcastToOthers(UINT message, WPARAM wparam, LPARAM lparam);
void ListenForBroadcasts();
bool BroadcastListening();

std::string Lower(const std::string& s);

// Focus, activation and capture (wnd_focus.cpp) and the input queue
// (wnd_message.cpp).
extern HWND g_focus, g_active, g_capture;
void InputTaken(const MSG& m);
void QueueInput(const MSG& m);
void ClearInput();
POINT& CursorPosition();

}  // namespace qv::win::detail
