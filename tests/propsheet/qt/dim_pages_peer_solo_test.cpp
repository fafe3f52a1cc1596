// The three dimension pages with their sample shown through the Qt back end
// on the host's road (a linear dimension, the pickers filled as a page
// starts), each sheet's screenshot against a reference picture of the
// offscreen platform.  The application object exists before the plug-ins
// start, so the process is its own.
#include <cstdlib>

#include "dim_pages_fixture.h"
#include "qt_picture.h"
#include "qtpeer/backend.h"
#include "support/test_env.h"

namespace {

CWinApp g_application("DimPagesPeer");

using namespace dimpages;

class PeerDimPages : public DimPagesTest {
 protected:
  void SetUp() override {
    // Screenshots go to a folder of this process's own: the program runs
    // whole and shuffled side by side.
    setenv("TEST_TMPDIR", qvtest::NewTempDir("dimpagespeer").c_str(), 1);
    qttest::AttachForTest();
    DimPagesTest::SetUp();
  }
  void TearDown() override {
    DimPagesTest::TearDown();
    qttest::DetachAfterTest();
  }
  static void ExpectLikeReference(HWND sheet, const char* name) {
    qv::qt::PumpMessages();
    qttest::ExpectScreenshotLikeReference(sheet, std::string(QV_TEST_SOURCE_DIR) + "/reference", name);
  }
};

TEST_F(PeerDimPages, TheThreePagesOfALinearDimensionMatchTheirReferences) {
  GraphicRecord* g = Linear();
  SetU(g, "$DIMTOL", 1);
  SetU(g, "$DIMBLK2", 10);
  GraphicSetTextFont(g, "Liberation Sans");
  RunSheet([&](CGraphicPropertySheet* sheet, HWND d) {
    const struct {
      UINT page;
      const char* picture;
    } pages[] = {{kFormat, "dim_format_page_qt.png"},
                 {kAdvancedFormat, "dim_advanced_format_page_qt.png"},
                 {kAdvancedText, "dim_advanced_text_page_qt.png"}};
    for (const auto& p : pages) {
      CGraphicPropertyPage* page = Show(sheet, p.page);
      ASSERT_NE(page, nullptr);
      ASSERT_NE(qv::qt::PeerWidget(page->m_hWnd), nullptr);
      ExpectLikeReference(d, p.picture);
    }
    EndDialog(d, IDCANCEL);
  });
}

}  // namespace
