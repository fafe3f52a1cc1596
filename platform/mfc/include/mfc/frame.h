// CFrameWnd: the main window of a document program.  LoadFrame makes it
// with the menu, the accelerators and the caption of one resource id; its
// creation makes the view of the creation context.  It routes commands to
// the active view (and so the document), itself, then the application;
// translates its accelerators; runs the command-update pass over pop-up
// menus and its control bars; shows the idle text and the fly-by texts of
// buttons and menu items in the status bar's first pane and tooltips from
// the command strings (the status text, then after '\n' the tooltip); lays
// its bars out; and closes through its document.
#pragma once

#include <vector>

#include "mfc/cmdui.h"
#include "mfc/docview.h"
#include "mfc/wnd.h"
#include "mfc/bars.h"
#include "win/accel.h"

class CControlBar;

// LoadFrame's style: the document's title is added to the caption.
#define FWS_ADDTOTITLE 0x00008000u
#define FWS_PREFIXTITLE 0x00004000u

class QV_MFC_API CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Menu, accelerators and caption (the string's first field) of
  // resource `id`; FALSE when the window cannot be made.
  virtual BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  virtual void RecalcLayout(BOOL notify = TRUE);
  CView* GetActiveView() const;
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  void InitialUpdateFrame(CDocument* doc, BOOL make_visible);
  virtual void OnUpdateFrameTitle(BOOL add_to_title);

  // The status bar's first pane: a text, or the status text of a command
  // (its string up to '\n'; AFX_IDS_IDLEMESSAGE the idle text).
  void SetMessageText(LPCTSTR text);
  void SetMessageText(UINT id);
  CWnd* GetMessageBar();
  // The status text of a command id, and its tooltip (after '\n').
  virtual void GetMessageString(UINT id, CString& out) const;

  // Docking: the sides this frame lets bars dock at; a bar is docked at
  // the side asked for (AFX_IDW_DOCKBAR_*) when both allow it, else at the
  // first side both allow of top, bottom, left and right.  A floating bar
  // docked comes back into the frame.
  void EnableDocking(DWORD dock_style);
  void DockControlBar(CControlBar* bar, UINT dock_bar_id = 0, const RECT* rect = nullptr);
  // The bar in a floating frame of its own whose top-left corner is at the
  // screen point (moved there when it floats already).
  void FloatControlBar(CControlBar* bar, POINT point, DWORD style = CBRS_ALIGN_TOP);
  // Shows or hides the bar (and a floating bar's frame).
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  CControlBar* GetControlBar(UINT id);
  // The bars' visibility, side (or floating position and width), in the
  // program's profile under "<name>-Summary" and "<name>-Bar<n>".
  void SaveBarState(LPCTSTR profile_name) const;
  void LoadBarState(LPCTSTR profile_name);

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handler_info) override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  // The view of the context; FALSE when it cannot be made.
  virtual BOOL OnCreateClient(CREATESTRUCTA* create, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

  HACCEL m_hAccelTable;
  HMENU m_hMenuDefault;
  UINT m_nIDHelp;
  CString m_strTitle;
  BOOL m_bAutoMenuEnable;
  DWORD m_dwDockStyle;
  UINT m_nIDTracking;     // the command whose status text shows (0: the idle text)
  std::vector<CControlBar*> m_listControlBars;

  int OnCreate(CREATESTRUCTA* create);
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL system_menu);
  void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  void OnSetFocus();
  void OnDestroy();

 protected:
  void PostNcDestroy() override;  // frames delete themselves
  CView* m_pViewActive;
  BOOL m_bAddToTitle;
  BOOL m_bInRecalcLayout = FALSE;
  UINT m_nIDLastMessage = static_cast<UINT>(-1);  // the text shown last (0 the idle text)
  DECLARE_MESSAGE_MAP()
};

// The small frame a floating bar lies in: a tool window with a caption
// (the bar's text) owned by the bar's frame, sized to the bar; a dynamic
// bar is laid out again to its width when it is resized.  Closing it hides
// the bar.  Made and destroyed by the frame's docking calls.
class QV_MFC_API CMiniDockFrameWnd : public CFrameWnd {
  DECLARE_DYNAMIC(CMiniDockFrameWnd)
 public:
  CMiniDockFrameWnd();
  ~CMiniDockFrameWnd() override;
  // FALSE when the window cannot be made.
  BOOL Create(CFrameWnd* site, CControlBar* bar, POINT at);
  void RecalcLayout(BOOL notify = TRUE) override;
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite;
};
