// The status bar "msctls_statusbar32": a bar at the bottom of its parent
// (unless CCS_TOP, CCS_NOPARENTALIGN or CCS_NORESIZE) divided into parts
// with texts, or in simple mode one text across the whole bar.  It keeps
// its own child windows (a progress bar, say) like any other parent; the
// parent tells it of its new size by sending WM_SIZE on.  With
// SBARS_TOOLTIPS it has a tooltip window: resting the pointer on a part
// shows the part's tip text (SB_SETTIPTEXT), or without one the part's
// text when the part is too narrow for it.
#pragma once

#include "comctl/common.h"

#define STATUSCLASSNAME "msctls_statusbar32"

#define SBARS_SIZEGRIP 0x0100u
#define SBARS_TOOLTIPS 0x0800u

// wParam the part (its low byte; SB_SIMPLEID for the simple text) with the
// SBT_ drawing flags, lParam the text.
#define SB_SETTEXTA (WM_USER + 1u)
#define SB_SETTEXT SB_SETTEXTA
// wParam the part, lParam the buffer (null: only the length); answers
// MAKELONG(length, SBT_ flags).  The buffer must hold the text and its
// terminator (SB_GETTEXTLENGTH tells the length).
#define SB_GETTEXTA (WM_USER + 2u)
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTHA (WM_USER + 3u)
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA
// wParam the count (1 to 256), lParam the right edges in client
// coordinates (-1: to the right end of the bar).
#define SB_SETPARTS (WM_USER + 4u)
// wParam the size of lParam's array (may be 0 or the array null); answers
// the number of parts.
#define SB_GETPARTS (WM_USER + 6u)
// lParam int[3]: horizontal border, vertical border, space between parts.
#define SB_GETBORDERS (WM_USER + 7u)
#define SB_SETMINHEIGHT (WM_USER + 8u)
#define SB_SIMPLE (WM_USER + 9u)
// wParam the part, lParam RECT*; FALSE for a part that does not exist.  In
// simple mode part 0 (and SB_SIMPLEID) is the whole bar.
#define SB_GETRECT (WM_USER + 10u)
#define SB_ISSIMPLE (WM_USER + 14u)
// wParam the part, lParam the text (null: none).
#define SB_SETTIPTEXTA (WM_USER + 16u)
#define SB_SETTIPTEXT SB_SETTIPTEXTA
// wParam MAKEWPARAM(part, size of lParam's buffer).
#define SB_GETTIPTEXTA (WM_USER + 18u)
#define SB_GETTIPTEXT SB_GETTIPTEXTA
#define SB_SETBKCOLOR CCM_SETBKCOLOR

#define SB_SIMPLEID 0x00FFu
#define SBT_OWNERDRAW 0x1000u
#define SBT_NOBORDERS 0x0100u
#define SBT_POPOUT 0x0200u
#define SBT_RTLREADING 0x0400u
#define SBT_NOTABPARSING 0x0800u

#define SBN_SIMPLEMODECHANGE (SBN_FIRST - 0u)
