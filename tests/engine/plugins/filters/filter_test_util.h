// Shared pieces of the filter tests: folders of fixture filter libraries
// with their control files and call log, and an application with a drawing
// whose `_Filters_` table the tests fill from such a folder.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/drawing.h"
#include "core/heap_internal.h"
#include "core/seams.h"
#include "modlx40.h"
#include "plugins/filter.h"
#include "support/test_env.h"

namespace filtertest {

namespace filters = qv::engine::filters;

inline bool IsLoaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// A folder the test controls: copies of the fixture libraries under the
// names given, each with its control text, and the fixtures' call log.
struct Folder {
  std::string path;  // with a trailing '/'
  explicit Folder(const std::string& stem = "filters") : path(qvtest::NewTempDir(stem) + "/") {}
  // fixture: "Plain", "RegisterFails" or "Register".
  Folder& Library(const std::string& as, const std::string& control, const std::string& fixture = "Plain") {
    std::filesystem::copy_file(std::string(QV_FILTER_FIXTURES) + "libFilter" + fixture + ".so", path + as);
    qvtest::WriteFile(path + as + ".ctl", control);
    return *this;
  }
  Folder& Text(const std::string& name, const std::string& text) {
    qvtest::WriteFile(path + name, text);
    return *this;
  }
  std::vector<std::string> Log() const {
    std::vector<std::string> out;
    if (!std::filesystem::exists(path + "calls.log")) return out;
    std::istringstream in(qvtest::ReadFile(path + "calls.log"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // The log lines that contain the text.
  std::vector<std::string> Calls(const std::string& text) const {
    std::vector<std::string> out;
    for (const std::string& l : Log())
      if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
  }
  void ClearLog() const { std::filesystem::remove(path + "calls.log"); }
};

// An application (whose own scan finds no filters in the test's folder),
// a drawing and its root.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = qv::engine::heap::LiveBlocks();
    // A host always names its INI file; the preview's drawing loads its
    // tables from it.
    ini_ = qvtest::WriteFile(qvtest::NewTempDir("filters_ini") + "/host.ini", "");
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Filters", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    root_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing_, root_);
    table_ = AppGetTable(app_, "_Filters_");
    ASSERT_NE(table_, nullptr);
    ASSERT_EQ(TableCount(table_), 0);
  }
  void TearDown() override {
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
  }
  void Scan(const Folder& f) { filters::FilterTableInit(table_, f.path.c_str()); }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(table_, &it); id; id = TableEntryNext(table_, &it)) {
      char name[64] = {};
      TableEntryGetName(table_, id, name, sizeof name);
      out.push_back(name);
    }
    return out;
  }
  FilterRecord* Record(const char* name) {
    uintptr_t it = 0;
    return filters::FilterGetRecord(table_, TableEntryGetIDFirst(table_, &it, name));
  }
  uint16_t Id(const char* name) {
    uintptr_t it = 0;
    return TableEntryGetIDFirst(table_, &it, name);
  }
  int32_t Children() { return GraphicCount(root_, 0, -1); }

  std::string ini_;
  int64_t live_ = 0;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
  TableRecord* table_ = nullptr;
};

}  // namespace filtertest
