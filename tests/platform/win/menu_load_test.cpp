// Menus from the resource compiler's MENU statement: the template's bytes,
// LoadMenu reading them back with their states, malformed templates
// refused, menu bars of windows and dialogs, WM_INITMENUPOPUP on the way to
// an item, and shortcut menus chosen through the popup driver; the
// TOOLBAR, BITMAP, ICON and CURSOR statements' records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/dialog.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/resource.h"
#include "window_fixture.h"

namespace {

using MenuLoadTest = wintest::WindowTest;

HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

std::vector<uint8_t> Bytes(LPCSTR name, LPCSTR type) {
  HRSRC r = FindResource(Self(), name, type);
  if (!r) return {};
  const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), r)));
  return std::vector<uint8_t>(p, p + SizeofResource(Self(), r));
}

// Words as little-endian bytes; texts as UTF-16 with their terminator.
struct Builder {
  std::vector<uint8_t> b;
  Builder& W(unsigned v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  Builder& D(unsigned long v) { return W(v & 0xFFFF).W(v >> 16); }
  Builder& T(const char* s) {
    for (; *s; ++s) W(static_cast<unsigned char>(*s));
    return W(0);
  }
};

// The menu as lines: "id text flags", pop-ups as "> text" before their items.
void Describe(HMENU m, const std::string& indent, std::vector<std::string>* out) {
  for (int k = 0; k < GetMenuItemCount(m); ++k) {
    const UINT state = GetMenuState(m, static_cast<UINT>(k), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      out->push_back(indent + "-");
      continue;
    }
    char text[64];
    GetMenuString(m, static_cast<UINT>(k), text, sizeof text, MF_BYPOSITION);
    std::string flags = std::string(state & MF_GRAYED ? " grayed" : "") + (state & MF_CHECKED ? " checked" : "");
    if (HMENU sub = GetSubMenu(m, k)) {
      out->push_back(indent + "> " + text + flags);
      Describe(sub, indent + "  ", out);
    } else {
      out->push_back(indent + std::to_string(GetMenuItemID(m, k)) + " " + text + flags);
    }
  }
}

const std::vector<std::string> kMainMenu = {"> &File",   "  100 &Open...", "  -",       "  101 E&xit grayed",
                                            "> &View",   "  110 &Grid checked", "  > &Zoom", "    111 &In",
                                            "120 &Help"};

}  // namespace

TEST_F(MenuLoadTest, ScriptStatementsCompileToTheirRecords) {
  struct Case {
    const char* what;
    LPCSTR name, type;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"menu", "MAINMENU", RT_MENU,
       Builder()
           .W(0).W(0)
           .W(0x10).T("&File")
           .W(0).W(100).T("&Open...")
           .W(0).W(0).T("")
           .W(0x80 | 0x1).W(101).T("E&xit")
           .W(0x10).T("&View")
           .W(0x8).W(110).T("&Grid")
           .W(0x10 | 0x80).T("&Zoom")
           .W(0x80).W(111).T("&In")
           .W(0x80 | 0x4000).W(120).T("&Help")
           .b},
      {"toolbar", "MAINBAR", RT_TOOLBAR, Builder().W(1).W(16).W(15).W(3).W(100).W(0).W(101).b},
      {"icon group", "APPICON", RT_GROUP_ICON,
       [] {
         Builder g;
         g.W(0).W(1).W(1);
         g.b.insert(g.b.end(), {16, 16, 2, 0});
         return g.W(1).W(1).D(40 + 8 + 64 + 64).W(1).b;
       }()},
      {"cursor group", "PENCURSOR", RT_GROUP_CURSOR, Builder().W(0).W(2).W(1).W(16).W(32).W(1).W(1).D(4 + 176).W(2).b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Bytes(c.name, c.type), c.bytes);
  }
  // The images the groups name; a cursor's starts with its hot spot.
  std::vector<uint8_t> icon = Bytes(MAKEINTRESOURCE(1), RT_ICON), cursor = Bytes(MAKEINTRESOURCE(2), RT_CURSOR);
  ASSERT_EQ(icon.size(), 176u);
  EXPECT_EQ(icon[0], 40);  // the DIB's info header
  ASSERT_EQ(cursor.size(), 180u);
  EXPECT_EQ(std::vector<uint8_t>(cursor.begin(), cursor.begin() + 5), (std::vector<uint8_t>{7, 0, 8, 0, 40}));
  // A bitmap file without its file header; a placeholder of the size and depth asked for.
  std::vector<uint8_t> picture = Bytes("PICTURE", RT_BITMAP);
  ASSERT_EQ(picture.size(), 64u);
  EXPECT_EQ(picture[0], 40);
  std::vector<uint8_t> placeholder = Bytes(MAKEINTRESOURCE(7), RT_BITMAP);
  ASSERT_EQ(placeholder.size(), 40u + 256 * 4 + 8 * 3);
  EXPECT_EQ(placeholder[4], 5);    // width
  EXPECT_EQ(placeholder[8], 3);    // height
  EXPECT_EQ(placeholder[14], 8);   // bits per pixel
}

