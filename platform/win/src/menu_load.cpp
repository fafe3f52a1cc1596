// Menus from templates (LoadMenu, LoadMenuIndirect, the bounds-checked
// template reader), the menu bars of top-level windows, and shortcut menus
// (TrackPopupMenu) chosen through the test's popup driver.
#include <cstring>
#include <string>

#include "win/menu.h"
#include "win/resource.h"
#include "win/system.h"

namespace qv::win {

namespace {

constexpr int kMaxDepth = 32;
// Templates handed over without a size are read under this cap.
constexpr size_t kIndirectCap = size_t{1} << 24;

struct Reader {
  const uint8_t* p;
  size_t size, at = 0;
  bool ok = true;
  WORD Word() {
    if (size - at < 2) {
      ok = false;
      return 0;
    }
    WORD v = static_cast<WORD>(p[at] | (p[at + 1] << 8));
    at += 2;
    return v;
  }
  // A terminated UTF-16 text as code page 1252 ('?' for what has no byte).
  std::string Text() {
    static const unsigned short k80[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
                                           0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
    std::string out;
    while (ok) {
      WORD c = Word();
      if (!ok || c == 0) break;
      if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      char b = '?';
      for (int k = 0; k < 32; ++k)
        if (k80[k] == c) b = static_cast<char>(0x80 + k);
      out.push_back(b);
    }
    return out;
  }
};

// Reads one level's items into the menu; false on any fault.
bool ReadLevel(Reader& r, HMENU menu, int depth) {
  if (depth > kMaxDepth) return false;
  while (true) {
    const WORD flags = r.Word();
    if (!r.ok) return false;
    const bool popup = (flags & MF_POPUP) != 0;
    const WORD id = popup ? 0 : r.Word();
    std::string text = r.Text();
    if (!r.ok) return false;
    const UINT keep = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
    if (popup) {
      HMENU sub = CreatePopupMenu();
      if (!ReadLevel(r, sub, depth + 1) || !AppendMenu(menu, keep | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str())) {
        DestroyMenu(sub);
        return false;
      }
    } else if (id == 0 && text.empty() && !(flags & ~MF_END)) {
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(menu, keep | MF_STRING, id, text.c_str());
    }
    if (flags & MF_END) return true;
  }
}

PopupMenuDriver& Driver() {
  static auto* d = new PopupMenuDriver;
  return *d;
}

}  // namespace

HMENU ParseMenuTemplate(const void* bytes, size_t size) {
  if (!bytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Reader r{static_cast<const uint8_t*>(bytes), size};
  const WORD version = r.Word(), offset = r.Word();
  // Version 0 (the standard template) with its items straight after the header.
  if (!r.ok || version != 0 || offset > size - r.at) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  r.at += offset;
  HMENU menu = CreateMenu();
  if (!ReadLevel(r, menu, 1)) {
    DestroyMenu(menu);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

PopupMenuDriver SetPopupMenuDriver(PopupMenuDriver driver) {
  PopupMenuDriver old = std::move(Driver());
  Driver() = std::move(driver);
  return old;
}

}  // namespace qv::win

HMENU LoadMenu(HINSTANCE module, LPCSTR name) {
  HRSRC r = FindResource(module, name, RT_MENU);
  if (!r) return nullptr;
  return qv::win::ParseMenuTemplate(LockResource(LoadResource(module, r)), SizeofResource(module, r));
}

HMENU LoadMenuIndirect(const void* menu_template) {
  return qv::win::ParseMenuTemplate(menu_template, qv::win::kIndirectCap);
}

HMENU GetMenu(HWND window) {
  if (!IsWindow(window) || (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) return nullptr;
  return reinterpret_cast<HMENU>(GetWindowLongPtr(window, GWLP_ID));
}

BOOL SetMenu(HWND window, HMENU menu) {
  if (!IsWindow(window) || (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (menu && !IsMenu(menu)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  SetWindowLongPtr(window, GWLP_ID, reinterpret_cast<LONG_PTR>(menu));
  // The bar takes its place above the client area (or gives it back).
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL DrawMenuBar(HWND window) { return IsWindow(window); }

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND window, const RECT*) {
  if (!IsMenu(menu) || !IsWindow(window)) {
    SetLastError(!IsMenu(menu) ? ERROR_INVALID_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!(flags & TPM_NONOTIFY)) {
    SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
  }
  const qv::win::PopupMenuDriver& driver = qv::win::Driver();
  UINT id = driver ? driver(menu, window, POINT{x, y}) : 0;
  if (id) {
    // Only an enabled command of this menu can be chosen.
    UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR))) id = 0;
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  if (!id) return FALSE;
  PostMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return TRUE;
}
