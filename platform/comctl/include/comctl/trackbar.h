// The trackbar "msctls_trackbar32": a thumb on a channel between a minimum
// and a maximum (0 to 100 and position 0 unless set).  Keys and clicks move
// it and tell the parent with WM_HSCROLL (WM_VSCROLL with TBS_VERT): the
// TB_ code in the low word, the position in the high word for
// TB_THUMBTRACK/TB_THUMBPOSITION, the trackbar in lParam; TB_ENDTRACK ends
// each action.  Messages that set the position tell nobody.
#pragma once

#include "comctl/common.h"

#define TRACKBAR_CLASS "msctls_trackbar32"

#define TBS_AUTOTICKS 0x0001u
#define TBS_VERT 0x0002u
#define TBS_HORZ 0x0000u
#define TBS_TOP 0x0004u
#define TBS_BOTTOM 0x0000u
#define TBS_LEFT 0x0004u
#define TBS_RIGHT 0x0000u
#define TBS_BOTH 0x0008u
#define TBS_NOTICKS 0x0010u
#define TBS_ENABLESELRANGE 0x0020u
#define TBS_FIXEDLENGTH 0x0040u
#define TBS_NOTHUMB 0x0080u

// Tick marks: one at each end unless TBS_NOTICKS, with TBS_AUTOTICKS one
// every TBM_SETTICFREQ steps, and those set with TBM_SETTIC; below (right
// of) the channel, above (left of) it with TBS_TOP, on both sides with
// TBS_BOTH.  The inner ticks (neither end), sorted, are what TBM_GETTIC,
// TBM_GETTICPOS and TBM_GETPTICS index.
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1u)
#define TBM_GETRANGEMAX (WM_USER + 2u)
#define TBM_GETTIC (WM_USER + 3u)         // wParam inner tick index: its position, -1 none
#define TBM_SETTIC (WM_USER + 4u)         // lParam a position inside the range: TRUE, else FALSE
#define TBM_SETPOS (WM_USER + 5u)         // wParam redraw, lParam the position
#define TBM_SETRANGE (WM_USER + 6u)       // wParam redraw, lParam MAKELONG(min, max)
#define TBM_SETRANGEMIN (WM_USER + 7u)
#define TBM_SETRANGEMAX (WM_USER + 8u)
#define TBM_CLEARTICS (WM_USER + 9u)      // the ticks set with TBM_SETTIC go; wParam redraw
#define TBM_GETPTICS (WM_USER + 14u)      // the inner ticks' positions (valid until they change)
#define TBM_GETTICPOS (WM_USER + 15u)     // wParam inner tick index: its client coordinate, -1 none
#define TBM_GETNUMTICS (WM_USER + 16u)    // every tick with the two ends; 0 with TBS_NOTICKS
#define TBM_SETTICFREQ (WM_USER + 20u)
#define TBM_SETPAGESIZE (WM_USER + 21u)   // answers the old size
#define TBM_GETPAGESIZE (WM_USER + 22u)
#define TBM_SETLINESIZE (WM_USER + 23u)
#define TBM_GETLINESIZE (WM_USER + 24u)
#define TBM_GETTHUMBRECT (WM_USER + 25u)  // lParam RECT*
#define TBM_GETCHANNELRECT (WM_USER + 26u)

#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8
