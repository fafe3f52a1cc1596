// List boxes and combo boxes: items, sorting and the case-folded searches,
// the selection and its notifications, owner-draw measuring and drawing,
// the combo's dropped list and its edit child.
#include <cstring>

#include "control_fixture.h"
#include "win/dialog.h"

namespace {

using wintest::Command;

// Exercises list boxes and combo boxes through their messages and through scripted mouse and
// keyboard input. The parent from the control fixture answers measure requests and records draws,
// deletes and notifications, which the tests compare with exact sequences. Selection set by a
// message is expected to be silent, while a user's choice notifies. Since Commands() empties the
// log, it is also called just to drop what the setup caused. Heights the parent answers must be
// set before the control is made, because some styles measure during creation.
class ListTest : public wintest::ControlTest {
 protected:
  // The add message is a parameter because LB_ADDSTRING and CB_ADDSTRING are different numbers for
  // the same job.
  void Fill(HWND h, UINT add, std::initializer_list<const char*> items) {
    for (const char* s : items) SendMessage(h, add, 0, reinterpret_cast<LPARAM>(s));
  }
  // The get messages carry no buffer size, so item texts used with this helper must fit 64 bytes
  // with their end.
  std::string ItemText(HWND h, UINT get, int i) {
    char buf[64] = {};
    SendMessage(h, get, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
};

TEST_F(ListTest, SortingFoldsCaseTheCodePageWay) {
  HWND lb = Control("ListBox", LBS_SORT | LBS_NOTIFY, 3, "", RECT{0, 0, 100, 100});
  HWND cb = Control("ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 4, "", RECT{0, 0, 100, 100});
  // 0xE9 e acute, 0xC9 E acute; 0xE0..0xFE fold to 0xC0..0xDE.
  const char* items[] = {"beta", "Alpha", "\xE9t\xE9", "ALPHA2", "Zulu", "\xC9T\xC9Z"};
  for (const char* s : items) {
    SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  }
  // Items compare by their folded bytes. "Alpha" comes before "ALPHA2" as its prefix, and the
  // accented words follow "Zulu" because 0xC9 is greater than 'Z' (0x5A).
  const std::vector<std::string> order = {"Alpha", "ALPHA2", "beta", "Zulu", "\xE9t\xE9", "\xC9T\xC9Z"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ItemText(lb, LB_GETTEXT, i), order[i]) << i;
    EXPECT_EQ(ItemText(cb, CB_GETLBTEXT, i), order[i]) << i;
  }
  // This letter does not follow the usual step of 0x20, which would give 0xDF.
  EXPECT_EQ(qv::win::FoldCase1252(0xFF), 0x9F);
  EXPECT_EQ(qv::win::FoldCase1252(0xF7), 0xF7);  // the division sign has no capital
}

// A search begins at the item after the start index, wraps at the end and tests the start item
// last, so "arc" after 1 finds 1 again. A start of -1 begins at item 0. The exact search for
// "line" after 0 passes over "line type" at 2 and stops at 3.
TEST_F(ListTest, SearchesStartAfterTheItemAndWrapRound) {
  HWND lb = Control("ListBox", LBS_NOTIFY, 3, "", RECT{0, 0, 100, 100});
  HWND cb = Control("ComboBox", CBS_DROPDOWN, 4, "", RECT{0, 0, 100, 100});
  for (HWND h : {lb, cb}) {
    UINT add = h == lb ? LB_ADDSTRING : CB_ADDSTRING;
    Fill(h, add, {"Line", "Arc", "line type", "LINE", "\xC9lan"});
  }
  struct Case {
    bool exact;
    int start;
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {false, -1, "line", 0}, {false, 0, "line", 2},  {false, 2, "LINE", 3},  {false, 3, "lInE", 0},
      {false, -1, "arc", 1},  {false, 1, "arc", 1},   {false, -1, "xyz", -1}, {false, -1, "\xE9la", 4},
      {true, -1, "line", 0},  {true, 0, "line", 3},   {true, 3, "line", 0},   {true, -1, "line t", -1},
      {true, -1, "\xE9LAN", 4}, {false, -1, "", 0},
  };
  for (const Case& c : cases) {
    UINT lmsg = c.exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING;
    UINT cmsg = c.exact ? CB_FINDSTRINGEXACT : CB_FINDSTRING;
    EXPECT_EQ(SendMessage(lb, lmsg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.expected)
        << c.text << " after " << c.start;
    EXPECT_EQ(SendMessage(cb, cmsg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.expected)
        << c.text << " after " << c.start;
  }
  // Selecting by a prefix sets the selection without a notification.
  Commands();
  // The start index 0 is skipped, so "LI" finds "line type" at 2 rather than "Line" at 0.
  EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>("LI")), 2);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("a")), 1);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  char buf[32];
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "Arc");
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ListTest, ItemsDataAndRectanglesOfAListBox) {
  HWND lb = Control("ListBox", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 3, "", RECT{0, 0, 120, 100});
  Fill(lb, LB_ADDSTRING, {"a", "b", "c"});
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("x")), 1);
  // Inserting does not stretch the list: with four items, index 9 is refused and the count stays
  // at 4.
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("y")), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 4);
  int payload = 0;
  SendMessage(lb, LB_SETITEMDATA, 2, reinterpret_cast<LPARAM>(&payload));
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), reinterpret_cast<LRESULT>(&payload));  // pointer-sized
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 1, 0), 1);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 3, 0), 3);
  // Returns the number of items left. The selected item was at 3 and moves up to 2 with the rest.
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);  // follows its item
  RECT r{};
  SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 0);
  // Rows are 16 pixels high here, so item 1 starts at 16; the rectangle spans the full width of
  // 120.
  EXPECT_EQ(r.top, 16);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_TRUE(Commands().empty());  // nothing so far was the user's
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListTest, UserSelectionNotifiesAListBox) {
  HWND lb = Control("ListBox", LBS_NOTIFY, 3, "", RECT{10, 10, 110, 110});
  Fill(lb, LB_ADDSTRING, {"a", "b", "c"});
  // The list starts at y 10 in the parent, so this point is 20 pixels into it, within the second
  // row (16 to 32).
  Mouse(WM_LBUTTONDOWN, POINT{20, 10 + 16 + 4});
  Mouse(WM_LBUTTONUP, POINT{20, 10 + 16 + 4});
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  SendMessage(lb, WM_KEYDOWN, VK_DOWN, 1);
  // Row 40 / 16 = 2 is already selected by the arrow key, so the double click adds LBN_DBLCLK but
  // no further LBN_SELCHANGE.
  SendMessage(lb, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 40));
  EXPECT_EQ(Commands(), (std::vector<Command>{{3, LBN_SETFOCUS}, {3, LBN_SELCHANGE}, {3, LBN_SELCHANGE}, {3, LBN_DBLCLK}}));
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListTest, MultipleSelection) {
  HWND lb = Control("ListBox", LBS_MULTIPLESEL, 3, "", RECT{0, 0, 100, 100});
  Fill(lb, LB_ADDSTRING, {"a", "b", "c"});
  SendMessage(lb, LB_SETSEL, TRUE, 0);
  SendMessage(lb, LB_SETSEL, TRUE, 2);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 2);
  int sel[3] = {};
  // The 3 is the room in the array; the result is the number of indexes written, here 0 and 2.
  EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 3, reinterpret_cast<LPARAM>(sel)), 2);
  EXPECT_EQ(sel[1], 2);
  // A list with multiple selection has no single current item to set, so the message is refused.
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListTest, OwnerDrawListBoxMeasuresOnceAndDrawsEachAction) {
  // Set before the control exists, because a list with fixed items sends its one WM_MEASUREITEM
  // while it is being created.
  wintest::MeasureHeight() = 22;
  HWND lb = Control("ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 6, "",
                    RECT{0, 0, 100, 100});
  ASSERT_EQ(wintest::Measures().size(), 1u);
  EXPECT_EQ(wintest::Measures()[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(wintest::Measures()[0].itemID, 0u);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 22);
  Fill(lb, LB_ADDSTRING, {"a", "b"});
  EXPECT_EQ(wintest::Measures().size(), 1u);  // fixed items are measured once
  // Taking the focus first puts ODS_FOCUS on item 0 in the paint, though nothing is selected yet.
  SetFocus(lb);
  wintest::Draws().clear();
  UpdateWindow(lb);
  // No UpdateWindow follows: the change of selection draws at once, as three separate actions
  // after the two draws of the paint.
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  struct Want {
    UINT item, action, state;
    LONG top;
  };
  const Want want[] = {
      {0, ODA_DRAWENTIRE, ODS_FOCUS, 0}, {1, ODA_DRAWENTIRE, 0, 22},   // the paint
      {0, ODA_FOCUS, 0, 0},                                           // focus leaves item 0
      {1, ODA_SELECT, ODS_SELECTED, 22},                              // item 1 selected
      {1, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS, 22},                   // and gets the focus
  };
  ASSERT_EQ(wintest::Draws().size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const DRAWITEMSTRUCT& d = wintest::Draws()[i];
    EXPECT_EQ(d.itemID, want[i].item) << i;
    EXPECT_EQ(d.itemAction, want[i].action) << i;
    EXPECT_EQ(d.itemState, want[i].state) << i;
    EXPECT_EQ(d.rcItem.left, 0) << i;
    EXPECT_EQ(d.rcItem.top, want[i].top) << i;
    EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 22) << i;
  }
  // Removing an item tells the parent through WM_DELETEITEM, so that it can release what it keeps
  // for it.
  SendMessage(lb, LB_DELETESTRING, 0, 0);
  ASSERT_EQ(wintest::Deletes().size(), 1u);
  EXPECT_EQ(wintest::Deletes()[0].itemID, 0u);
}

