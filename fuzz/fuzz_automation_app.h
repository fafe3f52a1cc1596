// The Application object of the automation fuzz targets: client mode, over
// a private registry and INI file in the temporary file's folder.
#pragma once

#include <string>

#include "application.h"
#include "client_profile.h"
#include "fuzz_temp_file.h"

namespace qvfuzz {

// The folder of the file, with its trailing separator.
inline std::string FolderOf(const TempFile& file) { return file.path().substr(0, file.path().rfind('/') + 1); }

// The registry goes beside the INI file, which it names as the profile; null
// when the object cannot be made.
inline IDispatch* MakeClientApplication(const TempFile& ini) {
  norvaxtest::UsePrivateProfile(FolderOf(ini) + "registry", ini.path());
  norvax::InstallObjectMakers();
  IDispatch* app = nullptr;
  if (FAILED(norvax::CreateApplicationObject(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app), nullptr)))
    return nullptr;
  return app;
}

}  // namespace qvfuzz
