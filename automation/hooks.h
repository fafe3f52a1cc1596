// The engine's hooks into the server: AppHook makes the automation object
// of a new engine application, DwgHook that of a new drawing, plain or
// aggregated into the host's object.  The objects are made by the
// Application and Drawing classes, which install their makers here; until
// then a hook answers E_NOTIMPL (and the engine goes on without the object).
#pragma once

#include "ole/ole.h"

struct AppRecord;
struct DrawingRecord;

namespace norvax {

// Makes the Application object of `app` (or of no engine application):
// outer when aggregated, the interface asked for and the out pointer.
using ApplicationObjectMaker = HRESULT (*)(IUnknown* outer, REFIID iid, void** out, AppRecord* app);
// Makes the Drawing object of `drawing`, its own IUnknown into out.
using DrawingObjectMaker = HRESULT (*)(DrawingRecord* drawing, IUnknown* outer, IUnknown** out);

// Install a maker (null puts back the E_NOTIMPL one); return the one they
// replace.
ApplicationObjectMaker SetApplicationObjectMaker(ApplicationObjectMaker maker);
DrawingObjectMaker SetDrawingObjectMaker(DrawingObjectMaker maker);

}  // namespace norvax
