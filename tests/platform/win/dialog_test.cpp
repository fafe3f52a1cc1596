// Dialog templates compiled from the test program's script, read back and
// run: controls of a fixture class, the item helpers, navigation by keys
// and the modal loop driven by a test driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/controls.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/resource.h"
#include "window_fixture.h"

namespace {

// Finds the module through the address of this very function, so the templates are looked up in
// the binary that this test is linked into.
HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

// Copies the raw bytes of a dialog resource, bounded by SizeofResource. A missing resource gives
// an empty vector, so a comparison with the expected bytes fails instead of reading through a null
// pointer.
std::vector<uint8_t> Bytes(LPCSTR name) {
  HRSRC r = FindResource(Self(), name, RT_DIALOG);
  if (!r) return {};
  const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(Self(), r)));
  return std::vector<uint8_t>(p, p + SizeofResource(Self(), r));
}

// The whole vector is compared, so a wrong length, a missing padding byte or a stray trailing byte
// fails just as a wrong field does.
TEST(DialogTemplateTest, ScriptCompilesToTheBinaryLayout) {
  struct Case {
    LPCSTR name;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {MAKEINTRESOURCE(301),
       {0xC0, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0x01, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x64, 0x00, 0x32, 0x00,
        0, 0, 0, 0, 0, 0,                  // no menu, no class, empty title
        0x08, 0x00, 0x41, 0x00, 0x00, 0x00,  // 8, "A"
        0, 0,                                // DWORD alignment of the item
        0x00, 0x00, 0x01, 0x50, 0, 0, 0, 0, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x07, 0x00,
        0xFF, 0xFF, 0x80, 0x00, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {MAKEINTRESOURCE(302),
       {0x01, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0xC0, 0x80, 0x01, 0x00,
        0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0, 0, 0, 0, 0x54, 0x00, 0x00, 0x00,  // "T"
        0x08, 0x00, 0xBC, 0x02, 0x01, 0x00, 0x41, 0x00, 0x00, 0x00,                        // 8, 700, italic
        0x09, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x05, 0x00, 0x06, 0x00,
        0x07, 0x00, 0x08, 0x00, 0x01, 0x00, 0x01, 0x00, 0x46, 0x00, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00}},
      {MAKEINTRESOURCE(306),
       {0x00, 0x00, 0x00, 0x80, 0, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 0x0A, 0x00, 0x0A, 0x00, 0, 0, 0, 0, 0, 0,
        0x03, 0x00, 0x00, 0x50, 0, 0, 0, 0, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x08, 0x00,
        0xFF, 0xFF, 0x82, 0x00,  // "Static"
        0xFF, 0xFF, 0x05, 0x00,  // the text as ordinal 5
        0x00, 0x00}},
  };
  for (const Case& c : cases) {
    // The names are ordinals made by MAKEINTRESOURCE, not pointers to text. Streaming one as an
    // LPCSTR would read memory at a tiny address, so it is cast to a number first.
    EXPECT_EQ(Bytes(c.name), c.want) << reinterpret_cast<uintptr_t>(c.name);
  }
}

// Both templates are parsed into the same object. The second result must therefore replace the
// first: one item is expected after each parse, not two after the second.
TEST(DialogTemplateTest, ReadsBothFormsBack) {
  std::vector<uint8_t> a = Bytes(MAKEINTRESOURCE(301));
  qv::win::DialogTemplate t;
  ASSERT_TRUE(qv::win::ParseDialogTemplate(a.data(), a.size(), &t));
  EXPECT_FALSE(t.extended);
  EXPECT_EQ(t.style, 0x800000C0u);
  EXPECT_EQ(t.cx, 100);
  EXPECT_EQ(t.face, "A");
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].class_name, "Button");
  EXPECT_EQ(t.items[0].text, "B");
  EXPECT_EQ(t.items[0].id, 7u);

  std::vector<uint8_t> b = Bytes(MAKEINTRESOURCE(302));
  ASSERT_TRUE(qv::win::ParseDialogTemplate(b.data(), b.size(), &t));
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.title, "T");
  EXPECT_EQ(t.weight, 700);
  EXPECT_TRUE(t.italic);
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].class_name, "Fx");
  // Ids in the extended form are 32 bits wide. This value does not fit in 16 bits, so a reader
  // that takes a WORD, as the older form has it, would return 1.
  EXPECT_EQ(t.items[0].id, 0x10001u);
  EXPECT_EQ(t.items[0].help_id, 9u);
  EXPECT_EQ(t.items[0].ex_style, static_cast<DWORD>(WS_EX_CLIENTEDGE));
}

