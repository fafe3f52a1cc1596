// The debugger tests' fixture: a host folder with the declaration header
// and a support file holding one procedure, script files written into a
// temporary folder, windows opened through RunDebugger and driven by
// commands, posted keys and clicks through the platform's message loop,
// with message boxes and file dialogs answered by the responder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugger.h"
#include "debugger/stepper40.h"
#include "mfc/afxmsg.h"
#include "support/test_env.h"
#include "win/answers.h"
#include "win/menu.h"
#include "win/message.h"

namespace debugger_test {

// The script most tests run (lines numbered as the editor shows them).
inline const char kLoopScript[] =
    "sub main()\n"            // 1
    "  dim i as integer\n"    // 2
    "  i = 1\n"               // 3
    "  i = i + 1\n"           // 4
    "  print \"i=\" & i\n"    // 5
    "  helper i\n"            // 6
    "  print \"done\"\n"      // 7
    "end sub\n"               // 8
    "sub helper(n as integer)\n"  // 9
    "  print \"in helper\" & n\n"  // 10
    "end sub\n";              // 11

// The support code of the tests' host folder: one procedure.
inline const char kSupportCode[] =
    "' support code of the debugger tests\n"
    "Sub AppTwice(ByRef n As Integer)\n"
    "  n = n * 2\n"
    "End Sub\n";

inline std::string ProgramFolder() {
  char path[4096] = "";
  const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of('/') + 1);
}

class DebuggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::NewTempDir("debugger");
    host_ = qvtest::NewTempDir("debugger_host") + "/";
    qvtest::WriteFile(host_ + "qvwapi40.h", qvtest::ReadFile(ProgramFolder() + "qvwapi40.h"));
    qvtest::WriteFile(host_ + "qvwapi40.app", kSupportCode);
    stepper::SetHostFolder(host_);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    qv::win::ClearRecordedFileDialogs();
    qv::win::ResetInput();
  }
  void TearDown() override {
    // Whatever the test left open goes (contexts freed by the windows).
    while (!stepper::LiveWindows().empty()) {
      stepper::CDebuggerDlg* w = stepper::LiveWindows().back();
      if (w->m_hWnd) ::DestroyWindow(w->m_hWnd);
      else delete w;
    }
    Pump();
    stepper::SetHostFolder("");
    stepper::SetLibraryNames("", "");
    qv::win::ResetInput();
  }

  // Runs the message loop until nothing is waiting.
  static void Pump() {
    MSG m{};
    for (int i = 0; i < 10000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    return qvtest::WriteFile(dir_ + "/" + name, bytes);
  }

  // Opens a window on `script` and gives it.
  stepper::CDebuggerDlg* Open(const std::string& script, const std::string& folder = "") {
    RunDebugger(script.c_str(), folder.c_str());
    Pump();
    return stepper::LibraryWindow();
  }
  stepper::CDebuggerDlg* OpenLoop() { return Open(Write("loop.bas", kLoopScript)); }

  static void Command(stepper::CDebuggerDlg* w, UINT id) {
    ::SendMessage(w->m_hWnd, WM_COMMAND, id, 0);
    Pump();
  }
  // Chooses a menu item as a user would; false when it is not there or disabled.
  static bool Choose(stepper::CDebuggerDlg* w, UINT id) {
    HWND h = w->m_hWnd;
    const BOOL ok = qv::win::ChooseMenuItem(h, GetMenu(h), id);
    Pump();
    return ok != FALSE;
  }
  static void Key(int vk) {
    qv::win::PressKey(vk);
    Pump();
    qv::win::ReleaseKey(vk);
    Pump();
  }
  static std::string Text(HWND h) {
    char buffer[1 << 16] = "";
    ::GetWindowText(h, buffer, sizeof buffer);
    return buffer;
  }
  static std::string Output(stepper::CDebuggerDlg* w) { return Text(::GetDlgItem(w->m_hWnd, stepper::kOutputId)); }
  // The output's lines (without their line ends).
  static std::vector<std::string> OutputLines(stepper::CDebuggerDlg* w) {
    std::vector<std::string> lines;
    const std::string all = Output(w);
    size_t at = 0;
    for (size_t end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(all.substr(at, end - at));
    return lines;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : qv::mfc::RecordedAfxMessageBoxes()) out.push_back(b.text);
    return out;
  }
  // Puts the editor's caret at the start of a 1-based line.
  static void CaretTo(stepper::CDebuggerDlg* w, int line) {
    const auto at = w->Editor().SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line - 1));
    w->Editor().SetSel(static_cast<int>(at), static_cast<int>(at));
  }

  std::string dir_, host_;
};

}  // namespace debugger_test
