// CCmdUI: one menu item, toolbar button or status pane offered to the
// command-update handlers (ON_UPDATE_COMMAND_UI), routed like its command.
// A handler enables, checks or renames it; an item without any handler is
// disabled when the pass asks so and no command handler exists either.
// Also the framework's standard command and string ids.
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"
#include "win/menu.h"

class CWnd;

class QV_MFC_API CCmdUI {
 public:
  CCmdUI();
  virtual ~CCmdUI();
  virtual void Enable(BOOL on = TRUE);
  // 0 unchecked, 1 checked, 2 indeterminate.
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(LPCTSTR text);
  // The handler lets the next target on the route answer too.
  void ContinueRouting();
  // Offers this item to `target`'s route; TRUE when a handler took it.
  BOOL DoUpdate(class CCmdTarget* target, BOOL disable_if_no_handler);

  UINT m_nID;
  UINT m_nIndex;      // the item's position in its menu or bar
  HMENU m_pMenu;      // the menu of a menu item, else null
  HMENU m_pSubMenu;   // the sub-menu a pop-up item opens
  CWnd* m_pOther;     // the bar of a button or pane, else null
  UINT m_nIndexMax;
  BOOL m_bEnableChanged;
  BOOL m_bContinueRouting;
  CCmdUI(const CCmdUI&) = delete;
  CCmdUI& operator=(const CCmdUI&) = delete;
};

// Offers the items of a pop-up menu to the target's route; items without a
// handler are disabled when `auto_enable` (as a frame's m_bAutoMenuEnable).
QV_MFC_API void AfxUpdateMenuItems(HMENU popup, class CCmdTarget* target, BOOL auto_enable);

// ---- standard command ids ----
#define ID_SEPARATOR 0
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE16 0xE11F
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_EDIT_UNDO 0xE12B
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_HELP_INDEX 0xE142
#define ID_HELP_FINDER 0xE143
#define ID_HELP_USING 0xE144
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801

// ---- standard window ids ----
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_PANE_FIRST 0xE900

// ---- standard strings ----
#define AFX_IDS_IDLEMESSAGE 0xE001      // "For help, press F1" in the program's strings
#define AFX_IDS_UNTITLED 0xF000          // the library's own strings from here on
#define AFX_IDP_ASK_TO_SAVE 0xF001
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF002
#define AFX_IDS_ALLFILTER 0xF003
