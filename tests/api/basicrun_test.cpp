// QVWBasicRun: files or statements, the engine missing, compile and
// run-time errors, the message boxes, and the declaration table agreeing
// with the export list and the written header.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "script_fixture.h"
#include "win/module.h"
#include "win/window.h"

namespace cmdlib_test {
namespace {

using BasicRunTest = ScriptTest;

// Runs BASIC text or a file through the library and reads the outcome from the status, the error
// record, the recorded message boxes and the graphics drawn. Two rules, what counts as a file and
// what the host's folder is, are plain functions and are tested without a fixture. The last test
// reads the declaration table, the export list and the header beside the program as sets of names,
// compares them, and then has the engine compile the header. Tests that replace the engine loader
// or write a script file undo that themselves.
TEST(ScriptRunRules, FileOrStatements) {
  // Only the last four characters decide, in any case: ".bas" alone is a file, while "x.bass" ends
  // in "bass" and is taken as statements.
  const std::pair<const char*, bool> cases[] = {
      {"C:\\SCRIPTS\\DRAW.BAS", true}, {"a.bas", true}, {".bas", true}, {"x.Bas", true},
      {"bas", false},                  {"", false},     {"Print 1", false}, {"x.bass", false},
      {"a.ba", false},
  };
  for (const auto& [text, file] : cases) EXPECT_EQ(cmdlib::ScriptIsFile(text), file) << text;
}

TEST(ScriptRunRules, HostFolderKeepsTheLastSeparator) {
  // Both slashes count and the later one wins, so "/a/b\c" is cut after the backslash. A path with
  // neither comes back whole.
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/qv/bin/qvhost", "/opt/qv/bin/"},
      {"C:\\Quovalen\\qvhost.exe", "C:\\Quovalen\\"},
      {"/a\\b/c", "/a\\b/"},
      {"/a/b\\c", "/a/b\\"},
      {"qvhost", "qvhost"},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(cmdlib::HostFolder(path), folder) << path;
}

TEST_F(BasicRunTest, AStatementRunsOnceAsMainAndDraws) {
  ASSERT_EQ(Run("If QVWLineSingle(0, 0, 0, 10, 0, 0) <> 0 Then MsgBox \"drawn\""), 0);
  EXPECT_EQ(Children().size(), 1u);
  // Stops the test if there is no box, since the next line reads the first one.
  ASSERT_EQ(qv::win::RecordedMessageBoxes().size(), 1u);
  const qv::win::MessageBoxCall box = qv::win::RecordedMessageBoxes()[0];
  EXPECT_EQ(box.text, "drawn");
  // The test program has no string 1001: the library's name.
  EXPECT_EQ(box.caption, "Quovalen");
  EXPECT_EQ(box.caption, cmdlib::ApplicationName());
  EXPECT_EQ(box.owner, GetFocus());
  EXPECT_EQ(box.type, MB_OK);
}

TEST_F(BasicRunTest, AFileOfAnyCaseRuns) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qvw_basicrun_test.BAS";
  {
    // The inner block closes the stream, so the text is on disk before the engine opens the file.
    std::ofstream out(file);
    out << "Sub Main()\n  Dim g As Long\n  g = QVWLineRectangle(0, 0, 0, 4, 3, 0)\n  MsgBox CStr(QVWGraphicCount(g))\nEnd Sub\n";
  }
  EXPECT_EQ(Run(file.string()), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"0"});
  EXPECT_EQ(Children().size(), 1u);
  // With the file gone, the same path still ends in .BAS and is still treated as a file.
  std::filesystem::remove(file);
  // A missing file is the engine's message and a failed run.
  EXPECT_EQ(Run(file.string()), E_FAIL);
  ExpectGlobal(1, 5);
  EXPECT_EQ(Boxes().size(), 1u);
}

// A loader that reports failure, whatever is installed.
int NoEngine() { return 0; }

TEST_F(BasicRunTest, AMissingEngineFailsBeforeAnyCallback) {
  const cmdlib::ScriptEngineLoader saved = cmdlib::SetScriptEngineLoader(&NoEngine);
  EXPECT_EQ(Run("MsgBox \"never\""), E_FAIL);
  // Restored before the checks, so later tests get the real loader whatever these find.
  cmdlib::SetScriptEngineLoader(saved);
  ExpectGlobal(1, 5);
  // No box and no graphic: none of the script's text was run.
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Children().empty());
}

