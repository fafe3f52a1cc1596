// Notifying the automation wrapper of an engine object.
//
// An engine object holds at most one wrapper (an IWrapperLink); these send
// it a change code or tell it the object is going away.  Both do nothing
// for an object without a wrapper.
#pragma once

#include <cstdint>

#include "modlx/wrapper.h"

namespace qv::engine {

void WrapperNotify(IWrapperLink* wrapper, int32_t code, intptr_t argument);
// Attach with null: the engine object is going away; the engine does not
// release the wrapper.
void WrapperAttach(IWrapperLink* wrapper, void* object);

}  // namespace qv::engine
