// The up-down control "msctls_updown32": a pair of arrows that steps a
// position within a range, optionally writing it into a buddy window as an
// integer.  A click arrives as WM_LBUTTONDOWN on the control's own window
// (a subclass sees it before the step); the parent hears UDN_DELTAPOS
// (WM_NOTIFY, a non-zero answer refuses the step), then WM_VSCROLL
// (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION and the new position in
// the high word, and SB_ENDSCROLL when the button is released.
#pragma once

#include "comctl/common.h"

#define UPDOWN_CLASS "msctls_updown32"

#define UDS_WRAP 0x0001u
#define UDS_SETBUDDYINT 0x0002u
#define UDS_ALIGNRIGHT 0x0004u
#define UDS_ALIGNLEFT 0x0008u
#define UDS_AUTOBUDDY 0x0010u
#define UDS_ARROWKEYS 0x0020u
#define UDS_HORZ 0x0040u
#define UDS_NOTHOUSANDS 0x0080u
#define UDS_HOTTRACK 0x0100u

#define UD_MAXVAL 0x7FFF
#define UD_MINVAL (-UD_MAXVAL)

// UDM_SETRANGE: lParam MAKELONG(upper, lower) (the upper bound in the low
// word); UDM_GETRANGE answers the same pair.  The range starts as
// (lower 100, upper 0).  A step moves towards the upper bound.
#define UDM_SETRANGE (WM_USER + 101u)
#define UDM_GETRANGE (WM_USER + 102u)
// UDM_SETPOS: lParam the position (clamped), answers the old one;
// UDM_GETPOS: MAKELONG(position, error): with UDS_SETBUDDYINT the buddy's
// text is read first, error non-zero when it is not a number.
#define UDM_SETPOS (WM_USER + 103u)
#define UDM_GETPOS (WM_USER + 104u)
// UDM_SETBUDDY: wParam the new buddy (null for none), answers the old one.
#define UDM_SETBUDDY (WM_USER + 105u)
#define UDM_GETBUDDY (WM_USER + 106u)
// UDM_SETACCEL: wParam the count, lParam UDACCEL[]; the first entry's
// increment is the step of a click or key.
#define UDM_SETACCEL (WM_USER + 107u)
#define UDM_GETACCEL (WM_USER + 108u)
// 10 or 16; anything else is refused (0).
#define UDM_SETBASE (WM_USER + 109u)
#define UDM_GETBASE (WM_USER + 110u)
#define UDM_SETRANGE32 (WM_USER + 111u)
#define UDM_GETRANGE32 (WM_USER + 112u)
#define UDM_SETPOS32 (WM_USER + 113u)
#define UDM_GETPOS32 (WM_USER + 114u)

struct UDACCEL {
  UINT nSec;
  UINT nInc;
};

#define UDN_DELTAPOS (UDN_FIRST - 1u)
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using LPNMUPDOWN = NMUPDOWN*;
