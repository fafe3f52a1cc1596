// The reference host's own object in automation scripts, `Host`: what a
// client program would do around the server's views, which a script
// cannot do itself.
//
//   Host.NewWindow(width, height)   a headless window of that client size;
//                                   its handle as a 32-bit value (the
//                                   windows go when the run ends)
//   Host.SaveDib(block, path)       the packed DIB in the global block (as
//                                   View.CloseBitmapDC hands it out) written
//                                   as a PNG picture; the block is freed
//   Host.SaveMetafile(handle, path) the memory metafile (as
//                                   View.CloseMetafileDC hands it out)
//                                   written as a .wmf file; the handle is
//                                   deleted
//   Host.Kind(handle)               what the value names: "window", "DC",
//                                   "memory DC", "metafile", "global block",
//                                   "bitmap", "none" (0) or "nothing"
//
// Handles are client values: one naming no live block, metafile or window
// gives E_INVALIDARG, and sizes outside 1 to 4096 are refused.
#pragma once

#include "ole/ole.h"

namespace qv::automation {

// A new Host object with one reference.
IDispatch* NewScriptHostObject();

}  // namespace qv::automation
