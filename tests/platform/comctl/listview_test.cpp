// List views: the icon view of the start page (positions got and set, icon
// rectangles, hit tests, selected and focused states, NM_CLICK, colours)
// and the owner-drawn report view of the debugger's watch list (columns,
// rows drawn by WM_DRAWITEM, hit tests, item rectangles, scrolling into
// view, the header's divider dragged with HDN_BEGINTRACK).
#include <tuple>

#include "comctl_fixture.h"

namespace {

using comctltest::Note;

// Helpers that hide the message structures. The report and scrolling fixtures below build on them.
class ListTest : public comctltest::ComctlTest {
 protected:
  // Appends an item and returns its index. The cast drops const because LVITEMA uses one pointer
  // for texts read and written; an insertion only reads it.
  int Add(HWND list, const char* text, int image = 0) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    it.iItem = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    it.pszText = const_cast<LPSTR>(text);
    it.iImage = image;
    return static_cast<int>(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
  }
  // The wanted part goes in through left and the rectangle comes back in the same structure. A
  // refusal is recorded as a failure, but the test goes on.
  RECT ItemRect(HWND list, int i, int code) {
    RECT r{};
    r.left = code;
    EXPECT_TRUE(SendMessage(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r))) << i;
    return r;
  }
  // Only the bits in mask change, to their value in state. An index of -1 applies the change to
  // all items.
  void SetState(HWND list, int i, UINT state, UINT mask) {
    LVITEMA it{};
    it.state = state;
    it.stateMask = mask;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
};

// Items are moved out of their cells, measured and hit there, and then arranged back. The numbers
// rest on cells 75 pixels wide and 32-pixel images.
TEST_F(ListTest, IconViewPositionsRectanglesAndHitTests) {
  HWND list = Control(WC_LISTVIEW, LVS_ICON, 1000, "", RECT{0, 100, 300, 375});
  HIMAGELIST icons = ImageList_Create(32, 32, ILC_COLOR, 0, 1);
  // Makes room for three images without drawing any, which is enough because only sizes matter
  // here.
  ImageList_SetImageCount(icons, 3);
  // The answer is the image list set before, so 0 on the first call.
  EXPECT_EQ(SendMessage(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(icons)), 0);
  for (const char* name : {"plan.qvw", "b.qvw", "c.qvw"}) Add(list, name);
  EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 3);
  POINT p{};
  ASSERT_TRUE(SendMessage(list, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&p)));
  // (75 - 32) / 2, rounded down, is 21. The position is that of the image, not of the cell.
  EXPECT_EQ(p.x, 21);  // the image centred in a 75-pixel cell
  EXPECT_EQ(p.y, 2);
  // Each later item 60 pixels below the one before.
  for (int i = 1; i < 3; ++i) {
    POINT prev{};
    // Reads the place the previous item has just been moved to, so the steps add up: y goes 2, 62,
    // 122, all at x 21.
    SendMessage(list, LVM_GETITEMPOSITION, i - 1, reinterpret_cast<LPARAM>(&prev));
    ASSERT_TRUE(SendMessage(list, LVM_SETITEMPOSITION, i, MAKELPARAM(prev.x, prev.y + 60)));
  }
  SendMessage(list, LVM_GETITEMPOSITION, 2, reinterpret_cast<LPARAM>(&p));
  EXPECT_EQ(p.y, 122);
  struct RectCase {
    int item, code;
    RECT want;
  };
  // An icon rectangle is the full cell width and starts 2 pixels above the image: item 1 at y 62
  // gives 60 to 96. The label follows, 16 high, with 7 pixels a character plus 4, centred: "b.qvw"
  // is 39 wide and starts at (75 - 39) / 2 = 18. The bounds take in both.
  const RectCase rects[] = {{0, LVIR_ICON, {0, 0, 75, 36}},     {1, LVIR_ICON, {0, 60, 75, 96}},
                            {1, LVIR_LABEL, {18, 96, 57, 112}}, {0, LVIR_LABEL, {7, 36, 67, 52}},
                            {1, LVIR_BOUNDS, {0, 60, 75, 112}}};
  for (const RectCase& c : rects) {
    const RECT r = ItemRect(list, c.item, c.code);
    EXPECT_TRUE(EqualRect(&r, &c.want)) << c.item << "/" << c.code << ": " << r.left << "," << r.top << ","
                                        << r.right << "," << r.bottom;
  }
  struct HitCase {
    POINT p;
    int item;
    UINT flags;
  };
  // The point at x 10 lies left of item 2's image, which begins at 21, yet counts as the icon
  // because the whole icon rectangle is hit. At y 500 the point is under the client area, which is
  // 275 high.
  for (const HitCase& c : {HitCase{{30, 70}, 1, LVHT_ONITEMICON}, HitCase{{30, 100}, 1, LVHT_ONITEMLABEL},
                           HitCase{{200, 50}, -1, LVHT_NOWHERE}, HitCase{{10, 126}, 2, LVHT_ONITEMICON},
                           HitCase{{10, 500}, -1, LVHT_BELOW}}) {
    // The item field starts at 7, an index no item has, so a miss must write -1 over it.
    LVHITTESTINFO hi{c.p, 0, 7, 0};
    EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), c.item) << c.p.x << "," << c.p.y;
    EXPECT_EQ(hi.flags, c.flags) << c.p.x << "," << c.p.y;
    EXPECT_EQ(hi.iItem, c.item);
  }
  // Arranging puts them back in the cells.
  SendMessage(list, LVM_ARRANGE, 0, 0);
  SendMessage(list, LVM_GETITEMPOSITION, 2, reinterpret_cast<LPARAM>(&p));
  // The third cell starts at 2 * 75 = 150, and the image is again 21 pixels in.
  EXPECT_EQ(p.x, 150 + 21);
  EXPECT_EQ(p.y, 2);
}

