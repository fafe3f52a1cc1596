// The window's states: every command from every state (by menu and by
// toolbar), with the output lines and boxes each writes; Go with and
// without breakpoints, the steps, Restart, Stop and Exit.
#include "debugger_fixture.h"

namespace debugger_test {
namespace {

using stepper::CDebuggerDlg;
using Lines = std::vector<std::string>;

const Lines kCompiled = {"Program compiled successfully"};
const Lines kRunRest = {"i=2", "in helper2", "done", "Program execution complete"};

Lines Join(const Lines& a, const Lines& b) {
  Lines out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

class StatesTest : public DebuggerTest {
 protected:
  // A window on the loop script in the given state: 3 new, 2 compiled,
  // 1 stopped on line 2, 0 run to its end.
  CDebuggerDlg* InState(int state) {
    CDebuggerDlg* w = OpenLoop();
    if (state <= 2) Command(w, stepper::kMenuCompile);
    if (state == 1) Command(w, stepper::kMenuStepOver);
    if (state == 0) Command(w, stepper::kMenuGo);
    EXPECT_EQ(w->State(), state);
    return w;
  }
  // The lines at which the steps of `command` stop, until the program ends.
  static std::vector<int> StepToTheEnd(CDebuggerDlg* w, UINT command) {
    std::vector<int> lines;
    for (int i = 0; i < 50; ++i) {
      Command(w, command);
      if (w->State() != 1) break;
      lines.push_back(w->CurrentLine());
    }
    return lines;
  }
};

struct Row {
  const char* what;
  UINT menu, bar;
  int from;
  int state;         // after; -1 the window closed
  Lines output;      // written by the command
  int line;          // current line after (when stopped)
  size_t dialogs;    // file dialogs asked
};

TEST_F(StatesTest, EveryCommandFromEveryState) {
  using namespace stepper;
  const Row rows[] = {
      {"compile", kMenuCompile, kBarCompile, 3, 2, kCompiled, -1, 0},
      {"compile", kMenuCompile, kBarCompile, 2, 2, kCompiled, -1, 0},
      {"compile", kMenuCompile, kBarCompile, 1, 2, kCompiled, 2, 0},
      {"compile", kMenuCompile, kBarCompile, 0, 2, kCompiled, -1, 0},
      {"go", kMenuGo, kBarGo, 3, 0, Join(kCompiled, kRunRest), -1, 0},
      {"go", kMenuGo, kBarGo, 2, 0, kRunRest, -1, 0},
      {"go", kMenuGo, kBarGo, 1, 0, kRunRest, 2, 0},
      {"go", kMenuGo, kBarGo, 0, 0, Join(kCompiled, kRunRest), -1, 0},
      {"step over", kMenuStepOver, kBarStepOver, 3, 1, kCompiled, 2, 0},
      {"step over", kMenuStepOver, kBarStepOver, 2, 1, {}, 2, 0},
      {"step over", kMenuStepOver, kBarStepOver, 1, 1, {}, 3, 0},
      {"step over", kMenuStepOver, kBarStepOver, 0, 1, kCompiled, 2, 0},
      {"step into", kMenuStepInto, kBarStepInto, 3, 1, kCompiled, 2, 0},
      {"step into", kMenuStepInto, kBarStepInto, 2, 1, {}, 2, 0},
      {"step into", kMenuStepInto, kBarStepInto, 1, 1, {}, 3, 0},
      {"step into", kMenuStepInto, kBarStepInto, 0, 1, kCompiled, 2, 0},
      {"restart", kMenuRestart, kBarRestart, 3, 1, kCompiled, 2, 0},
      {"restart", kMenuRestart, kBarRestart, 2, 1, kCompiled, 2, 0},
      {"restart", kMenuRestart, kBarRestart, 1, 1, kCompiled, 2, 0},
      {"restart", kMenuRestart, kBarRestart, 0, 1, kCompiled, 2, 0},
      {"stop", kMenuStop, kBarStop, 3, 3, {}, -1, 0},
      {"stop", kMenuStop, kBarStop, 2, 2, {}, -1, 0},
      {"stop", kMenuStop, kBarStop, 1, 0, {"Program terminated"}, -1, 0},
      {"stop", kMenuStop, kBarStop, 0, 0, {}, -1, 0},
      // Save compiled (its dialog cancelled) compiles a new window first
      // and asks only from the compiled state.
      {"save compiled", kSaveCompiledToo, kBarSaveCompiled, 3, 2, kCompiled, -1, 1},
      {"save compiled", kSaveCompiledToo, kBarSaveCompiled, 2, 2, {}, -1, 1},
      {"save compiled", kSaveCompiledToo, kBarSaveCompiled, 1, 1, {}, 2, 0},
      {"save compiled", kSaveCompiledToo, kBarSaveCompiled, 0, 0, {}, -1, 0},
      // The breakpoint and file commands leave the state as it is.
      {"toggle", kMenuToggle, kBarToggle, 1, 1, {}, 2, 0},
      {"toggle", kMenuToggle, kBarToggle, 2, 2, {}, -1, 0},
      {"remove all", kMenuRemoveAll, kBarRemoveAll, 1, 1, {}, 2, 0},
      {"save", kMenuSave, kBarSave, 1, 1, {}, 2, 1},
      {"open", kMenuOpen, kBarOpen, 2, 2, {}, -1, 1},
      {"new", kMenuNew, kBarNew, 1, 1, {}, 2, 1},
      {"new", kMenuNew, kBarNew, 0, 0, {}, -1, 1},
      // Exit frees the context and closes.
      {"exit", kMenuExit, kBarExit, 3, -1, {}, -1, 0},
      {"exit", kMenuExit, kBarExit, 2, -1, {}, -1, 0},
      {"exit", kMenuExit, kBarExit, 1, -1, {}, -1, 0},
      {"exit", kMenuExit, kBarExit, 0, -1, {}, -1, 0},
  };
  for (bool by_bar : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.what) + " from " + std::to_string(r.from) + (by_bar ? " (toolbar)" : " (menu)"));
      qv::win::AnswerQueue answers;  // file dialogs cancelled
      CDebuggerDlg* w = InState(r.from);
      const size_t before = OutputLines(w).size();
      qv::mfc::ClearRecordedAfxMessageBoxes();
      qv::win::ClearRecordedFileDialogs();
      HWND h = w->m_hWnd;
      // Save compiled has no menu item: its second command id stands in.
      if (by_bar || r.menu == kSaveCompiledToo) Command(w, by_bar ? r.bar : r.menu);
      else EXPECT_TRUE(Choose(w, r.menu));
      EXPECT_EQ(qv::win::RecordedFileDialogs().size(), r.dialogs);
      EXPECT_TRUE(Boxes().empty());
      if (r.state < 0) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_TRUE(stepper::LiveWindows().empty());
        continue;
      }
      EXPECT_EQ(w->State(), r.state);
      const Lines all = OutputLines(w);
      EXPECT_EQ(Lines(all.begin() + static_cast<long>(std::min(before, all.size())), all.end()), r.output);
      if (r.state == 1) {
        EXPECT_EQ(w->CurrentLine(), r.line);
      }
      if (std::string(r.what) == "stop") {
        EXPECT_EQ(w->CurrentLine(), -1);
      }
      ::DestroyWindow(h);
      Pump();
    }
  }
}

