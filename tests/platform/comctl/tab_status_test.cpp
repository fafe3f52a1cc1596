// Tab controls (items, the selection changed by click and key with
// TCN_SELCHANGING before TCN_SELCHANGE, the display area) and status bars
// (docking, parts and their rectangles, texts, simple mode, child windows).
#include <functional>
#include <string>

#include "comctl_fixture.h"
#include "win/system.h"

namespace {

using comctltest::Note;
using comctltest::TextOf;

class TabTest : public comctltest::ComctlTest {
 protected:
  // Gives the tabs the parameters 100, 101 and 102, so that a test can tell which item it read
  // back. The notes are cleared at the end, and a test then sees only the notifications it caused
  // itself.
  HWND MakeTabs() {
    HWND tab = Control(WC_TABCONTROL, WS_CLIPSIBLINGS, 12320, "", RECT{0, 0, 300, 200});
    const char* names[] = {"Pen", "Brush", "Text"};
    for (int i = 0; i < 3; ++i) {
      TCITEMA it{};
      it.mask = TCIF_TEXT | TCIF_PARAM;
      it.pszText = const_cast<LPSTR>(names[i]);
      it.lParam = 100 + i;
      // The third insert asks for position 99. A position past the end appends, so the answer is
      // still the real index, 2.
      EXPECT_EQ(SendMessage(tab, TCM_INSERTITEM, i == 2 ? 99 : i, reinterpret_cast<LPARAM>(&it)), i);
    }
    comctltest::Notes().clear();
    return tab;
  }
};

TEST_F(TabTest, ItemsAndTheirRectangles) {
  HWND tab = MakeTabs();
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);  // the first insert selects it
  // Room for three characters and the terminator: "Brush" must come back cut to "Bru" and still
  // terminated.
  char buf[4] = {};
  TCITEMA it{};
  it.mask = TCIF_TEXT | TCIF_PARAM;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  ASSERT_TRUE(SendMessage(tab, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&it)));
  EXPECT_STREQ(buf, "Bru");
  EXPECT_EQ(it.lParam, 101);
  // Worked out for the three names: "Pen" is 3 * 7 + 12 = 33 wide and spans 2 to 35, "Brush" 5 * 7
  // + 12 = 47 and ends at 82, "Text" 4 * 7 + 12 = 40 and ends at 122. Each tab starts where the
  // one before it ends.
  struct Case {
    int index;
    RECT want;
  };
  // Tabs of 7 pixels a character and 6 on each side, from x = 2.
  for (const Case& c : {Case{0, {2, 2, 35, 22}}, Case{1, {35, 2, 82, 22}}, Case{2, {82, 2, 122, 22}}}) {
    RECT r{};
    ASSERT_TRUE(SendMessage(tab, TCM_GETITEMRECT, c.index, reinterpret_cast<LPARAM>(&r)));
    EXPECT_TRUE(EqualRect(&r, &c.want)) << c.index << ": " << r.left << "," << r.right;
    // The middle of the tab, for "Pen" x = (2 + 35) / 2 = 18, at a height inside the row's 2 to
    // 22.
    TCHITTESTINFO hit{{(c.want.left + c.want.right) / 2, 10}, 0};
    EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), c.index);
    EXPECT_EQ(hit.flags, TCHT_ONITEMLABEL);
  }
  // x = 200 is in the row's height but right of the last tab, which ends at 122.
  TCHITTESTINFO miss{{200, 10}, 0};
  EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&miss)), -1);
  EXPECT_EQ(miss.flags, TCHT_NOWHERE);
  // The display area and back.
  RECT r{0, 0, 300, 200};
  // FALSE turns a window rectangle into the display area: 4 pixels off the left, right and bottom,
  // and at the top the row's bottom 22 plus 4 = 26. TRUE has to undo exactly that.
  SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  const RECT display{4, 26, 296, 196};
  EXPECT_TRUE(EqualRect(&r, &display));
  SendMessage(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  const RECT window{0, 0, 300, 200};
  EXPECT_TRUE(EqualRect(&r, &window));
}

