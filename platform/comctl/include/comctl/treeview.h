// The tree view "SysTreeView32": items with texts, images and selected
// images under parents, expanded and collapsed, one selected.  The parent
// hears TVN_SELCHANGING/TVN_SELCHANGED, TVN_ITEMEXPANDING/TVN_ITEMEXPANDED
// (TVM_EXPAND sends them only until an item was expanded once) and NM_CLICK
// by WM_NOTIFY.
//
// An item's text may be LPSTR_TEXTCALLBACK and its images I_IMAGECALLBACK:
// the parent gives them when they are needed (TVN_GETDISPINFO, an
// NMTVDISPINFOA; TVIF_DI_SETITEM in the answer's mask keeps them).  State
// images come from the TVSIL_STATE list by the index in the state's
// TVIS_STATEIMAGEMASK bits (1 the first), left of the item's image.
// TVM_EDITLABEL puts an edit over a label (TVN_BEGINLABELEDIT may refuse
// it; TVN_ENDLABELEDIT tells the text typed, or a null text when
// cancelled, and a TRUE answer keeps it); with TVS_EDITLABELS a click on
// the label of the selected item, while the tree has the focus, does the
// same.
#pragma once

#include "comctl/common.h"
#include "comctl/imagelist.h"

#define WC_TREEVIEW "SysTreeView32"

struct TREEITEM__;
using HTREEITEM = TREEITEM__*;
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD)))

#define TVS_HASBUTTONS 0x0001u
#define TVS_HASLINES 0x0002u
#define TVS_LINESATROOT 0x0004u
#define TVS_EDITLABELS 0x0008u
#define TVS_DISABLEDRAGDROP 0x0010u
#define TVS_SHOWSELALWAYS 0x0020u
#define TVS_NOTOOLTIPS 0x0080u
#define TVS_CHECKBOXES 0x0100u
#define TVS_TRACKSELECT 0x0200u
#define TVS_SINGLEEXPAND 0x0400u
#define TVS_FULLROWSELECT 0x1000u

#define TV_FIRST 0x1100u
#define TVM_INSERTITEMA (TV_FIRST + 0u)   // lParam TVINSERTSTRUCTA*; the new item or null
#define TVM_INSERTITEM TVM_INSERTITEMA
#define TVM_DELETEITEM (TV_FIRST + 1u)    // lParam the item (TVI_ROOT: all)
#define TVM_EXPAND (TV_FIRST + 2u)        // wParam TVE_, lParam the item
#define TVM_GETITEMRECT (TV_FIRST + 4u)   // wParam TRUE: the text only; lParam RECT* holding the item
#define TVM_GETCOUNT (TV_FIRST + 5u)
#define TVM_GETINDENT (TV_FIRST + 6u)
#define TVM_SETINDENT (TV_FIRST + 7u)
#define TVM_GETIMAGELIST (TV_FIRST + 8u)
#define TVM_SETIMAGELIST (TV_FIRST + 9u)  // wParam TVSIL_, lParam the list; answers the old one
#define TVM_GETNEXTITEM (TV_FIRST + 10u)  // wParam TVGN_, lParam the item
#define TVM_SELECTITEM (TV_FIRST + 11u)   // wParam TVGN_CARET, lParam the item
#define TVM_GETITEMA (TV_FIRST + 12u)
#define TVM_GETITEM TVM_GETITEMA
#define TVM_SETITEMA (TV_FIRST + 13u)
#define TVM_SETITEM TVM_SETITEMA
#define TVM_EDITLABELA (TV_FIRST + 14u)     // lParam the item: the edit, null when refused
#define TVM_EDITLABEL TVM_EDITLABELA
#define TVM_GETEDITCONTROL (TV_FIRST + 15u)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16u)
#define TVM_HITTEST (TV_FIRST + 17u)      // lParam TVHITTESTINFO*
#define TVM_ENSUREVISIBLE (TV_FIRST + 20u)
#define TVM_ENDEDITLABELNOW (TV_FIRST + 22u)  // wParam TRUE: cancelled
#define TVM_SETITEMHEIGHT (TV_FIRST + 27u)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28u)
#define TVM_SETBKCOLOR (TV_FIRST + 29u)
#define TVM_SETTEXTCOLOR (TV_FIRST + 30u)
#define TVM_GETBKCOLOR (TV_FIRST + 31u)
#define TVM_GETTEXTCOLOR (TV_FIRST + 32u)

#define TVIF_TEXT 0x0001u
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u
#define TVIF_DI_SETITEM 0x1000u

#define TVIS_SELECTED 0x0002u
#define TVIS_CUT 0x0004u
#define TVIS_DROPHILITED 0x0008u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u
#define TVIS_STATEIMAGEMASK 0xF000u

#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVE_TOGGLE 0x0003u
#define TVE_COLLAPSERESET 0x8000u

#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
#define TVGN_NEXTVISIBLE 0x0006u
#define TVGN_PREVIOUSVISIBLE 0x0007u
#define TVGN_DROPHILITE 0x0008u
#define TVGN_CARET 0x0009u
#define TVGN_LASTVISIBLE 0x000Au

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

struct TVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
using TVITEM = TVITEMA;
using TV_ITEM = TVITEMA;
struct TVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMA item;
};
using TVINSERTSTRUCT = TVINSERTSTRUCTA;
using TV_INSERTSTRUCT = TVINSERTSTRUCTA;

#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMICON 0x0002u
#define TVHT_ONITEMLABEL 0x0004u
#define TVHT_ONITEMINDENT 0x0008u
#define TVHT_ONITEMBUTTON 0x0010u
#define TVHT_ONITEMRIGHT 0x0020u
#define TVHT_ONITEMSTATEICON 0x0040u
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100u
#define TVHT_BELOW 0x0200u
#define TVHT_TORIGHT 0x0400u
#define TVHT_TOLEFT 0x0800u
struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};

#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVC_BYKEYBOARD 0x0002u

#define TVN_SELCHANGINGA (TVN_FIRST - 1u)
#define TVN_SELCHANGING TVN_SELCHANGINGA
#define TVN_SELCHANGEDA (TVN_FIRST - 2u)
#define TVN_SELCHANGED TVN_SELCHANGEDA
#define TVN_ITEMEXPANDINGA (TVN_FIRST - 5u)
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGA
#define TVN_ITEMEXPANDEDA (TVN_FIRST - 6u)
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDA
#define TVN_DELETEITEMA (TVN_FIRST - 9u)
#define TVN_DELETEITEM TVN_DELETEITEMA
#define TVN_KEYDOWN (TVN_FIRST - 12u)
#define TVN_GETDISPINFOA (TVN_FIRST - 3u)
#define TVN_GETDISPINFO TVN_GETDISPINFOA
#define TVN_BEGINLABELEDITA (TVN_FIRST - 10u)
#define TVN_BEGINLABELEDIT TVN_BEGINLABELEDITA
#define TVN_ENDLABELEDITA (TVN_FIRST - 11u)
#define TVN_ENDLABELEDIT TVN_ENDLABELEDITA
struct NMTREEVIEWA {
  NMHDR hdr;
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
};
using NMTREEVIEW = NMTREEVIEWA;
using LPNMTREEVIEW = NMTREEVIEWA*;

struct NMTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
};
using NMTVDISPINFO = NMTVDISPINFOA;
using TV_DISPINFO = NMTVDISPINFOA;
