// Messages: sending and posting, the queue and its loop, timers, hooks and
// registered messages.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "win/system.h"
#include "window_fixture.h"

using namespace wintest;

namespace {

// Follows messages from their source to the window procedure: fixture windows log what they
// receive, and the tests compare that log with what was sent, posted, timed or typed. A sent
// message is handled inside the call, while a posted one waits until it is taken from the queue
// and dispatched. Hooks are held by a guard that removes them when the scope ends, also after a
// failed assertion, so they do not act on later tests. Hook and window procedures are plain
// functions without a context, so they share file-level variables that a test sets up before use.
struct HookGuard {
  HHOOK h;
  explicit HookGuard(HHOOK hook) : h(hook) {}
  ~HookGuard() {
    if (h) UnhookWindowsHookEx(h);
  }
};

}  // namespace

TEST_F(WindowTest, SendAndPostToLiveNullAndDestroyedWindows) {
  HWND live = Make(WS_POPUP);
  HWND gone = Make(WS_POPUP);
  DestroyWindow(gone);
  // The null window lets this answer serve the live window without naming it. A result of 77 then
  // shows that the procedure ran, and 0 that none did.
  Answers() = {{nullptr, WM_USER, 77}};
  struct Case {
    const char* name;
    HWND target;
    LRESULT sent;
    BOOL posted;
    size_t queued;
  };
  const Case cases[] = {
      {"live", live, 77, TRUE, 1},
      {"null", nullptr, 0, FALSE, 0},
      {"destroyed", gone, 0, FALSE, 0},
      {"never made", reinterpret_cast<HWND>(0x4321), 0, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    EXPECT_EQ(SendMessage(c.target, WM_USER, 1, 2), c.sent);
    EXPECT_EQ(PostMessage(c.target, WM_USER, 3, 4), c.posted);
    if (!c.posted) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    }
    EXPECT_EQ(qv::win::QueuedMessageCount(), c.queued);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    // The live window logs two messages, one sent and one posted. The other targets have 0 in
    // c.sent and must log none.
    EXPECT_EQ(MessagesOf(nullptr).size(), c.sent ? 2u : 0u);
  }
}

TEST_F(WindowTest, SentAtOncePostedWhenDispatched) {
  HWND h = Make(WS_POPUP);
  Log().clear();
  PostMessage(h, WM_USER + 1, 0, 0);
  SendMessage(h, WM_USER + 2, 0, 0);
  // The posted message came first, yet only the sent one has reached the procedure.
  EXPECT_EQ(MessagesOf(h), (std::vector<UINT>{WM_USER + 2}));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_EQ(qv::win::QueuedMessageCount(), 1u);  // still there
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(MessagesOf(h).size(), 1u);  // taken, not yet handled
  DispatchMessage(&m);
  EXPECT_EQ(MessagesOf(h), (std::vector<UINT>{WM_USER + 2, WM_USER + 1}));

  // A posted message whose window goes before it is handled is dropped.
  PostMessage(h, WM_USER + 3, 0, 0);
  DestroyWindow(h);
  EXPECT_EQ(qv::win::QueuedMessageCount(), 0u);
}

