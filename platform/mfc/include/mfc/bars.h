// Control bars: CControlBar (a child of a frame or dialog laid out along
// an edge, updated by the idle command-update pass through its owner),
// CToolBar (a toolbar control loaded from a TOOLBAR resource and its
// bitmap, with tooltips and fly-by status texts of its buttons) and
// CStatusBar (panes of indicators with ids, styles and widths over a
// status bar control).  Bars dock at any side of their frame (a toolbar at
// the left or right is one column of buttons) or float in a small frame of
// their own (CMiniDockFrameWnd, frame.h); a toolbar with CBRS_SIZE_DYNAMIC
// is laid out again in rows to the width of its floating frame, one with
// CBRS_SIZE_FIXED keeps the rows its buttons' TBBS_WRAPPED give.  A
// toolbar is dragged by the place beside its buttons: let go near a side
// of its frame it docks there, elsewhere it floats; a double click there
// floats it or docks it where it was.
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
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)

// A toolbar button that ends its row (GetButtonStyle, SetButtonStyle).
#define TBBS_WRAPPED 0x00200000u

// What CalcDynamicLayout is asked for: a length across (LM_HORZ) or down
// (LM_LENGTHY) the floating bar, the width last kept (LM_MRUWIDTH), the
// layout of a bar docked along the top or bottom (LM_HORZDOCK) or a side
// (LM_VERTDOCK); LM_COMMIT keeps the width.
#define LM_STRETCH 0x01u
#define LM_HORZ 0x02u
#define LM_MRUWIDTH 0x04u
#define LM_HORZDOCK 0x08u
#define LM_VERTDOCK 0x10u
#define LM_LENGTHY 0x20u
#define LM_COMMIT 0x40u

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
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F  // in the bar state: floating

class QV_MFC_API CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  ~CControlBar() override;
  // The bar's size along its edge (stretched across it).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  // The bar's size as asked by the LM_ mode (a floating bar's, or a docked
  // one's); bars without a layout of their own answer CalcFixedLayout's.
  virtual CSize CalcDynamicLayout(int length, DWORD mode);
  // Offers the bar's items to `target` (the owner frame or dialog).
  virtual void OnUpdateCmdUI(CCmdTarget* target, BOOL disable_if_no_handler) = 0;
  DWORD GetBarStyle() const { return m_dwStyle; }
  // CBRS_TOOLTIPS changed here gives or takes the control's tooltips.
  void SetBarStyle(DWORD style);
  void EnableDocking(DWORD dock_style);
  BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  DWORD m_dwStyle;      // CBRS_ styles
  DWORD m_dwDockStyle;  // sides it may dock at
  CFrameWnd* m_pDockSite;
  UINT m_nDockBarID;    // the side it is (or was last) docked at, AFX_IDW_DOCKBAR_*

 protected:
  virtual void OnBarStyleChange(DWORD old_style, DWORD new_style);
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
  // Docked at the top or bottom: one row; at a side: one column (with
  // CBRS_SIZE_FIXED the rows the buttons say).
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  // Floating with CBRS_SIZE_DYNAMIC: rows of buttons as wide as `length`
  // allows (LM_HORZ), or as few rows as fit in `length` down (LM_LENGTHY),
  // or as wide as last kept (LM_MRUWIDTH); without it the rows stay.
  CSize CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CCmdTarget* target, BOOL disable_if_no_handler) override;
  BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

  CSize m_sizeImage;   // 16 by 15 unless the resource says otherwise
  CSize m_sizeButton;
  int m_nMRUWidth;     // the floating width last kept

 protected:
  int m_nHotIndex;  // the button under the pointer (fly-by), -1 none
  // A new fly-by button (-1: none, the idle text again).
  void SetHotIndex(int index, UINT id);
  void OnBarStyleChange(DWORD old_style, DWORD new_style) override;
  // Row ends after the buttons that fill `width` (INT_MAX one row, -1 one
  // column); the extent of the buttons afterwards.
  CSize WrapTo(int width);
  CSize Extent() const;
  // A drag beside the buttons: where it was pressed (in the bar), while
  // the button is down.
  bool m_bDragging;
  POINT m_ptGrab;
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
  void OnBarStyleChange(DWORD old_style, DWORD new_style) override;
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
