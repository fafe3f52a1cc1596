// The engine's plug-in folders and the loading of libraries beside the
// engine.
//
// Folders end in '/' (the platform's separator); names given with '\\'
// are accepted.  PATH is a ':'-separated list here, so the engine's folder
// is put in front of it with ':'.
#include <cstring>
#include <string>

#include "core/text_internal.h"
#include "core/app.h"
#include "core/heap_internal.h"
#include "win/win.h"

namespace qv::engine {
namespace {

// Set on the first LoadLibraryCWD of the process.
bool g_path_done = false;
std::string& StoredFolder() {
  static auto* s = new std::string;
  return *s;
}

// Longest string text appended to a plug-in folder.
constexpr int kFolderNameChars = 259;

void PrefixPath(const std::string& folder) {
  DWORD need = GetEnvironmentVariable("PATH", nullptr, 0);
  std::string old;
  if (need > 0) {
    old.resize(need);
    DWORD n = GetEnvironmentVariable("PATH", old.data(), need);
    old.resize(n < need ? n : 0);
  }
  std::string value = old.empty() ? folder : folder + ":" + old;
  SetEnvironmentVariable("PATH", value.c_str());
}

}  // namespace

std::string PlugInFolder(uint32_t string_id) {
  char path[4096];
  DWORD n = GetModuleFileName(EngineModule(), path, sizeof path);
  if (n == 0 || n >= sizeof path) return {};
  std::string folder(path, n);
  size_t cut = folder.find_last_of("/\\");
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
  if (string_id) {
    std::string name = LoadEngineString(string_id, kFolderNameChars);
    if (!name.empty()) folder += name + "/";
  }
  return folder;
}

void PlugInProcessAttach() { g_path_done = false; }

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API int32_t MODLX_CALL GetPlugInDir(uint32_t string_id, char* buffer, int32_t size) {
  std::string folder = PlugInFolder(string_id);
  auto n = static_cast<int32_t>(folder.size());
  if (!buffer || size < 1) return n;
  return static_cast<int32_t>(CopyTruncated(buffer, size, folder.data(), folder.size()));
}

MODLX_API HMODULE MODLX_CALL LoadLibraryCWD(const char* name) {
  if (!g_path_done) {
    g_path_done = true;
    StoredFolder() = PlugInFolder(0);
    PrefixPath(StoredFolder());
  }
  if (!name || !*name) return nullptr;
  bool relative = name[0] == '.';
  bool bare = !std::strchr(name, '\\') && !std::strchr(name, '/');
  if (relative || bare) {
    std::string own = StoredFolder() + name;
    if (HMODULE m = LoadLibraryPath(own.c_str())) return m;
    // A name relative to the engine's folder is not looked for in the
    // current folder.
    if (relative) return nullptr;
  }
  return LoadLibrary(name);
}
