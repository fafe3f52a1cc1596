// The keyboard hook: F4 on press, F5 to F11 on release, the Ctrl
// shortcuts, keys only while the window is active, and the keys the watch
// list takes; all posted as input and taken through the message loop.
#include "debugger_fixture.h"

namespace debugger_test {
namespace {

using stepper::CDebuggerDlg;

class KeysTest : public DebuggerTest {};

TEST_F(KeysTest, F5HeldDoesNothingUntilReleasedAndF4ActsAtOnce) {
  CDebuggerDlg* w = OpenLoop();
  ASSERT_EQ(GetActiveWindow(), w->m_hWnd);
  for (int i = 0; i < 3; ++i) qv::win::PressKey(VK_F5);  // held: the key repeats
  Pump();
  EXPECT_EQ(w->State(), 3);
  EXPECT_TRUE(OutputLines(w).empty());
  qv::win::ReleaseKey(VK_F5);
  Pump();
  EXPECT_EQ(w->State(), 0);
  EXPECT_EQ(OutputLines(w).back(), "Program execution complete");
  qv::win::PressKey(VK_F4);
  Pump();
  EXPECT_EQ(w->State(), 2);  // before the release
  qv::win::ReleaseKey(VK_F4);
  Pump();
  EXPECT_EQ(w->State(), 2);
}

TEST_F(KeysTest, FunctionKeysRunTheirCommands) {
  CDebuggerDlg* w = OpenLoop();
  Key(VK_F10);  // step over
  EXPECT_EQ(w->State(), 1);
  EXPECT_EQ(w->CurrentLine(), 2);
  Key(VK_F8);  // step into
  EXPECT_EQ(w->CurrentLine(), 3);
  Key(VK_F9);  // toggle on the caret's line
  EXPECT_TRUE(w->Margin().IsBreakpoint(3));
  Key(VK_F11);  // remove all
  EXPECT_FALSE(w->Margin().IsBreakpoint(3));
  Key(VK_F7);  // stop
  EXPECT_EQ(w->State(), 0);
  EXPECT_EQ(OutputLines(w).back(), "Program terminated");
  Key(VK_F6);  // restart
  EXPECT_EQ(w->State(), 1);
  EXPECT_EQ(w->CurrentLine(), 2);
}

TEST_F(KeysTest, CtrlShortcutsOpenSaveAndNew) {
  qv::win::AnswerQueue answers;  // every dialog cancelled
  CDebuggerDlg* w = OpenLoop();
  auto chord = [](int vk) {
    qv::win::PressKey(VK_CONTROL);
    qv::win::PressKey(vk);
    Pump();
    qv::win::ReleaseKey(vk);
    qv::win::ReleaseKey(VK_CONTROL);
    Pump();
  };
  chord('O');
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 1u);
  EXPECT_FALSE(qv::win::RecordedFileDialogs()[0].save);
  chord('S');
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 2u);
  EXPECT_TRUE(qv::win::RecordedFileDialogs()[1].save);
  chord('N');  // the editor is not empty: Save asks first
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 3u);
  EXPECT_TRUE(qv::win::RecordedFileDialogs()[2].save);
  EXPECT_EQ(w->Editor().Text(), "");
  EXPECT_EQ(Text(w->m_hWnd), "Quovalen Debugger - script.bas");
  // Without Ctrl the letters are typing.
  Key('N');
  EXPECT_EQ(qv::win::RecordedFileDialogs().size(), 3u);
}

TEST_F(KeysTest, KeysActOnlyWhileTheWindowIsActive) {
  CDebuggerDlg* w = OpenLoop();
  HWND other = CreateWindowEx(0, "Edit", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetActiveWindow(other);
  ::SetFocus(other);
  Key(VK_F4);
  Key(VK_F5);
  EXPECT_EQ(w->State(), 3);
  SetActiveWindow(w->m_hWnd);
  Key(VK_F4);
  EXPECT_EQ(w->State(), 2);
  ::DestroyWindow(other);
}

TEST_F(KeysTest, TheWatchListTakesEnterTabAndArrows) {
  CDebuggerDlg* w = OpenLoop();
  stepper::CWatchList& list = w->Watch();
  list.SetFocus();
  // Down from the list opens the edit on the next row.
  Key(VK_DOWN);
  ASSERT_TRUE(list.EditOpen());
  EXPECT_EQ(list.EditRow(), 1);
  EXPECT_EQ(::GetFocus(), list.EditWindow());
  for (char c : std::string(" i ")) PostMessage(::GetFocus(), WM_CHAR, static_cast<unsigned char>(c), 0);
  Pump();
  Key(VK_RETURN);  // taken: committed, trimmed
  EXPECT_FALSE(list.EditOpen());
  EXPECT_EQ(std::string(list.GetItemText(1, 0)), "i");
  // Keys in the editor are the editor's.
  w->Editor().SetFocus();
  CaretTo(w, 1);
  Key(VK_DOWN);
  EXPECT_FALSE(list.EditOpen());
  EXPECT_EQ(w->Editor().CaretLine(), 2);
  // The line indicator follows the editor's keys.
  EXPECT_EQ(Text(::GetDlgItem(w->m_hWnd, stepper::kLineIndicatorId)), "Ln: 2");
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_UP);
  EXPECT_EQ(Text(::GetDlgItem(w->m_hWnd, stepper::kLineIndicatorId)), "Ln: 3");
}

}  // namespace
}  // namespace debugger_test
