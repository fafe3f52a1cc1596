// A drawing with a selection container of graphics, and a graphic property
// sheet over it (no window) holding one exchange page; used by the
// property-exchange and sheet tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mfc/afxmsg.h"
#include "modlx40.h"
#include "ole/bstr.h"
#include "support/graphic_info.h"
#include "propsheet/graphic_sheet.h"
#include "win/dialog.h"

namespace sheettest {

// A page whose DoDataExchange a test supplies.
class ExchangePage : public CGraphicPropertyPage {
 public:
  explicit ExchangePage(UINT id = 29900) : CGraphicPropertyPage(id, 0) {}
  std::function<void(CDataExchange*)> exchange;
  // Marks every listed control changed (as activation and typing would).
  void Touch(std::initializer_list<int> ids) {
    for (int id : ids) m_controlStatus.emplace_back(id, 1);
  }
  void Load() {
    CDataExchange dx(this, FALSE);
    DoDataExchange(&dx);
  }
  void Save() {
    CDataExchange dx(this, TRUE);
    DoDataExchange(&dx);
  }

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    if (exchange) exchange(dx);
  }
};

class SheetTest : public testing::Test {
 protected:
  void SetUp() override {
    app = AppNewEx(nullptr, nullptr, AppIni(), nullptr, "SheetTest", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    container = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    ASSERT_NE(container, nullptr);
    GraphicAttach(container, drawing);
    sheet = std::make_unique<CGraphicPropertySheet>(2000, nullptr, 0,
                                                    GraphicSheetContext{app, drawing, container, 0});
    page = new ExchangePage;
    sheet->SheetAddPage(page);
  }
  // The application's INI file; none unless a fixture names one.
  virtual const char* AppIni() { return nullptr; }
  void TearDown() override {
    sheet.reset();
    GraphicAttach(container, nullptr);
    GraphicDispose(&container);
    DrawingDispose(&drawing);
    AppDispose(&app);
    CWnd::DeleteTempMap();
  }
  GraphicRecord* Add(int kind = GRAPHIC_KIND_VERTEX) {
    GraphicRecord* g = GraphicNewEx(app, 0, kind, nullptr, 1);
    EXPECT_NE(g, nullptr);
    return GraphicAdd(container, g);
  }
  static double Width(GraphicRecord* g) {
    double w = 0;
    GraphicGetPropertyEx(g, PROPERTY_PEN_WIDTH, 0, VT_R8, &w);
    return w;
  }
  static void SetWidth(GraphicRecord* g, double w) { GraphicSetProperty(g, PROPERTY_PEN_WIDTH, VT_R8, &w); }
  static uint16_t Word(GraphicRecord* g, int32_t id) {
    uint16_t v = 0;
    GraphicGetPropertyEx(g, id, 0, VT_UI2, &v);
    return v;
  }
  static void SetWord(GraphicRecord* g, int32_t id, uint16_t v) { GraphicSetProperty(g, id, VT_UI2, &v); }
  static std::string Info(GraphicRecord* g) { return qvtest::GraphicInfo(g); }
  static void SetInfo(GraphicRecord* g, const char* text) { qvtest::SetGraphicInfo(g, text); }

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* container = nullptr;
  std::unique_ptr<CGraphicPropertySheet> sheet;
  ExchangePage* page = nullptr;  // owned by the sheet
};

// The sheet test with the library's resources linked and the dialog
// driver and message boxes of the class library taken over.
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

}  // namespace sheettest
