// The caret: the one blinking mark of the thread's text input, owned by the
// window that made it.  Headless, it is state that the edits keep where
// their text shows it and that tests read back with GetCaretPos.
#include "win/caret.h"
#include "win/system.h"
#include "win/window.h"

namespace {

struct Caret {
  HWND owner = nullptr;
  int width = 0, height = 0;
  POINT at{0, 0};
  int hidden = 1;  // made hidden: shown when the count reaches 0
};

Caret& TheCaret() {
  static Caret c;
  return c;
}

// The caller's window owns the caret (null: any).
bool Owns(HWND window) {
  const Caret& c = TheCaret();
  return c.owner && IsWindow(c.owner) && (!window || window == c.owner);
}

}  // namespace

BOOL CreateCaret(HWND window, HBITMAP, int width, int height) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Caret& c = TheCaret();
  c = Caret{};
  c.owner = window;
  c.width = width > 0 ? width : 1;
  c.height = height > 0 ? height : 1;
  return TRUE;
}

BOOL DestroyCaret() {
  if (!TheCaret().owner) return FALSE;
  TheCaret() = Caret{};
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!Owns(nullptr)) return FALSE;
  TheCaret().at = POINT{x, y};
  return TRUE;
}

BOOL GetCaretPos(POINT* out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = Owns(nullptr) ? TheCaret().at : POINT{0, 0};
  return TRUE;
}

BOOL ShowCaret(HWND window) {
  if (!Owns(window) || TheCaret().hidden == 0) return FALSE;
  --TheCaret().hidden;
  return TRUE;
}

BOOL HideCaret(HWND window) {
  if (!Owns(window)) return FALSE;
  ++TheCaret().hidden;
  return TRUE;
}
