// Tool scripts driving STROKETOOLS40: the script reader and driver take
// any text; a script of more than 200 commands or with coordinates beyond
// the reader's cap is refused by the reader.  The plug-in's sources are
// linked into this program and loaded under their name.
// Seeds: fuzz/seeds/tool_script (the example scripts and scripts of every command).
#include <cstddef>
#include <cstdint>
#include <string>

#include "script.h"
#include "toolhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool registered = (qv::toolhost::ToolHost::RegisterBuiltin("STROKETOOLS40"), true);
  (void)registered;
  if (size > 16384) return 0;
  std::vector<qv::toolhost::ScriptStep> steps;
  std::string error, transcript;
  if (!qv::toolhost::ParseToolScript(std::string(reinterpret_cast<const char*>(data), size), &steps, &error))
    return 0;
  if (steps.size() > 200) return 0;
  // Only the line plug-in, which this program carries.
  for (const qv::toolhost::ScriptStep& s : steps)
    if ((s.verb == "load" || s.verb == "tool") && s.args[0] != "STROKETOOLS40") return 0;
  qv::toolhost::HostOptions options;
  options.strict = false;
  qv::toolhost::ToolHost host(options);
  qv::toolhost::RunToolScript(host, steps, &transcript, &error);
  return 0;
}
