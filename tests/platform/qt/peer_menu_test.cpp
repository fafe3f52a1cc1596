// Menus, message boxes and file dialogs through Qt: a window's menu bar as a QMenuBar
// (the window brings the items up to date on WM_INITMENU and
// WM_INITMENUPOPUP, a chosen item arrives as WM_COMMAND after them), a
// shortcut menu as a QMenu, MessageBox as a QMessageBox and the open-file
// dialog as a QFileDialog.
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include <QFileDialog>
#include <cstring>

#include "qt_fixture.h"
#include "support/test_env.h"
#include "win/commdlg.h"
#include "win/menu.h"

namespace {

// One flat log for messages and ids: a command adds two entries, the message and then its item id,
// so a test can compare the whole sequence in order.
std::vector<UINT>& Heard() {
  static std::vector<UINT> v;
  return v;
}

// The low four bits of kSnap are zero because the system keeps those bits of a WM_SYSCOMMAND
// wParam for itself; the window procedure compares the whole value.
constexpr UINT kNew = 100, kExit = 101, kGrid = 102, kSnap = 0x1230;

// The init messages are noted and still go on to DefWindowProc, while a command, or the system
// command kSnap, ends here with 0.
LRESULT CALLBACK MenuFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_INITMENU:
    case WM_INITMENUPOPUP: Heard().push_back(m); break;
    case WM_COMMAND: Heard().push_back(m); Heard().push_back(LOWORD(w)); return 0;
    case WM_SYSCOMMAND:
      if (w == kSnap) {
        Heard().push_back(m);
        Heard().push_back(static_cast<UINT>(w));
        return 0;
      }
      // Other system commands, such as moving or closing the window, keep their default handling
      // and leave no entry.
      break;
    default: break;
  }
  // The grid item is checked when its pop-up opens.
  if (m == WM_INITMENUPOPUP) CheckMenuItem(reinterpret_cast<HMENU>(w), kGrid, MF_BYCOMMAND | MF_CHECKED);
  return DefWindowProc(h, m, w, l);
}

class PeerMenu : public qttest::PeerTest {
 protected:
  // The log is emptied last, so what creating and showing the window sent does not count and each
  // test starts from an empty list.
  HWND MakeFrame() {
    const char* cls = qttest::TestClass("QtPeerMenuFrame", MenuFrameProc);
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kNew, "&New\tCtrl+N");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    // Added unchecked: a check mark seen later can only come from the WM_INITMENUPOPUP handling.
    AppendMenu(file, MF_STRING, kGrid, "&Grid");
    AppendMenu(file, MF_STRING | MF_GRAYED, kExit, "E&xit");
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    HWND f = CreateWindowEx(0, cls, "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 300, 200, nullptr, bar,
                            nullptr, nullptr);
    Keep(f);
    Heard().clear();
    return f;
  }
};

// The text must match in full, with the ampersand and any tab and shortcut: "&New\tCtrl+N" is
// found, "New" is not. The result is null when no action matches.
QAction* ActionNamed(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

TEST_F(PeerMenu, MenuBarChoiceArrivesAsCommandAfterTheInitMessages) {
  HWND f = MakeFrame();
  auto* bar = W(f)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  // The client area starts below the bar.
  HWND child = CreateWindowEx(0, qttest::ViewportClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, f, nullptr,
                              nullptr, nullptr);
  // The child was created at client point (0, 0), so its widget lies lower in the frame's widget
  // by exactly the bar's height.
  EXPECT_EQ(W(child)->pos(), QPoint(0, bar->height()));
  QAction* file = bar->actions()[0];
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
  QMenu* popup = file->menu();
  ASSERT_TRUE(popup->isVisible());
  // Checked before anything is chosen: opening the pop-up alone must send both init messages and
  // no command.
  EXPECT_EQ(Heard(), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));
  QAction* grid = ActionNamed(popup, "&Grid");
  QAction* exit = ActionNamed(popup, "E&xit");
  ASSERT_TRUE(grid && exit);
  EXPECT_TRUE(grid->isChecked());  // as the window set it on WM_INITMENUPOPUP
  EXPECT_FALSE(exit->isEnabled());
  ASSERT_NE(ActionNamed(popup, "&New\tCtrl+N"), nullptr);
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(ActionNamed(popup, "&New\tCtrl+N")).center());
  // The log was not cleared after the pop-up opened, so this also shows that the choice sent no
  // second round of init messages.
  EXPECT_EQ(Heard(), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND, kNew}));
}

