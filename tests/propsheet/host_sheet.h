// The host's road into the graphic property sheet, as the reference host
// takes it: a drawing with graphics, the selection copied into a
// container, the sheet over the copies (its layer picker filled when a
// page starts, as the host fills pickers), shown through the dialog
// driver; on OK each changed copy replaces its graphic in one undo record.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mfc/afxmsg.h"
#include "modlx40.h"
#include "propsheet/graphic_sheet.h"
#include "propsheet/pickers.h"
#include "support/test_env.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/message.h"
#include "win/ui.h"

namespace sheettest {

// Builds an app and a drawing from a temporary ini file, then runs the graphic property sheet
// modally while a test callback plays the user. The drawing must exist before a dialog starts,
// because the message hook reaches it through the static g_fixture to fill the pickers. RunSheet
// edits copies held in a separate container, so a cancelled run leaves the drawing's graphics
// alone and OK swaps the copies in. After such a swap the graphics shown are different records, so
// tests have to fetch them again with Shown().
class HostSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    PropPageInit();
    const std::string ini = qvtest::NewTempDir("hostsheet") + "/host.ini";
    qvtest::WriteFile(ini, "[LUnit_Table]\nmm=1\ncm=10\nin=25.4\n[PenWidths]\nmm=0.25,0.35,0.5,2\nin=0.01,0.02\n"
                           "[FontSizes]\nmm=2.5,3.5,5\n[Color_Palette]\n1=Red,255,0,0\n2=Green,0,255,0\n3=Blue,0,0,255\n4=Black,0,0,0\n");
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "HostSheetTest", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    vars = DrawingGetTable(drawing, "_DrawingDefaults_");
    for (uint16_t unit : {20531, 20532, 20533, 20534}) TableSetStringVar(vars, unit, "mm");
    TableSetStringVar(vars, 20668, "Liberation Sans");
    UndoEngineNew(drawing);
    AppSetActiveDrawing(app, drawing);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    ASSERT_NE(root, nullptr);
    DrawingSetGraphic(drawing, root);
    // Takes out the driver that was installed and keeps it, so TearDown can put it back.
    old_driver_ = qv::win::SetDialogDriver(nullptr);
    hook_ = SetWindowsHookEx(WH_CALLWNDPROC, &FillOnStart, nullptr, 0);
    // Set only after app and drawing exist, since the hook reads both through it.
    g_fixture = this;
    qv::win::ClearRecorded();
    qv::mfc::ClearRecordedAfxMessageBoxes();
  }
  void TearDown() override {
    // Cleared first, so a dialog message arriving during teardown is passed on without touching
    // the drawing about to be freed.
    g_fixture = nullptr;
    UnhookWindowsHookEx(hook_);
    qv::win::SetDialogDriver(old_driver_);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    // The drawing goes before the app it was created in.
    DrawingDispose(&drawing);
    AppDispose(&app);
    CWnd::DeleteTempMap();
  }

  GraphicRecord* AddGraphic(int kind, bool selected = true) {
    GraphicRecord* g = GraphicNewEx(app, 0, kind, nullptr, 1);
    EXPECT_NE(g, nullptr);
    GraphicAdd(root, g);
    // RunSheet takes up selected graphics only, so passing false keeps this one out of the sheet.
    if (selected) GraphicSetSelected(g, 1);
    return g;
  }
  // The shown graphics of the drawing, in order.
  std::vector<GraphicRecord*> Shown() const {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1)) out.push_back(g);
    return out;
  }
  static std::string Info(GraphicRecord* g) {
    char text[256] = "";
    GraphicGetInfoString(g, text, sizeof text, nullptr);
    return text;
  }

  // Shows the sheet over copies of the selected graphics, the driver run
  // once the sheet is up; the sheet's result.  OK replaces the graphics.
  INT_PTR RunSheet(const std::function<void(CGraphicPropertySheet*, HWND)>& driver) {
    std::vector<GraphicRecord*> selected;
    for (GraphicRecord* g : Shown())
      if (GraphicGetSelected(g)) selected.push_back(g);
    GraphicRecord* container = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    GraphicAttach(container, drawing);
    std::vector<std::pair<GraphicRecord*, GraphicRecord*>> pairs;
    for (GraphicRecord* g : selected) {
      GraphicRecord* copy = GraphicCopyEx(g, nullptr, 0, GRAPHIC_COPY_VERTICES);
      GraphicAdd(container, copy);
      GraphicSetSelected(copy, 1);
      // Pairs stay in drawing order, so after OK each copy can take the place of its own original.
      pairs.emplace_back(g, copy);
    }
    CGraphicPropertySheet* sheet = InitGraphicPropertySheet(nullptr, app, drawing, container, 4);
    for (auto& [original, copy] : pairs) AddGraphicPropertyPage(app, copy, sheet);
    // The first driver call hands over to the test. A second one means the modal loop is still
    // running, which is reported as a failure and ends the sheet instead of leaving DoModal
    // waiting.
    int step = 0;
    qv::win::SetDialogDriver([&](HWND d) {
      if (step++ == 0) {
        driver(sheet, d);
        // An empty message keeps the loop turning, so the second call comes even when no other
        // input follows.
        if (IsWindow(d)) PostMessage(d, WM_NULL, 0, 0);
      } else {
        ADD_FAILURE() << "the sheet is still up";
        EndDialog(d, IDCANCEL);
      }
    });
    const INT_PTR result = sheet->DoModal();
    qv::win::SetDialogDriver(nullptr);
    // The sheet goes before the container, as its pages were given the copies inside it.
    delete sheet;
    if (result == IDOK) {
      UndoEngineStartRecord(drawing, "Properties");
      // Each pair is swapped, whether or not a page changed its copy.
      for (auto& [original, copy] : pairs) {
        // The copy must leave the container first, or disposing the container below would take it
        // along while root holds it too.
        GraphicDelete(container, copy);
        GraphicInsert(root, original, copy);
        // The original is hidden rather than disposed, because the undo record still refers to it.
        // Both graphics go into the one record, so a single undo covers the whole swap.
        GraphicSetNormal(original, 0);
        UndoEngineAddGraphic(drawing, original);
        UndoEngineAddGraphic(drawing, copy);
      }
      UndoEngineEndRecord(drawing);
    }
    GraphicAttach(container, nullptr);
    GraphicDispose(&container);
    return result;
  }

  // Messages as the user's clicks and typing send them.
 public:
  static void Notify(CWnd* page, int id, int code) {
    HWND control = GetDlgItem(page->m_hWnd, id);
    // SendMessage returns only after the page has handled the notice, so a test can check the
    // outcome on its next line.
    SendMessage(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
  }
  static std::string Text(CWnd* page, int id) {
    HWND h = GetDlgItem(page->m_hWnd, id);
    // One char more than the length leaves room for the terminator: "10" needs a buffer of 3, and
    // returning through c_str() drops the null again.
    std::string s(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
    GetWindowText(h, s.data(), static_cast<int>(s.size()));
    return s.c_str();
  }
  static void Press(CWnd* page, int id) { Notify(page, id, BN_CLICKED); }

 protected:

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  TableRecord* vars = nullptr;
  GraphicRecord* root = nullptr;

 private:
  // The host fills a page's pickers before the page's first exchange, each
  // from the active drawing's table of its kind.
  static LRESULT FillOnStart(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    // The hook sees a sent message before the target window does, so the pickers are filled by the
    // time the page handles WM_INITDIALOG.
    if (code == HC_ACTION && call && call->message == WM_INITDIALOG && g_fixture) {
      DrawingRecord* d = g_fixture->drawing;
      const struct {
        int id;
        TableRecord* table;
        uint32_t current;
      } pickers[] = {{32008, LayerGetHandle(d), PICKER_KEY_INDETERMINATE},
                     {32021, LineStyleGetHandle(d), PICKER_KEY_INDETERMINATE},
                     {32024, BrushStyleGetHandle(d), PICKER_KEY_INDETERMINATE},
                     {32005, NamedColorsGetHandle(g_fixture->app), PICKER_COLOR_INDETERMINATE},
                     {32006, NamedColorsGetHandle(g_fixture->app), PICKER_COLOR_INDETERMINATE},
                     {32023, NamedColorsGetHandle(g_fixture->app), PICKER_COLOR_INDETERMINATE}};
      // Ids the dialog lacks are skipped, so one list serves pages of different kinds.
      for (const auto& p : pickers)
        if (HWND picker = GetDlgItem(call->hwnd, p.id)) {
          TableFillRequest request{p.table, {}, p.current};
          SendMessage(picker, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
        }
      if (HWND faces = GetDlgItem(call->hwnd, 32000)) {
        TableFillRequest request{nullptr, {}, 1};
        request.value.face = "Liberation Sans";
        SendMessage(faces, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
      }
      if (HWND sizes = GetDlgItem(call->hwnd, 32001)) {
        TableFillRequest request{LayerGetHandle(d), {}, 1};
        // One of the mm sizes listed under [FontSizes] in the ini.
        request.value.number = 3.5f;
        SendMessage(sizes, WM_FILLPICKER, 0, reinterpret_cast<LPARAM>(&request));
      }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  // A hook procedure gets no user data, so it finds the fixture through this static; only one
  // fixture can be live at a time.
  static inline HostSheetTest* g_fixture = nullptr;
  qv::win::DialogDriver old_driver_;
  HHOOK hook_ = nullptr;
};

}  // namespace sheettest