// The height given for a combo box is that of the face and the open list together. The face sizes
// itself from the item height, 16 + 6 = 22, whatever is asked for, so the requests for 150 and
// then 300 show only in the dropped rectangle.
TEST_F(ListTest, AComboKeepsItsFaceWhileTheDroppedHeightIsRemembered) {
  HWND cb = Control("ComboBox", CBS_DROPDOWNLIST, 4, "", RECT{10, 10, 110, 160});
  RECT w, dropped;
  GetWindowRect(cb, &w);
  EXPECT_EQ(w.bottom - w.top, 16 + 6);
  SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 150);
  SetWindowPos(cb, nullptr, 0, 0, 100, 300, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(cb, &w);
  EXPECT_EQ(w.bottom - w.top, 22);
  SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 300);
}

TEST_F(ListTest, DropDownNotifiesBeforeOpeningAndShowDropDownClosesIt) {
  HWND cb = Control("ComboBox", CBS_DROPDOWNLIST, 4, "", RECT{10, 10, 110, 160});
  Fill(cb, CB_ADDSTRING, {"one", "two", "three"});
  std::vector<LRESULT> dropped_at_notice;
  // Asks for the state from inside the notification, while the parent is still handling it. A
  // FALSE there proves that CBN_DROPDOWN is sent before the list opens, which gives the parent a
  // chance to fill it.
  wintest::OnCommand() = [&](int, int code, HWND c) {
    if (code == CBN_DROPDOWN) dropped_at_notice.push_back(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  };
  EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 1, 0), 1);
  EXPECT_TRUE(Commands().empty());  // CB_SETCURSEL is silent
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(dropped_at_notice, (std::vector<LRESULT>{FALSE}));
  // Closing by message makes no choice, so it counts as a cancel, and CBN_SELENDCANCEL comes
  // before CBN_CLOSEUP.
  EXPECT_EQ(Commands(), (std::vector<Command>{{4, CBN_DROPDOWN}, {4, CBN_SELENDCANCEL}, {4, CBN_CLOSEUP}}));

  // A press on the face opens the list; a press on an item chooses it and closes.
  Mouse(WM_LBUTTONDOWN, POINT{20, 15});
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  Mouse(WM_LBUTTONUP, POINT{20, 15});
  // From the top: 10 to the combo box, 22 for its face, two rows of 16, and 4 more to land inside
  // the third row.
  Mouse(WM_LBUTTONDOWN, POINT{20, 10 + 22 + 2 * 16 + 4});  // the third item
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);  // sorted? no: the order added
  EXPECT_EQ(Commands(), (std::vector<Command>{{4, CBN_SETFOCUS}, {4, CBN_DROPDOWN}, {4, CBN_SELCHANGE},
                                              {4, CBN_SELENDOK}, {4, CBN_CLOSEUP}}));
  // Losing the focus while open cancels.
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  // The list has to finish closing first: its two notifications come before CBN_KILLFOCUS.
  SetFocus(parent_);
  EXPECT_EQ(Commands(), (std::vector<Command>{{4, CBN_DROPDOWN}, {4, CBN_SELENDCANCEL}, {4, CBN_CLOSEUP},
                                              {4, CBN_KILLFOCUS}}));
}

