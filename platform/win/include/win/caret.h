// The caret: one for the whole thread, owned by the window that made it
// (a focused edit), placed in its client coordinates and shown once every
// HideCaret has been matched by a ShowCaret (it starts hidden).
#pragma once

#include "win/types.h"
#include "win/window.h"

BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* out);
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
