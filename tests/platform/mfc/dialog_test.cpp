// CDialog and the data exchange: every DDX_/DDV_ member both ways and its
// failures (the prompt, the focus back on the control, an edit's text
// selected) as one table; DDX_Radio's group; a modal dialog from a
// resource template driven by messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "mfc/afxmsg.h"
#include "mfc/controls.h"
#include "mfc/dialog.h"
#include "mfc/prompts.h"

namespace {

// Dialog on template 500 whose data exchange is supplied by the test. The function runs for
// loading and for saving, and m_bSaveAndValidate tells it which.
class ExchangeDialog : public CDialog {
 public:
  ExchangeDialog() : CDialog(500u) {}
  std::function<void(CDataExchange*)> exchange;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    if (exchange) exchange(dx);
  }
};

// Message boxes and the dialog driver are global state. Both are reset before each test, and
// afterwards the former driver is put back, so tests do not affect each other.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::mfc::ClearRecordedAfxMessageBoxes();
    // With no driver set, a modal dialog has nobody to answer it. Tests that need one set their
    // own after this.
    old_driver_ = qv::win::SetDialogDriver(nullptr);
    live_ = qv::win::LiveWindowCount();
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_driver_);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    CWnd::DeleteTempMap();
    EXPECT_EQ(qv::win::LiveWindowCount(), live_);
  }
  static std::string Text(CWnd& d, int id) {
    CString s;
    d.GetDlgItemText(id, s);
    return static_cast<LPCTSTR>(s);
  }
  // EM_GETSEL writes the start and end of the selection through the two pointers. Both are 0 when
  // nothing is selected.
  static std::pair<DWORD, DWORD> Selection(CWnd& d, int id) {
    DWORD a = 0, b = 0;
    ::SendMessage(::GetDlgItem(d.m_hWnd, id), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  qv::win::DialogDriver old_driver_;
  size_t live_ = 0;
};

// Builds the expected text from the same string resource as the framework, so the tests do not
// repeat its wording. a and b fill the placeholders; null is for prompts that have none.
std::string Prompt(UINT id, const char* a = nullptr, const char* b = nullptr) {
  CString s;
  AfxFormatString2(s, id, a, b);
  return static_cast<LPCTSTR>(s);
}

// Values move both ways through every text member: the member shown in the
// edit, then the typed text read back (or refused with the prompt).
TEST_F(DialogTest, TextExchangeAndValidationTable) {
  struct Row {
    const char* what;
    std::function<void(CDataExchange*, std::string*)> exchange;  // writes the member's value as text
    const char* shown;      // the text loading put in the edit
    const char* typed;      // the text then typed
    bool ok;                // saving succeeds
    const char* saved;      // the member afterwards
    std::string prompt;     // the framework prompt of a failure
  };
  // Shared by all rows, so the order of rows matters. "double" saves 10, which is why the two rows
  // after it expect to be shown "10", and "string long" starts from the "short" saved before it.
  int i = 12;
  UINT u = 3;
  long l = -4;
  double d = 2.5;
  float f = 0.1f;
  CString s = "name";
  auto row_int = [&](int init, int min, int max) {
    // init, min and max are copied because they are parameters of the outer lambda and gone when
    // the row runs. i is used by reference.
    return [&, init, min, max](CDataExchange* dx, std::string* out) {
      // Only on loading; on saving it would make no sense to reset the member that is about to be
      // read.
      if (!dx->m_bSaveAndValidate) i = init;
      // A text that cannot be read ends the exchange here with an exception. *out then keeps what
      // loading wrote, so "4x" leaves "12".
      DDX_Text(dx, 10, i);
      *out = std::to_string(i);
      // Runs after the value was written out. A number that can be read but is out of range has
      // therefore already reached the member: 6 against -5 to 5 is refused, yet the saved text is
      // "6".
      DDV_MinMaxInt(dx, i, min, max);
    };
  };
  std::vector<Row> rows = {
      {"int", row_int(12, 0, 100), "12", " 42 ", true, "42", ""},
      {"int letters", row_int(12, 0, 100), "12", "4x", false, "12", Prompt(AFX_IDP_PARSE_INT)},
      {"int empty", row_int(12, 0, 100), "12", "", false, "12", Prompt(AFX_IDP_PARSE_INT)},
      {"int overflow", row_int(12, INT32_MIN, INT32_MAX), "12", "99999999999", false, "12", Prompt(AFX_IDP_PARSE_INT)},
      {"int range", row_int(-3, -5, 5), "-3", "6", false, "6", Prompt(AFX_IDP_PARSE_INT_RANGE, "-5", "5")},
      {"uint", [&](CDataExchange* dx, std::string* out) { DDX_Text(dx, 10, u); *out = std::to_string(u); DDV_MinMaxUInt(dx, u, 1, 9); },
       "3", "-1", false, "3", Prompt(AFX_IDP_PARSE_UINT)},
      {"long", [&](CDataExchange* dx, std::string* out) { DDX_Text(dx, 10, l); *out = std::to_string(l); DDV_MinMaxLong(dx, l, -10, 10); },
       "-4", "-11", false, "-11", Prompt(AFX_IDP_PARSE_INT_RANGE, "-10", "10")},
      {"double", [&](CDataExchange* dx, std::string* out) { DDX_Text(dx, 11, d); *out = std::to_string(d); DDV_MinMaxDouble(dx, d, 0, 10); },
       "2.5", "1e1", true, "10.000000", ""},
      {"double text", [&](CDataExchange* dx, std::string* out) { DDX_Text(dx, 11, d); *out = std::to_string(d); },
       "10", "1.5.2", false, "10.000000", Prompt(AFX_IDP_PARSE_REAL)},
      {"double range", [&](CDataExchange* dx, std::string* out) { DDX_Text(dx, 11, d); *out = std::to_string(d); DDV_MinMaxDouble(dx, d, 0.5, 1.25); },
       "10", "2", false, "2.000000", Prompt(AFX_IDP_PARSE_REAL_RANGE, "0.5", "1.25")},
      {"float", [&](CDataExchange* dx, std::string* out) { DDX_Text(dx, 11, f); *out = std::to_string(f); DDV_MinMaxFloat(dx, f, 0, 1); },
       "0.1", "0.75", true, "0.750000", ""},
      {"string", [&](CDataExchange* dx, std::string* out) { DDX_Text(dx, 12, s); *out = static_cast<LPCTSTR>(s); DDV_MaxChars(dx, s, 5); },
       "name", "short", true, "short", ""},
      {"string long", [&](CDataExchange* dx, std::string* out) { DDX_Text(dx, 12, s); *out = static_cast<LPCTSTR>(s); DDV_MaxChars(dx, s, 5); },
       "short", "longer", false, "longer", Prompt(AFX_IDP_PARSE_STRING_SIZE, "5")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    ExchangeDialog dlg;
    std::string value;
    // Binds the row's function to this pass's value. Both outlive the dialog's use of them.
    dlg.exchange = [&](CDataExchange* dx) { r.exchange(dx, &value); };
    ASSERT_TRUE(dlg.Create(500u));
    // OnInitDialog loaded the member.
    int edit = r.what[0] == 'd' || r.what[0] == 'f' ? 11 : r.what[0] == 's' ? 12 : 10;
    // The first letter of the row's name picks the field: d or f is 11, s is 12, and anything else
    // is 10. New rows have to be named accordingly.
    EXPECT_EQ(Text(dlg, edit), r.shown);
    ::SetFocus(::GetDlgItem(dlg.m_hWnd, 1));
    dlg.SetDlgItemText(edit, r.typed);
    EXPECT_EQ(dlg.UpdateData(TRUE), r.ok);
    EXPECT_EQ(value, r.saved);
    auto boxes = qv::mfc::RecordedAfxMessageBoxes();
    if (r.ok) {
      EXPECT_TRUE(boxes.empty());
      // The focus was put on control 1 before the text was set, and a successful save leaves it
      // there.
      EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 1);
    } else {
      // Exactly one prompt, because the first failure ends the exchange and no later check runs.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, r.prompt);
      EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), edit);  // back to the field
      auto sel = Selection(dlg, edit);
      EXPECT_EQ(sel.first, 0u);
      // For the empty text start and end are both 0, so this holds for that row too.
      EXPECT_EQ(sel.second, std::string(r.typed).size());  // the whole text selected
    }
    dlg.DestroyWindow();
  }
}

