// Cursors and icons made from bitmaps, and pictures loaded from a
// module's resources or from files: LoadIcon, LoadBitmap, LoadImage.
#pragma once

#include "gdi/gdi.h"
#include "win/ui.h"

// A monochrome cursor or icon: without a colour bitmap the mask bitmap
// holds the AND mask over the XOR mask (twice the cursor's height); with
// one, the colour bitmap's lit pixels are the XOR mask.  Icons take their
// centre as hot spot.  Destroy with DestroyCursor or DestroyIcon.
HICON CreateIconIndirect(const ICONINFO* info);

#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u
#define IMAGE_CURSOR 2u
#define LR_DEFAULTCOLOR 0x0000u
#define LR_MONOCHROME 0x0001u
#define LR_LOADFROMFILE 0x0010u
#define LR_DEFAULTSIZE 0x0040u
#define LR_CREATEDIBSECTION 0x2000u
#define LR_SHARED 0x8000u

// A module's icon (its image nearest SM_CXICON by SM_CYICON), or with a
// null module one of the standard IDI_ icons (made once, shared: never
// destroyed).
HICON LoadIcon(HINSTANCE module, LPCSTR name);
// A module's BITMAP resource as a bitmap compatible with the screen; null
// (ERROR_RESOURCE_NAME_NOT_FOUND, or ERROR_RESOURCE_DATA_NOT_FOUND for a
// malformed one) otherwise.
HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name);
// A bitmap, icon or cursor from the module's resources or, with
// LR_LOADFROMFILE, from a .bmp, .ico or .cur file named by `name`; icons
// and cursors take their image nearest cx by cy (0 and LR_DEFAULTSIZE: the
// system metrics' size).  Files are read whole and checked like resources.
HANDLE LoadImage(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags);
