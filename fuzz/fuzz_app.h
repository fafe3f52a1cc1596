// The engine application that fuzz targets of drawing readers read into:
// made once per process over an empty INI file in a temporary folder.
#pragma once

#include "fuzz_temp_file.h"
#include "modlx40.h"

namespace qvfuzz {

// The process's application, null when it could not be made; stem names
// the temporary folder of its INI file.
inline AppRecord* FuzzApplication(const char* stem) {
  static const TempFile ini(stem, "host.ini");
  static AppRecord* app = AppNewEx(nullptr, nullptr, ini.path().c_str(), nullptr, "fuzz", 0, nullptr, nullptr);
  return app;
}

}  // namespace qvfuzz
