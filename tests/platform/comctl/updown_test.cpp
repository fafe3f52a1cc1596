// The up-down control: stepping its buddy's integer by click and by arrow
// key within the range (60, -60) that the Text page gives it, a subclass
// seeing the click before the step, the buddy found and aligned, the
// notifications and refused steps, and messages with bad parameters.
#include <map>
#include <string>

#include "comctl_fixture.h"

namespace {

using comctltest::Note;
using comctltest::Scroll;
using comctltest::TextOf;

class UpDownTest : public comctltest::ComctlTest {
 protected:
  // An edit at (10, 10)-(110, 34) and an up-down made after it that takes
  // it as its buddy and sits at its right edge.
  void MakePair(DWORD extra = 0) {
    edit_ = Control("Edit", 0, 116, "0", RECT{10, 10, 110, 34});
    spin_ = Control(UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | extra, 118, "",
                    RECT{110, 10, 122, 34});
    SendMessage(spin_, UDM_SETRANGE, 0, MAKELONG(60, -60));
  }
  void ClickHalf(int dir) {
    RECT r;
    GetWindowRect(spin_, &r);
    POINT p{r.left + 3, dir > 0 ? r.top + 2 : r.bottom - 3};
    ScreenToClient(parent_, &p);
    Mouse(WM_LBUTTONDOWN, p);
    Mouse(WM_LBUTTONUP, p);
  }
  HWND edit_ = nullptr, spin_ = nullptr;
};

TEST_F(UpDownTest, StepsTheBuddyWithinTheRangeByClickAndByKey) {
  MakePair(UDS_ARROWKEYS);
  // The upper bound travels in the low word.
  EXPECT_EQ(SendMessage(spin_, UDM_GETRANGE, 0, 0), MAKELONG(60, -60));
  struct Case {
    const char* start;
    bool by_key;
    int dir;
    const char* want;
    bool moved;
  };
  const Case cases[] = {
      {"59", false, 1, "60", true},    {"60", false, 1, "60", false},  {"-59", false, -1, "-60", true},
      {"-60", false, -1, "-60", false}, {"60", true, 1, "60", false},   {"60", true, -1, "59", true},
      {"-60", true, -1, "-60", false},  {"-60", true, 1, "-59", true},  {"0", false, 1, "1", true},
      {"70", false, -1, "59", true},  // a text beyond the range is taken at the bound first
  };
  for (const Case& c : cases) {
    SetWindowText(edit_, c.start);
    comctltest::Notes().clear();
    comctltest::Scrolls().clear();
    if (c.by_key) {
      SetFocus(edit_);
      SendMessage(edit_, WM_KEYDOWN, c.dir > 0 ? VK_UP : VK_DOWN, 0);
    } else {
      ClickHalf(c.dir);
    }
    EXPECT_EQ(TextOf(edit_), c.want) << c.start << " " << c.dir << (c.by_key ? " key" : " click");
    EXPECT_EQ(Codes(), std::vector<UINT>{UDN_DELTAPOS}) << c.start;
    std::vector<Scroll> want;
    if (c.moved) want.push_back({WM_VSCROLL, SB_THUMBPOSITION, std::stoi(c.want)});
    if (!c.by_key) want.push_back({WM_VSCROLL, SB_ENDSCROLL, std::stoi(c.want)});
    EXPECT_EQ(comctltest::Scrolls(), want) << c.start << " " << c.dir;
    EXPECT_EQ(static_cast<SHORT>(LOWORD(SendMessage(spin_, UDM_GETPOS, 0, 0))), std::stoi(c.want));
  }
}

// The Brush page's angle spin: the subclass takes the click first, leaves
// only the degrees in the buddy, lets the control step them, and puts the
// bearing's letters and the rest back.
std::map<HWND, WNDPROC>& OldProcs() {
  static std::map<HWND, WNDPROC> m;
  return m;
}
std::vector<std::string>& Seen() {
  static std::vector<std::string> v;
  return v;
}
LRESULT AngleSpinProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  WNDPROC old = OldProcs()[h];
  if (m != WM_LBUTTONDOWN) return CallWindowProc(old, h, m, w, l);
  HWND buddy = reinterpret_cast<HWND>(SendMessage(h, UDM_GETBUDDY, 0, 0));
  const std::string text = comctltest::TextOf(buddy);
  Seen().push_back("before " + text);
  size_t p = 0;
  while (p < text.size() && (std::isalpha(static_cast<unsigned char>(text[p])) || text[p] == ' ')) ++p;
  size_t e = p + 1;
  while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
  SetWindowText(buddy, text.substr(p, e - p).c_str());
  const LRESULT r = CallWindowProc(old, h, m, w, l);
  Seen().push_back("stepped " + comctltest::TextOf(buddy));
  SetWindowText(buddy, (text.substr(0, p) + comctltest::TextOf(buddy) + text.substr(e)).c_str());
  return r;
}

