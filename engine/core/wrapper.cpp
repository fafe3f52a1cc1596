#include "core/wrapper.h"

namespace qv::engine {

void WrapperNotify(IWrapperLink* wrapper, int32_t code, intptr_t argument) {
  if (wrapper) wrapper->Notify(code, argument);
}

void WrapperAttach(IWrapperLink* wrapper, void* object) {
  if (wrapper) wrapper->Attach(object);
}

}  // namespace qv::engine
