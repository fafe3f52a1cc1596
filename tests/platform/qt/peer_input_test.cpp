// Input through the peers: QTest's clicks and keys on the Qt widgets reach
// the core controls as a user's input, the controls change and notify as
// they do for scripted input, and the widgets mirror the result.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <string>

#include "qt_fixture.h"

namespace {

using qttest::Note;
using qttest::Notes;
using qttest::NotesFrom;

class PeerInput : public qttest::PeerTest {};

TEST_F(PeerInput, ClickOnAPeerButtonReachesTheDialogAsClicked) {
  HWND d = MakeDialog();
  HWND cancel = GetDlgItem(d, IDCANCEL);
  ASSERT_NE(W(cancel), nullptr);
  Click(cancel);
  EXPECT_EQ(NotesFrom(IDCANCEL), (std::vector<Note>{{IDCANCEL, BN_CLICKED}}));
  // A press without its release is no click; the button shows pressed.
  HWND ok = GetDlgItem(d, IDOK);
  QTest::mousePress(W(ok), Qt::LeftButton, {}, W(ok)->rect().center());
  EXPECT_TRUE(NotesFrom(IDOK).empty());
  EXPECT_TRUE(static_cast<QAbstractButton*>(W(ok))->isDown());
  QTest::mouseRelease(W(ok), Qt::LeftButton, {}, W(ok)->rect().center());
  EXPECT_EQ(NotesFrom(IDOK), (std::vector<Note>{{IDOK, BN_CLICKED}}));
  EXPECT_FALSE(static_cast<QAbstractButton*>(W(ok))->isDown());
}

TEST_F(PeerInput, ThreeStateBoxClickedThroughItsStates) {
  HWND d = MakeDialog();
  HWND box = GetDlgItem(d, 101);
  auto* peer = qobject_cast<QCheckBox*>(W(box));
  ASSERT_NE(peer, nullptr);
  EXPECT_TRUE(peer->isTristate());
  const struct {
    LRESULT core;
    Qt::CheckState shown;
  } steps[] = {{BST_CHECKED, Qt::Checked}, {BST_INDETERMINATE, Qt::PartiallyChecked}, {BST_UNCHECKED, Qt::Unchecked}};
  for (const auto& s : steps) {
    Click(box);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), s.core);
    EXPECT_EQ(peer->checkState(), s.shown);
  }
  EXPECT_EQ(NotesFrom(101).size(), 3u);
  // The component's own BM_SETCHECK 2 shows as well.
  SendMessage(box, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(peer->checkState(), Qt::PartiallyChecked);
}

TEST_F(PeerInput, RadioButtonsFollowTheCoreGroupNotQt) {
  HWND d = MakeDialog();
  auto* a = qobject_cast<QRadioButton*>(W(GetDlgItem(d, 102)));
  auto* b = qobject_cast<QRadioButton*>(W(GetDlgItem(d, 103)));
  ASSERT_TRUE(a && b);
  Click(GetDlgItem(d, 103));
  EXPECT_TRUE(b->isChecked());
  EXPECT_FALSE(a->isChecked());
  // Checked by the component without any click: the peers show it.
  SendDlgItemMessage(d, 103, BM_SETCHECK, BST_UNCHECKED, 0);
  SendDlgItemMessage(d, 102, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(a->isChecked());
  EXPECT_FALSE(b->isChecked());
}

TEST_F(PeerInput, TypingGivesOneChangePerCharacterAndSetTextNoSecond) {
  HWND d = MakeDialog();
  HWND edit = GetDlgItem(d, 105);
  auto* peer = qobject_cast<QLineEdit*>(W(edit));
  ASSERT_NE(peer, nullptr);
  Click(edit);
  // Focus both ways: the core's focus window, and its widget Qt's.
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(W(d)->focusWidget(), peer);
  Notes().clear();
  // A shifted letter (QTest presses Shift first), letters, a space, a digit
  // and the keyboard's full stop.
  QTest::keyClick(peer, Qt::Key_W, Qt::ShiftModifier);
  QTest::keyClicks(peer, "all 2.5");
  char text[32] = {};
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "Wall 2.5");
  EXPECT_EQ(peer->text(), QString("Wall 2.5"));
  size_t changes = 0;
  for (const Note& n : NotesFrom(105)) changes += n.code == EN_CHANGE;
  EXPECT_EQ(changes, 8u);
  // The component's WM_SETTEXT: the peer shows it, and mirroring it adds
  // no notification to what the core control itself sends.
  Notes().clear();
  SetWindowText(edit, "Door");
  const size_t core_own = NotesFrom(105).size();
  EXPECT_EQ(peer->text(), QString("Door"));
  qv::qt::PumpMessages();
  QCoreApplication::processEvents();
  EXPECT_EQ(NotesFrom(105).size(), core_own);
}