TEST_F(TabTest, ChangesAreAskedThenToldInOrder) {
  HWND tab = MakeTabs();
  std::vector<std::pair<UINT, LRESULT>> seen;  // code, selection while it is sent
  bool refuse = false;
  // The handler asks for the selection while the notification is still being sent. That proves the
  // order: the old index during TCN_SELCHANGING, the new one during TCN_SELCHANGE. It reads refuse
  // by reference, so each case below can change the answer; a nonzero answer to TCN_SELCHANGING
  // keeps the old selection.
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT {
    seen.push_back({h->code, SendMessage(h->hwndFrom, TCM_GETCURSEL, 0, 0)});
    return h->code == TCN_SELCHANGING && refuse;
  };
  struct Case {
    const char* how;
    bool refuse;
    int want_sel;
    std::vector<std::pair<UINT, LRESULT>> want;
  };
  // The cases depend on their order, as each starts from the selection the one before left: 0,
  // then 2, 2, 1, 1, 1 and at last 0. A refused change ends after TCN_SELCHANGING, and a key is
  // reported with TCN_KEYDOWN before either of the others.
  const Case cases[] = {
      {"click 2", false, 2, {{TCN_SELCHANGING, 0}, {TCN_SELCHANGE, 2}}},
      {"click 2", false, 2, {}},  // the selected tab: nothing
      {"left", false, 1, {{TCN_KEYDOWN, 2}, {TCN_SELCHANGING, 2}, {TCN_SELCHANGE, 1}}},
      {"click 0", true, 1, {{TCN_SELCHANGING, 1}}},
      {"right", true, 1, {{TCN_KEYDOWN, 1}, {TCN_SELCHANGING, 1}}},
      {"set 0", false, 0, {}},  // TCM_SETCURSEL tells nobody
  };
  for (const Case& c : cases) {
    seen.clear();
    refuse = c.refuse;
    const std::string how = c.how;
    if (how.rfind("click", 0) == 0) {
      RECT r{};
      // The last character of "click 2" is the tab's index.
      SendMessage(tab, TCM_GETITEMRECT, how.back() - '0', reinterpret_cast<LPARAM>(&r));
      Mouse(WM_LBUTTONDOWN, POINT{r.left + 5, r.top + 5});
      Mouse(WM_LBUTTONUP, POINT{r.left + 5, r.top + 5});
    } else if (how == "set 0") {
      // The answer is the selection before the call, still 1 because the two cases before were
      // refused.
      EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 0, 0), 1);
    } else {
      SendMessage(tab, WM_KEYDOWN, how == "left" ? VK_LEFT : VK_RIGHT, 0);
    }
    EXPECT_EQ(seen, c.want) << c.how;
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), c.want_sel) << c.how;
  }
  // The notes were not cleared between the cases, so this covers the notifications of all of them.
  for (const Note& n : comctltest::Notes()) {
    EXPECT_EQ(n.id, 12320u);
    EXPECT_EQ(n.from, tab);
  }
}

TEST_F(TabTest, BadIndexesAndPointersChangeNothing) {
  HWND tab = MakeTabs();
  EXPECT_EQ(SendMessage(tab, TCM_INSERTITEM, 0, 0), -1);
  TCITEMA it{};
  // A negative position is refused, unlike one past the end, which MakeTabs shows to append.
  EXPECT_EQ(SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(-4), reinterpret_cast<LPARAM>(&it)), -1);
  // With three tabs, 3 is the first index that does not exist.
  EXPECT_FALSE(SendMessage(tab, TCM_GETITEM, 3, reinterpret_cast<LPARAM>(&it)));
  it.mask = TCIF_TEXT;  // no buffer
  EXPECT_TRUE(SendMessage(tab, TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
  EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 7, 0), -1);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0);
  // There is no answer to check here; the call has to return without using the null rectangle.
  SendMessage(tab, TCM_ADJUSTRECT, 0, 0);
  EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, 0), -1);
  EXPECT_FALSE(SendMessage(tab, TCM_DELETEITEM, 9, 0));
  // Deleting the selected tab selects no neighbour: two tabs remain and the selection is -1.
  EXPECT_TRUE(SendMessage(tab, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 2);
}

