// Sending and posting messages, the message queue and its loop, timers on
// GetTickCount and the hooks.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "wnd_internal.h"
#include "win/system.h"

namespace qv::win::detail {

namespace {

// Hands messages to window procedures, either directly or through a queue read by a message loop.
// PeekMessage and GetMessage both draw on Take, which looks at posted messages, the quit flag,
// input, paint and timers in that order; DispatchMessage then passes the result to Deliver, which
// SendMessage calls without any queue. Paint, timer and quit messages are made up when asked for
// and never stored. Procedures and hooks run between EnterSend and LeaveSend, which keeps the
// record of a window destroyed meanwhile until handling ends.
struct Hook {
  int kind;
  HOOKPROC proc;
  HHOOK handle;
};
// The list is allocated once and never freed, so it stays usable while other static objects are
// destroyed at exit. The timer list, the queues and the idle handler are kept the same way.
std::vector<Hook>& Hooks() {
  static auto* v = new std::vector<Hook>;  // newest first
  return *v;
}

// A timer is due when at least elapse milliseconds have passed since last. order grows with each
// creation and each firing, and the smallest value among due timers goes first.
struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  DWORD last;
  uint64_t order;
};
std::vector<Timer>& Timers() {
  static auto* v = new std::vector<Timer>;
  return *v;
}
uint64_t g_timer_order = 0;
UINT_PTR g_next_thread_timer = 0x7FF0;

std::deque<MSG>& Posted() {
  static auto* q = new std::deque<MSG>;
  return *q;
}
std::deque<MSG>& Input() {
  static auto* q = new std::deque<MSG>;
  return *q;
}
// Quitting is a flag and not a queued message, so several PostQuitMessage calls before the loop
// sees it merge into one WM_QUIT with the latest code.
bool g_quit = false;
int g_quit_code = 0;
// Counts how often GetMessage gave up because nothing could wake it; LoopStalls reports it.
int g_stalls = 0;
// The message last removed from the queue, after the hooks had their say; GetMessageTime and
// GetMessagePos answer from it.
MSG g_last{};
qv::win::IdleHandler& Idle() {
  static auto* h = new qv::win::IdleHandler;
  return *h;
}

bool IsKey(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }

// A filter of -1 takes only messages without a window, and a null filter takes all windows. The
// message range is inclusive, and 0 to 0 means no limit.
bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (m.hwnd) return false;
  } else if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) {
    return false;  // a window filter takes its descendants' messages too
  }
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

// The WH_KEYBOARD hooks see a key message as it is about to be handed out;
// an answer other than 0 discards it.
bool Swallowed(const MSG& m, bool remove) {
  if (!IsKey(m.message) || !HasHooks(WH_KEYBOARD)) return false;
  bool any = false;
  return CallHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, m.wParam, m.lParam, &any) != 0;
}

// Finds the first message that passes the filter and the keyboard hooks. Messages that don't match
// stay in place and in order. With input set, a removed message is also reported to InputTaken; a
// peek doesn't do that.
bool TakeFrom(std::deque<MSG>& q, MSG* out, HWND filter, UINT first, UINT last, bool remove, bool input) {
  for (size_t i = 0; i < q.size();) {
    if (!Matches(q[i], filter, first, last)) {
      ++i;
      continue;
    }
    MSG m = q[i];
    if (remove) {
      // Out of the queue before the hooks run: what they do (destroy the
      // message's window, run a modal loop) may change the queue.
      q.erase(q.begin() + static_cast<ptrdiff_t>(i));
      // The index isn't advanced here: the erase moved the next message into this slot.
      if (Swallowed(m, true)) continue;  // gone, as the hook decided
      if (input) InputTaken(m);
      *out = m;
      return true;
    }
    if (Swallowed(m, false)) {
      // A swallowed key is gone in both modes: found again, the hooks
      // having perhaps changed the queue.
      for (size_t k = 0; k < q.size(); ++k)
        if (q[k].hwnd == m.hwnd && q[k].message == m.message && q[k].wParam == m.wParam &&
            q[k].lParam == m.lParam && q[k].time == m.time) {
          q.erase(q.begin() + static_cast<ptrdiff_t>(k));
          break;
        }
      // The hooks may have shifted the queue, so the old index means nothing and the search starts
      // again from the front.
      i = 0;
      continue;
    }
    *out = m;
    return true;
  }
  return false;
}