TEST_F(ListTest, TypingIntoTheEditChildGivesEditChange) {
  HWND cb = Control("ComboBox", CBS_DROPDOWN, 4, "", RECT{10, 10, 110, 160});
  // A CBS_DROPDOWN combo box holds a real edit as its child. Keys go to that edit, but the parent
  // hears of them as CBN_ codes under the combo box's id 4.
  HWND edit = GetDlgItem(cb, QV_COMBO_EDIT_ID);
  ASSERT_NE(edit, nullptr);
  Fill(cb, CB_ADDSTRING, {"Solid", "Dashed"});
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  char buf[32];
  GetWindowText(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "Dashed");
  EXPECT_TRUE(Commands().empty());  // setting the edit from the list is silent
  SendMessage(edit, WM_CHAR, 'x', 1);
  EXPECT_EQ(Commands(), (std::vector<Command>{{4, CBN_EDITUPDATE}, {4, CBN_EDITCHANGE}}));
  SendMessage(cb, CB_LIMITTEXT, 3, 0);
  // Emptied first so that the limit of three counts just the characters typed below.
  SetWindowText(cb, "");
  for (char c : std::string("abcd")) SendMessage(edit, WM_CHAR, c, 1);
  GetWindowText(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "abc");
  // The low word is the start and the high word the end; reading it back from the edit shows that
  // the combo box passed it on.
  SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(1, 2));
  DWORD a = 0, b = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
}

