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
// The system's own bitmaps (LoadBitmap with a null module): the scroll
// arrows plain, pressed (D) and inactive (I), the combo box's arrow and the
// menu's arrow, SM_CXVSCROLL by SM_CYVSCROLL; the check mark, 13 by 13;
// the check boxes, a 4 by 3 grid of 13-pixel faces (unchecked, checked,
// pushed, pushed and checked; check box, radio button, 3-state).  Each
// call makes a new bitmap for the caller.
#define OBM_CHECKBOXES 32759
#define OBM_CHECK 32760
#define OBM_LFARROW 32750
#define OBM_RGARROW 32751
#define OBM_DNARROW 32752
#define OBM_UPARROW 32753
#define OBM_LFARROWD 32740
#define OBM_RGARROWD 32741
#define OBM_DNARROWD 32742
#define OBM_UPARROWD 32743
#define OBM_MNARROW 32739
#define OBM_COMBO 32738
#define OBM_LFARROWI 32734
#define OBM_RGARROWI 32735
#define OBM_DNARROWI 32736
#define OBM_UPARROWI 32737

// A module's BITMAP resource as a bitmap compatible with the screen, or
// one of the system's OBM_ bitmaps with a null module; null
// (ERROR_RESOURCE_NAME_NOT_FOUND, or ERROR_RESOURCE_DATA_NOT_FOUND for a
// malformed one) otherwise.
HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name);
// A bitmap, icon or cursor from the module's resources or, with
// LR_LOADFROMFILE, from a .bmp, .ico or .cur file named by `name`; icons
// and cursors take their image nearest cx by cy (0 and LR_DEFAULTSIZE: the
// system metrics' size).  Files are read whole and checked like resources.
// LR_MONOCHROME makes the picture black and white (each pixel by its
// brightness); LR_SHARED answers the handle loaded before for the same
// module, name, type, size and flags while it lives (resources only: a
// file is loaded anew); LR_CREATEDIBSECTION keeps the picture's exact
// colours, which the true-colour screen's bitmaps always do.
HANDLE LoadImage(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags);
