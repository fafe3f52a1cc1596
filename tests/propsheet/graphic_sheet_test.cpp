// The base sheet and page and the graphic property sheet in a window: page
// lookup, change detection by control class and code, the preview column
// layout with the page buttons, saving on leaving a page and on OK.
#include <string>

#include "mfc/afxmsg.h"
#include "propsheet/auto_page.h"
#include "sheet_fixture.h"
#include "win/controls.h"
#include "win/ui.h"

namespace {

using sheettest::ExchangePage;
using sheettest::SheetTest;

class WindowSheetTest : public SheetTest {
 protected:
  void SetUp() override {
    PropPageInit();
    SheetTest::SetUp();
    old_driver_ = qv::win::SetDialogDriver(nullptr);
    qv::mfc::ClearRecordedAfxMessageBoxes();
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_driver_);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    SheetTest::TearDown();
  }
  static void Notify(CWnd* page, int id, int code) {
    HWND control = GetDlgItem(page->m_hWnd, id);
    SendMessage(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
  }
  qv::win::DialogDriver old_driver_;
};

TEST_F(SheetTest, FindPageByIntegerTemplateOnly) {
  CNORVPropertySheet empty(2000);
  EXPECT_EQ(empty.FindPage(29900), nullptr);
  auto* named = new ExchangePage(29950);
  named->m_lpszTemplateName = "PAGE29950";
  auto* twin = new ExchangePage;
  EXPECT_EQ(twin->m_pOwnerSheet, nullptr);
  sheet->SheetAddPage(named);
  sheet->SheetAddPage(twin);
  EXPECT_EQ(twin->m_pOwnerSheet, sheet.get());
  EXPECT_EQ(sheet->FindPage(29900), page);  // the one added first
  EXPECT_EQ(sheet->FindPage(29950), nullptr);
  EXPECT_EQ(page->GetControlStatus(10), 0);  // never activated
}

TEST_F(WindowSheetTest, ChangesAreDetectedByClassAndCode) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  SetInfo(a, "one");
  SetInfo(b, "two");
  CString info;
  int radio = 0;
  page->exchange = [&](CDataExchange* dx) {
    DDP_Text(dx, 10, info, "Info");
    DDX_Text(dx, 10, info);
    DDP_PostProcessing(dx);
  };
  page->IgnoreApply(30);
  auto* second = new ExchangePage(29901);
  sheet->SheetAddPage(second);
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    switch (step++) {
      case 0: {
        EXPECT_TRUE(sheet->m_bLayoutDone);
        EXPECT_FALSE(page->m_bInitialising);
        EXPECT_EQ(page->GetControlStatus(10), 0);
        EXPECT_EQ(page->GetControlStatus(4711), 1);  // not on the page
        Notify(page, 11, EN_KILLFOCUS);  // unchanged: no commit
        EXPECT_FALSE(page->CPropertyPage::IsModified());
        Notify(page, 10, EN_CHANGE);
        EXPECT_EQ(page->GetControlStatus(10), 1);
        EXPECT_TRUE(page->CPropertyPage::IsModified());
        EXPECT_EQ(page->GetControlStatus(11), 0);
        Notify(page, 22, BN_CLICKED);  // a radio group is recorded on its first button
        EXPECT_EQ(page->GetControlStatus(20), 1);
        EXPECT_EQ(page->GetControlStatus(22), 0);
        Notify(page, 30, CBN_SELCHANGE);  // ignored
        EXPECT_EQ(page->GetControlStatus(30), 0);
        Notify(page, 31, LBN_DBLCLK);  // not a change of a plain list box
        EXPECT_EQ(page->GetControlStatus(31), 0);
        Notify(page, 31, LBN_SELCHANGE);
        EXPECT_EQ(page->GetControlStatus(31), 1);
        EXPECT_STREQ(info, "\xFF");
        SetDlgItemText(page->m_hWnd, 10, "typed");
        EXPECT_TRUE(sheet->SetActivePage(1));  // saved on leaving
        PostMessage(d, WM_NULL, 0, 0);
        break;
      }
      case 1:
        EXPECT_EQ(Info(a), "typed");
        EXPECT_EQ(Info(b), "typed");
        SendMessage(second->m_hWnd, WM_COMMAND, 500, reinterpret_cast<LPARAM>(GetDlgItem(second->m_hWnd, 500)));
        break;
      default: ADD_FAILURE() << "still running"; EndDialog(d, -5);
    }
  });
  EXPECT_EQ(sheet->DoModal(), IDOK);
  EXPECT_EQ(step, 2);
  EXPECT_EQ(GraphicGetLastPropPage(a), 29900);
  (void)radio;
}

