// Windows: creation and destruction order, classes, slots and the tree.
#include <cstring>

#include "window_fixture.h"

using namespace wintest;

namespace {

// Kept outside the tests because a window procedure is a plain function and cannot capture a
// local.
bool g_alive_in_ncdestroy = false;
// Replaces the child's procedure for its destruction and hands every message on to LoggingProc, so
// the log stays complete.
LRESULT NcDestroyProbe(HWND h, UINT m, WPARAM w, LPARAM l) {
  // WM_NCDESTROY is the last message, and the handle must still be valid in it so that a procedure
  // can release what it keeps for the window.
  if (m == WM_NCDESTROY) g_alive_in_ncdestroy = IsWindow(h) != 0;
  return LoggingProc(h, m, w, l);
}

}  // namespace

TEST_F(WindowTest, CreationAndDestructionMessagesInOrder) {
  // Unlike the state tests, this one keeps WM_NCCALCSIZE, WM_SIZE and WM_MOVE in the log, since
  // their place around WM_CREATE is what is checked.
  Quiet() = {WM_GETMINMAXINFO, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE,
             WM_ACTIVATE, WM_QUERYNEWPALETTE, WM_SETFOCUS, WM_KILLFOCUS, WM_SETTEXT, WM_GETTEXT};
  HWND top = Make(WS_POPUP);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
  Log().clear();
  HWND child = Make(WS_CHILD | WS_VISIBLE, top, 7);
  ASSERT_NE(child, nullptr);
  // A child's first message is WM_NCCREATE; its parent hears of it last.
  EXPECT_EQ(MessagesOf(nullptr), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                                    WM_PARENTNOTIFY}));
  EXPECT_EQ(Log().front().window, child);
  EXPECT_EQ(Log().back().window, top);
  // WM_PARENTNOTIFY packs the event into the low word and the child's id, 7, into the high word.
  EXPECT_EQ(Log().back().wparam, MAKEWPARAM(WM_CREATE, 7));

  SetWindowLongPtr(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NcDestroyProbe));
  Log().clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> got;
  // Destruction brings other messages too, so only the two whose order matters are collected.
  for (const Logged& l : Log())
    if (l.message == WM_DESTROY || l.message == WM_NCDESTROY) got.push_back({l.window, l.message});
  // WM_DESTROY from the top down, WM_NCDESTROY from the bottom up.
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{
                     {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
  EXPECT_TRUE(g_alive_in_ncdestroy);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  // A stale handle makes the call fail with an error code and does nothing more.
  EXPECT_FALSE(DestroyWindow(top));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// A procedure refuses creation in two ways: FALSE from WM_NCCREATE or -1 from WM_CREATE. Either
// way the caller gets null and the window is gone.
TEST_F(WindowTest, CreationRefusedByTheProcedure) {
  for (UINT refuse : {WM_NCCREATE, WM_CREATE}) {
    SCOPED_TRACE(refuse);
    Log().clear();
    // The null window matches every handle, which is needed because the new window's handle is not
    // known before creation.
    Answers() = {{nullptr, refuse, refuse == WM_CREATE ? -1 : FALSE}};
    EXPECT_EQ(Make(WS_POPUP), nullptr);
    std::vector<UINT> m = MessagesOf(nullptr);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), WM_NCDESTROY);
    // WM_DESTROY is sent only when the refusal comes at WM_CREATE; a window refused at WM_NCCREATE
    // gets WM_NCDESTROY alone.
    EXPECT_EQ(std::count(m.begin(), m.end(), WM_DESTROY), refuse == WM_CREATE ? 1 : 0);
    // Make returned null, so the log is the only place left to find the handle.
    EXPECT_FALSE(IsWindow(Log().back().window));
  }
}

TEST_F(WindowTest, ClassesByModuleAndGlobal) {
  auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); };
  // Made-up module handles; they serve only to tell two owners of classes apart.
  HINSTANCE mod_a = reinterpret_cast<HINSTANCE>(0x1000), mod_b = reinterpret_cast<HINSTANCE>(0x2000);
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = mod_a;
  wc.lpszClassName = "WinTestLocal";
  ATOM local = RegisterClass(&wc);
  ASSERT_NE(local, 0);
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  // The same structure is registered again with another name and the global style; its module is
  // still mod_a.
  wc.lpszClassName = "WinTestShared";
  wc.style = CS_GLOBALCLASS;
  ASSERT_NE(RegisterClass(&wc), 0);

  WNDCLASSA info{};
  EXPECT_TRUE(GetClassInfo(mod_a, "wintestlocal", &info));  // names ignore case
  EXPECT_EQ(info.lpfnWndProc, proc);
  EXPECT_FALSE(GetClassInfo(mod_b, "WinTestLocal", &info));
  EXPECT_TRUE(GetClassInfo(mod_b, "WinTestShared", &info));  // a global class serves every module
  EXPECT_TRUE(GetClassInfo(nullptr, "WinTestShared", &info));
  EXPECT_EQ(CreateWindowEx(0, "WinTestLocal", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, mod_b, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  // Made directly because Make uses the logging class. Adding the handle to windows_ lets TearDown
  // destroy it if the test stops early.
  HWND h = CreateWindowEx(0, MAKEINTATOM(local), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, mod_a, nullptr);
  ASSERT_NE(h, nullptr);
  windows_.push_back(h);
  char name[8];
  // Eight bytes hold seven characters and the terminator, so "WinTestLocal" is cut to "WinTest".
  EXPECT_EQ(GetClassName(h, name, sizeof name), 7);  // cut to the buffer
  EXPECT_STREQ(name, "WinTest");
  // A class with a living window cannot be removed. Both classes have to go before the end, or a
  // repeated run in the same process would fail to register them.
  EXPECT_FALSE(UnregisterClass("WinTestLocal", mod_a));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClass("WinTestLocal", mod_a));
  EXPECT_TRUE(UnregisterClass("WinTestShared", nullptr));
  EXPECT_FALSE(GetClassInfo(mod_a, "WinTestLocal", &info));
}