// Rows of tabs: Pen 33, Brush 47, Text 40 fill the first row of a 150-pixel
// control, Line style 82 and Colour 54 the second.
TEST_F(TabTest, MultiLineTabsWrapStretchAndBringTheSelectedRowToTheDisplayArea) {
  // Rows run from x = 2 to 148. The first three tabs end at 2 + 33 + 47 + 40 = 122, and "Line
  // style" with its 82 would end at 204, so it starts the second row.
  HWND tab = Control(WC_TABCONTROL, TCS_MULTILINE, 12320, "", RECT{0, 0, 150, 200});
  const char* names[] = {"Pen", "Brush", "Text", "Line style", "Colour"};
  for (int i = 0; i < 5; ++i) {
    TCITEMA it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPSTR>(names[i]);
    SendMessage(tab, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&it));
  }
  EXPECT_EQ(SendMessage(tab, TCM_GETROWCOUNT, 0, 0), 2);
  // Asks the control anew at each call, because selection, style and size all move the tabs
  // between the checks.
  auto rect = [&](int i) {
    RECT r{};
    SendMessage(tab, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    return r;
  };
  const int th = rect(0).bottom - rect(0).top;
  // The row with the selected tab is the lower one, next to the display area, at 2 + th; the other
  // goes to 2. Selecting "Brush" at the end brings the first row down again, and the checks after
  // the loop rely on that.
  struct Case {
    int select;
    int first_row_top, second_row_top;  // the tops of "Pen"'s row and of "Colour"'s
  } cases[] = {{0, 2 + th, 2}, {4, 2, 2 + th}, {1, 2 + th, 2}};
  for (const Case& c : cases) {
    SendMessage(tab, TCM_SETCURSEL, c.select, 0);
    for (int i : {0, 1, 2}) EXPECT_EQ(rect(i).top, c.first_row_top) << c.select << " " << i;
    for (int i : {3, 4}) EXPECT_EQ(rect(i).top, c.second_row_top) << c.select << " " << i;
  }
  // The full row is stretched to the width in order; the last is not.
  EXPECT_EQ(rect(0).left, 2);
  EXPECT_EQ(rect(1).left, rect(0).right);
  // The 120 pixels of the first row are spread over 146, from 2 to 148.
  EXPECT_EQ(rect(2).right, 148);
  EXPECT_EQ(rect(4).right, 2 + 82 + 54);
  // The display area below both rows; a hit on the far row's tab finds it.
  RECT area{0, 0, 150, 200};
  SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  // The same sum as for a single row, 2 + 20 + 4 = 26, with one more row height in it.
  EXPECT_EQ(area.top, 2 + 2 * th + 4);
  TCHITTESTINFO hi{};
  // "Line style" is in the far row now, as "Brush" was selected last.
  hi.pt = POINT{rect(3).left + 3, rect(3).top + 3};
  EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)), 3);
  // Ragged rows keep their own widths; one wide control needs one row.
  SetWindowLong(tab, GWL_STYLE, static_cast<LONG>(GetWindowLong(tab, GWL_STYLE) | TCS_RAGGEDRIGHT));
  EXPECT_EQ(rect(2).right, 2 + 33 + 47 + 40);
  // All five tabs take 33 + 47 + 40 + 82 + 54 = 256 pixels, which fit into 400 in one row.
  MoveWindow(tab, 0, 0, 400, 200, FALSE);
  EXPECT_EQ(SendMessage(tab, TCM_GETROWCOUNT, 0, 0), 1);
  SetWindowLong(tab, GWL_STYLE, static_cast<LONG>(GetWindowLong(tab, GWL_STYLE) & ~TCS_MULTILINE));
  MoveWindow(tab, 0, 0, 150, 200, FALSE);
  EXPECT_EQ(SendMessage(tab, TCM_GETROWCOUNT, 0, 0), 1);  // a single line runs past the edge
  // Laid out in one line from x = 2 the last tab ends at 258, whatever the width of the control.
  EXPECT_GT(rect(4).right, 150);
}

class StatusTest : public comctltest::ComctlTest {
 protected:
  // The rectangle given is only a start: the bar docks itself and takes its own height of 22, not
  // the 25 asked for here. The window text "Ready" becomes the text of part 0.
  HWND MakeBar(DWORD style = 0) {
    return Control(STATUSCLASSNAME, style, 59393, "Ready", RECT{0, 404, 604, 429});
  }
};

