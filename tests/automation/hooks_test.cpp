// AppHook and DwgHook: what they pass to the installed makers, their out
// pointers, and the built library's exports answering before any maker.
#include <gtest/gtest.h>

#include "application.h"
#include "hooks.h"
#include "norvax_api.h"
#include "win/module.h"

namespace {

struct Seen {
  int calls = 0;
  IUnknown* outer = nullptr;
  IID iid{};
  void** out = nullptr;
  const void* record = nullptr;
} seen;

IUnknown* const kMade = reinterpret_cast<IUnknown*>(0x1234);

HRESULT FixtureApplication(IUnknown* outer, REFIID iid, void** out, AppRecord* app) {
  ++seen.calls;
  seen.outer = outer;
  seen.iid = iid;
  seen.out = out;
  seen.record = app;
  EXPECT_EQ(*out, nullptr) << "out is cleared before the maker runs";
  *out = kMade;
  return S_OK;
}

HRESULT FixtureDrawing(DrawingRecord* drawing, IUnknown* outer, IUnknown** out) {
  ++seen.calls;
  seen.outer = outer;
  seen.record = drawing;
  EXPECT_EQ(*out, nullptr);
  *out = kMade;
  return S_FALSE;
}

class Hooks : public ::testing::Test {
 protected:
  // The hooks start without makers (the E_NOTIMPL ones); the classes'
  // makers are put back afterwards.
  void SetUp() override {
    seen = {};
    norvax::SetApplicationObjectMaker(nullptr);
    norvax::SetDrawingObjectMaker(nullptr);
  }
  void TearDown() override { norvax::InstallObjectMakers(); }
};

TEST_F(Hooks, AppHookPassesTheRecordAndAsksForIUnknown) {
  auto* app = reinterpret_cast<AppRecord*>(0x5000);
  auto* outer = reinterpret_cast<IUnknown*>(0x6000);
  IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(AppHook(app, outer, &out), E_NOTIMPL);  // no maker installed
  EXPECT_EQ(out, nullptr);
  norvax::SetApplicationObjectMaker(FixtureApplication);
  out = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(AppHook(app, outer, &out), S_OK);
  EXPECT_EQ(out, kMade);
  EXPECT_EQ(seen.outer, outer);
  EXPECT_TRUE(seen.iid == IID_IUnknown);
  EXPECT_EQ(seen.record, app);
  EXPECT_EQ(seen.out, reinterpret_cast<void**>(&out));
  // Without an out pointer the maker still gets one of its own.
  EXPECT_EQ(AppHook(app, nullptr, nullptr), S_OK);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_NE(seen.out, nullptr);
  EXPECT_EQ(seen.outer, nullptr);
}

TEST_F(Hooks, DwgHookNeedsAnOutPointer) {
  auto* drawing = reinterpret_cast<DrawingRecord*>(0x7000);
  IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(DwgHook(drawing, nullptr, &out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  norvax::SetDrawingObjectMaker(FixtureDrawing);
  EXPECT_EQ(DwgHook(drawing, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(seen.calls, 0);
  auto* outer = reinterpret_cast<IUnknown*>(0x6000);
  out = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(DwgHook(drawing, outer, &out), S_FALSE);  // the maker's result, unchanged
  EXPECT_EQ(out, kMade);
  EXPECT_EQ(seen.record, drawing);
  EXPECT_EQ(seen.outer, outer);
}

// The engine binds both by name in the built library.
TEST_F(Hooks, TheBuiltLibraryExportsBoth) {
  HMODULE module = LoadLibraryPath(NORVAX40_PATH);
  ASSERT_NE(module, nullptr);
  using Hook = HRESULT (*)(void*, IUnknown*, IUnknown**);
  auto app_hook = reinterpret_cast<Hook>(GetProcAddress(module, "AppHook"));
  auto dwg_hook = reinterpret_cast<Hook>(GetProcAddress(module, "DwgHook"));
  ASSERT_NE(app_hook, nullptr);
  ASSERT_NE(dwg_hook, nullptr);
  EXPECT_EQ(dwg_hook(nullptr, nullptr, nullptr), E_POINTER);
  FreeLibrary(module);
}

}  // namespace
