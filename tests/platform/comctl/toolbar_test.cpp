// Toolbars: buttons and separators from a strip of 16 by 15 images, their
// rectangles, enabled/checked/pressed states, clicks as WM_COMMAND, and the
// tooltip texts asked of the parent with TTN_NEEDTEXT.
#include <cstring>

#include "comctl_fixture.h"
#include "win/module.h"
#include "win/system.h"

namespace {

// Finds the test's own module by the address of a function in it. The string and bitmap resources
// used below are loaded from there.
HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

// Runs the toolbar and its tooltips on a clock that moves only when Advance is called, so the
// tooltip delays are exact and cost no time.
class ToolbarTest : public comctltest::ComctlTest {
 protected:
  void SetUp() override {
    ComctlTest::SetUp();
    old_clock_ = qv::win::SetTickCountSource([this] { return now_; });
  }
  void TearDown() override {
    // The clock function holds a pointer to this fixture, so it is replaced before the fixture
    // goes away. The toolbar does not own the bitmaps given to it; they are deleted here.
    qv::win::SetTickCountSource(old_clock_);
    for (HBITMAP b : bitmaps_) DeleteObject(b);
    ComctlTest::TearDown();
  }
  // The main toolbar: Save & exit | Undo, Delete | Properties, two check
  // buttons of a group | Zoom in.
  HWND MakeBar(DWORD style = TBSTYLE_TOOLTIPS) {
    HWND bar = Control(TOOLBARCLASSNAME, style, 17830, "", RECT{0, 0, 300, 26});
    // Has to come before any bitmap or button is added, as it tells the toolbar which size of
    // TBBUTTON the caller was built with.
    SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // One strip of six images side by side, 96 pixels wide and 15 high. The dot of image i is in
    // row 7 at column i * 16 + 8, for image 1 at 7 * 96 + 24 = 696.
    std::vector<uint32_t> px(16 * 6 * 15, 0xC0C0C0);
    for (int i = 0; i < 6; ++i) px[static_cast<size_t>(7 * 96 + i * 16 + 8)] = 0x000000;  // a dot in each
    BITMAPINFO bi{};
    // The negative height makes the rows run from the top down, in the order px holds them.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 96, -15, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    bitmaps_.push_back(strip);
    // Without a module the second field is a bitmap handle, not a resource id.
    TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(strip)};
    EXPECT_EQ(SendMessage(bar, TB_ADDBITMAP, 6, reinterpret_cast<LPARAM>(&ab)), 0);
    const BYTE on = TBSTATE_ENABLED;
    // Ten entries, with separators at the indexes 1, 4 and 8. Those separators also bound the
    // check group of 32776 and 32775. Images 0 to 5 are used in order, and the last button shares
    // image 5.
    const TBBUTTON buttons[] = {
        {0, 57602, on, TBSTYLE_BUTTON, {}, 0, 0}, {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
        {1, 57643, on, TBSTYLE_BUTTON, {}, 0, 0}, {2, 32773, on, TBSTYLE_BUTTON, {}, 0, 0},
        {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},         {3, 17827, on, TBSTYLE_CHECK, {}, 0, 0},
        {4, 32776, on, TBSTYLE_CHECKGROUP, {}, 0, 0}, {5, 32775, on, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},         {5, 32778, on, TBSTYLE_BUTTON, {}, 0, 0},
    };
    EXPECT_TRUE(SendMessage(bar, TB_ADDBUTTONS, std::size(buttons), reinterpret_cast<LPARAM>(buttons)));
    wintest::Log().clear();
    return bar;
  }
  // Goes by command id, whereas TB_GETITEMRECT, used in some tests, goes by index.
  RECT Rect(HWND bar, int id) {
    RECT r{};
    EXPECT_TRUE(SendMessage(bar, TB_GETRECT, id, reinterpret_cast<LPARAM>(&r))) << id;
    return r;
  }
  // The bar lies at the parent's corner, so its button rectangles serve as mouse positions
  // unchanged.
  void Click(HWND bar, int id) {
    const RECT r = Rect(bar, id);
    Mouse(WM_LBUTTONDOWN, POINT{r.left + 5, r.top + 5});
    Mouse(WM_LBUTTONUP, POINT{r.left + 5, r.top + 5});
  }
  // Moves the clock first and then handles messages, so that timers now due fire at the new time.
  void Advance(DWORD ms) {
    now_ += ms;
    Pump();
  }
  DWORD now_ = 100000;
  std::function<DWORD()> old_clock_;
  std::vector<HBITMAP> bitmaps_;
};

TEST_F(ToolbarTest, ButtonsAndSeparatorsAreLaidOutInARow) {
  HWND bar = MakeBar();
  EXPECT_EQ(SendMessage(bar, TB_BUTTONCOUNT, 0, 0), 10);
  EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(SendMessage(bar, TB_GETIMAGELIST, 0, 0))), 6);
  // A button is 7 pixels larger than its image each way: 16 + 7 = 23 and 15 + 7 = 22.
  EXPECT_EQ(SendMessage(bar, TB_GETBUTTONSIZE, 0, 0), MAKELONG(23, 22));
  struct Case {
    int index;
    RECT want;
  };
  // Buttons are 23 wide and separators 8. Before index 9 come six buttons and three separators, 6
  // * 23 + 3 * 8 = 162.
  for (const Case& c : {Case{0, {0, 2, 23, 24}}, Case{1, {23, 2, 31, 24}}, Case{2, {31, 2, 54, 24}},
                        Case{9, {162, 2, 185, 24}}}) {
    RECT r{};
    ASSERT_TRUE(SendMessage(bar, TB_GETITEMRECT, c.index, reinterpret_cast<LPARAM>(&r)));
    EXPECT_TRUE(EqualRect(&r, &c.want)) << c.index << ": " << r.left << "-" << r.right;
  }
  EXPECT_EQ(SendMessage(bar, TB_COMMANDTOINDEX, 32773, 0), 3);
  TBBUTTON b{};
  ASSERT_TRUE(SendMessage(bar, TB_GETBUTTON, 5, reinterpret_cast<LPARAM>(&b)));
  EXPECT_EQ(b.idCommand, 17827);
  EXPECT_EQ(b.iBitmap, 3);
  // Hiding a button closes the gap.
  SendMessage(bar, TB_HIDEBUTTON, 57602, TRUE);
  // With the first button hidden, the separator of 8 pixels is at the start of the row.
  EXPECT_EQ(Rect(bar, 57643).left, 8);
  POINT p{10, 10};
  // x = 10 is now inside the button that begins at 8. Its index is still 2, because a hidden
  // button keeps its place in the count.
  EXPECT_EQ(SendMessage(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)), 2);
}

