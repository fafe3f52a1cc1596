// A window's own scroll bars through its peer: the user's presses on the
// arrows, the track and the thumb reach the window as WM_VSCROLL/WM_HSCROLL
// with the codes a scroll bar sends, and the peer shows the position the
// window then sets.
#include "qt_fixture.h"

namespace {

std::vector<std::pair<UINT, int>>& Scrolls() {
  static std::vector<std::pair<UINT, int>> v;
  return v;
}

// A view that scrolls as its bars say, a line at a time or a page of 10.
LRESULT CALLBACK ScrollingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_VSCROLL && m != WM_HSCROLL) return DefWindowProc(h, m, w, l);
  const int code = LOWORD(w);
  Scrolls().push_back({m, code});
  const int which = m == WM_VSCROLL ? SB_VERT : SB_HORZ;
  int pos = GetScrollPos(h, which);
  switch (code) {
    case SB_LINEDOWN: ++pos; break;
    case SB_LINEUP: --pos; break;
    case SB_PAGEDOWN: pos += 10; break;
    case SB_PAGEUP: pos -= 10; break;
    case SB_THUMBTRACK: pos = HIWORD(w); break;
    default: return 0;
  }
  SetScrollPos(h, which, pos, TRUE);
  return 0;
}

class PeerScroll : public qttest::PeerTest {};

TEST_F(PeerScroll, WindowBarsPressedThroughThePeerScrollTheWindow) {
  HWND frame = CreateWindowEx(0, qttest::ParentClass(), "Scrolling", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320,
                              260, nullptr, nullptr, nullptr, nullptr);
  Keep(frame);
  const char* cls = qttest::TestClass("QtPeerScrolling", ScrollingProc, 0, nullptr,
                                      static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HWND view = CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 8, 8, 216, 176, frame,
                             nullptr, nullptr, nullptr);
  for (int which : {SB_VERT, SB_HORZ}) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(view, which, &si, TRUE);
  }
  qv::qt::PumpMessages();
  ASSERT_NE(W(view), nullptr);
  RECT c;
  GetClientRect(view, &c);  // 200 by 160; the bars beside it
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  const QImage before = W(view)->grab().toImage();
  using Codes = std::vector<std::pair<UINT, int>>;
  const struct {
    QPoint at;  // client coordinates, on a part of a bar
    Codes codes;
  } presses[] = {{{c.right + cx / 2, c.bottom - 4}, {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}}},
                 {{c.right + cx / 2, c.bottom - 30}, {{WM_VSCROLL, SB_PAGEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}}},
                 {{c.right + cx / 2, 4}, {{WM_VSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_ENDSCROLL}}},
                 {{c.right - 4, c.bottom + cy / 2}, {{WM_HSCROLL, SB_LINERIGHT}, {WM_HSCROLL, SB_ENDSCROLL}}}};
  for (const auto& p : presses) {
    Scrolls().clear();
    Click(view, At(view, p.at.x(), p.at.y()));
    EXPECT_EQ(Scrolls(), p.codes) << p.at.x() << "," << p.at.y();
  }
  EXPECT_EQ(GetScrollPos(view, SB_VERT), 10);
  EXPECT_EQ(GetScrollPos(view, SB_HORZ), 1);
  // The thumb, dragged down by the pointer.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(view, SB_VERT, &si);
  const qv::win::ScrollBarParts parts =
      qv::win::ScrollBarLayout(RECT{c.right, 0, c.right + cx, c.bottom}, true, si);
  const QPoint thumb = At(view, c.right + cx / 2, (parts.thumb.top + parts.thumb.bottom) / 2);
  Scrolls().clear();
  QTest::mousePress(W(view), Qt::LeftButton, {}, thumb);
  QTest::mouseMove(W(view), thumb + QPoint(0, 40));
  QTest::mouseRelease(W(view), Qt::LeftButton, {}, thumb + QPoint(0, 40));
  ASSERT_GE(Scrolls().size(), 3u);
  EXPECT_EQ(Scrolls().front(), (std::pair<UINT, int>{WM_VSCROLL, SB_THUMBTRACK}));
  EXPECT_EQ(Scrolls()[Scrolls().size() - 2], (std::pair<UINT, int>{WM_VSCROLL, SB_THUMBPOSITION}));
  EXPECT_EQ(Scrolls().back(), (std::pair<UINT, int>{WM_VSCROLL, SB_ENDSCROLL}));
  EXPECT_GT(GetScrollPos(view, SB_VERT), 10);
  EXPECT_EQ(GetCapture(), nullptr);
  // The peer shows the bars where the window put them.
  const QImage after = W(view)->grab().toImage();
  EXPECT_NE(after.copy(QRect(c.right, 0, cx, c.bottom)), before.copy(QRect(c.right, 0, cx, c.bottom)));
}

}  // namespace
