// The dimension pages on the host's sheet road: dimensions of each kind in
// the host's drawing, their properties by name, the dimension pages'
// colour and face pickers filled as the host fills them, and the messages
// that drive the pages.  The process needs an application object before
// the plug-ins start (each program using this makes one).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "host_sheet.h"
#include "mfc/app.h"
#include "propsheet/text_pickers.h"

namespace dimpages {

using sheettest::HostSheetTest;

constexpr const char* kKinds[] = {"QVW25DimLin", "QVW25DimAng", "QVW25DimDia",
                                  "QVW25DimRad", "QVW25DimDat", "QVW25DimLead"};
constexpr UINT kFormat = 10000, kAdvancedFormat = 10001, kAdvancedText = 10002;

class DimPagesTest : public HostSheetTest {
 protected:
  void SetUp() override {
    HostSheetTest::SetUp();
    for (int k = 0; k < 6; ++k) method[k] = RegenMethodFromName(app, kKinds[k]);
    ASSERT_NE(method[0], 0);
    self_ = this;
    hook_ = SetWindowsHookEx(WH_CALLWNDPROC, &FillDimPickers, nullptr, 0);
  }
  void TearDown() override {
    UnhookWindowsHookEx(hook_);
    self_ = nullptr;
    HostSheetTest::TearDown();
  }

  GraphicRecord* Dim(int kind, const std::vector<std::pair<double, double>>& points, bool selected = true) {
    GraphicRecord* g = GraphicNewEx(app, method[kind], GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const auto& [x, y] : points) {
      VertexSet(v, x, y, 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    GraphicAdd(root, g);
    GraphicSetSelected(g, selected ? 1 : 0);
    return g;
  }
  // From (0, 0) to (4, 0), the line at y = 1.
  GraphicRecord* Linear(bool selected = true) { return Dim(0, {{1, 0}, {0, 0}, {4, 0}, {2, 1}}, selected); }
  GraphicRecord* Angular() { return Dim(1, {{0, 0}, {3, 0}, {0, 3}, {2, 2}, {2, 2}, {2, 2}}); }

 public:
  // The selected graphics of the drawing, in order.
  std::vector<GraphicRecord*> Picked() const {
    std::vector<GraphicRecord*> out;
    for (GraphicRecord* g : Shown())
      if (GraphicGetSelected(g)) out.push_back(g);
    return out;
  }
  static int32_t Id(GraphicRecord* g, const char* name) {
    int32_t id = -1;
    char* names[1] = {const_cast<char*>(name)};
    GraphicGetIDsOfNames(g, names, 1, 0, &id);
    return id;
  }
  static double R(GraphicRecord* g, const char* name) {
    double v = -12345;
    GraphicGetPropertyEx(g, Id(g, name), 0, VT_R8, &v);
    return v;
  }
  static uint32_t U(GraphicRecord* g, const char* name) {
    uint32_t v = 0xABABABAB;
    GraphicGetPropertyEx(g, Id(g, name), 0, VT_UI4, &v);
    return v;
  }
  static void SetR(GraphicRecord* g, const char* name, double v) { GraphicSetProperty(g, Id(g, name), VT_R8, &v); }
  static void SetU(GraphicRecord* g, const char* name, uint32_t v) { GraphicSetProperty(g, Id(g, name), VT_UI4, &v); }
  static std::string Font(GraphicRecord* g) {
    char face[128] = "";
    GraphicGetTextFont(g, face, sizeof face);
    return face;
  }

  static CGraphicPropertyPage* Show(CGraphicPropertySheet* sheet, UINT id) {
    CPropertyPage* page = sheet->FindPage(id);
    if (page) {
      EXPECT_TRUE(sheet->SetActivePage(page));
    }
    return static_cast<CGraphicPropertyPage*>(page);
  }
  static void Type(CWnd* page, int id, const char* text) { SetDlgItemText(page->m_hWnd, id, text); }
  static void Click(CWnd* page, int id) { SendDlgItemMessage(page->m_hWnd, id, BM_CLICK, 0, 0); }
  static LRESULT Check(CWnd* page, int id) { return SendDlgItemMessage(page->m_hWnd, id, BM_GETCHECK, 0, 0); }
  static LRESULT Selected(CWnd* page, int id) { return SendDlgItemMessage(page->m_hWnd, id, CB_GETCURSEL, 0, 0); }
  static bool Enabled(CWnd* page, int id) { return IsWindowEnabled(GetDlgItem(page->m_hWnd, id)) != 0; }
  static void Choose(CWnd* page, int id, int index) {
    SendDlgItemMessage(page->m_hWnd, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Notify(page, id, CBN_SELCHANGE);
  }
  static int ItemOfKey(CWnd* page, int id, uint32_t key) {
    auto* picker = dynamic_cast<CComboControl*>(CWnd::FromHandlePermanent(GetDlgItem(page->m_hWnd, id)));
    return picker ? picker->FindItem(key) : -1;
  }
  static void PressOK(HWND sheet) { SendMessage(sheet, WM_COMMAND, IDOK, 0); }
  // The host's copies start marked for regeneration: cleared here, a mark
  // after OK tells that a page wrote the copy.
  static void CleanCopies(CGraphicPropertySheet* sheet) {
    uintptr_t it = 0;
    GraphicRecord* container = sheet->GetContainer();
    for (GraphicRecord* c = GraphicFirst(container, &it, 0, 0); c; c = GraphicNext(container, &it, 0, 0))
      GraphicSetDirty(c, 0);
  }
  // The preview value of a property on the page's own sample.
  static double PreviewR(CGraphicPropertyPage* page, const char* name) { return R(page->m_pPreviewGraphic, name); }
  static uint32_t PreviewU(CGraphicPropertyPage* page, const char* name) { return U(page->m_pPreviewGraphic, name); }
  std::string Length(double v) {
    char text[256] = "";
    DrawingStdNumericToText(drawing, v, text, sizeof text, 0);
    return text;
  }

  int32_t method[6] = {};

 private:
  // The host fills the dimension pages' colour and face pickers too.
  static LRESULT FillDimPickers(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call && call->message == WM_INITDIALOG && self_) {
      for (int id : {32012, 32013, 32014})
        if (HWND picker = GetDlgItem(call->hwnd, id)) {
          TableFillRequest request{NamedColorsGetHandle(self_->app), {}, PICKER_COLOR_INDETERMINATE};
          SendMessage(picker, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
        }
      if (HWND faces = GetDlgItem(call->hwnd, 32022)) {
        TableFillRequest request{nullptr, {}, 1};
        request.value.face = "Liberation Sans";
        SendMessage(faces, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
      }
    }
    // The next hook is the host's (found by this hook's handle).
    return CallNextHookEx(self_ ? self_->hook_ : nullptr, code, wparam, lparam);
  }
  static inline DimPagesTest* self_ = nullptr;
  HHOOK hook_ = nullptr;
};

}  // namespace dimpages
