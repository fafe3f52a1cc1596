// Message maps: the tables by which a class names the handlers of its
// messages, commands and notifications.  Each class's table points at its
// base class's, so a lookup walks from the most derived class to CCmdTarget.
// Handlers are kept as members of CCmdTarget with a signature tag; the map
// macros cast them and the dispatcher casts them back by the tag.
#pragma once

#include "mfc/defs.h"

class CCmdTarget;
class CCmdUI;
struct NMHDR;
struct CREATESTRUCTA;
using AFX_PMSG = void (CCmdTarget::*)();

// The signatures a map entry's handler may have.
enum AfxSig : UINT {
  AfxSig_end = 0,
  AfxSig_lwl,       // LRESULT (WPARAM, LPARAM): ON_MESSAGE
  AfxSig_vv,        // void (): commands, control notifications, plain messages
  AfxSig_vw,        // void (UINT id): command ranges
  AfxSig_vNMHDRpl,  // void (NMHDR*, LRESULT*): ON_NOTIFY
  AfxSig_cmdui,     // void (CCmdUI*): ON_UPDATE_COMMAND_UI
  AfxSig_is,        // int (CREATESTRUCT*): WM_CREATE
  AfxSig_vwii,      // void (UINT, int, int): WM_SIZE
  AfxSig_vbw,       // void (BOOL, UINT): WM_SHOWWINDOW
  AfxSig_vwwh,      // void (HMENU, UINT, BOOL): WM_INITMENUPOPUP
  AfxSig_vwwx,      // void (UINT, UINT, HMENU): WM_MENUSELECT
  AfxSig_vh,        // void (HMENU): WM_INITMENU
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_COMMAND / WM_NOTIFY for commands and notifications
  UINT nCode;     // the notification code (0 for a command)
  UINT nID;       // first and last control or command id
  UINT nLastID;
  UINT nSig;
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                        \
 protected:                                          \
  static const AFX_MSGMAP* GetThisMessageMap();      \
  virtual const AFX_MSGMAP* GetMessageMap() const;   \
                                                     \
 public:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                   \
    typedef theClass ThisClass;                                                       \
    typedef baseClass TheBaseClass;                                                   \
    static_cast<void>(sizeof(ThisClass*));                                            \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                  \
  {0, 0, 0, 0, AfxSig_end, nullptr}};                                      \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]}; \
  return &map;                                                             \
  }

// The handler kept as the map's type and taken back by the signature tag.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
template <class F>
inline AFX_PMSG QvAfxToPmsg(F CCmdTarget::*f) {
  return reinterpret_cast<AFX_PMSG>(f);
}
template <class F>
inline F CCmdTarget::*QvAfxFromPmsg(AFX_PMSG f) {
  return reinterpret_cast<F CCmdTarget::*>(f);
}
#pragma GCC diagnostic pop

// Casts a handler of ThisClass with the given signature to the map's type.
#define QV_AFX_PMSG(sig_type, fn) \
  QvAfxToPmsg<sig_type>(static_cast<sig_type CCmdTarget::*>(static_cast<sig_type ThisClass::*>(fn)))

using QvAfxSig_lwl = LRESULT(WPARAM, LPARAM);
using QvAfxSig_vv = void();
using QvAfxSig_vw = void(UINT);
using QvAfxSig_vNMHDRpl = void(NMHDR*, LRESULT*);
using QvAfxSig_cmdui = void(CCmdUI*);
using QvAfxSig_is = int(CREATESTRUCTA*);
using QvAfxSig_vwii = void(UINT, int, int);
using QvAfxSig_vbw = void(BOOL, UINT);
using QvAfxSig_vwwh = void(HMENU, UINT, BOOL);
using QvAfxSig_vwwx = void(UINT, UINT, HMENU);
using QvAfxSig_vh = void(HMENU);

#define ON_MESSAGE(message, fn) {message, 0, 0, 0, AfxSig_lwl, QV_AFX_PMSG(QvAfxSig_lwl, &ThisClass::fn)},
// A plain message handled by a void() member.
#define QV_ON_MESSAGE_VOID(message, fn) {message, 0, 0, 0, AfxSig_vv, QV_AFX_PMSG(QvAfxSig_vv, &ThisClass::fn)},
#define ON_COMMAND(id, fn) {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), AfxSig_vv, \
                            QV_AFX_PMSG(QvAfxSig_vv, &ThisClass::fn)},
#define ON_COMMAND_RANGE(id, last, fn) {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(last), \
                                        AfxSig_vw, QV_AFX_PMSG(QvAfxSig_vw, &ThisClass::fn)},
#define ON_CONTROL(code, id, fn) {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), \
                                  static_cast<UINT>(id), AfxSig_vv, QV_AFX_PMSG(QvAfxSig_vv, &ThisClass::fn)},
#define ON_NOTIFY(code, id, fn) {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), \
                                 static_cast<UINT>(id), AfxSig_vNMHDRpl, QV_AFX_PMSG(QvAfxSig_vNMHDRpl, &ThisClass::fn)},
#define ON_BN_CLICKED(id, fn) ON_CONTROL(0, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(5, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(0x0300, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(0x0200, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(0x0100, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(1, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(2, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(1, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(5, id, fn)
#define ON_WM_DESTROY() QV_ON_MESSAGE_VOID(WM_DESTROY, OnDestroy)
#define ON_WM_PAINT() QV_ON_MESSAGE_VOID(WM_PAINT, OnPaint)

// The command-update pass: OnCmdMsg with this code and a CCmdUI.
#define CN_UPDATE_COMMAND_UI (static_cast<UINT>(-1))
#define ON_UPDATE_COMMAND_UI(id, fn) {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(id), \
                                      AfxSig_cmdui, QV_AFX_PMSG(QvAfxSig_cmdui, &ThisClass::fn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, last, fn) {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), \
                                      static_cast<UINT>(last), AfxSig_cmdui, QV_AFX_PMSG(QvAfxSig_cmdui, &ThisClass::fn)},
// Window messages with their own handler signatures.
#define ON_WM_CREATE() {0x0001u, 0, 0, 0, AfxSig_is, QV_AFX_PMSG(QvAfxSig_is, &ThisClass::OnCreate)},
#define ON_WM_CLOSE() QV_ON_MESSAGE_VOID(0x0010u, OnClose)
#define ON_WM_SIZE() {0x0005u, 0, 0, 0, AfxSig_vwii, QV_AFX_PMSG(QvAfxSig_vwii, &ThisClass::OnSize)},
#define ON_WM_SHOWWINDOW() {0x0018u, 0, 0, 0, AfxSig_vbw, QV_AFX_PMSG(QvAfxSig_vbw, &ThisClass::OnShowWindow)},
#define ON_WM_INITMENU() {0x0116u, 0, 0, 0, AfxSig_vh, QV_AFX_PMSG(QvAfxSig_vh, &ThisClass::OnInitMenu)},
#define ON_WM_INITMENUPOPUP() {0x0117u, 0, 0, 0, AfxSig_vwwh, QV_AFX_PMSG(QvAfxSig_vwwh, &ThisClass::OnInitMenuPopup)},
#define ON_WM_MENUSELECT() {0x011Fu, 0, 0, 0, AfxSig_vwwx, QV_AFX_PMSG(QvAfxSig_vwwx, &ThisClass::OnMenuSelect)},
#define ON_WM_SETFOCUS() QV_ON_MESSAGE_VOID(0x0007u, OnSetFocus)
