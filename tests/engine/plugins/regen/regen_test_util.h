// Shared pieces of the regen registry tests: a stand-in application with
// its methods table, folders of fixture plug-ins, and stand-in graphics
// served through the registry's graphic seams.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/heap_internal.h"
#include "modlx40.h"
#include "plugins/regen.h"
#include "support/test_env.h"
#include "win/win.h"

namespace regentest {

namespace regen = qv::engine::regen;

// The engine's own plug-in folder: with the engine's objects linked in,
// the program's folder is the engine's.
inline std::string EngineRegens() { return qv::win::ModuleFolder(qv::engine::EngineModule()) + "Regens/"; }

// A pointer as the fixtures log it.
inline std::string Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", const_cast<void*>(p));
  return buf;
}

inline bool IsLoaded(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// A folder the test controls, holding copies of fixture libraries under
// the names given (source file name in the engine's Regens folder, name
// in the new folder), and text files.
struct Folder {
  std::string path;  // with a trailing '/'
  explicit Folder(const std::string& stem) : path(qvtest::NewTempDir(stem) + "/") {}
  Folder& Library(const std::string& fixture, const std::string& as) {
    std::filesystem::copy_file(EngineRegens() + "lib" + fixture + ".so", path + as);
    return *this;
  }
  Folder& Text(const std::string& name, const std::string& text) {
    qvtest::WriteFile(path + name, text);
    return *this;
  }
};

// An application as far as the registry sees one: an owner for its
// `_RegenMethods_` table.  The table is made as the application makes it
// (names of 32 characters, unique ignoring case).
class App {
 public:
  explicit App(const char* prefix = "0000ABCD") {
    table_ = TableNewEx((std::string(prefix) + regen::kTableSuffix).c_str(), 32, 0x2102, app());
  }
  ~App() {
    regen::AppStop(app(), table_);
    TableDispose(&table_);
  }
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  AppRecord* app() { return reinterpret_cast<AppRecord*>(&tag_); }
  TableRecord* table() { return table_; }
  void Scan(const std::string& folder) { RegenMethodTableInit(table_, folder.c_str()); }
  void Start(const std::string& folder) { regen::AppStart(app(), table_, folder.c_str()); }
  int32_t Id(const char* name) { return RegenMethodFromName(app(), name); }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(table_, &it); id; id = TableEntryNext(table_, &it)) {
      char name[64];
      RegenMethodName(app(), id, name, sizeof name);
      out.push_back(name);
    }
    return out;
  }

 private:
  char tag_ = 0;
  TableRecord* table_ = nullptr;
};

// Stand-in graphics served through the graphic seams.
struct Graphic {
  uint16_t regen_id = 0;
  uint32_t flags = 0;
  bool in_drawing = true;
  int32_t lock = 0;
  int32_t dirty_calls = 0;
  int32_t visible_marks = 0;
  AppRecord* app = nullptr;
  GraphicRecord* handle() { return reinterpret_cast<GraphicRecord*>(this); }
};

inline Graphic* Of(GraphicRecord* g) { return reinterpret_cast<Graphic*>(g); }

inline void InstallGraphicSeams() {
  regen::GraphicSeams s;
  s.regen_id = [](GraphicRecord* g) { return Of(g)->regen_id; };
  s.application = [](GraphicRecord* g) { return Of(g)->app; };
  s.flags = [](GraphicRecord* g) { return Of(g)->flags; };
  s.in_drawing = [](GraphicRecord* g) { return Of(g)->in_drawing; };
  s.set_dirty = [](GraphicRecord* g, int32_t) { ++Of(g)->dirty_calls; };
  s.mark_always_visible = [](GraphicRecord* g) { ++Of(g)->visible_marks; };
  s.lock_count = [](GraphicRecord* g) { return &Of(g)->lock; };
  regen::SetGraphicSeams(s);
}

// The call log of the two-kind fixture (the library must be loaded).
inline std::string TwoLog(const std::string& path) {
  HMODULE m = GetModuleHandle(path.c_str());
  auto log = m ? reinterpret_cast<const char* (*)()>(GetProcAddress(m, "RegenFixtureLog")) : nullptr;
  return log ? log() : "<not loaded>";
}
inline void ClearTwoLog(const std::string& path) {
  HMODULE m = GetModuleHandle(path.c_str());
  auto clear = m ? reinterpret_cast<void (*)()>(GetProcAddress(m, "RegenFixtureClearLog")) : nullptr;
  if (clear) clear();
}

}  // namespace regentest
