// The tooltip window: tools (a window and an id with a rectangle, or a
// window as a whole) with their texts or the callback marker, the mouse
// messages relayed to it, the initial delay on the clock of GetTickCount,
// TTN_NEEDTEXT to the tool's window, showing and hiding, and painting.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "draw.h"
#include "internal.h"
#include "win/resource.h"
#include "win/ui.h"

namespace qv::comctl {

namespace {

// Timer ids on the tooltip window. SetTimer repeats until killed, so Show kills the first on entry
// and Hide kills both, which makes each arming fire once.
constexpr UINT_PTR kShowTimer = 1, kHideTimer = 2;

// The pair hwnd and id identifies a tool. With TTF_IDISHWND in flags, id holds a window handle and
// rect is ignored in hit testing. The text comes from exactly one source: callback, resource or
// text.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  bool callback = false;
  bool resource = false;
  WORD string_id = 0;
  std::string text;
  LPARAM param = 0;
};

struct Tip {
  std::vector<Tool> tools;
  bool active = true;
  UINT initial = 500, autopop = 5000, reshow = 100;
  // An index, not a pointer, because adding a tool can reallocate the vector. It is -1 when there
  // is none, and TTM_DELTOOLA must adjust it.
  int current = -1;  // the tool under the pointer
  bool shown = false;
  // The text as Show last resolved it, so that painting never has to ask the tool's window again.
  std::string text;
};

bool Same(const Tool& t, const TOOLINFOA& ti) { return t.hwnd == ti.hwnd && t.id == ti.uId; }

int FindTool(const Tip& tip, const TOOLINFOA* ti) {
  if (!ti) return -1;
  for (size_t i = 0; i < tip.tools.size(); ++i)
    if (Same(tip.tools[i], *ti)) return static_cast<int>(i);
  return -1;
}

// Callers may pass the shorter structure that ends before lParam, so that field is touched only
// when cbSize covers the full TOOLINFOA.
constexpr UINT kMinInfoSize = offsetof(TOOLINFOA, lParam);

// The pointer has three meanings: the callback marker, a string id or real text.
// MAKEINTRESOURCE(42) gives resource true, string_id 42 and an empty text. A null pointer does not
// count as resource 0.
void SetText(Tool* t, HINSTANCE hinst, LPSTR text) {
  t->callback = text == LPSTR_TEXTCALLBACKA;
  t->resource = !t->callback && text && IS_INTRESOURCE(text);
  t->string_id = t->resource ? static_cast<WORD>(reinterpret_cast<uintptr_t>(text)) : 0;
  t->hinst = hinst;
  t->text = (t->callback || t->resource) ? std::string() : TextIn(text);
}

std::string LoadText(HINSTANCE module, WORD id) {
  char buf[256] = {};
  if (LoadString(module, id, buf, sizeof buf) <= 0) return {};
  return buf;
}

// The tool's text: its own, a string resource, or what its window answers.
std::string TextOf(HWND h, Tool* t) {
  if (t->resource) return LoadText(t->hinst, t->string_id);
  if (!t->callback) return t->text;
  // Zeroed so that a window that ignores the notification leaves both text fields empty, and Show
  // then displays nothing.
  NMTTDISPINFOA nm{};
  nm.hinst = t->hinst;
  nm.uFlags = t->flags;
  nm.lParam = t->param;
  nm.hdr.hwndFrom = h;
  nm.hdr.idFrom = t->id;
  nm.hdr.code = TTN_NEEDTEXTA;
  if (!t->hwnd || !IsWindow(t->hwnd)) return {};
  SendMessage(t->hwnd, WM_NOTIFY, static_cast<WPARAM>(t->id), reinterpret_cast<LPARAM>(&nm));
  std::string text;
  // The window may have filled szText to its last byte, so it is terminated before being read as a
  // string.
  nm.szText[sizeof nm.szText - 1] = '\0';
  // A pointer set by the window wins over szText. It may also be a string id, loaded from
  // nm.hinst, which the window can change; plain text is cut at 1024 bytes.
  if (nm.lpszText && nm.lpszText != LPSTR_TEXTCALLBACKA) {
    text = IS_INTRESOURCE(nm.lpszText) ? LoadText(nm.hinst, static_cast<WORD>(reinterpret_cast<uintptr_t>(nm.lpszText)))
                                        : std::string(nm.lpszText, strnlen(nm.lpszText, 1024));
  } else {
    text = nm.szText;
  }
  // The window asked to have its answer kept, so later calls return the stored text without a
  // notification until SetText installs the marker again.
  if (nm.uFlags & TTF_DI_SETITEM) {
    t->callback = false;
    t->text = text;
  }
  return text;
}

// Timers are killed even when nothing is visible, which cancels a pending show. The current index
// must still name the old tool here, since TTN_POP goes to that tool's window; callers change it
// afterwards.
void Hide(HWND h, Tip* tip) {
  KillTimer(h, kShowTimer);
  KillTimer(h, kHideTimer);
  if (!tip->shown) return;
  tip->shown = false;
  ShowWindow(h, SW_HIDE);
  SendNotifyCode(h, TTN_POP, tip->current >= 0 ? tip->tools[static_cast<size_t>(tip->current)].hwnd : nullptr);
}

void Show(HWND h, Tip* tip) {
  KillTimer(h, kShowTimer);
  if (!tip->active || tip->current < 0 || tip->current >= static_cast<int>(tip->tools.size())) return;
  const std::string text = TextOf(h, &tip->tools[static_cast<size_t>(tip->current)]);
  // The tool's window runs its own code while answering and may destroy the tooltip, so the state
  // is fetched again before use.
  if (!(tip = Get<Tip>(h)) || text.empty()) return;
  tip->text = text;
  SetWindowText(h, text.c_str());
  POINT p;
  GetCursorPos(&p);
  SetWindowPos(h, HWND_TOPMOST, p.x, p.y + 20, TextWidth(text) + 8, kLineHeight + 2, SWP_NOACTIVATE);
  ShowWindow(h, SW_SHOWNOACTIVATE);
  tip->shown = true;
  const Tool& t = tip->tools[static_cast<size_t>(tip->current)];
  NMHDR nm{};
  nm.hwndFrom = h;
  nm.idFrom = t.id;
  nm.code = TTN_SHOW;
  if (t.hwnd && IsWindow(t.hwnd)) SendMessage(t.hwnd, WM_NOTIFY, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(&nm));
  // The TTN_SHOW handler can destroy the tooltip too. Setting a timer that is already running
  // replaces it, so a repeated Show restarts the full autopop time.
  if ((tip = Get<Tip>(h)) != nullptr && tip->autopop) SetTimer(h, kHideTimer, tip->autopop, nullptr);
}

// The tool at a point of a window's client area.
int ToolAt(const Tip& tip, HWND window, POINT p) {
  // The first match wins, so where rectangles overlap, the tool added earlier is chosen.
  for (size_t i = 0; i < tip.tools.size(); ++i) {
    const Tool& t = tip.tools[i];
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == window) return static_cast<int>(i);
    } else if (t.hwnd == window && PtInRect(&t.rect, p)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The text is not reported here and lpszText stays as the caller set it; TTM_GETTEXTA copies text
// out.
void Fill(const Tool& t, TOOLINFOA* ti) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->hinst = t.hinst;
  if (ti->cbSize >= sizeof(TOOLINFOA)) ti->lParam = t.param;
}

}  // namespace

