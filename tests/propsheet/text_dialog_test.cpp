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
  GraphicRecord* root = GraphicNewEx(app, 0, GRAPHIC_KIND_DATA, nullptr, 0);
  GraphicReplaceKindData(root, "QVW25DimLin", 12);
  const uint16_t style = BlocksAddBlock(DrawingGetPropertyTrees(drawing), "Architectural", root);
  AppSetActiveDrawing(app, drawing);
  UnitsSetAngularSystem(vars, 4);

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
  TableFillRequest face{nullptr, {}, 1};
  face.value.face = "Liberation Serif";
  SendDlgItemMessage(dialog.m_hWnd, 32000, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&face));
  FillNumber(GetDlgItem(dialog.m_hWnd, 32001), LayerGetHandle(drawing), 3.5f, 1);
  Fill(GetDlgItem(dialog.m_hWnd, 32015), DrawingGetPropertyTrees(drawing), style);
  FillNumber(GetDlgItem(dialog.m_hWnd, 32028), LayerGetHandle(drawing), -static_cast<float>(0.35 / 25.4), 1);

  CNORVCheckListBox checks;
  ASSERT_TRUE(checks.SubclassWindow(GetDlgItem(dialog.m_hWnd, 200)));
  checks.SendMessage(LB_SETITEMHEIGHT, 0, checks.ItemHeight());
  checks.AddString("Layer 0", 1);
  checks.AddString("Walls", 0);
  checks.AddString("Doors", 1);
  CMySpinButtonCtrl spin;
  ASSERT_TRUE(spin.SubclassWindow(GetDlgItem(dialog.m_hWnd, 202)));
  spin.SetRange(-720, 720);
  ASSERT_NE(spin.GetBuddy(), nullptr);
  SetDlgItemText(dialog.m_hWnd, 201, "N 45\xB0" "00'0\" E");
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
