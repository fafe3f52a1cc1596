// How the engine loads the libraries it binds by name.
#pragma once

#include "win/types.h"

namespace qv::engine {

// Loads a library by its Windows name ("ENABLE32.DLL"): from the engine's
// own folder first, then by the system's search (the program's folder, the
// lib/ folder beside it, the dynamic loader's paths), never from the
// current folder.  A name with a folder is loaded from exactly there.
HMODULE LoadEngineLibrary(const char* name);

}  // namespace qv::engine