// An edit subclassed as a component does it to take Enter itself.
WNDPROC g_edit_proc = nullptr;
int g_returns_seen = 0;
LRESULT CALLBACK EnterTakingEdit(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GETDLGCODE) return CallWindowProc(g_edit_proc, h, m, w, l) | DLGC_WANTALLKEYS;
  if (m == WM_KEYDOWN && w == VK_RETURN) {
    ++g_returns_seen;
    return 0;
  }
  return CallWindowProc(g_edit_proc, h, m, w, l);
}

TEST_F(PeerInput, EnterGoesToASubclassedEditFirstElseToTheDefaultButton) {
  for (bool subclassed : {false, true}) {
    HWND d = MakeDialog();
    HWND edit = GetDlgItem(d, 105);
    g_returns_seen = 0;
    if (subclassed)
      g_edit_proc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EnterTakingEdit)));
    Click(edit);
    Notes().clear();
    QTest::keyClick(W(edit), Qt::Key_Return);
    EXPECT_EQ(g_returns_seen, subclassed ? 1 : 0);
    EXPECT_EQ(NotesFrom(IDOK).size(), subclassed ? 0u : 1u) << subclassed;
    DestroyWindow(d);
  }
}

// The notification codes a combo box sent since the notes were cleared.
std::vector<UINT> CodesFrom(int id) {
  std::vector<UINT> codes;
  for (const Note& n : NotesFrom(id)) codes.push_back(n.code);
  return codes;
}

// Lets Qt's loop run what it has waiting (a closed pop-up's last word).
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  qv::qt::PumpMessages();
}

TEST_F(PeerInput, ComboListOpensAsQtsPopupAndAChoiceComesBackThroughTheControl) {
  HWND d = MakeDialog();
  HWND combo = GetDlgItem(d, 106);
  auto* peer = qobject_cast<QComboBox*>(W(combo));
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->count(), 3);
  Click(combo);
  ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The open list is Qt's pop-up; the core's own list window, open for the
  // core, is not shown.
  QAbstractItemView* list = peer->view();
  ASSERT_TRUE(list->isVisible());
  RECT face{};
  GetWindowRect(combo, &face);
  HWND core_list = WindowFromPoint(POINT{face.left + 10, face.bottom + 4});
  ASSERT_NE(core_list, nullptr);
  ASSERT_NE(core_list, combo);
  ASSERT_NE(W(core_list), nullptr);
  EXPECT_FALSE(W(core_list)->isVisible());
  Notes().clear();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(peer->model()->index(2, 0)).center());
  Settle();
  EXPECT_FALSE(list->isVisible());
  EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(peer->currentIndex(), 2);
  EXPECT_EQ(CodesFrom(106), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // The component opens and closes the list itself: Qt's list follows.
  SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
  Settle();
  EXPECT_TRUE(list->isVisible());
  SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
  Settle();
  EXPECT_FALSE(list->isVisible());
}

// The presses and keys a subclassed combo box sees, as a component's
// subclass would.
WNDPROC g_combo_proc = nullptr;
std::vector<qttest::MouseNote> g_combo_input;
LRESULT CALLBACK WatchedCombo(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN) g_combo_input.push_back({m, w, GET_X_LPARAM(l), GET_Y_LPARAM(l)});
  if (m == WM_KEYDOWN) g_combo_input.push_back({m, w, 0, 0});
  return CallWindowProc(g_combo_proc, h, m, w, l);
}

