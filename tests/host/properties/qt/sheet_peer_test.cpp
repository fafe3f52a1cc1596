// The host's property sheet of the selection shown through the Qt back end
// on the offscreen platform: the widened layout with the preview column,
// the sheet's own frame painted beneath its pages, the test kind's page
// with what the user typed, against a reference picture; a click through
// Qt on a page's edit reaches that edit.
#include <QCoreApplication>
#include <QTest>

#include "comctl/commctrl.h"
#include "properties_fixture.h"
#include "qt_picture.h"
#include "qtpeer/backend.h"
#include "win/ui.h"

namespace propertiestest {
namespace {

class SheetPeer : public PropertiesTest {
 protected:
  void SetUp() override {
    qttest::AttachForTest();
    PropertiesTest::SetUp();
  }
  void TearDown() override {
    PropertiesTest::TearDown();
    qttest::DetachAfterTest();
  }
};

TEST_F(SheetPeer, TheSheetMatchesItsReference) {
  qvhost::CSelectionProperties session(app, drawing);
  CGraphicPropertySheet* sheet = session.Prepare();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(session.Create());
  CPropertyPage* box = sheet->FindPage(29950);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(sheet->SetActivePage(box));
  qv::qt::PumpMessages();
  // A click through Qt on the width edit gives it the focus.
  HWND edit = GetDlgItem(box->m_hWnd, 10);
  QWidget* widget = qv::qt::PeerWidget(edit);
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  qv::qt::PumpMessages();
  EXPECT_EQ(GetFocus(), edit);
  SetDlgItemText(box->m_hWnd, 11, "typed");
  qttest::ExpectScreenshotLikeReference(sheet->m_hWnd, std::string(QV_TEST_SOURCE_DIR) + "/reference",
                                        "selection_sheet.png");
  sheet->DestroyWindow();
}

}  // namespace
}  // namespace propertiestest
