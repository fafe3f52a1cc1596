// The list view "SysListView32" and its header "SysHeader32".  The icon
// view places items (image above text) in cells of the icon spacing, at
// positions that can be got and set (the position is the image's top-left
// corner); the report view shows rows under a header of columns, drawn by
// the parent with one WM_DRAWITEM a row when LVS_OWNERDRAWFIXED.  Items
// carry selected and focused states (LVN_ITEMCHANGING/LVN_ITEMCHANGED); a
// click tells the parent NM_CLICK (an NMITEMACTIVATE).  The header tells its
// parent (the list, which hands it on to its own parent) HDN_BEGINTRACK,
// HDN_TRACK and HDN_ENDTRACK as a divider is dragged, HDN_ITEMCHANGING and
// HDN_ITEMCHANGED as a width changes and HDN_ITEMCLICK.
//
// An item's text may be LPSTR_TEXTCALLBACK and its image I_IMAGECALLBACK:
// the parent gives them whenever they are needed (LVN_GETDISPINFO, an
// NMLVDISPINFOA whose item asks with its mask and a buffer; LVIF_DI_SETITEM
// in the answer's mask keeps what it gave).  State images come from the
// LVSIL_STATE list by the index in the state's LVIS_STATEIMAGEMASK bits
// (1 the first image), left of the item's image.  LVM_SORTITEMS orders the
// items by the caller's comparison of their data.  LVM_EDITLABEL puts an
// edit over a label (LVN_BEGINLABELEDIT may refuse it; LVN_ENDLABELEDIT
// tells the text typed, or a null text when cancelled, and a TRUE answer
// keeps it); with LVS_EDITLABELS a click on the label of the item that is
// already focused and selected does the same.
#pragma once

#include "comctl/common.h"
#include "comctl/imagelist.h"

#define WC_LISTVIEW "SysListView32"
#define WC_HEADER "SysHeader32"

// ---- list view ----
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_SORTASCENDING 0x0010u
#define LVS_SORTDESCENDING 0x0020u
#define LVS_SHAREIMAGELISTS 0x0040u
#define LVS_NOLABELWRAP 0x0080u
#define LVS_AUTOARRANGE 0x0100u
#define LVS_EDITLABELS 0x0200u
#define LVS_OWNERDRAWFIXED 0x0400u
#define LVS_ALIGNTOP 0x0000u
#define LVS_ALIGNLEFT 0x0800u
#define LVS_OWNERDATA 0x1000u
#define LVS_NOSCROLL 0x2000u
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVS_NOSORTHEADER 0x8000u

#define LVM_FIRST 0x1000u
#define LVM_GETBKCOLOR (LVM_FIRST + 0u)
#define LVM_SETBKCOLOR (LVM_FIRST + 1u)
#define LVM_GETIMAGELIST (LVM_FIRST + 2u)
#define LVM_SETIMAGELIST (LVM_FIRST + 3u)  // wParam LVSIL_, lParam the list; answers the old one
#define LVM_GETITEMCOUNT (LVM_FIRST + 4u)
#define LVM_GETITEMA (LVM_FIRST + 5u)
#define LVM_GETITEM LVM_GETITEMA
#define LVM_SETITEMA (LVM_FIRST + 6u)
#define LVM_SETITEM LVM_SETITEMA
#define LVM_INSERTITEMA (LVM_FIRST + 7u)   // answers the new index, -1 on failure
#define LVM_INSERTITEM LVM_INSERTITEMA
#define LVM_DELETEITEM (LVM_FIRST + 8u)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9u)
#define LVM_GETNEXTITEM (LVM_FIRST + 12u)  // wParam the start (-1: from the first), lParam LVNI_
#define LVM_GETITEMRECT (LVM_FIRST + 14u)  // wParam the item, lParam RECT* with LVIR_ in left
#define LVM_SETITEMPOSITION (LVM_FIRST + 15u)  // lParam MAKELPARAM(x, y)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16u)  // lParam POINT*
#define LVM_GETSTRINGWIDTHA (LVM_FIRST + 17u)
#define LVM_HITTEST (LVM_FIRST + 18u)      // lParam LVHITTESTINFO*; answers the item or -1
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19u)
#define LVM_SCROLL (LVM_FIRST + 20u)
#define LVM_REDRAWITEMS (LVM_FIRST + 21u)  // wParam first, lParam last
#define LVM_ARRANGE (LVM_FIRST + 22u)
#define LVM_EDITLABELA (LVM_FIRST + 23u)   // wParam the item: the edit, null when refused
#define LVM_EDITLABEL LVM_EDITLABELA
#define LVM_GETEDITCONTROL (LVM_FIRST + 24u)
#define LVM_GETCOLUMNA (LVM_FIRST + 25u)
#define LVM_GETCOLUMN LVM_GETCOLUMNA
#define LVM_SETCOLUMNA (LVM_FIRST + 26u)
#define LVM_SETCOLUMN LVM_SETCOLUMNA
#define LVM_INSERTCOLUMNA (LVM_FIRST + 27u)
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNA
#define LVM_DELETECOLUMN (LVM_FIRST + 28u)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29u)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30u)
#define LVM_GETHEADER (LVM_FIRST + 31u)
#define LVM_GETVIEWRECT (LVM_FIRST + 34u)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35u)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36u)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37u)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38u)
#define LVM_GETTOPINDEX (LVM_FIRST + 39u)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40u)
#define LVM_GETORIGIN (LVM_FIRST + 41u)
#define LVM_UPDATE (LVM_FIRST + 42u)
#define LVM_SETITEMSTATE (LVM_FIRST + 43u)  // wParam the item (-1: all), lParam LVITEMA*
#define LVM_GETITEMSTATE (LVM_FIRST + 44u)  // lParam the mask
#define LVM_GETITEMTEXTA (LVM_FIRST + 45u)
#define LVM_GETITEMTEXT LVM_GETITEMTEXTA
#define LVM_SETITEMTEXTA (LVM_FIRST + 46u)
#define LVM_SETITEMTEXT LVM_SETITEMTEXTA
#define LVM_SORTITEMS (LVM_FIRST + 48u)     // wParam the caller's value, lParam PFNLVCOMPARE
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50u)
#define LVM_GETITEMSPACING (LVM_FIRST + 51u)
#define LVM_SETICONSPACING (LVM_FIRST + 53u)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57u)
#define LVM_CANCELEDITLABEL (LVM_FIRST + 179u)

