// CWnd: a C++ object attached to a window.  The permanent map ties a window
// to the object made for it (created through CreateEx, attached or
// subclassed); FromHandle answers a temporary object for any other window.
// Messages reach the object through the class library's window procedure,
// which looks the handler up in the message map, reflects the owner-draw
// messages to the control object they concern, passes the rest to the
// procedure the window had before (the super procedure), drops a framework
// exception that leaves a handler, and after WM_NCDESTROY detaches the
// object and calls its PostNcDestroy.
#pragma once

#include "mfc/cstring.h"
#include "mfc/geometry.h"
#include "mfc/object.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/message.h"
#include "win/window.h"

// Sent by a frame to its descendants before the first showing.
#define WM_INITIALUPDATE 0x0364u
// Asks a window for the help of the current context; TRUE when it gave it.
#define WM_COMMANDHELP 0x0365u
// The framework's own messages: a bar's layout request, a status text
// (wParam a string id, or lParam the text), the idle command-update pass.
#define WM_SIZEPARENT 0x0361u
#define WM_SETMESSAGESTRING 0x0362u
#define WM_IDLEUPDATECMDUI 0x0363u

class CFont;
class CFrameWnd;

class QV_MFC_API CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  CWnd();
  ~CWnd() override;

  HWND m_hWnd;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // ---- the handle map ----
  // The permanent object of the window, else a temporary one (valid until
  // the window goes or DeleteTempMap); null for a null handle.
  static CWnd* FromHandle(HWND window);
  static CWnd* FromHandlePermanent(HWND window);
  // Frees the temporary objects.
  static void DeleteTempMap();
  // Makes this the window's permanent object; FALSE for a null handle, when
  // this object already has a window or the window has a permanent object.
  BOOL Attach(HWND window);
  HWND Detach();
  // Attaches and routes the window's messages through the class library's
  // procedure; the window's previous procedure becomes the super procedure.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // ---- creation ----
  // A null class name is the library's own window class.
  virtual BOOL Create(LPCTSTR class_name, LPCTSTR window_name, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, void* param = nullptr);
  BOOL CreateEx(DWORD ex_style, LPCTSTR class_name, LPCTSTR window_name, DWORD style, int x, int y, int width,
                int height, HWND parent, HMENU id_or_menu, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  // ---- messages ----
  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  // Sends to every child (and their children when deep); with only_permanent
  // only to windows that have a permanent object.
  void SendMessageToDescendants(UINT message, WPARAM wparam = 0, LPARAM lparam = 0, BOOL deep = TRUE,
                                BOOL only_permanent = FALSE);
  // The current message passed to the super procedure.
  LRESULT Default();

  // ---- the tree and geometry ----
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  void SetOwner(CWnd* owner);
  CWnd* GetTopLevelParent() const;
  // The frame window this window lies in (not itself), and the outermost
  // frame; null when there is none.
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  // Lays the control bars among the children with ids first..last along
  // the client area's edges (each asked for its size) and gives what is
  // left to child `left_over`.
  void RepositionBars(UINT first, UINT last, UINT left_over);
  void SetFont(HFONT font, BOOL redraw = TRUE);
  HFONT GetFontHandle() const;
  // The window's font as a (temporary) font object; null for the system font.
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  void GetWindowRect(RECT* rect) const;
  void GetClientRect(RECT* rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
  // Centres the window on its owner (or the alternate), a child on its
  // parent, else on the screen.
  void CenterWindow(CWnd* alternate = nullptr);
  BOOL ShowWindow(int command);
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsWindowVisible() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  void SetWindowText(LPCTSTR text);
  void GetWindowText(CString& out) const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int id, LPCTSTR text);
  int GetDlgItemText(int id, CString& out) const;
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  void Invalidate(BOOL erase = TRUE);
  void UpdateWindow();

  // ---- help ----
  // Logged by the platform's responder.
  virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);
  // Offers WM_COMMANDHELP to this window, then up its owners and parents;
  // when none answers TRUE, opens the help's contents.
  void OnHelp();

  // ---- handling ----
  // A message taken from the queue before it is dispatched; TRUE when it
  // was dealt with (an accelerator, a dialog's keys).
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Handlers of the message maps' window-message entries: default handling.
  int OnCreate(CREATESTRUCTA* create);
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnShowWindow(BOOL show, UINT status);
  void OnInitMenu(HMENU menu);
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL system_menu);
  void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  void OnSetFocus();
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual BOOL OnCommand(WPARAM wparam, LPARAM lparam);
  virtual BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result);
  // A message the control's parent reflected back to the control object
  // (WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_COMMAND); TRUE when handled.
  virtual BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  // Called after WM_NCDESTROY, the object detached; objects that delete
  // themselves do it here.
  virtual void PostNcDestroy();
  // Where the class keeps the procedure its windows had before subclassing.
  virtual WNDPROC* GetSuperWndProcAddr();

  // The class library's window procedure.
  static LRESULT AfxWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The library's own window class name.
  static LPCTSTR AfxWndClass();

 protected:
  WNDPROC m_pfnSuper;  // the window's procedure before it was subclassed
  HWND m_hWndOwner;    // null: the parent

  DECLARE_MESSAGE_MAP()
};

namespace qv::mfc {
// Temporary CWnd objects alive (tests).
QV_MFC_API size_t TempWindowObjects();
}  // namespace qv::mfc
