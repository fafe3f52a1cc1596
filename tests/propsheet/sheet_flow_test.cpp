// The graphic property sheet's flow: a modeless sheet staying open after
// OK, stock pages added once each in the order first needed, a sheet whose
// preview parts cannot be made not shown, page controls enabled and
// disabled around the page buttons, and a framework exception leaving a
// preview refresh dropped by the class library.
#include <string>
#include <vector>

#include "mfc/exceptions.h"
#include "sheet_fixture.h"
#include "stock_pages.h"

namespace {

using sheettest::ExchangePage;
using sheettest::SheetTest;
using sheettest::WindowSheetTest;

// A page that edits "Info" through edit 10, as a kind's page would.
class InfoPage : public ExchangePage {
 public:
  using ExchangePage::ExchangePage;
  CString info;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDP_Text(dx, 10, info, "Info");
    DDX_Text(dx, 10, info);
    DDP_PostProcessing(dx);
  }
};

TEST_F(WindowSheetTest, AModelessSheetStaysOpenAfterOKHavingSavedTheActivePage) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  SetInfo(a, "old");
  SetInfo(b, "old");
  auto* info = new InfoPage(29900);
  CGraphicPropertySheet own(2000, nullptr, 0, GraphicSheetContext{app, drawing, container, 0});
  own.SheetAddPage(info);
  ASSERT_TRUE(own.Create());
  ASSERT_TRUE(info->m_hWnd);
  char text[32] = {};
  GetDlgItemText(info->m_hWnd, 10, text, sizeof text);
  EXPECT_STREQ(text, "old");
  SetDlgItemText(info->m_hWnd, 10, "new");
  Notify(info, 10, EN_CHANGE);  // as typing tells the page
  // OK through the page's own button.
  SendMessage(info->m_hWnd, WM_COMMAND, 500, reinterpret_cast<LPARAM>(GetDlgItem(info->m_hWnd, 500)));
  EXPECT_TRUE(IsWindow(own.m_hWnd));
  EXPECT_EQ(Info(a), "new");
  EXPECT_EQ(Info(b), "new");
  EXPECT_EQ(GraphicGetLastPropPage(a), 29900);
  // The sheet's own OK (id 1) keeps it open too.
  own.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(IsWindow(own.m_hWnd));
  own.DestroyWindow();
}

// Stock pages of the tests: each remembers its template id.
template <UINT kTemplate>
CGraphicPropertyPage* MakeStockPage() {
  return new ExchangePage(kTemplate);
}

class StockPagesTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    old_[0] = attrsheet::ReplaceStockPageMaker(29001, &MakeStockPage<29001>);
    old_[1] = attrsheet::ReplaceStockPageMaker(29002, &MakeStockPage<29002>);
    old_[2] = attrsheet::ReplaceStockPageMaker(29003, &MakeStockPage<29003>);
  }
  void TearDown() override {
    attrsheet::ReplaceStockPageMaker(29001, old_[0]);
    attrsheet::ReplaceStockPageMaker(29002, old_[1]);
    attrsheet::ReplaceStockPageMaker(29003, old_[2]);
    SheetTest::TearDown();
  }
  std::vector<UINT> Templates() const {
    std::vector<UINT> out;
    for (int i = 0; i < sheet->GetPageCount(); ++i)
      out.push_back(sheet->GetPage(i)->m_nIDTemplate);
    return out;
  }
  attrsheet::StockPageMaker old_[3] = {};
};

TEST_F(StockPagesTest, PagesAreAddedOnceEachInTheOrderFirstNeeded) {
  // The fixture's exchange page (29900) comes first; a text needs the Pen,
  // Brush and Text pages, a line the first two.
  GraphicRecord* text = GraphicNewEx(app, 0, GRAPHIC_KIND_TEXT, nullptr, 1);
  GraphicRecord* line = Add();
  GraphicRecord* arc = GraphicNewEx(app, 0, GRAPHIC_KIND_ARC, nullptr, 1);
  GraphicAdd(container, arc);
  GraphicAdd(container, text);
  CGraphicPropertyPage* got = AddGraphicPropertyPage(app, line, sheet.get());
  EXPECT_EQ(Templates(), (std::vector<UINT>{29900, 29001, 29002}));
  EXPECT_EQ(got, sheet->FindPage(29002));  // the last page handled
  got = AddGraphicPropertyPage(app, arc, sheet.get());
  EXPECT_EQ(got, sheet->FindPage(29002));  // found, not added
  EXPECT_EQ(Templates(), (std::vector<UINT>{29900, 29001, 29002}));
  got = AddGraphicPropertyPage(app, text, sheet.get());
  EXPECT_EQ(got, sheet->FindPage(29003));
  got = AddGraphicPropertyPage(app, line, sheet.get());
  EXPECT_EQ(got, sheet->FindPage(29002));
  EXPECT_EQ(Templates(), (std::vector<UINT>{29900, 29001, 29002, 29003}));
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    EXPECT_EQ(static_cast<CNORVPropertyPage*>(sheet->GetPage(i))->m_pOwnerSheet, sheet.get()) << i;
  // An empty row adds nothing.
  attrsheet::ReplaceStockPageMaker(29003, nullptr);
  CGraphicPropertySheet other(2000, nullptr, 0, GraphicSheetContext{app, drawing, container, 0});
  got = AddGraphicPropertyPage(app, text, &other);
  EXPECT_EQ(got, other.FindPage(29002));
  EXPECT_EQ(other.GetPageCount(), 2);
  EXPECT_EQ(attrsheet::ReplaceStockPageMaker(12345, nullptr), nullptr);
}

