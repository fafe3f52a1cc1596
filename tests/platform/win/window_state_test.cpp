// Window state: focus, activation, capture, show and enable, geometry,
// scripted input, metrics, cursors and peers.
#include "window_fixture.h"

using namespace wintest;

// The blocks build on each other: b is active when SetActiveWindow(a) runs, and a is active when
// the capture part begins. The child under b lets focus and activation sit on different windows.
TEST_F(WindowTest, FocusActivationAndCapture) {
  // Quiet only keeps messages out of the log; LoggingProc still answers them. The exact list
  // further down holds only because the position and WM_NCACTIVATE traffic of an activation is
  // filtered here.
  Quiet() = {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SHOWWINDOW, WM_NCCALCSIZE, WM_SIZE, WM_MOVE,
             WM_NCCREATE, WM_CREATE, WM_GETMINMAXINFO, WM_PARENTNOTIFY, WM_NCACTIVATE};
  HWND a = Make(WS_POPUP);
  HWND b = Make(WS_POPUP);
  HWND edit = Make(WS_CHILD | WS_VISIBLE, b, 3);
  Log().clear();
  EXPECT_EQ(SetFocus(edit), nullptr);
  // Focus in a window that is not active activates its top-level window first.
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), edit);
  std::vector<std::pair<HWND, UINT>> got;
  for (const Logged& l : Log()) got.push_back({l.window, l.message});
  // b gains and loses the focus in between because the default handling of WM_ACTIVATE focuses the
  // activated window itself; only then does the focus move on to edit.
  EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{b, WM_QUERYNEWPALETTE},
                                                     {b, WM_ACTIVATE},
                                                     {b, WM_SETFOCUS},
                                                     {b, WM_KILLFOCUS},
                                                     {edit, WM_SETFOCUS}}));
  Log().clear();
  EXPECT_EQ(SetActiveWindow(a), b);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);
  // Stops the test before Log() is indexed if the activation logged too little.
  ASSERT_GE(Log().size(), 3u);
  EXPECT_EQ(Log()[0].window, b);
  EXPECT_EQ(Log()[0].message, WM_ACTIVATE);
  // For WM_ACTIVATE the low word of wparam is the new state and lparam names the other window, so
  // b learns that it loses to a.
  EXPECT_EQ(LOWORD(Log()[0].wparam), WA_INACTIVE);
  EXPECT_EQ(reinterpret_cast<HWND>(Log()[0].lparam), a);

  Log().clear();
  EXPECT_EQ(SetCapture(edit), nullptr);
  EXPECT_EQ(GetCapture(), edit);
  EXPECT_EQ(SetCapture(a), edit);
  // Only the window that loses the capture is told. Taking it with SetCapture(edit) logged nothing
  // for edit, so this single entry comes from the move to a.
  EXPECT_EQ(MessagesOf(edit), (std::vector<UINT>{WM_CAPTURECHANGED}));
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);

  // Destroying the focus window leaves no focus behind.
  SetFocus(edit);
  // The SetFocus call just before made b active again. Losing its child takes away the focus but
  // leaves b active.
  DestroyWindow(edit);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetActiveWindow(), b);
  // The active window gone, its owner (none here) would be active.
  DestroyWindow(b);
  // The popup a still exists but is not activated in b's place. Handles destroyed here stay in
  // windows_, which is fine because TearDown asks IsWindow first.
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, ShowAndEnable) {
  Quiet() = {WM_NCCALCSIZE, WM_NCACTIVATE, WM_ACTIVATE, WM_QUERYNEWPALETTE, WM_SETFOCUS, WM_KILLFOCUS};
  HWND top = Make(WS_POPUP);
  HWND child = Make(WS_CHILD | WS_VISIBLE, top);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  Log().clear();
  // ShowWindow returns whether the window was visible before, not whether the call worked: FALSE
  // here, TRUE for the minimise call later.
  EXPECT_FALSE(ShowWindow(top, SW_SHOWNA));
  // The child had WS_VISIBLE all along; visibility also needs every parent to be shown, so showing
  // top is enough.
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
  EXPECT_EQ(GetActiveWindow() == top, false);
  EXPECT_TRUE(ShowWindow(top, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(top));
  ShowWindow(top, SW_RESTORE);
  EXPECT_FALSE(IsIconic(top));
  ShowWindow(top, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(top));
  RECT r;
  GetClientRect(top, &r);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  ShowWindow(top, SW_RESTORE);
  // These are the edges of Make's default rectangle {10, 20, 110, 70}, so minimising and
  // maximising must both have kept the normal position.
  GetWindowRect(top, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 110);

  Log().clear();
  // EnableWindow returns whether the window was disabled before, so FALSE means it had been
  // enabled. Three calls with two real changes give two WM_ENABLE messages.
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, FALSE));  // was already disabled: no message
  EXPECT_TRUE(EnableWindow(child, TRUE));
  EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));
  EXPECT_EQ(Log()[0].wparam, static_cast<WPARAM>(FALSE));
}

