// The command-update item and the update pass over a pop-up menu.
#include "mfc/cmdui.h"

#include <string>

#include "mfc/msgmap.h"
#include "mfc/wnd.h"

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr), m_nIndexMax(0),
      m_bEnableChanged(FALSE), m_bContinueRouting(FALSE) {}
CCmdUI::~CCmdUI() = default;

void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) {
    EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  } else if (m_pOther) {
    m_pOther->EnableWindow(on);
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu) CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(LPCTSTR text) {
  // A menu item is renamed in place, keeping its state; a window (a pane's
  // control, say) takes the text.
  if (m_pMenu) {
    const UINT state = GetMenuState(m_pMenu, m_nIndex, MF_BYPOSITION);
    if (state == static_cast<UINT>(-1) || (state & (MF_POPUP | MF_SEPARATOR))) return;
    ModifyMenu(m_pMenu, m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
               m_nID, text ? text : "");
  } else if (m_pOther) {
    m_pOther->SetWindowText(text);
  }
}

void CCmdUI::ContinueRouting() { m_bContinueRouting = TRUE; }

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disable_if_no_handler) {
  if (!target || m_nID == 0 || m_nID >= 0xF000) return TRUE;  // separators, system commands
  m_bEnableChanged = FALSE;
  m_bContinueRouting = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (!handled && disable_if_no_handler && !m_bEnableChanged) {
    // Enabled exactly when a command handler exists somewhere on the route.
    int has_handler = 0;
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &has_handler));
  }
  return handled;
}

void AfxUpdateMenuItems(HMENU popup, CCmdTarget* target, BOOL auto_enable) {
  if (!popup || !target) return;
  CCmdUI state;
  state.m_pMenu = popup;
  int count = GetMenuItemCount(popup);
  state.m_nIndexMax = count < 0 ? 0 : static_cast<UINT>(count);
  for (int i = 0; i < count; ++i) {
    state.m_nIndex = static_cast<UINT>(i);
    state.m_nID = GetMenuItemID(popup, i);
    if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;  // separators and pop-ups
    state.DoUpdate(target, auto_enable);
  }
}