// Goes through state changes by message, then by mouse, then colours and redrawing. The
// notification handler is replaced between the steps.
TEST_F(ListTest, SelectedAndFocusedStatesClicksAndColours) {
  HWND list = Control(WC_LISTVIEW, LVS_ICON, 1000, "", RECT{0, 0, 300, 275});
  for (const char* name : {"a", "b", "c", "d"}) Add(list, name);
  comctltest::Notes().clear();
  // Code, item, old state and new state of each change, in the order told.
  std::vector<std::tuple<UINT, int, UINT, UINT>> changes;
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT {
    if (h->code == LVN_ITEMCHANGING || h->code == LVN_ITEMCHANGED) {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(h);
      changes.push_back({h->code, nm->iItem, nm->uOldState, nm->uNewState});
    }
    return 0;
  };
  SetState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  using C = std::tuple<UINT, int, UINT, UINT>;
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // The parent is asked before the change and told after it, with the same old and new states.
  EXPECT_EQ(changes, (std::vector<C>{C{LVN_ITEMCHANGING, 1, 0, both}, C{LVN_ITEMCHANGED, 1, 0, both}}));
  changes.clear();
  SetState(list, 3, both, both);  // the focus moves; both stay selected
  // Focus belongs to one item, so giving it to 3 takes it from 1, which keeps its selection. Item
  // 1's pair of notifications comes between the two of item 3.
  EXPECT_EQ(changes, (std::vector<C>{C{LVN_ITEMCHANGING, 3, 0, both}, C{LVN_ITEMCHANGING, 1, both, LVIS_SELECTED},
                                     C{LVN_ITEMCHANGED, 1, both, LVIS_SELECTED}, C{LVN_ITEMCHANGED, 3, 0, both}}));
  EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  // The search starts after the given index, so from 1 the next selected item is 3.
  EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, 1, LVNI_SELECTED), 3);
  EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
  // Only the bits asked for are answered; the focus bit is gone since it moved to item 3.
  EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 1, LVIS_FOCUSED | LVIS_SELECTED), LVIS_SELECTED);
  // A refused change is not made.
  comctltest::OnNotify() = [](NMHDR* h) -> LRESULT { return h->code == LVN_ITEMCHANGING; };
  SetState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  // A nonzero answer to LVN_ITEMCHANGING refuses the change.
  EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 0, LVIS_SELECTED), 0);
  // With the refusing handler still set, clearing the states below would be refused too.
  comctltest::OnNotify() = nullptr;
  // Every item at once.
  SetState(list, -1, 0, both);
  EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);

  // A click selects the item under it, then tells NM_CLICK.
  LRESULT selected_in_click = -1;
  // Neither an item nor the -1 of a click on empty space, so a click that is not told would show.
  int clicked = -9;
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT {
    if (h->code == NM_CLICK) {
      clicked = reinterpret_cast<NMITEMACTIVATE*>(h)->iItem;
      // Asked from inside the notification, which proves that the selection was made before
      // NM_CLICK was sent.
      selected_in_click = SendMessage(h->hwndFrom, LVM_GETSELECTEDCOUNT, 0, 0);
    }
    return 0;
  };
  const RECT icon = ItemRect(list, 2, LVIR_ICON);
  Mouse(WM_LBUTTONDOWN, POINT{icon.left + 30, icon.top + 10});
  Mouse(WM_LBUTTONUP, POINT{icon.left + 30, icon.top + 10});
  EXPECT_EQ(clicked, 2);
  EXPECT_EQ(selected_in_click, 1);
  // Both flags together look for one item that is selected and focused as well.
  EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED | LVNI_FOCUSED), 2);
  // No item lies here, near the lower right corner. The click is still told, with item -1, and
  // clears the selection.
  Mouse(WM_LBUTTONDOWN, POINT{290, 260});
  Mouse(WM_LBUTTONUP, POINT{290, 260});
  EXPECT_EQ(clicked, -1);
  EXPECT_EQ(SendMessage(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);

  // Colours and redrawing items.
  SendMessage(list, LVM_SETTEXTCOLOR, 0, RGB(255, 255, 255));
  SendMessage(list, LVM_SETBKCOLOR, 0, CLR_NONE);
  SendMessage(list, LVM_SETTEXTBKCOLOR, 0, CLR_NONE);
  EXPECT_EQ(static_cast<COLORREF>(SendMessage(list, LVM_GETTEXTCOLOR, 0, 0)), RGB(255, 255, 255));
  // CLR_NONE has all 32 bits set, so the wider result is cut to a COLORREF before comparing.
  EXPECT_EQ(static_cast<COLORREF>(SendMessage(list, LVM_GETBKCOLOR, 0, 0)), CLR_NONE);
  // Settles the painting still due from the colour changes, so that the region below comes from
  // LVM_REDRAWITEMS alone.
  UpdateWindow(list);
  EXPECT_TRUE(qv::win::UpdateRegion(list).empty());
  // First and last item are both included, so 1 to 1 is a single item.
  EXPECT_TRUE(SendMessage(list, LVM_REDRAWITEMS, 1, 1));
  const std::vector<RECT> region = qv::win::UpdateRegion(list);
  ASSERT_EQ(region.size(), 1u);
  const RECT b = ItemRect(list, 1, LVIR_BOUNDS);
  // The area to repaint is exactly the item's bounds, image and label together.
  EXPECT_TRUE(EqualRect(&region[0], &b));
}

