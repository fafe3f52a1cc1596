// The pickers' dialogs shown through the Qt back end on the offscreen
// platform: the owner-drawn pickers' own pictures, the check list and the
// spin inside Qt's widgets, each dialog's screenshot against its
// reference picture.
#include <QCoreApplication>

#include "comctl/commctrl.h"
#include "mfc/dialog.h"
#include "qt_picture.h"
#include "qtpeer/backend.h"
#include "text_fixture.h"
#include "win/ui.h"

namespace pickertest {
namespace {

// The text pickers' fixture (which holds the plain pickers' too) with the
// back end attached before the first window is made.
class DialogPeer : public TextPickerTest {
 protected:
  void SetUp() override {
    qttest::AttachForTest();
    TextPickerTest::SetUp();
  }
  void TearDown() override {
    TextPickerTest::TearDown();
    qttest::DetachAfterTest();
  }
  static void ExpectLikeReference(HWND dialog, const char* name) {
    qttest::ExpectScreenshotLikeReference(dialog, std::string(QV_TEST_SOURCE_DIR) + "/reference", name);
  }
};

TEST_F(DialogPeer, PickerDialogMatchesItsReference) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create("PICKERDLG", parent.get()));
  FillPickerDialog(dialog.m_hWnd);
  ASSERT_NE(qv::qt::PeerWidget(dialog.m_hWnd), nullptr);
  for (int id : {32008, 32005, 32004, 32021, 32024, 32002})
    EXPECT_NE(qv::qt::PeerWidget(GetDlgItem(dialog.m_hWnd, id)), nullptr) << id;
  ExpectLikeReference(dialog.m_hWnd, "picker_dialog_qt.png");
  dialog.DestroyWindow();
}

TEST_F(DialogPeer, TextPickerDialogMatchesItsReference) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create("TEXTPICKERDLG", parent.get()));
  CNORVCheckListBox checks;
  CMySpinButtonCtrl spin;
  FillTextDialog(dialog.m_hWnd, checks, spin);
  ExpectLikeReference(dialog.m_hWnd, "text_picker_dialog_qt.png");
  spin.UnsubclassWindow();
  checks.UnsubclassWindow();
  dialog.DestroyWindow();
}

}  // namespace
}  // namespace pickertest
