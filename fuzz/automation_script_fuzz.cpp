// Automation scripts (.qva) against the server in client mode: the script
// reader and runner with its late-bound calls, the Application object, the
// Drawings collection and the Drawing objects.  Calls are capped; the
// script's files go to a temporary folder, and inputs naming other places
// (a path separator or "..") are left out.  One Application object lives
// for the run, made over a private registry and INI file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "application.h"
#include "automation_script.h"
#include "client_profile.h"
#include "fuzz_temp_file.h"
#include "win/registry.h"

namespace {

constexpr int kCallLimit = 200;

struct Server {
  qvfuzz::TempFile ini{"automation_script_fuzz", "client.ini"};
  IDispatch* app = nullptr;
  std::string folder;
  Server() {
    folder = ini.path().substr(0, ini.path().rfind('/') + 1);
    norvaxtest::UsePrivateProfile(folder + "registry", ini.path());
    norvax::InstallObjectMakers();
    norvax::CreateApplicationObject(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app), nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Server server;
  if (!server.app || size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('/') != std::string::npos || text.find('\\') != std::string::npos ||
      text.find("..") != std::string::npos)
    return 0;
  {
    qv::automation::ScriptRunner runner(server.app, server.folder, kCallLimit);
    runner.Run(text);
  }
  // Each input starts over without drawings.
  VARIANT drawings{};
  if (SUCCEEDED(qv::ole::InvokeByName(server.app, "Drawings", DISPATCH_PROPERTYGET, &drawings)) &&
      drawings.vt == VT_DISPATCH && drawings.pdispVal)
    qv::ole::InvokeByName(drawings.pdispVal, "Close", DISPATCH_METHOD, nullptr);
  VariantClear(&drawings);
  return 0;
}