// Each strict prefix, from 0 bytes up to one short of the full size, must be refused. That covers
// a cut inside the header, a string, the padding and the item.
TEST(DialogTemplateTest, RefusesEveryTruncationAndAnInflatedCount) {
  for (LPCSTR name : {MAKEINTRESOURCE(301), MAKEINTRESOURCE(302)}) {
    std::vector<uint8_t> v = Bytes(name);
    qv::win::DialogTemplate t;
    for (size_t n = 0; n < v.size(); ++n) EXPECT_FALSE(qv::win::ParseDialogTemplate(v.data(), n, &t)) << n;
    std::vector<uint8_t> more = v;
    // In the older form the count follows two DWORDs (style and extended style), hence offset 8.
    // The extended form puts version, signature, help id, extended style and style before it, 2 +
    // 2 + 4 + 4 + 4 = 16. With both bytes at 0xFF the header claims 65535 items while the data
    // holds one.
    more[name == MAKEINTRESOURCE(301) ? 8 : 16] = 0xFF;  // the item count
    more[name == MAKEINTRESOURCE(301) ? 9 : 17] = 0xFF;
    EXPECT_FALSE(qv::win::ParseDialogTemplate(more.data(), more.size(), &t));
  }
  // Null data with a non-zero size, and a null result too: the call has to fail before it touches
  // either pointer.
  EXPECT_FALSE(qv::win::ParseDialogTemplate(nullptr, 100, nullptr));
}

// ---- the fixture control class and a dialog procedure that logs ----

LRESULT FixtureProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The dialog manager asks a control what it is through WM_GETDLGCODE. Bit 0 of the style makes a
  // fixture control answer as the default push button, so a template chooses its default button by
  // style alone.
  if (m == WM_GETDLGCODE) return (GetWindowLong(h, GWL_STYLE) & 1) ? DLGC_DEFPUSHBUTTON : 0;
  return DefWindowProc(h, m, w, l);
}

// A class name can be registered just once per module, while SetUp runs for each test. The static
// initialiser does it on the first call and keeps the outcome, which is asserted again on later
// calls. CS_GLOBALCLASS lets templates of other modules in the process use the class.
void RegisterFixture() {
  static bool done = [] {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = FixtureProc;
    wc.lpszClassName = "WinDlgFixture";
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(done);
}

// The record that FixtureDialogProc fills, together with two settings that a test changes before
// it runs the dialog: focus_first is the answer to WM_INITDIALOG and ok_result is what OK ends the
// dialog with.
struct Seen {
  std::vector<UINT> messages;
  std::vector<WPARAM> commands, syscommands;
  LPARAM init_param = 0;
  size_t controls_at_init = 0;
  bool focus_first = true;
  INT_PTR ok_result = IDOK;
};
// Links the plain function FixtureDialogProc to the running test's record. SetUp points it at
// seen_ and TearDown clears it; while it is null the procedure handles nothing.
Seen* g_seen = nullptr;

// Logs each message before acting on it, so the order of arrival can be checked afterwards. For
// WM_COMMAND just the control id is kept, without the notification code.
INT_PTR FixtureDialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!g_seen) return FALSE;
  g_seen->messages.push_back(m);
  switch (m) {
    case WM_INITDIALOG: {
      g_seen->init_param = l;
      size_t n = 0;
      // Walks the child list while WM_INITDIALOG is being handled, which shows whether the
      // controls existed by then.
      for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
      g_seen->controls_at_init = n;
      // TRUE leaves the first focus to the dialog manager; FALSE says that the procedure takes
      // care of it.
      return g_seen->focus_first ? TRUE : FALSE;
    }
    // FALSE passes the command on to the default handling. Answering TRUE here would stop SC_CLOSE
    // from turning into WM_CLOSE and then IDCANCEL.
    case WM_SYSCOMMAND: g_seen->syscommands.push_back(w); return FALSE;
    case WM_COMMAND:
      g_seen->commands.push_back(LOWORD(w));
      if (LOWORD(w) == IDOK) EndDialog(h, g_seen->ok_result);
      if (LOWORD(w) == IDCANCEL) EndDialog(h, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

class DialogTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterFixture();
    g_seen = &seen_;
    // Each test starts without a driver, and the previous one is kept for TearDown. A test that
    // needs the modal loop to do something installs its own.
    old_driver_ = qv::win::SetDialogDriver(nullptr);
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_driver_);
    qv::win::SetPeerFactory(old_factory_);
    // The key state outlives a test, and some drivers press Return or hold Shift without a
    // release. Left down, Shift would turn the next test's Tab into a backward move.
    for (int k : {VK_SHIFT, VK_TAB, VK_RETURN}) qv::win::SetKeyDown(k, false);
    // Messages that reach the procedure from here on find no record and are not written into
    // seen_.
    g_seen = nullptr;
    WindowTest::TearDown();
  }
  Seen seen_;
  qv::win::DialogDriver old_driver_;
  qv::win::PeerFactory old_factory_;
};

