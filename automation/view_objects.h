// Start-up of the views, picks, camera and page-setup part of the server:
// the Drawing object's PageSetup and Views rows and the seam through which
// IApplication._VDispatch reaches View objects.
#pragma once

#include <cstdint>

#include "ole/ole.h"

namespace norvax {

class ApplicationObject;

// Installed by InstallObjectMakers.
void InstallViewObjects();
// IApplication._VDispatch: the View of the viewport with that handle-table
// value (made when there is none) asked for its dual interface, and its
// Drawing member for *drawing when that is given.
HRESULT ViewDispatchOfViewport(ApplicationObject* app, uint32_t viewport, IDispatch** view, IDispatch** drawing);

}  // namespace norvax
