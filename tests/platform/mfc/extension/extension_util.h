// Loads the two extension test plug-ins and binds their entry points.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "plugin.h"
#include "win/module.h"

// Loads both plug-ins and resolves their entry points by name into typed pointers. A failed ASSERT
// leaves only Load, so callers check HasFatalFailure before using the pointers. Callers also
// unload the handles with FreeLibrary, after their last call through the pointers.
struct ExtensionPlugins {
  HMODULE regen = nullptr;
  HMODULE tool = nullptr;
  ExtStartFn start = nullptr;
  ExtAppendFn append = nullptr;
  ExtShowFn show = nullptr;

  void Load() {
    regen = LoadLibraryPath((std::string(MFC_EXTENSION_DIR) + "/libMfcExtRegen.so").c_str());
    tool = LoadLibraryPath((std::string(MFC_EXTENSION_DIR) + "/libMfcExtTool.so").c_str());
    ASSERT_NE(regen, nullptr);
    ASSERT_NE(tool, nullptr);
    start = reinterpret_cast<ExtStartFn>(GetProcAddress(regen, "ExtStart"));
    append = reinterpret_cast<ExtAppendFn>(GetProcAddress(regen, "ExtAppend"));
    show = reinterpret_cast<ExtShowFn>(GetProcAddress(tool, "ExtShow"));
    ASSERT_TRUE(start && append && show);
  }
};
