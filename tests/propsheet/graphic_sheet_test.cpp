// The base sheet and page and the graphic property sheet in a window: page
// lookup, change detection by control class and code, the preview column
// layout with the page buttons, saving on leaving a page and on OK.
#include <algorithm>
#include <string>
#include <vector>

#include "gdi/headless.h"
#include "mfc/afxmsg.h"
#include "modlx/records.h"
#include "mfc/cmdui.h"
#include "propsheet/pickers.h"
#include "propsheet/auto_page.h"
#include "sheet_fixture.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/ui.h"

namespace {

using sheettest::ExchangePage;
using sheettest::SheetTest;

using sheettest::WindowSheetTest;

// FindPage compares integer templates. A page whose template is a string is skipped, and where two
// pages could match, the earlier one is returned.
TEST_F(SheetTest, FindPageByIntegerTemplateOnly) {
  CNORVPropertySheet empty(2000);
  EXPECT_EQ(empty.FindPage(29900), nullptr);
  // The page is built from 29950, then its template name is replaced by a string. The search for
  // 29950 below must therefore miss it, although it was built from that number.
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

// The driver runs twice. The first round sends notifications and leaves the page, which saves it;
// the posted WM_NULL gives the modal loop a message to come round on, and the second round checks
// the graphics and presses the page's OK.
TEST_F(WindowSheetTest, ChangesAreDetectedByClassAndCode) {
  GraphicRecord* a = Add();
  GraphicRecord* b = Add();
  SetInfo(a, "one");
  SetInfo(b, "two");
  CString info;
  int radio = 0;
  // As with MFC's DDP_ functions, the DDP_ call stands before the DDX_ call for the same control,
  // and DDP_PostProcessing ends the exchange. The lambda holds info by reference, so info has to
  // outlive DoModal.
  page->exchange = [&](CDataExchange* dx) {
    DDP_Text(dx, 10, info, "Info");
    DDX_Text(dx, 10, info);
    DDP_PostProcessing(dx);
  };
  // Set before the sheet runs, so that the CBN_SELCHANGE sent from control 30 later leaves its
  // status at 0.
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
        // The qualified call bypasses virtual dispatch and reads the base page's own modified
        // flag.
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
        // The graphics hold "one" and "two". Texts that disagree load as the single character
        // 0xFF, not as either value.
        EXPECT_STREQ(info, "\xFF");
        // Control 10 already has status 1 from the EN_CHANGE above, so the text put in here is
        // written when SetActivePage leaves the page.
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
      // A third round means that OK did not close the sheet. Ending with -5, which the IDOK check
      // rejects, makes that a failure and not an endless modal loop.
      default: ADD_FAILURE() << "still running"; EndDialog(d, -5);
    }
  });
  EXPECT_EQ(sheet->DoModal(), IDOK);
  EXPECT_EQ(step, 2);
  // OK was pressed on page 29901, but the graphic remembers 29900, the page whose edit was
  // written.
  EXPECT_EQ(GraphicGetLastPropPage(a), 29900);
  (void)radio;
}

