// The tab control "SysTabControl32": a row of tabs with texts (and
// images) above a display area; with TCS_MULTILINE as many rows as its
// width needs, the selected tab's row next to the display area.  A click on another tab, or Left/Right on
// the focused control, sends TCN_SELCHANGING (a non-zero answer keeps the
// selection), changes it and sends TCN_SELCHANGE, both by WM_NOTIFY to the
// parent; TCM_SETCURSEL changes it without notifying.
#pragma once

#include "comctl/common.h"
#include "comctl/imagelist.h"

#define WC_TABCONTROL "SysTabControl32"

#define TCS_SCROLLOPPOSITE 0x0001u
#define TCS_BOTTOM 0x0002u
#define TCS_RIGHT 0x0002u
#define TCS_MULTISELECT 0x0004u
#define TCS_FLATBUTTONS 0x0008u
#define TCS_FORCEICONLEFT 0x0010u
#define TCS_FORCELABELLEFT 0x0020u
#define TCS_HOTTRACK 0x0040u
#define TCS_VERTICAL 0x0080u
#define TCS_TABS 0x0000u
#define TCS_BUTTONS 0x0100u
#define TCS_SINGLELINE 0x0000u
#define TCS_MULTILINE 0x0200u
#define TCS_RIGHTJUSTIFY 0x0000u
#define TCS_FIXEDWIDTH 0x0400u
#define TCS_RAGGEDRIGHT 0x0800u
#define TCS_FOCUSONBUTTONDOWN 0x1000u
#define TCS_OWNERDRAWFIXED 0x2000u
#define TCS_TOOLTIPS 0x4000u
#define TCS_FOCUSNEVER 0x8000u

#define TCM_FIRST 0x1300u
#define TCM_GETIMAGELIST (TCM_FIRST + 2u)
#define TCM_SETIMAGELIST (TCM_FIRST + 3u)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4u)
#define TCM_GETITEMA (TCM_FIRST + 5u)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEMA (TCM_FIRST + 6u)
#define TCM_SETITEM TCM_SETITEMA
// wParam the index (past the end appends), lParam TCITEMA*; answers the
// new index, -1 on failure.
#define TCM_INSERTITEMA (TCM_FIRST + 7u)
#define TCM_INSERTITEM TCM_INSERTITEMA
#define TCM_DELETEITEM (TCM_FIRST + 8u)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9u)
#define TCM_GETITEMRECT (TCM_FIRST + 10u)
#define TCM_GETCURSEL (TCM_FIRST + 11u)
// Answers the previous selection, -1 for a bad index (nothing changes).
#define TCM_SETCURSEL (TCM_FIRST + 12u)
#define TCM_HITTEST (TCM_FIRST + 13u)
// wParam FALSE: the window rectangle in lParam becomes the display area;
// TRUE: the display area becomes the window rectangle.
#define TCM_ADJUSTRECT (TCM_FIRST + 40u)
#define TCM_SETITEMSIZE (TCM_FIRST + 41u)
#define TCM_GETROWCOUNT (TCM_FIRST + 44u)
#define TCM_GETCURFOCUS (TCM_FIRST + 47u)
#define TCM_SETCURFOCUS (TCM_FIRST + 48u)

#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_RTLREADING 0x0004u
#define TCIF_PARAM 0x0008u
#define TCIF_STATE 0x0010u
#define TCIS_BUTTONPRESSED 0x0001u
#define TCIS_HIGHLIGHTED 0x0002u
struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
using TCITEM = TCITEMA;
using TC_ITEM = TCITEMA;

#define TCHT_NOWHERE 0x0001u
#define TCHT_ONITEMICON 0x0002u
#define TCHT_ONITEMLABEL 0x0004u
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)
struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};

#define TCN_KEYDOWN (TCN_FIRST - 0u)
#define TCN_SELCHANGE (TCN_FIRST - 1u)
#define TCN_SELCHANGING (TCN_FIRST - 2u)
struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
