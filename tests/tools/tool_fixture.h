// A tool host with a tool plug-in loaded (STROKETOOLS40 for ToolTest), and
// typed access to its exports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mfc/cstring.h"
#include "motionkit.h"
#include "toolhost.h"

namespace tooltest {

// A tool host with the plugin named by the derived fixture loaded.
class PluginTest : public testing::Test {
 protected:
  explicit PluginTest(const char* plugin_name) : plugin_name_(plugin_name) {}
  void SetUp() override {
    host = std::make_unique<qv::toolhost::ToolHost>();
    plugin = host->Load(plugin_name_);
    ASSERT_NE(plugin.handle, nullptr);
  }
  void TearDown() override {
    MODLXTestFailAllocation(0);
    host.reset();
  }
  template <class F>
  F Fn(const char* name) {
    F f = plugin.Get<F>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  int32_t Call0(const char* name) { return Fn<int32_t (*)(void*)>(name)(host->dragger); }
  int32_t Call1(const char* name, int32_t a) { return Fn<int32_t (*)(void*, int32_t)>(name)(host->dragger, a); }
  // The field texts the tool reports changed, as the host shows them.
  std::string Field(int32_t id) {
    host->Pump();
    CString t;
    auto first = Fn<int32_t (*)(void*, CString*)>("EDDgetfirstchangedcontents");
    auto next = Fn<int32_t (*)(void*, CString*)>("EDDgetnextchangedcontents");
    for (int32_t k = first(host->dragger, &t); k; k = next(host->dragger, &t)) {
      host->fields[k] = static_cast<const char*>(t);
      host->Type(k, t);  // the host's echo
    }
    return host->fields[id];
  }
  // A length and an angle as the drawing writes them.
  std::string Len(double v) {
    char b[256] = "";
    DrawingStdNumericToText(host->drawing, v, b, 256, 0);
    return b;
  }
  std::string Ang(double v) {
    char b[256] = "";
    DrawingStdAngleToText(host->drawing, v, b, 256, 0);
    return b;
  }
  // Undo takes the last commit out, redo puts it back as it was.
  void CheckUndoRedo() {
    const std::string done = host->Dump();
    ASSERT_TRUE(UndoEngineUndo(host->drawing));
    EXPECT_NE(host->Dump(), done);
    ASSERT_TRUE(UndoEngineRedo(host->drawing));
    EXPECT_EQ(host->Dump(), done);
  }

  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;

 private:
  const char* plugin_name_;
};

class ToolTest : public PluginTest {
 protected:
  ToolTest() : PluginTest("STROKETOOLS40") {}
};

}  // namespace tooltest
