// The registry's file reader: any bytes as the file of HKEY_CLASSES_ROOT
// either read as a tree, which is then walked and written back, or make
// the root answer ERROR_BADDB without touching the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_temp_file.h"
#include "win/registry.h"

namespace {

void Walk(HKEY key, int depth) {
  for (DWORD i = 0;; ++i) {
    char name[300];
    DWORD size = sizeof name;
    DWORD type = 0;
    BYTE data[64];
    DWORD data_size = sizeof data;
    LSTATUS st = RegEnumValue(key, i, name, &size, nullptr, &type, data, &data_size);
    if (st != ERROR_SUCCESS && st != ERROR_MORE_DATA) break;
  }
  for (DWORD i = 0; depth < 8; ++i) {
    char name[300];
    DWORD size = sizeof name;
    if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY child = nullptr;
    if (RegOpenKeyEx(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
      Walk(child, depth + 1);
      RegCloseKey(child);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qvfuzz::TempFile file("registry_fuzz", "HKEY_CLASSES_ROOT.reg");
  static bool once = (qv::win::SetRegistryFolder(file.path().substr(0, file.path().rfind('/'))), true);
  (void)once;
  if (!file.Write("", data, size)) return 0;
  Walk(HKEY_CLASSES_ROOT, 0);
  qv::win::RegistryWriteText(HKEY_CLASSES_ROOT, "Fuzz\\Key", "", "value");
  return 0;
}