TEST_F(DialogTest, ChoiceControlsExchangeBothWays) {
  ExchangeDialog dlg;
  int check = 1, cb = 1, lb = 2, pos = 30;
  CString cb_text, lb_text, lb_exact = "bb";
  // Several members share a control, so order decides what loading selects. In the combo box,
  // index 1 is set first and the text then moves it to "blue". In the list box, index 2 gives way
  // to the exact "bb" and that to "bbb". On saving, all of them read the same selection.
  dlg.exchange = [&](CDataExchange* dx) {
    DDX_Check(dx, 13, check);
    DDX_CBIndex(dx, 30, cb);
    DDX_LBIndex(dx, 31, lb);
    DDX_Scroll(dx, 32, pos);
    DDX_CBString(dx, 30, cb_text);
    DDX_LBStringExact(dx, 31, lb_exact);
    DDX_LBString(dx, 31, lb_text);
  };
  // Creating the dialog already loads once, while both lists are empty. That is why they are
  // filled next and the members loaded a second time.
  ASSERT_TRUE(dlg.Create(500u));
  for (const char* t : {"red", "green", "blue"}) dlg.SendDlgItemMessage(30, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  for (const char* t : {"a", "bb", "bbb"}) dlg.SendDlgItemMessage(31, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  // Set before loading, so that the position 30 lies inside the range.
  SetScrollRange(::GetDlgItem(dlg.m_hWnd, 32), SB_CTL, 0, 100, FALSE);
  cb_text = "blu";  // a prefix selects
  lb_text = "bbb";
  ASSERT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, 13), 1u);
  // "blu" has won over index 1: the selected item is the third one, "blue".
  EXPECT_EQ(dlg.SendDlgItemMessage(30, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(dlg.SendDlgItemMessage(31, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetScrollPos(::GetDlgItem(dlg.m_hWnd, 32), SB_CTL), 30);
  // The user's changes come back.
  CheckDlgButton(dlg.m_hWnd, 13, BST_UNCHECKED);
  dlg.SendDlgItemMessage(30, CB_SETCURSEL, 1, 0);
  dlg.SendDlgItemMessage(31, LB_SETCURSEL, 1, 0);
  SetScrollPos(::GetDlgItem(dlg.m_hWnd, 32), SB_CTL, 75, FALSE);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(check, 0);
  EXPECT_EQ(cb, 1);
  EXPECT_EQ(lb, 1);
  EXPECT_EQ(pos, 75);
  // Saving replaces the prefix with the full text of the item now selected.
  EXPECT_STREQ(cb_text, "green");
  EXPECT_STREQ(lb_text, "bb");
  EXPECT_STREQ(lb_exact, "bb");
  dlg.DestroyWindow();
}

TEST_F(DialogTest, RadioCountsOnlyRadioButtonsUpToTheNextGroup) {
  ExchangeDialog dlg;
  int choice = 1;
  dlg.exchange = [&](CDataExchange* dx) { DDX_Radio(dx, 20, choice); };
  ASSERT_TRUE(dlg.Create(500u));
  // Index 1 is "B" (22): the label between them is not counted.
  EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, 20), 0u);
  // The members of the group are 20, 22 and 23, so the indices 0, 1 and 2 stand for these.
  EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, 22), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, 23), 0u);
  // Left checked for the rest of the test. If the exchange ran past the end of its group it would
  // clear this button or count it.
  CheckDlgButton(dlg.m_hWnd, 24, BST_CHECKED);  // the next group's
  choice = 2;
  ASSERT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, 23), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dlg.m_hWnd, 24), 1u);  // untouched
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(choice, 2);
  // Now no button of the first group is checked, while 24 in the next one still is.
  CheckDlgButton(dlg.m_hWnd, 23, BST_UNCHECKED);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(choice, -1);  // none of the group checked
  dlg.DestroyWindow();
}

