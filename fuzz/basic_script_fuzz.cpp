// BASIC scripts through QVWBasicRun against the tool host's drawing and
// 800x600 headless view: the command library's script functions receive
// whatever a script passes them.  The run loads the BASIC engine and the
// script's declarations load the command library by name, as in the host;
// this build makes both as shared libraries beside the program (their
// engine and sanitizer symbols are the program's).  The declarations come
// from the table (qvwapi40.h beside the program); inputs with a Declare of
// their own are skipped, and so are inputs naming a .bas file (the run would
// read that file) and inputs calling the functions that reach files, the
// host's drawings or the user (the text-file and QVWDrawing... functions but
// the property ones, QVWAppExit, QVWGetPoint).  Small limits keep every run short.  Leak checks are off:
// disposing made vertices and copies is left to the script.
// Seeds: fuzz/seeds/basic_script (the shapes example and scripts of each family).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "basic.h"
#include "enable/enable.h"
#include "fuzz_basic_limits.h"
#include "toolhost.h"
#include "win/module.h"

extern "C" int __lsan_is_turned_off() { return 1; }

namespace {

// The instrumented libraries stay loaded for the process: the fuzzer keeps
// their coverage counters, which must not go away with a library.
bool SetUp() {
  if (!LoadLibrary("CMDLIB40.DLL")) return false;
  HMODULE engine = LoadLibrary("ENABLE32.DLL");
  auto set = engine ? reinterpret_cast<decltype(&enaSetLimitsEx)>(GetProcAddress(engine, "enaSetLimitsEx")) : nullptr;
  if (!set) return false;
  const EnaLimits l = qvfuzz::SmallBasicLimits(true);
  // The limits live in the engine, loaded for good.
  return set(nullptr, &l) == 0;
}

bool Skipped(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("declare") != std::string::npos) return true;
  static const char* const kUnfuzzed[] = {
      "qvwdrawingnew", "qvwdrawingopen", "qvwdrawingclose", "qvwdrawingsave", "qvwdrawingname", "qvwdrawingat",
      "qvwdrawingcount", "qvwdrawingprint", "qvwdrawingactive", "qvwappexit", "qvwgetpoint", "qvwopeninput",
      "qvwreadinput", "qvwcloseinput", "qvwopenoutput", "qvwwriteoutput", "qvwcloseoutput"};
  for (const char* name : kUnfuzzed)
    if (lower.find(name) != std::string::npos) return true;
  size_t end = lower.size();
  while (end > 0 && (lower[end - 1] == ' ' || lower[end - 1] == '\t')) --end;
  return end >= 4 && lower.compare(end - 4, 4, ".bas") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  if (!ready || size > 8192) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text)
    if (c == 0) c = ' ';
  if (Skipped(text)) return 0;
  qv::toolhost::HostOptions options;
  options.strict = false;
  qv::toolhost::ToolHost host(options);
  std::string transcript, error;
  qv::toolhost::RunBasicScript(host, text, &transcript, &error);
  return 0;
}
