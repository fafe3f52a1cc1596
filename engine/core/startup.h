// Start-up of the engine's process-wide state.
//
// When the process loads the library, ProcessAttach sets the state of every
// part to its start values, in a fixed order (see module.cpp).  Parts keep
// their process-wide state in constant-initialised globals or function-local
// statics, so that nothing a static initializer does can undo a start value.
#pragma once

namespace qv::engine {
void ProcessAttach();
}
