// The dialog manager: the dialog class, dialogs and their controls made
// from templates, DefDlgProc, EndDialog and the modal loop.  Keyboard
// navigation and the item helpers are in dlg_keys.cpp.
#include <algorithm>
#include <cstring>
#include <map>

#include "win/controls.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/metrics.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/ui.h"
#include "win/uipaint.h"

namespace qv::win {

// Turns parsed templates into dialog windows, passes their messages through the application's
// procedure and runs modal dialogs to their result. Create makes the window, stores its state in a
// map keyed by handle, adds the controls and sends WM_INITDIALOG; the modal entry points then hand
// the window to RunModal. DefDlgProc finds the procedure in the window's extra bytes, while saved
// focus, default id, font and result sit in the map. EndDialog marks that entry, and WM_NCDESTROY
// erases it. Application code can destroy the dialog during a message, so the handle and entry are
// looked up again afterwards.
void DialogSetFocus(HWND dlg, HWND to);
void SetPushKind(HWND button, DWORD kind);

namespace {

struct DlgState {
  bool modal = false;
  // Set by EndDialog and polled by RunModal. It does not mean that the window is gone, as
  // EndDialog merely hides it.
  bool ended = false;
  INT_PTR result = 0;
  // Pixels per base unit: x spans 4 horizontal dialog units, y spans 8 vertical ones.
  POINT units{8, 16};
  // Zero means that no default is recorded; DM_GETDEFID then searches the children for a default
  // push button.
  int defid = 0;
  HWND focus = nullptr;  // the control that gets the focus back on activation
  HFONT font = nullptr;  // the template's font, made for the dialog
};

// The map is never freed, so it stays usable during static destruction. Adding an entry does not
// move the others, so a pointer into one holds until that dialog's entry is erased.
std::map<HWND, DlgState>& States() {
  static auto* s = new std::map<HWND, DlgState>;
  return *s;
}

// Lets DefDlgProc attach the procedure at WM_NCCREATE, while CreateWindowEx is still running and
// Create has no handle yet.
DLGPROC g_pending = nullptr;  // the procedure of the dialog being created
DialogDriver& Driver() {
  static auto* d = new DialogDriver;
  return *d;
}

constexpr char kDialogClass[] = "#32770";

void RegisterDialogClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DefDlgProc;
  // The extra bytes hold DWLP_DLGPROC and DWLP_MSGRESULT, which DefDlgProc reads and writes for
  // its windows. A template that names its own class needs the same room there.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  // A class background may be a system colour index plus one, in place of a real brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1));  // COLOR_3DFACE
  wc.lpszClassName = kDialogClass;
  RegisterSystemClass(wc);
}

// Dialog units to pixels, rounded toward zero: a width of 7 with a 6 pixel unit gives 7 * 6 / 4 =
// 10.
int Scale(int v, int unit, int div) { return v * unit / div; }

// Messages whose answer is the procedure's own return value.
bool DirectAnswer(UINT m) {
  return m == WM_INITDIALOG || m == WM_QUERYDRAGICON || (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC) ||
         m == 0x0039 /*WM_COMPAREITEM*/ || m == 0x002E /*WM_VKEYTOITEM*/ || m == 0x002F /*WM_CHARTOITEM*/;
}

// Where a DS_CENTER dialog goes: centred over its owner's window (the
// work area without one); DS_CENTERMOUSE: centred on the pointer.  Either
// way kept inside the work area.
POINT CentredAt(DWORD style, HWND parent, const RECT& size) {
  // The whole screen is the starting value, so the rectangle is usable even if the work area query
  // writes nothing.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const int w = size.right - size.left, h = size.bottom - size.top;
  POINT centre{(work.left + work.right) / 2, (work.top + work.bottom) / 2};
  if (style & DS_CENTERMOUSE) {
    GetCursorPos(&centre);
  } else if (parent) {
    RECT o;
    GetWindowRect(GetAncestor(parent, GA_ROOT), &o);
    centre = POINT{(o.left + o.right) / 2, (o.top + o.bottom) / 2};
  }
  POINT at{centre.x - w / 2, centre.y - h / 2};
  // The upper limit is applied first and the lower one last, so an oversized dialog keeps its top
  // left corner in view. With a work area from 0 to 800 and a width of 1000, min gives at most
  // -200 and max brings it back to 0.
  at.x = std::max(work.left, std::min(at.x, static_cast<LONG>(work.right - w)));
  at.y = std::max(work.top, std::min(at.y, static_cast<LONG>(work.bottom - h)));
  return at;
}

// Shared by the modal and modeless entry points. Returns null if the template is refused, the
// window or a required control cannot be made, or the dialog is destroyed during WM_INITDIALOG.
HWND Create(HINSTANCE module, const void* bytes, size_t size, HWND parent, DLGPROC proc, LPARAM param,
            bool modal) {
  DialogTemplate t;
  if (!ParseDialogTemplate(bytes, size, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RegisterDialogClass();
  const POINT u = DialogBaseUnits(t);
  const bool child = (t.style & WS_CHILD) != 0;
  // Visibility is held back until the controls exist and WM_INITDIALOG has run; the template's own
  // flag is honoured at the end.
  DWORD style = t.style & ~WS_VISIBLE;
  // The template gives the client size. A 200 by 100 template with 6 by 13 units becomes 300 by
  // 162 pixels, which AdjustWindowRectEx then widens by the frame and menu, so left and top may
  // turn negative.
  RECT r{0, 0, Scale(t.cx, u.x, 4), Scale(t.cy, u.y, 8)};
  AdjustWindowRectEx(&r, style, !t.menu.empty(), t.ex_style);
  POINT at{Scale(t.x, u.x, 4), Scale(t.y, u.y, 8)};
  // A top-level dialog is positioned relative to its parent's client area unless DS_ABSALIGN is
  // set; a child's position is already in parent coordinates.
  if (!child && parent && !(t.style & DS_ABSALIGN)) ClientToScreen(parent, &at);
  if (!child && (t.style & (DS_CENTER | DS_CENTERMOUSE))) at = CentredAt(t.style, parent, r);
  const std::string cls = t.class_name.empty() ? std::string(kDialogClass) : t.class_name;
  // Saved and put back because creating this window can run code that creates another dialog.
  DLGPROC saved = g_pending;
  g_pending = proc;
  // The template's menu bar, loaded from the same module (the dialog owns it).
  HMENU menu = t.menu.empty() || child ? nullptr : LoadMenu(module, t.menu.c_str());
  HWND dlg = CreateWindowEx(t.ex_style, cls.c_str(), t.title.c_str(), style, at.x, at.y, r.right - r.left,
                            r.bottom - r.top, parent, menu, module, nullptr);
  g_pending = saved;
  if (!dlg) {
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  // Covers a template class whose window procedure did not pass WM_NCCREATE on to DefDlgProc.
  if (GetWindowLongPtr(dlg, DWLP_DLGPROC) == 0)
    SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  // The entry starts here, after CreateWindowEx has returned. During the creation messages
  // DialogUnitsOf still answers 8 by 16 and SavedFocusOf answers null.
  DlgState& st = States()[dlg];
  st.modal = modal;
  st.units = u;
  if (t.has_font) {
    // The template's font through the font services (none without them:
    // the controls then draw in the DC's own font).
    const UiPainter* painter = GetUiPainter();
    HFONT font = painter && painter->create_font
                     ? painter->create_font(t.face.c_str(), t.point_size, t.weight, t.italic, t.charset)
                     : nullptr;
    // The dialog owns this font, and WM_NCDESTROY deletes it through the painter.
    States()[dlg].font = font;
    SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  for (const DialogItem& it : t.items) {
    // Controls are forced to be children whatever the template says, and ids are cut to 16 bits.
    // The creation data belongs to the local template, so the pointer is dead once Create returns.
    HWND c = CreateWindowEx(it.ex_style | WS_EX_NOPARENTNOTIFY, it.class_name.c_str(), it.text.c_str(),
                            (it.style | WS_CHILD) & ~WS_POPUP, Scale(it.x, u.x, 4), Scale(it.y, u.y, 8),
                            Scale(it.cx, u.x, 4), Scale(it.cy, u.y, 8), dlg,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(it.id & 0xFFFF)), module,
                            it.creation_data.empty() ? nullptr : const_cast<uint8_t*>(it.creation_data.data()));
    if (!c) {
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      // Set after DestroyWindow, so that nothing run by the teardown can overwrite the error.
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (t.has_font) SendMessage(c, WM_SETFONT, SendMessage(dlg, WM_GETFONT, 0, 0), FALSE);
    // The first default push button of the template is the dialog's default.
    if (!States()[dlg].defid && (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
      States()[dlg].defid = it.id & 0xFFFF;
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A nonzero answer asks for the default focus; zero means that the procedure has dealt with the
  // focus itself.
  const bool focus_first = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) != 0;
  if (!IsWindow(dlg)) return nullptr;
  if (focus_first) {
    // Asked again, since WM_INITDIALOG may have disabled, hidden or removed the control found
    // before.
    HWND f = GetNextDlgTabItem(dlg, nullptr, FALSE);
    States()[dlg].focus = f;
    if (f) DialogSetFocus(dlg, f);
  }
  if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

const void* TemplateOf(HINSTANCE module, LPCSTR name, size_t* size) {
  HRSRC r = FindResource(module, name, "DIALOG");
  if (!r) return nullptr;
  *size = SizeofResource(module, r);
  return LockResource(LoadResource(module, r));
}

// A modal dialog gives the focus back, as it ends, to the window that had
// it before the dialog took it, unless that window is gone or disabled or
// the focus has meanwhile gone elsewhere than the owner.
INT_PTR RunModal(HWND dlg, HWND owner, HWND focus_before) {
  if (!dlg) return -1;
  // Remembered so that an owner which was already disabled, perhaps by another modal dialog, is
  // not enabled at the end.
  bool owner_enabled = owner && IsWindowEnabled(owner);
  if (owner_enabled) EnableWindow(owner, FALSE);
  auto ended = [&] {
    auto it = States().find(dlg);
    return !IsWindow(dlg) || it == States().end() || it->second.ended;
  };
  // With no driver set, the dialog is answered as if Cancel had been pressed, and ended by force
  // if its procedure does not react.
  if (!ended() && !Driver()) {
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
    if (!ended()) EndDialog(dlg, IDCANCEL);
  }
  if (!ended()) {
    // A modal dialog is shown as its loop starts, whatever its template says.
    if (!IsWindowVisible(dlg)) ShowWindow(dlg, SW_SHOWNORMAL);
    // A copy, so replacing the driver while this loop runs does not destroy the function being
    // called.
    DialogDriver driver = Driver();
    IdleHandler before = SetIdleHandler([&] {
      if (!ended()) driver(dlg);
    });
    MSG m;
    while (!ended()) {
      // Tells two kinds of FALSE apart. If the stall count is unchanged, WM_QUIT was taken from
      // the queue, and it is posted again so that the outer loop ends too.
      const int stalls = LoopStalls();
      BOOL got = GetMessage(&m, nullptr, 0, 0);
      if (got == FALSE) {
        if (LoopStalls() == stalls) PostQuitMessage(static_cast<int>(m.wParam));
        if (!ended()) EndDialog(dlg, IDCANCEL);
        break;
      }
      if (got < 0) break;
      if (!IsDialogMessage(dlg, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    }
    // The handler refers to locals of this call, so it must be replaced before the function
    // returns.
    SetIdleHandler(before);
  }
  INT_PTR result = IDCANCEL;
  // Read before DestroyWindow, because WM_NCDESTROY erases the entry. If the procedure has already
  // destroyed the dialog, IDCANCEL stands.
  auto it = States().find(dlg);
  if (it != States().end()) result = it->second.result;
  // Enabled before the dialog is destroyed; otherwise the system could not activate the owner and
  // would pick another window.
  if (owner_enabled) EnableWindow(owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (focus_before && IsWindow(focus_before) && IsWindowEnabled(focus_before) &&
      (!GetFocus() || GetFocus() == owner))
    SetFocus(focus_before);
  return result;
}

}  // namespace

DialogDriver SetDialogDriver(DialogDriver driver) {
  DialogDriver old = std::move(Driver());
  Driver() = std::move(driver);
  return old;
}

POINT DialogUnitsOf(HWND dlg) {
  auto it = States().find(dlg);
  if (it == States().end()) return POINT{8, 16};
  return it->second.units;
}

// Points into the state entry, or is null for a window without one. Do not keep it across messages
// that may destroy the dialog.
HWND* SavedFocusOf(HWND dlg) {
  auto it = States().find(dlg);
  return it == States().end() ? nullptr : &it->second.focus;
}

int* DefaultIdOf(HWND dlg) {
  auto it = States().find(dlg);
  return it == States().end() ? nullptr : &it->second.defid;
}

}  // namespace qv::win

using qv::win::States;

HWND CreateDialogIndirectParam(HINSTANCE module, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  // The caller's memory carries no size: read at most what a template of
  // 0xFFFF items of the longest form could take.
  return qv::win::Create(module, tmpl, tmpl ? 64u * 1024u * 1024u : 0u, parent, proc, param, false);
}

HWND CreateDialogParam(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  size_t size = 0;
  const void* t = qv::win::TemplateOf(module, name, &size);
  if (!t) return nullptr;
  return qv::win::Create(module, t, size, parent, proc, param, false);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE module, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM param) {
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  // Taken before Create, which may move the focus into the new dialog.
  HWND focus = GetFocus();
  HWND d = qv::win::Create(module, tmpl, tmpl ? 64u * 1024u * 1024u : 0u, owner, proc, param, true);
  return qv::win::RunModal(d, owner, focus);
}

INT_PTR DialogBoxParam(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  size_t size = 0;
  const void* t = qv::win::TemplateOf(module, name, &size);
  if (!t) return -1;
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  HWND focus = GetFocus();
  HWND d = qv::win::Create(module, t, size, owner, proc, param, true);
  return qv::win::RunModal(d, owner, focus);
}

// Does not destroy anything: RunModal does that for a modal dialog, and a modeless one stays
// hidden until its creator destroys it. Calling it from WM_INITDIALOG works, since the entry
// exists by then and the loop is never entered.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto it = States().find(dialog);
  if (it == States().end() || !IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  it->second.ended = true;
  it->second.result = result;
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// The dialog procedure sees the message first, and the defaults below run if it returns zero and
// the window still exists.
LRESULT DefDlgProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_NCCREATE && qv::win::g_pending && GetWindowLongPtr(h, DWLP_DLGPROC) == 0)
    SetWindowLongPtr(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(qv::win::g_pending));
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(h, DWLP_DLGPROC));
  if (proc) {
    // Cleared so that a procedure returning TRUE without setting a result yields 0, not the value
    // left by an earlier message.
    SetWindowLongPtr(h, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(h, m, wp, lp);
    if (r) {
      if (qv::win::DirectAnswer(m)) return r;
      return IsWindow(h) ? GetWindowLongPtr(h, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(h)) return 0;
  }
  switch (m) {
    case WM_INITDIALOG: return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system, so they are masked off
      // before comparing.
      if ((wp & 0xFFF0) == SC_CLOSE) return SendMessage(h, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE: {
      // A disabled Cancel button blocks closing. Without such a button the command is still sent,
      // with a null control handle.
      HWND cancel = GetDlgItem(h, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        SendMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID: {
      int* id = qv::win::DefaultIdOf(h);
      if (id && *id) return MAKELONG(*id, DC_HASDEFID);
      for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return MAKELONG(GetDlgCtrlID(c), DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID: {
      int* id = qv::win::DefaultIdOf(h);
      if (!id) return TRUE;
      // The buttons' faces follow: the old default plain, the new one default.
      HWND old = *id ? GetDlgItem(h, *id) : nullptr;
      HWND now = wp ? GetDlgItem(h, static_cast<int>(wp)) : nullptr;
      *id = static_cast<int>(wp);
      // The button codes are checked first, so a control that is not a push button is not restyled
      // when its id is the default.
      if (old && old != now && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        qv::win::SetPushKind(old, BS_PUSHBUTTON);
      if (now && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        qv::win::SetPushKind(now, BS_DEFPUSHBUTTON);
      return TRUE;
    }
    case WM_NEXTDLGCTL: {
      // The low word of lp decides how wp is read: nonzero makes it the control's handle, zero
      // makes it a direction, with nonzero meaning backwards.
      HWND f = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(h, GetFocus(), wp != 0);
      if (f) qv::win::DialogSetFocus(h, f);
      return 0;
    }
    case WM_ACTIVATE: {
      HWND* saved = qv::win::SavedFocusOf(h);
      HWND f = GetFocus();
      if (LOWORD(wp) == WA_INACTIVE) {
        if (saved && f && IsChild(h, f)) *saved = f;
        return 0;
      }
      if (f && IsChild(h, f)) return 0;
      // The saved control may have been destroyed since; the first tab stop is then used, and
      // failing that the dialog itself.
      HWND to = saved && *saved && IsChild(h, *saved) ? *saved : GetNextDlgTabItem(h, nullptr, FALSE);
      SetFocus(to ? to : h);
      return 0;
    }
    case WM_SETFOCUS: {
      HWND* saved = qv::win::SavedFocusOf(h);
      HWND to = saved && *saved && IsChild(h, *saved) ? *saved : GetNextDlgTabItem(h, nullptr, FALSE);
      if (to) SetFocus(to);
      return 0;
    }
    case WM_NCDESTROY: {
      if (HMENU bar = GetMenu(h)) {
        SetMenu(h, nullptr);
        DestroyMenu(bar);
      }
      auto it = States().find(h);
      if (it != States().end() && it->second.font) {
        const qv::win::UiPainter* painter = qv::win::GetUiPainter();
        if (painter && painter->delete_font) painter->delete_font(it->second.font);
      }
      States().erase(h);
      return DefWindowProc(h, m, wp, lp);
    }
    case WM_ERASEBKGND:
    case WM_SHOWWINDOW:
    default: return DefWindowProc(h, m, wp, lp);
  }
}