// The sums use a 3-pixel dialog frame, a 19-pixel caption, a 2-pixel client edge and a 1-pixel
// border. The first two are pinned in PinnedMetricsColoursAndFont, so a change there breaks the
// numbers here.
TEST_F(WindowTest, GeometryFramesAndMapping) {
  // A caption, a dialog frame and a client edge round the client area.
  HWND top = Make(WS_POPUP | WS_CAPTION, nullptr, 0, RECT{100, 50, 300, 200}, WS_EX_CLIENTEDGE);
  HWND child = Make(WS_CHILD | WS_BORDER, top, 1, RECT{10, 10, 50, 30});
  RECT r;
  GetClientRect(top, &r);
  // The window is 200 by 150. Frame and edge on both sides leave 200 - 6 - 4 = 190 across; the
  // caption counts once, leaving 150 - 6 - 19 - 4 = 121 down.
  EXPECT_EQ(r.right, 200 - 2 * 3 - 2 * 2);
  EXPECT_EQ(r.bottom, 150 - 2 * 3 - 19 - 2 * 2);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  // The child's position counts from the parent's client corner, which is at 105 on the screen;
  // adding 10 and the child's own border gives 116.
  EXPECT_EQ(p.x, 100 + 3 + 2 + 10 + 1);
  EXPECT_EQ(p.y, 50 + 3 + 19 + 2 + 10 + 1);
  ScreenToClient(top, &p);
  // Back from the screen: 116 - 105 = 11. The same offset turns the point (5, 5) into (16, 16) in
  // the mapping that follows.
  EXPECT_EQ(p.x, 11);
  POINT pts[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(child, top, pts, 2);
  EXPECT_EQ(pts[1].x, 16);
  RECT adjusted{0, 0, 100, 100};
  // The opposite direction: the wanted client area grows into a window rectangle, so the top moves
  // up to -24 and the right edge out to 105.
  AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION, FALSE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(adjusted.top, -(3 + 19 + 2));
  EXPECT_EQ(adjusted.right, 100 + 3 + 2);

  // WM_WINDOWPOSCHANGING may change the request; WM_SIZE follows the change.
  static WNDPROC old = nullptr;
  // The + turns the lambda into a plain function pointer, which cannot capture; that is why the
  // old procedure is kept in a static.
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
      child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Only the width is overridden, so the 100 by 40 asked for by MoveWindow becomes 60 by 40.
        if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(l)->cx = 60;
        return CallWindowProc(old, h, m, w, l);
      })));
  Log().clear();
  EXPECT_TRUE(MoveWindow(child, 0, 0, 100, 40, TRUE));
  GetWindowRect(child, &r);
  EXPECT_EQ(r.right - r.left, 60);
  const Logged* size = nullptr;
  // Keeps the last WM_SIZE. The pointer leads into the log's vector, so nothing may be logged
  // until the checks that use it are done.
  for (const Logged& l : Log())
    if (l.message == WM_SIZE) size = &l;
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(LOWORD(size->lparam), 58);  // inside the border
  EXPECT_EQ(HIWORD(size->lparam), 38);

  WINDOWPLACEMENT wp{};
  // The length has to be set before the call; the value 3 at the end of this block shows that a
  // wrong one is refused.
  wp.length = sizeof wp;
  ASSERT_TRUE(GetWindowPlacement(top, &wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  wp.rcNormalPosition = RECT{0, 0, 400, 300};
  wp.showCmd = SW_SHOWMINIMIZED;
  EXPECT_TRUE(SetWindowPlacement(top, &wp));
  EXPECT_TRUE(IsIconic(top));
  ASSERT_TRUE(GetWindowPlacement(top, &wp));
  // The window is minimised at this point, yet the normal rectangle reads back as it was set, not
  // as the minimised position.
  EXPECT_EQ(wp.rcNormalPosition.right, 400);
  wp.length = 3;
  EXPECT_FALSE(SetWindowPlacement(top, &wp));

  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(out.left, 5);
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_EQ(out.right, 20);
  RECT c{0, 0, 10, 4};
  // c spans the full width of a and its top 4 rows, so what remains is still a rectangle, {0, 4,
  // 10, 10}.
  EXPECT_TRUE(SubtractRect(&out, &a, &c));
  EXPECT_EQ(out.top, 4);
  // The right and bottom edges lie outside a rectangle, so x = 10 misses one that runs from 0 to
  // 10.
  EXPECT_FALSE(PtInRect(&a, POINT{10, 0}));
}

TEST_F(WindowTest, ScriptedPointerGoesWithHitTestCursorAndKeys) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{0, 0, 200, 100});
  HWND pane = Make(WS_CHILD | WS_VISIBLE, top, 1, RECT{50, 10, 150, 60});
  Log().clear();
  // Shift has to go down before the click, because the button message carries the key state as
  // MK_SHIFT.
  qv::win::SetKeyDown(VK_SHIFT, true);
  EXPECT_EQ(qv::win::MouseInput(WM_LBUTTONDOWN, POINT{60, 30}), pane);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));  // the class cursor
  POINT at;
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 60);
  // Filtered to pane because the default handling of WM_SETCURSOR offers it to the parent first,
  // so top can have entries of its own.
  std::vector<Logged> pane_log;
  for (const Logged& l : Log())
    if (l.window == pane) pane_log.push_back(l);
  ASSERT_GE(pane_log.size(), 2u);
  EXPECT_EQ(pane_log[0].message, WM_NCHITTEST);
  EXPECT_EQ(pane_log[1].message, WM_SETCURSOR);
  EXPECT_EQ(LOWORD(pane_log[1].lparam), HTCLIENT);
  EXPECT_EQ(HIWORD(pane_log[1].lparam), WM_LBUTTONDOWN);
  MSG m;
  // The hit test and cursor messages reached the procedure directly, while the button message
  // waits in the queue. It is never dispatched, so it is read from m and not from the log.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_LBUTTONDOWN);
  EXPECT_EQ(m.hwnd, pane);
  EXPECT_EQ(m.wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(GET_X_LPARAM(m.lParam), 10);  // client coordinates
  EXPECT_EQ(GET_Y_LPARAM(m.lParam), 20);
  EXPECT_TRUE(GetKeyState(VK_LBUTTON) & 0x8000);

  // While captured, the pointer's messages go to the capture window.
  SetCapture(pane);
  EXPECT_EQ(qv::win::MouseInput(WM_MOUSEMOVE, POINT{5, 5}), pane);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // The point (5, 5) lies left of pane, whose edge is at 50, which gives -45. GET_X_LPARAM keeps
  // the sign, where LOWORD would give 65491.
  EXPECT_EQ(GET_X_LPARAM(m.lParam), -45);
  ReleaseCapture();
  EXPECT_EQ(qv::win::MouseInput(WM_MOUSEMOVE, POINT{500, 500}), nullptr);  // nothing there

  // A long operation polls the asynchronous state without a loop.
  qv::win::SetKeyDown(VK_ESCAPE, true);
  EXPECT_TRUE(GetAsyncKeyState(VK_ESCAPE) & 0x8000);
  qv::win::SetKeyDown(VK_ESCAPE, false);
  EXPECT_FALSE(GetAsyncKeyState(VK_ESCAPE) & 0x8000);
}

