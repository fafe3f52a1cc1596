// The script engine binding, against fake script engines that sit in the
// test program's folder (the engine's folder when its objects are linked in).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/heap_internal.h"
#include "modlx40.h"
#include "plugins/script_binding.h"
#include "support/test_env.h"
#include "win/win.h"

namespace {

namespace script = qv::engine::script;

std::string Here() { return qv::win::ModuleFolder(nullptr); }

bool IsLoaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// Every wrapper, called with harmless arguments; each answers -1 unbound.
std::vector<int32_t> CallAll() {
  void* ctx = nullptr;
  int32_t variant[4] = {};
  return {ENABLECreateContext("x", nullptr, 0, &ctx),
          ENABLERegisterCallback(ctx, nullptr),
          ENABLERegisterGetProcAddrCallback(ctx, nullptr),
          ENABLEAppendText(ctx, ""),
          ENABLEAddFile(ctx, ""),
          ENABLECompile(ctx),
          ENABLELoadCompiled(ctx, ""),
          ENABLESetGlobalStringVar(ctx, "", ""),
          ENABLEExecute(ctx),
          ENABLEFreeContext(ctx),
          ENABLECallFunction(ctx, "", nullptr, variant)};
}

TEST(ScriptBindingTest, UnboundWrappersAnswerMinusOne) {
  EXPECT_EQ(CallAll(), std::vector<int32_t>(11, -1));
}

TEST(ScriptBindingTest, AllNamesOrNone) {
  // The partial engine lacks enaCallFunction: nothing is bound and the
  // library is let go.
  EXPECT_EQ(script::LoadFrom("ENABLE32PART.DLL"), 0);
  EXPECT_FALSE(script::Bound());
  EXPECT_EQ(CallAll(), std::vector<int32_t>(11, -1));
  EXPECT_FALSE(IsLoaded(Here() + "libENABLE32PART.so"));
  EXPECT_EQ(script::LoadFrom("NOSUCHENGINE.DLL"), 0);

  EXPECT_EQ(ENABLE::Load(), 1);
  EXPECT_TRUE(script::Bound());
  EXPECT_TRUE(IsLoaded(Here() + "libENABLE32.so"));
  EXPECT_EQ(ENABLELoad(), 1);  // bound already: answers at once
  script::Unload();
  EXPECT_EQ(CallAll(), std::vector<int32_t>(11, -1));
}

TEST(ScriptBindingTest, NeverFromTheCurrentFolder) {
  std::string dir = qvtest::NewTempDir("cwd");
  std::filesystem::copy_file(Here() + "libENABLE32.so", dir + "/libENABLE32CWD.so");
  std::string old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  EXPECT_EQ(script::LoadFrom("ENABLE32CWD.DLL"), 0);
  std::filesystem::current_path(old);
  EXPECT_EQ(script::LoadFrom((dir + "/ENABLE32CWD.DLL").c_str()), 1);  // named with its folder: fine
  script::Unload();
}

// The script engine is loaded as every library the engine binds by name:
// the engine's folder goes in front of PATH, so that the script engine
// finds the libraries beside the engine.
TEST(ScriptBindingTest, LoadsThroughTheEngineLibraryLoader) {
  ASSERT_EQ(ENABLE::Load(), 1);
  char folder[4096];
  GetPlugInDir(0, folder, sizeof folder);
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path).rfind(folder, 0), 0u) << path;
  script::Unload();
}

TEST(ScriptBindingTest, WrappersPassEverythingThrough) {
  ASSERT_EQ(ENABLE::Load(), 1);
  auto last = reinterpret_cast<const char* (*)()>(GetProcAddress(GetModuleHandle("ENABLE32.DLL"), "fakeLastCall"));
  ASSERT_NE(last, nullptr);
  void* ctx = nullptr;
  EXPECT_EQ(ENABLECreateContext("enaExecString", qv::engine::EngineModule(), 5, &ctx), 5);
  EXPECT_STREQ(last(), "create enaExecString module 5");
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ENABLERegisterCallback(ctx, [](void*, int32_t a, intptr_t b, intptr_t c) {
              return static_cast<int32_t>(a * 100 + b * 10 + c);
            }), 456);
  EXPECT_EQ(ENABLERegisterGetProcAddrCallback(ctx, [](void* c, const char*) { return c; }), 0);
  EXPECT_EQ(ENABLEAppendText(ctx, "Sub Main"), 0);
  EXPECT_STREQ(last(), "append Sub Main");
  EXPECT_EQ(ENABLEAddFile(ctx, "/x/kind.bas"), 0);
  EXPECT_STREQ(last(), "file /x/kind.bas");
  EXPECT_EQ(ENABLECompile(ctx), 0);
  EXPECT_EQ(ENABLECompile(nullptr), 2);  // the engine's own non-zero answer comes back
  EXPECT_EQ(ENABLELoadCompiled(ctx, "code"), 0);
  EXPECT_STREQ(last(), "loadcompiled code");
  EXPECT_EQ(ENABLESetGlobalStringVar(ctx, "Name", "Value"), 0);
  EXPECT_STREQ(last(), "setvar Name=Value");
  EXPECT_EQ(ENABLEExecute(ctx), 7);
  int32_t variant[4] = {};
  EXPECT_EQ(ENABLECallFunction(ctx, "get_Name", nullptr, variant), 0);
  EXPECT_STREQ(last(), "call get_Name noargs");
  EXPECT_EQ(variant[0], 42);
  EXPECT_EQ(ENABLEFreeContext(ctx), 0);
  EXPECT_STREQ(last(), "free");
  script::Unload();
}

}  // namespace