TEST_F(ToolbarTest, StatesAndClicks) {
  HWND bar = MakeBar();
  struct Step {
    UINT message;
    int id;
    LPARAM value;
    LRESULT state;  // TB_GETSTATE afterwards
  };
  // Each step works on the state the one before left. Enabling, checking and pressing change a
  // single flag and keep the others, so the flags add up; TB_SETSTATE replaces the whole state and
  // so drops checked and pressed.
  const Step steps[] = {
      {TB_ENABLEBUTTON, 32773, FALSE, 0},
      {TB_ENABLEBUTTON, 32773, TRUE, TBSTATE_ENABLED},
      {TB_CHECKBUTTON, 32773, TRUE, TBSTATE_ENABLED | TBSTATE_CHECKED},
      {TB_PRESSBUTTON, 32773, TRUE, TBSTATE_ENABLED | TBSTATE_CHECKED | TBSTATE_PRESSED},
      {TB_SETSTATE, 32773, TBSTATE_ENABLED | TBSTATE_INDETERMINATE, TBSTATE_ENABLED | TBSTATE_INDETERMINATE},
      {TB_SETSTATE, 32773, TBSTATE_ENABLED, TBSTATE_ENABLED},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(SendMessage(bar, s.message, s.id, s.value));
    EXPECT_EQ(SendMessage(bar, TB_GETSTATE, s.id, 0), s.state) << s.message;
  }
  EXPECT_EQ(SendMessage(bar, TB_ISBUTTONENABLED, 32773, 0), TRUE);
  EXPECT_EQ(SendMessage(bar, TB_ISBUTTONCHECKED, 32773, 0), FALSE);
  // Ids no button has.
  EXPECT_EQ(SendMessage(bar, TB_GETSTATE, 4242, 0), -1);
  EXPECT_FALSE(SendMessage(bar, TB_ENABLEBUTTON, 4242, TRUE));
  // Both the index and the rectangle pointer are bad here.
  EXPECT_FALSE(SendMessage(bar, TB_GETITEMRECT, 99, 0));

  // Clicks: a command for an enabled button, none for a disabled one; a
  // check button toggles; a check group keeps one checked.
  std::vector<std::pair<int, HWND>> commands;
  wintest::OnCommand() = [&](int id, int code, HWND from) {
    EXPECT_EQ(code, BN_CLICKED);
    commands.push_back({id, from});
  };
  Click(bar, 57643);
  SendMessage(bar, TB_ENABLEBUTTON, 32773, FALSE);
  Click(bar, 32773);
  Click(bar, 17827);
  EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONCHECKED, 17827, 0));
  // The second click unchecks the button again and still sends a command, hence 17827 twice in the
  // list below.
  Click(bar, 17827);
  EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONCHECKED, 17827, 0));
  Click(bar, 32776);
  // Checking one button of the group has to release the other, without a command for the one
  // released.
  Click(bar, 32775);
  EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONCHECKED, 32776, 0));
  EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONCHECKED, 32775, 0));
  // Pressed, dragged off and released: no command.
  const RECT r = Rect(bar, 32778);
  Mouse(WM_LBUTTONDOWN, POINT{r.left + 3, r.top + 3});
  EXPECT_TRUE(SendMessage(bar, TB_ISBUTTONPRESSED, 32778, 0));
  // While the button is held, leaving it raises it. The release happens outside, so 32778 is
  // missing from the list below, as is 32773, which was disabled when clicked.
  Mouse(WM_MOUSEMOVE, POINT{r.left + 3, r.bottom + 40});
  EXPECT_FALSE(SendMessage(bar, TB_ISBUTTONPRESSED, 32778, 0));
  Mouse(WM_LBUTTONUP, POINT{r.left + 3, r.bottom + 40});
  const std::vector<std::pair<int, HWND>> want = {{57643, bar}, {17827, bar}, {17827, bar}, {32776, bar}, {32775, bar}};
  EXPECT_EQ(commands, want);
}

