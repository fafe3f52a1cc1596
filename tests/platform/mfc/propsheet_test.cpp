// Property sheets end to end: pages of two libraries (one an extension
// module whose template and caption are found through the resource chain)
// activated, reloaded, validated on leaving, helped, confirmed and
// cancelled by messages in the dialog manager's modal loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comctl/tab.h"
#include "mfc/afxmsg.h"
#include "mfc/propsheet.h"
#include "page_lib.h"
#include "support/sheet_input.h"
#include "win/ui.h"

namespace {

class ExtPage : public CPropertyPage {
 public:
  ExtPage() : CPropertyPage(610, 611) {}
  CString text = "abc";
  std::vector<std::string> events;
  int applied = 0;
  BOOL OnSetActive() override {
    events.push_back(m_bFirstSetActive ? "first" : "again");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnApply() override {
    ++applied;
    return CPropertyPage::OnApply();
  }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 20, text);
    DDV_MaxChars(dx, text, 4);
  }
};

class PropertySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PageExtLink();
    old_driver_ = qv::win::SetDialogDriver(nullptr);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    qv::win::ClearRecorded();
    live_ = qv::win::LiveWindowCount();
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_driver_);
    PageExtUnlink();
    qv::mfc::ClearRecordedAfxMessageBoxes();
    qv::win::ClearRecorded();
    CWnd::DeleteTempMap();
    EXPECT_EQ(qv::win::LiveWindowCount(), live_);
  }
  static std::string TabText(HWND sheet, int index) {
    char buffer[64] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendDlgItemMessage(sheet, AFX_IDC_TAB_CONTROL, TCM_GETITEM, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&item));
    return buffer;
  }
  static std::string Text(HWND page, int id) {
    char buffer[64] = {};
    GetDlgItemText(page, id, buffer, sizeof buffer);
    return buffer;
  }
  // A click on the tab of page `index`, as the user gives it.
  static void ClickTab(HWND sheet, int index) { qvtest::ClickSheetTab(sheet, index); }
  static int TabCount(HWND sheet) {
    return static_cast<int>(SendDlgItemMessage(sheet, AFX_IDC_TAB_CONTROL, TCM_GETITEMCOUNT, 0, 0));
  }
  qv::win::DialogDriver old_driver_;
  size_t live_ = 0;
};

TEST_F(PropertySheetTest, PagesOfTwoLibrariesSwitchedValidatedAndConfirmed) {
  int value = 3;
  CPropertyPage* lib = PageLibMake(&value);
  ExtPage ext;
  CPropertySheet sheet("Settings");
  sheet.AddPage(lib);
  sheet.AddPage(&ext);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  EXPECT_EQ(sheet.GetPage(1), &ext);
  EXPECT_STREQ(lib->GetCaption(), "Library page");
  EXPECT_STREQ(ext.GetCaption(), "Extension caption");
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    switch (step++) {
      case 0:
        EXPECT_EQ(TabText(d, 0), "Library page");
        EXPECT_EQ(TabText(d, 1), "Extension caption");
        for (int id : {AFX_IDC_TAB_CONTROL, IDOK, IDCANCEL, ID_APPLY_NOW, 9}) EXPECT_TRUE(GetDlgItem(d, id)) << id;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, ID_APPLY_NOW)));
        EXPECT_EQ(sheet.GetActivePage(), lib);
        EXPECT_EQ(ext.m_hWnd, nullptr);  // not made before its first activation
        EXPECT_EQ(Text(lib->m_hWnd, 10), "3");
        SetDlgItemText(lib->m_hWnd, 10, "5");
        EXPECT_TRUE(sheet.SetActivePage(1));
        PostMessage(d, WM_NULL, 0, 0);  // the loop goes on while the driver posts
        break;
      case 1:
        EXPECT_EQ(value, 5);  // saved on leaving
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        ASSERT_TRUE(ext.m_hWnd);
        EXPECT_EQ(Text(ext.m_hWnd, 20), "abc");
        EXPECT_FALSE(IsWindowVisible(lib->m_hWnd));
        SetDlgItemText(ext.m_hWnd, 20, "toolong");
        EXPECT_FALSE(sheet.SetActivePage(0));  // validation keeps the page
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);
        SetDlgItemText(ext.m_hWnd, 20, "ok");
        value = 7;
        EXPECT_TRUE(sheet.SetActivePage(lib));
        PostMessage(d, WM_NULL, 0, 0);
        break;
      case 2:
        EXPECT_EQ(Text(lib->m_hWnd, 10), "7");  // reloaded on activation
        EXPECT_EQ(lib->m_nCreated, 1);
        EXPECT_STREQ(ext.text, "ok");
        EXPECT_TRUE(sheet.SetActivePage(1));
        PostMessage(d, PSM_PRESSBUTTON, PSBTN_HELP, 0);
        break;
      case 3:
        EXPECT_EQ(qv::win::RecordedWinHelp().size(), 1u);
        lib->SetModified();
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, ID_APPLY_NOW)));
        PostMessage(d, PSM_PRESSBUTTON, PSBTN_OK, 0);
        break;
      default: ADD_FAILURE() << "still running"; EndDialog(d, -5);
    }
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(step, 4);
  EXPECT_EQ(ext.events, (std::vector<std::string>{"first", "again"}));
  EXPECT_STREQ(ext.text, "ok");
  EXPECT_EQ(value, 7);
  EXPECT_EQ(ext.m_hWnd, nullptr);

  // Again, cancelled: the windows are made anew, nothing is saved.
  step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    if (step++ == 0) {
      SetDlgItemText(lib->m_hWnd, 10, "9");
      PostMessage(d, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    } else {
      ADD_FAILURE() << "still running";
      EndDialog(d, -5);
    }
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(lib->m_nCreated, 2);
  EXPECT_EQ(value, 7);
  PageLibFree(lib);
}

