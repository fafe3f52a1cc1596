// What the programs beside the automation test server share: an outer
// object for the applications they make, and the server's folder beside
// the running program.
#pragma once

#include <string>

#include "ole/ole.h"
#include "win/win.h"

namespace qvtest {

struct NullOuter : IUnknown {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

// "servers/" beside the program, where the test server is built.
inline std::string ServerFolder() {
  char path[4096];
  DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of('/') + 1) + "servers/";
}

}  // namespace qvtest