// Builds a WM_PAINT for the first window in the table with something to paint. Nothing is cleared
// here, so the same window is reported again until its update region and internal_paint are dealt
// with. Hidden windows keep their region and are skipped.
bool TakePaint(MSG* out, HWND filter, UINT first, UINT last) {
  for (auto& [k, w] : Table()) {
    if (w.get() == Desktop() || w->destroying) continue;
    if (w->update.empty() && !w->internal_paint) continue;
    if (!Visible(*w)) continue;
    MSG m{w->handle, WM_PAINT, 0, 0, GetTickCount(), CursorPosition()};
    if (!Matches(m, filter, first, last)) continue;
    *out = m;
    return true;
  }
  return false;
}

bool TakeTimer(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  const DWORD now = GetTickCount();
  Timer* best = nullptr;
  for (Timer& t : Timers()) {
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // is 32 milliseconds.
    if (static_cast<DWORD>(now - t.last) < t.elapse) continue;
    MSG m{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, CursorPosition()};
    if (!Matches(m, filter, first, last)) continue;
    // Takes turns between due timers, so a fast one can't starve the others. With orders 1 and 2
    // both due, the first fires and gets order 3, and next time the second one wins.
    if (!best || t.order < best->order) best = &t;
  }
  if (!best) return false;
  *out = MSG{best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, CursorPosition()};
  if (remove) {
    // Counting restarts from now and not from the missed due time, so several periods missed while
    // the loop was busy give a single message.
    best->last = now;
    best->order = ++g_timer_order;
  }
  return true;
}

// The order of the sources is the priority of the messages: paint and timers come up only when no
// posted or input message matches.
bool Take(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  PumpBroadcasts();
  if (TakeFrom(Posted(), out, filter, first, last, remove, false)) return true;
  // Quit waits until no posted message matches, but goes ahead of input. It ignores the filter, so
  // a loop reading for one window ends too. A peek leaves the flag set for the next call.
  if (g_quit) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quit_code), 0, GetTickCount(), CursorPosition()};
    if (remove) g_quit = false;
    return true;
  }
  if (TakeFrom(Input(), out, filter, first, last, remove, true)) return true;
  if (TakePaint(out, filter, first, last)) return true;
  return TakeTimer(out, filter, first, last, remove);
}

// The WH_GETMESSAGE hooks see (and may change) each message handed out.
void GetMessageHooks(MSG* msg, bool remove) {
  if (!HasHooks(WH_GETMESSAGE)) return;
  bool any = false;
  CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(msg), &any);
}

bool BadFilter(HWND filter) {
  return filter && filter != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(filter);
}

bool InjectedClock() {
  // The current source is read by swapping in an empty one, then put back at once.
  auto source = qv::win::SetTickCountSource(nullptr);
  const bool injected = static_cast<bool>(source);
  qv::win::SetTickCountSource(source);
  return injected;
}

// Milliseconds until the next timer is due, or -1 without timers.
long NextTimerDue() {
  const DWORD now = GetTickCount();
  long best = -1;
  for (const Timer& t : Timers()) {
    const DWORD gone = now - t.last;
    // An overdue timer counts as 0. With an elapse of 100 and 30 milliseconds gone, 70 are left.
    const long left = gone >= t.elapse ? 0 : static_cast<long>(t.elapse - gone);
    if (best < 0 || left < best) best = left;
  }
  return best;
}

}  // namespace

POINT& CursorPosition() {
  static POINT p{0, 0};
  return p;
}

void QueueInput(const MSG& m) { Input().push_back(m); }
void ClearInput() { Input().clear(); }

// Takes a window's messages out of both queues; messages of other windows keep their order.
void DropQueued(HWND h) {
  for (auto* q : {&Posted(), &Input()})
    q->erase(std::remove_if(q->begin(), q->end(), [&](const MSG& m) { return m.hwnd == h; }), q->end());
}

void DropTimers(HWND h) {
  auto& t = Timers();
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.window == h; }), t.end());
}