class ReportTest : public ListTest {
 protected:
  // Makes an owner-drawn list with two columns of 100 pixels. At the usual height of 200, a header
  // of 20 leaves 180, which is ten rows of 18.
  HWND MakeWatchList(int rows, int height = 200) {
    // Must come before the list is made, because an owner-drawn list asks its parent for the row
    // height at that point.
    wintest::MeasureHeight() = 18;
    HWND list = Control(WC_LISTVIEW, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL, 1019, "",
                        RECT{0, 0, 200, height});
    const char* names[] = {"Variable", "Value"};
    for (int i = 0; i < 2; ++i) {
      LVCOLUMNA c{};
      c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      c.fmt = LVCFMT_LEFT;
      c.cx = 100;
      c.pszText = const_cast<LPSTR>(names[i]);
      EXPECT_EQ(SendMessage(list, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&c)), i);
    }
    for (int i = 0; i < rows; ++i) Add(list, "");
    // Drops the notifications from building the list, so a test starts with none.
    comctltest::Notes().clear();
    return list;
  }
};

// The control draws no row itself; it sends the parent one WM_DRAWITEM for each visible row.
TEST_F(ReportTest, RowsAreDrawnByTheParentOneAMessage) {
  HWND list = MakeWatchList(10);
  // One question serves for all rows, since LVS_OWNERDRAWFIXED gives them a common height.
  ASSERT_EQ(wintest::Measures().size(), 1u);
  EXPECT_EQ(wintest::Measures()[0].CtlType, static_cast<UINT>(ODT_LISTVIEW));
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_TRUE(IsWindowVisible(header));
  LVITEMA it{};
  it.iSubItem = 1;
  it.pszText = const_cast<LPSTR>("42");
  // The row goes in the WPARAM and the column in the structure.
  ASSERT_TRUE(SendMessage(list, LVM_SETITEMTEXT, 3, reinterpret_cast<LPARAM>(&it)));
  char buf[8] = {};
  // The same structure now serves to read the text back, so it needs a writable buffer and its
  // size.
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  // The answer is the length of the text, 2 for "42".
  EXPECT_EQ(SendMessage(list, LVM_GETITEMTEXT, 3, reinterpret_cast<LPARAM>(&it)), 2);
  EXPECT_STREQ(buf, "42");
  SetState(list, 4, LVIS_SELECTED, LVIS_SELECTED);
  // Forgets earlier draws, so that the count below belongs to one full repaint.
  wintest::Draws().clear();
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  ASSERT_EQ(wintest::Draws().size(), 10u);  // (200 - 20) / 18 rows fit
  for (size_t i = 0; i < 10; ++i) {
    const DRAWITEMSTRUCT& d = wintest::Draws()[i];
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTVIEW));
    EXPECT_EQ(d.CtlID, 1019u);
    EXPECT_EQ(d.itemID, i);
    // Rows start under the 20-pixel header: row 4 has its top at 20 + 4 * 18 = 92.
    EXPECT_EQ(d.rcItem.top, 20 + 18 * static_cast<int>(i));
    // The rectangle spans both columns; dividing it up is left to the parent.
    EXPECT_EQ(d.rcItem.right, 200);
    EXPECT_EQ((d.itemState & ODS_SELECTED) != 0, i == 4) << i;
  }
}

