// Without an automation library the application and its drawings are made
// without automation objects; nothing fails.
#include <gtest/gtest.h>

#include "modlx40.h"
#include "win/win.h"

namespace {

// A module of that name counts only if it also exports "AppHook". GetModuleHandle looks up without
// loading, so asking does not bring the library in.
bool Loaded() {
  HMODULE m = GetModuleHandle("NORVAX40.DLL");
  return m && GetProcAddress(m, "AppHook");
}

// Lives on the test's stack, so the reference counts are constants and Release frees nothing.
struct Outer : IUnknown {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

TEST(AutomationMissingTest, RecordsAreMadeWithoutAutomation) {
  Outer outer;
  IUnknown* inner = nullptr;
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, &outer, &inner);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(AppGetWrapper(app), nullptr);
  DrawingRecord* d = AppDrawingNewEx(app, 0, &outer, &inner);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(DrawingGetWrapper(d), nullptr);
  EXPECT_FALSE(Loaded());
  DrawingDispose(&d);
  AppDispose(&app);
}

}  // namespace