TEST_F(BasicRunTest, ACompileErrorFreesTheContextAndTheNextRunWorks) {
  EXPECT_EQ(Run("If Then"), E_FAIL);
  ExpectGlobal(1, 5);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("script("), std::string::npos) << boxes[0];
  // Each later run starts with a context of its own.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Run("x = "), E_FAIL);
  // Throws away the boxes of the ten failed runs, so the next check sees only "again".
  Boxes();
  EXPECT_EQ(Run("MsgBox \"again\""), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"again"});
  // A run that succeeds leaves 0 here even though the runs before it failed.
  EXPECT_EQ(cmdlib::GlobalError().result, 0);
}

TEST_F(BasicRunTest, ARunTimeErrorIsOneBoxAndTheRecord) {
  // Index 5 lies beyond the upper bound of 2. The line is drawn before that statement, and the
  // message after it must not appear.
  EXPECT_EQ(Run("Dim a(2)\nQVWLineSingle 0, 0, 0, 1, 1, 0\na(5) = 1\nMsgBox \"not reached\""), E_FAIL);
  ExpectGlobal(1, 5);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Subscript out of range"), std::string::npos) << boxes[0];
  // What ran before the error stays drawn.
  EXPECT_EQ(Children().size(), 1u);
}

TEST_F(BasicRunTest, TheSupportCodeIsThere) {
  // A failed function does not stop the script: QVWGraphicAt 0, 0 sets the error, and the script
  // itself then asks for its text.
  EXPECT_EQ(Run("MsgBox CStr(QVW_ZOOM_EXTENTS) & \" \" & CStr(QVWFailed())\n"
                "QVWGraphicAt 0, 0\n"
                "MsgBox QVWErrorText()"),
            0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"38057 False", "Argument(s) are invalid."}));
}

// --- The declaration table ------------------------------------------------------

// The names of the table's rows, and the library of each.
std::set<std::string> TableNames(std::istream& in, size_t* rows, std::map<std::string, std::string>* libraries) {
  std::set<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    ++*rows;
    std::stringstream fields(line);
    std::string library, kind, name;
    std::getline(fields, library, '|');
    std::getline(fields, kind, '|');
    std::getline(fields, name, '|');
    name.erase(0, name.find_first_not_of(' '));
    // For a blank field the search finds nothing, and npos + 1 wraps to 0, so the erase leaves an
    // empty string and does not throw.
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
    library.erase(0, library.find_first_not_of(' '));
    library.erase(library.find_last_not_of(' ') + 1);
    (*libraries)[name] = library;
  }
  return names;
}

// A null module means the running program, so the header is looked for beside the test program,
// not in the source folder.
std::string ProgramFolder() {
  char path[4096] = "";
  GetModuleFileName(nullptr, path, sizeof path);
  return cmdlib::HostFolder(path);
}

TEST_F(BasicRunTest, TableExportsAndHeaderAgree) {
  std::ifstream table(QV_API_SOURCE_DIR "/qvwapi40.decl");
  ASSERT_TRUE(table.good());
  size_t rows = 0;
  std::map<std::string, std::string> libraries;
  const std::set<std::string> declared = TableNames(table, &rows, &libraries);
  // The command library's rows are its exports; other libraries' rows (the
  // debugger's) are checked by their own tests.
  std::set<std::string> of_cmdlib;
  for (const std::string& name : declared)
    if (libraries[name] == "CMDLIB40.DLL") of_cmdlib.insert(name);

  std::ifstream exports(QV_API_SOURCE_DIR "/cmdlib.exports");
  std::set<std::string> exported;
  for (std::string name; std::getline(exports, name);)
    if (name.rfind("QVW", 0) == 0) exported.insert(name);
  // Equality catches both a declared function that is not exported and an exported one that is not
  // declared.
  EXPECT_EQ(of_cmdlib, exported);

  std::ifstream header(ProgramFolder() + "qvwapi40.h");
  ASSERT_TRUE(header.good());
  std::set<std::string> in_header;
  size_t declares = 0;
  for (std::string line; std::getline(header, line);) {
    if (line.rfind("Declare ", 0) != 0) continue;
    // Counted apart from the set, which would hide a function declared twice.
    ++declares;
    std::stringstream words(line);
    std::string d, kind, name;
    words >> d >> kind >> name;
    in_header.insert(name);
    // A name missing from the table gets an empty library here, so the search for its Lib text
    // fails and prints the line.
    EXPECT_NE(line.find("Lib \"" + libraries[name] + "\""), std::string::npos) << line;
  }
  EXPECT_EQ(declares, rows);
  EXPECT_EQ(in_header, declared);
  // The header (and the support code) compile in the engine: an empty run.
  EXPECT_EQ(Run(""), 0);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace cmdlib_test
