// A plug-in that links the shared engine library, bound into a real
// application through the exported scan.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "modlx40.h"
#include "win/win.h"

namespace {

// Scans a plug-in folder into a new application, queries the bound kind through the engine, and
// calls the loaded library directly to compare its state with the engine's.
std::string PlugIns() { return qv::win::ModuleFolder(nullptr) + "plugins/"; }

TEST(RegenSharedTest, APlugInLinkingTheEngineSharesItsDefaultTable) {
  AppRecord* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Shared", 0, nullptr, nullptr);
  ASSERT_NE(app, nullptr);
  TableRecord* methods = AppGetTable(app, "_RegenMethods_");
  ASSERT_NE(methods, nullptr);
  // Counted before the scan, so entries the application already has do not matter; the scan must
  // add exactly one.
  uint16_t before = TableCount(methods);
  RegenMethodTableInit(methods, PlugIns().c_str());
  ASSERT_EQ(TableCount(methods), before + 1);
  int32_t id = RegenMethodFromName(app, "Shared");
  ASSERT_NE(id, 0);
  EXPECT_EQ(RegenMethodGetType(app, id), 0);
  EXPECT_EQ(RegenMethodPropertyCount(app, id, nullptr), 2);
  char text[32];
  EXPECT_EQ(RegenMethodDescription(app, id, text, sizeof text), 16);
  EXPECT_STREQ(text, "Links the engine");

  // Looks up the library that the scan loaded. The function pointers taken from it are called only
  // before AppDispose, which unloads it.
  HMODULE m = GetModuleHandle((PlugIns() + "libRegenShared.so").c_str());
  ASSERT_NE(m, nullptr);
  auto defaults = reinterpret_cast<void** (*)()>(GetProcAddress(m, "SharedDefaultTable"));
  auto opened = reinterpret_cast<int32_t (*)()>(GetProcAddress(m, "SharedOpened"));
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(defaults(), GraphicGetVtbl(nullptr));  // one engine, one table
  RegenMethodOpen(app, id);
  EXPECT_EQ(opened(), 1);
  AppDispose(&app);
  // AppDispose lets the plug-in go.
  void* h = dlopen((PlugIns() + "libRegenShared.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(h, nullptr);
  // A handle from RTLD_NOLOAD still counts as a reference, so it is given back even when the check
  // above fails.
  if (h) dlclose(h);
}

}  // namespace