// With fixed items, creation measures twice: first the face as item -1, then the items once as
// item 0. The window is then the face height of 20 plus 6, or 26.
TEST_F(ListTest, OwnerDrawComboMeasuresFaceAndItemsAndDrawsFaceInset) {
  wintest::FaceHeight() = 20;
  wintest::MeasureHeight() = 14;
  int a = 0, b = 0;
  HWND cb = Control("ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 5, "", RECT{0, 0, 120, 200});
  ASSERT_EQ(wintest::Measures().size(), 2u);
  EXPECT_EQ(wintest::Measures()[0].itemID, static_cast<UINT>(-1));
  EXPECT_EQ(wintest::Measures()[1].itemID, 0u);
  RECT w;
  GetWindowRect(cb, &w);
  EXPECT_EQ(w.bottom - w.top, 26);
  // Without CBS_HASSTRINGS the lParam is not text to copy but the item's data, so the address
  // itself comes back from CB_GETITEMDATA.
  SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&a));
  SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 1, 0), reinterpret_cast<LRESULT>(&b));
  wintest::Draws().clear();
  UpdateWindow(cb);
  ASSERT_EQ(wintest::Draws().size(), 1u);
  EXPECT_EQ(wintest::Draws()[0].itemID, static_cast<UINT>(-1));  // nothing selected
  // The face is drawn inside a border, so its rectangle starts right of 0, unlike the rows of the
  // open list below.
  EXPECT_GT(wintest::Draws()[0].rcItem.left, 0);
  wintest::Draws().clear();
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  // Opening the list draws its two rows straight away, without an UpdateWindow, and does not draw
  // the face again.
  ASSERT_EQ(wintest::Draws().size(), 2u);
  EXPECT_EQ(wintest::Draws()[1].itemID, 1u);
  EXPECT_EQ(wintest::Draws()[1].rcItem.left, 0);
  EXPECT_EQ(wintest::Draws()[1].itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(wintest::Draws()[1].itemData, reinterpret_cast<ULONG_PTR>(&b));
  SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
  DestroyWindow(cb);
  // Destroying the control reports its remaining items, one WM_DELETEITEM for each of the two.
  EXPECT_EQ(wintest::Deletes().size(), 2u);
}

}  // namespace

