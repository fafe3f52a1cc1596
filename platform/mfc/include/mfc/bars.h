// Control bars: CControlBar (a child of a frame or dialog laid out along
// an edge, updated by the idle command-update pass through its owner),
// CToolBar (a toolbar control loaded from a TOOLBAR resource and its
// bitmap, with tooltips and fly-by status texts of its buttons) and
// CStatusBar (panes of indicators with ids, styles and widths over a
// status bar control).
#pragma once

#include <vector>

#include "mfc/cmdui.h"
#include "mfc/wnd.h"

// Bar styles (the low word is the window's, the rest the bar's).
#define CBRS_ALIGN_LEFT 0x1000u
#define CBRS_ALIGN_TOP 0x2000u
#define CBRS_ALIGN_RIGHT 0x4000u
#define CBRS_ALIGN_BOTTOM 0x8000u
#define CBRS_ALIGN_ANY 0xF000u
#define CBRS_BORDER_LEFT 0x0100u
#define CBRS_BORDER_TOP 0x0200u
#define CBRS_BORDER_RIGHT 0x0400u
#define CBRS_BORDER_BOTTOM 0x0800u
#define CBRS_TOOLTIPS 0x0010u
#define CBRS_FLYBY 0x0020u
#define CBRS_FLOAT_MULTI 0x0040u
#define CBRS_SIZE_DYNAMIC 0x0080u
#define CBRS_SIZE_FIXED 0x0001u
#define CBRS_FLOATING 0x0002u
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_NOALIGN 0x00000000u
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)

// Pane styles.
#define SBPS_NORMAL 0x0000u
#define SBPS_NOBORDERS 0x0100u   // SBT_NOBORDERS
#define SBPS_POPOUT 0x0200u      // SBT_POPOUT
#define SBPS_OWNERDRAW 0x1000u   // SBT_OWNERDRAW
#define SBPS_DISABLED 0x04000000u
#define SBPS_STRETCH 0x08000000u

// The side a bar is docked at in the bar state.
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E

class QV_MFC_API CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  ~CControlBar() override;
  // The bar's size along its edge (stretched across it).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  // Offers the bar's items to `target` (the owner frame or dialog).
  virtual void OnUpdateCmdUI(CCmdTarget* target, BOOL disable_if_no_handler) = 0;
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style; }
  void EnableDocking(DWORD dock_style);
  BOOL IsFloating() const { return FALSE; }
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  DWORD m_dwStyle;      // CBRS_ styles
  DWORD m_dwDockStyle;  // sides it may dock at
  CFrameWnd* m_pDockSite;

 protected:
  // The target of the update pass and of the fly-by texts: the owner.
  CWnd* UpdateTarget() const;
};

class QV_MFC_API CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;
  WNDPROC* GetSuperWndProcAddr() override;
  // A toolbar control child of `parent`; CBRS_TOOLTIPS gives it tooltips.
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* parent, DWORD ctrl_style = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                const RECT& borders = {0, 0, 0, 0}, UINT id = AFX_IDW_TOOLBAR);
  // The TOOLBAR resource's buttons and the images of its bitmap (same
  // id), found through the resource chain; FALSE when either is missing or
  // malformed.
  BOOL LoadToolBar(UINT id);
  BOOL LoadToolBar(LPCTSTR name);
  BOOL SetButtons(const UINT* ids, int count);
  int GetCount() const;
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  void GetItemRect(int index, RECT* rect) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CCmdTarget* target, BOOL disable_if_no_handler) override;
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  CSize m_sizeImage;   // 16 by 15 unless the resource says otherwise
  CSize m_sizeButton;

 protected:
  int m_nHotIndex;  // the button under the pointer (fly-by), -1 none
  // A new fly-by button (-1: none, the idle text again).
  void SetHotIndex(int index, UINT id);
};

class QV_MFC_API CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;
  WNDPROC* GetSuperWndProcAddr() override;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // One pane per id: ID_SEPARATOR panes start empty, the others show the
  // id's string; the first pane stretches.  FALSE for a missing string.
  BOOL SetIndicators(const UINT* ids, int count);
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  // The pane's rectangle in the bar's client coordinates.
  void GetItemRect(int index, RECT* rect) const;
  BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  void GetPaneText(int index, CString& out) const;
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CCmdTarget* target, BOOL disable_if_no_handler) override;
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 protected:
  struct Pane {
    UINT id;
    UINT style;
    int width;  // pixels; a stretching pane takes what the others leave
    CString text;
  };
  std::vector<Pane> m_panes;
  // Hands the panes' edges, texts and styles to the control.
  void UpdateParts();
};