// With no driver there is nobody to press a key, so the modal loop could wait for ever. The dialog
// still goes through WM_INITDIALOG and then receives one IDCANCEL command, which the procedure
// answers with EndDialog.
TEST_F(DialogTest, ModalDialogWithoutDriverIsCancelledAtOnce) {
  INT_PTR r = DialogBoxParam(Self(), "FIXTUREDLG", nullptr, FixtureDialogProc, 77);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(seen_.init_param, 77);
  EXPECT_EQ(seen_.commands, std::vector<WPARAM>{IDCANCEL});
  EXPECT_EQ(qv::win::LiveWindowCount(), live_);
}

TEST_F(DialogTest, TheFocusGoesBackToTheOwnersWindowThatHadIt) {
  HWND frame = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND view = Make(WS_CHILD | WS_VISIBLE, frame, 5);
  ASSERT_TRUE(frame && view);
  SetFocus(view);
  HWND during = nullptr;
  // The driver runs inside the modal loop, so the focus it reads is the one in force while the
  // dialog is up.
  qv::win::SetDialogDriver([&](HWND d) {
    during = GetFocus();
    EndDialog(d, IDOK);
  });
  EXPECT_EQ(DialogBoxParam(Self(), "FIXTUREDLG", view, FixtureDialogProc, 0), IDOK);
  EXPECT_NE(during, view);  // the dialog had taken it
  EXPECT_EQ(GetFocus(), view);
  // A window gone meanwhile is not given it.
  HWND other = Make(WS_CHILD | WS_VISIBLE, frame, 6);
  SetFocus(other);
  qv::win::SetDialogDriver([&](HWND d) {
    // The window that had the focus disappears while the dialog runs, so the handle remembered for
    // the return is stale when the dialog ends.
    DestroyWindow(other);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(DialogBoxParam(Self(), "FIXTUREDLG", frame, FixtureDialogProc, 0), IDCANCEL);
  EXPECT_NE(GetFocus(), other);
  // A window of its own beside the owner (a host's view) gets it back too.
  HWND beside = Make(WS_POPUP | WS_VISIBLE);
  SetFocus(beside);
  qv::win::SetDialogDriver([&](HWND d) { EndDialog(d, IDOK); });
  EXPECT_EQ(DialogBoxParam(Self(), "FIXTUREDLG", frame, FixtureDialogProc, 0), IDOK);
  EXPECT_EQ(GetFocus(), beside);
}

TEST_F(DialogTest, ControlsMadeInTemplateOrderAtTheFontsDialogUnits) {
  std::vector<HWND> created;
  // The factory is called for each window made, which turns it into a log of the creation order.
  // Returning null gives the window no peer.
  old_factory_ = qv::win::SetPeerFactory([&](HWND h) -> qv::win::WindowPeer* {
    created.push_back(h);
    return nullptr;
  });
  // The name is in lower case here and in capitals in the other tests: resource names are matched
  // without regard to case.
  HWND d = CreateDialogParam(Self(), "fixturedlg", nullptr, FixtureDialogProc, 5);
  ASSERT_TRUE(d);
  windows_.push_back(d);
  // The creation hook saw the dialog and its four controls before WM_INITDIALOG.
  ASSERT_EQ(created.size(), 5u);
  EXPECT_EQ(created[0], d);
  EXPECT_EQ(seen_.controls_at_init, 4u);
  const int ids[] = {9, 10, 1, 2};
  HWND c = GetWindow(d, GW_CHILD);
  for (int k = 0; k < 4; ++k, c = GetWindow(c, GW_HWNDNEXT)) {
    ASSERT_TRUE(c);
    // created[0] is the dialog itself, so control k sits at k + 1. The sibling walk must give the
    // same order as the creation.
    EXPECT_EQ(c, created[k + 1]);
    EXPECT_EQ(GetDlgCtrlID(c), ids[k]);
  }
  // "MS Sans Serif" 8: base units 6 by 13, so (10, 16, 40, 8) is (15, 26, 60, 13).
  RECT r;
  GetWindowRect(GetDlgItem(d, 10), &r);
  // GetWindowRect answers in screen coordinates. The RECT is passed as two points and moved into
  // the dialog's client area, where the template's units apply.
  MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
  // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
  // height: 10 * 6 / 4 = 15, 16 * 13 / 8 = 26, 40 * 6 / 4 = 60 and 8 * 13 / 8 = 13.
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.right - r.left, 60);
  EXPECT_EQ(r.bottom - r.top, 13);
  RECT client;
  GetClientRect(d, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 162);
  // 4 by 8 units make exactly one base cell, so the result is the base size itself, with no
  // rounding to hide an error.
  RECT du{0, 0, 4, 8};
  MapDialogRect(d, &du);
  EXPECT_EQ(du.right, 6);
  EXPECT_EQ(du.bottom, 13);
  // A non-zero WM_INITDIALOG answer focused the first tab stop.
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 10));
  EXPECT_TRUE(IsWindowVisible(d));
  char text[16];
  EXPECT_EQ(GetDlgItemText(d, 2, text, sizeof text), 6u);
  EXPECT_STREQ(text, "Cancel");
}