bool HasHooks(int kind) {
  for (const Hook& h : Hooks())
    if (h.kind == kind) return true;
  return false;
}

// Calls just the newest hook of the kind; older ones run only if it passes the call on with
// CallNextHookEx. The loop returns right after the call without touching the list again, so a hook
// may remove itself while it runs.
LRESULT CallHooks(int kind, int code, WPARAM wparam, LPARAM lparam, bool* any) {
  for (const Hook& h : Hooks()) {
    if (h.kind != kind) continue;
    *any = true;
    EnterSend();
    LRESULT r = h.proc(code, wparam, lparam);
    LeaveSend();
    return r;
  }
  *any = false;
  return 0;
}

// The one way into a window procedure from here. Unknown windows and the desktop get no message
// and the answer is 0. The WH_CALLWNDPROC hook's answer is ignored, and the WH_CALLWNDPROCRET hook
// sees a copy of the result, so neither can change what the sender gets.
LRESULT Deliver(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  Wnd* w = Find(h);
  if (!w || w == Desktop()) return 0;
  // Read before the hooks run, so a hook that replaces the procedure affects later messages, not
  // this one.
  WNDPROC proc = w->proc;
  EnterSend();
  bool any = false;
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{lparam, wparam, message, h};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp), &any);
  }
  LRESULT r = proc ? proc(h, message, wparam, lparam) : DefWindowProc(h, message, wparam, lparam);
  if (HasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT ret{r, lparam, wparam, message, h};
    CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 1, reinterpret_cast<LPARAM>(&ret), &any);
  }
  LeaveSend();
  return r;
}

}  // namespace qv::win::detail

using namespace qv::win::detail;

namespace {

// Returns a copy, because handlers may create, destroy or reorder windows while a broadcast walks
// the list. A window gone by its turn is skipped by Deliver.
std::vector<HWND> TopLevels() {
  std::vector<HWND> out;
  for (HWND h : Desktop()->children) {
    Wnd* w = Find(h);
    if (w && !w->destroying) out.push_back(h);
  }
  return out;
}

}  // namespace

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

DWORD GetWindowThreadProcessId(HWND h, DWORD* process) {
  if (!IsWindow(h)) return 0;
  if (process) *process = static_cast<DWORD>(getpid());
  // Every window belongs to the process's user-interface thread.
  static const DWORD ui_thread = GetCurrentThreadId();
  return ui_thread;
}

LRESULT SendMessage(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  if (h == HWND_BROADCAST) {
    for (HWND t : TopLevels()) Deliver(t, message, wparam, lparam);
    // Messages from 0xC000 up are the registered ones, whose ids are agreed between processes by
    // name; lower numbers stay in this process.
    if (message >= 0xC000) BroadcastToOthers(message, wparam, lparam);
    return 0;
  }
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return Deliver(h, message, wparam, lparam);
}