// The preview column lies inside the widened page: the page buttons are placed from its right
// edge, while the preview window itself is a child of the sheet.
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
    // For an OK button 75 wide the column is max(93, 100) + 9 = 109, and the page buttons start
    // 109 - 17 = 92 left of the page's right edge. At 100 wide the button decides: 118 + 9 = 127.
    const int column = std::max(w + 18, 100) + 9;
    GetWindowRect(page->m_hWnd, &pg);
    EXPECT_EQ(pg.right - pg.left, sheet->m_nPageWidth);
    GetWindowRect(GetDlgItem(d, AFX_IDC_TAB_CONTROL), &tab);
    // The sheet's own buttons still exist but are out of use. Hiding alone would not be enough,
    // since a hidden button that is still enabled can answer its mnemonic.
    for (int id : {IDOK, IDCANCEL, 9}) {
      HWND button = GetDlgItem(d, id);
      ASSERT_TRUE(button) << id;
      EXPECT_FALSE(IsWindowVisible(button)) << id;
      EXPECT_FALSE(IsWindowEnabled(button)) << id;
      EXPECT_FALSE(GetWindowLong(button, GWL_STYLE) & WS_TABSTOP) << id;
    }
    char text[64] = {};
    // The Apply button's text carries no '&', so it claims no mnemonic, whereas the page's Help
    // button keeps its own.
    GetWindowText(GetDlgItem(d, ID_APPLY_NOW), text, sizeof text);
    EXPECT_EQ(std::string(text).find('&'), std::string::npos);
    GetWindowText(GetDlgItem(page->m_hWnd, 502), text, sizeof text);
    EXPECT_STREQ(text, "&Help");
    for (int b = 0; b < 3; ++b) {
      HWND button = GetDlgItem(page->m_hWnd, 500 + b);
      ASSERT_TRUE(button) << b;
      RECT r{};
      GetWindowRect(button, &r);
      // GetWindowRect answers in screen coordinates; the expected positions are relative to the
      // page's client area.
      POINT at{r.left, r.top};
      ScreenToClient(page->m_hWnd, &at);
      EXPECT_EQ(at.x, sheet->m_nPageWidth - column + (column - w) / 2) << b;
      // With buttons 23 high the three tops are 20, 53 and 86.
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

// The text has 12 characters against a limit of 3, so running the exchange would fail the
// validation. OnKillActive still succeeds because the layout flag is not set.
TEST_F(SheetTest, PagesSkipActivationAndValidationUntilTheLayoutIsDone) {
  CString text = "far too long";
  page->exchange = [&](CDataExchange* dx) { DDV_MaxChars(dx, text, 3); };
  EXPECT_FALSE(sheet->m_bLayoutDone);
  EXPECT_TRUE(page->OnKillActive());
  EXPECT_TRUE(page->OnSetActive());
  EXPECT_EQ(page->GetControlStatus(10), 0);  // no table built
}

TEST_F(WindowSheetTest, ThePageHelpButtonPressesTheSheetsHelp) {
  qv::win::SetDialogDriver([&](HWND d) {
    // Clearing the record first makes the count of one belong to this button press alone.
    qv::win::ClearRecorded();
    SendMessage(page->m_hWnd, WM_COMMAND, 502, reinterpret_cast<LPARAM>(GetDlgItem(page->m_hWnd, 502)));
    EXPECT_EQ(qv::win::RecordedWinHelp().size(), 1u);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
}

// The page's Cancel button gives IDCANCEL in the layout test. With m_bCommitted set before the
// run, the same press ends the sheet with IDOK.
TEST_F(WindowSheetTest, CancelActsAsOKOnceCommitted) {
  sheet->m_bCommitted = TRUE;
  qv::win::SetDialogDriver([&](HWND) {
    SendMessage(page->m_hWnd, WM_COMMAND, 501, reinterpret_cast<LPARAM>(GetDlgItem(page->m_hWnd, 501)));
  });
  EXPECT_EQ(sheet->DoModal(), IDOK);
}

// A page with a sample line: it copies its width onto the preview graphics.
class PreviewPage : public ExchangePage {
 public:
  using ExchangePage::ExchangePage;
  // Has to be set before the sheet is shown, because CreatePreviewGraphic makes its graphic in
  // this app.
  AppRecord* app = nullptr;
  std::vector<int> previews;  // the flag of each SetPreviewProperties
  GraphicRecord* CreatePreviewGraphic() override { return GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 1); }
  // Each call writes a different width, 0.125 on the first and 0.25 on the second. As none is
  // zero, a write that reached the selected graphic would show in its width.
  void SetPreviewProperties(BOOL all) override {
    previews.push_back(all);
    SetPropText("PenWidth", 0.125 * static_cast<double>(previews.size()), 1);
  }
};

TEST_F(WindowSheetTest, EachPageWithASampleGetsOnePreviewGraphic) {
  GraphicRecord* a = Add();
  // The mark is set on the selected graphic beforehand, so that the later check can see the sheet
  // clear it.
  prGraphicSetFlags(a, prGraphicGetFlags(a) | 0x10000);
  // Replace the fixture's page by two preview pages and a plain one.
  auto* first = new PreviewPage(29900);
  auto* second = new PreviewPage(29901);
  first->app = second->app = app;
  CGraphicPropertySheet own(2000, nullptr, 0, GraphicSheetContext{app, drawing, container, 0});
  own.SheetAddPage(first);
  own.SheetAddPage(second);
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    // A failed ASSERT leaves only the lambda, not the test, and the dialog stays open. The next
    // round then ends it with -5, which the final IDCANCEL check rejects.
    if (step++ != 0) {
      EndDialog(d, -5);
      return;
    }
    ASSERT_TRUE(first->m_pPreviewGraphic && second->m_pPreviewGraphic);
    EXPECT_EQ(GraphicGetParent(first->m_pPreviewGraphic), own.GetPreviewContainer());
    EXPECT_TRUE(prGraphicGetFlags(first->m_pPreviewGraphic) & 0x10000);
    // The second sample asked both pages (the first's window existed) for all values.
    EXPECT_EQ(first->previews, (std::vector<int>{1, 1}));
    EXPECT_EQ(second->previews, (std::vector<int>{1}));
    // The walk keeps its position in this variable, which must be 0 at the start. The second
    // argument picks the set: 1 walks the preview graphics, 0 the selected ones.
    uintptr_t at = 0;
    int samples = 0;
    for (GraphicRecord* g = first->GetFirstObject(&at, 1); g; g = first->GetNextObject(&at, 1)) {
      EXPECT_TRUE(prGraphicGetFlags(g) & 0x10000);
      ++samples;
    }
    EXPECT_EQ(samples, 2);
    // Back to 0, since the finished walk over the samples left its own position here.
    at = 0;
    EXPECT_EQ(first->GetFirstObject(&at, 0), a);
    EXPECT_FALSE(prGraphicGetFlags(a) & 0x10000);  // the selection's mark cleared
    EXPECT_EQ(Width(a), 0.0);  // previews never touch the selection
    own.SetActivePage(0);
    Notify(first, 10, EN_CHANGE);  // bit 1: the changed controls reach the preview
    // A flag of 0 asks for the changed controls only, unlike the 1 recorded when the samples were
    // made.
    EXPECT_EQ(first->previews.back(), 0);
    EXPECT_EQ(own.ControlsChanged(2), 1);
    EXPECT_EQ(sheet->ControlsChanged(1), 0);  // no preview graphic on the active page
    own.UpdatePreview(1);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(own.DoModal(), IDCANCEL);
}

// A refused page change must leave both the page and the focus as they were. The driver first
// tries a text that is too long, then one that fits.
TEST_F(WindowSheetTest, FocusStaysOnTheControlOfAFailedValidation) {
  CString text;
  page->exchange = [&](CDataExchange* dx) {
    // DDX_Text must come first: it reads the edit into text, and DDV_MaxChars then measures what
    // was just read.
    DDX_Text(dx, 10, text);
    DDV_MaxChars(dx, text, 3);
  };
  sheet->SheetAddPage(new ExchangePage(29901));
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    switch (step++) {
      case 0: {
        HWND edit = GetDlgItem(page->m_hWnd, 10);
        HWND other = GetDlgItem(page->m_hWnd, 11);
        SetFocus(other);
        SetDlgItemText(page->m_hWnd, 10, "toolong");
        // "toolong" has 7 characters against a limit of 3, so the page refuses to be left and the
        // sheet stays on it.
        EXPECT_FALSE(sheet->SetActivePage(1));
        EXPECT_EQ(GetFocus(), other);  // back where it was, not on the failed edit
        SendMessage(d, WM_COMMAND, IDOK, 0);  // OK refused: the sheet stays open
        SetDlgItemText(page->m_hWnd, 10, "ok");
        SetFocus(edit);
        EXPECT_TRUE(page->OnKillActive());
        PostMessage(d, WM_NULL, 0, 0);
        break;
      }
      case 1:
        EndDialog(d, IDCANCEL);
        break;
      default: EndDialog(d, -5);
    }
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
  // The successful OnKillActive moved "ok" into the variable; cancelling the sheet afterwards does
  // not take that back.
  EXPECT_STREQ(text, "ok");
}

TEST_F(SheetTest, AGraphicWithoutPagesAddsNothing) {
  GraphicRecord* data = Add(GRAPHIC_KIND_DATA);
  const int before = sheet->GetPageCount();
  // A null result means no page was added, and the unchanged page count confirms it. A null sheet
  // gives null as well.
  EXPECT_EQ(AddGraphicPropertyPage(app, data, sheet.get()), nullptr);
  EXPECT_EQ(sheet->GetPageCount(), before);
  EXPECT_EQ(AddGraphicPropertyPage(app, data, nullptr), nullptr);
  CGraphicPropertySheet* made = InitGraphicPropertySheet(nullptr, app, drawing, container, 4);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetGraphicFlags(), 4);
  EXPECT_EQ(made->GetDrawing(), drawing);
  EXPECT_EQ(made->GetContainer(), container);
  // This sheet was never run, and the caller deletes it.
  delete made;
}

class CountingCombo : public CComboControl {
 public:
  // The id given here is the one used for the window in the test below, so that the page's
  // notification for 52 finds this picker.
  CountingCombo() : CComboControl(52) {}
  int resized = 0;
  // Replaces the real sizing with a count, which shows that the page's CBN_DROPDOWN handling
  // reached the picker through the virtual call.
  void ResizeDropDown() override { ++resized; }
};

TEST_F(WindowSheetTest, DropDownsCloseAtEveryDepthAndHelpGoesToTheActivePage) {
  sheet->SheetAddPage(new ExchangePage(29901));
  CountingCombo picker;
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    if (step++ != 0) {
      EndDialog(d, -5);
      return;
    }
    // A combo box inside a child window of the page.
    HWND holder = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 60, 150, 100, page->m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(50)), nullptr, nullptr);
    // The combo box is a grandchild of the page, so closing the lists of the page's direct
    // children alone would leave this one open.
    HWND deep = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 100, 80, holder,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(51)), nullptr, nullptr);
    ASSERT_TRUE(deep);
    SendMessage(deep, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    HWND top = GetDlgItem(page->m_hWnd, 30);
    SendMessage(top, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
    SendMessage(deep, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessage(top, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(deep, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(sheet->SetActivePage(1));
    EXPECT_FALSE(SendMessage(deep, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(SendMessage(top, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(sheet->SetActivePage(0));
    // CBN_DROPDOWN sizes the list of a picker only.
    ASSERT_TRUE(picker.Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 80, 80}, page, 52));
    Notify(page, 52, CBN_DROPDOWN);
    Notify(page, 30, CBN_DROPDOWN);
    EXPECT_EQ(picker.resized, 1);
    picker.DestroyWindow();
    qv::win::ClearRecorded();
    SendMessage(d, WM_COMMAND, ID_HELP, 0);
    EXPECT_EQ(qv::win::RecordedWinHelp().size(), 1u);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
}

TEST_F(WindowSheetTest, TheHelpButtonReadsTheLibraryText) {
  CNORVPropertySheet plain(2000);
  ExchangePage one;
  plain.SheetAddPage(&one);
  qv::win::SetDialogDriver([&](HWND d) {
    char text[64] = {};
    GetWindowText(GetDlgItem(d, 9), text, sizeof text);
    EXPECT_STREQ(text, "&Help");
    GetWindowText(GetDlgItem(d, IDCANCEL), text, sizeof text);
    EXPECT_STREQ(text, "Cancel");
    // The sheet then has to close without its Help button.
    DestroyWindow(GetDlgItem(d, 9));
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(plain.DoModal(), IDCANCEL);
}

// OK confirms every page in page order, then saves the active one.
class OrderPage : public CPropertyPage {
 public:
  // Both pages write to one log, which shows the order of calls across pages. The vector must
  // outlive the pages that point to it.
  OrderPage(UINT id, std::vector<std::string>* log) : CPropertyPage(id), log_(log) {}
  void OnOK() override { log_->push_back("ok " + std::to_string(m_nIDTemplate)); }
  // TRUE lets the sheet go on closing. The base version is not called, so no data exchange takes
  // part in the order being tested.
  BOOL OnKillActive() override {
    log_->push_back("kill " + std::to_string(m_nIDTemplate));
    return TRUE;
  }

 private:
  std::vector<std::string>* log_;
};

TEST_F(WindowSheetTest, WizardOKConfirmsEveryPageThenSavesTheActiveOne) {
  std::vector<std::string> log;
  CWizardSheet wizard("Wizard");
  OrderPage one(29900, &log), two(29901, &log);
  wizard.AddPage(&one);
  wizard.AddPage(&two);
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    if (step++ == 0) {
      // Going to the second page also logs the first page being left. The log is cleared after
      // that, so that it holds only what OK causes.
      wizard.SetActivePage(1);
      log.clear();
      SendMessage(d, WM_COMMAND, IDOK, 0);
    } else {
      EndDialog(d, -5);
    }
  });
  EXPECT_EQ(wizard.DoModal(), IDOK);
  // The first page is confirmed but gets no "kill" entry, because it is not the active page when
  // OK is pressed.
  EXPECT_EQ(log, (std::vector<std::string>{"ok 29900", "ok 29901", "kill 29901"}));
}

TEST_F(WindowSheetTest, OtherPageListsNamesSortedAndGoesToTheSelectedOne) {
  auto* other = new CAutoPage;
  for (const char* name : {"Zeta", "Alpha", "Mid"}) other->AddPageName(name, app, 0, 0);
  sheet->SheetAddPage(other);
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    if (step++ != 0) {
      EndDialog(d, -5);
      return;
    }
    EXPECT_TRUE(sheet->SetActivePage(1));
    HWND list = GetDlgItem(other->m_hWnd, 101);
    ASSERT_TRUE(list);
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
    const char* want[] = {"Alpha", "Mid", "Zeta"};
    for (int i = 0; i < 3; ++i) {
      char text[32] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      EXPECT_STREQ(text, want[i]);
    }
    HWND go = GetDlgItem(other->m_hWnd, 102);
    EXPECT_TRUE(IsWindowEnabled(go));  // starts enabled
    // No item is selected yet, so the first selection notice turns the button off. Until then it
    // keeps the enabled state it started with.
    Notify(other, 101, LBN_SELCHANGE);
    EXPECT_FALSE(IsWindowEnabled(go));
    Notify(other, 102, BN_CLICKED);  // nothing selected: nothing runs
    // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so the notice is sent by hand on the next
    // line. Index 1 is "Mid" in the sorted list.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    Notify(other, 101, LBN_SELCHANGE);
    EXPECT_TRUE(IsWindowEnabled(go));
    Notify(other, 102, BN_CLICKED);  // a kind that is no server: the engine does nothing
    // Painting the sheet posts the preview's refresh.
    InvalidateRect(d, nullptr, TRUE);
    // UpdateWindow paints before it returns, so the message posted while painting is already
    // queued for PeekMessage. The range 1421 to 1421 takes that message and no other, and its
    // lParam carries the preview window.
    UpdateWindow(d);
    MSG msg{};
    EXPECT_TRUE(PeekMessage(&msg, d, 1421, 1421, PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<HWND>(msg.lParam), GetDlgItem(d, 3999));
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
}

TEST_F(WindowSheetTest, ThePreviewFillsWithThePageColour) {
  TableRecord* defaults = AppGetTable(app, "_SystemDefaults_");
  ASSERT_TRUE(defaults);
  int32_t old = 0;
  // The table belongs to the app, so the old colour is kept here and put back once the sheet has
  // closed.
  TableGetIntVar(defaults, 20771, &old);
  TableSetIntVar(defaults, 20771, 0x00336699);
  qv::win::SetDialogDriver([&](HWND d) {
    HWND preview = GetDlgItem(d, 3999);
    ASSERT_TRUE(preview);
    InvalidateRect(preview, nullptr, TRUE);
    UpdateWindow(preview);
    int32_t w = 0, h = 0;
    const std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(preview, &w, &h);
    ASSERT_GT(w, 6);
    // The index is the pixel at column 2 of row 2. The colour 0x00336699 has red 0x99, green 0x66
    // and blue 0x33, hence 0x996633.
    EXPECT_EQ(px[static_cast<size_t>(2 * w + 2)], 0x996633u);  // COLORREF 0x00BBGGRR shown as RRGGBB
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
  TableSetIntVar(defaults, 20771, old);
}

TEST_F(WindowSheetTest, OnAPaletteDeviceThePreviewTakesPaletteEntryOne) {
  // A two-entry palette: entry 1 differs from the page colour and from white.
  alignas(LOGPALETTE) unsigned char block[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)] = {};
  // LOGPALETTE declares a single entry, so the aligned block adds room for one more.
  auto* logical = reinterpret_cast<LOGPALETTE*>(block);
  logical->palVersion = 0x300;
  logical->palNumEntries = 2;
  logical->palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  PALETTEENTRY* entries = logical->palPalEntry;
  entries[1] = PALETTEENTRY{10, 200, 30, 0};
  const PALETTEENTRY entry = entries[1];
  HPALETTE palette = CreatePalette(logical);
  ASSERT_TRUE(palette);
  AppSetPalette(app, palette);
  qv::win::SetDialogDriver([&](HWND d) {
    HWND preview = GetDlgItem(d, 3999);
    ASSERT_TRUE(preview);
    // The preview window is made to report a palette device of 256 entries, which is what sends
    // its painting to the palette and not to the page colour.
    qv::gdi::SetWindowDeviceCaps(preview, RASTERCAPS, RC_PALETTE);
    qv::gdi::SetWindowDeviceCaps(preview, SIZEPALETTE, 256);
    InvalidateRect(preview, nullptr, TRUE);
    UpdateWindow(preview);
    int32_t w = 0;
    const std::vector<uint32_t> px = qv::gdi::CopyWindowPixels(preview, &w);
    ASSERT_GT(w, 6);
    // Red 10, green 200 and blue 30 give 0x0AC81E.
    EXPECT_EQ(px[static_cast<size_t>(2 * w + 2)],
              static_cast<uint32_t>(entry.peRed) << 16 | static_cast<uint32_t>(entry.peGreen) << 8 | entry.peBlue);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(sheet->DoModal(), IDCANCEL);
  // The app lets go of the palette before it is deleted, so it is never left holding a dead
  // handle.
  AppSetPalette(app, nullptr);
  DeleteObject(palette);
}

HMODULE TestModule() {
  // The function's own address identifies the module it is linked into, which is where the dialog
  // templates used below are looked up.
  return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&TestModule));
}

TEST_F(SheetTest, TemplateSizeFollowsTheTemplatesUnitsAndFont) {
  SIZE sizes[3]{};
  for (int i = 0; i < 3; ++i) {
    HRSRC found = FindResource(TestModule(), MAKEINTRESOURCE(29902 + i), RT_DIALOG);
    ASSERT_TRUE(found) << i;
    HGLOBAL held = LoadResource(TestModule(), found);
    // SetDialogResource stores the handle and works out m_templateSize at once; no window is
    // needed.
    page->SetDialogResource(held);
    EXPECT_EQ(page->m_hDialogResource, held);
    sizes[i] = page->m_templateSize;
  }
  EXPECT_GT(sizes[0].cx, 0);
  // The bound is one and a half times, not twice, because font metrics do not grow in exact step
  // with the point size. A first width of 200 asks for more than 300.
  EXPECT_GT(sizes[1].cx, sizes[0].cx * 3 / 2);  // twice the points, about twice the pixels
  EXPECT_GT(sizes[1].cy, sizes[0].cy * 3 / 2);
  // Without a template: 250 by 62 units in System at 8 points.
  page->SetDialogResource(nullptr);
  // The third template must measure the same as the fallback used when there is no resource.
  EXPECT_EQ(page->m_templateSize.cx, sizes[2].cx);
  EXPECT_EQ(page->m_templateSize.cy, sizes[2].cy);
}

// AddPageName returns 1 when it records something and 0 when it does not. "Shading" with 5 and 0
// is taken once and refused the second time; changing either number makes it new again.
TEST(AutoPage, NamesAreRecordedOncePerKindAndIndex) {
  CAutoPage other;
  const struct {
    const char* name;
    int32_t method, index;
    int want;
  } cases[] = {{"Shading", 5, 0, 1}, {"Shading", 5, 0, 0}, {"Shading", 6, 0, 1}, {"Shading", 6, 1, 1},
               {"Axes", 6, 2, 1}};
  for (const auto& c : cases) EXPECT_EQ(other.AddPageName(c.name, nullptr, c.method, c.index), c.want) << c.name;
  // Four calls recorded something, yet there are two entries, because the map is keyed by name and
  // "Shading" holds three of them.
  ASSERT_EQ(other.m_entries.size(), 2u);
  EXPECT_EQ(other.m_entries.begin()->first, "Axes");  // sorted
  // Of the three "Shading" records the map leads to the one added last, with method 6 and index 1.
  EXPECT_EQ(other.m_entries["Shading"]->index, 1);
  // A null name is refused with 0, the same answer as for a duplicate.
  EXPECT_EQ(other.AddPageName(nullptr, nullptr, 1, 1), 0);
}

}  // namespace