// The driver is called again and again by the modal loop and does one step per call. It notes the
// focus before it acts, so focus[k] shows the effect of step k - 1: Tab goes from 10 to OK,
// Shift+Tab goes back to 10, and Return in the edit field presses OK, which ends with 42.
TEST_F(DialogTest, DriverTabsAndPressesTheDefaultButtonWithEnter) {
  seen_.ok_result = 42;
  std::vector<int> focus;
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    focus.push_back(GetDlgCtrlID(GetFocus()));
    switch (step++) {
      case 0: qv::win::PressKey(VK_TAB); qv::win::ReleaseKey(VK_TAB); break;
      case 1:
        // Shift stays down until the next call, so it still counts when the Tab is handled after
        // the driver has returned.
        qv::win::SetKeyDown(VK_SHIFT, true);
        qv::win::PressKey(VK_TAB);
        qv::win::ReleaseKey(VK_TAB);
        break;
      case 2:
        qv::win::SetKeyDown(VK_SHIFT, false);
        EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
        qv::win::PressKey(VK_RETURN);
        break;
      // Reached if Return did not end the dialog. Ending it here turns a hang into a failed test.
      default: ADD_FAILURE() << "dialog still running"; EndDialog(d, -5);
    }
  });
  INT_PTR r = DialogBoxParam(Self(), "FIXTUREDLG", nullptr, FixtureDialogProc, 0);
  EXPECT_EQ(r, 42);
  ASSERT_EQ(focus.size(), 3u);
  // Focus: the edit field, then OK (the next tab stop), back to the field.
  EXPECT_EQ(focus[0], 10);
  EXPECT_EQ(focus[1], IDOK);
  EXPECT_EQ(focus[2], 10);
  EXPECT_EQ(seen_.commands, std::vector<WPARAM>{IDOK});
}

TEST_F(DialogTest, CloseFromTheWindowMenuReachesTheProcedureThenEndsAsCancel) {
  qv::win::SetDialogDriver([&](HWND d) { PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0); });
  INT_PTR r = DialogBoxParam(Self(), "FIXTUREDLG", nullptr, FixtureDialogProc, 0);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(seen_.syscommands, std::vector<WPARAM>{SC_CLOSE});
  EXPECT_EQ(seen_.commands, std::vector<WPARAM>{IDCANCEL});
  // WM_SYSCOMMAND came to the procedure before WM_CLOSE.
  auto at = [&](UINT m) {
    // Index of the first occurrence, or -1 if there is none. A missing WM_SYSCOMMAND would pass
    // the order check below with -1, but the list of system commands above has already ruled that
    // out.
    for (size_t k = 0; k < seen_.messages.size(); ++k)
      if (seen_.messages[k] == m) return static_cast<int>(k);
    return -1;
  };
  EXPECT_GE(at(WM_CLOSE), 0);
  EXPECT_LT(at(WM_SYSCOMMAND), at(WM_CLOSE));
}