TEST_F(MenuLoadTest, LoadMenuReadsItemsAndStatesBack) {
  HMENU m = LoadMenu(Self(), "MAINMENU");
  ASSERT_NE(m, nullptr);
  std::vector<std::string> got;
  Describe(m, "", &got);
  EXPECT_EQ(got, kMainMenu);
  EXPECT_TRUE(DestroyMenu(m));
  std::vector<uint8_t> bytes = Bytes("MAINMENU", RT_MENU);
  HMENU again = LoadMenuIndirect(bytes.data());
  ASSERT_NE(again, nullptr);
  got.clear();
  Describe(again, "", &got);
  EXPECT_EQ(got, kMainMenu);
  DestroyMenu(again);
  EXPECT_EQ(LoadMenu(Self(), "NOSUCHMENU"), nullptr);
}

TEST_F(MenuLoadTest, MalformedTemplatesAreRefused) {
  std::vector<uint8_t> good = Bytes("MAINMENU", RT_MENU);
  ASSERT_FALSE(good.empty());
  // Every truncation fails cleanly.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_EQ(qv::win::ParseMenuTemplate(good.data(), n), nullptr) << n;
  HMENU whole = qv::win::ParseMenuTemplate(good.data(), good.size());
  EXPECT_NE(whole, nullptr);
  DestroyMenu(whole);
  // A version other than 0, and nesting without end.
  std::vector<uint8_t> v1 = good;
  v1[0] = 1;
  EXPECT_EQ(qv::win::ParseMenuTemplate(v1.data(), v1.size()), nullptr);
  Builder deep;
  deep.W(0).W(0);
  for (int k = 0; k < 40; ++k) deep.W(0x10 | 0x80).T("p");
  deep.W(0x80).W(1).T("x");
  EXPECT_EQ(qv::win::ParseMenuTemplate(deep.b.data(), deep.b.size()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(MenuLoadTest, MenuBarsAndThePopupsOpenedOnTheWay) {
  HWND w = Make(WS_OVERLAPPED);
  HMENU bar = LoadMenu(Self(), "MAINMENU");
  ASSERT_TRUE(SetMenu(w, bar));
  EXPECT_EQ(GetMenu(w), bar);
  HWND child = Make(WS_CHILD, w, 5);
  EXPECT_EQ(GetMenu(child), nullptr);
  EXPECT_FALSE(SetMenu(child, bar));
  wintest::Log().clear();
  ASSERT_TRUE(qv::win::ChooseMenuItem(w, bar, 111));
  std::vector<std::string> got;
  HMENU view = GetSubMenu(bar, 1), zoom = GetSubMenu(view, 1);
  for (const auto& l : wintest::Log()) {
    if (l.message == WM_INITMENU) got.push_back(std::string("init ") + (l.wparam == reinterpret_cast<WPARAM>(bar) ? "bar" : "?"));
    if (l.message == WM_INITMENUPOPUP)
      got.push_back(std::string("popup ") + (l.wparam == reinterpret_cast<WPARAM>(view) ? "view" : l.wparam == reinterpret_cast<WPARAM>(zoom) ? "zoom" : "?") +
                    " " + std::to_string(LOWORD(l.lparam)));
    if (l.message == WM_COMMAND) got.push_back("command " + std::to_string(LOWORD(l.wparam)));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"init bar", "popup view 1", "popup zoom 1", "command 111"}));
  EXPECT_FALSE(qv::win::ChooseMenuItem(w, bar, 101));  // grayed
  SetMenu(w, nullptr);
  DestroyMenu(bar);

  // A dialog's template names its bar; the dialog owns it.
  HWND d = CreateDialogParam(Self(), MAKEINTRESOURCE(303), nullptr, nullptr, 0);
  ASSERT_NE(d, nullptr);
  HMENU dbar = GetMenu(d);
  ASSERT_NE(dbar, nullptr);
  got.clear();
  Describe(dbar, "", &got);
  EXPECT_EQ(got, kMainMenu);
  DestroyWindow(d);
  EXPECT_FALSE(IsMenu(dbar));
}

namespace {
// What the window saw of its bar's highlight as each pop-up opened and as
// the command arrived.
std::vector<std::string> g_hilite;
LRESULT HiliteProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITMENUPOPUP || m == WM_COMMAND) {
    std::string seen = m == WM_COMMAND ? "command" : "popup";
    for (int k = 0; k < GetMenuItemCount(GetMenu(h)); ++k)
      if (GetMenuState(GetMenu(h), static_cast<UINT>(k), MF_BYPOSITION) & MF_HILITE) seen += " " + std::to_string(k);
    g_hilite.push_back(seen);
  }
  return DefWindowProc(h, m, w, l);
}
}  // namespace