// Counts the draw requests that reach the object; nothing is drawn.
class OwnerButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
  int draws = 0;
};

TEST_F(DialogTest, ControlSubclassesOnceAndFailsOnAMissingControl) {
  ExchangeDialog dlg;
  OwnerButton button;
  CWnd taken;
  bool missing_threw = false;
  dlg.exchange = [&](CDataExchange* dx) {
    // Runs on loading and again on saving. The second time the button already has its window, and
    // the exchange must leave it as it is.
    DDX_Control(dx, 40, button);
    // The missing control is tried only on saving, so creating the dialog is not disturbed.
    if (!dx->m_bSaveAndValidate) return;
    // Caught inside the exchange, so UpdateData knows nothing of the failure and still succeeds.
    // The exception is held by pointer, and whoever catches it must release it with Delete.
    try {
      DDX_Control(dx, 99, taken);
    } catch (CNotSupportedException* e) {
      missing_threw = true;
      e->Delete();
    }
  };
  ASSERT_TRUE(dlg.Create(500u));
  HWND h = button.m_hWnd;
  ASSERT_EQ(h, ::GetDlgItem(dlg.m_hWnd, 40));
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(button.m_hWnd, h);
  EXPECT_TRUE(missing_threw);
  // A request as a button sends it to its parent. The DC may be null because this DrawItem does
  // not touch it.
  DRAWITEMSTRUCT draw{ODT_BUTTON, 40, 0, ODA_DRAWENTIRE, 0, h, nullptr, {0, 0, 1, 1}, 0};
  // Sent to the dialog, not to the button: the dialog has to pass it on to the object attached to
  // the control.
  dlg.SendMessage(WM_DRAWITEM, 40, reinterpret_cast<LPARAM>(&draw));
  EXPECT_EQ(button.draws, 1);
  dlg.DestroyWindow();
  // The control's window goes with the dialog, and its object is detached and left without a
  // handle.
  EXPECT_EQ(button.m_hWnd, nullptr);
}

