// A private profile for a client-mode Application object made outside the
// test fixtures (fuzz targets, benchmarks, the reference host's automation
// runs): the registry goes to a folder of its own and its ProfileName names
// the INI file given.
#pragma once

#include <string>

#include "win/registry.h"

namespace norvaxtest {

inline bool UsePrivateProfile(const std::string& registry_folder, const std::string& ini) {
  qv::win::SetRegistryFolder(registry_folder);
  HKEY k = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\NORV\\Quovalen\\4\\SDK\\ProfileName", 0, nullptr, 0,
                     KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  const bool set = RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(ini.c_str()),
                                 static_cast<DWORD>(ini.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(k);
  return set;
}

}  // namespace norvaxtest
