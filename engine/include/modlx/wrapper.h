// IWrapperLink: how the engine holds the automation object of one of its
// objects (application, drawing, graphic, vertex, viewport, table entry).
//
// The engine stores the pointer it is given and never adds or releases a
// reference through it.  No result of either method is used.
#pragma once

#include <cstdint>

#include "win/unknown.h"

// Codes passed to IWrapperLink::Notify.
enum WrapperNotifyCode : int32_t {
  kWrapperRootGraphicSet = 3,
  kWrapperParentChanged = 11,
  kWrapperChildRemoved = 13,
  kWrapperVertexListChanged = 14,
  kWrapperCopyMade = 15,  // the argument is the copy
  kWrapperGraphicGone = 16,
  kWrapperVertexOwnerChanged = 22,
  kWrapperViewportAdded = 32,
};

struct IWrapperLink : IUnknown {
  // Something changed on the engine object (a WrapperNotifyCode).
  virtual HRESULT Notify(int32_t code, intptr_t argument) = 0;
  // 0: the engine object is being disposed; the wrapper must forget it and
  // not touch it again.  Another graphic: follow that live graphic (same id)
  // after undo or redo.
  virtual HRESULT Attach(void* engine_object) = 0;

 protected:
  ~IWrapperLink() = default;
};