TEST_F(StatusTest, DocksAtTheBottomWithPartsAndTheirRectangles) {
  HWND bar = MakeBar();
  RECT pc, br;
  GetClientRect(parent_, &pc);
  GetWindowRect(bar, &br);
  // GetWindowRect answers in screen coordinates, so the corner is converted before it is compared
  // with the parent's client area.
  POINT tl{br.left, br.top};
  ScreenToClient(parent_, &tl);
  EXPECT_EQ(tl.x, 0);
  EXPECT_EQ(tl.y, pc.bottom - 22);
  EXPECT_EQ(br.right - br.left, pc.right);
  EXPECT_EQ(br.bottom - br.top, 22);
  // Started at -1, so that a value the bar did not write shows up. The three are the border at the
  // sides, the one above and below, and the gap between parts.
  int borders[3] = {-1, -1, -1};
  ASSERT_TRUE(SendMessage(bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
  EXPECT_EQ(borders[0], 0);
  EXPECT_EQ(borders[1], 2);
  EXPECT_EQ(borders[2], 2);

  // These are right edges, not widths, and -1 runs the last part to the end of the bar. With the
  // gap of 2, the part after the edge 100 starts at 102 and the one after 295 at 297.
  const int edges[] = {100, 295, -1};
  ASSERT_TRUE(SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
  int got[4] = {0, 0, 0, 0};
  // The answer is the number of parts the bar has, 3, although there is room for 4.
  EXPECT_EQ(SendMessage(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(got)), 3);
  EXPECT_EQ(got[1], 295);
  EXPECT_EQ(got[2], -1);
  EXPECT_EQ(SendMessage(bar, SB_GETPARTS, 0, 0), 3);
  struct Case {
    int part;
    BOOL ok;
    RECT want;
  };
  // The last three name no part: 3 is one too many, -1 becomes a huge WPARAM, and SB_SIMPLEID has
  // no rectangle while the bar shows its parts.
  const Case cases[] = {{0, TRUE, {0, 2, 100, 22}},
                        {1, TRUE, {102, 2, 295, 22}},
                        {2, TRUE, {297, 2, pc.right, 22}},
                        {3, FALSE, {}},
                        {-1, FALSE, {}},
                        {SB_SIMPLEID, FALSE, {}}};
  for (const Case& c : cases) {
    RECT r{};
    EXPECT_EQ(SendMessage(bar, SB_GETRECT, static_cast<WPARAM>(c.part), reinterpret_cast<LPARAM>(&r)), c.ok)
        << c.part;
    if (c.ok) {
      EXPECT_TRUE(EqualRect(&r, &c.want)) << c.part << ": " << r.left << "," << r.top << "," << r.right;
    }
  }
  EXPECT_FALSE(SendMessage(bar, SB_GETRECT, 0, 0));
  EXPECT_FALSE(SendMessage(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(edges)));
  // The count has to be refused before the array is read, since edges holds only three values.
  EXPECT_FALSE(SendMessage(bar, SB_SETPARTS, 300, reinterpret_cast<LPARAM>(edges)));
  EXPECT_FALSE(SendMessage(bar, SB_SETPARTS, 2, 0));

  // The parent's new size reaches the bar through WM_SIZE.
  SetWindowPos(parent_, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(parent_, &pc);
  SendMessage(bar, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pc.right, pc.bottom));
  GetWindowRect(bar, &br);
  EXPECT_EQ(br.right - br.left, pc.right);
}

TEST_F(StatusTest, TextsOfPartsAndTheSimpleMode) {
  HWND bar = MakeBar();
  const int edges[] = {200, 250, -1};
  SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  char buf[64] = {};
  // The low word is the length, the high word the drawing style of the part.
  EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), MAKELONG(5, 0));
  EXPECT_STREQ(buf, "Ready");  // the window text is part 0's
  // The part number and the style share one parameter, the number in the low byte.
  ASSERT_TRUE(SendMessage(bar, SB_SETTEXT, 1 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(" 12.5,3.0 mm")));
  EXPECT_EQ(SendMessage(bar, SB_GETTEXTLENGTH, 1, 0), MAKELONG(12, SBT_NOBORDERS));
  EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), MAKELONG(12, SBT_NOBORDERS));
  EXPECT_STREQ(buf, " 12.5,3.0 mm");
  EXPECT_FALSE(SendMessage(bar, SB_SETTEXT, 7, reinterpret_cast<LPARAM>("x")));
  EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 7, reinterpret_cast<LPARAM>(buf)), 0);
  // Part 2 was never given a text, so its length and style are both 0.
  EXPECT_EQ(SendMessage(bar, SB_GETTEXTLENGTH, 2, 0), 0);
  EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 1, 0), MAKELONG(12, SBT_NOBORDERS));  // no buffer

  comctltest::Notes().clear();
  EXPECT_FALSE(SendMessage(bar, SB_ISSIMPLE, 0, 0));
  SendMessage(bar, SB_SIMPLE, TRUE, 0);
  SendMessage(bar, SB_SIMPLE, TRUE, 0);  // no change, no notification
  EXPECT_TRUE(SendMessage(bar, SB_ISSIMPLE, 0, 0));
  EXPECT_EQ(Codes(), std::vector<UINT>{SBN_SIMPLEMODECHANGE});
  // SB_SIMPLEID names the text of the simple mode, which is kept apart from the texts of the
  // parts.
  ASSERT_TRUE(SendMessage(bar, SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>("Start Quovalen with a new drawing.")));
  SendMessage(bar, SB_GETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Start Quovalen with a new drawing.");
  RECT r{}, c{};
  GetClientRect(bar, &c);
  ASSERT_TRUE(SendMessage(bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, c.right);  // the whole bar
  EXPECT_FALSE(SendMessage(bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&r)));
  SendMessage(bar, SB_SIMPLE, FALSE, 0);
  SendMessage(bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, " 12.5,3.0 mm");  // the parts kept their texts
  EXPECT_EQ(Codes(), std::vector<UINT>{SBN_SIMPLEMODECHANGE});
}