// Delivers before it returns, like SendMessage; the difference is that the result tells whether
// the handle was accepted.
BOOL SendNotifyMessage(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  if (h != HWND_BROADCAST && !IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SendMessage(h, message, wparam, lparam);
  return TRUE;
}

BOOL PostMessage(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  // Time and cursor position are taken when posting, so GetMessageTime later tells when the
  // message was posted and not when it was read. All copies of a broadcast share them.
  const MSG base{h, message, wparam, lparam, GetTickCount(), CursorPosition()};
  if (h == HWND_BROADCAST) {
    for (HWND t : TopLevels()) {
      MSG m = base;
      m.hwnd = t;
      Posted().push_back(m);
    }
    if (message >= 0xC000) BroadcastToOthers(message, wparam, lparam);
    return TRUE;
  }
  Wnd* w = Find(h);
  // A window being destroyed takes no new posts, as no loop would get to hand them over in time.
  if (!w || w == Desktop() || w->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Posted().push_back(base);
  return TRUE;
}

BOOL PostThreadMessage(DWORD thread, UINT message, WPARAM wparam, LPARAM lparam) {
  if (thread != GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Has no window, so DispatchMessage drops it; the loop must handle it itself.
  Posted().push_back(MSG{nullptr, message, wparam, lparam, GetTickCount(), CursorPosition()});
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  g_quit = true;
  g_quit_code = exit_code;
}

BOOL PeekMessage(MSG* msg, HWND h, UINT first, UINT last, UINT remove) {
  if (!msg || BadFilter(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!Take(msg, h, first, last, (remove & PM_REMOVE) != 0)) return FALSE;
  GetMessageHooks(msg, (remove & PM_REMOVE) != 0);
  // A mere peek leaves the time and position of the last message as they were.
  if (remove & PM_REMOVE) g_last = *msg;
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND h, UINT first, UINT last) {
  if (!msg || BadFilter(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  bool idle_called = false;
  for (;;) {
    if (Take(msg, h, first, last, true)) {
      GetMessageHooks(msg, true);
      g_last = *msg;
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    // The idle handler runs once each time the sources run dry, then the sources are tried again,
    // since it may have posted something.
    if (!idle_called && Idle()) {
      idle_called = true;
      Idle()();
      continue;
    }
    idle_called = false;
    const long due = NextTimerDue();
    if (due >= 0 && !InjectedClock()) {
      // Sleeps until just past the due time, but about a second at most: 40 gives 41 milliseconds,
      // 5000 gives 1001. The added 1 also keeps the loop from spinning when a due timer is shut
      // out by the filter.
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(due, 1000L) + 1));
      continue;
    }
    if (BroadcastListening() && qv::win::PumpBroadcasts() > 0) continue;
    // Nothing can ever arrive: end the loop rather than wait forever.
    ++g_stalls;
    *msg = MSG{nullptr, WM_QUIT, 0, 0, GetTickCount(), CursorPosition()};
    // The made-up WM_QUIT is recorded like a real one, but its exit code is 0 and g_quit stays
    // untouched.
    g_last = *msg;
    return FALSE;
  }
}

// Doesn't block: it peeks without a filter, gives the idle handler one turn if nothing is there,
// and reports success either way. A caller's loop does its waiting in GetMessage.
BOOL WaitMessage() {
  MSG m;
  if (Take(&m, nullptr, 0, 0, false)) return TRUE;
  if (Idle()) Idle()();
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  DWORD status = 0;
  for (const MSG& m : Posted()) (void)m, status |= QS_POSTMESSAGE;
  for (const MSG& m : Input())
    status |= IsKey(m.message) ? QS_KEY : m.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
  MSG m;
  if (TakePaint(&m, nullptr, 0, 0)) status |= QS_PAINT;
  if (NextTimerDue() == 0) status |= QS_TIMER;
  status &= flags;
  // Both halves carry the same bits, what is present now; there is no record of what arrived since
  // the last call. A status of 0x20 gives 0x00200020.
  return (status << 16) | status;
}

DWORD GetMessageTime() { return g_last.time; }
DWORD GetMessagePos() { return static_cast<DWORD>(MAKELONG(g_last.pt.x, g_last.pt.y)); }
BOOL InSendMessage() { return FALSE; }

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  const int vk = static_cast<int>(msg->wParam & 0xFF);
  // The top bit of GetKeyState means the key is held, the lowest bit that it is toggled on.
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // The characters of a US keyboard.
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  // Indexed by the distance from the first key code of the run: 0xBF minus 0xBA is 5, which gives
  // / or, with shift, ?.
  static const char kOem1[] = ";=,-./`", kOem1Shifted[] = ":+<_>?~";  // VK_OEM_1 .. VK_OEM_3
  static const char kOem4[] = "[\\]'", kOem4Shifted[] = "{|}\"";    // VK_OEM_4 .. VK_OEM_7
  int ch = 0;
  // Control comes first and turns A to Z into 1 to 26. Otherwise shift and caps lock cancel each
  // other: with both on, 'A' (65) becomes 'a' (97). On the keypad, 0x6C is excluded, so the ? that
  // fills its place in the table is never produced.
  if (vk >= 'A' && vk <= 'Z')
    ch = ctrl ? vk - 'A' + 1 : (shift != caps) ? vk : vk - 'A' + 'a';
  else if (vk >= '0' && vk <= '9')
    ch = shift && !ctrl ? kShiftedDigits[vk - '0'] : vk;
  else if (vk >= 0x60 && vk <= 0x69)  // the keypad's digits
    ch = '0' + (vk - 0x60);
  else if (vk >= 0x6A && vk <= 0x6F && vk != 0x6C)  // the keypad's * + - . /
    ch = "*+?-./"[vk - 0x6A];
  else if (vk >= 0xBA && vk <= 0xC0 && !ctrl)
    ch = (shift ? kOem1Shifted : kOem1)[vk - 0xBA];
  else if (vk >= 0xDB && vk <= 0xDE && !ctrl)
    ch = (shift ? kOem4Shifted : kOem4)[vk - 0xDB];
  else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE)
    ch = vk;
  if (!ch) return TRUE;
  const UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // Goes to the posted queue, which Take reads before input, so the character arrives ahead of the
  // next key stroke. It keeps the time and position of its key message.
  Posted().push_back(MSG{msg->hwnd, message, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // Comes before the window check, because a timer made without a window has a null handle and
  // still must reach its procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    EnterSend();
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    LeaveSend();
    return 0;
  }
  // A message for a window that has gone is dropped.
  if (!msg->hwnd || !IsWindow(msg->hwnd)) return 0;
  return Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- timers ----

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (h && !IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Periods under 10 milliseconds are raised to 10. The upper bound keeps the remaining time
  // within the range of a signed 32-bit value.
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  const DWORD now = GetTickCount();
  for (Timer& t : Timers()) {
    // Setting a known timer again changes it in place and restarts its period. Without a window,
    // id 0 matches nothing, so it makes a new timer.
    if (t.window == h && t.id == id && (h || id)) {
      t.elapse = elapse;
      t.proc = proc;
      t.last = now;
      return h ? id : t.id;
    }
  }
  // Without a window the caller's id is replaced by a fresh number, which is the one to give to
  // KillTimer.
  if (!h) id = ++g_next_thread_timer;
  Timers().push_back(Timer{h, id, elapse, proc, now, ++g_timer_order});
  return h ? (id ? id : 1) : id;
}

// Window and id must both match. Timer messages are never queued, so once the timer is gone no
// later Take can produce one for it.
BOOL KillTimer(HWND h, UINT_PTR id) {
  auto& v = Timers();
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->window == h && it->id == id) {
      v.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// ---- hooks ----

HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, DWORD thread) {
  if (kind != WH_KEYBOARD && kind != WH_CALLWNDPROC && kind != WH_CALLWNDPROCRET &&
      kind != WH_GETMESSAGE) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (!proc || (thread != 0 && thread != GetCurrentThreadId())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HHOOK h = reinterpret_cast<HHOOK>(qv::win::NewHandleValue());
  auto& v = Hooks();
  // Added at the front, which keeps the list newest first as CallHooks and CallNextHookEx need it.
  v.insert(v.begin(), Hook{kind, proc, h});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& v = Hooks();
  auto it = std::find_if(v.begin(), v.end(), [&](const Hook& h) { return h.handle == hook; });
  if (it == v.end()) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  v.erase(it);
  return TRUE;
}

// Finds the calling hook by its handle and calls the next older one of the same kind. The answer
// is 0 at the end of the chain, and also when the hook has already been removed.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam) {
  auto& v = Hooks();
  auto it = std::find_if(v.begin(), v.end(), [&](const Hook& h) { return h.handle == hook; });
  if (it == v.end()) return 0;
  const int kind = it->kind;
  for (++it; it != v.end(); ++it) {
    if (it->kind != kind) continue;
    HOOKPROC p = it->proc;
    return p(code, wparam, lparam);
  }
  return 0;
}

namespace qv::win {

// Hands back the previous handler so that a caller can put it in place again afterwards.
IdleHandler SetIdleHandler(IdleHandler handler) {
  IdleHandler old = std::move(Idle());
  Idle() = std::move(handler);
  return old;
}

int LoopStalls() { return g_stalls; }

// Counts stored messages only; a pending quit, paint or timer isn't included.
size_t QueuedMessageCount() { return Posted().size() + Input().size(); }

void PaletteChanged(HWND window) {
  for (HWND t : TopLevels()) Deliver(t, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(window), 0);
}

}  // namespace qv::win
