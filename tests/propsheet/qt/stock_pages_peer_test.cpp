// The graphic property sheet's stock pages shown through the Qt back end
// on the host's road (copies of the selection, the pickers filled as a
// page starts): the General page over two lines, the Pen page with its
// preview, and the Brush page under both fill rules, each sheet's
// screenshot against a reference picture of the offscreen platform.
#include "comctl/commctrl.h"
#include "host_sheet.h"
#include "qt_picture.h"
#include "qtpeer/backend.h"

namespace {

using sheettest::HostSheetTest;

class PeerPages : public HostSheetTest {
 protected:
  void SetUp() override {
    qttest::AttachForTest();
    HostSheetTest::SetUp();
  }
  void TearDown() override {
    HostSheetTest::TearDown();
    qttest::DetachAfterTest();
  }
  static void ExpectLikeReference(HWND sheet, const char* name) {
    qv::qt::PumpMessages();
    qttest::ExpectScreenshotLikeReference(sheet, std::string(QV_TEST_SOURCE_DIR) + "/reference", name);
  }
};

TEST_F(PeerPages, TheGeneralPageOverTwoLinesMatchesItsReference) {
  GraphicSetInfoString(AddGraphic(GRAPHIC_KIND_VERTEX), "North wall");
  GraphicSetInfoString(AddGraphic(GRAPHIC_KIND_VERTEX), "South wall");
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_NE(qv::qt::PeerWidget(d), nullptr);
    ASSERT_NE(qv::qt::PeerWidget(sheet->GetActivePage()->m_hWnd), nullptr);
    ExpectLikeReference(d, "general_page_qt.png");
    EndDialog(d, IDCANCEL);
  });
}

TEST_F(PeerPages, ThePenPageAndTheBrushPageUnderBothRulesMatchTheirReferences) {
  for (int i = 0; i < 2; ++i) {
    GraphicRecord* g = AddGraphic(GRAPHIC_KIND_VERTEX);
    GraphicSetClosed(g, 1);
    GraphicSetPenWidth(g, 0.5);
    GraphicSetBrushStyle(g, 1);
  }
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    ASSERT_TRUE(sheet->SetActivePage(1));
    ExpectLikeReference(d, "pen_page_qt.png");
    ASSERT_TRUE(sheet->SetActivePage(2));
    CWnd* brush = sheet->GetActivePage();
    SendDlgItemMessage(brush->m_hWnd, 112, BM_CLICK, 0, 0);  // winding
    ExpectLikeReference(d, "brush_page_winding_qt.png");
    SendDlgItemMessage(brush->m_hWnd, 113, BM_CLICK, 0, 0);  // alternate
    ExpectLikeReference(d, "brush_page_alternate_qt.png");
    EndDialog(d, IDCANCEL);
  });
  // The two rules differ in the sample's overlap alone, a small area: the
  // two screenshots must differ whatever the tolerance of the comparison.
  int32_t w = 0, h = 0;
  EXPECT_NE(qv::gdi::ReadPng(qttest::ScreenshotPath("brush_page_winding_qt.png"), &w, &h),
            qv::gdi::ReadPng(qttest::ScreenshotPath("brush_page_alternate_qt.png"), &w, &h));
}

}  // namespace
