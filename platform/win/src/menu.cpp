// Menus: the item lists, their state, the window menu and item choice.
#include "win/menu.h"

#include <map>
#include <memory>
#include <vector>

#include "win/system.h"

namespace qv::win {
namespace {

struct Item {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::string text;
};
struct Menu {
  bool popup = false;
  HWND system_of = nullptr;  // the window whose window menu this is
  std::vector<Item> items;
};

std::map<HMENU, Menu>& Menus() {
  static auto* m = new std::map<HMENU, Menu>;
  return *m;
}
std::map<HWND, HMENU>& SystemMenus() {
  static auto* m = new std::map<HWND, HMENU>;
  return *m;
}

Menu* Get(HMENU h) {
  auto it = Menus().find(h);
  if (it == Menus().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

HMENU New(bool popup) {
  HMENU h = reinterpret_cast<HMENU>(NewHandleValue());
  Menus()[h].popup = popup;
  return h;
}

// The item by position, or by command id searched through the sub-menus.
Item* Locate(HMENU h, UINT item, UINT flags, Menu** owner = nullptr, size_t* at = nullptr) {
  Menu* m = Get(h);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (at) *at = item;
    return &m->items[item];
  }
  for (size_t k = 0; k < m->items.size(); ++k) {
    Item& i = m->items[k];
    if (i.flags & MF_POPUP) {
      if (Item* sub = Locate(reinterpret_cast<HMENU>(i.id), item, flags, owner, at)) return sub;
    } else if (!(i.flags & MF_SEPARATOR) && i.id == item) {
      if (owner) *owner = m;
      if (at) *at = k;
      return &i;
    }
  }
  return nullptr;
}

}  // namespace

namespace {
// The pop-ups from the menu down to the one holding the item (not the
// menu itself); false when the item is not in it.
bool PathTo(HMENU h, UINT id, std::vector<std::pair<HMENU, int>>* path) {
  Menu* m = Get(h);
  if (!m) return false;
  for (size_t k = 0; k < m->items.size(); ++k) {
    const Item& i = m->items[k];
    if (i.flags & MF_POPUP) {
      path->emplace_back(reinterpret_cast<HMENU>(i.id), static_cast<int>(k));
      if (PathTo(reinterpret_cast<HMENU>(i.id), id, path)) return true;
      path->pop_back();
    } else if (!(i.flags & MF_SEPARATOR) && i.id == id) {
      return true;
    }
  }
  return false;
}
}  // namespace

BOOL ChooseMenuItem(HWND window, HMENU menu, UINT id) {
  Item* i = Locate(menu, id, MF_BYCOMMAND);
  if (!i || (i->flags & (MF_GRAYED | MF_DISABLED)) || !IsWindow(window)) return FALSE;
  Menu* m = Get(menu);
  const bool system = m && m->system_of == window;
  SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  std::vector<std::pair<HMENU, int>> path;
  PathTo(menu, id, &path);
  // The bar's item stays highlighted while its pop-up is open.
  const bool bar = !path.empty() && GetMenu(window) == menu;
  if (bar) HiliteMenuItem(window, menu, static_cast<UINT>(path.front().second), MF_BYPOSITION | MF_HILITE);
  for (const auto& [sub, position] : path)
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(position, system ? TRUE : FALSE));
  if (bar && IsMenu(menu)) HiliteMenuItem(window, menu, static_cast<UINT>(path.front().second), MF_BYPOSITION | MF_UNHILITE);
  // The handlers may have changed the item's state.
  i = Locate(menu, id, MF_BYCOMMAND);
  if (!i || (i->flags & (MF_GRAYED | MF_DISABLED))) return FALSE;
  if (system) SendMessage(window, WM_SYSCOMMAND, id, 0);
  else SendMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return TRUE;
}

}  // namespace qv::win

using qv::win::Get;

HMENU CreateMenu() { return qv::win::New(false); }
HMENU CreatePopupMenu() { return qv::win::New(true); }
BOOL IsMenu(HMENU h) { return qv::win::Menus().count(h) ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU h) {
  qv::win::Menu* m = Get(h);
  if (!m) return FALSE;
  std::vector<HMENU> subs;
  for (const auto& i : m->items)
    if (i.flags & MF_POPUP) subs.push_back(reinterpret_cast<HMENU>(i.id));
  if (m->system_of) qv::win::SystemMenus().erase(m->system_of);
  qv::win::Menus().erase(h);
  for (HMENU s : subs) DestroyMenu(s);
  return TRUE;
}

namespace qv::win {
namespace {
// An item as AppendMenu, InsertMenu and ModifyMenu take it; false (with the
// error set) when a pop-up item names no menu.
bool MakeItem(UINT flags, UINT_PTR id, LPCSTR text, Item* out) {
  if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(id))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  out->flags = flags & ~MF_BYPOSITION;
  out->id = (flags & MF_SEPARATOR) ? 0 : id;
  out->text = !(flags & MF_SEPARATOR) && text ? text : "";
  return true;
}
}  // namespace
}  // namespace qv::win

