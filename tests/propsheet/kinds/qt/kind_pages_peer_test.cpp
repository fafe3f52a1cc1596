// The curve, double-line and point pages with their previews on the
// host's sheet road, shown through the Qt back end: each sheet's
// screenshot against a reference picture of the offscreen platform.
#include "kind_sheet.h"
#include "qt_picture.h"
#include "qtpeer/backend.h"

namespace {

using kindsheet::KindSheetTest;

// Attaches the Qt back end before the base fixture's SetUp and detaches it after the base's
// TearDown, so whatever the base creates or destroys in those steps finds the back end in place.
// The test parameter is the id of the page to show.
class PeerKindPages : public KindSheetTest, public testing::WithParamInterface<UINT> {
 protected:
  void SetUp() override {
    qttest::AttachForTest();
    KindSheetTest::SetUp();
  }
  void TearDown() override {
    KindSheetTest::TearDown();
    qttest::DetachAfterTest();
  }
};

TEST_P(PeerKindPages, ThePageWithItsPreviewMatchesItsReference) {
  const UINT id = GetParam();
  // The page id picks the single graphic added; the lines below then give that kind one setting
  // before the sheet reads it.
  GraphicRecord* g = id == kindsheet::kCurvePage ? AddCurve() : id == kindsheet::kDoubleLinePage ? AddDoubleLine() : AddPoint();
  if (id == kindsheet::kCurvePage) Set(g, "$SPLINETYPE", 1);
  if (id == kindsheet::kDoubleLinePage) Set(g, "$DLINECS", 1);
  if (id == kindsheet::kPointPage) Set(g, "$POINTTYPE", 1);
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    CGraphicPropertyPage* page = ActivePage(sheet, id);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(qv::qt::PeerWidget(page->m_hWnd), nullptr);
    // Lets queued messages, paints among them, run before the picture is taken.
    qv::qt::PumpMessages();
    qttest::ExpectScreenshotLikeReference(d, std::string(QV_TEST_SOURCE_DIR) + "/reference",
                                          std::to_string(id) + "_page_qt.png");
    // The comparison needs no apply, so the sheet ends as cancelled.
    EndDialog(d, IDCANCEL);
  });
}
INSTANTIATE_TEST_SUITE_P(KindPages, PeerKindPages,
                         testing::Values(kindsheet::kCurvePage, kindsheet::kDoubleLinePage, kindsheet::kPointPage),
                         [](const testing::TestParamInfo<UINT>& info) {
                           // gtest takes only letters, digits and underscores in these names, and
                           // each must be unique.
                           return info.param == kindsheet::kCurvePage        ? std::string("Curve")
                                  : info.param == kindsheet::kDoubleLinePage ? std::string("DoubleLine")
                                                                             : std::string("Point");
                         });

}  // namespace
