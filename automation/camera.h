// The Camera object a View hands out: an automation object of the camera
// interface whose members are not implemented (each answers E_NOTIMPL after
// its pointer check, with getters' out values cleared).
#pragma once

#include "type_info.h"
#include "view_interfaces.h"

namespace norvax {

// A new Camera object with one reference in *out.
HRESULT CreateCameraObject(ICamera** out);

}  // namespace norvax