BOOL AppendMenu(HMENU h, UINT flags, UINT_PTR id, LPCSTR text) {
  qv::win::Menu* m = Get(h);
  qv::win::Item i;
  if (!m || !qv::win::MakeItem(flags, id, text, &i)) return FALSE;
  m->items.push_back(i);
  return TRUE;
}

BOOL InsertMenu(HMENU h, UINT item, UINT flags, UINT_PTR id, LPCSTR text) {
  qv::win::Menu* owner = Get(h);
  if (!owner) return FALSE;
  size_t at = owner->items.size();
  if (!qv::win::Locate(h, item, flags, &owner, &at) && !(flags & MF_BYPOSITION)) return FALSE;
  qv::win::Item i;
  if (!qv::win::MakeItem(flags, id, text, &i)) return FALSE;
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), i);
  return TRUE;
}

BOOL ModifyMenu(HMENU h, UINT item, UINT flags, UINT_PTR id, LPCSTR text) {
  qv::win::Item* i = qv::win::Locate(h, item, flags);
  qv::win::Item now;
  if (!i || !qv::win::MakeItem(flags, id, text, &now)) return FALSE;
  HMENU old_sub = (i->flags & MF_POPUP) ? reinterpret_cast<HMENU>(i->id) : nullptr;
  *i = now;
  if (old_sub && !((now.flags & MF_POPUP) && reinterpret_cast<HMENU>(now.id) == old_sub)) DestroyMenu(old_sub);
  return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT item, UINT flags) {
  qv::win::Menu* owner = nullptr;
  size_t at = 0;
  qv::win::Item* i = qv::win::Locate(h, item, flags, &owner, &at);
  if (!i) return FALSE;
  HMENU sub = (i->flags & MF_POPUP) ? reinterpret_cast<HMENU>(i->id) : nullptr;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(at));
  if (sub) DestroyMenu(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU h) {
  qv::win::Menu* m = Get(h);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int position) {
  qv::win::Menu* m = Get(h);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const auto& i = m->items[static_cast<size_t>(position)];
  return (i.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(i.id);
}

HMENU GetSubMenu(HMENU h, int position) {
  qv::win::Menu* m = Get(h);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  const auto& i = m->items[static_cast<size_t>(position)];
  return (i.flags & MF_POPUP) ? reinterpret_cast<HMENU>(i.id) : nullptr;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  qv::win::Item* i = qv::win::Locate(h, item, flags);
  return i ? (i->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_HILITE))
           : static_cast<UINT>(-1);
}

int GetMenuString(HMENU h, UINT item, LPSTR out, int size, UINT flags) {
  qv::win::Item* i = qv::win::Locate(h, item, flags);
  if (!i) return 0;
  const int n = static_cast<int>(i->text.size());
  if (!out || size <= 0) return n;
  const int k = n < size - 1 ? n : size - 1;
  i->text.copy(out, static_cast<size_t>(k));
  out[k] = 0;
  return k;
}

UINT EnableMenuItem(HMENU h, UINT item, UINT flags) {
  qv::win::Item* i = qv::win::Locate(h, item, flags);
  if (!i) return static_cast<UINT>(-1);
  UINT old = i->flags & (MF_GRAYED | MF_DISABLED);
  i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT flags) {
  qv::win::Item* i = qv::win::Locate(h, item, flags);
  if (!i) return static_cast<DWORD>(-1);
  DWORD old = i->flags & MF_CHECKED;
  i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

BOOL HiliteMenuItem(HWND window, HMENU h, UINT item, UINT flags) {
  qv::win::Item* i = IsWindow(window) ? qv::win::Locate(h, item, flags) : nullptr;
  if (!i) return FALSE;
  i->flags = (i->flags & ~MF_HILITE) | (flags & MF_HILITE);
  return TRUE;
}

HMENU GetSystemMenu(HWND window, BOOL revert) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Window menus of windows gone since are dropped here.
  for (auto k = qv::win::SystemMenus().begin(); k != qv::win::SystemMenus().end();) {
    HMENU dead = IsWindow(k->first) ? nullptr : k->second;
    ++k;
    if (dead) DestroyMenu(dead);
  }
  auto it = qv::win::SystemMenus().find(window);
  if (revert) {
    if (it != qv::win::SystemMenus().end()) DestroyMenu(it->second);
    return nullptr;
  }
  if (it != qv::win::SystemMenus().end()) return it->second;
  HMENU m = CreatePopupMenu();
  Get(m)->system_of = window;
  AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  qv::win::SystemMenus()[window] = m;
  return m;
}
