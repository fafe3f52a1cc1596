// Compiled programs saved and loaded: they run and step as the source
// does; damaged files are refused whole.  And procedures called by name.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine_fixture.h"
#include "ole/bstr.h"
#include "ole/variant.h"
#include "program.h"
#include "support/test_env.h"

namespace {

using enatest::Engine;

// Round trips a small BASIC program through the save and load calls, feeds the loader damaged
// copies of the saved file, and calls script functions by name with VARIANT arguments. One Engine
// compiles and saves, and a second one loads the file and has to behave the same when run and when
// stepped. Engine::Text hands over the collected messages and empties the log, so each comparison
// sees only what was reported since the call before it. A program must be compiled or loaded
// before it can be saved, run or called.
const char* kProgram =
    "Global Greeting As String\n"
    "Dim Table(3) As Long\n"
    "Sub Main()\n"
    "For i = 1 To 3\n"
    "Table(i) = Square(i)\n"
    "Next\n"
    "Print Greeting; Table(3); \" \"; Half(5)\n"
    "End Sub\n"
    "Function Square(n As Variant) As Long\n"
    "Square = n * n\n"
    "End Function\n"
    "Function Half(ByVal n As Double) As Double\n"
    "Half = n / 2\n"
    "End Function\n";

// A file that cannot be opened reads as an empty string, so a failed read shows up only in the
// comparison that follows.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole file. The stream is flushed and closed when the function returns, so a load
// right after it sees every byte.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Steps from the start of the program to its end and returns the line of each stop. A negative
// line marks the end and is kept as the last entry; the bound of 50 ends the loop if that mark
// never comes.
std::vector<int32_t> StepLines(void* ctx) {
  std::vector<int32_t> lines;
  for (int k = 0; k < 50; ++k) {
    int32_t position, line;
    EXPECT_EQ(enaDebugStepInto(ctx, &position, &line), 0);
    lines.push_back(line);
    if (line < 0) break;
  }
  return lines;
}

TEST(CompiledTest, ASavedProgramLoadsRunsAndStepsAsItsSource) {
  std::string dir = qvtest::NewTempDir("enable-compiled");
  std::string path = dir + "/program.obj";
  Engine source;
  source.Append(kProgram);
  ASSERT_EQ(source.Compile(), 0);
  // Something must already stand at the path, so that the save is seen to replace it.
  WriteFile(path, "the old file");
  ASSERT_EQ(enaSaveCompiledCode(source.ctx(), path.c_str()), 0);
  EXPECT_NE(ReadFile(path), "the old file");
  ASSERT_EQ(enaSetGlobalStringVar(source.ctx(), "greeting", "hi"), 0);
  ASSERT_EQ(source.Execute(), 0);
  std::string ran = source.Text();
  std::vector<int32_t> lines = StepLines(source.ctx());
  // The log was emptied above, so this text comes from the stepping alone: it runs the program
  // again, with Greeting still set.
  EXPECT_EQ(source.Text(), ran);

  Engine loaded;
  ASSERT_EQ(enaLoadCompiledCode(loaded.ctx(), path.c_str()), 0);
  ASSERT_EQ(enaSetGlobalStringVar(loaded.ctx(), "GREETING", "hi"), 0);
  ASSERT_EQ(loaded.Execute(), 0);
  EXPECT_EQ(loaded.Text(), ran);
  EXPECT_EQ(ran, "hi9 2.5");
  EXPECT_EQ(StepLines(loaded.ctx()), lines);
  EXPECT_EQ(loaded.Text(), ran);
  // The 18 entries include the negative end mark, which shows that stepping ended by itself and
  // not at the bound of 50.
  EXPECT_EQ(lines.size(), 18u);
  EXPECT_EQ(loaded.Var("table(3)"), "9");
}

TEST(CompiledTest, AFailedSaveLeavesTheOldFile) {
  std::string dir = qvtest::NewTempDir("enable-compiled-fail");
  Engine e;
  e.Append(kProgram);
  ASSERT_EQ(e.Compile(), 0);
  EXPECT_NE(enaSaveCompiledCode(e.ctx(), (dir + "/no-such-folder/x.obj").c_str()), 0);
  // A folder in the way: the rename fails and no temporary file stays.
  std::string blocked = dir + "/blocked.obj";
  ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
  WriteFile(blocked + "/inside", "kept");
  EXPECT_NE(enaSaveCompiledCode(e.ctx(), blocked.c_str()), 0);
  EXPECT_EQ(ReadFile(blocked + "/inside"), "kept");
  // Only the top level is counted: blocked.obj is the one entry allowed, and a leftover temporary
  // file beside it would make two.
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  Engine empty;
  EXPECT_NE(enaSaveCompiledCode(empty.ctx(), (dir + "/y.obj").c_str()), 0);  // nothing compiled
}

TEST(CompiledTest, DamagedFilesAreRefusedWhole) {
  std::string dir = qvtest::NewTempDir("enable-compiled-bad");
  std::string good = dir + "/good.obj", bad = dir + "/bad.obj";
  Engine e;
  e.Append(kProgram);
  ASSERT_EQ(e.Compile(), 0);
  ASSERT_EQ(enaSaveCompiledCode(e.ctx(), good.c_str()), 0);
  std::string bytes = ReadFile(good);
  Engine l;
  EXPECT_NE(enaLoadCompiledCode(l.ctx(), (dir + "/missing.obj").c_str()), 0);
  EXPECT_EQ(l.Text(), "[file 0] " + dir + "/missing.obj: the file cannot be read");
  // Every cut of the file.
  for (size_t n = 0; n < bytes.size(); n += 7) {
    WriteFile(bad, bytes.substr(0, n));
    EXPECT_NE(enaLoadCompiledCode(l.ctx(), bad.c_str()), 0) << n;
    EXPECT_NE(l.Execute(), 0);
  }
  // Drops the messages of all the cuts, so that the next comparison sees a single one.
  l.Text();
  WriteFile(bad, bytes + "x");
  EXPECT_NE(enaLoadCompiledCode(l.ctx(), bad.c_str()), 0);
  EXPECT_EQ(l.Text(), "[compile 0] bad.obj(0): bytes follow the program");
  // The last instruction (a return) becomes a plain jump to itself: a loop
  // that would not count against the budget.  The instruction count stands
  // just before the instructions (the first a statement), at the end of
  // the file.
  std::string loop = bytes;
  int32_t count = 0;
  // Instructions are 16 bytes each with the operation in the first four. If n of them end the
  // file, their count stands 16 * n + 4 bytes before the end: for 30 instructions that is 484
  // bytes. The first n that matches its stored count and is followed by a statement is taken.
  for (int32_t n = 1; n * 16 + 4 <= static_cast<int32_t>(loop.size()); ++n) {
    int32_t stored, first_op;
    std::memcpy(&stored, &loop[loop.size() - 16 * n - 4], 4);
    std::memcpy(&first_op, &loop[loop.size() - 16 * n], 4);
    if (stored == n && first_op == qv::enable::OP_STMT) {
      count = n;
      break;
    }
  }
  ASSERT_GT(count, 0);
  // Instruction indexes start at 0, so count - 1 is the last one, the jump itself. Only its first
  // eight bytes are overwritten.
  const int32_t jump[2] = {qv::enable::OP_JMP, count - 1};
  std::memcpy(&loop[loop.size() - 16], jump, sizeof jump);
  WriteFile(bad, loop);
  EXPECT_NE(enaLoadCompiledCode(l.ctx(), bad.c_str()), 0);
  std::string why = l.Text();
  EXPECT_NE(why.find("the program is unsound"), std::string::npos) << why;
  // Every single byte changed: refused or sound, never a crash.
  for (size_t k = 8; k < bytes.size(); ++k) {
    std::string damaged = bytes;
    damaged[k] = static_cast<char>(damaged[k] ^ 0x5A);
    WriteFile(bad, damaged);
    if (enaLoadCompiledCode(l.ctx(), bad.c_str()) == 0) enaExecute(l.ctx());
  }
  l.Text();
}

// --- calls by name ------------------------------------------------------------

TEST(CallFunctionTest, ResultsComeBackAsAutomationValues) {
  Engine e;
  e.Append(
      "Global Base As Long\n"
      "Function I() As Integer\nI = 7\nEnd Function\n"
      "Function L(a As Long, b As String) As Long\nL = Base + a * 10 + Len(b)\nEnd Function\n"
      "Function S() As Single\nS = 0.5\nEnd Function\n"
      "Function D(x As Double) As Double\nD = x * 2\nEnd Function\n"
      "Function B() As Boolean\nB = True\nEnd Function\n"
      "Function T(a, b) As String\nT = a & \"-\" & b\nEnd Function\n"
      "Function V()\nV = \"variant\"\nEnd Function\n"
      "Sub Nothing()\nEnd Sub\n"
      "Function Fails()\nFails = 1 / 0\nEnd Function\n");
  ASSERT_EQ(e.Compile(), 0);
  ASSERT_EQ(enaSetGlobalStringVar(e.ctx(), "base", "1000"), 0);
  // The vector copies the VARIANT structures but not the strings they point to, so the caller
  // still owns those.
  auto call = [&](const char* name, std::vector<VARIANT> args, VARIANT* out) {
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    return enaCallFunction(e.ctx(), name, &params, out);
  };
  VARIANT r;
  ASSERT_EQ(call("i", {}, &r), 0);
  EXPECT_EQ(r.vt, VT_I2);
  EXPECT_EQ(r.iVal, 7);
  VARIANT a, b;
  a.vt = VT_BSTR;
  a.bstrVal = qv::ole::AnsiBstr("abc");
  b.vt = VT_I4;
  b.lVal = 4;
  // Arguments are passed in reverse: "abc" is the second parameter and 4 the first, giving 1000 +
  // 4 * 10 + 3 = 1043.
  ASSERT_EQ(call("L", {a, b}, &r), 0);  // last argument first
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 1043);
  ASSERT_EQ(call("S", {}, &r), 0);
  // A Single result comes back widened to a double.
  EXPECT_EQ(r.vt, VT_R8);
  EXPECT_EQ(r.dblVal, 0.5);
  VARIANT x;
  x.vt = VT_R4;
  x.fltVal = 1.25f;
  ASSERT_EQ(call("D", {x}, &r), 0);
  EXPECT_EQ(r.vt, VT_R8);
  EXPECT_EQ(r.dblVal, 2.5);
  ASSERT_EQ(call("B", {}, &r), 0);
  EXPECT_EQ(r.vt, VT_BOOL);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  ASSERT_EQ(call("T", {b, a}, &r), 0);
  EXPECT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(qv::ole::AnsiFromBstr(r.bstrVal), "abc-4");
  // Five bytes for five characters: the string holds one byte per character, where UTF-16 would
  // need ten.
  EXPECT_EQ(SysStringByteLen(r.bstrVal), 5u);
  VariantClear(&r);
  ASSERT_EQ(call("v", {}, &r), 0);
  EXPECT_EQ(qv::ole::AnsiFromBstr(r.bstrVal), "variant");
  VariantClear(&r);
  ASSERT_EQ(call("Nothing", {}, &r), 0);
  EXPECT_EQ(r.vt, VT_EMPTY);
  EXPECT_NE(call("Unknown", {}, &r), 0);
  EXPECT_NE(call("L", {a}, &r), 0);  // wrong count
  // Neither the unknown name nor the wrong argument count leaves a message; only the return value
  // tells.
  EXPECT_EQ(e.Text(), "");
  EXPECT_NE(call("Fails", {}, &r), 0);
  EXPECT_EQ(e.Text(), "[run 26] script(26): Division by zero");
  ASSERT_EQ(call("i", {}, &r), 0);  // still usable
  SysFreeString(a.bstrVal);
  Engine none;
  EXPECT_NE(enaCallFunction(none.ctx(), "i", nullptr, &r), 0);  // nothing compiled
}

}  // namespace