TEST_F(ReportTest, HitTestsItemRectanglesAndScrolling) {
  HWND list = MakeWatchList(15);
  struct HitCase {
    POINT p;
    int item, sub;
    UINT flags;
  };
  // The row is (y - 20) / 18: y 60 gives row 2 and y 199 gives row 9. The column changes at x 100.
  // A point on the header hits no item, and x 250 is past the 200-pixel width.
  for (const HitCase& c : {HitCase{{150, 30}, 0, 1, LVHT_ONITEMLABEL}, HitCase{{10, 60}, 2, 0, LVHT_ONITEMLABEL},
                           HitCase{{10, 10}, -1, 0, LVHT_NOWHERE}, HitCase{{250, 30}, -1, 0, LVHT_TORIGHT},
                           HitCase{{50, 199}, 9, 0, LVHT_ONITEMLABEL}}) {
    LVHITTESTINFO hi{c.p, 0, 0, 0};
    EXPECT_EQ(SendMessage(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hi)), c.item) << c.p.x << "," << c.p.y;
    EXPECT_EQ(hi.iSubItem, c.sub) << c.p.x << "," << c.p.y;
    EXPECT_EQ(hi.flags, c.flags) << c.p.x << "," << c.p.y;
  }
  const RECT b3 = ItemRect(list, 3, LVIR_BOUNDS);
  // Row 3 begins at 20 + 3 * 18 = 74 and ends 18 lower.
  const RECT want3{0, 74, 200, 92};
  EXPECT_TRUE(EqualRect(&b3, &want3));
  const RECT l3 = ItemRect(list, 3, LVIR_LABEL);
  EXPECT_EQ(l3.right, 100);  // the first column
  EXPECT_EQ(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0), 10);
  EXPECT_TRUE(SendMessage(list, LVM_ENSUREVISIBLE, 12, FALSE));
  // Scrolls just far enough to make row 12 the last of ten: 12 - 10 + 1 = 3.
  EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 3);
  const RECT top = ItemRect(list, 3, LVIR_BOUNDS);
  EXPECT_EQ(top.top, 20);
  EXPECT_TRUE(SendMessage(list, LVM_ENSUREVISIBLE, 1, FALSE));
  // A row above the view becomes the top one.
  EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 1);
  LVHITTESTINFO hi{{10, 25}, 0, 0, 0};
  // The hit test counts from the top row: (25 - 20) / 18 is 0, plus the top index 1.
  EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 1);
}

