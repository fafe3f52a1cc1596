// The toolbar "ToolbarWindow32" and the tooltip window "tooltips_class32".
// A toolbar is a row of buttons whose faces come from image strips (16 by
// 15 pixels unless set; the program's own or the library's standard, view
// and history strips) and separators; a click on an enabled button sends
// WM_COMMAND (id in the low word, the toolbar in lParam) to its parent, a
// check button toggles first.  With TBSTYLE_TOOLTIPS it makes a tooltip
// window; resting the mouse on a button (or TTM_POPUP) asks the toolbar's
// parent for the text with TTN_NEEDTEXT, the button's command id in idFrom.
//
// Buttons may carry texts (TBBUTTON.iString: an index into the strings
// added with TB_ADDSTRING, or a text of the caller's, copied): under the
// image, or right of it with TBSTYLE_LIST; the buttons widen to the widest
// text.  A button with TBSTATE_WRAP ends its row (a separator that ends a
// row lies across the bar as a gap between rows); with TBSTYLE_WRAPABLE
// the rows also break where the window's width ends.  The bar docks at the
// height of all its rows.
#pragma once

#include "comctl/common.h"
#include "comctl/imagelist.h"

#define TOOLBARCLASSNAME "ToolbarWindow32"
#define TOOLTIPS_CLASS "tooltips_class32"

// ---- toolbar ----
#define TBSTYLE_BUTTON 0x0000u
#define TBSTYLE_SEP 0x0001u
#define TBSTYLE_CHECK 0x0002u
#define TBSTYLE_GROUP 0x0004u
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_DROPDOWN 0x0008u
#define TBSTYLE_AUTOSIZE 0x0010u
#define TBSTYLE_NOPREFIX 0x0020u
#define TBSTYLE_TOOLTIPS 0x0100u
#define TBSTYLE_WRAPABLE 0x0200u
#define TBSTYLE_ALTDRAG 0x0400u
#define TBSTYLE_FLAT 0x0800u
#define TBSTYLE_LIST 0x1000u
#define TBSTYLE_CUSTOMERASE 0x2000u
#define TBSTYLE_TRANSPARENT 0x8000u

#define TBSTATE_CHECKED 0x01u
#define TBSTATE_PRESSED 0x02u
#define TBSTATE_ENABLED 0x04u
#define TBSTATE_HIDDEN 0x08u
#define TBSTATE_INDETERMINATE 0x10u
#define TBSTATE_WRAP 0x20u
#define TBSTATE_ELLIPSES 0x40u
#define TBSTATE_MARKED 0x80u

// The button messages take the command id in wParam; the state ones answer
// FALSE (TB_GETSTATE -1) for an id no button has.
#define TB_ENABLEBUTTON (WM_USER + 1u)
#define TB_CHECKBUTTON (WM_USER + 2u)
#define TB_PRESSBUTTON (WM_USER + 3u)
#define TB_HIDEBUTTON (WM_USER + 4u)
#define TB_INDETERMINATE (WM_USER + 5u)
#define TB_ISBUTTONENABLED (WM_USER + 9u)
#define TB_ISBUTTONCHECKED (WM_USER + 10u)
#define TB_ISBUTTONPRESSED (WM_USER + 11u)
#define TB_ISBUTTONHIDDEN (WM_USER + 12u)
#define TB_ISBUTTONINDETERMINATE (WM_USER + 13u)
#define TB_SETSTATE (WM_USER + 17u)
#define TB_GETSTATE (WM_USER + 18u)
// wParam the number of images in the bitmap, lParam TBADDBITMAP*; answers
// the index of the first new image, -1 on failure.
#define TB_ADDBITMAP (WM_USER + 19u)
// wParam the count, lParam TBBUTTON[]; TB_BUTTONSTRUCTSIZE must come first.
#define TB_ADDBUTTONSA (WM_USER + 20u)
#define TB_ADDBUTTONS TB_ADDBUTTONSA
#define TB_INSERTBUTTONA (WM_USER + 21u)
#define TB_INSERTBUTTON TB_INSERTBUTTONA
#define TB_DELETEBUTTON (WM_USER + 22u)
#define TB_GETBUTTON (WM_USER + 23u)      // wParam the index, lParam TBBUTTON*
#define TB_BUTTONCOUNT (WM_USER + 24u)
#define TB_COMMANDTOINDEX (WM_USER + 25u)
#define TB_ADDSTRINGA (WM_USER + 28u)     // wParam null: lParam texts each ended by NUL, a NUL after the last;
                                          // else wParam a module, lParam a string id (its first character
                                          // separates the texts); the index of the first, -1 on failure
