// Menus: menu bars and pop-ups built with CreateMenu/AppendMenu, item state
// (checked, disabled, grayed), the window menu of a window, and the choice
// of an item, which arrives as WM_COMMAND (WM_SYSCOMMAND with the whole id
// for the window menu).  Headless: tests read a menu's items and states and
// choose items through qv::win::ChooseMenuItem.
#pragma once

#include <functional>
#include <string>

#include "win/message.h"
#include "win/window.h"

#ifndef ERROR_INVALID_DATA
#define ERROR_INVALID_DATA 13u
#endif

#define MF_STRING 0x0000u
#define MF_BYCOMMAND 0x0000u
#define MF_ENABLED 0x0000u
#define MF_UNCHECKED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_SEPARATOR 0x0800u
#define MF_BYPOSITION 0x0400u
#define MF_MENUBARBREAK 0x0020u
#define MF_MENUBREAK 0x0040u
#define MF_HELP 0x4000u
#define MF_END 0x0080u
// A highlighted item (a menu bar's item while its pop-up is open).
#define MF_HILITE 0x0080u
#define MF_UNHILITE 0x0000u

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

#ifndef SC_CLOSE
#define SC_SIZE 0xF000u
#define SC_MOVE 0xF010u
#define SC_MINIMIZE 0xF020u
#define SC_MAXIMIZE 0xF030u
#define SC_CLOSE 0xF060u
#define SC_RESTORE 0xF120u
#endif

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// A pop-up item takes the sub-menu's handle as its id (MF_POPUP).
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
// Inserts an item before the one named (by command or position; at the end
// when there is none such by position); the flags, id and text as
// AppendMenu takes them.
BOOL InsertMenu(HMENU menu, UINT item, UINT flags, UINT_PTR id, LPCSTR text);
// Replaces an item's flags, id and text in place (a pop-up it opened and no
// longer opens is destroyed).
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT_PTR id, LPCSTR text);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The MF_ state bits of an item (MF_HILITE too); (UINT)-1 when there is
// no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags);
// Both return the previous state, (UINT)-1 when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Highlights an item of the window's menu bar (MF_HILITE) or takes the
// highlight off (MF_UNHILITE); FALSE when there is no such item.
BOOL HiliteMenuItem(HWND window, HMENU menu, UINT item, UINT flags);
// The window's own copy of the standard window menu (Restore, Move, Size,
// Minimize, Maximize, a separator, Close); revert puts the standard one back
// and returns null.
HMENU GetSystemMenu(HWND window, BOOL revert);

// Menus from templates (a MENU resource of the module, or the template's
// bytes): the header (version 0), then each level's items, the last one
// flagged MF_END, pop-ups followed by their own items.  A malformed or
// truncated template gives null (ERROR_INVALID_DATA), as does nesting
// deeper than 32 levels.
HMENU LoadMenu(HINSTANCE module, LPCSTR name);
HMENU LoadMenuIndirect(const void* menu_template);

// The menu bar of a top-level window (child windows have none).
HMENU GetMenu(HWND window);
BOOL SetMenu(HWND window, HMENU menu);
BOOL DrawMenuBar(HWND window);

// A shortcut menu at a screen point: WM_INITMENUPOPUP (unless
// TPM_NONOTIFY) goes to the window, then the popup driver chooses; the
// chosen id is returned with TPM_RETURNCMD, else it arrives as WM_COMMAND
// and the call answers TRUE.  Without a driver (or when it chooses 0, a
// disabled item or no item) the menu closes with nothing chosen: 0.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect);

namespace qv::win {
// The test's hand in an open shortcut menu: answers the id to choose (0 to
// close it), seeing the menu, the owner window and the point.
using PopupMenuDriver = std::function<UINT(HMENU menu, HWND window, POINT at)>;
PopupMenuDriver SetPopupMenuDriver(PopupMenuDriver driver);
// Reads a menu template's bytes into a new menu; null when malformed.
HMENU ParseMenuTemplate(const void* bytes, size_t size);
// Chooses the item with the id as a user would: a disabled or grayed item
// does nothing (FALSE); otherwise WM_INITMENU goes to the window first,
// WM_INITMENUPOPUP for each pop-up opened on the way to the item (the
// menu bar's item whose pop-up is open highlighted meanwhile), then, the
// menu closed, WM_COMMAND with the id, or WM_SYSCOMMAND with the whole id
// for the window's window menu.
BOOL ChooseMenuItem(HWND window, HMENU menu, UINT id);
}  // namespace qv::win
