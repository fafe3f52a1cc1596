// Dialogs made from templates: the template reader, the dialog manager
// (creation, the modal loop, keyboard navigation, DefDlgProc) and the item
// helpers.  Controls are created by class name, so any registered class
// (local, CS_GLOBALCLASS or a system class) can appear in a template.
//
// Headless: a modal dialog runs its loop on GetMessage only while a test's
// driver (qv::win::SetDialogDriver) is installed; without one it is
// cancelled at once (IDCANCEL), so that nothing ever waits for a user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/message.h"
#include "win/window.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// ---- dialog styles ----
#define DS_ABSALIGN 0x01u
#define DS_SYSMODAL 0x02u
#define DS_LOCALEDIT 0x20u
#define DS_SETFONT 0x40u
#define DS_MODALFRAME 0x80u
#define DS_NOIDLEMSG 0x100u
#define DS_SETFOREGROUND 0x200u
#define DS_3DLOOK 0x0004u
#define DS_FIXEDSYS 0x0008u
#define DS_NOFAILCREATE 0x0010u
#define DS_CONTROL 0x0400u
#define DS_CENTER 0x0800u
#define DS_CENTERMOUSE 0x1000u
#define DS_CONTEXTHELP 0x2000u
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// ---- dialog messages ----
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534Bu

// ---- system commands ----
#ifndef SC_CLOSE
#define SC_SIZE 0xF000u
#define SC_MOVE 0xF010u
#define SC_MINIMIZE 0xF020u
#define SC_MAXIMIZE 0xF030u
#define SC_CLOSE 0xF060u
#define SC_RESTORE 0xF120u
#endif

// ---- button messages the dialog manager itself sends ----
#ifndef BM_GETCHECK
#define BM_GETCHECK 0x00F0u
#define BM_SETCHECK 0x00F1u
#define BM_CLICK 0x00F5u
#define BST_UNCHECKED 0x0000u
#define BST_CHECKED 0x0001u
#define BST_INDETERMINATE 0x0002u
#endif

// The fixed part of a classic template (packed, 18 bytes); the menu, class,
// title and font follow as WORD-aligned variable fields.
#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
};
#pragma pack(pop)
using LPCDLGTEMPLATE = const DLGTEMPLATE*;

// ---- creation ----
HWND CreateDialogParam(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE module, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc,
                               LPARAM param);
INT_PTR DialogBoxParam(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParam(HINSTANCE module, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc,
                               LPARAM param);
#define CreateDialog(m, n, p, f) CreateDialogParam(m, n, p, f, 0)
#define DialogBox(m, n, p, f) DialogBoxParam(m, n, p, f, 0)
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Handles the keyboard messages meant for a modeless dialog (Tab, arrows,
// Enter, Escape, F1); TRUE when the message was the dialog's.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels by the dialog's own base units.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// 8 by 16: the base units of the "System" font, LOWORD width, HIWORD height.
LONG GetDialogBaseUnits();

// ---- items ----
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR out, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// Decimal digits after leading blanks, one '-' allowed when signed; empty
// text, trailing characters and overflow fail (0, *ok FALSE).
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

namespace qv::win {

// A template read into its parts.  Ordinal ids are kept as numbers
// (has_*_id), names as text.
struct DialogItem {
  DWORD style = 0, ex_style = 0, help_id = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::string class_name;  // "Button", ... or "#<atom>" for 0x0080..0x0085
  std::string text;
  bool text_is_id = false;
  WORD text_id = 0;
  std::vector<uint8_t> creation_data;
};
struct DialogTemplate {
  bool extended = false;
  DWORD style = 0, ex_style = 0, help_id = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::string menu, class_name, title;  // menu "#<id>" when an ordinal
  bool has_font = false;
  WORD point_size = 0, weight = 0;
  bool italic = false;
  BYTE charset = 0;
  std::string face;
  std::vector<DialogItem> items;
};
// Reads DLGTEMPLATE or DLGTEMPLATEEX bytes; false (out untouched beyond
// reset) for anything truncated or malformed.  Texts are read as UTF-16 and
// kept as code page 1252 ('?' for what has no byte there).
bool ParseDialogTemplate(const void* bytes, size_t size, DialogTemplate* out);
// The base units a template's font gives (MS Sans Serif 8: 6 by 13; System:
// 8 by 16; the system's base units for any other face).
POINT DialogBaseUnits(const DialogTemplate& tmpl);

// The test's hand in a modal loop: called each time the loop finds its
// queue empty, with the dialog; it types, clicks or closes through messages.
// Without a driver a modal dialog is cancelled as soon as it is made.
using DialogDriver = std::function<void(HWND dialog)>;
DialogDriver SetDialogDriver(DialogDriver driver);

}  // namespace qv::win

// What WM_HELP carries.
#ifndef HELPINFO_WINDOW
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
#endif