TEST_F(StatusTest, ChildWindowsOwnerDrawnPartsAndItsFont) {
  HWND bar = MakeBar();
  const int edges[] = {100, 295, -1};
  SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  // A status bar can be the parent of other controls. Here a progress bar starts as a single pixel
  // and is later moved onto a part.
  HWND progress = CreateWindowEx(0, PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 1, 1, bar,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(32807)), nullptr, nullptr);
  ASSERT_NE(progress, nullptr);
  windows_.push_back(progress);
  ShowWindow(progress, SW_HIDE);
  // The answer is the range before the call, minimum in the low word and maximum in the high one.
  EXPECT_EQ(SendMessage(progress, PBM_SETRANGE, 0, 0), MAKELONG(0, 100));
  RECT pane{};
  SendMessage(bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&pane));
  MoveWindow(progress, pane.left, pane.top, pane.right - pane.left, pane.bottom - pane.top, TRUE);
  ShowWindow(progress, SW_SHOW);
  SendMessage(progress, PBM_SETPOS, 5, 0);
  EXPECT_TRUE(IsWindowVisible(progress));
  EXPECT_EQ(GetParent(progress), bar);
  EXPECT_EQ(GetDlgItem(bar, 32807), progress);
  RECT pr{};
  GetWindowRect(progress, &pr);
  // The width of part 1, from 102 to 295.
  EXPECT_EQ(pr.right - pr.left, 193);
  ShowWindow(progress, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(progress));

  HFONT font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessage(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(bar, WM_GETFONT, 0, 0)), font);

  // With SBT_OWNERDRAW the parameter is a plain value, not a pointer to text. The bar must not
  // read through it; SB_GETTEXT gives it back in place of a length, and the parent gets it as
  // itemData.
  SendMessage(bar, SB_SETTEXT, 2 | SBT_OWNERDRAW, 0x5150);
  EXPECT_EQ(SendMessage(bar, SB_GETTEXT, 2, 0), 0x5150);
  // Cleared just before the repaint, so the single entry expected shows that parts 0 and 1 were
  // not sent to the parent for drawing.
  wintest::Draws().clear();
  InvalidateRect(bar, nullptr, TRUE);
  UpdateWindow(bar);
  ASSERT_EQ(wintest::Draws().size(), 1u);
  EXPECT_EQ(wintest::Draws()[0].itemID, 2u);
  EXPECT_EQ(wintest::Draws()[0].itemData, 0x5150u);
  EXPECT_EQ(wintest::Draws()[0].CtlID, 59393u);
}

}  // namespace

