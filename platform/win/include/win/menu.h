// Menus: menu bars and pop-ups built with CreateMenu/AppendMenu, item state
// (checked, disabled, grayed), the window menu of a window, and the choice
// of an item, which arrives as WM_COMMAND (WM_SYSCOMMAND with the whole id
// for the window menu).  Headless: tests read a menu's items and states and
// choose items through qv::win::ChooseMenuItem.
#pragma once

#include <string>

#include "win/message.h"
#include "win/window.h"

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
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The MF_ state bits of an item; (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR out, int size, UINT flags);
// Both return the previous state, (UINT)-1 when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The window's own copy of the standard window menu (Restore, Move, Size,
// Minimize, Maximize, a separator, Close); revert puts the standard one back
// and returns null.
HMENU GetSystemMenu(HWND window, BOOL revert);

namespace qv::win {
// Chooses the item with the id as a user would: a disabled or grayed item
// does nothing (FALSE); otherwise WM_INITMENU goes to the window first,
// then WM_COMMAND with the id, or WM_SYSCOMMAND with the whole id for the
// window's window menu.
BOOL ChooseMenuItem(HWND window, HMENU menu, UINT id);
}  // namespace qv::win