// A modal dialog from its template, driven by messages: typing, a refused
// value, the text selected for retyping, OK.
TEST_F(DialogTest, ModalDialogWithExchangeDrivenByMessages) {
  ExchangeDialog dlg;
  int count = 5;
  CString name = "first";
  dlg.exchange = [&](CDataExchange* dx) {
    DDX_Text(dx, 12, name);
    DDX_Text(dx, 10, count);
    DDV_MinMaxInt(dx, count, 1, 50);
  };
  int step = 0;
  std::vector<std::string> seen;
  // Posts the characters to the window that has the focus now; they are handled later, once the
  // driver has returned. The cast keeps characters above 127 from becoming negative.
  auto type = [](const std::string& text) {
    for (char c : text) PostMessage(GetFocus(), WM_CHAR, static_cast<unsigned char>(c), 0);
  };
  // Called again and again while the dialog runs, one step each time. What one step posts has been
  // handled when the next begins, so each step can check the effect of the one before.
  qv::win::SetDialogDriver([&](HWND d) {
    switch (step++) {
      case 0:
        // The window belongs to the test's own object and not to a temporary one.
        EXPECT_EQ(CWnd::FromHandlePermanent(d), &dlg);
        seen.push_back(Text(dlg, 10));
        ::SetFocus(::GetDlgItem(d, 10));
        // Selects the whole "5", so the typed 77 replaces it and is not added to it.
        SendMessage(GetFocus(), EM_SETSEL, 0, -1);
        type("77");
        break;
      // OK saves the fields. 77 is above the limit of 50, so the dialog refuses it and stays open.
      case 1: PostMessage(d, WM_COMMAND, IDOK, 0); break;
      case 2:
        // Refused: the prompt shown, the field focused with its text selected.
        EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 10);
        type("9");  // replaces the selection
        break;
      case 3:
        seen.push_back(Text(dlg, 10));
        // Return presses the default button, which is OK. 9 lies between 1 and 50, so this time
        // the dialog closes.
        qv::win::PressKey(VK_RETURN);
        qv::win::ReleaseKey(VK_RETURN);
        break;
      // Ends a dialog that did not close as planned, so the test fails instead of running on.
      default: ADD_FAILURE() << "still running"; ::EndDialog(d, -5);
    }
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // "9" rather than "779" shows that the refused text had been selected and was replaced by
  // typing.
  EXPECT_EQ(seen, (std::vector<std::string>{"5", "9"}));
  EXPECT_EQ(count, 9);
  EXPECT_STREQ(name, "first");
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  // One prompt in all: the second OK passed without another.
  ASSERT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);
  EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes()[0].text, Prompt(AFX_IDP_PARSE_INT_RANGE, "1", "50"));
}