TEST_F(PeerInput, ComboQtListDismissedAsTheCoreWouldBe) {
  HWND d = MakeDialog();
  HWND combo = GetDlgItem(d, 106);
  auto* peer = qobject_cast<QComboBox*>(W(combo));
  ASSERT_NE(peer, nullptr);
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  g_combo_proc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchedCombo)));
  QWidget* ok_widget = W(GetDlgItem(d, IDOK));
  const QPoint ok_global = ok_widget->mapToGlobal(ok_widget->rect().center());
  POINT ok_centre{ok_global.x(), ok_global.y()};  // Qt's screen is the core's
  ScreenToClient(combo, &ok_centre);
  // Escape, or a press outside the list (on the OK button, which the press
  // must not reach, as the open combo box holds the pointer).
  for (const bool escape : {true, false}) {
    Click(combo);
    Settle();
    QAbstractItemView* list = peer->view();
    ASSERT_TRUE(list->isVisible()) << escape;
    QWidget* popup = list->window();
    Notes().clear();
    g_combo_input.clear();
    if (escape) {
      QTest::keyClick(list, Qt::Key_Escape);
    } else {
      QTest::mouseClick(popup, Qt::LeftButton, {}, popup->mapFromGlobal(ok_global));
    }
    Settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(CodesFrom(106), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP})) << escape;
    EXPECT_TRUE(NotesFrom(IDOK).empty());
    EXPECT_TRUE(NotesFrom(IDCANCEL).empty());  // Escape closed the list, not the dialog
    // The control saw the user's act: the key, or the press where it was.
    ASSERT_FALSE(g_combo_input.empty());
    EXPECT_EQ(g_combo_input.front(), escape ? (qttest::MouseNote{WM_KEYDOWN, VK_ESCAPE, 0, 0})
                                            : (qttest::MouseNote{WM_LBUTTONDOWN, MK_LBUTTON, ok_centre.x, ok_centre.y}));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  }
}

// A choice beyond the rows the core's open list shows still reaches the
// control: its list is scrolled to show the item first.
TEST_F(PeerInput, ComboChoiceBeyondTheCoreListsRows) {
  HWND d = MakeDialog();
  HWND combo = GetDlgItem(d, 106);
  for (int i = 0; i < 20; ++i) {
    const std::string s = "Item " + std::to_string(i);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  qv::qt::PumpMessages();
  auto* peer = qobject_cast<QComboBox*>(W(combo));
  ASSERT_EQ(peer->count(), 23);
  Click(combo);
  Settle();
  QAbstractItemView* list = peer->view();
  ASSERT_TRUE(list->isVisible());
  const QModelIndex last = peer->model()->index(22, 0);
  list->scrollTo(last);
  Notes().clear();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(last).center());
  Settle();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 22);
  EXPECT_EQ(CodesFrom(106), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(PeerInput, ListRowClickedInQtSelectsTheSameRowInTheCore) {
  HWND d = MakeDialog();
  HWND list = GetDlgItem(d, 107);
  auto* peer = qobject_cast<QListWidget*>(W(list));
  ASSERT_NE(peer, nullptr);
  ASSERT_EQ(peer->count(), 5);
  // Qt's rows are not the core's height: the fifth row of Qt's lies over
  // the core's fourth.
  for (int row : {0, 2, 4}) {
    const QRect r = peer->visualItemRect(peer->item(row));
    QTest::mouseClick(peer->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), row);
    EXPECT_TRUE(peer->item(row)->isSelected());
  }
  size_t changes = 0;
  for (const Note& n : NotesFrom(107)) changes += n.code == LBN_SELCHANGE;
  EXPECT_EQ(changes, 3u);
}