TEST_F(WindowSheetTest, TheLayoutAddsAPreviewColumnAndPageButtons) {
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    if (step++ != 0) {
      ADD_FAILURE() << "still running";
      EndDialog(d, -5);
      return;
    }
    RECT ok{}, tab{}, pg{};
    GetWindowRect(GetDlgItem(d, IDOK), &ok);
    const int w = ok.right - ok.left, h = ok.bottom - ok.top;
    const int column = std::max(w + 18, 100) + 9;
    GetWindowRect(page->m_hWnd, &pg);
    EXPECT_EQ(pg.right - pg.left, sheet->m_nPageWidth);
    GetWindowRect(GetDlgItem(d, AFX_IDC_TAB_CONTROL), &tab);
    for (int id : {IDOK, IDCANCEL, 9}) {
      HWND button = GetDlgItem(d, id);
      ASSERT_TRUE(button) << id;
      EXPECT_FALSE(IsWindowVisible(button)) << id;
      EXPECT_FALSE(IsWindowEnabled(button)) << id;
      EXPECT_FALSE(GetWindowLong(button, GWL_STYLE) & WS_TABSTOP) << id;
    }
    char text[64] = {};
    GetWindowText(GetDlgItem(d, ID_APPLY_NOW), text, sizeof text);
    EXPECT_EQ(std::string(text).find('&'), std::string::npos);
    GetWindowText(GetDlgItem(page->m_hWnd, 502), text, sizeof text);
    EXPECT_STREQ(text, "&Help");
    for (int b = 0; b < 3; ++b) {
      HWND button = GetDlgItem(page->m_hWnd, 500 + b);
      ASSERT_TRUE(button) << b;
      RECT r{};
      GetWindowRect(button, &r);
      POINT at{r.left, r.top};
      ScreenToClient(page->m_hWnd, &at);
      EXPECT_EQ(at.x, sheet->m_nPageWidth - column + (column - w) / 2) << b;
      EXPECT_EQ(at.y, 20 + b * (h + 10)) << b;
    }
    HWND preview = GetDlgItem(d, 3999);
    ASSERT_TRUE(preview);
    RECT pr{};
    GetWindowRect(preview, &pr);
    EXPECT_EQ(pr.right - pr.left, 100);
    // The sheet's Cancel through the page button.
    SendMessage(page->m_hWnd, WM_COMMAND, 501, reinterpret_cast<LPARAM>(GetDlgItem(page->m_hWnd, 501)));
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
}

TEST_F(WindowSheetTest, CancelActsAsOKOnceCommitted) {
  sheet->m_bCommitted = TRUE;
  qv::win::SetDialogDriver([&](HWND) {
    SendMessage(page->m_hWnd, WM_COMMAND, 501, reinterpret_cast<LPARAM>(GetDlgItem(page->m_hWnd, 501)));
  });
  EXPECT_EQ(sheet->DoModal(), IDOK);
}

TEST(AutoPage, NamesAreRecordedOncePerKindAndIndex) {
  CAutoPage other;
  const struct {
    const char* name;
    int32_t method, index;
    int want;
  } cases[] = {{"Shading", 5, 0, 1}, {"Shading", 5, 0, 0}, {"Shading", 6, 0, 1}, {"Shading", 6, 1, 1},
               {"Axes", 6, 2, 1}};
  for (const auto& c : cases) EXPECT_EQ(other.AddPageName(c.name, nullptr, c.method, c.index), c.want) << c.name;
  ASSERT_EQ(other.m_entries.size(), 2u);
  EXPECT_EQ(other.m_entries.begin()->first, "Axes");  // sorted
  EXPECT_EQ(other.m_entries["Shading"]->index, 1);
  EXPECT_EQ(other.AddPageName(nullptr, nullptr, 1, 1), 0);
}

}  // namespace
