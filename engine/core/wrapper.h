// How engine records talk to their automation wrappers (IWrapperLink).
//
// The wrapper object comes from the automation library; until it installs
// its hooks, records keep the pointer and the notifications go nowhere.
#pragma once

#include <cstdint>

struct IWrapperLink;

namespace qv::engine {

// Notification codes sent to wrappers.
enum WrapperNotifyCode : int32_t {
  kNotifyRootSet = 3,
  kNotifyParentChanged = 11,
  kNotifyChildRemoved = 13,
  kNotifyVertexListChanged = 14,
  kNotifyCopyMade = 15,
  kNotifyGraphicGone = 16,
  kNotifyVertexOwnerChanged = 22,
  kNotifyViewportAdded = 32,
};

struct WrapperHooks {
  void (*notify)(IWrapperLink* wrapper, int32_t code, intptr_t argument) = nullptr;
  void (*attach)(IWrapperLink* wrapper, void* object) = nullptr;
};
void SetWrapperHooks(const WrapperHooks& hooks);

// Both do nothing for a null wrapper.
void WrapperNotify(IWrapperLink* wrapper, int32_t code, intptr_t argument);
// Attach with null: the engine object is going away.
void WrapperAttach(IWrapperLink* wrapper, void* object);

}  // namespace qv::engine
