// The item store of list and combo boxes and the owner-draw messages.
#include "ctl_items.h"

#include <algorithm>
#include <cstring>

namespace qv::win::ctl {

// Stores the rows of list and combo boxes and sends the owner-draw messages to the parent. Add and
// Insert read lParam as text or as a bare data value according to `strings`, and GetText and
// TextLength answer by the same switch, so it has to be settled before the first item goes in. The
// message helpers fill a structure on the stack; SendMessage returns only after the parent has
// handled it.
int Items::Add(LPARAM l) {
  Item it;
  if (strings) it.text = l ? reinterpret_cast<const char*>(l) : "";
  else it.data = static_cast<ULONG_PTR>(l);
  if (!sorted || !strings) {
    items.push_back(it);
    return Count() - 1;
  }
  // upper_bound places a new string after those that compare equal, so equal strings keep the
  // order they were added in: "b" added to "A", "B", "C" goes to index 2.
  auto pos = std::upper_bound(items.begin(), items.end(), it, [](const Item& a, const Item& b) {
    return CompareFolded1252(a.text, b.text) < 0;
  });
  int at = static_cast<int>(pos - items.begin());
  items.insert(pos, it);
  return at;
}

int Items::Insert(intptr_t at, LPARAM l) {
  if (at == -1) at = Count();
  // An index equal to the count is valid and appends. The sort flag is not consulted here, so the
  // caller's position stands even in a sorted list.
  if (at < 0 || at > Count()) return LB_ERR;
  Item it;
  if (strings) it.text = l ? reinterpret_cast<const char*>(l) : "";
  else it.data = static_cast<ULONG_PTR>(l);
  items.insert(items.begin() + at, it);
  return static_cast<int>(at);
}

int Items::Find(intptr_t start, const char* text, bool exact) const {
  if (!text || items.empty()) return LB_ERR;
  const std::string t = text;
  const int n = Count();
  // The start item itself is tried last. With n = 3 and start = 2, first is 3 and the modulo below
  // visits 0, 1, 2.
  int first = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    const Item& it = items[(first + k) % n];
    if (!strings) {
      if (it.data == reinterpret_cast<ULONG_PTR>(text)) return (first + k) % n;
      continue;
    }
    if (exact ? CompareFolded1252(t, it.text) == 0 : IsFoldedPrefix1252(t, it.text)) return (first + k) % n;
  }
  return LB_ERR;
}

LRESULT Items::GetText(intptr_t i, char* out) const {
  if (!Valid(i) || !out) return LB_ERR;
  const Item& it = items[i];
  if (!strings) {
    std::memcpy(out, &it.data, sizeof it.data);
    return sizeof it.data;
  }
  // The terminator is copied but not counted: "abc" writes 4 bytes and answers 3, so the buffer
  // needs TextLength + 1 bytes.
  std::memcpy(out, it.text.c_str(), it.text.size() + 1);
  return static_cast<LRESULT>(it.text.size());
}

LRESULT Items::TextLength(intptr_t i) const {
  if (!Valid(i)) return LB_ERR;
  return strings ? static_cast<LRESULT>(items[i].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

HDC ControlDC(HWND h) {
  // The current surface is read by swapping in null and putting the old one straight back.
  WindowSurface* s = SetWindowSurface(nullptr);
  SetWindowSurface(s);
  return s ? s->GetPaintDC(h, nullptr) : nullptr;
}

void ReleaseControlDC(HWND h, HDC dc) {
  WindowSurface* s = SetWindowSurface(nullptr);
  SetWindowSurface(s);
  if (s && dc) s->ReleasePaintDC(h, dc);
}

UINT MeasureItem(HWND h, UINT type, int item, ULONG_PTR data, UINT height) {
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = type;
  mi.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
  mi.itemID = static_cast<UINT>(item);
  RECT r;
  GetClientRect(h, &r);
  mi.itemWidth = static_cast<UINT>(r.right);
  // Preset so that a parent that ignores the message leaves the usual height; an answer of 0 falls
  // back to it too.
  mi.itemHeight = height;
  mi.itemData = data;
  SendMessage(GetParent(h), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
  return mi.itemHeight ? mi.itemHeight : height;
}

void DrawItem(HWND h, HDC dc, UINT type, int item, UINT action, UINT state, const RECT& rect, ULONG_PTR data) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = type;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
  dis.itemID = static_cast<UINT>(item);
  dis.itemAction = action;
  dis.itemState = state | (IsWindowEnabled(h) ? 0u : ODS_DISABLED);
  dis.hwndItem = h;
  dis.hDC = dc;
  dis.rcItem = rect;
  dis.itemData = data;
  SendMessage(GetParent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void DeleteItem(HWND h, UINT type, int item, ULONG_PTR data) {
  DELETEITEMSTRUCT di{};
  di.CtlType = type;
  di.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
  di.itemID = static_cast<UINT>(item);
  di.hwndItem = h;
  di.itemData = data;
  SendMessage(GetParent(h), WM_DELETEITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

}  // namespace qv::win::ctl
