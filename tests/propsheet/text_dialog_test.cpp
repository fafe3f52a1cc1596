// A dialog template with the four text pickers, a check list box and an
// angle spin with its buddy: the controls become their classes, fill, and
// the dialog matches its reference picture (drawn headless).
#include "mfc/dialog.h"
#include "propsheet/controls.h"
#include "text_fixture.h"

namespace pickertest {
namespace {

using TextDialog = TextPickerTest;

TEST_F(TextDialog, TemplateControlsFillAndMatchTheReference) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create("TEXTPICKERDLG", parent.get()));
  struct Case {
    int id;
    const CRuntimeClass* made;
  } cases[] = {{32000, RUNTIME_CLASS(CFontFaceControl)},
               {32001, RUNTIME_CLASS(CFontSizeControl)},
               {32015, RUNTIME_CLASS(CStyleNameControl)},
               {32028, RUNTIME_CLASS(CPenWidthControl)}};
  for (const Case& c : cases) {
    CWnd* object = CWnd::FromHandlePermanent(GetDlgItem(dialog.m_hWnd, c.id));
    EXPECT_EQ(object ? object->GetRuntimeClass() : nullptr, c.made) << c.id;
  }
  CNORVCheckListBox checks;
  CMySpinButtonCtrl spin;
  FillTextDialog(dialog.m_hWnd, checks, spin);
  RECT r;
  spin.GetClientRect(&r);
  spin.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 1));
  spin.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 1));
  EXPECT_EQ(EditText(GetDlgItem(dialog.m_hWnd, 201)), "N 46\xB0" "00'0\" E");

  InvalidateRect(dialog.m_hWnd, nullptr, TRUE);
  ExpectReferencePicture(dialog.m_hWnd, "text_picker_dialog.png");
  spin.UnsubclassWindow();
  checks.UnsubclassWindow();
  dialog.DestroyWindow();
}

}  // namespace
}  // namespace pickertest