TEST_F(ToolbarTest, TooltipTextsAreAskedOfTheParent) {
  HWND bar = MakeBar();
  HWND tip = reinterpret_cast<HWND>(SendMessage(bar, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  // One tool for each button and none for the three separators: 10 - 3 = 7.
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 7);
  std::vector<UINT_PTR> asked;
  // Answers in the three ways the notification allows: a pointer to a text, a string resource id
  // together with its module, and characters written into the structure's own buffer. The ids
  // asked for are recorded to show when, and how often, the parent is asked.
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT {
    if (h->code != TTN_NEEDTEXT) return 0;
    EXPECT_EQ(h->hwndFrom, tip);
    asked.push_back(h->idFrom);
    auto* di = reinterpret_cast<NMTTDISPINFOA*>(h);
    if (h->idFrom == 32778) {
      di->lpszText = const_cast<LPSTR>("Zoom in");
    } else if (h->idFrom == 32773) {
      di->hinst = Self();
      di->lpszText = const_cast<LPSTR>(MAKEINTRESOURCE(57664));
    } else {
      std::snprintf(di->szText, sizeof di->szText, "Button %u", static_cast<unsigned>(h->idFrom));
    }
    return 0;
  };
  const RECT zoom = Rect(bar, 32778);
  Mouse(WM_MOUSEMOVE, POINT{zoom.left + 4, zoom.top + 4});
  EXPECT_TRUE(asked.empty());  // not before the delay
  // The first tip needs the long delay; 600 ms is enough for it. Going from one button to another,
  // 150 ms will do.
  Advance(600);
  EXPECT_EQ(asked, std::vector<UINT_PTR>{32778});
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(comctltest::TextOf(tip), "Zoom in");
  // Onto another button: hidden, then asked again after the short delay.
  const RECT undo = Rect(bar, 57643);
  Mouse(WM_MOUSEMOVE, POINT{undo.left + 4, undo.top + 4});
  EXPECT_FALSE(IsWindowVisible(tip));
  Advance(150);
  EXPECT_EQ(asked, (std::vector<UINT_PTR>{32778, 57643}));
  EXPECT_EQ(comctltest::TextOf(tip), "Button 57643");
  // A text named by a string resource of the answer's module.
  const RECT del = Rect(bar, 32773);
  Mouse(WM_MOUSEMOVE, POINT{del.left + 4, del.top + 4});
  Advance(150);
  EXPECT_EQ(comctltest::TextOf(tip), "Show program information\nAbout");
  Mouse(WM_MOUSEMOVE, POINT{undo.left + 4, undo.top + 4});
  Advance(150);
  // Four tips were asked for so far. Dropping the last two leaves 32778 and 57643, and the size of
  // 2 checked below then means that the separator asked for nothing.
  asked.pop_back();
  asked.pop_back();
  // A click puts it away; a separator has no tip.
  Mouse(WM_LBUTTONDOWN, POINT{undo.left + 4, undo.top + 4});
  Mouse(WM_LBUTTONUP, POINT{undo.left + 4, undo.top + 4});
  EXPECT_FALSE(IsWindowVisible(tip));
  // x = 26 is inside the first separator, which spans 23 to 31.
  Mouse(WM_MOUSEMOVE, POINT{26, 10});
  Advance(1000);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(IsWindowVisible(tip));
  // TTM_POPUP shows the tip under the pointer at once.
  Mouse(WM_MOUSEMOVE, POINT{zoom.left + 4, zoom.top + 4});
  SendMessage(tip, TTM_POPUP, 0, 0);
  EXPECT_TRUE(IsWindowVisible(tip));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), 32778u);
}

