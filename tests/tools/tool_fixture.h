// A tool host with STROKETOOLS40 loaded, and typed access to its exports.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "motionkit.h"
#include "toolhost.h"

namespace tooltest {

class ToolTest : public testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<qv::toolhost::ToolHost>();
    plugin = host->Load("STROKETOOLS40");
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
};

}  // namespace tooltest