TEST_F(DialogTest, EscapeIsCancelAndF1AsksForHelp) {
  qv::win::SetDialogDriver([&](HWND d) {
    // The log serves as the step counter: until WM_HELP has arrived the driver presses F1,
    // afterwards Escape. If F1 brought no WM_HELP, this dialog would keep running.
    if (seen_.messages.end() == std::find(seen_.messages.begin(), seen_.messages.end(), WM_HELP)) {
      qv::win::PressKey(VK_F1);
      qv::win::ReleaseKey(VK_F1);
    } else {
      qv::win::PressKey(VK_ESCAPE);
      qv::win::ReleaseKey(VK_ESCAPE);
    }
  });
  EXPECT_EQ(DialogBoxParam(Self(), "FIXTUREDLG", nullptr, FixtureDialogProc, 0), IDCANCEL);
  EXPECT_NE(std::find(seen_.messages.begin(), seen_.messages.end(), WM_HELP), seen_.messages.end());
}

TEST_F(DialogTest, GetDlgItemIntReadsOnlyWholeNumbers) {
  seen_.focus_first = false;
  HWND d = CreateDialogParam(Self(), "FIXTUREDLG", nullptr, FixtureDialogProc, 0);
  ASSERT_TRUE(d);
  windows_.push_back(d);
  struct Case {
    const char* text;
    BOOL is_signed;
    BOOL ok;
    UINT value;
  };
  // Leading blanks are accepted; trailing ones, letters and a plus sign are not. A minus counts
  // just in signed reading. The limits are tried on both sides: 4294967295 against 4294967296
  // unsigned, and 2147483647 and -2147483648 against their neighbours signed. Each refused text
  // gives 0, so the flag alone tells it from a real "0".
  const Case cases[] = {
      {"", FALSE, FALSE, 0},          {"", TRUE, FALSE, 0},
      {"0", FALSE, TRUE, 0},          {"123", FALSE, TRUE, 123},
      {"  42", FALSE, TRUE, 42},      {"42 ", FALSE, FALSE, 0},
      {"-5", FALSE, FALSE, 0},        {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
      {"+5", TRUE, FALSE, 0},         {"--5", TRUE, FALSE, 0},
      {"-", TRUE, FALSE, 0},          {"12ab", FALSE, FALSE, 0},
      {"abc", TRUE, FALSE, 0},        {"4294967295", FALSE, TRUE, 4294967295u},
      {"4294967296", FALSE, FALSE, 0}, {"99999999999999999999", FALSE, FALSE, 0},
      {"2147483647", TRUE, TRUE, 2147483647u}, {"2147483648", TRUE, FALSE, 0},
      {"-2147483648", TRUE, TRUE, 0x80000000u}, {"-2147483649", TRUE, FALSE, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetDlgItemText(d, 10, c.text));
    // 2 is neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the comparison
    // in either kind of case.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(d, 10, &ok, c.is_signed), c.value) << '"' << c.text << '"' << c.is_signed;
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"' << c.is_signed;
  }
  ASSERT_TRUE(SetDlgItemInt(d, 10, static_cast<UINT>(-17), TRUE));
  char text[16];
  GetDlgItemText(d, 10, text, sizeof text);
  EXPECT_STREQ(text, "-17");
  BOOL ok = TRUE;
  // The dialog has no control 99. The flag starts as TRUE so that the call has to clear it.
  EXPECT_EQ(GetDlgItemInt(d, 99, &ok, FALSE), 0u);
  EXPECT_FALSE(ok);
}

TEST_F(DialogTest, ModelessDialogNavigatesThroughIsDialogMessage) {
  HWND d = CreateDialogParam(Self(), "FIXTUREDLG", nullptr, FixtureDialogProc, 0);
  ASSERT_TRUE(d);
  windows_.push_back(d);
  ASSERT_EQ(GetFocus(), GetDlgItem(d, 10));
  // The message is built by hand and given straight to IsDialogMessage, as a program's own message
  // loop would do for a modeless dialog.
  MSG m{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessage(d, &m));
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
  // Arrows stay inside the group: OK and Cancel.
  m = MSG{GetFocus(), WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
  EXPECT_TRUE(IsDialogMessage(d, &m));
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDCANCEL));
  // Still VK_RIGHT, now addressed to Cancel. As the last of the group, it wraps round to OK
  // instead of leaving the group.
  m.hwnd = GetFocus();
  EXPECT_TRUE(IsDialogMessage(d, &m));
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
  // A message for another window is not the dialog's.
  HWND other = Make(WS_OVERLAPPED);
  m = MSG{other, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(IsDialogMessage(d, &m));
}

}  // namespace