TEST_F(ToolbarTest, BadParametersAreRefused) {
  // Without TBSTYLE_TOOLTIPS the bar makes no tooltip window, so the first answer is 0.
  HWND bar = MakeBar(0);
  EXPECT_EQ(SendMessage(bar, TB_GETTOOLTIPS, 0, 0), 0);
  EXPECT_EQ(SendMessage(bar, TB_ADDBITMAP, 1, 0), -1);
  // The structure is readable here, but its value is not the handle of a bitmap.
  TBADDBITMAP bogus{nullptr, 0x4444};
  EXPECT_EQ(SendMessage(bar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&bogus)), -1);
  // A count of three with no array behind it.
  EXPECT_FALSE(SendMessage(bar, TB_ADDBUTTONS, 3, 0));
  EXPECT_FALSE(SendMessage(bar, TB_GETBUTTON, 40, 0));
  EXPECT_FALSE(SendMessage(bar, TB_DELETEBUTTON, 40, 0));
  EXPECT_EQ(SendMessage(bar, TB_HITTEST, 0, 0), -1);
  // A tooltip on its own, without a toolbar, to try its messages directly.
  HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  windows_.push_back(tip);
  EXPECT_FALSE(SendMessage(tip, TTM_ADDTOOL, 0, 0));
  TOOLINFOA small{};
  // A size too small for the structure has to be refused before the other fields are used.
  small.cbSize = 4;
  EXPECT_FALSE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&small)));
  // The results of these two are not looked at; they only have to return despite the null pointer.
  SendMessage(tip, TTM_RELAYEVENT, 0, 0);
  SendMessage(tip, TTM_GETTEXT, 0, 0);
  EXPECT_FALSE(SendMessage(tip, TTM_ENUMTOOLSA, 5, 0));
}

}  // namespace