namespace {

// Makes a list of six items and clicks them with modifier keys. The items stay in the order added,
// 0 "apple" to 5 "\xC9toile", and the list's height of 200 shows all six rows of 16, so a click
// never depends on scrolling.
class ListKeysTest : public wintest::ControlTest {
 protected:
  HWND List(DWORD style) {
    HWND lb = Control("ListBox", LBS_NOTIFY | style, 7, "", RECT{0, 0, 100, 200});
    for (const char* s : {"apple", "Banana", "berry", "cherry", "\xE9" "clair", "\xC9toile"})
      SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return lb;
  }
  std::vector<int> Selected(HWND lb) {
    std::vector<int> out;
    // LB_GETSEL gives a positive value for a selected item; testing for more than 0 also keeps out
    // the negative LB_ERR.
    for (int i = 0; i < static_cast<int>(SendMessage(lb, LB_GETCOUNT, 0, 0)); ++i)
      if (SendMessage(lb, LB_GETSEL, i, 0) > 0) out.push_back(i);
    return out;
  }
  // A click on item i (16 pixels each) with Shift or Ctrl held.
  void Click(HWND lb, int i, bool shift = false, bool ctrl = false) {
    qv::win::SetKeyDown(VK_SHIFT, shift);
    qv::win::SetKeyDown(VK_CONTROL, ctrl);
    // The middle of the row in the list's own coordinates, for example y 56 for item 3. Mouse()
    // expects the parent's, hence the mapping.
    POINT p{20, i * 16 + 8};
    MapWindowPoints(lb, parent_, &p, 1);
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
    // Released again so that the modifiers of one click do not change the next click or a later
    // key.
    qv::win::SetKeyDown(VK_SHIFT, false);
    qv::win::SetKeyDown(VK_CONTROL, false);
  }
};

}  // namespace

// The search starts after the selected item and wraps: 'b' finds 1, 'B' moves on to 2, and the
// next 'b' comes round to 1. Case is folded for accented letters too, so 0xC9 finds the item
// starting with 0xE9. A key without a match, 'z', leaves the selection at 5.
TEST_F(ListKeysTest, TypedCharactersFindTheNextItem) {
  HWND lb = List(0);
  struct Case {
    unsigned char key;
    int want;
  } cases[] = {{'b', 1}, {'B', 2}, {'b', 1}, {'c', 3}, {0xC9, 4}, {0xE9, 5}, {'z', 5}};
  Commands();
  for (const Case& c : cases) {
    SendMessage(lb, WM_CHAR, c.key, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), c.want) << c.key;
  }
  // LBN_SELCHANGE for each move, none for the key that found nothing.
  EXPECT_EQ(Commands().size(), 6u);
}

TEST_F(ListKeysTest, ExtendedSelectionTakesShiftRangesAndCtrlToggles) {
  HWND lb = List(LBS_EXTENDEDSEL);
  Click(lb, 1);
  EXPECT_EQ(Selected(lb), (std::vector<int>{1}));
  // The plain click on 1 set the anchor, so Shift selects from there to the item clicked.
  Click(lb, 3, true);
  EXPECT_EQ(Selected(lb), (std::vector<int>{1, 2, 3}));
  Click(lb, 5, false, true);
  EXPECT_EQ(Selected(lb), (std::vector<int>{1, 2, 3, 5}));
  // Ctrl switches item 2 off, yet still makes it the anchor for the next Shift click.
  Click(lb, 2, false, true);
  EXPECT_EQ(Selected(lb), (std::vector<int>{1, 3, 5}));
  // Shift alone: only the range from the anchor (the last Ctrl click).
  Click(lb, 4, true);
  // Item 2 is back as the start of the range, while 1 and 5 lie outside it and are dropped.
  EXPECT_EQ(Selected(lb), (std::vector<int>{2, 3, 4}));
  Click(lb, 0);
  EXPECT_EQ(Selected(lb), (std::vector<int>{0}));
  // Shift with the arrows extends from the anchor; a plain arrow moves it.
  SetFocus(lb);
  qv::win::SetKeyDown(VK_SHIFT, true);
  SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
  qv::win::SetKeyDown(VK_SHIFT, false);
  EXPECT_EQ(Selected(lb), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 2);
  // The caret was at 2, so the arrow without Shift goes to 3 and selects that item alone.
  SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Selected(lb), (std::vector<int>{3}));
}