// Every engine allocation the sheet makes fails in turn: the sheet then
// either works as usual or, when its preview container could not be made,
// is not shown (-1) and opens no page; no engine block outlives the sheet.
TEST_F(WindowSheetTest, WithoutItsPreviewContainerTheSheetIsNotShown) {
  int refused = 0, shown = 0;
  for (int n = 1; n <= 12; ++n) {
    const int64_t live = MODLXTestLiveBlocks();
    {
      auto* info = new InfoPage(29900);
      CGraphicPropertySheet own(2000, nullptr, 0, GraphicSheetContext{app, drawing, container, 0});
      own.SheetAddPage(info);
      bool ran = false;
      qv::win::SetDialogDriver([&](HWND d) {
        ran = true;
        EXPECT_NE(own.GetPreviewContainer(), nullptr) << n;
        EXPECT_NE(GetDlgItem(d, 3999), nullptr) << n;
        EndDialog(d, IDCANCEL);
      });
      MODLXTestFailAllocation(n);
      const INT_PTR result = own.DoModal();
      MODLXTestFailAllocation(0);
      if (result == -1) {
        ++refused;
        EXPECT_FALSE(ran) << n;
        EXPECT_EQ(info->m_hWnd, nullptr) << n;
      } else {
        ++shown;
        EXPECT_EQ(result, IDCANCEL) << n;
      }
      qv::win::SetDialogDriver(nullptr);
    }
    EXPECT_EQ(MODLXTestLiveBlocks(), live) << n;
  }
  EXPECT_GE(refused, 1);
  EXPECT_GE(shown, 1);
  // Modeless: Create answers FALSE and leaves no window.
  refused = 0;
  for (int n = 1; n <= 12; ++n) {
    auto* info = new InfoPage(29900);
    CGraphicPropertySheet own(2000, nullptr, 0, GraphicSheetContext{app, drawing, container, 0});
    own.SheetAddPage(info);
    MODLXTestFailAllocation(n);
    const BOOL made = own.Create();
    MODLXTestFailAllocation(0);
    if (made) {
      own.DestroyWindow();
      continue;
    }
    ++refused;
    EXPECT_EQ(own.m_hWnd, nullptr) << n;
    EXPECT_EQ(info->m_hWnd, nullptr) << n;
  }
  EXPECT_GE(refused, 1);
}

TEST_F(WindowSheetTest, EnablePageControlsLeavesThePageButtons) {
  qv::win::SetDialogDriver([&](HWND d) {
    // A control inside a child window of the page follows too.
    HWND holder = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 60, 150, 40, page->m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(50)), nullptr, nullptr);
    HWND inner = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 12, holder,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(51)), nullptr, nullptr);
    for (BOOL enable : {FALSE, TRUE}) {
      page->EnablePageControls(enable);
      for (int id : {10, 11, 12, 20, 30, 31, 50})
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page->m_hWnd, id)) != 0, enable != 0) << id;
      EXPECT_EQ(IsWindowEnabled(inner) != 0, enable != 0);
      for (int id : {500, 501, 502}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page->m_hWnd, id))) << id;
    }
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
}

// A page whose preview refresh checks a range with the report flag set,
// outside UpdateData: the failed check's exception leaves the handler.
class RangePage : public ExchangePage {
 public:
  using ExchangePage::ExchangePage;
  int refreshed = 0;
  GraphicRecord* CreatePreviewGraphic() override { return GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 1); }
  void SetPreviewProperties(BOOL all) override {
    if (all) return;
    ++refreshed;
    int value = 0;
    CDataExchange dx(this, TRUE);
    DDX_Text(&dx, 10, value);
    DDV_MinMaxInt(&dx, value, 0, 10);
    SetPropText("PenWidth", value * 0.1, 1);
  }
  AppRecord* app = nullptr;
};

TEST_F(WindowSheetTest, AnExceptionLeavingAPreviewRefreshIsDropped) {
  auto* ranged = new RangePage(29900);
  ranged->app = app;
  CGraphicPropertySheet own(2000, nullptr, 0, GraphicSheetContext{app, drawing, container, 0});
  own.SheetAddPage(ranged);
  qv::win::SetDialogDriver([&](HWND d) {
    SetDlgItemText(ranged->m_hWnd, 10, "99");  // EN_CHANGE: the refresh's check fails and throws
    EXPECT_EQ(ranged->refreshed, 1);
    EXPECT_EQ(qv::mfc::RecordedAfxMessageBoxes().size(), 1u);  // the range prompt was shown
    SetDlgItemText(ranged->m_hWnd, 10, "5");  // the sheet goes on working
    EXPECT_EQ(ranged->refreshed, 2);
    double width = 0;
    GraphicGetPropertyEx(ranged->m_pPreviewGraphic, PROPERTY_PEN_WIDTH, 0, VT_R8, &width);
    EXPECT_DOUBLE_EQ(width, 0.5);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(own.DoModal(), IDCANCEL);
}

// The pages are widened into the preview column; the preview lies above
// them, so that it is seen and the pointer finds it there.
TEST_F(WindowSheetTest, ThePreviewLiesAboveTheWidenedPages) {
  sheet->SheetAddPage(new ExchangePage(29901));
  qv::win::SetDialogDriver([&](HWND d) {
    HWND preview = GetDlgItem(d, 3999);
    ASSERT_NE(preview, nullptr);
    RECT r{};
    GetWindowRect(preview, &r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    RECT pg{};
    GetWindowRect(page->m_hWnd, &pg);
    EXPECT_TRUE(PtInRect(&pg, at));  // the page reaches under it
    EXPECT_EQ(WindowFromPoint(at), preview);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
}

}  // namespace
