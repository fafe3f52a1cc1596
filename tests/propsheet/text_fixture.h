// The text pickers' fixture: an application with an INI file of its own
// (sections "PenWidths" and "FontSizes"), a drawing whose unit variables
// the tests set, and helpers to fill and paint the pickers.
#pragma once

#include <string>

#include "picker_fixture.h"
#include "profile_values.h"
#include "propsheet/controls.h"
#include "propsheet/text_pickers.h"
#include "support/test_env.h"

namespace pickertest {

class TextPickerTest : public PickerTest {
 protected:
  void SetUp() override {
    ini = qvtest::NewTempDir("textpickers") + "/app.ini";
    qvtest::WriteFile(ini,
                      "[LUnit_Table]\nmm=1\ncm=10\nin=25.4\n"
                      "[PenWidths]\n"
                      "mm=0.25,0.35,0.5,0.50,0.7\n"
                      "in=0.01,0.02\n"
                      "millimetres=*mm\n"
                      "[FontSizes]\n"
                      "mm=2.5,3.5,5\n"
                      "in=0.125,0.25\n");
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "TextPickerTest", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    vars = qv::propsheet::DrawingVariables(drawing);
    ASSERT_NE(vars, nullptr);
    SetVar(20531, "mm");
    SetVar(20533, "mm");
    SetVar(20534, "mm");
    SetVar(20668, "Arial");
    parent = std::make_unique<RecordingParent>();
    ASSERT_TRUE(parent->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void SetVar(uint16_t id, const char* text) { TableSetStringVar(vars, id, text); }
  // Replaces the preset sections (the unit table stays).
  void SetIni(const std::string& text) { qvtest::WriteFile(ini, "[LUnit_Table]\nmm=1\ncm=10\nin=25.4\n" + text); }

  // A drop-down picker (with its edit field) made by its window class.
  HWND MakeDropDown(int id) {
    return CreateWindowEx(0, "QVComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                          10, 10, 200, 24, parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                          nullptr);
  }
  static void FillNumber(HWND window, TableRecord* table, float number, uint32_t flag) {
    TableFillRequest request{table, {}, flag};
    request.value.number = number;
    SendMessage(window, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
  }
  static std::string EditText(HWND window) {
    std::string text(static_cast<size_t>(GetWindowTextLength(window)) + 1, '\0');
    GetWindowText(window, text.data(), static_cast<int>(text.size()));
    return text.c_str();
  }
  static int Selected(HWND window) { return static_cast<int>(SendMessage(window, CB_GETCURSEL, 0, 0)); }
  // The log of one paint of an item on a fresh recording DC.
  template <class T>
  std::vector<std::string> Paint(HWND window, int index, UINT state = 0, RECT rect = {0, 0, 200, 16}) {
    HDC dc = qv::gdi::CreateRecordingDC(220, 40);
    DRAWITEMSTRUCT d = Item(window, index, rect, ODA_DRAWENTIRE, state);
    d.hDC = dc;
    Picker<T>(window)->DrawItem(&d);
    std::vector<std::string> log = qv::gdi::RecordedCalls(dc);
    DeleteDC(dc);
    return log;
  }

  // Loads the dialog TEXTPICKERDLG (pickers.rcs): a "QVW25DimLin" style
  // tree, the four text pickers, three rows of the check list and the
  // spin's range; `checks` and `spin` subclass the dialog's list and spin.
  void FillTextDialog(HWND dialog, CNORVCheckListBox& checks, CMySpinButtonCtrl& spin) {
    GraphicRecord* root = GraphicNewEx(app, 0, GRAPHIC_KIND_DATA, nullptr, 0);
    GraphicReplaceKindData(root, "QVW25DimLin", 12);
    const uint16_t style = BlocksAddBlock(DrawingGetPropertyTrees(drawing), "Architectural", root);
    AppSetActiveDrawing(app, drawing);
    UnitsSetAngularSystem(vars, 4);
    TableFillRequest face{nullptr, {}, 1};
    face.value.face = "Liberation Serif";
    SendDlgItemMessage(dialog, 32000, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&face));
    FillNumber(GetDlgItem(dialog, 32001), LayerGetHandle(drawing), 3.5f, 1);
    Fill(GetDlgItem(dialog, 32015), DrawingGetPropertyTrees(drawing), style);
    FillNumber(GetDlgItem(dialog, 32028), LayerGetHandle(drawing), -static_cast<float>(0.35 / 25.4), 1);
    ASSERT_TRUE(checks.SubclassWindow(GetDlgItem(dialog, 200)));
    checks.SendMessage(LB_SETITEMHEIGHT, 0, checks.ItemHeight());
    checks.AddString("Layer 0", 1);
    checks.AddString("Walls", 0);
    checks.AddString("Doors", 1);
    ASSERT_TRUE(spin.SubclassWindow(GetDlgItem(dialog, 202)));
    spin.SetRange(-720, 720);
    ASSERT_NE(spin.GetBuddy(), nullptr);
    SetDlgItemText(dialog, 201, "N 45\xB0" "00'0\" E");
  }

  std::string ini;
  TableRecord* vars = nullptr;
};

}  // namespace pickertest