TEST_F(WindowTest, AWindowFilterTakesItsDescendantsMessages) {
  HWND frame = Make(WS_OVERLAPPEDWINDOW);
  HWND view = Make(WS_CHILD, frame, 1);
  HWND inner = Make(WS_CHILD, view, 2);
  HWND other = Make(WS_POPUP);
  PostMessage(other, WM_USER + 1, 0, 0);
  PostMessage(inner, WM_USER + 2, 0, 0);
  MSG m;
  // The message for the popup was posted first but is passed over, and inner is a grandchild of
  // frame, so the filter reaches down more than one level.
  ASSERT_TRUE(PeekMessage(&m, frame, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, inner);
  // The number range applies on top of the window filter: inner has only WM_USER + 2 waiting.
  EXPECT_FALSE(PeekMessage(&m, inner, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(&m, view, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  EXPECT_FALSE(PeekMessage(&m, frame, 0, 0, PM_NOREMOVE));  // the popup is nobody's child
  ASSERT_TRUE(PeekMessage(&m, other, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
}

TEST_F(WindowTest, LoopEndsOnQuitAndOnNothingLeft) {
  HWND h = Make(WS_POPUP);
  PostMessage(h, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  int handled = 0;
  while (GetMessage(&m, nullptr, 0, 0)) {
    DispatchMessage(&m);
    ++handled;
  }
  // GetMessage returns 0 for WM_QUIT, so the loop body ran for WM_USER alone, and m still holds
  // the quit message with its exit code.
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // With nothing that could arrive, the loop ends instead of waiting forever.
  const int stalls = qv::win::LoopStalls();
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(qv::win::LoopStalls(), stalls + 1);
  // The idle handler may still feed it.
  auto old = qv::win::SetIdleHandler([h] { PostMessage(h, WM_USER + 5, 0, 0); });
  // The queue is empty when the call starts; the handler posts a message and the same call returns
  // it.
  EXPECT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 5u);
  // Left in place, the handler would go on posting to h after this test's window is gone.
  qv::win::SetIdleHandler(old);
  // A bad window gives -1, not 0, so a loop that only tests for nonzero would not stop on it.
  EXPECT_EQ(GetMessage(&m, reinterpret_cast<HWND>(0x4321), 0, 0), -1);
}

TEST_F(WindowTest, TimerFiresOnTheInjectedClock) {
  Clock clock;
  HWND h = Make(WS_POPUP);
  ASSERT_EQ(SetTimer(h, 30, 500, nullptr), 30u);
  // A static can be used by the timer procedure without a capture, which a lambda must not have to
  // convert to a function pointer.
  static int proc_calls;
  proc_calls = 0;  // a repeated run starts afresh
  // Without a window the timer gets a new id, and that returned id is the one needed to kill it.
  UINT_PTR thread_timer = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR, DWORD) { ++proc_calls; });
  ASSERT_NE(thread_timer, 0u);
  MSG m;
  // 199 of the 200 milliseconds have passed, so nothing is due until the next step of 1.
  clock.now += 199;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  clock.now += 1;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  DispatchMessage(&m);
  EXPECT_EQ(proc_calls, 1);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // not again until the next period
  clock.now += 300;                                        // 500 after setting
  Log().clear();
  std::vector<UINT_PTR> ids;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    ids.push_back(m.wParam);
    DispatchMessage(&m);
  }
  // At 500 the window's timer is due for the first time. The thread's second period ended at 400
  // and its third ends at 600, so it comes just once.
  EXPECT_EQ(ids, (std::vector<UINT_PTR>{30, thread_timer}));
  // The thread timer belongs to no window: dispatching it calls its own procedure and leaves no
  // entry in the log.
  ASSERT_EQ(MessagesOf(h).size(), 1u);
  EXPECT_EQ(Log()[0].message, WM_TIMER);
  EXPECT_EQ(Log()[0].wparam, 30u);
  EXPECT_TRUE(KillTimer(h, 30));
  EXPECT_FALSE(KillTimer(h, 30));
  EXPECT_TRUE(KillTimer(nullptr, thread_timer));
  clock.now += 5000;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

namespace {
std::vector<std::string> g_order;
LRESULT OrderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CREATE) g_order.push_back("proc WM_CREATE");
  if (m == WM_SIZE) g_order.push_back("proc WM_SIZE");
  if (m == WM_USER) g_order.push_back("proc WM_USER " + std::to_string(w));
  return DefWindowProc(h, m, w, l);
}
// This hook runs after the window procedure returned, so lResult holds the procedure's answer. Its
// SendMessage enters both OrderProc and this hook again; the test for WM_CREATE lets the nested
// WM_USER pass without sending another, which keeps the recursion from running on.
LRESULT CALLBACK CreateHook(int code, WPARAM w, LPARAM l) {
  auto* ret = reinterpret_cast<CWPRETSTRUCT*>(l);
  if (code == HC_ACTION && ret->message == WM_CREATE) {
    g_order.push_back("hook WM_CREATE " + std::to_string(ret->lResult));
    // What a host does here: fill the new window before it goes on.
    SendMessage(ret->hwnd, WM_USER, 1, 0);
  }
  return CallNextHookEx(nullptr, code, w, l);
}
}  // namespace

TEST_F(WindowTest, CallWndProcRetHookSeesCreateAfterItReturned) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = OrderProc;
  wc.lpszClassName = "WinTestOrder";
  // The class stays registered after the test, and registering the same name again would fail, so
  // a repeated run reuses the first atom.
  static const ATOM atom = RegisterClass(&wc);
  ASSERT_NE(atom, 0);
  g_order.clear();
  HookGuard hook(SetWindowsHookEx(WH_CALLWNDPROCRET, CreateHook, nullptr, GetCurrentThreadId()));
  ASSERT_NE(hook.h, nullptr);
  HWND h = CreateWindowEx(0, "WinTestOrder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  windows_.push_back(h);
  // The hook's WM_USER falls between creation and the first WM_SIZE, so a hook can fill the window
  // before it is told its size.
  EXPECT_EQ(g_order, (std::vector<std::string>{"proc WM_CREATE", "hook WM_CREATE 0", "proc WM_USER 1",
                                               "proc WM_SIZE"}));
  EXPECT_EQ(SetWindowsHookEx(WH_CALLWNDPROCRET, CreateHook, nullptr, GetCurrentThreadId() + 1), nullptr);
  EXPECT_EQ(SetWindowsHookEx(99, CreateHook, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_FILTER);
}

namespace {
std::vector<WPARAM> g_hooked;
HHOOK g_key_hook = nullptr;
// The key is recorded before the decision to swallow it, so g_hooked lists F5 too. A nonzero
// result keeps the key from the window.
LRESULT CALLBACK KeyHook(int code, WPARAM key, LPARAM l) {
  if (code == HC_ACTION) g_hooked.push_back(key);
  if (code == HC_ACTION && key == VK_F5) return 1;  // swallowed
  return CallNextHookEx(g_key_hook, code, key, l);
}
}  // namespace

TEST_F(WindowTest, KeyboardHookSwallowsAKey) {
  HWND h = Make(WS_POPUP | WS_VISIBLE);
  SetFocus(h);
  g_hooked.clear();
  g_key_hook = SetWindowsHookEx(WH_KEYBOARD, KeyHook, nullptr, GetCurrentThreadId());
  HookGuard guard(g_key_hook);
  ASSERT_NE(g_key_hook, nullptr);
  Log().clear();
  qv::win::PressKey(VK_F5);
  qv::win::ReleaseKey(VK_F5);
  qv::win::PressKey('A');
  qv::win::ReleaseKey('A');
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const Logged& l : Log())
    if (l.message >= WM_KEYFIRST && l.message <= WM_KEYLAST) keys.push_back({l.message, l.wparam});
  // No trace of F5 is left. The WM_CHAR is made while the key-down is translated, yet comes ahead
  // of the key-up that was already waiting; without Shift, A gives a small a.
  EXPECT_EQ(keys, (std::vector<std::pair<UINT, WPARAM>>{
                      {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}}));
  // The hook sees each key twice, once going down and once coming up.
  EXPECT_EQ(g_hooked, (std::vector<WPARAM>{VK_F5, VK_F5, 'A', 'A'}));
  // The swallowed key still changed the asynchronous state.
  EXPECT_EQ(GetAsyncKeyState(VK_F5) & 1, 1);
}

namespace {
HWND g_doomed = nullptr;
// Clearing g_doomed makes the hook act once: the first Return event destroys the window and is
// swallowed, and later ones go on to the next hook.
LRESULT CALLBACK DestroyingHook(int code, WPARAM key, LPARAM l) {
  // Acting on the key destroys the window it was for (an edit committed).
  if (code == HC_ACTION && key == VK_RETURN && g_doomed) {
    DestroyWindow(g_doomed);
    g_doomed = nullptr;
    return 1;
  }
  return CallNextHookEx(g_key_hook, code, key, l);
}
}  // namespace

// A hook whose action changes the queue (the key's own window destroyed
// with its waiting messages) leaves the queue whole: the keys after it
// still arrive, each once.
TEST_F(WindowTest, KeyboardHookMayChangeTheQueue) {
  HWND keep = Make(WS_POPUP | WS_VISIBLE);
  HWND doomed = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, keep, nullptr, nullptr, nullptr);
  ASSERT_NE(doomed, nullptr);
  SetFocus(doomed);
  g_doomed = doomed;
  g_key_hook = SetWindowsHookEx(WH_KEYBOARD, DestroyingHook, nullptr, GetCurrentThreadId());
  HookGuard guard(g_key_hook);
  qv::win::PressKey(VK_RETURN);
  qv::win::ReleaseKey(VK_RETURN);
  // This waits behind the Return keys for the same window, so destroying the window inside the
  // hook takes entries out of the queue while it is being read.
  PostMessage(doomed, WM_CHAR, 'x', 0);
  // The focus moves before B is pressed, so that key goes to keep, whose log shows whether it
  // survived.
  SetFocus(keep);
  qv::win::PressKey('B');
  Log().clear();
  MSG m;
  // The first round looks at the queue without removing before it drains it. The second drains it
  // again, so a key handed out twice would raise the count.
  for (bool peek_first : {true, false}) {
    if (peek_first) PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  EXPECT_FALSE(IsWindow(doomed));
  int downs = 0;
  for (const Logged& l : Log())
    if (l.message == WM_KEYDOWN && l.wparam == 'B') ++downs;
  EXPECT_EQ(downs, 1);
  qv::win::ReleaseKey('B');
}

TEST_F(WindowTest, RegisteredMessagesAndLocalBroadcast) {
  const UINT a = RegisterWindowMessage("WinTest.Message");
  // Registered messages take numbers from 0xC000 to 0xFFFF, clear of WM_USER and WM_APP numbers.
  EXPECT_GE(a, 0xC000u);
  // Names are compared ignoring case, so this spelling gets the number already given out.
  EXPECT_EQ(RegisterWindowMessage("wintest.MESSAGE"), a);
  const UINT b = RegisterWindowMessage("WinTest.Other");
  EXPECT_NE(b, a);
  EXPECT_GE(b, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
  HWND t1 = Make(WS_POPUP), t2 = Make(WS_OVERLAPPEDWINDOW);
  HWND child = Make(WS_CHILD, t1);
  Log().clear();
  EXPECT_TRUE(SendNotifyMessage(HWND_BROADCAST, a, 5, 6));
  std::vector<HWND> got;
  for (const Logged& l : Log())
    if (l.message == a) got.push_back(l.window);
  // Top-level windows only.
  EXPECT_EQ(std::count(got.begin(), got.end(), t1), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), t2), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), child), 0);
}