TEST_F(PropertySheetTest, TabClicksApplyAndAPageAddedWhileOpen) {
  int value = 2;
  CPropertyPage* lib = PageLibMake(&value);
  ExtPage ext, late;
  CPropertySheet sheet("Clicks");
  sheet.AddPage(lib);
  sheet.AddPage(&ext);
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    switch (step++) {
      case 0:
        SetDlgItemText(lib->m_hWnd, 10, "4");
        ClickTab(d, 1);
        break;
      case 1:
        EXPECT_EQ(sheet.GetActiveIndex(), 1);  // the click switched the page
        EXPECT_EQ(value, 4);                   // after saving the one left
        EXPECT_EQ(SendDlgItemMessage(d, AFX_IDC_TAB_CONTROL, TCM_GETCURSEL, 0, 0), 1);
        ASSERT_TRUE(ext.m_hWnd);
        EXPECT_TRUE(IsWindowVisible(ext.m_hWnd));
        SetDlgItemText(ext.m_hWnd, 20, "toolong");
        ClickTab(d, 0);
        break;
      case 2:
        EXPECT_EQ(sheet.GetActiveIndex(), 1);  // refused by the validation
        EXPECT_EQ(SendDlgItemMessage(d, AFX_IDC_TAB_CONTROL, TCM_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);
        SetDlgItemText(ext.m_hWnd, 20, "fine");
        ext.SetModified();
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, ID_APPLY_NOW)));
        PostMessage(d, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
        break;
      case 3:
        EXPECT_EQ(ext.applied, 1);
        EXPECT_STREQ(ext.text, "fine");  // saved before applying
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, ID_APPLY_NOW)));
        EXPECT_TRUE(IsWindow(d));  // Apply keeps the sheet open
        sheet.AddPage(&late);
        EXPECT_EQ(sheet.GetPageCount(), 3);
        EXPECT_EQ(TabCount(d), 3);
        EXPECT_EQ(TabText(d, 2), "Extension caption");
        EXPECT_EQ(late.m_hWnd, nullptr);
        ClickTab(d, 2);
        break;
      case 4:
        EXPECT_EQ(sheet.GetActivePage(), &late);
        ASSERT_TRUE(late.m_hWnd);
        EXPECT_FALSE(IsWindowVisible(ext.m_hWnd));
        PostMessage(d, PSM_PRESSBUTTON, PSBTN_OK, 0);
        break;
      default: ADD_FAILURE() << "still running"; EndDialog(d, -5);
    }
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(step, 5);
  EXPECT_EQ(ext.applied, 1);  // OK applies nothing that was not changed again
  PageLibFree(lib);
}

TEST_F(PropertySheetTest, ModelessSheetStartsOnTheChosenPage) {
  int value = 1;
  CPropertyPage* lib = PageLibMake(&value);
  ExtPage ext;
  CPropertySheet sheet("Modeless", nullptr, 1);
  sheet.AddPage(lib);
  sheet.AddPage(&ext);
  ASSERT_TRUE(sheet.Create());
  EXPECT_TRUE(sheet.m_bModeless);
  EXPECT_EQ(sheet.GetActivePage(), &ext);
  EXPECT_EQ(lib->m_hWnd, nullptr);
  sheet.SendMessage(PSM_PRESSBUTTON, PSBTN_CANCEL);
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  PageLibFree(lib);
}

// A page lies above the tab control it sits in: a user's click on one of
// its controls reaches that control (not the tab control beneath), and
// the page still comes right after the tab control's place in the order
// of the sheet's other children.  A page template's caption gives the
// page no caption bar.
TEST_F(PropertySheetTest, ClicksOnAPageReachItsControlsNotTheTabControl) {
  ExtPage ext;
  CPropertyPage second(610);
  CPropertySheet sheet("Pointer");
  sheet.AddPage(&ext);
  sheet.AddPage(&second);
  ASSERT_TRUE(sheet.Create());
  HWND d = sheet.m_hWnd;
  HWND tab = GetDlgItem(d, AFX_IDC_TAB_CONTROL);
  for (int index : {0, 1}) {
    ASSERT_TRUE(sheet.SetActivePage(index));
    HWND page = sheet.GetActivePage()->m_hWnd;
    HWND edit = GetDlgItem(page, 20);
    ASSERT_NE(edit, nullptr);
    RECT r{};
    GetWindowRect(edit, &r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(qv::win::MouseInput(WM_LBUTTONDOWN, at), edit) << index;
    qv::win::MouseInput(WM_LBUTTONUP, at);
    for (MSG m; PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessage(&m);
    EXPECT_EQ(GetFocus(), edit) << index;
    EXPECT_EQ(GetWindow(page, GW_HWNDNEXT), tab) << index;
    // The template's caption is not the page's: its client area is the whole page.
    EXPECT_FALSE(GetWindowLong(page, GWL_STYLE) & WS_CAPTION) << index;
    RECT client{}, outer{};
    GetClientRect(page, &client);
    GetWindowRect(page, &outer);
    EXPECT_EQ(client.right, outer.right - outer.left) << index;
    EXPECT_EQ(client.bottom, outer.bottom - outer.top) << index;
  }
  sheet.SendMessage(PSM_PRESSBUTTON, PSBTN_CANCEL);
  EXPECT_EQ(sheet.m_hWnd, nullptr);
}

}  // namespace
