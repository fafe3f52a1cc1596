// A drawing of two graphics of the test kind "QVTestBox" and a line, all
// selected, with an undo engine; the test kind bound from its own folder
// into the application's regen table; one application object for the
// program (the property sheet library and the kind's module link their
// resources to it once).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/app.h"
#include "modlx40.h"
#include "ole/bstr.h"
#include "support/graphic_info.h"
#include "selection_properties.h"
#include "win/module.h"

namespace propertiestest {

inline CWinApp& TheApp() {
  static CWinApp app("SelectionProperties");
  return app;
}

class PropertiesTest : public testing::Test {
 protected:
  void SetUp() override {
    TheApp();
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "SelectionProperties", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    RegenMethodTableInit(AppGetTable(app, "_RegenMethods_"), QV_SHEET_REGENS);
    kind = RegenMethodFromName(app, "QVTestBox");
    ASSERT_GT(kind, 0);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    UndoEngineNew(drawing);
    AppSetActiveDrawing(app, drawing);
    walls = LayerNew(drawing, "Walls", 1, 0, 0, RGB(200, 0, 0), 0, 0);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    ASSERT_NE(root, nullptr);
    DrawingSetGraphic(drawing, root);
    for (const char* info : {"first", "second", "line"}) {
      GraphicRecord* g = GraphicNewEx(app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
      ASSERT_NE(g, nullptr);
      GraphicAdd(root, g);
      const bool box = std::string(info) != "line";
      if (box) GraphicSetRegenMethod(g, kind);
      GraphicSetPenWidth(g, box ? 0.25 : 0.1);
      GraphicSetLayer(g, static_cast<int16_t>(walls));
      SetInfo(g, info);
      GraphicSetSelected(g, 1);
      originals.push_back(g);
    }
  }
  void TearDown() override {
    DrawingDispose(&drawing);
    AppDispose(&app);
    CWnd::DeleteTempMap();
  }

  // The shown graphics of the root, in order.
  std::vector<GraphicRecord*> Shown() const {
    std::vector<GraphicRecord*> out;
    GraphicRecord* root = DrawingGetRootGraphic(drawing);
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(root, &it, 0, 1); g; g = GraphicNext(root, &it, 0, 1)) out.push_back(g);
    return out;
  }
  static std::string Info(GraphicRecord* g) { return qvtest::GraphicInfo(g); }
  static void SetInfo(GraphicRecord* g, const char* text) { qvtest::SetGraphicInfo(g, text); }
  // What the kind's picker page saw when its WM_INITDIALOG began.
  static void PickerCountsAtInit(int32_t* layers, int32_t* colours) {
    HMODULE kind_module = GetModuleHandle("libQVSHEETKIND.so");
    auto counts = kind_module ? reinterpret_cast<void (*)(int32_t*, int32_t*)>(
                                    GetProcAddress(kind_module, "testBoxPickerCountsAtInit"))
                              : nullptr;
    *layers = *colours = -2;
    if (counts) counts(layers, colours);
  }

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  int32_t kind = 0;
  uint16_t walls = 0;
  std::vector<GraphicRecord*> originals;
};

}  // namespace propertiestest