TEST_F(PeerInput, UpDownStepsItsBuddy) {
  HWND d = MakeDialog();
  HWND spin = GetDlgItem(d, 112), buddy = GetDlgItem(d, 111);
  SendMessage(spin, UDM_SETRANGE32, 0, 10);
  RECT r;
  GetClientRect(spin, &r);
  const QPoint up = At(spin, r.right / 2, r.bottom / 4), down = At(spin, r.right / 2, r.bottom * 3 / 4);
  Click(spin, up);
  Click(spin, up);
  Click(spin, down);
  char text[16] = {};
  GetWindowText(buddy, text, sizeof text);
  EXPECT_STREQ(text, "1");
  EXPECT_EQ(qobject_cast<QLineEdit*>(W(buddy))->text(), QString("1"));
  size_t deltas = 0;
  for (const Note& n : NotesFrom(112)) deltas += n.code == UDN_DELTAPOS;
  EXPECT_EQ(deltas, 3u);
}

TEST_F(PeerInput, ViewportClickArrivesAtTheClientPointWithItsKeys) {
  HWND view = nullptr;
  MakeViewportFrame(&view);
  ASSERT_NE(W(view), nullptr);
  const struct {
    int x, y;
    Qt::KeyboardModifiers mods;
    WPARAM keys;
  } cases[] = {{30, 40, Qt::NoModifier, MK_LBUTTON}, {0, 0, Qt::ShiftModifier, MK_LBUTTON | MK_SHIFT},
               {199 - 4, 149 - 4, Qt::ControlModifier, MK_LBUTTON | MK_CONTROL}};
  for (const auto& c : cases) {
    qttest::MouseNotes().clear();
    Click(view, At(view, c.x, c.y), c.mods);
    ASSERT_EQ(qttest::MouseNotes().size(), 2u);
    EXPECT_EQ(qttest::MouseNotes()[0], (qttest::MouseNote{WM_LBUTTONDOWN, c.keys, c.x, c.y}));
    EXPECT_EQ(qttest::MouseNotes()[1].message, static_cast<UINT>(WM_LBUTTONUP));
  }
  // The class asks for double clicks: the second press is one.
  qttest::MouseNotes().clear();
  QTest::mouseDClick(W(view), Qt::LeftButton, {}, At(view, 5, 6));
  bool dbl = false;
  for (const auto& n : qttest::MouseNotes()) dbl |= n.message == WM_LBUTTONDBLCLK && n.x == 5 && n.y == 6;
  EXPECT_TRUE(dbl);
  // The cursor the class names is the one the peer shows.
  QTest::mouseMove(W(view), At(view, 50, 50));
  EXPECT_EQ(W(view)->cursor().shape(), Qt::CrossCursor);
}

TEST_F(PeerInput, EscapeSeenDuringALongOperationAndTheRestHeldBack) {
  HWND d = MakeDialog();
  HWND edit = GetDlgItem(d, 105);
  SetFocus(edit);
  GetAsyncKeyState(VK_ESCAPE);
  const int before = GetWindowTextLength(edit);
  // The user presses a key and Escape while the operation runs no loop.
  QCoreApplication::postEvent(W(edit), new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
  QCoreApplication::postEvent(W(edit), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  EXPECT_TRUE(GetAsyncKeyState(VK_ESCAPE) & 0x8000);
  // Nothing was dispatched yet: the typed key waits in the queue.
  EXPECT_EQ(GetWindowTextLength(edit), before);
  EXPECT_GE(qv::win::QueuedMessageCount(), 2u);
  qv::qt::PumpMessages();
  EXPECT_EQ(GetWindowTextLength(edit), before + 1);
}

TEST_F(PeerInput, ModalDialogRunsANestedLoopAndEndsFromAClick) {
  qttest::EndOnButtons() = true;
  // Once the modal dialog shows, a click on its OK button.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      HWND d = qv::qt::PeerWindow(w);
      if (d && w->isVisible() && GetDlgItem(d, IDOK)) {
        HWND ok = GetDlgItem(d, IDOK);
        QTest::mouseClick(qv::qt::PeerWidget(ok), Qt::LeftButton, {}, qv::qt::PeerWidget(ok)->rect().center());
        return;
      }
    }
  });
  const INT_PTR result = DialogBox(qttest::Self(), "PEERDLG", nullptr, qttest::PeerDialogProc);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(NotesFrom(IDOK), (std::vector<Note>{{IDOK, BN_CLICKED}}));
}

}  // namespace
