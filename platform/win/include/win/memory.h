// Global memory handles (GlobalAlloc and friends) and the in-process
// clipboard that carries them between components.
//
// A fixed block's handle is its address; a moveable block has a handle of
// its own that GlobalLock turns into the address (the address stays put
// while the block lives, but callers must not rely on that).  Blocks come
// from the C heap, so a handle made in one module can be freed in another.
// Sizes are 32-bit as on Win32; a request above 1 GiB fails.
//
// The clipboard is one per process: SetClipboardData hands a global block
// to it (it frees it on EmptyClipboard or when the format is set again),
// GetClipboardData lends it out.  It must be open (OpenClipboard) for
// setting, emptying and reading.  Not thread-safe: the clipboard and the
// handle table belong to the user-interface thread.
#pragma once

#include "win/types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GMEM_DDESHARE 0x2000u
#define GMEM_SHARE GMEM_DDESHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FFu
#define GMEM_INVALID_HANDLE 0x8000u

// 0 (last error ERROR_NOT_ENOUGH_MEMORY) when the block cannot be had; a
// size of 0 gives a valid empty block.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Resizes (keeping the contents, zero-filling growth with GMEM_ZEROINIT);
// the handle of a moveable block is kept, a fixed block may get a new one
// when GMEM_MOVEABLE is given.  0 on failure, the old block left intact.
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);
// The block's address (counting a lock on moveable blocks); 0 for an
// unknown handle.
LPVOID GlobalLock(HGLOBAL block);
// Counts a lock down: TRUE while the block stays locked, FALSE when it is
// now unlocked (last error 0) or was not locked.
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// 0 when freed; the handle back when it is unknown.
HGLOBAL GlobalFree(HGLOBAL block);
// The handle of a block's address (0 when the address is no block's).
HGLOBAL GlobalHandle(LPCVOID address);
// The lock count in the low byte, GMEM_INVALID_HANDLE for an unknown handle.
UINT GlobalFlags(HGLOBAL block);

// Standard clipboard formats.
#define CF_TEXT 1u
#define CF_BITMAP 2u
#define CF_METAFILEPICT 3u
#define CF_DIB 8u

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees every block the clipboard holds.
BOOL EmptyClipboard();
// The clipboard takes the block (a global memory handle); the block held
// for the format before is freed.  Returns the block, 0 when the clipboard
// is not open or the handle is not a global block.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block held for the format, still owned by the clipboard.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
UINT CountClipboardFormats();

namespace qv::win {
// Global blocks alive (for leak tests).
int64_t LiveGlobalBlocks();
}  // namespace qv::win
