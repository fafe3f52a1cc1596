// The file commands through scripted file dialogs: Save (and a failed save
// that leaves the user's file), Open, New saving first, Save compiled, and
// the compiled file loaded and run by the engine alike.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "debugger_fixture.h"

namespace debugger_test {
namespace {

using stepper::CDebuggerDlg;
using Lines = std::vector<std::string>;

// Each test queues the path a file dialog is to return, sends the command, then checks the
// recorded dialog call, the files on disk and the window's state. The path has to be queued first
// because the dialog is answered while the command runs. Recorded dialogs are not cleared between
// commands here, so counts and index 0 refer to the whole test. The last test also hands the saved
// program to the engine through its exported functions and compares the lines printed there with
// those of the debugger's own run.
class FilesTest : public DebuggerTest {
 protected:
  // Dot names are dropped except those starting with ".stepper", so such a leftover shows up in
  // the comparisons. A folder that cannot be opened gives an empty list.
  std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' || std::string(e->d_name).rfind(".stepper", 0) == 0) names.push_back(e->d_name);
      closedir(d);
    }
    // readdir promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FilesTest, SaveWritesTheEditorsTextAndKeepsTheScript) {
  const std::string script = Write("loop.bas", kLoopScript);
  CDebuggerDlg* w = Open(script, "/nowhere");
  const std::string target = dir_ + "/copy.bas";
  qv::win::AnswerQueue answers;
  answers.PushFile({target});
  Command(w, stepper::kMenuSave);
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 1u);
  const qv::win::FileDialogCall& call = qv::win::RecordedFileDialogs()[0];
  EXPECT_TRUE(call.save);
  // The script's own folder wins over the "/nowhere" passed to Open.
  EXPECT_EQ(call.initial_dir, dir_ + "/");
  EXPECT_EQ(call.initial_file, "loop.bas");
  EXPECT_EQ(call.default_ext, "bas");
  ASSERT_EQ(call.filters.size(), 1u);
  EXPECT_EQ(call.filters[0], (std::pair<std::string, std::string>{"Basic script (*.bas) ", "*.bas"}));
  EXPECT_TRUE(call.flags & OFN_OVERWRITEPROMPT);
  // Compared with the editor's text and not with kLoopScript, whose bare LF ends the editor holds
  // as CR LF.
  EXPECT_EQ(qvtest::ReadFile(target), w->Editor().Text());
  EXPECT_EQ(w->Script(), script);  // and the caption stays
  EXPECT_EQ(Text(w->m_hWnd), "Quovalen Debugger - " + script);
  EXPECT_EQ(w->LastFolder(), dir_ + "/");
  EXPECT_TRUE(Boxes().empty());
  // Saved over an existing file: replaced whole, nothing left beside it.
  w->Editor().SetText("sub main()\r\nend sub\r\n");
  answers.PushFile({target});
  Command(w, stepper::kBarSave);
  // The new text is shorter than the loop script, so a tail of the old contents would be seen
  // here.
  EXPECT_EQ(qvtest::ReadFile(target), "sub main()\r\nend sub\r\n");
  EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{"copy.bas", "loop.bas"}));
}

TEST_F(FilesTest, AFailedSaveShowsItsBoxAndLeavesTheUsersFile) {
  CDebuggerDlg* w = OpenLoop();
  const std::string kept = Write("kept.bas", "old text");
  const struct {
    std::string target;
  } rows[] = {
      {dir_ + "/missing/folder.bas"},  // no such folder
      {dir_ + "/taken.bas"},           // a folder of that name
  };
  // Without this folder the second target would be a free name and the save would succeed.
  ASSERT_EQ(mkdir((dir_ + "/taken.bas").c_str(), 0755), 0);
  // The file inside shows that the folder was not emptied or removed to make room.
  qvtest::WriteFile(dir_ + "/taken.bas/inside", "x");
  for (const auto& r : rows) {
    SCOPED_TRACE(r.target);
    // Boxes accumulate, and each row expects exactly one.
    qv::mfc::ClearRecordedAfxMessageBoxes();
    qv::win::AnswerQueue answers;
    answers.PushFile({r.target});
    Command(w, stepper::kMenuSave);
    EXPECT_EQ(Boxes(), (Lines{"Failed to create file"}));
  }
  EXPECT_EQ(qvtest::ReadFile(kept), "old text");
  EXPECT_EQ(qvtest::ReadFile(dir_ + "/taken.bas/inside"), "x");
  // No temporary file is left behind.
  EXPECT_EQ(FolderNames(dir_), (std::vector<std::string>{"kept.bas", "loop.bas", "taken.bas"}));
}

TEST_F(FilesTest, OpenLoadsTheChosenScript) {
  const std::string other = Write("other.bas", "sub main()\nprint \"other\"\nend sub\n");
  CDebuggerDlg* w = Open("print 1", dir_ + "/start/");
  qv::win::AnswerQueue answers;
  answers.PushFile({other});
  Command(w, stepper::kMenuOpen);
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 1u);
  EXPECT_FALSE(qv::win::RecordedFileDialogs()[0].save);
  // "print 1" is not a file name, so the dialog starts in the folder given to Open.
  EXPECT_EQ(qv::win::RecordedFileDialogs()[0].initial_dir, dir_ + "/start/");  // the last folder
  EXPECT_EQ(w->Editor().Text(), "sub main()\r\nprint \"other\"\r\nend sub\r\n");
  EXPECT_EQ(Text(w->m_hWnd), "Quovalen Debugger - " + other);
  EXPECT_EQ(w->Script(), other);
  EXPECT_EQ(w->LastFolder(), dir_ + "/");
  // Opening does not change the state.
  EXPECT_EQ(w->State(), 3);
  Command(w, stepper::kMenuGo);
  // Go from state 3 compiles first, hence the line before the script's output.
  EXPECT_EQ(OutputLines(w), (Lines{"Program compiled successfully", "other", "Program execution complete"}));
}