#define TB_ADDSTRING TB_ADDSTRINGA
#define TB_GETITEMRECT (WM_USER + 29u)    // wParam the index, lParam RECT*
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30u)
#define TB_SETBUTTONSIZE (WM_USER + 31u)  // lParam MAKELONG(cx, cy)
#define TB_SETBITMAPSIZE (WM_USER + 32u)  // lParam MAKELONG(cx, cy)
#define TB_AUTOSIZE (WM_USER + 33u)
#define TB_GETTOOLTIPS (WM_USER + 35u)
#define TB_SETTOOLTIPS (WM_USER + 36u)
#define TB_SETPARENT (WM_USER + 37u)
#define TB_GETROWS (WM_USER + 40u)
#define TB_GETBUTTONTEXTA (WM_USER + 45u)  // wParam the command id, lParam a buffer or null; the length, -1
#define TB_GETBUTTONTEXT TB_GETBUTTONTEXTA
#define TB_SETIMAGELIST (WM_USER + 48u)
#define TB_GETIMAGELIST (WM_USER + 49u)
#define TB_GETRECT (WM_USER + 51u)        // wParam the command id, lParam RECT*
#define TB_GETBUTTONSIZE (WM_USER + 58u)
#define TB_GETBUTTONINFOA (WM_USER + 65u)  // wParam the command id (the index with TBIF_BYINDEX),
#define TB_GETBUTTONINFO TB_GETBUTTONINFOA  // lParam TBBUTTONINFOA*; answers the index, -1
#define TB_SETBUTTONINFOA (WM_USER + 66u)
#define TB_SETBUTTONINFO TB_SETBUTTONINFOA
#define TB_HITTEST (WM_USER + 69u)        // lParam POINT*; the index, negative off buttons
#define TB_GETMAXSIZE (WM_USER + 83u)     // lParam SIZE*: the extent of every button shown

struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[6];
  DWORD_PTR dwData;
  INT_PTR iString;
};
static_assert(sizeof(TBBUTTON) == 32, "TBBUTTON keeps its 64-bit layout");
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;
// What TB_GETBUTTONINFO and TB_SETBUTTONINFO read and write (the TBIF_
// bits of dwMask).
#define TBIF_IMAGE 0x00000001u
#define TBIF_TEXT 0x00000002u
#define TBIF_STATE 0x00000004u
#define TBIF_STYLE 0x00000008u
#define TBIF_LPARAM 0x00000010u
#define TBIF_COMMAND 0x00000020u
#define TBIF_BYINDEX 0x80000000u
struct TBBUTTONINFOA {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPSTR pszText;
  int cchText;
};
using TBBUTTONINFO = TBBUTTONINFOA;