namespace {

// Gives items heights that differ, so a position can be right only if the control adds up the
// heights before it instead of multiplying one height by the index.
class VariableTest : public ListTest {
 protected:
  // Items 10, 20, 30 and 40 pixels high (item i: 10 * (i + 1)); the face 20.
  void SetUp() override {
    // The base class resets MeasureFor() to null, so the handler has to be set after this call.
    ListTest::SetUp();
    wintest::MeasureFor() = [](const MEASUREITEMSTRUCT& mi) {
      return mi.itemID == static_cast<UINT>(-1) ? 20u : 10u * (mi.itemID + 1);
    };
  }
  // The top edge of an item's rectangle, relative to the list; it is negative for an item scrolled
  // off above.
  static LONG Top(HWND lb, UINT message, int i) {
    RECT r{};
    SendMessage(lb, message, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r.top;
  }
};

}  // namespace

TEST_F(VariableTest, AListBoxMeasuresEachItemAndLaysThemOutByTheirHeights) {
  HWND lb = Control("ListBox", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 8, "",
                    RECT{10, 10, 110, 90});
  EXPECT_TRUE(wintest::Measures().empty());  // nothing to measure at creation
  Fill(lb, LB_ADDSTRING, {"a", "b", "c", "d"});
  ASSERT_EQ(wintest::Measures().size(), 4u);
  for (UINT i = 0; i < 4; ++i) {
    EXPECT_EQ(wintest::Measures()[i].itemID, i);
    // Each item was measured as it was added, and the control keeps the answer for later.
    EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, i, 0), static_cast<LRESULT>(10 * (i + 1)));
  }
  // Running sums of the heights before each item: 0, 10, 10 + 20 and 10 + 20 + 30.
  const LONG tops[] = {0, 10, 30, 60};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Top(lb, LB_GETITEMRECT, i), tops[i]) << i;
  // The low word is the item and a high word of 0 means the point is inside the client area. Item
  // 2 covers y 30 to 60, so 35 falls on it; 65 falls on item 3.
  EXPECT_EQ(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 35)), MAKELONG(2, 0));
  EXPECT_EQ(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 65)), MAKELONG(3, 0));
  // A press at y 35 falls on the third item.
  Mouse(WM_LBUTTONDOWN, POINT{20, 10 + 35});
  Mouse(WM_LBUTTONUP, POINT{20, 10 + 35});
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  // The last item does not fit the 80 pixels below the first two: moving to
  // it scrolls until it does, and the items above the top lie above 0.
  SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
  // The list is 80 pixels high. From item 1 the rows would need 20 + 30 + 40 = 90, from item 2
  // they need 70, so 2 is the first top index that shows item 3 whole.
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 2);
  EXPECT_EQ(Top(lb, LB_GETITEMRECT, 3), 30);
  // Items 0 and 1 together are 30 pixels high and lie just above the view.
  EXPECT_EQ(Top(lb, LB_GETITEMRECT, 0), -30);
  // The paint draws each visible item in its own rectangle.
  wintest::Draws().clear();
  InvalidateRect(lb, nullptr, TRUE);
  UpdateWindow(lb);
  // Items 0 and 1 are out of view and get no draw; items 2 and 3 fill 0 to 30 and 30 to 70.
  ASSERT_EQ(wintest::Draws().size(), 2u);
  EXPECT_EQ(wintest::Draws()[0].itemID, 2u);
  EXPECT_EQ(wintest::Draws()[0].rcItem.bottom - wintest::Draws()[0].rcItem.top, 30);
  EXPECT_EQ(wintest::Draws()[1].rcItem.top, 30);
  EXPECT_EQ(wintest::Draws()[1].rcItem.bottom, 70);
}

