// The resource chain: the application's resource module, then the resource
// modules of the linked extension libraries, then this library itself.
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"
#include "mfc/afxmsg.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/resource_registry.h"

namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

std::vector<HMODULE>& Links() {
  // Allocated once and not freed, so the list still exists while static destructors run.
  static auto* v = new std::vector<HMODULE>;
  return *v;
}

HMODULE g_resource_handle = nullptr;  // null: the program's own module

// Its value is unused; its address lies inside this library, which is how LibraryModule finds the
// module.
int g_anchor;

}  // namespace

namespace qv::mfc {

HMODULE LibraryModule() {
  static HMODULE self = qv::win::ModuleFromAddress(&g_anchor);
  return self;
}

HMODULE ResourceHandle() { return g_resource_handle ? g_resource_handle : GetModuleHandle(nullptr); }
void SetResourceHandle(HMODULE module) { g_resource_handle = module; }

bool AddChainLink(HMODULE resources) {
  std::lock_guard<std::mutex> g(Lock());
  for (HMODULE m : Links())
    if (m == resources) return false;
  // Goes in at the front, so the latest link is searched first: adding A, then B gives B, A. A
  // module already present keeps its place.
  Links().insert(Links().begin(), resources);
  return true;
}

void RemoveChainLink(HMODULE resources) {
  std::lock_guard<std::mutex> g(Lock());
  auto& v = Links();
  for (auto it = v.begin(); it != v.end(); ++it)
    if (*it == resources) {
      // erase invalidates the iterator, so the loop must end here.
      v.erase(it);
      return;
    }
}

int ChainLinkCount() {
  std::lock_guard<std::mutex> g(Lock());
  return static_cast<int>(Links().size());
}

std::vector<HMODULE> ChainModules() {
  std::vector<HMODULE> out;
  out.push_back(ResourceHandle());
  {
    // The lock covers just the copying; searches then run on the snapshot without holding it.
    std::lock_guard<std::mutex> g(Lock());
    for (HMODULE m : Links()) out.push_back(m);
  }
  out.push_back(LibraryModule());
  return out;
}

// On failure text and length are left unset, so callers must check the result first.
bool FindStringInChain(unsigned id, const char** text, int* length) {
  for (HMODULE m : ChainModules()) {
    const qv::res::StringEntry* e = qv::res::FindString(qv::win::ModuleBase(m), id);
    if (e) {
      *text = e->text;
      *length = static_cast<int>(e->length);
      return true;
    }
  }
  return false;
}

// Answers the first module that has the resource, not the resource itself.
HMODULE FindResourceInChain(LPCSTR name, LPCSTR type) {
  for (HMODULE m : ChainModules())
    if (FindResource(m, name, type)) return m;
  return nullptr;
}

}  // namespace qv::mfc

LPCTSTR AfxGetAppName() {
  if (const char* name = qv::mfc::CurrentAppName()) return name;
  // No application object: the program's file name without its extension.
  static std::string stem = [] {
    char path[4096] = {0};
    GetModuleFileName(nullptr, path, sizeof path);
    std::string s = path;
    auto slash = s.find_last_of('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    auto dot = s.find_last_of('.');
    // Cuts at the last dot, so "view.test.exe" gives "view.test"; a name whose sole dot comes
    // first, like ".view", stays whole.
    if (dot != std::string::npos && dot > 0) s = s.substr(0, dot);
    return s;
  }();
  return stem.c_str();
}
