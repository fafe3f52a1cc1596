// Window messages: sending, posting, the message queue and its loop,
// registered messages and broadcasts (to the top-level windows of this
// process and of the user's other processes), timers on GetTickCount,
// hooks, the key state and scripted input.
#pragma once

#include <functional>
#include <string>

#include "win/window.h"

// ---- messages ----
#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_ENABLE 0x000Au
#define WM_SETREDRAW 0x000Bu
#define WM_SETTEXT 0x000Cu
#define WM_GETTEXT 0x000Du
#define WM_GETTEXTLENGTH 0x000Eu
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ERASEBKGND 0x0014u
#define WM_SYSCOLORCHANGE 0x0015u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETTINGCHANGE 0x001Au
#define WM_ACTIVATEAPP 0x001Cu
#define WM_CANCELMODE 0x001Fu
#define WM_SETCURSOR 0x0020u
#define WM_MOUSEACTIVATE 0x0021u
#define WM_GETMINMAXINFO 0x0024u
#define WM_NEXTDLGCTL 0x0028u
#define WM_DRAWITEM 0x002Bu
#define WM_MEASUREITEM 0x002Cu
#define WM_SETFONT 0x0030u
#define WM_GETFONT 0x0031u
#define WM_QUERYDRAGICON 0x0037u
#define WM_WINDOWPOSCHANGING 0x0046u
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_NOTIFY 0x004Eu
#define WM_HELP 0x0053u
#define WM_CONTEXTMENU 0x007Bu
#define WM_STYLECHANGING 0x007Cu
#define WM_STYLECHANGED 0x007Du
#define WM_GETICON 0x007Fu
#define WM_SETICON 0x0080u
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_NCCALCSIZE 0x0083u
#define WM_NCHITTEST 0x0084u
#define WM_NCPAINT 0x0085u
#define WM_NCACTIVATE 0x0086u
#define WM_GETDLGCODE 0x0087u
#define WM_NCMOUSEMOVE 0x00A0u
#define WM_NCLBUTTONDOWN 0x00A1u
#define WM_NCLBUTTONUP 0x00A2u
#define WM_NCLBUTTONDBLCLK 0x00A3u
#define WM_KEYFIRST 0x0100u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_DEADCHAR 0x0103u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_KEYLAST 0x0108u
#define WM_INITDIALOG 0x0110u
#define WM_COMMAND 0x0111u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u
#define WM_INITMENU 0x0116u
#define WM_INITMENUPOPUP 0x0117u
#define WM_MENUSELECT 0x011Fu
#define WM_ENTERIDLE 0x0121u
#define WM_CTLCOLORMSGBOX 0x0132u
#define WM_CTLCOLOREDIT 0x0133u
#define WM_CTLCOLORLISTBOX 0x0134u
#define WM_CTLCOLORBTN 0x0135u
#define WM_CTLCOLORDLG 0x0136u
#define WM_CTLCOLORSCROLLBAR 0x0137u
#define WM_CTLCOLORSTATIC 0x0138u
#define WM_MOUSEFIRST 0x0200u
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#define WM_LBUTTONDBLCLK 0x0203u
#define WM_RBUTTONDOWN 0x0204u
#define WM_RBUTTONUP 0x0205u
#define WM_RBUTTONDBLCLK 0x0206u
#define WM_MBUTTONDOWN 0x0207u
#define WM_MBUTTONUP 0x0208u
#define WM_MBUTTONDBLCLK 0x0209u
#define WM_MOUSEWHEEL 0x020Au
#define WM_MOUSELAST 0x020Au
#define WM_PARENTNOTIFY 0x0210u
#define WM_ENTERMENULOOP 0x0211u
#define WM_EXITMENULOOP 0x0212u
#define WM_CAPTURECHANGED 0x0215u
#define WM_MDIACTIVATE 0x0222u
#define WM_CUT 0x0300u
#define WM_COPY 0x0301u
#define WM_PASTE 0x0302u
#define WM_CLEAR 0x0303u
#define WM_UNDO 0x0304u
#define WM_QUERYNEWPALETTE 0x030Fu
#define WM_PALETTEISCHANGING 0x0310u
#define WM_PALETTECHANGED 0x0311u
#define WM_USER 0x0400u
#define WM_APP 0x8000u