namespace {

TEST_F(DialogTest, TemplateOfOneLibraryUsesTheGlobalClassOfAnother) {
  // The library with the control class is loaded before the one with the template and freed after
  // it, so the class outlasts the dialogs that use it.
  HMODULE classes = LoadLibraryPath(QV_DLG_CLASSES);
  ASSERT_TRUE(classes);
  HMODULE templ = LoadLibraryPath(QV_DLG_TEMPLATE);
  ASSERT_TRUE(templ);
  // GetProcAddress knows nothing of types, so this cast has to match the exported function's real
  // signature.
  auto run = reinterpret_cast<INT_PTR (*)(DLGPROC, LPARAM)>(GetProcAddress(templ, "RunGlobalClassDialog"));
  ASSERT_TRUE(run);
  std::vector<std::string> classes_seen;
  std::vector<int> focus;
  size_t created_before_init = 0;
  old_factory_ = qv::win::SetPeerFactory([&](HWND h) -> qv::win::WindowPeer* {
    char name[32];
    GetClassName(h, name, sizeof name);
    classes_seen.push_back(name);
    return nullptr;
  });
  seen_.ok_result = 7;
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    // Taken at the first driver call, when WM_INITDIALOG has already stored its count.
    if (step == 0) created_before_init = seen_.controls_at_init;
    focus.push_back(GetDlgCtrlID(GetFocus()));
    if (step++ == 0) {
      qv::win::PressKey(VK_TAB);
      qv::win::ReleaseKey(VK_TAB);
    } else {
      qv::win::PressKey(VK_RETURN);
      qv::win::ReleaseKey(VK_RETURN);
    }
  });
  // 7 comes from ok_result by way of EndDialog, and 3 travels as the init parameter to
  // WM_INITDIALOG.
  EXPECT_EQ(run(FixtureDialogProc, 3), 7);
  const std::vector<std::string> want = {"#32770", "WinDlgGlobal", "WinDlgGlobal", "WinDlgGlobal"};
  EXPECT_EQ(classes_seen, want);
  EXPECT_EQ(created_before_init, 3u);
  EXPECT_EQ(focus, (std::vector<int>{10, IDOK}));
  EXPECT_EQ(seen_.init_param, 3);
  // Without a driver the same dialog is cancelled at once.
  qv::win::SetDialogDriver(nullptr);
  EXPECT_EQ(run(FixtureDialogProc, 0), IDCANCEL);
  FreeLibrary(templ);
  FreeLibrary(classes);
}

}  // namespace

namespace {

// A dialog procedure's return value just says whether it handled the message. The result for the
// sender goes through DWLP_MSGRESULT, and it has to be set before returning TRUE.
INT_PTR AnsweringProc(HWND h, UINT m, WPARAM, LPARAM) {
  if (m == WM_USER + 5) {
    SetWindowLongPtr(h, DWLP_MSGRESULT, 1234);
    return TRUE;
  }
  if (m == WM_USER + 6) return TRUE;  // handled, result left at 0
  return FALSE;
}

TEST_F(DialogTest, HandledMessagesAnswerThroughMsgResult) {
  HWND d = CreateDialogParam(Self(), "FIXTUREDLG", nullptr, AnsweringProc, 0);
  ASSERT_TRUE(d);
  windows_.push_back(d);
  EXPECT_EQ(SendMessage(d, WM_USER + 5, 0, 0), 1234);
  // Sent right after the message that answered 1234, so a result left over from the earlier
  // message would show up here.
  EXPECT_EQ(SendMessage(d, WM_USER + 6, 0, 0), 0);
  // DM_SETDEFID moves the default button that Enter presses.
  SendMessage(d, DM_SETDEFID, IDCANCEL, 0);
  EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
}

}  // namespace

namespace {
INT_PTR PlainDialogProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }
// The integer halves drop a remainder, which is why the tests compare centres with a tolerance of
// one pixel.
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
}  // namespace

