// Stepping over and into procedures, in appended texts and added files;
// after the end and after an error; the variables of the stopped
// procedure and of the module.
#include <cstdio>
#include <fstream>

#include "engine_fixture.h"
#include "support/test_env.h"

namespace {

using enatest::Engine;

const char* kScript =
    "Global Shared As Long\n"  // 1
    "Sub Main()\n"             // 2
    "x = 1\n"                  // 3
    "Helper x\n"               // 4
    "x = x + 1: Shared = x\n"  // 5
    "End Sub\n"                // 6
    "Sub Helper(v)\n"          // 7
    "v = v * 10\n"             // 8
    "End Sub\n";               // 9

// Steps until the engine answers line -1 and returns the stops, with that -1 as the last entry.
// The limit max ends the loop if a program never finishes.
std::vector<int32_t> Lines(Engine& e, bool into, int max = 20) {
  std::vector<int32_t> lines;
  for (int k = 0; k < max; ++k) {
    // Set anew on each round, so a step that failed to write its line would show up as 0 and not
    // as the previous stop.
    int32_t position = 99, line = 0;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // the vector.
    EXPECT_EQ(into ? enaDebugStepInto(e.ctx(), &position, &line) : enaDebugStep(e.ctx(), &position, &line), 0);
    lines.push_back(line);
    if (line == -1) break;
  }
  return lines;
}

TEST(StepTest, StepsOverAndIntoProceduresLineByLine) {
  Engine e;
  e.Append(kScript);
  ASSERT_EQ(e.Compile(), 0);
  EXPECT_EQ(Lines(e, false), (std::vector<int32_t>{3, 4, 5, 6, -1}));
  // After the end: -1 until the next compile.
  EXPECT_EQ(Lines(e, true), (std::vector<int32_t>{-1}));
  // Compiling again puts the program back at its start.
  ASSERT_EQ(e.Compile(), 0);
  EXPECT_EQ(Lines(e, true), (std::vector<int32_t>{3, 4, 8, 9, 5, 6, -1}));
}

TEST(StepTest, StopsShowTheVariablesOfTheStoppedProcedureThenTheModules) {
  Engine e;
  e.Append(kScript);
  ASSERT_EQ(e.Compile(), 0);
  int32_t position, line;
  EXPECT_EQ(e.Var("x"), "");  // before the run
  for (int k = 0; k < 3; ++k) ASSERT_EQ(enaDebugStepInto(e.ctx(), &position, &line), 0);
  EXPECT_EQ(line, 8);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(e.Var("V"), "1");  // the caller's x, by reference
  EXPECT_EQ(e.Var("x"), "");   // not visible in Helper
  ASSERT_EQ(enaDebugStepInto(e.ctx(), &position, &line), 0);
  EXPECT_EQ(e.Var("v"), "10");
  ASSERT_EQ(enaDebugStep(e.ctx(), &position, &line), 0);
  ASSERT_EQ(enaDebugStep(e.ctx(), &position, &line), 0);
  EXPECT_EQ(line, 6);
  EXPECT_EQ(e.Var("x"), "11");
  EXPECT_EQ(e.Var("shared"), "11");
  EXPECT_EQ(e.Var("nothing"), "");
  // Just large enough for "11" and its closing zero; with a size of 2, one digit is left and the
  // call still succeeds.
  char small[3];
  EXPECT_EQ(enaGetVarValueString(e.ctx(), "x", small, sizeof small), 0);
  EXPECT_STREQ(small, "11");
  EXPECT_EQ(enaGetVarValueString(e.ctx(), "x", small, 2), 0);
  EXPECT_STREQ(small, "1");  // cut within the size
  EXPECT_EQ(enaDebugGo(e.ctx()), 0);
  EXPECT_EQ(e.Var("shared"), "11");  // module variables outlive the run
}

TEST(StepTest, LinesOfAddedFilesFollowTheScriptsLines) {
  std::string dir = qvtest::NewTempDir("enable-steps");
  std::string path = dir + "/helpers.bas";
  {
    // The inner block closes the stream, so the text is on disk before enaAddFile reads it.
    std::ofstream out(path, std::ios::binary);
    out << "Sub FromFile()\r\ny = 2\r\nEnd Sub\r\n";
  }
  Engine e;
  // Added before the script's text, the file becomes unit 0 and the script unit 1.
  ASSERT_EQ(enaAddFile(e.ctx(), path.c_str()), 0);
  e.Append("Sub Main()\n");
  e.Append("FromFile\n");
  e.Append("End Sub");  // no final line end: still 3 lines
  ASSERT_EQ(e.Compile(), 0);
  std::vector<std::pair<int32_t, int32_t>> stops;
  for (int k = 0; k < 10; ++k) {
    int32_t position = 0, line = 0;
    ASSERT_EQ(enaDebugStepInto(e.ctx(), &position, &line), 0);
    if (line == -1) break;
    stops.push_back({position, line});
  }
  // The script is unit 1 (lines 1 to 3); the file's line k is 3 + 1 + k.
  EXPECT_EQ(stops, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {0, 6}, {0, 7}, {1, 3}}));
}

