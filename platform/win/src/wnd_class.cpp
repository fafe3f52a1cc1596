// The window table, the handle counter and window classes.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "wnd_internal.h"
#include "win/system.h"

namespace qv::win {

namespace {
// Holds the window records by handle and the list of registered classes, which creation, messages
// and the tree calls all reach through Find, Table and LookupClass. Bury takes a record out of the
// table at once but keeps its memory while a send is running, so EnterSend and LeaveSend must
// balance. Registration appends a class record; a lookup picks one by scope, and the record's
// window count, kept by the creating and destroying code, decides whether it may be unregistered.
uintptr_t g_next_handle = 0x10000;
}  // namespace

uintptr_t NewHandleValue() {
  // Values only go up, so the handle of a destroyed window is not given to a new one. The first
  // one out is 0x10010.
  g_next_handle += 0x10;
  return g_next_handle;
}

}  // namespace qv::win

namespace qv::win::detail {

namespace {

std::vector<std::shared_ptr<WndClass>>& Classes() {
  static auto* v = new std::vector<std::shared_ptr<WndClass>>;
  return *v;
}
ATOM g_next_atom = 0xC000;
int g_send_depth = 0;
std::vector<std::unique_ptr<Wnd>>& Graveyard() {
  static auto* v = new std::vector<std::unique_ptr<Wnd>>;
  return *v;
}

// The atom test must come first: a name may be an atom carried in a pointer, which cannot be read
// as a string. A null name counts as atom 0 and matches no class, since atoms start at 0xC000.
bool NameMatches(const WndClass& c, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return Lower(c.name) == Lower(name);
}

}  // namespace

std::string Lower(const std::string& s) {
  std::string out = s;
  // The cast to unsigned char is needed because tolower is undefined for a negative char, as bytes
  // above 0x7F are where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::map<uintptr_t, std::unique_ptr<Wnd>>& Table() {
  static auto* m = new std::map<uintptr_t, std::unique_ptr<Wnd>>;
  return *m;
}

Wnd* DesktopRecord() {
  // The raw pointer may be kept for good: the table owns the record through a unique_ptr, so the
  // record does not move when the map changes, and DestroyWindow refuses the desktop.
  static Wnd* d = [] {
    auto w = std::make_unique<Wnd>();
    w->handle = reinterpret_cast<HWND>(NewHandleValue());
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    Wnd* raw = w.get();
    Table()[reinterpret_cast<uintptr_t>(raw->handle)] = std::move(w);
    return raw;
  }();
  return d;
}

Wnd* Desktop() {
  Wnd* d = DesktopRecord();
  // The screen may have been resized by a test.
  d->window = d->client = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return d;
}

Wnd* Find(HWND h) {
  if (!h) return nullptr;
  // The desktop is made on first use, and measured when it is the one asked for.
  if (h == DesktopRecord()->handle) return Desktop();
  auto& t = Table();
  auto it = t.find(reinterpret_cast<uintptr_t>(h));
  return it == t.end() ? nullptr : it->second.get();
}

void Bury(HWND h) {
  auto& t = Table();
  auto it = t.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.end()) return;
  // Inside a send, callers further up the stack may still hold a Wnd pointer or reference, so the
  // record is parked instead of deleted. Find already returns null for the handle.
  if (g_send_depth > 0) {
    Graveyard().push_back(std::move(it->second));
  }
  t.erase(it);
}

void EnterSend() { ++g_send_depth; }
void LeaveSend() {
  // Only the outermost send empties the graveyard; with two nested calls the depth goes 2, 1, 0
  // and the records go at 0.
  if (--g_send_depth == 0) Graveyard().clear();
}

// The order is the rule: the module's own class, then a program's global class, then the system
// one. A program can thus register a class under a system class's name and get its own.
std::shared_ptr<WndClass> LookupClass(HINSTANCE module, LPCSTR name) {
  if (!name) return nullptr;
  auto& v = Classes();
  for (auto& c : v)
    if (!c->global && c->module == module && NameMatches(*c, name)) return c;
  for (auto& c : v)
    if (c->global && !c->system && NameMatches(*c, name)) return c;
  for (auto& c : v)
    if (c->system && NameMatches(*c, name)) return c;
  return nullptr;
}