TEST_F(MenuLoadTest, TheBarsItemIsHighlightedWhileItsPopupIsOpen) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = HiliteProc;
  wc.lpszClassName = "MenuHiliteWindow";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "MenuHiliteWindow", "", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  windows_.push_back(w);
  HMENU bar = LoadMenu(Self(), "MAINMENU");
  ASSERT_TRUE(SetMenu(w, bar));
  g_hilite.clear();
  ASSERT_TRUE(qv::win::ChooseMenuItem(w, bar, 111));
  EXPECT_EQ(g_hilite, (std::vector<std::string>{"popup 1", "popup 1", "command"}));
  // By hand, by position or by command; a missing item is refused.
  EXPECT_TRUE(HiliteMenuItem(w, bar, 0, MF_BYPOSITION | MF_HILITE));
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP | MF_HILITE);
  EXPECT_EQ(EnableMenuItem(bar, 0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP | MF_HILITE | MF_GRAYED);
  EXPECT_TRUE(HiliteMenuItem(w, bar, 0, MF_BYPOSITION | MF_UNHILITE));
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP | MF_GRAYED);
  EXPECT_FALSE(HiliteMenuItem(w, bar, 42, MF_BYPOSITION | MF_HILITE));
  EXPECT_FALSE(HiliteMenuItem(nullptr, bar, 0, MF_BYPOSITION | MF_HILITE));
  SetMenu(w, nullptr);
  DestroyMenu(bar);
}

TEST_F(MenuLoadTest, ShortcutMenusAreChosenByTheDriver) {
  HWND w = Make(WS_OVERLAPPED);
  HMENU bar = LoadMenu(Self(), "MAINMENU");
  HMENU file = GetSubMenu(bar, 0);
  struct Restore {
    qv::win::PopupMenuDriver old = qv::win::SetPopupMenuDriver(nullptr);
    ~Restore() { qv::win::SetPopupMenuDriver(old); }
  } restore;
  // Without a driver nothing is chosen and nothing waits.
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 10, 20, 0, w, nullptr), 0);
  POINT seen{};
  qv::win::SetPopupMenuDriver([&](HMENU m, HWND owner, POINT at) -> UINT {
    EXPECT_EQ(m, file);
    EXPECT_EQ(owner, w);
    seen = at;
    return 100;
  });
  wintest::Log().clear();
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 20, 0, w, nullptr), 100);
  EXPECT_EQ(seen.x, 10);
  EXPECT_EQ(seen.y, 20);
  std::vector<UINT> msgs;
  for (const auto& l : wintest::Log()) msgs.push_back(l.message);
  EXPECT_EQ(msgs, (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));
  // Without TPM_RETURNCMD the choice is posted as WM_COMMAND.
  wintest::Log().clear();
  EXPECT_TRUE(TrackPopupMenu(file, TPM_NONOTIFY, 0, 0, 0, w, nullptr));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, w, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(m.wParam), 100);
  EXPECT_TRUE(wintest::Log().empty());
  // A grayed item cannot be chosen.
  qv::win::SetPopupMenuDriver([](HMENU, HWND, POINT) -> UINT { return 101; });
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, w, nullptr), 0);
  DestroyMenu(bar);
}

TEST_F(MenuLoadTest, AClassMenuComesWithTheWindowAndTheBarTakesItsHeight) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = Self();
  wc.lpszMenuName = "MAINMENU";
  wc.lpszClassName = "WinTestMenuClass";
  ASSERT_TRUE(RegisterClass(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
  HWND w = CreateWindowEx(0, "WinTestMenuClass", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, Self(), nullptr);
  ASSERT_NE(w, nullptr);
  HMENU bar = GetMenu(w);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.bottom, 100 - GetSystemMetrics(SM_CYMENU));
  // The bar's height is the window's to give: AdjustWindowRectEx counts it.
  RECT want{0, 0, 200, c.bottom};
  AdjustWindowRectEx(&want, WS_POPUP, TRUE, 0);
  EXPECT_EQ(want.bottom - want.top, 100);
  // Without a bar the client area takes the whole window again.
  SetMenu(w, nullptr);
  GetClientRect(w, &c);
  EXPECT_EQ(c.bottom, 100);
  SetMenu(w, bar);
  // A child never has one; the window's class menu goes with it.
  HWND child = CreateWindowEx(0, "WinTestMenuClass", "", WS_CHILD, 0, 0, 10, 10, w, nullptr, Self(), nullptr);
  EXPECT_EQ(GetMenu(child), nullptr);
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(bar));
  UnregisterClass("WinTestMenuClass", Self());
}
