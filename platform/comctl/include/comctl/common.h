// What every common control shares: the notification header that WM_NOTIFY
// carries (pointer-sized sender and id), the notification codes common to
// all of them, the placement styles of the bars, the colour sentinels and
// the class registration calls.
#pragma once

#include "win/controls.h"
#include "win/message.h"
#include "win/window.h"

// ---- WM_NOTIFY ----
// lParam points at an NMHDR (or a larger structure starting with one);
// wParam is the control's id.  The sender and the id are pointer-sized.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;
static_assert(sizeof(NMHDR) == 3 * sizeof(void*), "NMHDR has pointer-sized fields");

#define NM_FIRST 0u
#define NM_OUTOFMEMORY (NM_FIRST - 1u)
#define NM_CLICK (NM_FIRST - 2u)
#define NM_DBLCLK (NM_FIRST - 3u)
#define NM_RETURN (NM_FIRST - 4u)
#define NM_RCLICK (NM_FIRST - 5u)
#define NM_RDBLCLK (NM_FIRST - 6u)
#define NM_SETFOCUS (NM_FIRST - 7u)
#define NM_KILLFOCUS (NM_FIRST - 8u)

// What a bar tells with NM_CLICK: the part or button under the pointer.
struct NMMOUSE {
  NMHDR hdr;
  DWORD_PTR dwItemSpec;
  DWORD_PTR dwItemData;
  POINT pt;
  LPARAM dwHitInfo;
};

// The first codes of each control's range.
#define LVN_FIRST (0u - 100u)
#define HDN_FIRST (0u - 300u)
#define TVN_FIRST (0u - 400u)
#define TTN_FIRST (0u - 520u)
#define TCN_FIRST (0u - 550u)
#define UDN_FIRST (0u - 721u)
#define SBN_FIRST (0u - 880u)

// Texts and images the parent gives when asked (LVN_GETDISPINFO,
// TVN_GETDISPINFO), and state images by index in the state bits.
#ifndef LPSTR_TEXTCALLBACKA
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<LPSTR>(static_cast<intptr_t>(-1)))
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKA
#endif
#define I_IMAGECALLBACK (-1)
#define INDEXTOSTATEIMAGEMASK(i) (static_cast<UINT>(i) << 12)

// Owner-draw kinds of the common controls.
#define ODT_LISTVIEW 102
#define ODT_HEADER 100
#define ODT_TAB 101

// ---- colours ----
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u
#define CLR_HILIGHT CLR_DEFAULT

// ---- placement of bars (status bar, toolbar) ----
#define CCS_TOP 0x0001u
#define CCS_NOMOVEY 0x0002u
#define CCS_BOTTOM 0x0003u
#define CCS_NORESIZE 0x0004u
#define CCS_NOPARENTALIGN 0x0008u
#define CCS_ADJUSTABLE 0x0020u
#define CCS_NODIVIDER 0x0040u
#define CCS_VERT 0x0080u

#define CCM_FIRST 0x2000u
#define CCM_SETBKCOLOR (CCM_FIRST + 1u)

// ---- registration ----
#define ICC_LISTVIEW_CLASSES 0x0001u
#define ICC_TREEVIEW_CLASSES 0x0002u
#define ICC_BAR_CLASSES 0x0004u
#define ICC_TAB_CLASSES 0x0008u
#define ICC_UPDOWN_CLASS 0x0010u
#define ICC_PROGRESS_CLASS 0x0020u
#define ICC_HOTKEY_CLASS 0x0040u
#define ICC_ANIMATE_CLASS 0x0080u
#define ICC_WIN95_CLASSES 0x00FFu
#define ICC_DATE_CLASSES 0x0100u
#define ICC_USEREX_CLASSES 0x0200u
#define ICC_COOL_CLASSES 0x0400u
#define ICC_STANDARD_CLASSES 0x4000u
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;

// The classes exist from the moment the library is loaded; these register
// them again (after a test unregistered them) and are harmless otherwise.
void InitCommonControls();
// FALSE for a null structure or a size other than 8; TRUE otherwise (the
// classes of every family are registered, whatever the flags ask for).
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
