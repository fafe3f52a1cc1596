// The script run: a BASIC program with the library's declaration header
// and support code around it, run by the script engine in one call.
#pragma once

#include <string>

#include "cmdlib/cmdlib40.h"

namespace cmdlib {

// The folder of the running program, with its last separator ("/" or
// "\"); a path without one is taken whole.
std::string HostFolder(const std::string& program_path);
// Whether the script text names a ".bas" file (longer than three
// characters, ending in ".bas" in any case) rather than holding statements.
bool ScriptIsFile(const char* script);
// The application name: string 1001 of the running program, else the
// library's; at most 63 characters.
std::string ApplicationName();

// What loads the script engine (ENABLE::Load by default); tests swap it to
// stand for a missing engine and give back what they found.
using ScriptEngineLoader = int (*)();
ScriptEngineLoader SetScriptEngineLoader(ScriptEngineLoader loader);

}  // namespace cmdlib
