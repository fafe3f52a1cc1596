// A tool host with a tool plug-in loaded (STROKETOOLS40 for ToolTest), and
// typed access to its exports.
#pragma once

#include <gtest/gtest.h>

#include <memory>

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