// hInst null: nID is the HBITMAP to copy the images from; HINST_COMMCTRL:
// nID one of the library's own strips below (the large ones for a bar
// whose bitmap size is 24 by 24).
struct TBADDBITMAP {
  HINSTANCE hInst;
  UINT_PTR nID;
};
#define HINST_COMMCTRL (reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(-1)))
// wParam one of the strips below, lParam HINST_COMMCTRL: adds its images as
// TB_ADDBITMAP does; a bar without images yet takes the strip's size.
#define TB_LOADIMAGES (WM_USER + 50u)
#define IDB_STD_SMALL_COLOR 0u
#define IDB_STD_LARGE_COLOR 1u
#define IDB_VIEW_SMALL_COLOR 4u
#define IDB_VIEW_LARGE_COLOR 5u
#define IDB_HIST_SMALL_COLOR 8u
#define IDB_HIST_LARGE_COLOR 9u
// The images of the standard strip, by index.
#define STD_CUT 0
#define STD_COPY 1
#define STD_PASTE 2
#define STD_UNDO 3
#define STD_REDOW 4
#define STD_DELETE 5
#define STD_FILENEW 6
#define STD_FILEOPEN 7
#define STD_FILESAVE 8
#define STD_PRINTPRE 9
#define STD_PROPERTIES 10
#define STD_HELP 11
#define STD_FIND 12
#define STD_REPLACE 13
#define STD_PRINT 14
// Of the view strip.
#define VIEW_LARGEICONS 0
#define VIEW_SMALLICONS 1
#define VIEW_LIST 2
#define VIEW_DETAILS 3
#define VIEW_SORTNAME 4
#define VIEW_SORTSIZE 5
#define VIEW_SORTDATE 6
#define VIEW_SORTTYPE 7
#define VIEW_PARENTFOLDER 8
#define VIEW_NETCONNECT 9
#define VIEW_NETDISCONNECT 10
#define VIEW_NEWFOLDER 11
// Of the history strip.
#define HIST_BACK 0
#define HIST_FORWARD 1
#define HIST_FAVORITES 2
#define HIST_ADDTOFAVORITES 3
#define HIST_VIEWTREE 4

// ---- tooltips ----
#define TTS_ALWAYSTIP 0x01u
#define TTS_NOPREFIX 0x02u

#define TTF_IDISHWND 0x0001u
#define TTF_CENTERTIP 0x0002u
#define TTF_SUBCLASS 0x0010u
#define TTF_TRACK 0x0020u
#define TTF_ABSOLUTE 0x0080u
#define TTF_TRANSPARENT 0x0100u
#define TTF_DI_SETITEM 0x8000u

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTM_ACTIVATE (WM_USER + 1u)
#define TTM_SETDELAYTIME (WM_USER + 3u)
#define TTM_ADDTOOLA (WM_USER + 4u)
#define TTM_ADDTOOL TTM_ADDTOOLA
#define TTM_DELTOOLA (WM_USER + 5u)
#define TTM_DELTOOL TTM_DELTOOLA
#define TTM_NEWTOOLRECTA (WM_USER + 6u)
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTA
#define TTM_RELAYEVENT (WM_USER + 7u)     // lParam MSG* of a mouse message
#define TTM_GETTOOLINFOA (WM_USER + 8u)
#define TTM_SETTOOLINFOA (WM_USER + 9u)
#define TTM_GETTEXTA (WM_USER + 11u)      // lParam TOOLINFOA* whose lpszText gets the text (80 bytes)
#define TTM_GETTEXT TTM_GETTEXTA
#define TTM_UPDATETIPTEXTA (WM_USER + 12u)
#define TTM_GETTOOLCOUNT (WM_USER + 13u)
#define TTM_ENUMTOOLSA (WM_USER + 14u)     // wParam the index, lParam TOOLINFOA*
#define TTM_GETCURRENTTOOLA (WM_USER + 15u)  // lParam TOOLINFOA* or null; whether a tip is shown
#define TTM_GETDELAYTIME (WM_USER + 21u)
#define TTM_POP (WM_USER + 28u)
#define TTM_POPUP (WM_USER + 34u)         // shows the tip of the tool under the pointer at once


struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
  void* lpReserved;
};
using TOOLINFO = TOOLINFOA;
using TTTOOLINFOA = TOOLINFOA;

#define TTN_GETDISPINFOA (TTN_FIRST - 0u)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_NEEDTEXT TTN_NEEDTEXTA
#define TTN_SHOW (TTN_FIRST - 1u)
#define TTN_POP (TTN_FIRST - 2u)
// The answer goes into lpszText (a text, or MAKEINTRESOURCE of a string of
// hinst) or into szText.
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using NMTTDISPINFO = NMTTDISPINFOA;
using TOOLTIPTEXTA = NMTTDISPINFOA;
using TOOLTIPTEXT = NMTTDISPINFOA;