// The header is a child of the list, yet its notifications must reach the list's parent, and the
// list's own column must follow the drag.
TEST_F(ReportTest, DraggingTheHeaderDividerIsToldAndWidensTheColumn) {
  HWND list = MakeWatchList(3);
  HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
  std::vector<std::pair<UINT, int>> seen;  // code, the width carried
  bool forbid = false;
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT {
    auto* nm = reinterpret_cast<NMHEADERA*>(h);
    // Leaves out the list's own notifications, whose structure is not an NMHEADERA.
    if (h->hwndFrom == header) {
      seen.push_back({h->code, nm->pitem ? nm->pitem->cxy : -1});
      EXPECT_EQ(nm->iItem, 0);
    }
    // Only the start of a drag is ever refused, and only once forbid is set.
    return forbid && h->code == HDN_BEGINTRACK;
  };
  // The first divider lies at x 100, the width of the first column; y 10 is the middle of the
  // header.
  Mouse(WM_LBUTTONDOWN, POINT{100, 10});
  Mouse(WM_MOUSEMOVE, POINT{120, 10});
  Mouse(WM_MOUSEMOVE, POINT{130, 10});
  Mouse(WM_LBUTTONUP, POINT{130, 10});
  // The width follows the pointer, so moves to 120 and 130 give those widths. The change to the
  // item is announced only after the button is released.
  const std::vector<std::pair<UINT, int>> want = {{HDN_BEGINTRACK, 100}, {HDN_TRACK, 120}, {HDN_TRACK, 130},
                                                  {HDN_ENDTRACK, 130},   {HDN_ITEMCHANGING, 130}, {HDN_ITEMCHANGED, 130}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 130);
  RECT hr{};
  SendMessage(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&hr));
  // The second header item starts where the widened first one ends.
  EXPECT_EQ(hr.left, 130);
  // The parent can forbid the drag.
  seen.clear();
  forbid = true;
  // The divider now stands at 130, so the second drag has to begin there.
  Mouse(WM_LBUTTONDOWN, POINT{130, 10});
  Mouse(WM_MOUSEMOVE, POINT{160, 10});
  Mouse(WM_LBUTTONUP, POINT{160, 10});
  // After the refusal neither the move nor the release is told, and the width stays at 130.
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, int>>{{HDN_BEGINTRACK, 130}}));
  EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 130);
}