TEST_F(StatesTest, GoStopsAtBreakpointsAndRunsToTheEndWithoutThem) {
  CDebuggerDlg* w = OpenLoop();
  for (int line : {4, 7, 10}) {
    CaretTo(w, line);
    Command(w, stepper::kMenuToggle);
  }
  EXPECT_EQ(w->Margin().Breakpoints(), (std::vector<int>{-1, 4, 7, 10}));
  // Stops on each breakpoint in the order the program reaches them.
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(w->State(), 1);
  EXPECT_EQ(w->CurrentLine(), 4);
  EXPECT_EQ(w->Editor().CaretLine(), 4);
  EXPECT_EQ(Text(::GetDlgItem(w->m_hWnd, stepper::kLineIndicatorId)), "Ln: 4");
  Command(w, stepper::kBarGo);
  EXPECT_EQ(w->CurrentLine(), 10);  // into the procedure
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(w->CurrentLine(), 7);
  EXPECT_EQ(OutputLines(w), (Lines{"Program compiled successfully", "i=2", "in helper2"}));
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(w->State(), 0);
  EXPECT_EQ(OutputLines(w).back(), "Program execution complete");
  // After Remove all breakpoints Go runs from the start to the end.
  Command(w, stepper::kMenuRemoveAll);
  EXPECT_TRUE(w->Margin().Breakpoints().empty());
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(w->State(), 0);
  EXPECT_EQ(OutputLines(w), Join(Join(Lines{"Program compiled successfully", "i=2", "in helper2", "done",
                                            "Program execution complete"},
                                      kCompiled),
                                 kRunRest));
}

