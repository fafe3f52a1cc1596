// The Application object of the automation fuzz targets: client mode, over
// a private registry and INI file in the temporary file's folder.
#pragma once

#include <string>

#include "application.h"
#include "fuzz_temp_file.h"
#include "win/registry.h"

namespace qvfuzz {

// The folder of the file, with its trailing separator.
inline std::string FolderOf(const TempFile& file) { return file.path().substr(0, file.path().rfind('/') + 1); }

// The registry goes beside the INI file, which it names as the profile; null
// when the object cannot be made.
inline IDispatch* MakeClientApplication(const TempFile& ini) {
  qv::win::SetRegistryFolder(FolderOf(ini) + "registry");
  HKEY k = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\NORV\\Quovalen\\4\\SDK\\ProfileName", 0, nullptr, 0,
                     KEY_ALL_ACCESS, nullptr, &k, nullptr) == ERROR_SUCCESS) {
    const std::string& path = ini.path();
    RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                  static_cast<DWORD>(path.size() + 1));
    RegCloseKey(k);
  }
  norvax::InstallObjectMakers();
  IDispatch* app = nullptr;
  if (FAILED(norvax::CreateApplicationObject(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app), nullptr)))
    return nullptr;
  return app;
}

}  // namespace qvfuzz
