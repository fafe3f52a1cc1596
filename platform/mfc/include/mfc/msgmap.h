// Message maps: the tables by which a class names the handlers of its
// messages, commands and notifications.  Each class's table points at its
// base class's, so a lookup walks from the most derived class to CCmdTarget.
// Handlers are kept as members of CCmdTarget with a signature tag; the map
// macros cast them and the dispatcher casts them back by the tag.
#pragma once

#include "mfc/defs.h"

class CCmdTarget;
struct NMHDR;
using AFX_PMSG = void (CCmdTarget::*)();

// The signatures a map entry's handler may have.
enum AfxSig : UINT {
  AfxSig_end = 0,
  AfxSig_lwl,       // LRESULT (WPARAM, LPARAM): ON_MESSAGE
  AfxSig_vv,        // void (): commands, control notifications, plain messages
  AfxSig_vw,        // void (UINT id): command ranges
  AfxSig_vNMHDRpl,  // void (NMHDR*, LRESULT*): ON_NOTIFY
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
