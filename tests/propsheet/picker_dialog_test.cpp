// A dialog template naming the pickers' window classes: each control
// becomes the picker of its id (one without a picker stays a plain combo
// box), the dialog reflects the owner-draw messages to them, and the filled
// dialog matches its reference picture (drawn headless).
#include "mfc/dialog.h"
#include "picker_fixture.h"

namespace pickertest {
namespace {

using PickerDialog = PickerTest;

TEST_F(PickerDialog, TemplateControlsBecomePickersAndMatchTheReference) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create("PICKERDLG", parent.get()));
  struct Case {
    int id;
    const CRuntimeClass* made;
  } cases[] = {{32008, RUNTIME_CLASS(CLayerControl)},      {32005, RUNTIME_CLASS(CColorControl)},
               {32004, RUNTIME_CLASS(CLineStyleControlC)}, {32021, RUNTIME_CLASS(CLineStyleControlL)},
               {32024, RUNTIME_CLASS(CBrushStyleControlL)}, {32002, nullptr}};
  for (const Case& c : cases) {
    HWND item = GetDlgItem(dialog.m_hWnd, c.id);
    ASSERT_NE(item, nullptr) << c.id;
    CWnd* object = CWnd::FromHandlePermanent(item);
    EXPECT_EQ(object ? object->GetRuntimeClass() : nullptr, c.made) << c.id;
  }
  FillPickerDialog(dialog.m_hWnd);
  InvalidateRect(dialog.m_hWnd, nullptr, TRUE);
  ExpectReferencePicture(dialog.m_hWnd, "picker_dialog.png");
  dialog.DestroyWindow();
}

}  // namespace
}  // namespace pickertest
