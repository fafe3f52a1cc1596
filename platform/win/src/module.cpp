// Modules over dlopen/dladdr.
#include "win/module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "win/system.h"

struct HINSTANCE__ {
  void* dl = nullptr;     // dlopen handle, null for modules we did not load
  uintptr_t base = 0;     // load base, the key of the resource registry
  std::string path;
  int loads = 0;          // LoadLibrary references
  bool unloaded = false;  // freed by its last FreeLibrary
};

namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// Every module we know by load base.  Records are never freed while the
// process runs, so a handle stays a valid pointer even after FreeLibrary.
std::map<uintptr_t, std::unique_ptr<HINSTANCE__>>& Modules() {
  static auto* m = new std::map<uintptr_t, std::unique_ptr<HINSTANCE__>>;
  return *m;
}

std::string ExePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return buf;
}

HINSTANCE__* RecordFor(uintptr_t base, const std::string& path) {
  auto& mods = Modules();
  auto it = mods.find(base);
  if (it != mods.end()) return it->second.get();
  auto rec = std::make_unique<HINSTANCE__>();
  rec->base = base;
  rec->path = path;
  auto* raw = rec.get();
  mods.emplace(base, std::move(rec));
  return raw;
}

// The load base as dladdr reports it (the key of the resource registry).
uintptr_t BaseOf(const link_map* lm) {
  Dl_info info{};
  if (lm->l_ld && dladdr(lm->l_ld, &info) && info.dli_fbase) return reinterpret_cast<uintptr_t>(info.dli_fbase);
  return static_cast<uintptr_t>(lm->l_addr);
}

bool FileExists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

// Finds `file` in `dir`, exactly or ignoring ASCII case.
// The folder of this library itself, found once.
const std::string& PlatformFolder() {
  static const std::string folder = [] {
    Dl_info info{};
    std::string p;
    if (dladdr(reinterpret_cast<const void*>(&PlatformFolder), &info) && info.dli_fname) p = info.dli_fname;
    auto k = p.find_last_of('/');
    return k == std::string::npos ? std::string() : p.substr(0, k + 1);
  }();
  return folder;
}

std::string FindInFolder(const std::string& dir, const std::string& file) {
  std::string exact = dir + "/" + file;
  if (FileExists(exact)) return exact;
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, file.c_str()) == 0) {
      found = dir + "/" + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

HMODULE Open(const std::string& path) {
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) {
    dlclose(dl);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  uintptr_t base = BaseOf(lm);
  std::lock_guard<std::mutex> g(Lock());
  std::string real = lm->l_name && *lm->l_name ? lm->l_name : path;
  HINSTANCE__* rec = RecordFor(base, real);
  if (rec->dl) dlclose(dl);  // already held: keep one dlopen reference per record
  else rec->dl = dl;
  rec->unloaded = false;
  rec->path = real;
  ++rec->loads;
  return rec;
}

}  // namespace

namespace qv::win {

std::string MapLibraryName(const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  auto slash = n.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string() : n.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? n : n.substr(slash + 1);
  auto dot = file.find_last_of('.');
  std::string ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
  if (strcasecmp(ext.c_str(), "so") == 0) return dir + file;
  std::string stem = file;
  if (strcasecmp(ext.c_str(), "dll") == 0 || strcasecmp(ext.c_str(), "exe") == 0) stem = file.substr(0, dot);
  if (stem.rfind("lib", 0) == 0 && ext.empty()) return dir + stem + ".so";
  return dir + "lib" + stem + ".so";
}

HMODULE ModuleFromAddress(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fbase) return nullptr;
  std::string path = info.dli_fname ? info.dli_fname : "";
  // The main program reports its name as given on the command line, which
  // may be relative ("./program"): a module's file name is always whole.
  if (path.empty() || path[0] != '/') {
    void* self = dlopen(nullptr, RTLD_NOW);
    link_map* lm = nullptr;
    const bool main_program = self && dlinfo(self, RTLD_DI_LINKMAP, &lm) == 0 && lm &&
                              BaseOf(lm) == reinterpret_cast<uintptr_t>(info.dli_fbase);
    if (self) dlclose(self);
    if (main_program || path.find('/') == std::string::npos) {
      path = ExePath();
    } else if (char* whole = realpath(path.c_str(), nullptr)) {
      path = whole;
      std::free(whole);
    }
  }
  std::lock_guard<std::mutex> g(Lock());
  return RecordFor(reinterpret_cast<uintptr_t>(info.dli_fbase), path);
}