TEST_F(FilesTest, NewSavesFirstWhenTheEditorIsNotEmpty) {
  CDebuggerDlg* w = OpenLoop();
  const std::string target = dir_ + "/before_new.bas";
  qv::win::AnswerQueue answers(true);
  answers.PushFile({target});
  Command(w, stepper::kMenuNew);
  EXPECT_EQ(qvtest::ReadFile(target), stepper::EditorTextFromFile(kLoopScript));
  EXPECT_EQ(w->Editor().Text(), "");
  EXPECT_EQ(w->Script(), "script.bas");
  EXPECT_EQ(Text(w->m_hWnd), "Quovalen Debugger - script.bas");
  EXPECT_EQ(::GetFocus(), w->Editor().m_hWnd);
  // An empty editor asks nothing.
  Command(w, stepper::kBarNew);
  // Still the one dialog from the first New.
  EXPECT_EQ(qv::win::RecordedFileDialogs().size(), 1u);
  EXPECT_EQ(answers.Misses(), 0);
}

// The engine's entries for running a compiled file.
struct Engine {
  HMODULE module = LoadLibrary("ENABLE32.DLL");
  template <typename F>
  F Get(const char* name) {
    // The cast is unchecked, so callers take F from the header's declaration with decltype.
    return reinterpret_cast<F>(GetProcAddress(module, name));
  }
  ~Engine() { FreeLibrary(module); }
};

// Set only while the engine runs the program, as it points at a test's local vector; when null,
// Printed drops the text.
std::vector<std::string>* g_printed = nullptr;
int32_t Printed(void*, int32_t, intptr_t, intptr_t text) {
  // The text arrives as an integer holding a string pointer; push_back copies the characters.
  if (g_printed) g_printed->push_back(reinterpret_cast<const char*>(text));
  return 0;
}

TEST_F(FilesTest, SaveCompiledWritesAProgramTheEngineRunsAlike) {
  CDebuggerDlg* w = OpenLoop();
  const std::string target = dir_ + "/loop.obj";
  qv::win::AnswerQueue answers;
  answers.PushFile({target});
  Command(w, stepper::kBarSaveCompiled);
  ASSERT_EQ(qv::win::RecordedFileDialogs().size(), 1u);
  const qv::win::FileDialogCall& call = qv::win::RecordedFileDialogs()[0];
  EXPECT_TRUE(call.save);
  // The proposed name loses its ".bas"; the extension is left to default_ext.
  EXPECT_EQ(call.initial_file, "loop");
  EXPECT_EQ(call.initial_dir, dir_ + "/");
  EXPECT_EQ(call.default_ext, "obj");
  ASSERT_EQ(call.filters.size(), 1u);
  EXPECT_EQ(call.filters[0], (std::pair<std::string, std::string>{"Basic Compiled Script (*.obj) ", "*.obj"}));
  // A new window is compiled before the dialog is asked, so both lines appear.
  EXPECT_EQ(OutputLines(w), (Lines{"Program compiled successfully", "Program compiled and saved successfully"}));
  EXPECT_EQ(w->State(), 2);
  // The engine loads and runs it as the debugger ran the source.
  Engine engine;
  ASSERT_NE(engine.module, nullptr);
  void* context = nullptr;
  ASSERT_EQ(engine.Get<decltype(&enaCreateContext)>("enaCreateContext")("test", nullptr, 0, &context), 0);
  std::vector<std::string> printed;
  g_printed = &printed;
  engine.Get<decltype(&enaRegisterCallback)>("enaRegisterCallback")(context, &Printed);
  EXPECT_EQ(engine.Get<decltype(&enaLoadCompiledCode)>("enaLoadCompiledCode")(context, target.c_str()), 0);
  EXPECT_EQ(engine.Get<decltype(&enaExecute)>("enaExecute")(context), 0);
  g_printed = nullptr;
  // i starts at 1 and is raised once, so both the print and the helper show 2.
  EXPECT_EQ(printed, (Lines{"i=2", "in helper2", "done"}));
  EXPECT_EQ(engine.Get<decltype(&enaFreeContext)>("enaFreeContext")(context), 0);
  Command(w, stepper::kMenuGo);
  const Lines after_go = OutputLines(w);
  // Guards the begin() + 2 below, which skips the compile and save lines.
  ASSERT_GE(after_go.size(), 2u);
  EXPECT_EQ(Lines(after_go.begin() + 2, after_go.end()), (Lines{"i=2", "in helper2", "done", "Program execution complete"}));
  // A save that fails: its line, and the state goes back to not compiled.
  Command(w, stepper::kMenuCompile);
  // Go left state 0, where Save compiled asks nothing; the compile above brings the dialog back.
  answers.PushFile({dir_ + "/missing/loop.obj"});
  Command(w, stepper::kSaveCompiledToo);
  EXPECT_EQ(OutputLines(w).back(), "Failed to save compiled file");
  EXPECT_EQ(w->State(), 3);
  // The last folder follows the chosen path even though the save failed.
  EXPECT_EQ(w->LastFolder(), dir_ + "/missing/");
}

}  // namespace
}  // namespace debugger_test
