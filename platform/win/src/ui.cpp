// Message boxes, beeps, help calls and cursors through the responder.
#include "win/ui.h"

#include "win/icon_resource.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "win/system.h"
#include "win/window.h"
#include "wnd_internal.h"

namespace {

// Guards the recorded lists and the swap of responders. Responder callbacks run before it is
// taken, so they may call these functions themselves.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

qv::win::Responder g_default;
// Never null: it falls back to g_default, so callers use it without a check.
qv::win::Responder* g_responder = &g_default;
std::vector<qv::win::MessageBoxCall> g_boxes;
std::vector<UINT> g_beeps;
std::vector<HCURSOR> g_cursors;
std::vector<qv::win::WinHelpCall> g_help;
HCURSOR g_cursor = nullptr;

// Holds the image behind each handle NewCursor gives out. Map elements do not move, so a pointer
// to one stays good until that entry is erased.
std::map<uintptr_t, qv::win::CursorImage>& Made() {
  static auto* m = new std::map<uintptr_t, qv::win::CursorImage>;
  return *m;
}

// The standard cursors are their resource numbers.
bool Standard(uintptr_t id) {
  return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647);
}

}  // namespace

namespace qv::win {

// Picks the row by button set and the column by default button. Sets with fewer than three buttons
// repeat their last one, and out-of-range values fall back to the OK set or the first button.
// MB_YESNO with MB_DEFBUTTON2 gives row 4, column 1: IDNO.
int DefaultButton(UINT type) {
  static const int kButtons[6][3] = {{IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},
                                     {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                     {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
  UINT set = type & MB_TYPEMASK;
  if (set > 5) set = 0;
  UINT def = (type & MB_DEFMASK) >> 8;
  if (def > 2) def = 0;
  return kButtons[set][def];
}

int Responder::OnMessageBox(HWND, const std::string&, const std::string&, UINT type) {
  return DefaultButton(type);
}

// This and the next three return the live lists, not copies, and take no lock. Later calls change
// what the reference shows.
const std::vector<MessageBoxCall>& RecordedMessageBoxes() { return g_boxes; }
const std::vector<UINT>& RecordedBeeps() { return g_beeps; }
const std::vector<HCURSOR>& RecordedCursors() { return g_cursors; }
const std::vector<WinHelpCall>& RecordedWinHelp() { return g_help; }

// Empties the lists only; the current cursor and the installed responder stay as they are.
void ClearRecorded() {
  std::lock_guard<std::mutex> g(Lock());
  g_boxes.clear();
  g_beeps.clear();
  g_cursors.clear();
  g_help.clear();
}

void RecordWinHelp(HWND window, const std::string& file, UINT command, ULONG_PTR data) {
  g_responder->OnWinHelp(window, file, command, data);
  std::lock_guard<std::mutex> g(Lock());
  g_help.push_back({window, file, command, data});
}

HCURSOR NewCursor(CursorImage image) {
  if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256) return nullptr;
  // Mask rows are one bit per pixel, padded to 16 bits: a width of 17 takes 4 bytes a row. The
  // range check above must come first, so that no negative size is converted to size_t.
  const size_t bytes = static_cast<size_t>((image.width + 15) / 16 * 2) * static_cast<size_t>(image.height);
  if (image.and_mask.size() != bytes || image.xor_mask.size() != bytes) return nullptr;
  // Colour is optional, but when present it needs exactly one element per pixel.
  if (!image.colour.empty() && image.colour.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return nullptr;
  // A hot spot outside the image is moved to the nearest edge, not rejected: x 40 in a width of 32
  // becomes 31.
  image.hot_x = std::min(std::max(image.hot_x, 0), image.width - 1);
  image.hot_y = std::min(std::max(image.hot_y, 0), image.height - 1);
  const uintptr_t h = NewHandleValue();
  Made()[h] = std::move(image);
  return reinterpret_cast<HCURSOR>(h);
}

// The pointer refers to the stored image and is valid until DestroyCursor erases it. Standard
// cursors get no stored image from LoadCursor.
const CursorImage* FindCursor(HCURSOR cursor) {
  auto it = Made().find(reinterpret_cast<uintptr_t>(cursor));
  return it == Made().end() ? nullptr : &it->second;
}

Responder* GetResponder() { return g_responder; }

// Returns null if the default was active, so passing the result back restores the earlier state
// either way. The responder is not owned and must outlive its installation.
Responder* SetResponder(Responder* responder) {
  std::lock_guard<std::mutex> g(Lock());
  Responder* old = g_responder == &g_default ? nullptr : g_responder;
  g_responder = responder ? responder : &g_default;
  return old;
}

}  // namespace qv::win

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string t = text ? text : "";
  // A null caption shows "Error", as Win32 does.
  std::string c = caption ? caption : "Error";
  // Runs without the lock and before the call is recorded, so a box opened from inside the
  // callback appears in the list ahead of this one.
  int answer = g_responder->OnMessageBox(owner, t, c, type);
  std::lock_guard<std::mutex> g(Lock());
  g_boxes.push_back({owner, t, c, type, answer});
  return answer;
}

BOOL MessageBeep(UINT type) {
  g_responder->OnBeep(type);
  std::lock_guard<std::mutex> g(Lock());
  g_beeps.push_back(type);
  return TRUE;
}

HCURSOR LoadCursor(HINSTANCE module, LPCSTR name) {
  // A module's own cursors come from its resources.
  if (module && name) return reinterpret_cast<HCURSOR>(qv::win::LoadIconResource(module, name, true, 32, 32));
  // System cursors are identified by their resource number.
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  // With no module, only the standard numbers are accepted, and the number itself becomes the
  // handle. A module with a null name also ends here and fails.
  if (module || !IS_INTRESOURCE(name) || !Standard(id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  // The callback runs before g_cursor changes, so GetCursor called inside it still returns the
  // previous cursor.
  g_responder->OnCursor(cursor);
  {
    std::lock_guard<std::mutex> g(Lock());
    g_cursors.push_back(cursor);
  }
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

HCURSOR CreateCursor(HINSTANCE, int hot_x, int hot_y, int width, int height, const void* and_mask,
                     const void* xor_mask) {
  if (!and_mask || !xor_mask || width < 1 || width > 256 || height < 1 || height > 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Must agree with the size NewCursor computes, or it rejects the image. Both masks must supply
  // this many bytes: 128 for a 32 by 32 cursor.
  const size_t bytes = static_cast<size_t>((width + 15) / 16 * 2) * static_cast<size_t>(height);
  qv::win::CursorImage image;
  image.width = width;
  image.height = height;
  image.hot_x = hot_x;
  image.hot_y = hot_y;
  const auto* a = static_cast<const uint8_t*>(and_mask);
  const auto* x = static_cast<const uint8_t*>(xor_mask);
  image.and_mask.assign(a, a + bytes);
  image.xor_mask.assign(x, x + bytes);
  return qv::win::NewCursor(std::move(image));
}

BOOL DestroyCursor(HCURSOR cursor) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(cursor);
  // Standard cursors are bare numbers with nothing to free, so destroying one succeeds and changes
  // nothing.
  if (Standard(id)) return TRUE;
  if (!Made().erase(id)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Drops the current cursor if it was the one destroyed, so GetCursor does not return a dead
  // handle.
  if (g_cursor == cursor) g_cursor = nullptr;
  return TRUE;
}

// Icons and cursors share one handle table, so the same removal serves both.
BOOL DestroyIcon(HICON icon) { return DestroyCursor(reinterpret_cast<HCURSOR>(icon)); }

BOOL GetCursorPos(POINT* out) {
  if (!out) return FALSE;
  *out = qv::win::detail::CursorPosition();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // CursorPosition returns a reference to the position GetCursorPos reads, so the new value shows
  // at once.
  qv::win::detail::CursorPosition() = POINT{x, y};
  return TRUE;
}