uintptr_t ModuleBase(HMODULE module) { return module ? module->base : 0; }

std::string ModuleFolder(HMODULE module) {
  std::string p = module ? module->path : ExePath();
  auto k = p.find_last_of('/');
  return k == std::string::npos ? std::string("./") : p.substr(0, k + 1);
}

}  // namespace qv::win

HMODULE LoadLibraryPath(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string mapped = qv::win::MapLibraryName(path);
  auto slash = mapped.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string(".") : mapped.substr(0, slash);
  std::string found = FindInFolder(dir, mapped.substr(slash == std::string::npos ? 0 : slash + 1));
  if (found.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return Open(found);
}

HMODULE LoadLibrary(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string mapped = qv::win::MapLibraryName(name);
  if (mapped.find('/') != std::string::npos) return LoadLibraryPath(mapped.c_str());
  std::string exe_dir = qv::win::ModuleFolder(nullptr);
  // The program's folder, the installed library folder beside it, then the
  // folder this platform library was loaded from (where the component
  // libraries live, as the system folder holds the system's own).
  for (const std::string& dir : {exe_dir, exe_dir + "../lib", PlatformFolder()}) {
    if (dir.empty()) continue;
    std::string found = FindInFolder(dir, mapped);
    if (!found.empty()) return Open(found);
  }
  return Open(mapped);  // the system's own search (RUNPATH, LD_LIBRARY_PATH, ld.so.cache)
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(Lock());
  if (module->loads <= 0 || !module->dl) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--module->loads == 0) {
    dlclose(module->dl);
    module->dl = nullptr;
    module->unloaded = true;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* handle = module && module->dl ? module->dl : nullptr;
  void* sym = nullptr;
  if (handle) {
    sym = dlsym(handle, name);
  } else if (module) {
    // A module we did not load ourselves (the program or a library linked
    // in): open it by path without changing its reference count for long.
    void* h = dlopen(module->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) {
      sym = dlsym(h, name);
      dlclose(h);
    }
    if (!sym) sym = dlsym(RTLD_DEFAULT, name);
  }
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
  std::string p = module ? module->path : ExePath();
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (p.size() + 1 > size) {
    std::memcpy(buffer, p.data(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, p.c_str(), p.size() + 1);
  return static_cast<DWORD>(p.size());
}

HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) {
    void* self = dlopen(nullptr, RTLD_NOW);
    link_map* lm = nullptr;
    uintptr_t base = 0;
    if (self && dlinfo(self, RTLD_DI_LINKMAP, &lm) == 0 && lm) base = BaseOf(lm);
    std::lock_guard<std::mutex> g(Lock());
    return RecordFor(base, ExePath());
  }
  std::string mapped = qv::win::MapLibraryName(name);
  auto slash = mapped.find_last_of('/');
  std::string file = slash == std::string::npos ? mapped : mapped.substr(slash + 1);
  std::lock_guard<std::mutex> g(Lock());
  for (auto& [base, rec] : Modules()) {
    if (rec->unloaded) continue;
    auto k = rec->path.find_last_of('/');
    std::string f = k == std::string::npos ? rec->path : rec->path.substr(k + 1);
    if (strcasecmp(f.c_str(), file.c_str()) == 0) return rec.get();
  }
  return nullptr;
}
