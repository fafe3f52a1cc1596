// Process state of the application object that the other sources read.
#include "internal.h"

#include <new>

namespace qv::mfc {

[[noreturn]] void ThrowMemory() { throw std::bad_alloc(); }
HWND MessageBoxOwner() { return nullptr; }
const char* CurrentAppName() { return nullptr; }

}  // namespace qv::mfc