TEST_F(WindowTest, SystemClassesGiveTheirProcedures) {
  static bool called = false;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    called = true;
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "WinTestSystem";
  // Static, so a repeated run in the same process does not register the class a second time.
  static const ATOM atom = qv::win::RegisterSystemClass(wc);
  ASSERT_NE(atom, 0);
  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfo(nullptr, "WinTestSystem", &info));
  // A procedure got this way subclasses a window of the class.
  called = false;
  // No window is needed: the default procedure answers WM_NULL with 0, and the flag shows that the
  // class's own procedure ran.
  EXPECT_EQ(CallWindowProc(info.lpfnWndProc, nullptr, WM_NULL, 0, 0), 0);
  EXPECT_TRUE(called);
}

TEST_F(WindowTest, SlotsOfBothWidths) {
  HWND h = Make(WS_POPUP | WS_BORDER, nullptr, 0);
  HWND c = Make(WS_CHILD, h, 1234);
  EXPECT_EQ(GetWindowLong(c, GWL_ID), 1234);
  EXPECT_EQ(GetDlgCtrlID(c), 1234);
  // WS_POPUP is the top bit, so the signed LONG is negative and is cast before it is compared.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), WS_POPUP | WS_BORDER);
  // The pointer-sized slots: only through the pointer-sized calls.
  EXPECT_EQ(GetWindowLong(h, GWLP_WNDPROC), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(LoggingProc));
  // Wider than 32 bits, so a slot that kept only half a pointer would fail the comparison.
  const LONG_PTR big = static_cast<LONG_PTR>(0x123456789ABCLL);
  // The dialog slots exist because the logging class asks for DLGWINDOWEXTRA extra bytes. They
  // start at zero, hence the previous value 0.
  EXPECT_EQ(SetWindowLongPtr(h, DWLP_MSGRESULT, big), 0);
  EXPECT_EQ(GetWindowLongPtr(h, DWLP_MSGRESULT), big);
  SetWindowLongPtr(h, DWLP_USER, 5);
  EXPECT_EQ(GetWindowLongPtr(h, DWLP_USER), 5);
  // Read again after writing DWLP_USER to show that the slots do not overlap.
  EXPECT_EQ(GetWindowLongPtr(h, DWLP_MSGRESULT), big);
  EXPECT_EQ(GetWindowLongPtr(h, DLGWINDOWEXTRA), 0);  // past the extra bytes
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  SetWindowLongPtr(h, GWLP_USERDATA, big);
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), big);

  // Style changes are announced.
  Log().clear();
  SetWindowLong(h, GWL_STYLE, static_cast<LONG>(WS_POPUP));
  EXPECT_EQ(MessagesOf(h), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), WS_POPUP);

  // Subclassing: the new procedure hands on to the old one.
  static WNDPROC old;
  static int seen;
  old = nullptr;
  seen = 0;  // a repeated run starts afresh
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
        if (m == WM_USER) ++seen;
        return CallWindowProc(old, w, m, a, b);
      })));
  Log().clear();
  SendMessage(h, WM_USER, 1, 2);
  EXPECT_EQ(seen, 1);
  // The old procedure is LoggingProc, so one logged WM_USER proves that the message was handed on
  // exactly once.
  EXPECT_EQ(MessagesOf(h), (std::vector<UINT>{WM_USER}));
}

TEST_F(WindowTest, TreeAndText) {
  HWND top = Make(WS_POPUP);
  // The same parent argument means owner for a popup and parent for a child, so this window is
  // never among top's children.
  HWND owned = Make(WS_POPUP, top);
  HWND a = Make(WS_CHILD, top, 1);
  HWND b = Make(WS_CHILD, top, 2);
  HWND a1 = Make(WS_CHILD, a, 11);
  HWND a1x = Make(WS_CHILD, a1, 111);
  EXPECT_EQ(GetParent(a1), a);
  EXPECT_EQ(GetParent(owned), top);  // a popup's parent is its owner
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetAncestor(a1x, GA_ROOT), top);
  // GetAncestor sees the desktop as the parent of a top-level window, where GetParent gives null.
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // in creation order
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_TRUE(IsChild(top, a1x));
  EXPECT_FALSE(IsChild(top, owned));
  EXPECT_FALSE(IsChild(a, b));
  EXPECT_EQ(GetDlgItem(top, 2), b);
  EXPECT_EQ(GetDlgItem(top, 11), nullptr);  // children only, not grandchildren

  std::vector<HWND> seen;
  // The callback cannot capture, so the vector travels through the LPARAM. Returning TRUE keeps
  // the enumeration going.
  EnumChildWindows(top, [](HWND h, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  // Each child is followed by its own descendants before the next sibling; the owned popup is
  // absent.
  EXPECT_EQ(seen, (std::vector<HWND>{a, a1, a1x, b}));  // every depth

  EXPECT_TRUE(SetWindowText(a, "Name"));
  char text[3];
  // The size counts the terminator, so 3 bytes take two characters, while GetWindowTextLength
  // still reports all four.
  EXPECT_EQ(GetWindowText(a, text, sizeof text), 2);
  EXPECT_STREQ(text, "Na");
  EXPECT_EQ(GetWindowTextLength(a), 4);
  EXPECT_EQ(GetWindowTextLength(b), 1);  // "w" from creation

  // The owner goes last: its owned windows first.
  Log().clear();
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(owned));
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front().window, owned);
}
