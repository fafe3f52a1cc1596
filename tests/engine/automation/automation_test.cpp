// Application and drawing records with their automation objects, made by
// the stand-in NORVAX40 beside the engine: attach, detach, failing hooks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "modlx40.h"
#include "win/win.h"

namespace {

struct Outer : IUnknown {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

template <typename F>
F Probe(const char* name) {
  HMODULE m = GetModuleHandle("NORVAX40.DLL");
  return m ? reinterpret_cast<F>(GetProcAddress(m, name)) : nullptr;
}

// Whether the library is loaded: its exports can be found.
bool Loaded() { return Probe<int (*)()>("fakeLiveObjects") != nullptr; }

int LiveObjects() {
  auto f = Probe<int (*)()>("fakeLiveObjects");
  return f ? f() : -1;
}
int AttachZeroCount() {
  auto f = Probe<int (*)()>("fakeAttachZeroCount");
  return f ? f() : -1;
}

int TablesInChain() {
  int n = 0;
  uintptr_t it = 0;
  for (TableRecord* t = TableFirst(&it); t; t = TableNext(&it)) ++n;
  return n;
}

class AutomationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("FAKE_NORVAX_APPHOOK");
    unsetenv("FAKE_NORVAX_DWGHOOK");
  }
  Outer outer_;
};

TEST_F(AutomationTest, ApplicationAndDrawingGetTheirObjects) {
  IUnknown* app_inner = nullptr;
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, &outer_, &app_inner);
  ASSERT_NE(app, nullptr);
  ASSERT_NE(app_inner, nullptr);
  EXPECT_NE(AppGetWrapper(app), nullptr);
  EXPECT_TRUE(Loaded());
  char folder[1024];
  GetPlugInDir(0, folder, sizeof folder);
  char path[16384];
  GetEnvironmentVariable("PATH", path, sizeof path);
  EXPECT_EQ(std::string(path).rfind(folder, 0), 0u) << path;

  IUnknown* dwg_inner = nullptr;
  DrawingRecord* d = AppDrawingNewEx(app, 0, &outer_, &dwg_inner);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(dwg_inner, nullptr);
  EXPECT_NE(DrawingGetWrapper(d), nullptr);
  EXPECT_EQ(LiveObjects(), 2);
  int attached = AttachZeroCount();
  DrawingDispose(&d);
  EXPECT_EQ(AttachZeroCount(), attached + 1);
  dwg_inner->Release();
  EXPECT_EQ(LiveObjects(), 1);

  // A drawing without the two automation arguments gets no object.
  d = AppDrawingNewEx(app, 0, nullptr, nullptr);
  EXPECT_EQ(DrawingGetWrapper(d), nullptr);
  DrawingDispose(&d);

  app_inner->Release();  // the host's reference; the engine holds its own
  EXPECT_EQ(LiveObjects(), 1);
  AppDispose(&app);
  // Told, released, and the library unloaded with the application.
  EXPECT_FALSE(Loaded());
}

TEST_F(AutomationTest, AFailingAppHookFailsTheApplication) {
  int tables = TablesInChain();
  setenv("FAKE_NORVAX_APPHOOK", "fail", 1);
  IUnknown* inner = reinterpret_cast<IUnknown*>(&outer_);
  EXPECT_EQ(AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, &outer_, &inner), nullptr);
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(AppGetCurrentApp(), nullptr);
  EXPECT_EQ(TablesInChain(), tables);  // every table of the half-made application is gone
  EXPECT_FALSE(Loaded());
}

TEST_F(AutomationTest, AFailingDwgHookDisposesTheDrawing) {
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "x", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  int tables = TablesInChain();
  setenv("FAKE_NORVAX_DWGHOOK", "fail", 1);
  IUnknown* inner = nullptr;
  EXPECT_EQ(AppDrawingNewEx(app, 0, &outer_, &inner), nullptr);
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(AppDrawingCount(app), 0);
  EXPECT_EQ(TablesInChain(), tables);
  EXPECT_FALSE(Loaded());
  // Without the out pointer the hook is not asked at all.
  unsetenv("FAKE_NORVAX_DWGHOOK");
  DrawingRecord* d = DrawingNewEx(&outer_, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(DrawingGetWrapper(d), nullptr);
  DrawingDispose(&d);
  AppDispose(&app);
}

}  // namespace
