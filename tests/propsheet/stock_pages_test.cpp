// The Pen, Brush and Text pages of the graphic property sheet, driven by
// messages on the host's sheet road: what they show, what they write on
// OK (undone as one record) and what their samples draw.
#include <cmath>
#include <cstring>

#include "host_sheet.h"
#include "propsheet/exchange.h"
#include "propsheet/graphic_pages.h"
#include "gdi/headless.h"
#include <algorithm>

namespace {

using sheettest::HostSheetTest;

std::vector<std::string> PageClasses(CGraphicPropertySheet* sheet) {
  std::vector<std::string> names;
  for (int i = 0; i < sheet->GetPageCount(); ++i) names.push_back(sheet->GetPage(i)->GetRuntimeClass()->m_lpszClassName);
  return names;
}

TEST_F(HostSheetTest, AMixedSelectionGetsEachStockPageOnceInTheOrderOfFirstNeed) {
  AddGraphic(GRAPHIC_KIND_ARC);
  AddGraphic(GRAPHIC_KIND_TEXT);
  AddGraphic(GRAPHIC_KIND_VERTEX);
  AddGraphic(GRAPHIC_KIND_ARC);
  std::vector<std::string> classes;
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    classes = PageClasses(sheet);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(classes, (std::vector<std::string>{"CGeneralPage", "CLinePage", "CBrushPage", "CTextPage"}));
}

// The sheet's preview window, painted now.
std::vector<uint32_t> PreviewPixels(HWND sheet) {
  HWND preview = GetDlgItem(sheet, 3999);
  InvalidateRect(preview, nullptr, TRUE);
  UpdateWindow(preview);
  return qv::gdi::CopyWindowPixels(preview);
}

// Chooses a list or combo item by index and tells the page, as a click does.
void Choose(CWnd* page, int id, int index, bool list = false) {
  SendDlgItemMessage(page->m_hWnd, id, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  HostSheetTest::Notify(page, id, list ? LBN_SELCHANGE : CBN_SELCHANGE);
}
int ItemOfKey(CWnd* page, int id, uint32_t key) {
  auto* picker = dynamic_cast<CComboControl*>(CWnd::FromHandlePermanent(GetDlgItem(page->m_hWnd, id)));
  return picker ? picker->FindItem(key) : -1;
}
int ListItemOfKey(CWnd* page, int id, uint32_t key) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%08X\t", key);
  return static_cast<int>(
      SendDlgItemMessage(page->m_hWnd, id, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix)));
}
std::vector<std::string> Items(CWnd* page, int id) {
  std::vector<std::string> items;
  HWND combo = GetDlgItem(page->m_hWnd, id);
  for (int i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
    char text[256] = "";
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.emplace_back(text);
  }
  return items;
}
CGraphicPropertyPage* PageOf(CGraphicPropertySheet* sheet, const char* name) {
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    if (std::strcmp(sheet->GetPage(i)->GetRuntimeClass()->m_lpszClassName, name) == 0)
      return static_cast<CGraphicPropertyPage*>(sheet->GetPage(i));
  return nullptr;
}

class PenPageTest : public HostSheetTest {
 protected:
  void SetUp() override {
    HostSheetTest::SetUp();
    TableSetStringVar(vars, 20534, "mm");  // $LUPAPER3: the device widths' unit
    const double dashes[] = {2, -1};
    dashed = LineStyleNew(LineStyleGetHandle(drawing), "Dashed", 0, 0, 2, dashes);
    a = AddGraphic(GRAPHIC_KIND_VERTEX);
    b = AddGraphic(GRAPHIC_KIND_VERTEX);
    for (GraphicRecord* g : {a, b}) GraphicSetScaleSystem(g, 0);
    GraphicSetPenWidth(a, 0.25);
    GraphicSetPenWidth(b, 0.5);
  }
  int16_t dashed = 0;
  GraphicRecord* a = nullptr;
  GraphicRecord* b = nullptr;
};

TEST_F(PenPageTest, ColourStyleAndADeviceWidthReachTheLinesWithUndo) {
  const int32_t a_colour = GraphicGetPenColor(a);
  const INT_PTR result = RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    CGraphicPropertyPage* pen = PageOf(sheet, "CLinePage");
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(Items(pen, 109), (std::vector<std::string>{"World", "Device"}));
    EXPECT_EQ(SendDlgItemMessage(pen->m_hWnd, 109, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Text(pen, 103), "");  // mixed widths
    const std::vector<uint32_t> before = PreviewPixels(d);
    const int red = ItemOfKey(pen, 32005, 0x0000FF);
    ASSERT_GE(red, 0);
    Choose(pen, 32005, red);
    const std::vector<uint32_t> red_pixels = PreviewPixels(d);
    EXPECT_NE(red_pixels, before);
    EXPECT_NE(std::find(red_pixels.begin(), red_pixels.end(), 0xFF0000u), red_pixels.end());
    const int style = ListItemOfKey(pen, 32021, static_cast<uint16_t>(dashed));
    ASSERT_GE(style, 0);
    Choose(pen, 32021, style, true);
    EXPECT_EQ(Text(pen, 112), "Dashed");
    EXPECT_NE(PreviewPixels(d), red_pixels);
    // Device widths: the presets in millimetres, the zero width first.
    Choose(pen, 109, 1);
    const std::vector<std::string> widths = Items(pen, 103);
    ASSERT_GE(widths.size(), 4u);
    EXPECT_EQ(widths[0].rfind("0", 0), 0u) << widths[0];
    const auto preset = std::find(widths.begin(), widths.end(), "2 mm");
    ASSERT_NE(preset, widths.end());
    const std::vector<uint32_t> thin = PreviewPixels(d);
    Choose(pen, 103, static_cast<int>(preset - widths.begin()));
    EXPECT_NE(PreviewPixels(d), thin);
    Press(pen, 500);
  });
  ASSERT_EQ(result, IDOK);
  const std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  for (GraphicRecord* g : shown) {
    EXPECT_EQ(GraphicGetPenColor(g), 0x0000FF);
    EXPECT_EQ(GraphicGetPenStyle(g), dashed);
    EXPECT_EQ(GraphicGetScaleSystem(g), 2);
    EXPECT_NEAR(GraphicGetPenWidth(g), 2 / 25.4, 1e-6);
  }
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  const std::vector<GraphicRecord*> back = Shown();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(GraphicGetPenColor(back[0]), a_colour);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(back[0])), 0.25f);
  EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(back[1])), 0.5f);
  EXPECT_EQ(GraphicGetScaleSystem(back[0]), 0);
}

}  // namespace
