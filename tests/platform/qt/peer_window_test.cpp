// The peers' windows: a dialog's peer is a Qt window with the dialog's
// caption and client size, each control a matching widget at the core's
// coordinates that follows SetWindowPos, ShowWindow and EnableWindow;
// painted peers show the window's own pixels (owner-drawn items, a
// viewport's drawing); the tab control switches through its tab bar; and
// a screenshot of the dialog against its reference picture.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <cstdlib>

#include "gdi/headless.h"
#include "gdi/icon.h"
#include "qt_fixture.h"
#include "qt_picture.h"

namespace {

using qttest::Note;
using qttest::NotesFrom;

class PeerWindow : public qttest::PeerTest {};

QRect CoreRectInParent(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  POINT o{0, 0};
  ClientToScreen(GetParent(h), &o);
  return QRect(r.left - o.x, r.top - o.y, r.right - r.left, r.bottom - r.top);
}

// The peer's screenshot against the reference picture of that name in
// reference/.
void ExpectPictureLikeReference(HWND top, const std::string& name) {
  qttest::ExpectScreenshotLikeReference(top, std::string(QV_TEST_SOURCE_DIR) + "/reference", name);
}

TEST_F(PeerWindow, DialogAndControlsShownAsMatchingWidgetsInPlace) {
  HWND d = MakeDialog();
  QWidget* top = W(d);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->isWindow());
  EXPECT_TRUE(top->isVisible());
  EXPECT_EQ(top->windowTitle(), QString("Peer controls"));
  RECT client;
  GetClientRect(d, &client);
  EXPECT_EQ(top->size(), QSize(client.right, client.bottom));
  const struct {
    int id;
    const char* qt_class;
  } kinds[] = {{100, "QGroupBox"},  {101, "QCheckBox"},   {102, "QRadioButton"}, {104, "QLabel"},
               {105, "QLineEdit"},  {106, "QComboBox"},   {107, "QListWidget"},  {109, "QProgressBar"},
               {110, "QSlider"},    {113, "QScrollBar"},  {IDOK, "QPushButton"}};
  for (const auto& k : kinds) {
    HWND c = GetDlgItem(d, k.id);
    ASSERT_NE(W(c), nullptr) << k.id;
    EXPECT_STREQ(W(c)->metaObject()->className(), k.qt_class) << k.id;
    EXPECT_EQ(W(c)->parentWidget(), top) << k.id;
    EXPECT_EQ(W(c)->geometry(), CoreRectInParent(c)) << k.id;
  }
  EXPECT_TRUE(qobject_cast<QPushButton*>(W(GetDlgItem(d, IDOK)))->isDefault());
  EXPECT_EQ(qobject_cast<QLabel*>(W(GetDlgItem(d, 104)))->text(), QString("Name:"));
  EXPECT_EQ(qobject_cast<QGroupBox*>(W(GetDlgItem(d, 100)))->title(), QString("Options"));
}

TEST_F(PeerWindow, ControlsFollowMovesShowsEnablesAndTheDialogItsSize) {
  HWND d = MakeDialog();
  HWND ok = GetDlgItem(d, IDOK);
  HWND apply = GetDlgItem(d, IDCANCEL);
  SetWindowPos(ok, nullptr, 20, 30, 90, 25, SWP_NOZORDER);
  EXPECT_EQ(W(ok)->geometry(), QRect(20, 30, 90, 25));
  ShowWindow(apply, SW_HIDE);
  EXPECT_FALSE(W(apply)->isVisible());
  ShowWindow(apply, SW_SHOW);
  EXPECT_TRUE(W(apply)->isVisible());
  EnableWindow(apply, FALSE);
  EXPECT_FALSE(W(apply)->isEnabled());
  EnableWindow(apply, TRUE);
  EXPECT_TRUE(W(apply)->isEnabled());
  // A widened dialog (a sheet making room for its preview).
  RECT wr;
  GetWindowRect(d, &wr);
  SetWindowPos(d, nullptr, 0, 0, wr.right - wr.left + 100, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER);
  RECT client;
  GetClientRect(d, &client);
  EXPECT_EQ(W(d)->size(), QSize(client.right, client.bottom));
  SetWindowText(d, "Renamed");
  EXPECT_EQ(W(d)->windowTitle(), QString("Renamed"));
  // Disabled controls take no clicks.
  EnableWindow(ok, FALSE);
  Click(ok);
  EXPECT_TRUE(NotesFrom(IDOK).empty());
}

TEST_F(PeerWindow, TopLevelShowsItsIcon) {
  HWND view = nullptr;
  HWND frame = MakeViewportFrame(&view);
  EXPECT_TRUE(W(frame)->windowIcon().isNull());  // the class has none
  SendMessage(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_APPLICATION)));
  SetWindowText(frame, "Drawing 2");
  const QImage icon = W(frame)->windowIcon().pixmap(32, 32).toImage();
  ASSERT_FALSE(icon.isNull());
  int opaque = 0;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) opaque += qAlpha(icon.pixel(x, y)) == 255;
  EXPECT_GT(opaque, 100);
}