TEST_F(VariableTest, AComboMeasuresItsFaceAndEachItemAndDrawsTheOpenListByThem) {
  HWND cb = Control("ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, 9, "",
                    RECT{10, 10, 110, 200});
  ASSERT_EQ(wintest::Measures().size(), 1u);  // the face only
  EXPECT_EQ(wintest::Measures()[0].itemID, static_cast<UINT>(-1));
  Fill(cb, CB_ADDSTRING, {"a", "b", "c"});
  // One more measurement for each item added, on top of the one for the face.
  ASSERT_EQ(wintest::Measures().size(), 4u);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, 2, 0), 30);
  // Index -1 stands for the face, whose height of 20 is kept apart from the items' heights.
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
  wintest::Draws().clear();
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_EQ(wintest::Draws().size(), 3u);
  const LONG tops[] = {0, 10, 30}, bottoms[] = {10, 30, 60};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(wintest::Draws()[i].rcItem.left, 0) << i;
    EXPECT_EQ(wintest::Draws()[i].rcItem.top, tops[i]) << i;
    EXPECT_EQ(wintest::Draws()[i].rcItem.bottom, bottoms[i]) << i;
  }
  // A press 35 pixels into the open list (below the face and the list's
  // border) chooses the third item.
  RECT face;
  GetWindowRect(cb, &face);
  // The 1 is the list's border. At 35 the point lies in the third row, which covers 30 to 60;
  // dividing by a single row height would miss it.
  Mouse(WM_LBUTTONDOWN, POINT{20, 10 + (face.bottom - face.top) + 1 + 35});
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ListKeysTest, CtrlPressOnTheSelectedItemCancelsTheSelection) {
  HWND lb = List(0);
  Click(lb, 2);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  // Drops the notifications of the first click, including the one for taking the focus, so that
  // the two Ctrl clicks stand alone.
  Commands();
  Click(lb, 1, false, true);  // Ctrl on another item: chosen as usual
  Click(lb, 1, false, true);  // Ctrl on the chosen item: taken away
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  // Taking the selection away is reported as LBN_SELCANCEL, not as another LBN_SELCHANGE.
  EXPECT_EQ(Commands(), (std::vector<wintest::Command>{{7, LBN_SELCHANGE}, {7, LBN_SELCANCEL}}));
}

// The open list of a combo box starts at its top index: a press on the
// list's first row chooses that item.
TEST_F(ListTest, AComboListShowsFromItsTopIndex) {
  HWND cb = Control("ComboBox", CBS_DROPDOWNLIST, 9, "", RECT{10, 10, 110, 80});
  for (const char* s : {"a", "b", "c", "d", "e", "f", "g", "h"})
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Eight items have indexes 0 to 7, so 8 is just past the end and is refused.
  EXPECT_EQ(SendMessage(cb, CB_SETTOPINDEX, 8, 0), CB_ERR);
  SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_EQ(SendMessage(cb, CB_GETTOPINDEX, 0, 0), 0);
  // The result 0 means success here, not the previous top index.
  EXPECT_EQ(SendMessage(cb, CB_SETTOPINDEX, 6, 0), 0);
  EXPECT_EQ(SendMessage(cb, CB_GETTOPINDEX, 0, 0), 6);
  RECT face;
  GetWindowRect(cb, &face);
  const int height = static_cast<int>(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0));
  // Half a row below the face and the border is the first visible row. With the top index at 6
  // that row is item 6, where a list that ignored scrolling would choose item 0.
  Mouse(WM_LBUTTONDOWN, POINT{20, 10 + (face.bottom - face.top) + 1 + height / 2});
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 6);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
}

// While a combo box's list is open, Escape and Enter in a dialog close the
// list (Escape without a choice, Enter with it) instead of the dialog.
TEST_F(ListTest, EscapeAndEnterCloseAnOpenComboListNotTheDialog) {
  HWND cb = Control("ComboBox", CBS_DROPDOWNLIST, 9, "", RECT{10, 10, 110, 80});
  for (const char* s : {"a", "b"}) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  const struct {
    WPARAM key;
    int code;
  } cases[] = {{VK_ESCAPE, CBN_SELENDCANCEL}, {VK_RETURN, CBN_SELENDOK}};
  for (const auto& c : cases) {
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    // Drops the CBN_DROPDOWN from opening, so that the check below sees just what the key caused.
    Commands();
    // The message is built by hand and given to IsDialogMessage, the way a dialog's message loop
    // would pass on a real key press.
    MSG m{cb, WM_KEYDOWN, c.key, 1, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessage(parent_, &m));
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0)) << c.key;
    // The parent hears no IDCANCEL or IDOK command, which shows that the key went to the list and
    // not to the dialog.
    EXPECT_EQ(Commands(), (std::vector<wintest::Command>{{9, c.code}, {9, CBN_CLOSEUP}})) << c.key;
  }
  // Closed, Escape is the dialog's again.
  MSG m{cb, WM_KEYDOWN, VK_ESCAPE, 1, 0, {0, 0}};
  IsDialogMessage(parent_, &m);
  // With the list closed, the same key reaches the parent as a command with id IDCANCEL and code
  // 0.
  EXPECT_EQ(Commands(), (std::vector<wintest::Command>{{IDCANCEL, 0}}));
}
