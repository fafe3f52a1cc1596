// Menus: items and their states, the window menu edited by position, and
// items chosen arriving as WM_COMMAND or WM_SYSCOMMAND.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/menu.h"
#include "window_fixture.h"

namespace {

using MenuTest = wintest::WindowTest;

// Builds menus, edits them by position or by command, and compares the result as text: the id and
// text of an item, or a dash for a separator. A command is looked up through the sub-menus too, so
// calls on the bar reach items in its pop-up. Items are chosen with ChooseMenuItem, and what the
// window received is then read from the log. A pop-up attached to a bar goes with its item or with
// the bar, so the tests destroy only the bar.
std::vector<std::string> Texts(HMENU m) {
  std::vector<std::string> out;
  for (int k = 0; k < GetMenuItemCount(m); ++k) {
    if (GetMenuState(m, static_cast<UINT>(k), MF_BYPOSITION) & MF_SEPARATOR) {
      out.push_back("-");
      continue;
    }
    char buf[64];
    GetMenuString(m, static_cast<UINT>(k), buf, sizeof buf, MF_BYPOSITION);
    out.push_back(std::to_string(GetMenuItemID(m, k)) + " " + buf);
  }
  return out;
}

TEST_F(MenuTest, WindowMenuEditedByPositionAndItsCommandsArriveWhole) {
  HWND w = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  HMENU m = GetSystemMenu(w, FALSE);
  ASSERT_TRUE(m);
  // The window hands out the same menu again; with a fresh copy for each call, the edits below
  // would not stay with the window.
  EXPECT_EQ(GetSystemMenu(w, FALSE), m);
  // Positions shift with each deletion, so the order of these edits matters. With Maximize gone
  // from 4, the separator above Close moves up from 5 to 4.
  ASSERT_TRUE(DeleteMenu(m, 4, MF_BYPOSITION));  // Maximize
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, 17, "&Options...");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, 16, "&About Quovalen...");
  ASSERT_TRUE(DeleteMenu(m, 2, MF_BYPOSITION));  // Size
  // Removing Size at 2 has moved this separator from 4 to 3.
  ASSERT_TRUE(DeleteMenu(m, 3, MF_BYPOSITION));  // the separator above Close
  EXPECT_FALSE(DeleteMenu(m, 20, MF_BYPOSITION));
  const std::vector<std::string> want = {"61728 &Restore", "61456 &Move", "61472 Mi&nimize",
                                         "61536 &Close\tAlt+F4", "-", "17 &Options...", "-",
                                         "16 &About Quovalen..."};
  EXPECT_EQ(Texts(m), want);
  wintest::Log().clear();
  EXPECT_TRUE(qv::win::ChooseMenuItem(w, m, 16));
  std::vector<wintest::Logged> got;
  // WM_COMMAND is collected as well, so an item of the window menu that arrived as an ordinary
  // command would fail the checks below.
  for (const auto& l : wintest::Log())
    if (l.message == WM_SYSCOMMAND || l.message == WM_INITMENU || l.message == WM_COMMAND) got.push_back(l);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_INITMENU);
  EXPECT_EQ(got[1].message, WM_SYSCOMMAND);
  EXPECT_EQ(got[1].wparam, 16u);
  // TRUE gives up the edited menu and returns null; the old handle is dead afterwards.
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(m));
}

TEST_F(MenuTest, StatesOfItemsAndChoosingThem) {
  HWND w = Make(WS_OVERLAPPED);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 100, "&Open");
  AppendMenu(file, MF_STRING | MF_GRAYED, 101, "&Save");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_GRAYED);
  // Both setters return the state before the change: item 100 was unchecked and enabled. The bar
  // is passed, yet the item is found in the File pop-up.
  EXPECT_EQ(CheckMenuItem(bar, 100, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(file, 0, MF_BYPOSITION), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(bar, 100, MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  // Disabled and grayed items cannot be chosen.
  wintest::Log().clear();
  // Item 100 was disabled a few lines up and 101 grayed when it was added, so neither may send the
  // window anything.
  EXPECT_FALSE(qv::win::ChooseMenuItem(w, bar, 100));
  EXPECT_FALSE(qv::win::ChooseMenuItem(w, bar, 101));
  EXPECT_TRUE(wintest::MessagesOf(w).empty());
  EXPECT_EQ(EnableMenuItem(bar, 101, MF_ENABLED), MF_GRAYED);
  EXPECT_TRUE(qv::win::ChooseMenuItem(w, bar, 101));
  bool command = false;
  for (const auto& l : wintest::Log())
    if (l.message == WM_COMMAND) command = LOWORD(l.wparam) == 101 && HIWORD(l.wparam) == 0;
  EXPECT_TRUE(command);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));
}

TEST_F(MenuTest, ItemsInsertedAndModifiedInPlace) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 100, "&Open");
  AppendMenu(file, MF_STRING, 102, "E&xit");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  // Before a command found through the sub-menus, by position, and past the end.
  EXPECT_TRUE(InsertMenu(bar, 102, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 101, "&Save"));
  EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_STRING, 99, "&New"));
  // The pop-up holds four items by now, so position 40 is past the end and the separator is
  // appended.
  EXPECT_TRUE(InsertMenu(file, 40, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"99 &New", "100 &Open", "101 &Save", "102 E&xit", "-"}));
  EXPECT_EQ(GetMenuState(file, 101, MF_BYCOMMAND), MF_GRAYED);
  // A rename by command and by position; the flags given are the new state.
  EXPECT_TRUE(ModifyMenu(bar, 100, MF_BYCOMMAND | MF_STRING | MF_CHECKED, 100, "&Open again"));
  // Position 3 is Exit; its id changes along with its text, from 102 to 103.
  EXPECT_TRUE(ModifyMenu(file, 3, MF_BYPOSITION | MF_STRING, 103, "&Quit"));
  EXPECT_EQ(Texts(file), (std::vector<std::string>{"99 &New", "100 &Open again", "101 &Save", "103 &Quit", "-"}));
  EXPECT_EQ(GetMenuState(file, 100, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(file, 103, MF_BYCOMMAND), 0u);
  // Nothing there, or a pop-up that is no menu: refused, nothing changed.
  EXPECT_FALSE(ModifyMenu(bar, 555, MF_BYCOMMAND | MF_STRING, 1, "x"));
  EXPECT_FALSE(InsertMenu(bar, 555, MF_BYCOMMAND | MF_STRING, 1, "x"));
  EXPECT_FALSE(ModifyMenu(file, 0, MF_BYPOSITION | MF_POPUP, 12345, "x"));
  EXPECT_EQ(GetMenuItemCount(file), 5);
  // The pop-up an item no longer opens goes.
  EXPECT_TRUE(ModifyMenu(bar, 0, MF_BYPOSITION | MF_STRING, 7, "&Gone"));
  // Item 0 became a plain string, so the pop-up it used to open was destroyed with the change.
  EXPECT_FALSE(IsMenu(file));
  EXPECT_EQ(Texts(bar), std::vector<std::string>{"7 &Gone"});
  DestroyMenu(bar);
}

}  // namespace