LRESULT TooltipProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_NCCREATE:
      Make<Tip>(h);
      return DefWindowProc(h, m, w, l);
    case WM_NCDESTROY:
      Free<Tip>(h);
      return DefWindowProc(h, m, w, l);
    default: break;
  }
  Tip* tip = Get<Tip>(h);
  if (!tip) return DefWindowProc(h, m, w, l);
  auto* ti = reinterpret_cast<TOOLINFOA*>(l);
  // lParam is a TOOLINFOA only for the tool messages.
  const bool ti_ok = m >= TTM_ADDTOOLA && m <= TTM_GETCURRENTTOOLA && ti && ti->cbSize >= kMinInfoSize;
  switch (m) {
    case TTM_ACTIVATE:
      tip->active = w != 0;
      if (!tip->active) Hide(h, tip);
      return 0;
    case TTM_SETDELAYTIME: {
      // A low word of 0xFFFF is -1 in 16 bits and, like 0, restores the default. For
      // TTDT_AUTOMATIC, 200 gives initial 200, autopop 2000 and reshow 40.
      const UINT ms = LOWORD(l) == 0xFFFF ? 0 : LOWORD(l);
      switch (w) {
        case TTDT_INITIAL: tip->initial = ms ? ms : 500; break;
        case TTDT_AUTOPOP: tip->autopop = ms ? ms : 5000; break;
        case TTDT_RESHOW: tip->reshow = ms ? ms : 100; break;
        case TTDT_AUTOMATIC:
          tip->initial = ms ? ms : 500;
          tip->autopop = tip->initial * 10;
          tip->reshow = tip->initial / 5;
          break;
        default: break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return w == TTDT_INITIAL ? tip->initial : w == TTDT_AUTOPOP ? tip->autopop : w == TTDT_RESHOW ? tip->reshow : 0;
    case TTM_ADDTOOLA: {
      if (!ti_ok) return FALSE;
      // A second tool with the same window and id is refused, because lookups would only ever
      // reach the first.
      if (FindTool(*tip, ti) >= 0) return FALSE;
      Tool t;
      t.flags = ti->uFlags;
      t.hwnd = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      if (ti->cbSize >= sizeof(TOOLINFOA)) t.param = ti->lParam;
      SetText(&t, ti->hinst, ti->lpszText);
      tip->tools.push_back(t);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      const int i = ti_ok ? FindTool(*tip, ti) : -1;
      if (i < 0) return 0;
      // Hide runs while the index is still valid. Removing an earlier tool shifts the rest down:
      // with current 3, deleting tool 1 makes it 2.
      if (i == tip->current) {
        Hide(h, tip);
        tip->current = -1;
      } else if (i < tip->current) {
        --tip->current;
      }
      tip->tools.erase(tip->tools.begin() + i);
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      const int i = ti_ok ? FindTool(*tip, ti) : -1;
      if (i >= 0) tip->tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_GETTOOLINFOA: {
      const int i = ti_ok ? FindTool(*tip, ti) : -1;
      if (i < 0) return FALSE;
      Fill(tip->tools[static_cast<size_t>(i)], ti);
      return TRUE;
    }
    case TTM_SETTOOLINFOA: {
      const int i = ti_ok ? FindTool(*tip, ti) : -1;
      if (i < 0) return 0;
      Tool& t = tip->tools[static_cast<size_t>(i)];
      t.flags = ti->uFlags;
      t.rect = ti->rect;
      SetText(&t, ti->hinst, ti->lpszText);
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      const int i = ti_ok ? FindTool(*tip, ti) : -1;
      if (i < 0) return 0;
      SetText(&tip->tools[static_cast<size_t>(i)], ti->hinst, ti->lpszText);
      if (i == tip->current && tip->shown) Show(h, tip);
      return 0;
    }
    case TTM_GETTEXTA: {
      const int i = ti_ok ? FindTool(*tip, ti) : -1;
      // Here lpszText is the caller's output buffer, so null, the marker and string ids are
      // rejected before anything is written.
      if (i < 0 || !ti->lpszText || ti->lpszText == LPSTR_TEXTCALLBACKA || IS_INTRESOURCE(ti->lpszText)) return 0;
      const Tool& t = tip->tools[static_cast<size_t>(i)];
      const std::string text = t.resource ? LoadText(t.hinst, t.string_id) : t.text;
      // wParam is the buffer size, clamped to fit an int, with 80 assumed for 0. A callback tool
      // yields an empty string, as its window is not asked.
      return CopyOut(text, ti->lpszText, w ? static_cast<int>(std::min<WPARAM>(w, 0x7FFFFFFF)) : 80);
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tip->tools.size());
    case TTM_ENUMTOOLSA: {
      if (!ti_ok || w >= tip->tools.size()) return FALSE;
      Fill(tip->tools[w], ti);
      return TRUE;
    }
    case TTM_GETCURRENTTOOLA:
      if (!tip->shown || tip->current < 0) return FALSE;
      if (ti_ok) Fill(tip->tools[static_cast<size_t>(tip->current)], ti);
      return TRUE;
    case TTM_RELAYEVENT: {
      auto* msg = reinterpret_cast<const MSG*>(l);
      if (!msg || !tip->active) return 0;
      if (msg->message == WM_MOUSEMOVE) {
        const int at = ToolAt(*tip, msg->hwnd, POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)});
        // Moving within one tool neither restarts the delay nor hides the tip. Since a click hides
        // without resetting current, the tip stays away until the pointer leaves the tool.
        if (at == tip->current) return 0;
        const bool was_shown = tip->shown;
        Hide(h, tip);
        tip->current = at;
        // Going straight from a visible tip to another tool uses the shorter delay, by default 100
        // ms instead of 500.
        if (at >= 0) SetTimer(h, kShowTimer, was_shown ? tip->reshow : tip->initial, nullptr);
      } else if (msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MBUTTONDBLCLK) {
        Hide(h, tip);
      }
      return 0;
    }
    case TTM_POPUP: {
      POINT p;
      GetCursorPos(&p);
      HWND under = WindowFromPoint(p);
      ScreenToClient(under, &p);
      tip->current = ToolAt(*tip, under, p);
      Show(h, tip);
      return 0;
    }
    case TTM_POP:
      Hide(h, tip);
      return 0;
    case WM_TIMER:
      if (w == kShowTimer) Show(h, tip);
      if (w == kHideTimer) Hide(h, tip);
      return 0;
    // Lets mouse input pass through to a window of the same thread underneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    // Claims the background is erased, since WM_PAINT fills the whole client area itself; this
    // avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      draw::Fill(dc, r, draw::Sys(COLOR_INFOBK));
      draw::Frame(dc, r, draw::Sys(COLOR_INFOTEXT));
      draw::TextIn(dc, r, 4, tip->text, draw::Sys(COLOR_INFOTEXT),
                   reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0)));
      EndPaint(h, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace qv::comctl
