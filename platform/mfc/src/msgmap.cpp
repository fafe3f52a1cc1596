// The root of the message maps and the command lookup of CCmdTarget.
#include "mfc/object.h"
#include "win/message.h"

// The end of the map chain: the null base function stops the walk in FindMessageEntry, and the
// lone AfxSig_end entry matches nothing.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches from the object's own map towards the base maps and returns the first match, so a
// derived class's entry hides a base class's entry for the same message.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->nSig != AfxSig_end; ++e) {
      if (e->nMessage != message) continue;
      if (message == WM_COMMAND || message == WM_NOTIFY) {
        // An entry covers a range of ids: with nID 100 and nLastID 109 it takes id 105, provided
        // the code is equal too.
        if (e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
      } else {
        return e;
      }
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, void* handler_info) {
  bool update = static_cast<UINT>(code) == CN_UPDATE_COMMAND_UI;
  // A non-null extra is an AFX_NOTIFY from CWnd::OnNotify, except in an update request, where it
  // is the CCmdUI.
  UINT message = extra && !update ? WM_NOTIFY : WM_COMMAND;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, static_cast<UINT>(code), id);
  if (!e) return FALSE;
  if (handler_info) return TRUE;  // only asked whether a handler exists
  switch (e->nSig) {
    case AfxSig_vv: (this->*e->pfn)(); return TRUE;
    case AfxSig_vw: (this->*QvAfxFromPmsg<void(UINT)>(e->pfn))(id); return TRUE;
    case AfxSig_cmdui:
      // Without this test an ordinary command with the same entry would have its extra cast to the
      // wrong type.
      if (!update || !extra) return FALSE;
      (this->*QvAfxFromPmsg<void(CCmdUI*)>(e->pfn))(static_cast<CCmdUI*>(extra));
      return TRUE;
    case AfxSig_vNMHDRpl: {
      auto* n = static_cast<AFX_NOTIFY*>(extra);
      (this->*QvAfxFromPmsg<void(NMHDR*, LRESULT*)>(e->pfn))(n->pNMHDR, n->pResult);
      return TRUE;
    }
    default: return FALSE;
  }
}
