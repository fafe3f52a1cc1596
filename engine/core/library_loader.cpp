// Library loading, engine folder first.
#include "core/library_loader.h"

#include <cstring>
#include <string>

#include "core/heap_internal.h"
#include "win/module.h"

namespace qv::engine {

// The engine folder is put before bare names only; a null or empty name gives null, and
// LoadLibrary runs only after the load from that folder fails.
HMODULE LoadEngineLibrary(const char* name) {
  if (!name || !*name) return nullptr;
  if (std::strchr(name, '/') || std::strchr(name, '\\')) return LoadLibraryPath(name);
  std::string own = qv::win::ModuleFolder(EngineModule()) + name;
  if (HMODULE m = LoadLibraryPath(own.c_str())) return m;
  return LoadLibrary(name);
}

}  // namespace qv::engine
