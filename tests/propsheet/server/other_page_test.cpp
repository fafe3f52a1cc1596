// The "Other..." page of an automation kind: the test server QvTest.Kind
// reports two page names; two graphics of the kind give one "Other..." page
// listing each name once, and "&Go To Page" on a chosen name has the
// engine run the server's page protocol for the sheet's graphics.
#include <gtest/gtest.h>

#include <string>

#include "mfc/afxmsg.h"
#include "modlx40.h"
#include "ole/ole.h"
#include "test_server_env.h"
#include "propsheet/auto_page.h"
#include "propsheet/graphic_sheet.h"
#include "win/dialog.h"
#include "win/win.h"

namespace {

using Outer = qvtest::NullOuter;
using qvtest::ServerFolder;

HMODULE Server() { return GetModuleHandle("libtest_kind_server.so"); }

std::string ServerLog() {
  auto log = Server() ? reinterpret_cast<const char* (*)()>(GetProcAddress(Server(), "testKindLog")) : nullptr;
  return log ? log() : "?";
}

class OtherPage : public ::testing::Test {
 protected:
  void SetUp() override {
    PropPageInit();
    // The server's classes are registered as the server registers them.
    HMODULE m = LoadLibrary((ServerFolder() + "libtest_kind_server.so").c_str());
    ASSERT_NE(m, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg(), S_OK);
    FreeLibrary(m);
    IUnknown* inner = nullptr;
    app_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "OtherPage", 0, &outer_, &inner);
    ASSERT_NE(app_, nullptr);
    inner_ = inner;
    RegenMethodTableInit(AppGetTable(app_, "_RegenMethods_"), ServerFolder().c_str());
    kind_ = RegenMethodFromName(app_, "QvTest.Kind");
    ASSERT_NE(kind_, 0);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    container_ = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAttach(container_, drawing_);
    old_driver_ = qv::win::SetDialogDriver(nullptr);
  }
  void TearDown() override {
    qv::win::SetDialogDriver(old_driver_);
    if (container_) {
      GraphicAttach(container_, nullptr);
      GraphicDispose(&container_);
    }
    DrawingDispose(&drawing_);
    if (inner_) inner_->Release();
    AppDispose(&app_);
    CWnd::DeleteTempMap();
  }

  Outer outer_;
  IUnknown* inner_ = nullptr;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* container_ = nullptr;
  int32_t kind_ = 0;
  qv::win::DialogDriver old_driver_;
};

TEST_F(OtherPage, AServerKindsPageNamesAreListedOnceAndGoToPageRunsItsPages) {
  GraphicRecord* a = GraphicAdd(container_, GraphicNewEx(app_, kind_, 11, nullptr, 1));
  GraphicRecord* b = GraphicAdd(container_, GraphicNewEx(app_, kind_, 11, nullptr, 1));
  ASSERT_TRUE(a && b);
  CGraphicPropertySheet sheet(2000, nullptr, 0, GraphicSheetContext{app_, drawing_, container_, 0});
  CGraphicPropertyPage* first = AddGraphicPropertyPage(app_, a, &sheet);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, sheet.FindPage(29006));
  EXPECT_EQ(AddGraphicPropertyPage(app_, b, &sheet), first);  // the same page, no name twice
  auto* other = static_cast<CAutoPage*>(first);
  int others = 0;
  for (int i = 0; i < sheet.GetPageCount(); ++i) others += sheet.GetPage(i) == other;
  EXPECT_EQ(others, 1);
  int step = 0;
  std::string log;
  qv::win::SetDialogDriver([&](HWND d) {
    if (step++ != 0) {
      EndDialog(d, -5);
      return;
    }
    ASSERT_TRUE(sheet.SetActivePage(other));
    HWND list = GetDlgItem(other->m_hWnd, 101);
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
    const char* want[] = {"Size", "Text"};
    for (int i = 0; i < 2; ++i) {
      char text[32] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      EXPECT_STREQ(text, want[i]);
    }
    // "Text" is the server's page 1.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(other->m_hWnd, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    HWND go = GetDlgItem(other->m_hWnd, 102);
    EXPECT_TRUE(IsWindowEnabled(go));
    auto clear = Server() ? reinterpret_cast<void (*)()>(GetProcAddress(Server(), "testKindClearLog")) : nullptr;
    ASSERT_NE(clear, nullptr);
    clear();
    SendMessage(other->m_hWnd, WM_COMMAND, MAKEWPARAM(102, BN_CLICKED), reinterpret_cast<LPARAM>(go));
    log = ServerLog();
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  // Page 1 checked on the property set, confirmed, then applied to each of
  // the container's two graphics.
  EXPECT_NE(log.find("PageControls;1c;PropertyPages;PageControls;1a;PageControls;1a;PageDone;"), std::string::npos)
      << log;
}

}  // namespace