TEST_F(PeerMenu, ShortcutMenuAnswersTheChosenItem) {
  HWND f = MakeFrame();
  HMENU popup = GetSubMenu(GetMenu(f), 0);
  // TrackPopupMenu returns only once the menu has closed, so the click is queued first and runs
  // from the loop the menu keeps going.
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    QAction* grid = ActionNamed(menu, "&Grid");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(grid).center());
  });
  POINT at{60, 60};
  // TrackPopupMenu takes screen coordinates, so the client point (60, 60) is converted first.
  ClientToScreen(f, &at);
  // With TPM_RETURNCMD the chosen id is the return value, here 102 for the grid item.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, f, nullptr), static_cast<BOOL>(kGrid));
  // Closed without a choice: nothing.
  QTimer::singleShot(0, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, at.x, at.y, 0, f, nullptr), 0);
}

// Clicks the action of the open pop-up menu with the text.
void ChooseInOpenMenu(const QString& text) {
  // This only queues the click, so call it just before the step that opens the menu. The text is
  // captured by value because the function has returned by the time the timer fires.
  QTimer::singleShot(0, [text] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // If the item is absent the menu is closed, so the test fails on its log instead of waiting in
    // an open menu.
    if (QAction* a = ActionNamed(menu, text)) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    else menu->close();
  });
}

TEST_F(PeerMenu, WindowMenuItemsReachedByAltSpaceAndTheMenuBar) {
  HWND f = MakeFrame();
  // GetSystemMenu with FALSE gives this window's own copy of the window menu, so the added item
  // shows up in no other window.
  AppendMenu(GetSystemMenu(f, FALSE), MF_STRING, kSnap, "&Snap to grid");
  ChooseInOpenMenu("&Snap to grid");
  QTest::keyClick(W(f), Qt::Key_Space, Qt::AltModifier);
  std::vector<UINT> want{WM_INITMENU, WM_INITMENUPOPUP, WM_SYSCOMMAND, kSnap};
  EXPECT_EQ(Heard(), want);
  Heard().clear();
  auto* bar = W(f)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ChooseInOpenMenu("&Snap to grid");
  // Five pixels in from the right end, well past the single File entry at the left, so the event
  // falls on the empty part of the bar.
  const QPoint at(bar->width() - 5, 5);
  QContextMenuEvent context(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
  QApplication::sendEvent(bar, &context);
  EXPECT_EQ(Heard(), want);
}

TEST_F(PeerMenu, MessageBoxAnswersTheButtonPressed) {
  HWND f = MakeFrame();
  const struct {
    UINT type;
    QMessageBox::StandardButton press;
    int answer;
  } cases[] = {{MB_YESNO, QMessageBox::No, IDNO}, {MB_OKCANCEL, QMessageBox::Ok, IDOK},
               {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Cancel, IDCANCEL}};
  for (const auto& c : cases) {
    QString shown;
    // Capturing by reference is sound here because MessageBox does not return before the box is
    // closed, so the lambda runs while shown and c still exist.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      shown = box->text();
      box->button(c.press)->click();
    });
    EXPECT_EQ(MessageBox(f, "Save the drawing?", "Menus", c.type), c.answer);
    // If the timer found no message box, shown is still empty and this fails.
    EXPECT_EQ(shown, QString("Save the drawing?"));
  }
}

TEST_F(PeerMenu, OpenFileDialogAnswersTheFileChosen) {
  HWND f = MakeFrame();
  const std::string dir = qvtest::NewTempDir("peer_open");
  const std::string path = dir + "/peer_open.qvw";
  // Creates an empty file, since OFN_FILEMUSTEXIST lets the dialog accept only a file that exists.
  std::fclose(std::fopen(path.c_str(), "wb"));
  QStringList filters;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    filters = dialog->nameFilters();
    dialog->selectFile(QString::fromStdString(path));
    // QFileDialog's accept is a protected slot, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  char file[512] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = f;
  // Pairs of label and patterns, each ended by a null; the literal's own terminator adds the
  // second null that closes the list. The semicolon between patterns becomes a space in Qt's
  // filter: "Drawings (*.qvw *.qvx)".
  ofn.lpstrFilter = "Drawings\0*.qvw;*.qvx\0All files\0*.*\0";
  // The filter index counts from 1, so this picks the Drawings pair.
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST;
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_STREQ(file, path.c_str());
  EXPECT_EQ(filters, (QStringList{"Drawings (*.qvw *.qvx)", "All files (*.*)"}));
  // Cancelled: FALSE.
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
}

}  // namespace
