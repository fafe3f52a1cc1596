// A private registry folder for one test, restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/test_env.h"
#include "win/registry.h"

// Points the registry functions at a new temporary folder and puts the remembered one back
// afterwards. A derived fixture has to call this SetUp before it touches the registry and this
// TearDown last.
class TempRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qv::win::RegistryFolder();
    qv::win::SetRegistryFolder(qvtest::NewTempDir("norvax_registry"));
  }
  void TearDown() override { qv::win::SetRegistryFolder(saved_); }

  // Answers "<missing>" for an absent value, which keeps it apart from a stored empty text.
  static std::string Text(HKEY root, const std::string& key, const std::string& value = "") {
    std::string text;
    return qv::win::RegistryReadText(root, key, value, &text) ? text : "<missing>";
  }
  static bool KeyExists(HKEY root, const std::string& key) {
    HKEY k = nullptr;
    if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
  }

 private:
  std::string saved_;
};
