// The update pass renaming menu items: CCmdUI::SetText on a pop-up's items
// keeps their state, and leaves pop-ups and separators alone.
#include <gtest/gtest.h>

#include <string>

#include "mfc/cmdui.h"
#include "mfc/msgmap.h"
#include "mfc/wnd.h"
#include "win/menu.h"

namespace {

// Runs the menu update pass over a pop-up and reads the result back by position. The pass finds a
// handler in the target's message map by item id, and the handler changes the item through the
// CCmdUI it is given. Items are read by position because the separator and the sub-menu have no
// command id to look up.
class Renamer : public CCmdTarget {
 public:
  void OnUpdateRecent(CCmdUI* ui) { ui->SetText("&1 plan.qvw"); }
  void OnUpdateUndo(CCmdUI* ui) {
    // The state is set before the text, so a rename that reset the item's flags would lose the
    // grey.
    ui->Enable(FALSE);
    ui->SetText("Can't &Undo");
  }
  void OnUpdateGrid(CCmdUI* ui) {
    ui->SetCheck(1);
    ui->SetText("&Grid shown");
  }
  void OnCommand() {}
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Renamer, CCmdTarget)
  ON_UPDATE_COMMAND_UI(200, OnUpdateRecent)
  ON_UPDATE_COMMAND_UI(201, OnUpdateUndo)
  ON_UPDATE_COMMAND_UI(202, OnUpdateGrid)
  ON_COMMAND(200, OnCommand)
END_MESSAGE_MAP()

std::string Text(HMENU m, UINT position) {
  // Zero-filled, so a read that writes nothing gives an empty string; texts beyond 63 characters
  // would not fit.
  char buf[64] = {};
  GetMenuString(m, position, buf, sizeof buf, MF_BYPOSITION);
  return buf;
}

TEST(CmdUITextTest, SetTextRenamesMenuItemsKeepingTheirState) {
  HMENU popup = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 200, "Recent File");
  AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenu(popup, MF_STRING, 201, "&Undo");
  AppendMenu(popup, MF_STRING, 202, "&Grid");
  AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");
  Renamer target;
  AfxUpdateMenuItems(popup, &target, TRUE);
  EXPECT_EQ(Text(popup, 0), "&1 plan.qvw");
  EXPECT_EQ(GetMenuItemID(popup, 0), 200u);
  EXPECT_EQ(GetMenuState(popup, 0, MF_BYPOSITION), 0u);
  EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(Text(popup, 2), "Can't &Undo");
  EXPECT_EQ(GetMenuState(popup, 2, MF_BYPOSITION), MF_GRAYED);
  EXPECT_EQ(Text(popup, 3), "&Grid shown");
  // Compared whole, not masked, so a stray grey flag would fail too.
  EXPECT_EQ(GetMenuState(popup, 3, MF_BYPOSITION), MF_CHECKED);
  EXPECT_EQ(Text(popup, 4), "&More");
  EXPECT_EQ(GetSubMenu(popup, 4), sub);
  // Destroys the attached sub-menu as well, so sub needs no call of its own.
  DestroyMenu(popup);
}

}  // namespace
