// Keyboard navigation of dialogs (Tab, groups, Enter, Escape, F1),
// IsDialogMessage, MapDialogRect and the dialog item helpers.
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "win/controls.h"
#include "win/dialog.h"
#include "win/ui.h"

namespace qv::win {
POINT DialogUnitsOf(HWND dlg);
}

namespace {

// Direct children in z-order, which is therefore the Tab and arrow order. The list is a snapshot,
// so callers can send messages while looping over it.
std::vector<HWND> Controls(HWND dlg) {
  std::vector<HWND> v;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) v.push_back(c);
  return v;
}

DWORD Style(HWND c) { return static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)); }
// A control navigation can reach: shown and enabled itself (the dialog may
// still be hidden, as while it is being made).
bool Usable(HWND c) { return (Style(c) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// Direct child of the dialog holding `c` (or null).
HWND ControlOf(HWND dlg, HWND c) {
  while (c && GetParent(c) != dlg) c = GetParent(c);
  // Null when the climb runs out of parents, which is also the result when c is null or the dialog
  // itself.
  return c;
}

}  // namespace

namespace qv::win {

int* DefaultIdOf(HWND dlg);

// Makes a push button the default one or a plain one, keeping its other styles.
void SetPushKind(HWND button, DWORD kind) {
  // The mask clears the low four type bits and keeps the other button flags: 0x8001 becomes 0x8000
  // before kind is added.
  SendMessage(button, BM_SETSTYLE, (Style(button) & 0xFFF0u) | kind, TRUE);
}

// Moves the focus of a dialog to one of its controls as the dialog manager
// does: a push button taking the focus becomes the default button while it
// has it, the dialog's own default button again once the focus leaves the
// push buttons; an edit's whole text is selected.
void DialogSetFocus(HWND dlg, HWND to) {
  // The target may sit deeper than a direct child, such as an edit inside a combo box. It gets the
  // focus itself, while the direct child holding it decides about the default button.
  to = ControlOf(dlg, to) ? to : nullptr;
  if (!to) return;
  const HWND control = ControlOf(dlg, to);
  const auto code = static_cast<UINT>(SendMessage(to, WM_GETDLGCODE, 0, 0));
  const bool push = (SendMessage(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
  const int* defid = DefaultIdOf(dlg);
  const HWND dialog_default = defid && *defid ? GetDlgItem(dlg, *defid) : nullptr;
  // Null if the focus goes to something other than a push button and no default id is set; the
  // loop then leaves no default button.
  const HWND wanted = push ? control : dialog_default;
  for (HWND c : Controls(dlg)) {
    const auto cc = static_cast<UINT>(SendMessage(c, WM_GETDLGCODE, 0, 0));
    // Both tests use the code read before any change, so a button is switched at most once and one
    // already in the right state gets no message.
    if ((cc & DLGC_DEFPUSHBUTTON) && c != wanted) SetPushKind(c, BS_PUSHBUTTON);
    if ((cc & DLGC_UNDEFPUSHBUTTON) && c == wanted) SetPushKind(c, BS_DEFPUSHBUTTON);
  }
  SetFocus(to);
  if (code & DLGC_HASSETSEL) SendMessage(to, EM_SETSEL, 0, -1);
}

}  // namespace qv::win

HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
  std::vector<HWND> v = Controls(dlg);
  if (v.empty()) return nullptr;
  const int n = static_cast<int>(v.size());
  int at = -1;
  control = ControlOf(dlg, control);
  for (int k = 0; k < n; ++k)
    if (v[k] == control) at = k;
  for (int step = 1; step <= n; ++step) {
    // Without a known starting control the walk begins at the first child, or the last when going
    // back. Otherwise it wraps: with n = 5 and at = 0, one step back gives (-1 % 5 + 5) % 5 = 4.
    // The added n is needed because % keeps the negative sign.
    int k = at < 0 ? (previous ? n - step : step - 1) : ((at + (previous ? -step : step)) % n + n) % n;
    if ((Style(v[k]) & WS_TABSTOP) && Usable(v[k])) return v[k];
  }
  // Reached when no child is a usable tab stop; the starting control comes back even though it
  // failed that test itself.
  return at >= 0 ? control : nullptr;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
  std::vector<HWND> v = Controls(dlg);
  control = ControlOf(dlg, control);
  int at = -1;
  for (int k = 0; k < static_cast<int>(v.size()); ++k)
    if (v[k] == control) at = k;
  if (at < 0) return nullptr;
  // The group runs from the item with WS_GROUP at or before the control to
  // the item before the next WS_GROUP.
  int first = at;
  while (first > 0 && !(Style(v[first]) & WS_GROUP)) --first;
  // Starts after the control, so its own WS_GROUP doesn't end its group at once; last is
  // exclusive.
  int last = at + 1;
  while (last < static_cast<int>(v.size()) && !(Style(v[last]) & WS_GROUP)) ++last;
  const int n = last - first;
  for (int step = 1; step < n; ++step) {
    // Wraps within the group: with first = 2, last = 5 and at = 4, a step forward gives 2 + (2 +
    // 1) % 3 = 2.
    int k = first + (((at - first) + (previous ? -step : step)) % n + n) % n;
    if (Usable(v[k])) return v[k];
  }
  return control;
}

BOOL MapDialogRect(HWND dlg, RECT* r) {
  if (!r || !IsWindow(dlg)) return FALSE;
  POINT u = qv::win::DialogUnitsOf(dlg);
  // Multiplying first keeps the fraction until the end: with u.x = 6, 3 units give 18 / 4 = 4
  // pixels, while dividing first would give 0.
  r->left = r->left * u.x / 4;
  r->right = r->right * u.x / 4;
  r->top = r->top * u.y / 8;
  r->bottom = r->bottom * u.y / 8;
  return TRUE;
}

BOOL IsDialogMessage(HWND dlg, MSG* msg) {
  // FALSE leaves the message to the caller's own loop, as it belongs to neither this dialog nor
  // its descendants.
  if (!msg || !IsWindow(dlg) || !msg->hwnd || (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))) return FALSE;
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
    // The control sees the actual message, so its answer can depend on the key pressed.
    const UINT code = static_cast<UINT>(
        SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
    const bool all = (code & DLGC_WANTALLKEYS) != 0;
    const WPARAM key = msg->wParam;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (key == VK_TAB && !all && !(code & DLGC_WANTTAB)) {
      SendMessage(dlg, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
      return TRUE;
    }
    if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && !all &&
        !(code & DLGC_WANTARROWS)) {
      HWND next = GetNextDlgGroupItem(dlg, GetFocus(), key == VK_LEFT || key == VK_UP);
      // An automatic radio button reached by an arrow is also chosen.
      if (next && SendMessage(next, WM_GETDLGCODE, 0, 0) == (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
        // Focus is set directly here, so the default push button is not recalculated as
        // DialogSetFocus would do.
        SetFocus(next);
        // A click is sent only if the button isn't checked yet, so arriving at the chosen one does
        // not click it again.
        if ((Style(next) & 0xFu) == BS_AUTORADIOBUTTON && SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
          SendMessage(next, BM_CLICK, 0, 0);
      } else if (next) {
        qv::win::DialogSetFocus(dlg, next);
      }
      return TRUE;
    }
    if (key == VK_RETURN && !all) {
      HWND focus = ControlOf(dlg, GetFocus());
      int id = IDOK;
      // A focused default push button answers Enter with its own id; otherwise the dialog's
      // default id is used, and IDOK if it reports none.
      if (focus && (SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
        id = GetDlgCtrlID(focus);
      } else {
        LRESULT d = SendMessage(dlg, DM_GETDEFID, 0, 0);
        if (HIWORD(d) == DC_HASDEFID) id = LOWORD(d);
      }
      HWND button = GetDlgItem(dlg, id);
      // A disabled button swallows the key, but an id without a control still sends its command,
      // with a null handle.
      if (!button || IsWindowEnabled(button))
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(button));
      return TRUE;
    }
    if (key == VK_ESCAPE && !all) {
      HWND button = GetDlgItem(dlg, IDCANCEL);
      if (!button || IsWindowEnabled(button))
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(button));
      return TRUE;
    }
    if (key == VK_F1 && !all) {
      HWND focus = GetFocus() ? GetFocus() : dlg;
      HELPINFO hi{};
      hi.cbSize = sizeof(hi);
      hi.iContextType = HELPINFO_WINDOW;
      hi.iCtrlId = GetDlgCtrlID(focus);
      hi.hItemHandle = focus;
      SendMessage(dlg, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
      return TRUE;
    }
  }
  // The message is dispatched here, so after TRUE the caller must not dispatch it again.
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT m, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessage(c, m, wp, lp) : 0;
}

BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  return static_cast<BOOL>(SendMessage(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")));
}

UINT GetDlgItemText(HWND dlg, int id, LPSTR out, int size) {
  // Emptied first, so the caller has a terminated string even if the control doesn't exist.
  if (out && size > 0) out[0] = 0;
  HWND c = GetDlgItem(dlg, id);
  if (!c || !out || size <= 0) return 0;
  return static_cast<UINT>(SendMessage(c, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  // The longest result, "-2147483648", takes 12 bytes with its terminator.
  char text[16];
  if (is_signed) std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemText(dlg, id, text);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed) {
  // Stays FALSE on every early return; only this flag tells a failed read from a real 0.
  if (ok) *ok = FALSE;
  HWND c = GetDlgItem(dlg, id);
  if (!c) return 0;
  int n = GetWindowTextLength(c);
  std::string text(static_cast<size_t>(n < 0 ? 0 : n) + 1, '\0');
  GetWindowText(c, text.data(), static_cast<int>(text.size()));
  // Drops the terminator and whatever part of the buffer was not filled.
  text.resize(std::char_traits<char>::length(text.c_str()));
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (is_signed && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Covers empty or blank text and a lone minus sign.
  if (i >= text.size()) return 0;
  unsigned long long v = 0;
  for (; i < text.size(); ++i) {
    // Anything after the digits fails too, even a trailing blank. In unsigned mode a leading minus
    // ends here.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    // Checked after each digit, so v stays small enough that the next multiplication by ten cannot
    // overflow 64 bits.
    if (v > 0xFFFFFFFFull) return 0;
  }
  if (is_signed) {
    // The negative side reaches one further: 2147483648 is accepted only with a minus sign.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (ok) *ok = TRUE;
    // Negative values travel as two's complement, -5 as 0xFFFFFFFB, and the caller casts back to
    // int.
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
  }
  if (ok) *ok = TRUE;
  return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  // A missing control reads the same as an unchecked one, since BST_UNCHECKED is 0.
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}