TEST_F(WindowTest, ForgedBroadcastDatagramsAreIgnored) {
  Make(WS_POPUP);  // this process listens from its first top-level window
  const std::string dir = qv::win::RuntimeDirectory();
  ASSERT_FALSE(dir.empty());
  // The socket's name ends in the process id, so process 123 would listen on b-123 in the runtime
  // folder.
  const std::string path = dir + "/b-" + std::to_string(getpid());
  int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // The datagram: magic, message, sender, wParam, lParam, reserved.
  struct {
    char magic[8];
    uint32_t message, sender;
    uint64_t wparam;
    int64_t lparam;
    uint64_t reserved;
  } packet{{'Q', 'V', 'B', 'C', 'A', 'S', 'T', 'X'}, RegisterWindowMessage("WinTest.Forged"), 1, 2, 3, 0};
  // 8 + 4 + 4 + 8 + 8 + 8 is 40, so the struct has no padding and its bytes can be sent as the
  // datagram.
  static_assert(sizeof packet == 40);
  auto send = [&](const void* data, size_t size) {
    return sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  };
  // Sending succeeds even for a datagram the receiver will drop, so these results only show that
  // it was delivered to the socket.
  EXPECT_EQ(send(&packet, sizeof packet), 40);  // a wrong magic
  EXPECT_EQ(send(&packet, 7), 7);                // cut short
  // This completes the right magic, so the next datagram can be refused only for its message
  // number.
  packet.magic[7] = '1';
  packet.message = WM_USER;  // not a registered message
  EXPECT_EQ(send(&packet, sizeof packet), 40);
  // Three datagrams are waiting here and none counts. They are read before the good one is sent,
  // so the 1 below stands for that one alone.
  EXPECT_EQ(qv::win::PumpBroadcasts(), 0);
  packet.message = RegisterWindowMessage("WinTest.Forged");
  EXPECT_EQ(send(&packet, sizeof packet), 40);  // well formed, from this user
  close(fd);
  EXPECT_EQ(qv::win::PumpBroadcasts(), 1);
}

namespace {
// For this hook wParam tells whether the message is being removed or only looked at, and lParam
// points to the message about to be handed out, so a change made here reaches the caller.
LRESULT CALLBACK RenameHook(int code, WPARAM remove, LPARAM l) {
  auto* m = reinterpret_cast<MSG*>(l);
  if (code == HC_ACTION && remove == PM_REMOVE && m->message == WM_USER + 7) m->message = WM_USER + 8;
  return CallNextHookEx(nullptr, code, remove, l);
}
}  // namespace

TEST_F(WindowTest, GetMessageHookSeesWhatIsHandedOut) {
  HWND h = Make(WS_POPUP);
  HookGuard hook(SetWindowsHookEx(WH_GETMESSAGE, RenameHook, nullptr, 0));
  PostMessage(h, WM_USER + 7, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 7u);  // only taken messages are changed here
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 8u);
}
