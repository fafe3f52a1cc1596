// Keyboard accelerators: tables from a module's ACCELERATORS resources
// (8-byte entries, 0x80 on the last one) or from ACCEL arrays, and
// TranslateAccelerator, which turns a matching key into WM_COMMAND.
#pragma once

#include <cstddef>
#include <vector>

#include "win/message.h"
#include "win/window.h"

QV_DECLARE_HANDLE(HACCEL);

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// 6 bytes: the flags, a padding byte, the key and the command.
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
static_assert(sizeof(ACCEL) == 6, "ACCEL is 6 bytes");

HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
// With a null buffer, the number of entries; else copies at most `count`
// and returns how many were copied.
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A WM_KEYDOWN/WM_SYSKEYDOWN matching a virtual-key entry with exactly its
// Ctrl, Shift and Alt state, or a WM_CHAR/WM_SYSCHAR matching a character
// entry, is sent to the window as WM_COMMAND (high word 1); returns 1 then.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);

namespace qv::win {
// Reads ACCELERATORS resource bytes: 8-byte entries up to the one flagged
// 0x80; false for a table that is empty, ragged or has no last entry.
bool ParseAcceleratorResource(const void* bytes, size_t size, std::vector<ACCEL>* out);
}  // namespace qv::win
