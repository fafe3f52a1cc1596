// Tool scripts driving every tool plug-in: the script reader and driver
// take any text, and the script's `load` and `tool` steps choose the
// plug-in, which the tool host loads by name from the Tools folder beside
// this program (the fuzz build puts every plug-in of tools/ there, linked
// against this program's engine).  A script of more than 200 commands is
// skipped; coordinates beyond the reader's cap are refused by the reader.
// Seeds: fuzz/seeds/tool_script (the host's example scripts and scripts of
// every command); dictionary: fuzz/tool_script.dict.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "script.h"
#include "toolhost.h"
#include "win/module.h"

namespace {

// The instrumented plug-ins stay loaded for the process: the fuzzer keeps
// their coverage counters, which must not go away with a library.  The
// host's own loads of the same files share these handles.
bool LoadPlugins() {
  const std::string folder = qv::win::ModuleFolder(nullptr) + "Tools/";
  std::istringstream names(QV_FUZZ_TOOL_PLUGINS);
  bool all = true;
  for (std::string name; std::getline(names, name, ',');)
    all = dlopen((folder + "lib" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr && all;
  return all;
}

bool g_ready = false;

}  // namespace

// Before the fuzzer counts its modules, so that the plug-ins are among them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_ready = LoadPlugins();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_ready || size > 16384) return 0;
  std::vector<qv::toolhost::ScriptStep> steps;
  std::string error, transcript;
  if (!qv::toolhost::ParseToolScript(std::string(reinterpret_cast<const char*>(data), size), &steps, &error))
    return 0;
  if (steps.size() > 200) return 0;
  qv::toolhost::HostOptions options;
  options.strict = false;
  qv::toolhost::ToolHost host(options);
  qv::toolhost::RunToolScript(host, steps, &transcript, &error);
  return 0;
}
