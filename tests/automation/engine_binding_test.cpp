// The engine's binding of the built NORVAX40, as the engine's own
// automation tests bind their stand-in: an application and a drawing made
// with outer objects get their aggregated objects through AppHook and
// DwgHook of the library the engine loads from its folder; disposing the
// drawing leaves its object stale; disposing the application detaches and
// unloads the library.
#include <gtest/gtest.h>

#include "interfaces.h"
#include "server_fixture.h"
#include "modlx40.h"
#include "support/test_env.h"
#include "win/win.h"

namespace {

using norvaxtest::Outer;

bool LibraryLoaded() { return GetModuleHandle("NORVAX40.DLL") != nullptr; }

TEST(EngineBinding, ApplicationAndDrawingGetTheBuiltLibrarysObjects) {
  const std::string ini = qvtest::WriteFile(qvtest::NewTempDir("norvax_binding") + "/host.ini", "[System_Defaults]\n");
  Outer app_outer;
  AppRecord* app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "Bound", 0, &app_outer, &app_outer.inner);
  ASSERT_NE(app, nullptr);
  ASSERT_NE(app_outer.inner, nullptr);
  EXPECT_TRUE(LibraryLoaded());
  EXPECT_NE(AppGetWrapper(app), nullptr);
  IApplication* application = nullptr;
  ASSERT_EQ(app_outer.inner->QueryInterface(IID_IApplication, reinterpret_cast<void**>(&application)), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(application->get_ProfileName(&text), S_OK);
  SysFreeString(text);

  Outer dwg_outer;
  DrawingRecord* d = AppDrawingNewEx(app, 1, &dwg_outer, &dwg_outer.inner);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(dwg_outer.inner, nullptr);
  EXPECT_NE(DrawingGetWrapper(d), nullptr);
  norvax::IDrawing* drawing = nullptr;
  ASSERT_EQ(dwg_outer.inner->QueryInterface(norvax::IID_IDrawing, reinterpret_cast<void**>(&drawing)), S_OK);
  LONG handle = 0;
  ASSERT_EQ(drawing->get__Handle(&handle), S_OK);
  EXPECT_EQ(DrawingFromHandle(static_cast<uint32_t>(handle)), d);
  // The drawings collection of the library's object sees the drawing.
  IDispatch* drawings = nullptr;
  ASSERT_EQ(application->get_Drawings(&drawings), S_OK);
  LONG count = 0;
  ASSERT_EQ(reinterpret_cast<norvax::IDrawings*>(drawings)->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  drawings->Release();

  DrawingDispose(&d);
  EXPECT_EQ(drawing->get__Handle(&handle), OLE_E_BLANK);
  drawing->Release();
  dwg_outer.inner->Release();
  application->Release();
  // The host's order: its reference goes, then the engine application,
  // which unloads the library.
  app_outer.inner->Release();
  AppDispose(&app);
  EXPECT_FALSE(LibraryLoaded());
}

}  // namespace
