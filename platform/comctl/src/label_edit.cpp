// The in-place label edit shared by the list view and the tree view: a
// subclassed edit control that ends on Enter, Escape or losing the focus.
#include "label_edit.h"

#include <map>
#include <memory>

#include "win/controls.h"
#include "win/message.h"

namespace qv::comctl {

namespace {

// Runs a label edit by swapping the window procedure of a standard edit control. BeginLabelEdit
// makes the control and files an Editing entry under its handle; EditProc finds the old procedure
// there, passes messages on and calls Finish when the edit should end. Finish reports to the owner
// and destroys the window, and WM_NCDESTROY removes the entry. The entry must be filed before the
// procedure is swapped.
struct Editing {
  WNDPROC super = nullptr;
  LabelEditEnd end;
  bool ended = false;
};

std::map<HWND, std::unique_ptr<Editing>>& Edits() {
  static auto* edits = new std::map<HWND, std::unique_ptr<Editing>>;
  return *edits;
}

void Finish(HWND edit, bool cancel) {
  auto it = Edits().find(edit);
  // Destroying the focused edit sends WM_KILLFOCUS, which comes back here; the flag stops a second
  // report.
  if (it == Edits().end() || it->second->ended) return;
  Editing& e = *it->second;
  e.ended = true;
  std::string text;
  if (!cancel) {
    const int n = GetWindowTextLength(edit);
    // One more byte for the terminator, cut off again below.
    text.resize(static_cast<size_t>(n) + 1);
    GetWindowText(edit, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
  }
  // Moved out first, as the entry may be erased while the callback runs.
  LabelEditEnd end = std::move(e.end);
  if (end) end(cancel, text);
  if (IsWindow(edit)) DestroyWindow(edit);
}

LRESULT EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto it = Edits().find(h);
  if (it == Edits().end()) return DefWindowProc(h, m, w, l);
  // Copied, since the entry may be gone after a nested call.
  const WNDPROC super = it->second->super;
  switch (m) {
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProc(super, h, m, w, l);
    case WM_KEYDOWN:
      if (w == VK_RETURN || w == VK_ESCAPE) {
        Finish(h, w == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      if (w == '\r' || w == 27) return 0;  // no beep, no new line
      break;
    case WM_KILLFOCUS: {
      const LRESULT r = CallWindowProc(super, h, m, w, l);
      Finish(h, false);
      return r;
    }
    case WM_NCDESTROY: {
      // The old procedure sees this last message before its entry goes.
      const LRESULT r = CallWindowProc(super, h, m, w, l);
      Edits().erase(h);
      return r;
    }
    default: break;
  }
  return CallWindowProc(super, h, m, w, l);
}

}  // namespace

HWND BeginLabelEdit(HWND owner, const RECT& rect, const std::string& text, HFONT font, LabelEditEnd end) {
  HWND edit = CreateWindowEx(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                             rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, owner, nullptr,
                             nullptr, nullptr);
  if (!edit) return nullptr;
  auto e = std::make_unique<Editing>();
  e->end = std::move(end);
  e->super = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC));
  Edits()[edit] = std::move(e);
  SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc));
  if (font) SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessage(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return edit;
}

void EndLabelEdit(HWND edit, bool cancel) { Finish(edit, cancel); }

}  // namespace qv::comctl
