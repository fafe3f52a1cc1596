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
// The viewports Views.Add made are the server's: once no drawing lists one
// (its drawing closed, or it was taken out of the list) and no View wraps
// it, it is disposed.  Kept by handle-table value, so one disposed
// elsewhere is only forgotten.
void KeepMadeViewport(uint32_t viewport);
void DisposeOrphanViewports();

}  // namespace norvax