TEST_F(WindowTest, PinnedMetricsColoursAndFont) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 3);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSystemMetrics(-1), 0);
  // Returns the value it replaces. The work area follows the new screen width, as the 800 read
  // back below shows.
  EXPECT_EQ(qv::win::SetSystemMetric(SM_CXSCREEN, 800), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 800);
  const int index = COLOR_HIGHLIGHT;
  const COLORREF red = RGB(255, 0, 0);
  HWND top = Make(WS_POPUP);
  Log().clear();
  SetSysColors(1, &index, &red);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), red);
  EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_SYSCOLORCHANGE}));
  // Puts the colours back as well as the metrics.
  qv::win::ResetSystemMetrics();
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
  // An ANSI LOGFONT has 60 bytes: five 4-byte numbers and eight single bytes make 28, then 32 for
  // the face name. A buffer of 12 is therefore refused.
  unsigned char font[60] = {};
  ASSERT_TRUE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof font, font, 0));
  EXPECT_STREQ(reinterpret_cast<const char*>(font + 28), "Tahoma");
  EXPECT_FALSE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, 12, font, 0));
}

TEST_F(WindowTest, CursorsStandardAndFromMasks) {
  EXPECT_NE(LoadCursor(nullptr, IDC_SIZEALL), nullptr);
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(12345)), nullptr);
  // One bit per pixel: 16 pixels make 2 bytes a row, so index 2 starts the second row.
  uint8_t and_mask[2 * 2] = {0xFF, 0xFF, 0x0F, 0xFF}, xor_mask[2 * 2] = {0x00, 0x00, 0xF0, 0x00};
  HCURSOR c = CreateCursor(nullptr, 1, 40, 16, 2, and_mask, xor_mask);
  ASSERT_NE(c, nullptr);
  const qv::win::CursorImage* image = qv::win::FindCursor(c);
  ASSERT_NE(image, nullptr);
  // The hot spot was given as y = 40 in a cursor 2 rows high, so it is pulled to the last row.
  EXPECT_EQ(image->hot_y, 1);  // kept inside the cursor
  EXPECT_EQ(image->xor_mask[2], 0xF0);
  qv::win::ClearRecorded();
  HCURSOR before = SetCursor(c);
  // The earlier cursor goes back before c is destroyed, so c is no longer the current one by then.
  EXPECT_EQ(SetCursor(before), c);
  EXPECT_EQ(qv::win::RecordedCursors(), (std::vector<HCURSOR>{c, before}));
  EXPECT_TRUE(DestroyCursor(c));
  EXPECT_EQ(qv::win::FindCursor(c), nullptr);
  EXPECT_FALSE(DestroyCursor(c));
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 2, and_mask, xor_mask), nullptr);
  EXPECT_TRUE(WinHelp(nullptr, "help.hlp", HELP_CONTEXT, 42));
  ASSERT_EQ(qv::win::RecordedWinHelp().size(), 1u);
  EXPECT_EQ(qv::win::RecordedWinHelp()[0].file, "help.hlp");
  EXPECT_EQ(qv::win::RecordedWinHelp()[0].data, 42u);
  qv::win::ClearRecorded();
}