TEST_F(DialogTest, ModalWithoutDriverIsCancelledAndAMissingTemplateFails) {
  ExchangeDialog dlg;
  int n = 0;
  dlg.exchange = [&](CDataExchange* dx) { DDX_Text(dx, 10, n); ++n; };
  // The fixture took the driver away, so nothing can answer the dialog. It is cancelled instead of
  // waiting for ever.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(n, 1);  // loaded once, never saved
  CDialog none(777u);
  // There is no template 777. DoModal reports that with -1, which no button gives, and Create with
  // FALSE.
  EXPECT_EQ(none.DoModal(), -1);
  EXPECT_FALSE(none.Create(777u));
}

}  // namespace

namespace {

// GotoDlgCtrl moves the focus through the dialog manager; CenterWindow
// centres a dialog on its owner and a child on its parent.
TEST_F(DialogTest, GotoDlgCtrlAndCenterWindow) {
  // Placed away from the screen's corner with its centre at (400, 250), so a dialog left where it
  // was would not pass as centred by chance.
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 600, 400, nullptr,
                             nullptr));
  ExchangeDialog d;
  ASSERT_TRUE(d.Create(500u, &owner));
  d.ShowWindow(SW_SHOW);
  d.SetDlgItemText(11, "abc");
  // The control has no C++ object of its own, so this is a temporary one; TearDown clears the map
  // that holds it.
  CWnd* edit = d.GetDlgItem(11);
  d.GotoDlgCtrl(edit);
  EXPECT_EQ(::GetFocus(), edit->m_hWnd);
  // The move must also work away from an edit, here to the button with ID 2.
  d.GotoDlgCtrl(d.GetDlgItem(2));
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(d.m_hWnd, 2));

  d.CenterWindow();
  RECT o{}, w{};
  owner.GetWindowRect(&o);
  d.GetWindowRect(&w);
  // Halving odd sums and sizes loses up to half a pixel on each side, so a difference of 1 is
  // allowed.
  EXPECT_LE(std::abs((o.left + o.right) / 2 - (w.left + w.right) / 2), 1);
  EXPECT_LE(std::abs((o.top + o.bottom) / 2 - (w.top + w.bottom) / 2), 1);
  CWnd* button = d.GetDlgItem(40);
  // A child is centred in the client area of its parent, not on the screen or the owner.
  button->CenterWindow();
  RECT client{}, b{};
  d.GetClientRect(&client);
  button->GetWindowRect(&b);
  POINT centre{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  // GetWindowRect answers screen coordinates, so the centre is converted to the dialog's client
  // area. That area starts at 0, 0, so half its right and bottom edge is its centre.
  ScreenToClient(d.m_hWnd, &centre);
  EXPECT_LE(std::abs(centre.x - client.right / 2), 1);
  EXPECT_LE(std::abs(centre.y - client.bottom / 2), 1);
  // The dialog goes before its owner, as destroying an owner also destroys the windows it owns.
  d.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace
