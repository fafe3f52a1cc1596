// A property sheet through the peers: its tab control's QTabBar switches
// pages (the pages stay child windows that the sheet places and shows),
// and a widened layout (the sheet made wider, its tab control and buttons
// moved, Apply hidden) is followed by the widgets.
#include <QTabBar>

#include "mfc/afxmsg.h"
#include "mfc/propsheet.h"
#include "qt_fixture.h"

namespace {

class PeerSheet : public qttest::PeerTest {};

TEST_F(PeerSheet, TabBarSwitchesPagesInTheWidenedLayout) {
  CPropertyPage general(700), colours(701);
  CPropertySheet sheet("Settings");
  sheet.AddPage(&general);
  sheet.AddPage(&colours);
  ASSERT_TRUE(sheet.Create());
  HWND d = sheet.m_hWnd;
  Keep(d);
  qv::qt::PumpMessages();
  HWND tab = GetDlgItem(d, AFX_IDC_TAB_CONTROL);
  ASSERT_NE(W(tab), nullptr);
  auto* bar = W(tab)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->count(), 2);
  EXPECT_EQ(bar->tabText(1), QString("Colours"));
  // The widened layout: 120 pixels more, the tab control and the buttons
  // moved right, Apply hidden and disabled.
  RECT wr;
  GetWindowRect(d, &wr);
  SetWindowPos(d, nullptr, 0, 0, wr.right - wr.left + 120, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER);
  for (HWND c : {tab, GetDlgItem(d, IDOK), GetDlgItem(d, IDCANCEL)}) {
    RECT r;
    GetWindowRect(c, &r);
    POINT at{r.left, r.top};
    ScreenToClient(d, &at);
    SetWindowPos(c, nullptr, at.x + 120, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(W(c)->pos(), QPoint(at.x + 120, at.y));
  }
  HWND apply = GetDlgItem(d, ID_APPLY_NOW);
  ShowWindow(apply, SW_HIDE);
  EnableWindow(apply, FALSE);
  EXPECT_FALSE(W(apply)->isVisible());
  EXPECT_FALSE(W(apply)->isEnabled());
  RECT client;
  GetClientRect(d, &client);
  EXPECT_EQ(W(d)->width(), client.right);
  // The second tab, clicked in Qt's tab bar.
  const QPoint second = bar->mapTo(W(tab), bar->tabRect(1).center());
  Click(tab, second);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_EQ(bar->currentIndex(), 1);
  ASSERT_TRUE(colours.m_hWnd);
  EXPECT_TRUE(W(colours.m_hWnd)->isVisible());
  EXPECT_FALSE(W(general.m_hWnd)->isVisible());
  // A click on the page's check box, where Qt finds the widget under the
  // pointer, reaches the check box, not the tab control the page lies in.
  HWND by_layer = GetDlgItem(colours.m_hWnd, 20);
  ASSERT_NE(W(by_layer), nullptr);
  EXPECT_TRUE(W(by_layer)->isVisible());
  const QPoint on_box = W(by_layer)->mapTo(W(d), QPoint(6, W(by_layer)->height() / 2));
  EXPECT_EQ(W(d)->childAt(on_box), W(by_layer));
  QTest::mouseClick(W(d)->windowHandle(), Qt::LeftButton, {}, on_box);
  EXPECT_EQ(SendMessage(by_layer, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  sheet.DestroyWindow();
}

}  // namespace