TEST_F(DialogTest, CentredDialogsGoOverTheirOwnerTheScreenOrThePointer) {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  RECT r;
  // No owner: the middle of the work area (within a pixel of rounding).
  HWND a = CreateDialogParam(Self(), MAKEINTRESOURCE(304), nullptr, PlainDialogProc, 0);
  ASSERT_NE(a, nullptr);
  GetWindowRect(a, &r);
  EXPECT_NEAR(Centre(r).x, Centre(work).x, 1);
  EXPECT_NEAR(Centre(r).y, Centre(work).y, 1);
  DestroyWindow(a);
  // Over the owner's window.
  HWND owner = CreateWindowEx(0, wintest::LoggingClass(), "", WS_POPUP | WS_VISIBLE, 100, 80, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  windows_.push_back(owner);
  HWND b = CreateDialogParam(Self(), MAKEINTRESOURCE(304), owner, PlainDialogProc, 0);
  ASSERT_NE(b, nullptr);
  GetWindowRect(b, &r);
  // The owner spans 100..400 by 80..280, so its middle is (100 + 300 / 2, 80 + 200 / 2) = (250,
  // 180).
  EXPECT_NEAR(Centre(r).x, 250, 1);
  EXPECT_NEAR(Centre(r).y, 180, 1);
  DestroyWindow(b);
  // On the pointer, kept inside the work area.
  SetCursorPos(400, 300);
  // The owner is passed here too, with its middle at (250, 180), so landing on (400, 300) shows
  // that this template follows the pointer.
  HWND c = CreateDialogParam(Self(), MAKEINTRESOURCE(305), owner, PlainDialogProc, 0);
  ASSERT_NE(c, nullptr);
  GetWindowRect(c, &r);
  EXPECT_NEAR(Centre(r).x, 400, 1);
  EXPECT_NEAR(Centre(r).y, 300, 1);
  DestroyWindow(c);
  // Centred on this corner, most of the dialog would lie outside the work area. It is pushed back
  // until its own corner meets the area's corner.
  SetCursorPos(work.left, work.top);
  HWND d = CreateDialogParam(Self(), MAKEINTRESOURCE(305), owner, PlainDialogProc, 0);
  GetWindowRect(d, &r);
  EXPECT_EQ(r.left, work.left);
  EXPECT_EQ(r.top, work.top);
  DestroyWindow(d);
}

namespace {
INT_PTR NumberDialogProc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) {
    // Three characters, put in before the first focus is given. A full selection therefore reads
    // as 0 to 3.
    SetDlgItemText(h, 102, "125");
    return TRUE;
  }
  if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) EndDialog(h, LOWORD(w));
  return FALSE;
}
// The low four bits of a button's style hold its type, which tells a default push button from a
// plain one.
DWORD ButtonKind(HWND d, int id) { return static_cast<DWORD>(GetWindowLong(GetDlgItem(d, id), GWL_STYLE)) & 0xF; }
}  // namespace