TEST_F(UpDownTest, ASubclassSeesTheClickBeforeTheStep) {
  MakePair();
  SendMessage(spin_, UDM_SETRANGE, 0, MAKELONG(89, 0));
  OldProcs()[spin_] = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(spin_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AngleSpinProc)));
  Seen().clear();
  SetWindowText(edit_, "N 45d30' E");
  ClickHalf(1);
  EXPECT_EQ(Seen(), (std::vector<std::string>{"before N 45d30' E", "stepped 46"}));
  EXPECT_EQ(TextOf(edit_), "N 46d30' E");
  SetWindowLongPtr(spin_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OldProcs()[spin_]));
}

TEST_F(UpDownTest, FindsItsBuddyAndSitsAtItsRightEdge) {
  MakePair();
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(spin_, UDM_GETBUDDY, 0, 0)), edit_);
  RECT e, s;
  GetWindowRect(edit_, &e);
  GetWindowRect(spin_, &s);
  EXPECT_EQ(e.right - e.left, 88);  // narrowed by the up-down's width
  EXPECT_EQ(s.left, e.right);
  EXPECT_EQ(s.right - s.left, 12);
  EXPECT_EQ(s.top, e.top);
  EXPECT_EQ(s.bottom, e.bottom);
  // A new buddy replaces the old one; the old one is answered.
  HWND other = Control("Edit", 0, 117, "3", RECT{10, 40, 60, 60});
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(spin_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(other), 0)), edit_);
  SendMessage(spin_, UDM_SETPOS, 0, 7);
  EXPECT_EQ(TextOf(other), "7");
  EXPECT_EQ(TextOf(edit_), "0");
}

TEST_F(UpDownTest, TheParentCanRefuseAStep) {
  MakePair();
  SetWindowText(edit_, "10");
  int delta = 0;
  comctltest::OnNotify() = [&](NMHDR* h) -> LRESULT {
    if (h->code != UDN_DELTAPOS) return 0;
    auto* nm = reinterpret_cast<NMUPDOWN*>(h);
    delta = nm->iDelta;
    EXPECT_EQ(nm->iPos, 10);
    return 1;
  };
  ClickHalf(-1);
  EXPECT_EQ(delta, -1);
  EXPECT_EQ(TextOf(edit_), "10");
  ASSERT_EQ(comctltest::Notes().size(), 1u);
  EXPECT_EQ(comctltest::Notes()[0], (Note{118, UDN_DELTAPOS, spin_}));
}

TEST_F(UpDownTest, StartsAtHundredToZeroAndFormatsWithThousands) {
  HWND spin = Control(UPDOWN_CLASS, 0, 5);
  EXPECT_EQ(SendMessage(spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS, 0, 0), 0);
  // The up arrow moves towards the upper bound, here down.
  SendMessage(spin, UDM_SETPOS, 0, 50);
  SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
  SendMessage(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, 1));
  EXPECT_EQ(SendMessage(spin, UDM_GETPOS, 0, 0), 49);

  MakePair();
  SendMessage(spin_, UDM_SETRANGE32, 0, 5000);
  struct Case {
    int pos;
    const char* text;
  };
  SendMessage(spin_, UDM_SETRANGE32, static_cast<WPARAM>(-5000000), 5000000);
  for (const Case& c : {Case{1234, "1,234"}, Case{-1234, "-1,234"}, Case{999, "999"}, Case{-100, "-100"},
                        Case{1234567, "1,234,567"}, Case{100000, "100,000"}}) {
    SendMessage(spin_, UDM_SETPOS32, 0, c.pos);
    EXPECT_EQ(TextOf(edit_), c.text);
  }
  SendMessage(spin_, UDM_SETRANGE32, 0, 5000);
  SetWindowText(edit_, "2,000");
  EXPECT_EQ(SendMessage(spin_, UDM_GETPOS, 0, 0), MAKELONG(2000, 0));
  SetWindowText(edit_, "abc");
  EXPECT_NE(HIWORD(SendMessage(spin_, UDM_GETPOS, 0, 0)), 0);
  SetWindowLong(spin_, GWL_STYLE, GetWindowLong(spin_, GWL_STYLE) | static_cast<LONG>(UDS_NOTHOUSANDS));
  SendMessage(spin_, UDM_SETPOS32, 0, 4321);
  EXPECT_EQ(TextOf(edit_), "4321");
}

TEST_F(UpDownTest, BadParametersChangeNothing) {
  MakePair(UDS_ARROWKEYS);
  SendMessage(spin_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(reinterpret_cast<HWND>(0x7777)), 0);
  EXPECT_EQ(SendMessage(spin_, UDM_GETBUDDY, 0, 0), 0);
  EXPECT_EQ(SendMessage(spin_, UDM_SETACCEL, 3, 0), FALSE);
  EXPECT_EQ(SendMessage(spin_, UDM_GETACCEL, 5, 0), 1);
  SendMessage(spin_, UDM_GETRANGE32, 0, 0);
  SendMessage(spin_, UDM_GETPOS32, 0, 0);
  EXPECT_EQ(SendMessage(spin_, UDM_SETBASE, 7, 0), 0);
  // The buddy outlives the control and keeps working.
  SendMessage(spin_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
  DestroyWindow(spin_);
  SendMessage(edit_, WM_KEYDOWN, VK_UP, 0);
  SetWindowText(edit_, "x");
  EXPECT_EQ(TextOf(edit_), "x");
}

}  // namespace
