// A page window made from the exchange tests' template (29990) on the sheet
// fixture: one page of a class of its own (every member exchanges) and one
// of the run-time class CGraphicPropertyPage itself (the members marked
// "skip" read nothing from untouched controls); exchanges run one call at
// a time, a failed exchange caught and counted.
#pragma once

#include <functional>
#include <string>

#include "mfc/afxmsg.h"
#include "mfc/exceptions.h"
#include "propsheet/exchange.h"
#include "sheet_fixture.h"
#include "support/test_env.h"
#include "win/controls.h"
#include "win/ui.h"
#include "win/window.h"

namespace sheettest {

class OwnClassPage : public ExchangePage {
  DECLARE_DYNAMIC(OwnClassPage)
 public:
  OwnClassPage() : ExchangePage(29990) {}
};

class ExchangeTest : public SheetTest {
 protected:
  void SetUp() override {
    PropPageInit();
    ini_ = qvtest::NewTempDir("exchange") + "/app.ini";
    qvtest::WriteFile(ini_, "[LUnit_Table]\nmm=1\ncm=10\nin=25.4\n");
    SheetTest::SetUp();
    host = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 500, 400, nullptr, nullptr, nullptr, nullptr);
    own = new OwnClassPage;
    plugin = new ExchangePage(29990);
    sheet->SheetAddPage(own);
    sheet->SheetAddPage(plugin);
    ASSERT_TRUE(own->Create(29990, CWnd::FromHandle(host)));
    ASSERT_TRUE(plugin->Create(29990, CWnd::FromHandle(host)));
    vars = DrawingGetTable(drawing, "_DrawingDefaults_");
    qv::mfc::ClearRecordedAfxMessageBoxes();
  }
  void TearDown() override {
    qv::mfc::ClearRecordedAfxMessageBoxes();
    if (own->m_hWnd) own->DestroyWindow();
    if (plugin->m_hWnd) plugin->DestroyWindow();
    DestroyWindow(host);
    SheetTest::TearDown();
  }

  // Runs one exchange on the page: its result, or -1 when it failed the
  // exchange (the framework's user exception).
  static int Run(CWnd* on, bool save, const std::function<int(CDataExchange*)>& exchange) {
    CDataExchange dx(on, save);
    try {
      return exchange(&dx);
    } catch (CUserException* e) {
      e->Delete();
      return -1;
    }
  }
  int Save(const std::function<int(CDataExchange*)>& f) { return Run(own, true, f); }
  int Load(const std::function<int(CDataExchange*)>& f) { return Run(own, false, f); }

  HWND Item(int id, CWnd* on = nullptr) const { return GetDlgItem((on ? on : own)->m_hWnd, id); }
  void SetText(int id, const char* text, CWnd* on = nullptr) const { SetWindowText(Item(id, on), text); }
  std::string Text(int id, CWnd* on = nullptr) const {
    HWND h = Item(id, on);
    std::string s(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
    GetWindowText(h, s.data(), static_cast<int>(s.size()));
    return s.c_str();
  }
  // The help ids of the framework boxes shown since the last call.
  static std::vector<UINT> Prompts() {
    std::vector<UINT> ids;
    for (const auto& box : qv::mfc::RecordedAfxMessageBoxes()) ids.push_back(box.help_id);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    return ids;
  }
  static std::string LastPromptText() {
    const auto boxes = qv::mfc::RecordedAfxMessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().text;
  }

  const char* AppIni() override { return ini_.c_str(); }

  std::string ini_;
  HWND host = nullptr;
  OwnClassPage* own = nullptr;
  ExchangePage* plugin = nullptr;
  TableRecord* vars = nullptr;
};

}  // namespace sheettest