// ---- the queue ----
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u
#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u

LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Sends to a window of this thread at once; to HWND_BROADCAST, also posts to
// the top-level windows of the user's other processes without waiting.
BOOL SendNotifyMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Fails (and queues nothing) for a null or destroyed window.
BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostThreadMessage(DWORD thread, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
// TRUE for a message, FALSE for WM_QUIT, -1 for a bad window filter.  A
// headless loop with nothing left that could ever arrive (no message, no
// paint, no timer, no broadcast listener) would wait forever: it gets
// WM_QUIT instead, and qv::win::LoopStalls() counts it.
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();
DWORD GetCurrentThreadId();
DWORD GetWindowThreadProcessId(HWND window, DWORD* process);

// Ids 0xC000 to 0xFFFF, one for a name (case-insensitive) in every process
// of the user; 0 for an empty name or when the table is full.
UINT RegisterWindowMessage(LPCSTR name);

// ---- timers ----
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// ---- hooks ----
QV_DECLARE_HANDLE(HHOOK);
using HOOKPROC = LRESULT (*)(int code, WPARAM wparam, LPARAM lparam);
#define WH_KEYBOARD 2
#define WH_CALLWNDPROC 4
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROCRET 12
#define HC_ACTION 0
#define HC_NOREMOVE 3
struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
struct CWPRETSTRUCT {
  LRESULT lResult;
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
// Hooks of this thread (thread 0 or GetCurrentThreadId()); the newest
// hook of a kind is called first and passes on with CallNextHookEx.
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE module, DWORD thread);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);

// ---- keys ----
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
// The state of a key as of the message last taken from the queue: the high
// bit set while down, the low bit toggled by each press.
SHORT GetKeyState(int key);
// The state now: the high bit while down, the low bit when pressed since
// the last call.
SHORT GetAsyncKeyState(int key);

namespace qv::win {

// Scripted input.  A key pressed or released: the asynchronous state
// changes at once, and a WM_KEYDOWN/WM_KEYUP (WM_SYSKEY* while Alt is
// down) for the focus window, or the active window without one, is queued
// as input; taking it from the queue updates GetKeyState.  Keys without a
// window to go to change only the state.
void PressKey(int key);
void ReleaseKey(int key);
// Sets a key's state without any message (both states), as a user holding
// a key down while a long operation polls GetAsyncKeyState.
void SetKeyDown(int key, bool down);
// Pointer input at a screen point: the pointer moves there, and the message
// (WM_MOUSEMOVE, WM_LBUTTONDOWN ...) goes to the capture window or else to
// the window under the point, which first gets WM_SETCURSOR with its
// hit-test code; client coordinates and the MK_ flags of the buttons and
// keys down go with it.  Returns the window it went to.
HWND MouseInput(UINT message, POINT screen_point);
// Clears the key states, the pointer position and pending input.
void ResetInput();
// Called by GetAsyncKeyState before it answers (a screen back end takes in
// the user's pending input there, during a long operation that runs no
// message loop); returns the previous one.
using KeyPoll = std::function<void()>;
KeyPoll SetKeyPoll(KeyPoll poll);

// Delivers broadcasts posted by the user's other processes (PeekMessage and
// GetMessage also do); returns how many arrived.
int PumpBroadcasts();
// The folder of the per-user rendezvous (registered message names, one
// socket per listening process): $QV_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/quovalen, else /tmp/quovalen-<uid>; made 0700 and used
// only when it is the user's own and no one else's.
std::string RuntimeDirectory();

// Called by GetMessage and WaitMessage when nothing is waiting, before they
// give up (tests use it to script input or advance the clock); returns the
// previous one.
using IdleHandler = std::function<void()>;
IdleHandler SetIdleHandler(IdleHandler handler);
// How many times a GetMessage loop found nothing that could ever arrive.
int LoopStalls();
// Messages waiting in the queue (posted and input).
size_t QueuedMessageCount();

// A palette was realised in a window: WM_PALETTECHANGED (wParam the
// window) goes to every top-level window.
void PaletteChanged(HWND window);

}  // namespace qv::win
