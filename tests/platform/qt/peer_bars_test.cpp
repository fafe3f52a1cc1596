// A toolbar through its painted peer: a click on a button reaches the
// parent as WM_COMMAND, and resting the pointer on it shows the core's
// tooltip window (its text asked of the parent) as a window of its own.
// A status bar as a QStatusBar: its parts labels in the core's places with
// the parts' texts, and a click on a part the core's NM_CLICK for it.
#include <QLabel>
#include <QStatusBar>

#include "comctl/statusbar.h"
#include "comctl/toolbar.h"
#include "qt_fixture.h"

namespace {

std::vector<UINT>& Commands() {
  static std::vector<UINT> v;
  return v;
}

std::vector<std::pair<UINT, DWORD_PTR>>& StatusClicks() {
  static std::vector<std::pair<UINT, DWORD_PTR>> v;
  return v;
}

LRESULT CALLBACK BarParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) Commands().push_back(LOWORD(w));
  if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == NM_CLICK && reinterpret_cast<NMHDR*>(l)->idFrom == 59393)
    StatusClicks().push_back({NM_CLICK, reinterpret_cast<NMMOUSE*>(l)->dwItemSpec});
  if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TTN_NEEDTEXT) {
    auto* di = reinterpret_cast<NMTTDISPINFOA*>(l);
    std::snprintf(di->szText, sizeof di->szText, "Zoom in");
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class PeerBars : public qttest::PeerTest {};

TEST_F(PeerBars, ToolbarButtonClickedAndItsTooltipShown) {
  const char* cls = qttest::TestClass("QtPeerBarParent", BarParentProc);
  HWND frame = CreateWindowEx(0, cls, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 120, nullptr, nullptr,
                              nullptr, nullptr);
  Keep(frame);
  Commands().clear();
  HWND bar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0, 300, 26, frame,
                            reinterpret_cast<HMENU>(17830), nullptr, nullptr);
  SendMessage(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  const TBBUTTON buttons[] = {{0, 32778, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}};
  ASSERT_TRUE(SendMessage(bar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(buttons)));
  RECT r;
  ASSERT_TRUE(SendMessage(bar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
  const QPoint on = At(bar, r.left + 4, r.top + 4);
  Click(bar, on);
  EXPECT_EQ(Commands(), std::vector<UINT>{32778});
  HWND tip = reinterpret_cast<HWND>(SendMessage(bar, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  QTest::mouseMove(W(bar), on + QPoint(1, 1));
  for (int i = 0; i < 40 && !IsWindowVisible(tip); ++i) QTest::qWait(25);
  ASSERT_TRUE(IsWindowVisible(tip));
  ASSERT_NE(W(tip), nullptr);
  EXPECT_TRUE(W(tip)->isWindow());
  EXPECT_TRUE(W(tip)->isVisible());
  char text[32] = {};
  GetWindowText(tip, text, sizeof text);
  EXPECT_STREQ(text, "Zoom in");
  // The tip takes no activation from the frame.
  QCoreApplication::processEvents();
  EXPECT_EQ(GetActiveWindow(), frame);
}

TEST_F(PeerBars, StatusBarPartsShownAsLabelsInTheCoresPlaces) {
  const char* cls = qttest::TestClass("QtPeerBarParent", BarParentProc);
  HWND frame = CreateWindowEx(0, cls, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 160, nullptr, nullptr,
                              nullptr, nullptr);
  Keep(frame);
  HWND bar = CreateWindowEx(0, STATUSCLASSNAME, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, frame,
                            reinterpret_cast<HMENU>(59393), nullptr, nullptr);
  const int edges[] = {120, 240, -1};
  SendMessage(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
  const char* texts[] = {"Ready", "\tLayer 0", "\t\tNUM"};
  for (WPARAM i = 0; i < 3; ++i) SendMessage(bar, SB_SETTEXT, i, reinterpret_cast<LPARAM>(texts[i]));
  auto* peer = qobject_cast<QStatusBar*>(W(bar));
  ASSERT_NE(peer, nullptr);
  std::vector<QLabel*> labels;
  for (QLabel* l : peer->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (l->isVisible()) labels.push_back(l);
  std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
  ASSERT_EQ(labels.size(), 3u);
  const struct {
    const char* text;
    Qt::Alignment horizontal;
  } shown[] = {{"Ready", Qt::AlignLeft}, {"Layer 0", Qt::AlignHCenter}, {"NUM", Qt::AlignRight}};
  for (int i = 0; i < 3; ++i) {
    RECT r;
    ASSERT_TRUE(SendMessage(bar, SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(labels[static_cast<size_t>(i)]->geometry(), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)) << i;
    EXPECT_EQ(labels[static_cast<size_t>(i)]->text(), QString(shown[i].text)) << i;
    EXPECT_EQ(labels[static_cast<size_t>(i)]->alignment() & Qt::AlignHorizontal_Mask, shown[i].horizontal) << i;
  }
  // The component's new text shows; a click on a part is the core's click.
  SendMessage(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("Pick a point"));
  EXPECT_EQ(labels[0]->text(), QString("Pick a point"));
  StatusClicks().clear();
  QTest::mouseClick(labels[1], Qt::LeftButton, {}, labels[1]->rect().center());
  EXPECT_EQ(StatusClicks(), (std::vector<std::pair<UINT, DWORD_PTR>>{{NM_CLICK, 1}}));
  // Simple mode: one text across the bar.
  SendMessage(bar, SB_SIMPLE, TRUE, 0);
  SendMessage(bar, SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>("Loading"));
  int visible = 0;
  for (QLabel* l : peer->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (l->isVisible()) {
      ++visible;
      EXPECT_EQ(l->text(), QString("Loading"));
    }
  EXPECT_EQ(visible, 1);
}

}  // namespace
