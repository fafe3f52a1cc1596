// Wrapper notifications through the hooks of the automation library.
#include "core/wrapper.h"

namespace {
qv::engine::WrapperHooks g_hooks;
}

namespace qv::engine {

void SetWrapperHooks(const WrapperHooks& hooks) { g_hooks = hooks; }

void WrapperNotify(IWrapperLink* wrapper, int32_t code, intptr_t argument) {
  if (wrapper && g_hooks.notify) g_hooks.notify(wrapper, code, argument);
}

void WrapperAttach(IWrapperLink* wrapper, void* object) {
  if (wrapper && g_hooks.attach) g_hooks.attach(wrapper, object);
}

}  // namespace qv::engine
