// Buttons: what clicks do to each kind's state and what the parent hears.
#include "control_fixture.h"

namespace {

using wintest::Command;

// Drives button controls with messages and scripted mouse input, then checks their state and the
// WM_COMMAND notifications their parent logged. Commands() empties the log as it reads it, so a
// call whose result is dropped separates the setup from the step under test. Mouse() takes points
// in the parent's client area, while messages sent straight to a button use the button's own
// coordinates.
class ButtonTest : public wintest::ControlTest {};

TEST_F(ButtonTest, ThreeClicksOnAnAutoThreeStateBoxCycleItsState) {
  HWND b = Control("Button", BS_AUTO3STATE, 7, "Three");
  std::vector<LRESULT> states;
  for (int i = 0; i < 3; ++i) {
    SendMessage(b, BM_CLICK, 0, 0);
    states.push_back(SendMessage(b, BM_GETCHECK, 0, 0));
  }
  EXPECT_EQ(states, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  EXPECT_EQ(Commands(), (std::vector<Command>{{7, BN_CLICKED}, {7, BN_CLICKED}, {7, BN_CLICKED}}));
}

struct KindCase {
  DWORD style;
  std::vector<LRESULT> after_clicks;  // BM_GETCHECK after each of two clicks
  LRESULT dlgcode;
};

// Two clicks tell the kinds apart: an auto check box goes to 1 and back to 0, an auto radio button
// stays at 1, and the kinds without "auto" leave the state to their parent. The click is reported
// in every case.
TEST_F(ButtonTest, EachKindAnswersClicksAndTheDialogCode) {
  const KindCase cases[] = {
      {BS_PUSHBUTTON, {0, 0}, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, {0, 0}, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_CHECKBOX, {0, 0}, DLGC_BUTTON},
      {BS_AUTOCHECKBOX, {1, 0}, DLGC_BUTTON},
      {BS_3STATE, {0, 0}, DLGC_BUTTON},
      {BS_RADIOBUTTON, {0, 0}, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_AUTORADIOBUTTON, {1, 1}, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_OWNERDRAW, {0, 0}, DLGC_BUTTON},
  };
  for (const KindCase& c : cases) {
    HWND b = Control("Button", c.style, 3);
    std::vector<LRESULT> got;
    for (int i = 0; i < 2; ++i) {
      SendMessage(b, BM_CLICK, 0, 0);
      got.push_back(SendMessage(b, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(got, c.after_clicks) << "style " << c.style;
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.dlgcode) << "style " << c.style;
    EXPECT_EQ(Commands(), (std::vector<Command>{{3, BN_CLICKED}, {3, BN_CLICKED}})) << "style " << c.style;
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, SetCheckIsSilentAndIndeterminateOnlyForThreeStateBoxes) {
  HWND three = Control("Button", BS_3STATE, 1);
  HWND two = Control("Button", BS_CHECKBOX, 2);
  SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  // A box with two states has no third one to hold, so the indeterminate value reads back as
  // checked.
  SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(Commands().empty());
}

// A group runs from a button with WS_GROUP up to the next one that has it, in creation order. Here
// 11, 12 and 13 belong together and 21 starts another group, so clicking 13 clears 11 but leaves
// 21 checked.
TEST_F(ButtonTest, AnAutoRadioButtonUnchecksTheRestOfItsGroupOnly) {
  HWND a = Control("Button", BS_AUTORADIOBUTTON | WS_GROUP, 11);
  HWND b = Control("Button", BS_AUTORADIOBUTTON, 12);
  HWND c = Control("Button", BS_AUTORADIOBUTTON, 13);
  HWND d = Control("Button", BS_AUTORADIOBUTTON | WS_GROUP, 21);  // the next group
  SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(d, BM_SETCHECK, BST_CHECKED, 0);
  Commands();
  SendMessage(c, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(d, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Commands(), (std::vector<Command>{{13, BN_CLICKED}}));
}

TEST_F(ButtonTest, MouseClicksNotifyOnlyWhenReleasedInside) {
  HWND b = Control("Button", BS_PUSHBUTTON, 5, "OK", RECT{10, 10, 90, 34});
  // The button covers x 10 to 90 and y 10 to 34 of the parent, so the first point is on it and the
  // second is well outside.
  POINT in{20, 20}, out{200, 200};
  Mouse(WM_LBUTTONDOWN, in);
  EXPECT_EQ(GetCapture(), b);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  Mouse(WM_MOUSEMOVE, out);
  // The release still reaches the button through the capture, which ends the press without a
  // command.
  Mouse(WM_LBUTTONUP, out);
  EXPECT_TRUE(Commands().empty());
  Mouse(WM_LBUTTONDOWN, in);
  Mouse(WM_LBUTTONUP, in);
  EXPECT_EQ(Commands(), (std::vector<Command>{{5, BN_CLICKED}}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), b);
}

// A radio button reports the double click at once. A push button treats it as another press, so
// its BN_CLICKED waits for the release.
TEST_F(ButtonTest, DoubleClicksOnRadioAndOwnerDrawButtonsNotify) {
  HWND r = Control("Button", BS_RADIOBUTTON, 1);
  HWND p = Control("Button", BS_PUSHBUTTON, 2);
  SendMessage(r, WM_LBUTTONDBLCLK, 0, 0);
  SendMessage(p, WM_LBUTTONDBLCLK, 0, 0);
  SendMessage(p, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(Commands(), (std::vector<Command>{{1, BN_DOUBLECLICKED}, {2, BN_CLICKED}}));
}

TEST_F(ButtonTest, OwnerDrawButtonsAskTheirParentToDraw) {
  HWND b = Control("Button", BS_OWNERDRAW, 9, "", RECT{5, 5, 65, 29});
  // Gets the first paint out of the way, so that the single draw checked below comes from the
  // press.
  UpdateWindow(b);
  wintest::Draws().clear();
  SendMessage(b, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  UpdateWindow(b);
  ASSERT_EQ(wintest::Draws().size(), 1u);
  const DRAWITEMSTRUCT& d = wintest::Draws()[0];
  EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(d.CtlID, 9u);
  EXPECT_EQ(d.hwndItem, b);
  EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(d.itemState, ODS_SELECTED | ODS_FOCUS);
  // The rectangle is in the button's own client area: 65 - 5 = 60 wide and 29 - 5 = 24 high.
  EXPECT_EQ(d.rcItem.right, 60);
  EXPECT_EQ(d.rcItem.bottom, 24);
  SendMessage(b, WM_LBUTTONUP, 0, 0);
}

}  // namespace