// A template without WS_VISIBLE run modally: shown once its loop runs; the
// focus moved by the dialog manager selects an edit's text and makes the
// focused push button the default one while it has the focus.
TEST_F(DialogTest, TheModalDialogIsShownAndFocusMovesSelectTextAndTheDefaultButton) {
  // What is observed at one driver call, before that call does anything. Row k of the expected
  // table is thus the state left by step k - 1.
  struct Step {
    bool visible;
    int focus;
    DWORD sel_start, sel_end;
    DWORD ok_kind, cancel_kind;
  };
  std::vector<Step> steps;
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    HWND edit = GetDlgItem(d, 102);
    DWORD a = 0, b = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    steps.push_back({IsWindowVisible(d) != FALSE, GetDlgCtrlID(GetFocus()), a, b, ButtonKind(d, IDOK),
                     ButtonKind(d, IDCANCEL)});
    switch (step++) {
      case 0:
        // Collapses the selection to a caret at 1. The later rows then show 1, 1 until the focus
        // returns to the edit, so a 0, 3 seen after that must have been made anew.
        SendMessage(edit, EM_SETSEL, 1, 1);
        qv::win::PressKey(VK_TAB);  // to OK
        qv::win::ReleaseKey(VK_TAB);
        break;
      case 1:
        qv::win::PressKey(VK_TAB);  // to Cancel
        qv::win::ReleaseKey(VK_TAB);
        break;
      case 2:
        // The dialog keeps its own default while a button has borrowed it.
        EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
        // With TRUE as the last argument, the first one is the handle of the control to focus, not
        // a direction.
        SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
        break;
      case 3:
        SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDCANCEL)), TRUE);
        break;
      // The dialog's own default id is still OK, yet Return presses Cancel, because the focused
      // push button takes precedence. The result of DialogBoxParam proves which one it was.
      case 4: qv::win::PressKey(VK_RETURN); break;  // presses the focused Cancel
      default: ADD_FAILURE() << "dialog still running"; EndDialog(d, -5);
    }
  });
  EXPECT_EQ(DialogBoxParam(Self(), MAKEINTRESOURCE(2000), nullptr, NumberDialogProc, 0), IDCANCEL);
  const DWORD def = BS_DEFPUSHBUTTON, plain = BS_PUSHBUTTON;
  const Step want[] = {
      {true, 102, 0, 3, def, plain},      // first tab stop, its text selected
      {true, IDOK, 1, 1, def, plain},     // OK focused
      {true, IDCANCEL, 1, 1, plain, def}, // Cancel borrows the default
      {true, 102, 0, 3, def, plain},      // back to the edit: text selected, OK default again
      {true, IDCANCEL, 0, 3, plain, def},
  };
  // An assertion rather than an expectation, since the loop below indexes both lists with the same
  // k.
  ASSERT_EQ(steps.size(), std::size(want));
  for (size_t k = 0; k < steps.size(); ++k) {
    EXPECT_EQ(steps[k].visible, want[k].visible) << k;
    EXPECT_EQ(steps[k].focus, want[k].focus) << k;
    EXPECT_EQ(steps[k].sel_start, want[k].sel_start) << k;
    EXPECT_EQ(steps[k].sel_end, want[k].sel_end) << k;
    EXPECT_EQ(steps[k].ok_kind, want[k].ok_kind) << k;
    EXPECT_EQ(steps[k].cancel_kind, want[k].cancel_kind) << k;
  }
  // A modeless dialog of the same template stays hidden.
  HWND d = CreateDialogParam(Self(), MAKEINTRESOURCE(2000), nullptr, NumberDialogProc, 0);
  ASSERT_TRUE(d);
  windows_.push_back(d);
  EXPECT_FALSE(IsWindowVisible(d));
}

namespace {
// Ids of the clicked buttons in order. It is a global because the dialog procedure has no other
// link to the test, which has to clear it before it starts to count.
std::vector<int> g_clicked;
INT_PTR RadioDialogProc(HWND, UINT m, WPARAM w, LPARAM) {
  if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) g_clicked.push_back(LOWORD(w));
  return m == WM_INITDIALOG;
}
}  // namespace

// Arrows move inside a group: an automatic radio button reached is chosen
// (clicked, the rest of its group unchecked), a plain one only focused.
TEST_F(DialogTest, ArrowsChooseTheAutomaticRadioButtonTheyReach) {
  HWND d = CreateDialogParam(Self(), MAKEINTRESOURCE(307), nullptr, RadioDialogProc, 0);
  ASSERT_TRUE(d);
  windows_.push_back(d);
  ShowWindow(d, SW_SHOW);
  CheckDlgButton(d, 201, BST_CHECKED);
  SetFocus(GetDlgItem(d, 201));
  // Checking and focusing the first button are preparation, so whatever they may have recorded is
  // dropped before the arrows begin.
  g_clicked.clear();
  // Sends one arrow key to whatever has the focus at that moment and returns the id that has it
  // afterwards, so each call goes on from the previous one.
  auto arrow = [&](WPARAM key) {
    MSG m{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessage(d, &m));
    return GetDlgCtrlID(GetFocus());
  };
  EXPECT_EQ(arrow(VK_DOWN), 202);
  EXPECT_EQ(IsDlgButtonChecked(d, 202), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, 201), BST_UNCHECKED);
  EXPECT_EQ(g_clicked, std::vector<int>{202});
  EXPECT_EQ(arrow(VK_DOWN), 203);  // plain: focused, not chosen
  EXPECT_EQ(IsDlgButtonChecked(d, 203), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, 202), BST_CHECKED);
  EXPECT_EQ(arrow(VK_DOWN), 201);  // round the group
  EXPECT_EQ(IsDlgButtonChecked(d, 201), BST_CHECKED);
  // Up from the first button wraps backwards to 203. That one is plain, so the list of clicks
  // below stays at 202 and 201.
  EXPECT_EQ(arrow(VK_UP), 203);
  EXPECT_EQ(g_clicked, (std::vector<int>{202, 201}));
}
