// Cursors and icons made from bitmaps.
#pragma once

#include "gdi/gdi.h"
#include "win/ui.h"

// A monochrome cursor or icon: without a colour bitmap the mask bitmap
// holds the AND mask over the XOR mask (twice the cursor's height); with
// one, the colour bitmap's lit pixels are the XOR mask.  Icons take their
// centre as hot spot.  Destroy with DestroyCursor or DestroyIcon.
HICON CreateIconIndirect(const ICONINFO* info);
