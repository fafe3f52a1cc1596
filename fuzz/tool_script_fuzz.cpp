// Tool scripts driving STROKETOOLS40 (tool_script_fuzz) or, built again
// with QV_FUZZ_TOOL_PLUGIN set, another plug-in (tool_script_lattice_fuzz:
// LATTICETOOLS40): the script reader and driver take any text; a script of
// more than 200 commands or with coordinates beyond the reader's cap is
// refused by the reader.  The plug-in's sources are linked into the
// program and loaded under their name.
// Seeds: fuzz/seeds/tool_script and fuzz/seeds/tool_script_lattice (the
// example scripts and scripts of every command).
#include <cstddef>
#include <cstdint>
#include <string>

#include "script.h"
#include "toolhost.h"

#ifndef QV_FUZZ_TOOL_PLUGIN
#define QV_FUZZ_TOOL_PLUGIN "STROKETOOLS40"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool registered = (qv::toolhost::ToolHost::RegisterBuiltin(QV_FUZZ_TOOL_PLUGIN), true);
  (void)registered;
  if (size > 16384) return 0;
  std::vector<qv::toolhost::ScriptStep> steps;
  std::string error, transcript;
  if (!qv::toolhost::ParseToolScript(std::string(reinterpret_cast<const char*>(data), size), &steps, &error))
    return 0;
  if (steps.size() > 200) return 0;
  // Only the plug-in this program carries.
  for (const qv::toolhost::ScriptStep& s : steps)
    if ((s.verb == "load" || s.verb == "tool") && s.args[0] != QV_FUZZ_TOOL_PLUGIN) return 0;
  qv::toolhost::HostOptions options;
  options.strict = false;
  qv::toolhost::ToolHost host(options);
  qv::toolhost::RunToolScript(host, steps, &transcript, &error);
  return 0;
}