// Answers < 0 when the first item goes before the second, > 0 after.
using PFNLVCOMPARE = int (*)(LPARAM item1, LPARAM item2, LPARAM sort);

#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIF_INDENT 0x0010u
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_CUT 0x0004u
#define LVIS_DROPHILITED 0x0008u
#define LVIS_STATEIMAGEMASK 0xF000u
struct LVITEMA {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
using LVITEM = LVITEMA;
using LV_ITEM = LVITEMA;

#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
struct LVCOLUMNA {
  UINT mask;
  int fmt;
  int cx;
  LPSTR pszText;
  int cchTextMax;
  int iSubItem;
};
using LVCOLUMN = LVCOLUMNA;
using LV_COLUMN = LVCOLUMNA;

#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008u
#define LVHT_BELOW 0x0010u
#define LVHT_TORIGHT 0x0020u
#define LVHT_TOLEFT 0x0040u
struct LVHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};

#define LVN_ITEMCHANGING (LVN_FIRST - 0u)
#define LVN_ITEMCHANGED (LVN_FIRST - 1u)
#define LVN_INSERTITEM (LVN_FIRST - 2u)
#define LVN_DELETEITEM (LVN_FIRST - 3u)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4u)
#define LVN_COLUMNCLICK (LVN_FIRST - 8u)
#define LVN_BEGINLABELEDITA (LVN_FIRST - 5u)
#define LVN_BEGINLABELEDIT LVN_BEGINLABELEDITA
#define LVN_ENDLABELEDITA (LVN_FIRST - 6u)
#define LVN_ENDLABELEDIT LVN_ENDLABELEDITA
#define LVN_GETDISPINFOA (LVN_FIRST - 50u)
#define LVN_GETDISPINFO LVN_GETDISPINFOA
#define LVN_KEYDOWN (LVN_FIRST - 55u)
#define LVIF_DI_SETITEM 0x1000u
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
struct NMLVDISPINFOA {
  NMHDR hdr;
  LVITEMA item;
};
using NMLVDISPINFO = NMLVDISPINFOA;
using LV_DISPINFO = NMLVDISPINFOA;

struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};

// ---- header ----
#define HDS_HORZ 0x0000u
#define HDS_BUTTONS 0x0002u
#define HDS_HOTTRACK 0x0004u
#define HDS_HIDDEN 0x0008u
#define HDS_FULLDRAG 0x0080u

#define HDM_FIRST 0x1200u
#define HDM_GETITEMCOUNT (HDM_FIRST + 0u)
#define HDM_INSERTITEMA (HDM_FIRST + 1u)
#define HDM_INSERTITEM HDM_INSERTITEMA
#define HDM_DELETEITEM (HDM_FIRST + 2u)
#define HDM_GETITEMA (HDM_FIRST + 3u)
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEMA (HDM_FIRST + 4u)
#define HDM_SETITEM HDM_SETITEMA
#define HDM_LAYOUT (HDM_FIRST + 5u)
#define HDM_HITTEST (HDM_FIRST + 6u)
#define HDM_GETITEMRECT (HDM_FIRST + 7u)

#define HDI_WIDTH 0x0001u
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002u
#define HDI_FORMAT 0x0004u
#define HDI_LPARAM 0x0008u
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000
struct HDITEMA {
  UINT mask;
  int cxy;
  LPSTR pszText;
  HBITMAP hbm;
  int cchTextMax;
  int fmt;
  LPARAM lParam;
};
using HDITEM = HDITEMA;
using HD_ITEM = HDITEMA;
struct HDLAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
};

#define HHT_NOWHERE 0x0001u
#define HHT_ONHEADER 0x0002u
#define HHT_ONDIVIDER 0x0004u
#define HHT_ABOVE 0x0100u
#define HHT_BELOW 0x0200u
#define HHT_TORIGHT 0x0400u
#define HHT_TOLEFT 0x0800u
struct HDHITTESTINFO {
  POINT pt;
  UINT flags;
  int iItem;
};

#define HDN_ITEMCHANGINGA (HDN_FIRST - 0u)
#define HDN_ITEMCHANGING HDN_ITEMCHANGINGA
#define HDN_ITEMCHANGEDA (HDN_FIRST - 1u)
#define HDN_ITEMCHANGED HDN_ITEMCHANGEDA
#define HDN_ITEMCLICKA (HDN_FIRST - 2u)
#define HDN_ITEMCLICK HDN_ITEMCLICKA
#define HDN_BEGINTRACKA (HDN_FIRST - 6u)
#define HDN_BEGINTRACK HDN_BEGINTRACKA
#define HDN_ENDTRACKA (HDN_FIRST - 7u)
#define HDN_ENDTRACK HDN_ENDTRACKA
#define HDN_TRACKA (HDN_FIRST - 8u)
#define HDN_TRACK HDN_TRACKA
struct NMHEADERA {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMA* pitem;
};
using NMHEADER = NMHEADERA;
using HD_NOTIFY = NMHEADERA;