TEST(StepTest, ErrorsInAddedFilesNameTheFileAndItsLine) {
  std::string dir = qvtest::NewTempDir("enable-file-errors");
  std::string good = dir + "/good.bas", bad = dir + "/bad.bas";
  {
    std::ofstream(good, std::ios::binary) << "Sub Divide()\r\n\r\nx = 1 / 0\r\nEnd Sub\r\n";
    std::ofstream(bad, std::ios::binary) << "Sub Broken()\nIf Then\nEnd Sub\n";
  }
  Engine e;
  e.Append("Sub Main()\nDivide\nEnd Sub\n");
  ASSERT_EQ(enaAddFile(e.ctx(), good.c_str()), 0);
  ASSERT_EQ(e.Compile(), 0);
  EXPECT_NE(e.Execute(), 0);
  EXPECT_EQ(e.Text(), "[run 7] good.bas(3): Division by zero");  // 3 script lines + 1 + 3
  ASSERT_EQ(enaAddFile(e.ctx(), bad.c_str()), 0);
  EXPECT_NE(e.Compile(), 0);
  EXPECT_EQ(e.Text(), "[compile 6] bad.bas(2): expected a value but found \"Then\"");
  EXPECT_NE(enaAddFile(e.ctx(), (dir + "/missing.bas").c_str()), 0);
  EXPECT_EQ(e.Text(), "[file 0] " + dir + "/missing.bas: the file cannot be read");
}

TEST(StepTest, AnErrorEndsTheRunAndTheStepsAnswerMinusOne) {
  Engine e;
  e.Append("Sub Main()\nx = 1\nx = x / 0\nx = 2\nEnd Sub\n");
  ASSERT_EQ(e.Compile(), 0);
  int32_t position, line;
  ASSERT_EQ(enaDebugStep(e.ctx(), &position, &line), 0);
  ASSERT_EQ(enaDebugStep(e.ctx(), &position, &line), 0);
  EXPECT_EQ(line, 3);
  EXPECT_NE(enaDebugStep(e.ctx(), &position, &line), 0);
  EXPECT_EQ(line, -1);
  EXPECT_EQ(e.Text(), "[run 3] script(3): Division by zero");
  EXPECT_EQ(enaDebugStepInto(e.ctx(), &position, &line), 0);
  EXPECT_EQ(line, -1);
  EXPECT_EQ(e.Execute(), 1);  // the context stays usable
  EXPECT_EQ(e.Text(), "[run 3] script(3): Division by zero");
}

TEST(StepTest, StepsNeedACompiledProgram) {
  Engine e;
  int32_t position, line;
  EXPECT_NE(enaDebugStep(e.ctx(), &position, &line), 0);
  EXPECT_NE(enaDebugGo(e.ctx()), 0);
  e.Append("Sub Main()\nEnd Sub\n");
  ASSERT_EQ(e.Compile(), 0);
  EXPECT_NE(enaDebugStep(e.ctx(), nullptr, &line), 0);
  EXPECT_EQ(enaDebugStep(e.ctx(), &position, &line), 0);
  EXPECT_EQ(line, 2);  // End Sub is a line to stop at
}

TEST(GlobalsTest, ModuleVariablesLastUntilTheNextCompile) {
  Engine e;
  e.Append("Global Name As String\nDim Count As Integer\nSub Main()\nCount = Count + 1\nPrint Name; Count\nEnd Sub\n");
  ASSERT_EQ(e.Compile(), 0);
  EXPECT_EQ(enaSetGlobalStringVar(e.ctx(), "NAME", "abc"), 0);
  EXPECT_EQ(enaSetGlobalStringVar(e.ctx(), "count", "7"), 0);
  // A text that is no number is refused and leaves the 7 in place, so the two runs print 8 and 9.
  EXPECT_NE(enaSetGlobalStringVar(e.ctx(), "count", "seven"), 0);
  EXPECT_NE(enaSetGlobalStringVar(e.ctx(), "unknown", "x"), 0);
  EXPECT_NE(enaSetGlobalStringVar(e.ctx(), nullptr, "x"), 0);
  ASSERT_EQ(e.Execute(), 0);
  ASSERT_EQ(e.Execute(), 0);
  EXPECT_EQ(e.Text(), "abc8\nabc9");
  // Compiling resets both variables: Name prints as nothing and Count goes from 0 to 1.
  ASSERT_EQ(e.Compile(), 0);
  ASSERT_EQ(e.Execute(), 0);
  EXPECT_EQ(e.Text(), "1");
}

}  // namespace
