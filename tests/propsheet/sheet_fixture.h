// A drawing with a selection container of graphics, and a graphic property
// sheet over it (no window) holding one exchange page; used by the
// property-exchange and sheet tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modlx40.h"
#include "ole/bstr.h"
#include "propsheet/graphic_sheet.h"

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
  static std::string Info(GraphicRecord* g) {
    BSTR b = nullptr;
    GraphicGetPropertyEx(g, PROPERTY_INFO, 0, VT_BSTR, &b);
    std::string s = qv::ole::AnsiFromBstr(b);
    BStringNULL(&b);
    return s;
  }
  static void SetInfo(GraphicRecord* g, const char* text) {
    BSTR b = qv::ole::AnsiBstr(text);
    GraphicSetProperty(g, PROPERTY_INFO, VT_BSTR, &b);
    BStringNULL(&b);
  }

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* container = nullptr;
  std::unique_ptr<CGraphicPropertySheet> sheet;
  ExchangePage* page = nullptr;  // owned by the sheet
};

}  // namespace sheettest
