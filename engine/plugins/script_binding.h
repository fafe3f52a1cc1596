// Internal side of the script engine binding.
#pragma once

namespace qv::engine::script {

// Binds the eleven entry points from the given library (loaded with the
// engine's loader); 1 when all were found, otherwise frees it, clears
// every entry and returns 0.  ENABLE::Load uses "ENABLE32.DLL".
int LoadFrom(const char* library);
// Frees the bound library and clears every entry; for tests, since the
// binding otherwise lasts for the life of the process.
void Unload();
bool Bound();

}  // namespace qv::engine::script