TEST_F(ToolbarTest, AStripFromTheModulesBitmapResource) {
  HWND bar = Control(TOOLBARCLASSNAME, 0, 17831, "", RECT{0, 0, 300, 26});
  SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // With a module given, the second field is the id of a bitmap resource in it.
  TBADDBITMAP ab{Self(), 213};
  EXPECT_EQ(SendMessage(bar, TB_ADDBITMAP, 6, reinterpret_cast<LPARAM>(&ab)), 0);
  // The answer is the index of the first image added, so the same strip a second time starts at 6.
  EXPECT_EQ(SendMessage(bar, TB_ADDBITMAP, 6, reinterpret_cast<LPARAM>(&ab)), 6);  // appended
  // The handle stays the same as strips are added: the list read here with 12 images is asked
  // again below and has 27.
  auto list = reinterpret_cast<HIMAGELIST>(SendMessage(bar, TB_GETIMAGELIST, 0, 0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 12);
  TBADDBITMAP missing{Self(), 4321};
  EXPECT_EQ(SendMessage(bar, TB_ADDBITMAP, 6, reinterpret_cast<LPARAM>(&missing)), -1);
  // The library's own standard strip after them; a strip it has not, none.
  TBADDBITMAP standard{HINST_COMMCTRL, IDB_STD_SMALL_COLOR};
  // The 15 images of the standard strip follow the 12 there are, so they start at 12 and the list
  // ends with 27.
  EXPECT_EQ(SendMessage(bar, TB_ADDBITMAP, 15, reinterpret_cast<LPARAM>(&standard)), 12);
  EXPECT_EQ(ImageList_GetImageCount(list), 27);
  TBADDBITMAP none{HINST_COMMCTRL, 2};
  EXPECT_EQ(SendMessage(bar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&none)), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 27);
}