TEST_F(PeerWindow, IconChangeShownAtOnce) {
  HWND view = nullptr;
  HWND frame = MakeViewportFrame(&view);
  EXPECT_TRUE(W(frame)->windowIcon().isNull());
  // Nothing else changes: the icon alone is enough.
  SendMessage(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_APPLICATION)));
  EXPECT_FALSE(W(frame)->windowIcon().isNull());
  SendMessage(frame, WM_SETICON, ICON_BIG, 0);
  EXPECT_TRUE(W(frame)->windowIcon().isNull());
}

TEST_F(PeerWindow, StyleAndParentChangesFollowed) {
  HWND d = MakeDialog();
  HWND ok = GetDlgItem(d, IDOK);
  // Another kind of button now: a check box widget takes over.
  SetWindowLongPtr(ok, GWL_STYLE, (GetWindowLongPtr(ok, GWL_STYLE) & ~LONG_PTR{BS_TYPEMASK}) | BS_AUTOCHECKBOX);
  ASSERT_NE(W(ok), nullptr);
  EXPECT_STREQ(W(ok)->metaObject()->className(), "QCheckBox");
  EXPECT_EQ(W(ok)->geometry(), CoreRectInParent(ok));
  Click(ok);
  EXPECT_EQ(SendMessage(ok, BM_GETCHECK, 0, 0), BST_CHECKED);
  // Moved into another window: the widget goes with it.
  HWND view = nullptr;
  HWND frame = MakeViewportFrame(&view);
  HWND label = GetDlgItem(d, 104);
  SetParent(label, frame);
  EXPECT_EQ(W(label)->parentWidget(), W(frame));
  EXPECT_EQ(W(label)->geometry(), CoreRectInParent(label));
}

// A dialog that destroys itself when its button is clicked.
INT_PTR CALLBACK SelfDestroyingProc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) {
    DestroyWindow(h);
    return TRUE;
  }
  return m == WM_INITDIALOG;
}

TEST_F(PeerWindow, WindowDestroyedByItsOwnClickTakesItsWidgetsAway) {
  HWND d = CreateDialog(qttest::Self(), "PEERDLG", nullptr, SelfDestroyingProc);
  Keep(d);
  QPointer<QWidget> top = W(d), cancel = W(GetDlgItem(d, IDCANCEL));
  ASSERT_TRUE(top && cancel);
  Click(GetDlgItem(d, IDCANCEL));
  EXPECT_FALSE(IsWindow(d));
  EXPECT_FALSE(top->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(top.isNull());
  EXPECT_TRUE(cancel.isNull());
}

TEST_F(PeerWindow, RangesAndPositionsMirrored) {
  HWND d = MakeDialog();
  HWND progress = GetDlgItem(d, 109), slider = GetDlgItem(d, 110), bar = GetDlgItem(d, 113);
  SendMessage(progress, PBM_SETRANGE32, 0, 200);
  SendMessage(progress, PBM_SETPOS, 150, 0);
  SendMessage(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
  SendMessage(slider, TBM_SETPOS, TRUE, 7);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 40, 0};
  SendMessage(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  auto* p = qobject_cast<QProgressBar*>(W(progress));
  auto* s = qobject_cast<QSlider*>(W(slider));
  auto* b = qobject_cast<QScrollBar*>(W(bar));
  EXPECT_EQ(p->maximum(), 200);
  EXPECT_EQ(p->value(), 150);
  EXPECT_EQ(s->maximum(), 20);
  EXPECT_EQ(s->value(), 7);
  EXPECT_EQ(b->maximum(), 91);
  EXPECT_EQ(b->pageStep(), 10);
  EXPECT_EQ(b->value(), 40);
}

// The colour of the peer's picture at a client point of the window.
QRgb Shown(HWND h, int x, int y) {
  const QImage grab = qv::qt::PeerWidget(h)->grab().toImage();
  RECT r;
  GetWindowRect(h, &r);
  POINT c{x, y};
  ClientToScreen(h, &c);
  return grab.pixel(c.x - r.left, c.y - r.top) & 0xFFFFFF;
}

TEST_F(PeerWindow, OwnerDrawnItemsShownFromTheirDrawing) {
  HWND d = MakeDialog();
  HWND list = GetDlgItem(d, 108);
  ASSERT_NE(W(list), nullptr);
  const QRgb colours[] = {0xFF0000, 0x00A000, 0x0000FF};
  for (int i = 0; i < 3; ++i) {
    RECT r;
    SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(Shown(list, r.left + 1, r.top + 1), colours[i]) << i;
  }
  // A click selects the second item: the core redraws it and the peer shows it.
  RECT second;
  SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  Click(list, At(list, 30, (second.top + second.bottom) / 2));
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Shown(list, second.left + 2, second.top + 2), 0x000000u);
}

TEST_F(PeerWindow, ViewportShowsItsDrawing) {
  HWND view = nullptr;
  MakeViewportFrame(&view);
  RECT r;
  GetClientRect(view, &r);
  EXPECT_EQ(Shown(view, 10, r.bottom / 2), 0xC80000u);  // the red frame
  // On the diagonal, half-way.
  const int mx = 10 + (r.right - 20) / 2, my = 10 + (r.bottom - 20) / 2;
  bool blue = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) blue |= Shown(view, mx + dx, my + dy) == 0x0000DCu;
  EXPECT_TRUE(blue);
  EXPECT_EQ(Shown(view, 60, 30), 0xFFFFFFu);            // the page
  ExpectPictureLikeReference(GetParent(view), "peer_viewport.png");
  // A window with a border and a scroll bar of its own shows them as the
  // core pictures them, pixel for pixel.
  HWND bar_view = CreateWindowEx(0, qttest::ViewportClass(), "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 220,
                                 8, 80, 100, GetParent(view), nullptr, nullptr, nullptr);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 30, 0};
  SetScrollInfo(bar_view, SB_VERT, &si, TRUE);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> core = qv::gdi::CopyWindowTreePixels(bar_view, &w, &h);
  const QImage shown = W(bar_view)->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(w, h));
  size_t differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differ += (shown.pixel(x, y) & 0xFFFFFF) != core[static_cast<size_t>(y * w + x)];
  EXPECT_EQ(differ, 0u);
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    count += e->type() == QEvent::Paint;
    return false;
  }
};