TEST_F(StatesTest, StepOverAndStepIntoWalkTheLines) {
  CDebuggerDlg* w = OpenLoop();
  const std::vector<int> over = StepToTheEnd(w, stepper::kMenuStepOver);
  EXPECT_EQ(over, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(w->State(), 0);
  EXPECT_EQ(OutputLines(w).back(), "Program execution complete");
  // Step into enters the editor's procedure.
  CaretTo(w, 1);
  Command(w, stepper::kMenuCompile);
  const std::vector<int> into = StepToTheEnd(w, stepper::kMenuStepInto);
  EXPECT_EQ(into, (std::vector<int>{2, 3, 4, 5, 6, 10, 11, 7, 8}));
  EXPECT_EQ(OutputLines(w).back(), "Program execution complete");
}

TEST_F(StatesTest, StepIntoStepsOverTheSupportCodesProcedures) {
  CDebuggerDlg* w = Open(Write("app.bas",
                               "sub main()\n"
                               "  dim n as integer\n"
                               "  n = 3\n"
                               "  AppTwice n\n"
                               "  print n\n"
                               "end sub\n"));
  const std::vector<int> into = StepToTheEnd(w, stepper::kMenuStepInto);
  // The support code's lines lie beyond the editor's: never shown.
  EXPECT_EQ(into, (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(OutputLines(w), (Lines{"Program compiled successfully", "6", "Program execution complete"}));
}

TEST_F(StatesTest, RestartStopAndExit) {
  CDebuggerDlg* w = OpenLoop();
  Command(w, stepper::kMenuStepOver);
  Command(w, stepper::kMenuStepOver);
  EXPECT_EQ(w->CurrentLine(), 3);
  Command(w, stepper::kMenuRestart);
  EXPECT_EQ(w->State(), 1);
  EXPECT_EQ(w->CurrentLine(), 2);
  // Stop while stopped ends the program; while not stopped only clears the line.
  Command(w, stepper::kMenuStop);
  EXPECT_EQ(w->State(), 0);
  EXPECT_EQ(w->CurrentLine(), -1);
  EXPECT_EQ(OutputLines(w).back(), "Program terminated");
  const size_t lines = OutputLines(w).size();
  Command(w, stepper::kMenuStop);
  EXPECT_EQ(w->State(), 0);
  EXPECT_EQ(OutputLines(w).size(), lines);
  // Exit with a context frees it and closes the window.
  EXPECT_NE(w->Context(), nullptr);
  HWND h = w->m_hWnd;
  ::SendMessage(h, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(stepper::LiveWindows().empty());
  EXPECT_EQ(stepper::KeyboardHook(), nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StatesTest, CompileErrorsAndInterpreterErrors) {
  // A script that does not compile: the engine's message, then the line.
  CDebuggerDlg* w = Open("if then");
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(w->State(), 3);
  ASSERT_GE(OutputLines(w).size(), 2u);
  EXPECT_EQ(OutputLines(w).back(), "Failed to compile");
  ::DestroyWindow(w->m_hWnd);
  Pump();
  // A run-time error in Go: the box, the state stays.
  w = Open("dim a(2) as integer\na(5) = 1");
  Command(w, stepper::kMenuStepOver);
  ASSERT_EQ(w->State(), 1);
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(Boxes(), (Lines{"Interpreter error"}));
  EXPECT_EQ(w->State(), 1);
}

TEST_F(StatesTest, HostFilesMissingAreBoxesThatLeaveTheState) {
  const struct {
    const char* missing;
    const char* box;
  } rows[] = {{"qvwapi40.h", "Failed to add file qvwapi40.h"}, {"qvwapi40.app", "Failed to append QVADAPI functions"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.missing);
    qv::mfc::ClearRecordedAfxMessageBoxes();
    const std::string host = qvtest::NewTempDir("partial_host") + "/";
    for (const char* f : {"qvwapi40.h", "qvwapi40.app"})
      if (std::string(f) != r.missing) qvtest::WriteFile(host + f, qvtest::ReadFile(host_ + f));
    stepper::SetHostFolder(host);
    CDebuggerDlg* w = OpenLoop();
    Command(w, stepper::kMenuGo);
    EXPECT_EQ(Boxes(), (Lines{r.box}));
    EXPECT_EQ(w->State(), 3);
    ::DestroyWindow(w->m_hWnd);
    Pump();
  }
}

TEST_F(StatesTest, ExitAndCompileWhileAStepStillRunsAreRefused) {
  // The script's routine gives the window commands from inside the step.
  CDebuggerDlg* w = Open(Write("busy.bas",
                               "Declare Function DebuggerBusyCommand Lib \"libdebugger_busy.so\" (ByVal id As Long) As Long\n"
                               "sub main()\n"
                               "  print DebuggerBusyCommand(32790)\n"
                               "  print DebuggerBusyCommand(32795)\n"
                               "end sub\n"));
  HWND h = w->m_hWnd;
  Command(w, stepper::kMenuGo);
  EXPECT_EQ(Boxes(), (Lines{"Failed to free the context on exit", "Failed to free the context"}));
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(OutputLines(w), (Lines{"Program compiled successfully", "1", "1", "Program execution complete"}));
  // Once the step is over, Exit frees the context and closes.
  Command(w, stepper::kMenuExit);
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
}  // namespace debugger_test