TEST_F(ToolbarTest, TheStandardStripsOfTheLibrary) {
  HWND bar = Control(TOOLBARCLASSNAME, 0, 17832, "", RECT{0, 0, 300, 40});
  SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  EXPECT_EQ(SendMessage(bar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL)), 0);
  // As with TB_ADDBITMAP the answer is where the new images start: 15 after the standard strip,
  // and the five of the history strip make 20.
  EXPECT_EQ(SendMessage(bar, TB_LOADIMAGES, IDB_HIST_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL)), 15);
  auto list = reinterpret_cast<HIMAGELIST>(SendMessage(bar, TB_GETIMAGELIST, 0, 0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 20);
  // An unknown strip id is refused, and on the next line a known id without the library's module.
  EXPECT_EQ(SendMessage(bar, TB_LOADIMAGES, 3, reinterpret_cast<LPARAM>(HINST_COMMCTRL)), -1);
  EXPECT_EQ(SendMessage(bar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, 0), -1);
  // The save button shows the dark blue disk; the cut button has none.
  const TBBUTTON b[] = {{STD_FILESAVE, 1, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
                        {STD_CUT, 2, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
                        {15 + HIST_BACK, 3, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1}};
  ASSERT_TRUE(SendMessage(bar, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(b)));
  UpdateWindow(bar);
  int32_t w = 0;
  const std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(bar, &w);
  // Counts the pixels of one colour inside a button, in the copy taken after painting. The top
  // byte is masked off, so only the colour is compared.
  auto count = [&](int id, uint32_t colour) {
    const RECT r = Rect(bar, id);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += (px[static_cast<size_t>(y * w + x)] & 0xFFFFFF) == colour;
    return n;
  };
  // The limits tell the pictures apart: the disk has a large area of dark blue, the scissors only
  // a little, more than none and fewer than 30 pixels.
  EXPECT_GT(count(1, 0x000080), 40);
  EXPECT_EQ(count(2, 0x000080) > 0, true);  // the scissors' handles
  EXPECT_LT(count(2, 0x000080), 30);
  EXPECT_GT(count(3, 0x008000), 20);  // the green arrow back
  DestroyWindow(bar);
  // A new bar takes the large strip's size, its buttons grown to it.
  bar = Control(TOOLBARCLASSNAME, 0, 17833, "", RECT{0, 0, 300, 40});
  SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  EXPECT_EQ(SendMessage(bar, TB_LOADIMAGES, IDB_VIEW_LARGE_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL)), 0);
  list = reinterpret_cast<HIMAGELIST>(SendMessage(bar, TB_GETIMAGELIST, 0, 0));
  ASSERT_NE(list, nullptr);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  EXPECT_EQ(cx, 24);
  EXPECT_EQ(cy, 24);
  EXPECT_EQ(ImageList_GetImageCount(list), 12);
  const LRESULT size = SendMessage(bar, TB_GETBUTTONSIZE, 0, 0);
  // The same 7 pixels around the image as for the small strip: 24 + 7 = 31 in both directions.
  EXPECT_EQ(LOWORD(size), 31);
  EXPECT_EQ(HIWORD(size), 31);
  DestroyWindow(bar);
}

namespace {

class ToolbarRowsTest : public ToolbarTest {
 protected:
  // n plain buttons with ids 1.., states and texts as given.
  HWND Buttons(DWORD style, std::vector<BYTE> states, std::vector<INT_PTR> texts = {}) {
    // MakeBar is used for its strip of six images. Its own buttons are then deleted from the front
    // until none is left, while the images stay.
    HWND bar = MakeBar(style);
    while (SendMessage(bar, TB_BUTTONCOUNT, 0, 0) > 0) SendMessage(bar, TB_DELETEBUTTON, 0, 0);
    std::vector<TBBUTTON> add;
    for (size_t i = 0; i < states.size(); ++i) {
      // The top bit is only a mark between the test and this helper; it is masked off before the
      // state reaches the toolbar.
      const bool sep = states[i] & 0x80;  // here: a separator
      // Images repeat after the sixth. A separator gets id 0, yet still uses up a number: with one
      // in the middle of three entries, the buttons are 1 and 3.
      add.push_back(TBBUTTON{static_cast<int>(i % 6), sep ? 0 : static_cast<int>(i + 1),
                             static_cast<BYTE>(TBSTATE_ENABLED | (states[i] & 0x7F)), sep ? BYTE{TBSTYLE_SEP}
                                                                                           : BYTE{TBSTYLE_BUTTON},
                             {}, 0, i < texts.size() ? texts[i] : -1});
      // For a separator this field is its width, not an image, and 0 asks for the default of 8
      // pixels. Left at i % 6, it would set a width of its own.
      if (sep) add.back().iBitmap = 0;
    }
    EXPECT_TRUE(SendMessage(bar, TB_ADDBUTTONS, add.size(), reinterpret_cast<LPARAM>(add.data())));
    return bar;
  }
  // Also checks that the length answered matches the text copied, which makes it 0 for a button
  // without a text.
  std::string ButtonText(HWND bar, int id) {
    char buffer[64] = {};
    const LRESULT n = SendMessage(bar, TB_GETBUTTONTEXT, id, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(n, static_cast<LRESULT>(std::strlen(buffer)));
    return buffer;
  }
  int Height(HWND bar) {
    RECT r{};
    GetWindowRect(bar, &r);
    return r.bottom - r.top;
  }
};

TEST_F(ToolbarRowsTest, ButtonTextsUnderOrBesideTheImages) {
  HWND bar = Buttons(TBSTYLE_TOOLTIPS, {0, 0, 0, 0});
  // Several strings go in one call, each ended by a zero and the list by another, which here is
  // the literal's own terminator. The answer is the index of the first, so the pool has "New" at 0
  // and "Open" at 1.
  EXPECT_EQ(SendMessage(bar, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("New\0Open\0")), 0);
  EXPECT_EQ(SendMessage(bar, TB_ADDSTRING, reinterpret_cast<WPARAM>(Self()), 40100), 2);  // "Open", "Save as"
  EXPECT_EQ(SendMessage(bar, TB_ADDSTRING, reinterpret_cast<WPARAM>(Self()), 40999), -1);  // no such string
  EXPECT_EQ(SendMessage(bar, TB_ADDSTRING, 0, 0), -1);
  // A button with a pool text, one with its own text copied, one without.
  while (SendMessage(bar, TB_BUTTONCOUNT, 0, 0) > 0) SendMessage(bar, TB_DELETEBUTTON, 0, 0);
  char own[] = "Delete all";
  // The last field is either an index into the pool or a pointer to a text. Index 3 is "Save as",
  // the second string of the resource, whose strings took 2 and 3.
  const TBBUTTON b[] = {{0, 1, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 3},
                        {1, 2, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(own)},
                        {2, 3, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1}};
  EXPECT_TRUE(SendMessage(bar, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(b)));
  own[0] = 'X';  // the toolbar kept its own copy
  EXPECT_EQ(ButtonText(bar, 1), "Save as");
  EXPECT_EQ(ButtonText(bar, 2), "Delete all");
  EXPECT_EQ(ButtonText(bar, 3), "");
  EXPECT_EQ(SendMessage(bar, TB_GETBUTTONTEXT, 99, 0), -1);
  // Every button as wide as the widest text and a line higher; the bar too.
  const RECT r = Rect(bar, 2);
  // "Delete all" has 10 characters of 7 pixels and sets the width for all three buttons: 76. The
  // line of text adds 16 to the height of 22, and the bar adds 4 more, which makes 42.
  EXPECT_EQ(r.right - r.left, 10 * 7 + 6);
  EXPECT_EQ(r.bottom - r.top, 22 + 16);
  EXPECT_EQ(Height(bar), 22 + 16 + 4);
  // The text is drawn under the image, the image moved up.
  UpdateWindow(bar);
  int32_t w = 0;
  const std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(bar, &w);
  auto text_pixels = [&](const RECT& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += px[static_cast<size_t>(y * w + x)] == (GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF);
    return n;
  };
  // The area starts 19 rows down, below the 3 rows of margin and the 15 of the image, so that no
  // pixel of the image is counted as text. The same area of the button without a text must have
  // none.
  EXPECT_GT(text_pixels(RECT{r.left + 2, r.top + 3 + 15 + 1, r.right - 2, r.bottom - 2}), 10);
  const RECT none = Rect(bar, 3);
  EXPECT_EQ(text_pixels(RECT{none.left + 2, none.top + 3 + 15 + 1, none.right - 2, none.bottom - 2}), 0);
  // TBSTYLE_LIST: beside the image, the buttons keep their height.
  SetWindowLong(bar, GWL_STYLE, static_cast<LONG>(GetWindowLong(bar, GWL_STYLE) | TBSTYLE_LIST));
  const RECT l = Rect(bar, 2);
  EXPECT_EQ(l.right - l.left, 23 + 10 * 7 + 4);
  EXPECT_EQ(l.bottom - l.top, 22);
}

TEST_F(ToolbarRowsTest, WrappedButtonsMakeRowsAndTheBarGrows) {
  // The same mark that Buttons takes for a separator.
  constexpr BYTE kSep = 0x80;
  struct Case {
    const char* what;
    DWORD style;
    int width;  // the parent's, which the bar takes
    std::vector<BYTE> states;
    int rows;
    std::vector<POINT> corners;  // each button's top-left
  };
  // Rows are 22 high and start at y = 2, so the next ones are at 24 and 46. A wrapped separator
  // lies across the bar on a line of its own, 8 high, which puts the next button at 24 + 8 = 32,
  // and it does not count as a row. A wrap flag on the last button opens no further row.
  const Case cases[] = {
      {"one row", 0, 300, {0, 0, 0}, 1, {{0, 2}, {23, 2}, {46, 2}}},
      {"wrap after the second", 0, 300, {0, TBSTATE_WRAP, 0}, 2, {{0, 2}, {23, 2}, {0, 24}}},
      {"a column", 0, 300, {TBSTATE_WRAP, TBSTATE_WRAP, TBSTATE_WRAP}, 3, {{0, 2}, {0, 24}, {0, 46}}},
      {"a separator across", 0, 300, {0, kSep | TBSTATE_WRAP, 0}, 2, {{0, 2}, {0, 24}, {0, 32}}},
      {"wrapable at the edge", TBSTYLE_WRAPABLE, 60, {0, 0, 0, 0, 0}, 3, {{0, 2}, {23, 2}, {0, 24}, {23, 24}, {0, 46}}},
  };
  for (const Case& c : cases) {
    // Done before the bar is created, because the bar takes its width from the parent.
    MoveWindow(parent_, 0, 0, c.width, 300, FALSE);
    RECT client{};
    GetClientRect(parent_, &client);
    if (c.style & TBSTYLE_WRAPABLE) {
      // Two buttons need 2 * 23 = 46 pixels and three need 69. Outside that range the expected
      // corners would not hold, so the test stops here.
      ASSERT_TRUE(client.right >= 46 && client.right < 69) << client.right;  // room for two a row
    }
    HWND bar = Buttons(c.style | TBSTYLE_TOOLTIPS, c.states);
    SendMessage(bar, TB_AUTOSIZE, 0, 0);
    EXPECT_EQ(SendMessage(bar, TB_GETROWS, 0, 0), c.rows) << c.what;
    for (size_t i = 0; i < c.corners.size(); ++i) {
      RECT r{};
      SendMessage(bar, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
      EXPECT_EQ(r.left, c.corners[i].x) << c.what << " " << i;
      EXPECT_EQ(r.top, c.corners[i].y) << c.what << " " << i;
    }
    SIZE max{};
    ASSERT_TRUE(SendMessage(bar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max)));
    EXPECT_EQ(Height(bar), max.cy + 2) << c.what;
    // A click on the last button reaches it wherever its row is.
    RECT last{};
    SendMessage(bar, TB_GETITEMRECT, c.states.size() - 1, reinterpret_cast<LPARAM>(&last));
    // Every case ends with a button, not a separator, so the index expected is that of the last
    // entry.
    POINT in{(last.left + last.right) / 2, (last.top + last.bottom) / 2};
    EXPECT_EQ(SendMessage(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&in)), static_cast<LRESULT>(c.states.size() - 1))
        << c.what;
    DestroyWindow(bar);
  }
}

TEST_F(ToolbarRowsTest, ButtonInfoReadAndChangedAndTooltipsFollowTheStyle) {
  HWND bar = Buttons(TBSTYLE_TOOLTIPS, {0, 0, 0});
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  // Without TBIF_BYINDEX the parameter is a command id. The answer is the index of the button
  // found, so id 2 gives 1.
  info.dwMask = TBIF_STATE | TBIF_STYLE | TBIF_COMMAND | TBIF_LPARAM;
  EXPECT_EQ(SendMessage(bar, TB_GETBUTTONINFOA, 2, reinterpret_cast<LPARAM>(&info)), 1);  // by command
  EXPECT_EQ(info.idCommand, 2);
  EXPECT_EQ(info.fsState, TBSTATE_ENABLED);
  // Wrapped after the first: two rows; a text of its own.
  info.dwMask = TBIF_STATE | TBIF_BYINDEX | TBIF_TEXT;
  info.fsState = TBSTATE_ENABLED | TBSTATE_WRAP;
  char text[] = "Go";
  info.pszText = text;
  EXPECT_TRUE(SendMessage(bar, TB_SETBUTTONINFOA, 0, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(SendMessage(bar, TB_GETROWS, 0, 0), 2);
  EXPECT_EQ(ButtonText(bar, 1), "Go");
  EXPECT_EQ(SendMessage(bar, TB_SETBUTTONINFOA, 9, reinterpret_cast<LPARAM>(&info)), FALSE);
  // A wrong structure size is refused with -1, just like the null pointer after it.
  info.cbSize = 4;
  EXPECT_EQ(SendMessage(bar, TB_GETBUTTONINFOA, 0, reinterpret_cast<LPARAM>(&info)), -1);
  EXPECT_EQ(SendMessage(bar, TB_GETBUTTONINFOA, 0, 0), -1);
  // Tooltips go and come with TBSTYLE_TOOLTIPS.
  ASSERT_TRUE(SendMessage(bar, TB_GETTOOLTIPS, 0, 0));
  SetWindowLong(bar, GWL_STYLE, static_cast<LONG>(GetWindowLong(bar, GWL_STYLE) & ~TBSTYLE_TOOLTIPS));
  EXPECT_FALSE(SendMessage(bar, TB_GETTOOLTIPS, 0, 0));
  SetWindowLong(bar, GWL_STYLE, static_cast<LONG>(GetWindowLong(bar, GWL_STYLE) | TBSTYLE_TOOLTIPS));
  // The handle is asked for again, since taking the style away left the bar without a tooltip. The
  // new one must already know all three buttons.
  HWND tip = reinterpret_cast<HWND>(SendMessage(bar, TB_GETTOOLTIPS, 0, 0));
  ASSERT_TRUE(tip);
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
  DestroyWindow(bar);
}

}  // namespace