TEST_F(PeerWindow, InvalidateSchedulesAPaintAndUpdateWindowPaintsAtOnce) {
  HWND view = nullptr;
  MakeViewportFrame(&view);
  // On a real display server the window paints only once it is exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(W(view)->window()));
  PaintCounter paints;
  W(view)->installEventFilter(&paints);
  QCoreApplication::processEvents();
  const int settled = paints.count;
  InvalidateRect(view, nullptr, TRUE);
  EXPECT_EQ(paints.count, settled);
  RECT pending;
  EXPECT_TRUE(GetUpdateRect(view, &pending, FALSE));
  // The scheduled paint arrives from the event loop (a few turns at most).
  for (int i = 0; i < 40 && paints.count == settled; ++i) QTest::qWait(5);
  EXPECT_GT(paints.count, settled);
  EXPECT_FALSE(GetUpdateRect(view, &pending, FALSE));  // the paint event ran WM_PAINT
  const int before = paints.count;
  InvalidateRect(view, nullptr, TRUE);
  UpdateWindow(view);
  EXPECT_GT(paints.count, before);
  W(view)->removeEventFilter(&paints);
}

TEST_F(PeerWindow, TabControlSwitchesThroughItsTabBar) {
  HWND frame = CreateWindowEx(0, qttest::ParentClass(), "Sheet", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
  Keep(frame);
  ASSERT_NE(W(frame), nullptr);
  HWND tab = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE, 4, 4, 280, 150, frame,
                            reinterpret_cast<HMENU>(300), nullptr, nullptr);
  for (const char* t : {"General", "Colours", "Fonts"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(t);
    SendMessage(tab, TCM_INSERTITEM, 99, reinterpret_cast<LPARAM>(&item));
  }
  // Controls of many items are mirrored once the loop runs.
  qv::qt::PumpMessages();
  ASSERT_NE(W(tab), nullptr);
  auto* bar = W(tab)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->count(), 3);
  EXPECT_EQ(bar->tabText(1), QString("Colours"));
  qttest::Notes().clear();
  // Near the right end of Qt's third tab, which is wider than the core's.
  const QRect third = bar->tabRect(2);
  const QPoint colours = bar->mapTo(W(tab), QPoint(third.right() - 3, third.center().y()));
  Click(tab, colours);
  EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(bar->currentIndex(), 2);
  EXPECT_EQ(NotesFrom(300), (std::vector<Note>{{300, TCN_SELCHANGING}, {300, TCN_SELCHANGE}}));
}

TEST_F(PeerWindow, DialogScreenshotMatchesItsReference) {
  HWND d = MakeDialog();
  SendDlgItemMessage(d, 101, BM_SETCHECK, BST_INDETERMINATE, 0);
  SendDlgItemMessage(d, 106, CB_SETCURSEL, 1, 0);
  SendDlgItemMessage(d, 107, LB_SETCURSEL, 2, 0);
  SendDlgItemMessage(d, 109, PBM_SETPOS, 60, 0);
  SetDlgItemText(d, 105, "Wall");
  ExpectPictureLikeReference(d, "peer_dialog.png");
}

}  // namespace
