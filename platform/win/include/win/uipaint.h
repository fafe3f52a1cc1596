// The user-interface drawing calls' flags (DrawText, DrawEdge,
// DrawFrameControl, ExtTextOut) and the painter through which the
// controls of platform/win paint their faces.  The calls themselves live in
// platform/gdi ("gdi/uidraw.h"), which links this library, so it hands
// them over as a table when it loads; without a painter (platform/gdi not
// loaded) the controls paint nothing and behave the same.
#pragma once

#include "win/types.h"
#include "win/window.h"

// ---- DrawText ----
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_TABSTOP 0x00000080u
#define DT_NOCLIP 0x00000100u
#define DT_EXTERNALLEADING 0x00000200u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_INTERNAL 0x00001000u
#define DT_EDITCONTROL 0x00002000u
#define DT_PATH_ELLIPSIS 0x00004000u
#define DT_END_ELLIPSIS 0x00008000u
#define DT_MODIFYSTRING 0x00010000u
#define DT_WORD_ELLIPSIS 0x00040000u
#define DT_HIDEPREFIX 0x00100000u
#define DT_PREFIXONLY 0x00200000u

// ---- DrawEdge ----
#define BDR_RAISEDOUTER 0x0001u
#define BDR_SUNKENOUTER 0x0002u
#define BDR_RAISEDINNER 0x0004u
#define BDR_SUNKENINNER 0x0008u
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001u
#define BF_TOP 0x0002u
#define BF_RIGHT 0x0004u
#define BF_BOTTOM 0x0008u
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010u
#define BF_MIDDLE 0x0800u
#define BF_SOFT 0x1000u
#define BF_ADJUST 0x2000u
#define BF_FLAT 0x4000u
#define BF_MONO 0x8000u

// ---- DrawFrameControl ----
#define DFC_CAPTION 1u
#define DFC_MENU 2u
#define DFC_SCROLL 3u
#define DFC_BUTTON 4u
#define DFCS_SCROLLUP 0x0000u
#define DFCS_SCROLLDOWN 0x0001u
#define DFCS_SCROLLLEFT 0x0002u
#define DFCS_SCROLLRIGHT 0x0003u
#define DFCS_SCROLLCOMBOBOX 0x0005u
#define DFCS_BUTTONCHECK 0x0000u
#define DFCS_BUTTONRADIO 0x0004u
#define DFCS_BUTTON3STATE 0x0008u
#define DFCS_BUTTONPUSH 0x0010u
#define DFCS_INACTIVE 0x0100u
#define DFCS_PUSHED 0x0200u
#define DFCS_CHECKED 0x0400u
#define DFCS_FLAT 0x4000u
#define DFCS_MONO 0x8000u

// ---- ExtTextOut ----
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u

// ---- DrawIcon's standard icons (LoadIcon with a null module) ----
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_ERROR IDI_HAND
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_INFORMATION IDI_ASTERISK
#define IDI_WINLOGO MAKEINTRESOURCE(32517)

namespace qv::win {

// The drawing calls the controls paint with (platform/gdi's, with their
// Win32 meanings).  A brush may be a system colour index + 1.
struct UiPainter {
  int (*fill_rect)(HDC dc, const RECT* rect, HBRUSH brush);
  int (*frame_rect)(HDC dc, const RECT* rect, HBRUSH brush);
  BOOL (*draw_focus_rect)(HDC dc, const RECT* rect);
  BOOL (*draw_edge)(HDC dc, RECT* rect, UINT edge, UINT flags);
  BOOL (*draw_frame_control)(HDC dc, RECT* rect, UINT type, UINT state);
  int (*draw_text)(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
  BOOL (*draw_icon)(HDC dc, int x, int y, HICON icon);
  // SelectObject for a font (null keeps the DC's own); answers the old one.
  HFONT (*select_font)(HDC dc, HFONT font);
  COLORREF (*set_text_color)(HDC dc, COLORREF colour);
  COLORREF (*set_bk_color)(HDC dc, COLORREF colour);
  int (*set_bk_mode)(HDC dc, int mode);
  // The extent of a line of text in the DC's font.
  BOOL (*text_extent)(HDC dc, LPCSTR text, int count, SIZE* out);
  // A font of a face at a point size on the screen (a dialog's template
  // font), freed with delete_font.
  HFONT (*create_font)(LPCSTR face, int points, int weight, BOOL italic, BYTE charset);
  void (*delete_font)(HFONT font);
  // Draws a bitmap with its top-left corner at (x, y) (nothing without a
  // DC) and answers its size; FALSE when it is no bitmap.
  BOOL (*draw_bitmap)(HDC dc, int x, int y, HBITMAP bitmap, SIZE* size);
  // A module's BITMAP resource (LoadBitmap), freed with delete_bitmap.
  HBITMAP (*load_bitmap)(HINSTANCE module, LPCSTR name);
  void (*delete_bitmap)(HBITMAP bitmap);
  // The advance of each character of a font (null: the DC's default font)
  // and its line height, for laying text out without a DC; FALSE when the
  // font services cannot tell.
  BOOL (*font_widths)(HFONT font, int widths[256], int* line_height);
};
// Installs the painter (null removes it); returns the previous one.
const UiPainter* SetUiPainter(const UiPainter* painter);
// The installed painter, null when none is.
const UiPainter* GetUiPainter();

}  // namespace qv::win
