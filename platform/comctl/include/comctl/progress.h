// The progress bar "msctls_progress32": a position within a range (0 to 100
// and position 0 unless set) shown as a run of highlight-coloured blocks.
#pragma once

#include "comctl/common.h"

#define PROGRESS_CLASS "msctls_progress32"

#define PBS_SMOOTH 0x01u
#define PBS_VERTICAL 0x04u

// lParam MAKELPARAM(min, max); answers the old range the same way.
#define PBM_SETRANGE (WM_USER + 1u)
// Each answers the old position; positions are kept within the range.
#define PBM_SETPOS (WM_USER + 2u)
#define PBM_DELTAPOS (WM_USER + 3u)
#define PBM_SETSTEP (WM_USER + 4u)  // answers the old step (10 at start)
#define PBM_STEPIT (WM_USER + 5u)   // wraps to the minimum past the maximum
#define PBM_SETRANGE32 (WM_USER + 6u)
// wParam TRUE for the minimum, FALSE for the maximum; fills lParam's
// PBRANGE when not null.
#define PBM_GETRANGE (WM_USER + 7u)
#define PBM_GETPOS (WM_USER + 8u)
#define PBM_SETBARCOLOR (WM_USER + 9u)
#define PBM_SETBKCOLOR CCM_SETBKCOLOR

struct PBRANGE {
  int iLow;
  int iHigh;
};