namespace {

ATOM Register(const WNDCLASSEXA& wc, bool system) {
  if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName ||
      std::strlen(wc.lpszClassName) > 255 || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool global = system || (wc.style & CS_GLOBALCLASS) != 0;
  for (auto& c : Classes()) {
    if (!NameMatches(*c, wc.lpszClassName)) continue;
    // A clash counts only within one scope: system against system, global against global, or local
    // against local of the same module. Two modules can each have a local class of the same name.
    if (c->system != system) continue;
    if (global ? c->global : (!c->global && c->module == wc.hInstance)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  // Atoms run from 0xC000 to 0xFFFE and are not reused after UnregisterClass. Stopping here also
  // keeps the 16-bit counter from wrapping to 0, which means failure to callers.
  if (g_next_atom == 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->name = wc.lpszClassName;
  c->atom = g_next_atom++;
  c->module = wc.hInstance;
  c->global = global;
  c->system = system;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->cls_extra = wc.cbClsExtra;
  c->wnd_extra = wc.cbWndExtra;
  c->icon = wc.hIcon;
  c->icon_small = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->menu = wc.lpszMenuName;
  Classes().push_back(c);
  return c->atom;
}

WNDCLASSEXA Extend(const WNDCLASSA& wc) {
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc.style;
  ex.lpfnWndProc = wc.lpfnWndProc;
  ex.cbClsExtra = wc.cbClsExtra;
  ex.cbWndExtra = wc.cbWndExtra;
  ex.hInstance = wc.hInstance;
  ex.hIcon = wc.hIcon;
  ex.hCursor = wc.hCursor;
  ex.hbrBackground = wc.hbrBackground;
  ex.lpszMenuName = wc.lpszMenuName;
  ex.lpszClassName = wc.lpszClassName;
  return ex;
}

std::shared_ptr<WndClass> InfoClass(HINSTANCE module, LPCSTR name) {
  // A null module asks for the system classes (and the global ones).
  auto c = LookupClass(module, name);
  if (!c) SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return c;
}

}  // namespace

}  // namespace qv::win::detail

using namespace qv::win::detail;

namespace qv::win {

ATOM RegisterSystemClass(const WNDCLASSA& wc) { return Register(Extend(wc), true); }

size_t LiveWindowCount() {
  // Makes sure the desktop's record exists, so that the one subtracted below is the desktop and an
  // empty table cannot give -1.
  Desktop();
  return Table().size() - 1;
}

}  // namespace qv::win

ATOM RegisterClass(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(Extend(*wc), false);
}

ATOM RegisterClassEx(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc, false);
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE module) {
  auto& v = Classes();
  for (auto it = v.begin(); it != v.end(); ++it) {
    WndClass& c = **it;
    if (c.system || !NameMatches(c, name) || (!c.global && c.module != module)) continue;
    // CreateWindowEx raises this count and Free lowers it once WM_NCDESTROY has been delivered, so
    // a class stays registered while a window of it is being destroyed.
    if (c.windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    v.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL GetClassInfoEx(HINSTANCE module, LPCSTR name, WNDCLASSEXA* out) {
  auto c = InfoClass(module, name);
  if (!c || !out) return FALSE;
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->cls_extra;
  out->cbWndExtra = c->wnd_extra;
  out->hInstance = c->module;
  out->hIcon = c->icon;
  out->hIconSm = c->icon_small;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  // The menu and class name pointers lead into the class record, not to copies, so they hold only
  // while the class stays registered. A class asked for by name gets the caller's own pointer
  // back.
  out->lpszMenuName = c->menu.empty() ? nullptr : c->menu.c_str();
  out->lpszClassName = IS_INTRESOURCE(name) ? c->name.c_str() : name;
  return static_cast<BOOL>(c->atom);
}

BOOL GetClassInfo(HINSTANCE module, LPCSTR name, WNDCLASSA* out) {
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  BOOL r = GetClassInfoEx(module, name, &ex);
  if (!r || !out) return r && out ? r : FALSE;
  out->style = ex.style;
  out->lpfnWndProc = ex.lpfnWndProc;
  out->cbClsExtra = ex.cbClsExtra;
  out->cbWndExtra = ex.cbWndExtra;
  out->hInstance = ex.hInstance;
  out->hIcon = ex.hIcon;
  out->hCursor = ex.hCursor;
  out->hbrBackground = ex.hbrBackground;
  out->lpszMenuName = ex.lpszMenuName;
  out->lpszClassName = ex.lpszClassName;
  return r;
}

int GetClassName(HWND window, LPSTR out, int size) {
  Wnd* w = Find(window);
  if (!w || !out || size <= 0) {
    SetLastError(w ? ERROR_INSUFFICIENT_BUFFER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const std::string name = w->cls ? w->cls->name : "#32769";
  // One byte is left for the terminator: "Button" with size 4 gives "But" and returns 3.
  const int n = std::min<int>(static_cast<int>(name.size()), size - 1);
  std::memcpy(out, name.data(), static_cast<size_t>(n));
  out[n] = '\0';
  return n;
}

ULONG_PTR GetClassLongPtr(HWND window, int index) {
  Wnd* w = Find(window);
  if (!w || !w->cls) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const WndClass& c = *w->cls;
  switch (index) {
    case GCL_STYLE: return c.style;
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wnd_extra);
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
}
