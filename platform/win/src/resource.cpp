// The resource registry and the Win32 resource calls over it.
#include "win/resource.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "win/module.h"
#include "win/resource_registry.h"
#include "win/system.h"

namespace qv::res {
namespace {

// Built on first use, so a table registered while other static objects are still being initialised
// finds a working mutex.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// Maps a module's load address to its tables in registration order. It is allocated once and not
// deleted, so calls made during process exit still find it. Callers hold Lock() while they use the
// reference.
std::map<uintptr_t, std::vector<const ModuleResources*>>& Registry() {
  static auto* r = new std::map<uintptr_t, std::vector<const ModuleResources*>>;
  return *r;
}

// dladdr reports the loaded object that contains the address, and its base becomes the registry
// key. An address in no loaded object gives key 0.
uintptr_t BaseOf(const void* p) {
  Dl_info info{};
  if (!dladdr(p, &info)) return 0;
  return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

// "#12", "12" and MAKEINTRESOURCE(12) all name resource 12.
std::string NameText(const char* name) {
  if (!name) return {};
  // Must come before name[0] is read: an integer id is a small number cast to a pointer and cannot
  // be dereferenced.
  if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<uintptr_t>(name));
  if (name[0] == '#') return name + 1;
  return name;
}

// The names the compiler files the standard types under.
std::string TypeName(uintptr_t type) {
  switch (type) {
    case 1: return "CURSOR";
    case 2: return "BITMAP";
    case 3: return "ICON";
    case 4: return "MENU";
    case 5: return "DIALOG";
    case 9: return "ACCELERATORS";
    case 10: return "RCDATA";
    case 12: return "GROUP_CURSOR";
    case 14: return "GROUP_ICON";
    case 16: return "VERSION";
    case 241: return "TOOLBAR";
    default: return std::to_string(type);
  }
}

}  // namespace

// Only the pointer is kept, and the key comes from the table's own address. The table must
// therefore lie inside the module it describes and stay alive until it is unregistered.
void RegisterModuleResources(const ModuleResources* resources) {
  std::lock_guard<std::mutex> g(Lock());
  Registry()[BaseOf(resources)].push_back(resources);
}

// Works the key out again from the address, so the module must still be mapped when this runs.
void UnregisterModuleResources(const ModuleResources* resources) {
  std::lock_guard<std::mutex> g(Lock());
  auto it = Registry().find(BaseOf(resources));
  if (it == Registry().end()) return;
  auto& v = it->second;
  // Removes each copy of the pointer, so one call undoes repeated registrations of the same table.
  v.erase(std::remove(v.begin(), v.end(), resources), v.end());
  if (v.empty()) Registry().erase(it);
}

const StringEntry* FindString(uintptr_t base, unsigned id) {
  std::lock_guard<std::mutex> g(Lock());
  auto it = Registry().find(base);
  if (it == Registry().end()) return nullptr;
  for (const ModuleResources* r : it->second) {
    const StringEntry* b = r->strings;
    const StringEntry* e = r->strings + r->string_count;
    // The binary search needs the strings sorted by ascending id. With ids 10, 20 and 30, a search
    // for 25 stops at 30, and the equality test then rejects it.
    auto k = std::lower_bound(b, e, id, [](const StringEntry& s, unsigned v) { return s.id < v; });
    if (k != e && k->id == id) return k;
  }
  return nullptr;
}

// Reduces type and name to text, then scans the tables in order, ignoring case; the first match
// wins. Type 10 with name "#12" finds the entry filed as "RCDATA", "12". The result points into
// the module's table, not to a copy.
const DataEntry* FindData(uintptr_t base, const char* type, const char* name) {
  std::string t = IS_INTRESOURCE(type) ? TypeName(reinterpret_cast<uintptr_t>(type)) : NameText(type);
  std::string n = NameText(name);
  std::lock_guard<std::mutex> g(Lock());
  auto it = Registry().find(base);
  if (it == Registry().end()) return nullptr;
  for (const ModuleResources* r : it->second)
    for (unsigned i = 0; i < r->data_count; ++i) {
      const DataEntry& d = r->data[i];
      if (strcasecmp(d.type, t.c_str()) == 0 && strcasecmp(d.name, n.c_str()) == 0) return &d;
    }
  return nullptr;
}

}  // namespace qv::res

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const qv::res::StringEntry* s = qv::res::FindString(qv::win::ModuleBase(module), id & 0xFFFF);
  if (!s) {
    buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // Leaves room for the terminator: a 10-character string with size 5 copies 4 characters and
  // returns 4.
  int n = std::min<int>(static_cast<int>(s->length), size - 1);
  std::memcpy(buffer, s->text, static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

// The handle is the address of the table entry itself, so nothing is allocated and there is
// nothing to release.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
  const qv::res::DataEntry* d = qv::res::FindData(qv::win::ModuleBase(module), type, name);
  if (!d) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<qv::res::DataEntry*>(d));
}

// Returns the bytes in place. The cast only satisfies the handle type; the data is still the
// module's const table.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) return nullptr;
  return const_cast<unsigned char*>(reinterpret_cast<const qv::res::DataEntry*>(resource)->bytes);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const qv::res::DataEntry*>(resource)->size : 0;
}

// LoadResource allocates nothing, so there is nothing to free. FALSE is what Win32 returns for
// success here.
BOOL FreeResource(HGLOBAL) { return FALSE; }