// Null structures and indexes out of range must give the failure value of each message, which is
// -1 where an index is expected and otherwise 0. The list has rows 0 and 1 and two columns.
TEST_F(ReportTest, BadParametersAreRefused) {
  HWND list = MakeWatchList(2);
  EXPECT_EQ(SendMessage(list, LVM_INSERTITEM, 0, 0), -1);
  LVITEMA it{};
  // A negative index is refused, not taken as the front of the list.
  it.iItem = -3;
  EXPECT_EQ(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)), -1);
  it.iItem = 9;
  EXPECT_FALSE(SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
  it.iItem = 0;
  it.iSubItem = -1;
  EXPECT_FALSE(SendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_FALSE(SendMessage(list, LVM_GETITEMRECT, 0, 0));
  RECT r{};
  // Not one of the LVIR codes, so the row is valid but the part asked for is not.
  r.left = 77;
  EXPECT_FALSE(SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
  r.left = LVIR_BOUNDS;
  EXPECT_FALSE(SendMessage(list, LVM_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, 0), -1);
  EXPECT_FALSE(SendMessage(list, LVM_SETITEMSTATE, 0, 0));
  EXPECT_FALSE(SendMessage(list, LVM_GETITEMPOSITION, 0, 0));
  EXPECT_EQ(SendMessage(list, LVM_INSERTCOLUMN, 0, 0), -1);
  EXPECT_FALSE(SendMessage(list, LVM_SETCOLUMNWIDTH, 8, 10));
  EXPECT_FALSE(SendMessage(list, LVM_DELETEITEM, 5, 0));
  EXPECT_FALSE(SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(-1), 0));
  // Unlike the others, a range reaching past both ends is accepted.
  EXPECT_TRUE(SendMessage(list, LVM_REDRAWITEMS, static_cast<WPARAM>(-9), 99));
  EXPECT_EQ(SendMessage(list, LVM_GETITEMTEXT, 0, 0), 0);
  EXPECT_TRUE(SendMessage(list, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

}  // namespace

namespace {

// A fixture name of its own for tests that set up lists and trees with scroll bars.
class ScrollingTest : public ListTest {};

TEST_F(ScrollingTest, TheScrollBarsFollowTheRows) {
  wintest::MeasureHeight() = 18;
  HWND list = Control(WC_LISTVIEW, LVS_REPORT | LVS_OWNERDRAWFIXED | WS_VSCROLL, 1019, "", RECT{0, 0, 200, 200});
  LVCOLUMNA c{};
  c.mask = LVCF_WIDTH;
  c.cx = 150;
  SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
  for (int i = 0; i < 15; ++i) Add(list, "row");
  struct Step {
    UINT message;
    WPARAM w;
    int top;
  };
  // The steps follow on from each other: row 12 made visible gives top 3, a line down gives 4, and
  // SB_TOP gives 0. A thumb dragged to 6 stops at 5, because 15 rows less a page of 10 leave 5.
  for (const Step& s : {Step{LVM_ENSUREVISIBLE, 12, 3}, Step{WM_VSCROLL, SB_LINEDOWN, 4}, Step{WM_VSCROLL, SB_TOP, 0},
                        Step{WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 6), 5}}) {
    SendMessage(list, s.message, s.w, 0);
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), s.top);  // never past the last full page
    // GetScrollInfo needs the size and the mask filled in before the call.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    // The range ends at the index of the last row, not at the count, so 15 rows give 14.
    EXPECT_EQ(si.nMax, 14);
    EXPECT_EQ(si.nPage, 10u);
    EXPECT_EQ(si.nPos, s.top) << s.message << " " << s.w;
  }

  // The tree must keep its scroll bar by the same rules, with a view of five rows.
  HWND tree = Control(WC_TREEVIEW, TVS_HASLINES | WS_VSCROLL, 1110, "", RECT{0, 0, 200, 80});
  HTREEITEM last = nullptr;
  for (int i = 0; i < 12; ++i) {
    TVINSERTSTRUCTA in{};
    in.hParent = TVI_ROOT;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = const_cast<LPSTR>("item");
    last = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
  }
  // The last of 12 items becomes the bottom row, so the top one is 12 - 5 = 7.
  SendMessage(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 11);
  EXPECT_EQ(si.nPage, 5u);  // 80 / 16
  EXPECT_EQ(si.nPos, 7);
  // Four steps back from item 11 lead to item 7, the same row as the scroll position.
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)),
            reinterpret_cast<HTREEITEM>(SendMessage(
                tree, TVM_GETNEXTITEM, TVGN_PREVIOUS,
                SendMessage(tree, TVM_GETNEXTITEM, TVGN_PREVIOUS,
                            SendMessage(tree, TVM_GETNEXTITEM, TVGN_PREVIOUS,
                                        SendMessage(tree, TVM_GETNEXTITEM, TVGN_PREVIOUS, reinterpret_cast<LPARAM>(last)))))));
}

}  // namespace