TEST_F(WindowTest, PeerIsToldOfEveryChange) {
  struct Peer : qv::win::WindowPeer {
    std::vector<qv::win::PeerChange> seen;
    void Changed(HWND, qv::win::PeerChange c) override { seen.push_back(c); }
  } peer;
  // The factory refers to a local peer, so it is in place only while h is created and the old one
  // returns at once. h must also be destroyed inside this test: TearDown runs after peer is gone.
  auto old = qv::win::SetPeerFactory([&](HWND) { return &peer; });
  HWND h = Make(WS_POPUP);
  qv::win::SetPeerFactory(old);
  ASSERT_EQ(qv::win::GetWindowPeer(h), &peer);
  peer.seen.clear();
  SetWindowText(h, "t");
  ShowWindow(h, SW_SHOWNA);
  MoveWindow(h, 1, 1, 5, 5, TRUE);
  EnableWindow(h, FALSE);
  SendMessage(h, WM_SETICON, ICON_BIG, static_cast<LPARAM>(0x6660));
  DestroyWindow(h);
  using C = qv::win::PeerChange;
  // Looks for presence only, not for order or number. Hidden can only come from destroying the
  // shown window, and Destroyed alone has a fixed place, the last.
  auto has = [&](C c) { return std::count(peer.seen.begin(), peer.seen.end(), c) > 0; };
  EXPECT_TRUE(has(C::Text));
  EXPECT_TRUE(has(C::Shown));
  EXPECT_TRUE(has(C::Moved));
  EXPECT_TRUE(has(C::Sized));
  EXPECT_TRUE(has(C::Disabled));
  EXPECT_TRUE(has(C::Hidden));
  EXPECT_TRUE(has(C::Icon));
  EXPECT_EQ(peer.seen.back(), C::Destroyed);
}

TEST_F(WindowTest, DefaultAnswersForFontIconAndDialogCode) {
  HWND h = Make(WS_POPUP);
  HFONT font = reinterpret_cast<HFONT>(static_cast<uintptr_t>(0x5550));
  HICON icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x6660));
  EXPECT_EQ(SendMessage(h, WM_GETFONT, 0, 0), 0);
  // The font and icon handles are made-up numbers; the default procedure only has to keep them and
  // hand them back.
  SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  EXPECT_EQ(SendMessage(h, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  EXPECT_EQ(SendMessage(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessage(h, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));  // the previous one
  EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), 0);
  EXPECT_EQ(SendMessage(h, WM_QUERYDRAGICON, 0, 0), 0);  // the class has no icon
  // A palette realised somewhere: every top-level window hears of it.
  Log().clear();
  qv::win::PaletteChanged(h);
  ASSERT_EQ(MessagesOf(h), (std::vector<UINT>{WM_PALETTECHANGED}));
  // wparam names the window that realised its palette. h is told even though it is that window
  // itself.
  EXPECT_EQ(Log()[0].wparam, reinterpret_cast<WPARAM>(h));
}
