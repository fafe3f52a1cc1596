// The host's property sheet of the selection end to end: the selection is
// replaced by copies in one undo record, the test kind adds its pages once
// for its two graphics, the pickers are filled before their page starts,
// typing, a tab click and OK (all as messages and user input) write the
// kind's property where the kind knows it and "Info" everywhere, and one
// undo gives the old graphics back.
#include "gdi/headless.h"
#include "mfc/afxmsg.h"
#include "mfc/dc.h"
#include "properties_fixture.h"
#include "propsheet/pickers.h"
#include "support/sheet_input.h"
#include "win/dialog.h"
#include "win/ui.h"

namespace propertiestest {
namespace {

void Type(HWND page, int id, const char* text) {
  SetDlgItemText(page, id, text);
  SendMessage(page, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

using SelectionProperties = PropertiesTest;

TEST_F(SelectionProperties, TypedValuesGoToTheCopiesAndOneUndoTakesThemBack) {
  qvhost::CSelectionProperties session(app, drawing);
  CGraphicPropertySheet* sheet = session.Prepare();
  ASSERT_NE(sheet, nullptr);
  // Three copies in place of the three graphics, in one record.
  ASSERT_EQ(session.Copies().size(), 3u);
  EXPECT_EQ(Shown(), session.Copies());
  char prompt[32] = {};
  UndoEngineUndoPrompt(drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "Properties");
  // The kind's pages once, though two graphics asked for them.
  CPropertyPage* box = sheet->FindPage(29950);
  CPropertyPage* pickers = sheet->FindPage(29951);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(pickers, nullptr);
  int kind_pages = 0;
  for (int i = 0; i < sheet->GetPageCount(); ++i) kind_pages += sheet->GetPage(i) == box || sheet->GetPage(i) == pickers;
  EXPECT_EQ(kind_pages, 2);
  const int picker_index = sheet->GetPageIndex(pickers);

  auto old_driver = qv::win::SetDialogDriver(nullptr);
  int step = 0;
  qv::win::SetDialogDriver([&](HWND d) {
    switch (step++) {
      case 0: {
        // Filled before the page began: the layers and the colours.
        int32_t layers = 0, colours = 0;
        PickerCountsAtInit(&layers, &colours);
        EXPECT_GT(layers, 0);
        EXPECT_GT(colours, 0);
        auto* layer_picker = dynamic_cast<CComboControl*>(pickers->GetDlgItem(32008));
        ASSERT_NE(layer_picker, nullptr);
        EXPECT_EQ(layer_picker->GetCurSel(), layer_picker->FindItem(walls));
        sheet->SetActivePage(box);
        char text[64] = {};
        GetDlgItemText(box->m_hWnd, 10, text, sizeof text);
        EXPECT_STREQ(text, "0.25");  // both boxes' width
        Type(box->m_hWnd, 10, "0.75");
        Type(box->m_hWnd, 11, "typed");
        qvtest::ClickSheetTab(d, picker_index);  // leaving the page saves it
        break;
      }
      case 1:
        EXPECT_EQ(sheet->GetActivePage(), pickers);
        EXPECT_EQ(Info(session.Copies()[2]), "typed");
        // OK through the active page's own button.
        SendMessage(pickers->m_hWnd, WM_COMMAND, 500, reinterpret_cast<LPARAM>(pickers->GetDlgItem(500)->m_hWnd));
        break;
      default:
        ADD_FAILURE() << "still running";
        EndDialog(d, -5);
    }
  });
  const INT_PTR result = session.DoModal();
  qv::win::SetDialogDriver(old_driver);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(step, 2);

  // The kind's width where the kind knows it, the text everywhere; the
  // line's pen width is not the kind's and stays.
  const std::vector<GraphicRecord*> shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  const double widths[] = {0.75, 0.75, 0.1};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shown[i], session.Copies()[i]) << i;
    EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(shown[i])), static_cast<float>(widths[i])) << i;
    EXPECT_EQ(Info(shown[i]), "typed") << i;
    EXPECT_EQ(GraphicGetLastPropPage(shown[i]), 29951) << i;  // the page saved last: OK saves the active one
  }
  double through_kind = 0;
  EXPECT_EQ(RegenMethodGetPropertyEx(app, kind, shown[0], RegenMethodGetBaseID(app, kind) + 1, 0, VT_R8,
                                     &through_kind),
            1);
  EXPECT_DOUBLE_EQ(through_kind, 0.75);

  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_EQ(Shown(), originals);
  const char* infos[] = {"first", "second", "line"};
  const double old_widths[] = {0.25, 0.25, 0.1};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Info(originals[i]), infos[i]) << i;
    EXPECT_FLOAT_EQ(static_cast<float>(GraphicGetPenWidth(originals[i])), static_cast<float>(old_widths[i])) << i;
  }
}

TEST_F(SelectionProperties, NothingSelectedBuildsNoSheetAndRecordsNothing) {
  for (GraphicRecord* g : originals) GraphicSetSelected(g, 0);
  qvhost::CSelectionProperties session(app, drawing);
  EXPECT_EQ(session.Prepare(), nullptr);
  EXPECT_EQ(session.DoModal(), -1);
  EXPECT_EQ(UndoEngineUndo(drawing), 0);
  EXPECT_EQ(Shown(), originals);
}

// The box page's preview sample is of the test kind: drawing the preview
// regenerates it, then draws it into the rectangle given.
TEST_F(SelectionProperties, ThePreviewRegeneratesAKindsSampleAndDrawsIt) {
  qvhost::CSelectionProperties session(app, drawing);
  CGraphicPropertySheet* sheet = session.Prepare();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(session.Create());
  ASSERT_TRUE(sheet->SetActivePage(sheet->FindPage(29950)));
  GraphicRecord* sample = sheet->GetActivePreviewGraphic();
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(GraphicGetRegenMethod(sample) & 0xFFFF, kind);
  HMODULE kind_module = GetModuleHandle("libQVSHEETKIND.so");
  auto regens = kind_module ? reinterpret_cast<int32_t (*)()>(GetProcAddress(kind_module, "testBoxRegenCount"))
                            : nullptr;
  ASSERT_NE(regens, nullptr);
  ASSERT_NE(sheet->m_pPreview, nullptr);
  const int32_t before = regens();
  HDC dc = qv::gdi::CreateRecordingDC(120, 120);
  const RECT into{4, 4, 96, 96};
  sheet->DrawPreview(CDC::FromHandle(dc), sheet->m_pPreview->m_pViewport, &into);
  const std::vector<std::string> log = qv::gdi::RecordedCalls(dc);
  DeleteDC(dc);
  CDC::DeleteTempMap();
  EXPECT_GT(regens(), before);
  bool line = false;
  for (const std::string& call : log) line = line || call.rfind("Polyline", 0) == 0 || call.rfind("LineTo", 0) == 0;
  EXPECT_TRUE(line) << testing::PrintToString(log);
  sheet->DestroyWindow();
}

}  // namespace
}  // namespace propertiestest