namespace {

// The tooltip window a status bar made for itself (owned by it).
HWND TipOf(HWND bar) {
  struct Find {
    HWND owner, found;
  } find{bar, nullptr};
  EnumWindows(
      [](HWND w, LPARAM l) -> BOOL {
        auto* f = reinterpret_cast<Find*>(l);
        char cls[64] = {};
        GetClassName(w, cls, sizeof cls);
        HWND owner = GetWindow(w, GW_OWNER);
        // A popup created with a child window as owner is owned by that child's top-level window,
        // so the root is accepted too. Two bars under one root therefore cannot be told apart
        // here.
        if ((owner == f->owner || owner == GetAncestor(f->owner, GA_ROOT)) && std::string(cls) == TOOLTIPS_CLASS)
          f->found = w;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

TEST_F(StatusTest, TooltipsShowATipTextOrATextTooLongForItsPart) {
  DWORD now = 100000;
  // Tooltip delays run on this clock, which moves only when now is changed. The lambda refers to a
  // local variable, so the old source has to be put back before the test ends.
  std::function<DWORD()> old_clock = qv::win::SetTickCountSource([&now] { return now; });
  HWND bar = MakeBar(SBARS_TOOLTIPS);
  const int edges[] = {100, 200, -1};
  ASSERT_TRUE(SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
  SendMessage(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("Ready"));
  // These 31 characters are too long for part 1, which is 98 pixels wide (102 to 200); the texts
  // of the other two parts fit.
  SendMessage(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("Tracing the raster, please wait"));
  SendMessage(bar, SB_SETTEXT, 2, reinterpret_cast<LPARAM>("1.00,0.50"));
  EXPECT_TRUE(SendMessage(bar, SB_SETTIPTEXT, 2, reinterpret_cast<LPARAM>("Mouse position")));
  char tip_text[32] = {};
  // The low word is the part, the high word the size of the buffer; the answer is the length of
  // the text.
  EXPECT_EQ(SendMessage(bar, SB_GETTIPTEXT, MAKEWPARAM(2, sizeof tip_text), reinterpret_cast<LPARAM>(tip_text)), 14);
  EXPECT_STREQ(tip_text, "Mouse position");
  EXPECT_FALSE(SendMessage(bar, SB_SETTIPTEXT, 7, reinterpret_cast<LPARAM>("none")));
  HWND tip = TipOf(bar);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
  struct Case {
    int part;
    bool shown;
    const char* text;
  } cases[] = {{1, true, "Tracing the raster, please wait"}, {0, false, ""}, {2, true, "Mouse position"}};
  for (const Case& c : cases) {
    RECT r{};
    SendMessage(bar, SB_GETRECT, c.part, reinterpret_cast<LPARAM>(&r));
    POINT at{r.left + 10, r.top + 5};
    // The part's rectangle is in the bar's coordinates, while the mouse helper is given the
    // parent's.
    MapWindowPoints(bar, parent_, &at, 1);
    Mouse(WM_MOUSEMOVE, POINT{at.x - 5, at.y});
    Mouse(WM_MOUSEMOVE, at);
    // Moves the clock past the delay and lets the timers run, without any real waiting.
    now += 1000;
    Pump();
    EXPECT_EQ(IsWindowVisible(tip) != FALSE, c.shown) << c.part;
    if (c.shown) {
      EXPECT_EQ(comctltest::TextOf(tip), c.text) << c.part;
    }
  }
  // Simple mode: one tool over the whole bar.
  SendMessage(bar, SB_SIMPLE, TRUE, 0);
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  qv::win::SetTickCountSource(old_clock);
  // The tooltip goes with its bar; a bar without the style has none.
  HWND plain = MakeBar();
  // The order matters: both bars have the same root, so TipOf(plain) would find the first bar's
  // tooltip while that still exists.
  DestroyWindow(bar);
  EXPECT_FALSE(IsWindow(tip));
  EXPECT_EQ(TipOf(plain), nullptr);
}

}  // namespace
