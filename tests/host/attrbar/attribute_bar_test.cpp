// The reference host's attribute bar end to end: the frame fills its
// pickers on PICKER_CREATED from the active drawing; a chosen pen width,
// a layer and a size typed into the size edit with Enter apply to the
// selected graphics in one undo record each; undo gives the old values.
#include <gtest/gtest.h>

#include "attribute_frame.h"
#include "mfc/app.h"
#include "propsheet/text_pickers.h"
#include "support/test_env.h"

namespace {

class AttributeBar : public testing::Test {
 protected:
  void SetUp() override {
    const std::string ini = qvtest::NewTempDir("attrbar") + "/host.ini";
    qvtest::WriteFile(ini, "[LUnit_Table]\nmm=1\nin=25.4\n[PenWidths]\nmm=0.25,0.35,0.5\n[FontSizes]\nmm=2.5,3.5,5\n");
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "AttributeBar", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    TableRecord* vars = DrawingGetTable(drawing, "_DrawingDefaults_");
    for (uint16_t unit : {20531, 20533, 20534}) TableSetStringVar(vars, unit, "mm");
    TableSetStringVar(vars, 20668, "Arial");
    UndoEngineNew(drawing);
    AppSetActiveDrawing(app, drawing);
    walls = LayerNew(drawing, "Walls", 1, 0, 0, 0, 0, 0);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    ASSERT_NE(root, nullptr);
    DrawingSetGraphic(drawing, root);
    for (int i = 0; i < 2; ++i) {
      GraphicRecord* line = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
      ASSERT_NE(line, nullptr);
      GraphicAdd(root, line);
      GraphicSetPenWidth(line, 0.1);
      lines.push_back(line);
    }
    text = GraphicNewEx(app, 0, GRAPHIC_KIND_TEXT, nullptr, 0);
    ASSERT_NE(text, nullptr);
    GraphicAdd(root, text);
    GraphicSetTextHeight(text, 2.5);
    GraphicSetSelected(lines[0], 1);
    GraphicSetSelected(text, 1);
    the_app = std::make_unique<CWinApp>("AttributeBar");
    frame = new qvhost::CAttributeFrame;
    ASSERT_TRUE(frame->CreateFrame());
    the_app->m_pMainWnd = frame;
  }
  void TearDown() override {
    the_app->m_pMainWnd = nullptr;
    if (frame) frame->DestroyWindow();
    the_app.reset();
    DrawingDispose(&drawing);
    AppDispose(&app);
    CWnd::DeleteTempMap();
  }
  // The visible graphics of the root, in order.
  std::vector<GraphicRecord*> Shown() {
    std::vector<GraphicRecord*> out;
    GraphicRecord* root = DrawingGetRootGraphic(drawing);
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1)) out.push_back(g);
    return out;
  }
  // The lines' pen widths (stored as floats).
  std::vector<float> PenWidths() {
    std::vector<float> out;
    for (GraphicRecord* g : Shown())
      if (GraphicGetKind(g) != GRAPHIC_KIND_TEXT) out.push_back(static_cast<float>(GraphicGetPenWidth(g)));
    return out;
  }
  double TextHeight() {
    for (GraphicRecord* g : Shown())
      if (GraphicGetKind(g) == GRAPHIC_KIND_TEXT) return GraphicGetTextHeight(g);
    return -1;
  }
  // What the combo box tells its parent when the user chooses item `index`.
  void Choose(UINT id, int index) {
    CComboControl* picker = frame->Picker(id);
    ASSERT_NE(picker, nullptr) << id;
    picker->SetCurSel(index);
    ::SendMessage(::GetParent(picker->m_hWnd), WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK),
                  reinterpret_cast<LPARAM>(picker->m_hWnd));
  }

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  std::vector<GraphicRecord*> lines;
  GraphicRecord* text = nullptr;
  uint16_t walls = 0;
  std::unique_ptr<CWinApp> the_app;
  qvhost::CAttributeFrame* frame = nullptr;  // deletes itself when its window goes
};

TEST_F(AttributeBar, PickersAreFilledFromTheActiveDrawing) {
  for (UINT id : {qvhost::kLayerId, qvhost::kColourId, qvhost::kLineStyleId, qvhost::kFaceId, qvhost::kSizeId,
                  qvhost::kPenWidthId}) {
    CComboControl* picker = frame->Picker(id);
    ASSERT_NE(picker, nullptr) << id;
    EXPECT_GT(picker->GetCount(), 0) << id;
  }
  // The pen-width picker shows the first selected graphic's width.
  auto* pens = static_cast<CPenWidthControl*>(frame->Picker(qvhost::kPenWidthId));
  EXPECT_FLOAT_EQ(static_cast<float>(pens->GetPenWidth()), 0.1f);
  // A picker that goes is forgotten.
  frame->Picker(qvhost::kColourId)->DestroyWindow();
  EXPECT_EQ(frame->Picker(qvhost::kColourId), nullptr);
}

TEST_F(AttributeBar, ChosenWidthAndLayerApplyToTheSelectionWithUndo) {
  auto* pens = static_cast<CPenWidthControl*>(frame->Picker(qvhost::kPenWidthId));
  const int listed = pens->FindStringExact(-1, "0.35 mm");
  ASSERT_GE(listed, 0);
  Choose(qvhost::kPenWidthId, listed);
  // The selected line and the text take the width (drawing units); the other line keeps its own.
  std::vector<float> widths = PenWidths();
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_FLOAT_EQ(static_cast<float>(widths[0]), 0.35f);
  EXPECT_FLOAT_EQ(static_cast<float>(widths[1]), 0.1f);
  EXPECT_EQ(Shown().size(), 3u);
  char prompt[32];
  UndoEngineUndoPrompt(drawing, prompt, sizeof prompt);
  EXPECT_STREQ(prompt, "Pen Width");
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_EQ(PenWidths(), (std::vector<float>{0.1f, 0.1f}));
  EXPECT_EQ(Shown().size(), 3u);

  CComboControl* layers = frame->Picker(qvhost::kLayerId);
  const int index = layers->FindItem(walls);
  ASSERT_GE(index, 0);
  Choose(qvhost::kLayerId, index);
  int on_walls = 0;
  for (GraphicRecord* g : Shown()) on_walls += GraphicGetLayer(g) == walls;
  EXPECT_EQ(on_walls, 2);
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  on_walls = 0;
  for (GraphicRecord* g : Shown()) on_walls += GraphicGetLayer(g) == walls;
  EXPECT_EQ(on_walls, 0);
}

TEST_F(AttributeBar, EnterInTheSizeEditSetsTheSelectedTexts) {
  CComboControl* sizes = frame->Picker(qvhost::kSizeId);
  HWND edit = ::GetDlgItem(sizes->m_hWnd, 1001);
  ASSERT_NE(edit, nullptr);
  ::SetWindowText(edit, "4.2");
  ::SetFocus(edit);
  ::SendMessage(edit, WM_KEYUP, VK_RETURN, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(TextHeight()), 4.2f);
  EXPECT_EQ(::GetFocus(), frame->m_hWnd);
  // The lines are no texts: they keep their own values and stay.
  EXPECT_EQ(PenWidths(), (std::vector<float>{0.1f, 0.1f}));
  ASSERT_EQ(UndoEngineUndo(drawing), 1);
  EXPECT_FLOAT_EQ(static_cast<float>(TextHeight()), 2.5f);
}

}  // namespace
