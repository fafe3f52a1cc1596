// Each limit of a context, reached: a clear error, never a hang or a crash;
// and the contexts that are refused (null, freed, running, nested too deep).
#include "engine_fixture.h"

namespace {

using enatest::Engine;

// Drives a script context into each of its limits and into calls it must refuse, and checks the
// exact error or return value. The table cases set one limit, run a script that exceeds it and
// compare the messages. Later tests cover the source cap, the limits inherited by new contexts,
// and null, freed, running and nested contexts. Some of these share global counters with their
// callbacks, so each test resets them before it starts.
struct LimitCase {
  const char* name;
  EnaLimits limits;
  const char* source;
  const char* shown;
};

// Treats the structure as an array of int32_t, so field is a position: 0 for statements, 1 for
// call depth, 5 for the source size. The table depends on the order of the fields in EnaLimits.
// The rest stay 0, which keeps their defaults.
EnaLimits With(int field, int32_t value) {
  EnaLimits l{};
  reinterpret_cast<int32_t*>(&l)[field] = value;
  return l;
}

// Each script passes its limit by simple arithmetic. Space(100000) costs 100000 / 64, about 1562
// statements, against 1000; the doubled string goes from 64 to 128 bytes against 100; a(10, 10)
// counts from 0 and has 11 * 11 = 121 elements against 100.
const LimitCase kLimits[] = {
    {"statements", With(0, 1000), "Sub Main()\nDo\nLoop\nEnd Sub\n",
     "[run 3] script(3): the statement limit of the run is reached"},
    {"statements_one_line_loop", With(0, 1000), "Sub Main()\nDo: Loop\nEnd Sub\n",
     "[run 2] script(2): the statement limit of the run is reached"},
    // Bytes made, copied or searched count too: 64 a statement.
    {"statements_long_strings", With(0, 1000), "Sub Main()\ns = Space(100000)\nEnd Sub\n",
     "[run 2] script(2): the statement limit of the run is reached"},
    {"call_depth", With(1, 50), "Sub Main()\nDown 1\nEnd Sub\nSub Down(n)\nDown n + 1\nEnd Sub\n",
     "[run 5] script(5): the call depth limit is reached"},
    {"nesting", With(2, 10), "Sub Main()\nx = ((((((((((((1))))))))))))\nEnd Sub\n",
     "[compile 2] script(2): the program nests too deeply"},
    {"nesting_blocks", With(2, 4),
     "Sub Main()\nIf 1 Then\nIf 1 Then\nIf 1 Then\nIf 1 Then\nIf 1 Then\nIf 1 Then\nEnd If\nEnd If\nEnd If\nEnd If\n"
     "End If\nEnd If\nEnd Sub\n",
     "[compile 5] script(5): the program nests too deeply"},
    {"string_bytes", With(3, 100), "Sub Main()\ns = \"x\"\nDo\ns = s & s\nLoop\nEnd Sub\n",
     "[run 4] script(4): String too long"},
    {"array_elements", With(4, 100), "Sub Main()\nDim a(10, 10)\nEnd Sub\n", "[run 2] script(2): Array too large"},
    {"memory_bytes", With(6, 20000),
     "Sub Main()\nDim a(100) As String\nFor i = 0 To 100\na(i) = Space(1000)\nNext\nEnd Sub\n",
     "[run 4] script(4): Out of memory: the script's memory limit is reached"},
    {"declare_calls", With(7, 1), "Declare Function Sz Lib \"libc.so.6\" Alias \"strlen\" (ByVal s As String) As Long\n"
                                  "Sub Main()\nx = Sz(\"abc\")\nEnd Sub\n",
     "[run 3] script(3): calls of declared routines are switched off (\"Sz\")"},
};

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, IsARunOrCompileError) {
  Engine e;
  // Set before the source is compiled, because the nesting limits already apply there.
  ASSERT_EQ(enaSetLimitsEx(e.ctx(), &GetParam().limits), 0);
  EXPECT_EQ(e.Run(GetParam().source), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, LimitTest, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(LimitTest, SourcesHaveACap) {
  Engine e;
  // The texts have 19 and 28 bytes. Each fits into 40 alone, but together they make 47, so the cap
  // covers all the source appended so far.
  EnaLimits l = With(5, 40);
  ASSERT_EQ(enaSetLimitsEx(e.ctx(), &l), 0);
  EXPECT_EQ(e.Append("Sub Main()\nEnd Sub\n"), 0);
  EXPECT_NE(e.Append("Sub Other()\nPrint 1\nEnd Sub\n"), 0);
  EXPECT_EQ(e.Text(), "[compile 0] script(0): the source is too large");
}

TEST(LimitTest, NullSetsTheLimitsOfLaterContexts) {
  EnaLimits saved{};
  ASSERT_EQ(enaSetLimits(nullptr, 500, 0), 0);
  {
    // The limits are taken over when a context is created, so this one must come after the call
    // above.
    Engine later;
    EXPECT_EQ(later.Run("Sub Main()\nDo\nLoop\nEnd Sub\n"), "[run 3] script(3): the statement limit of the run is reached");
  }
  // All zeros bring the defaults back; without this the 500 statements would also bind contexts of
  // later tests in the same process.
  ASSERT_EQ(enaSetLimitsEx(nullptr, &saved), 0);
  Engine now;
  ASSERT_EQ(enaSetLimits(now.ctx(), 0, 0), 0);  // 0 keeps the defaults
  // This loop needs far more than 500 statements, so it finishes only if the defaults are back.
  // The counter ends one past the limit of the loop.
  EXPECT_EQ(now.Run("Sub Main()\nFor i = 1 To 100000: Next\nPrint i\nEnd Sub\n"), "100001");
}

// --- refused contexts ---------------------------------------------------------

TEST(ContextTest, NullAndFreedContextsAreRefused) {
  void* freed = nullptr;
  ASSERT_EQ(enaCreateContext("x", nullptr, 0, &freed), 0);
  ASSERT_EQ(enaFreeContext(freed), 0);
  int32_t position, line;
  char buffer[8];
  VARIANT v;
  // The freed context goes through the same calls as the null one, and freeing it a second time
  // must fail as well.
  for (void* c : {static_cast<void*>(nullptr), freed}) {
    EXPECT_NE(enaRegisterCallback(c, enatest::Collect), 0);
    EXPECT_NE(enaRegisterGetProcAddrCallback(c, nullptr), 0);
    EXPECT_NE(enaAddFile(c, "x.bas"), 0);
    EXPECT_NE(enaAppendText(c, "x"), 0);
    EXPECT_NE(enaCompile(c), 0);
    EXPECT_NE(enaExecute(c), 0);
    EXPECT_NE(enaDebugStep(c, &position, &line), 0);
    EXPECT_NE(enaDebugStepInto(c, &position, &line), 0);
    EXPECT_NE(enaDebugGo(c), 0);
    EXPECT_NE(enaGetVarValueString(c, "x", buffer, sizeof buffer), 0);
    EXPECT_NE(enaSetGlobalStringVar(c, "x", "y"), 0);
    EXPECT_NE(enaSaveCompiledCode(c, "x.obj"), 0);
    EXPECT_NE(enaLoadCompiledCode(c, "x.obj"), 0);
    EXPECT_NE(enaCallFunction(c, "x", nullptr, &v), 0);
    if (c) {
      EXPECT_NE(enaSetLimits(c, 1, 1), 0);  // null sets the limits of later contexts
    }
    EXPECT_NE(enaFreeContext(c), 0);
  }
  EXPECT_NE(enaCreateContext("x", nullptr, 0, nullptr), 0);
}

int g_address_calls = 0;
void* CountAddress(void*, const char*) {
  ++g_address_calls;
  return nullptr;
}

TEST(ContextTest, TheProcedureAddressCallbackIsKeptNeverCalled) {
  g_address_calls = 0;
  Engine e;
  ASSERT_EQ(enaRegisterGetProcAddrCallback(e.ctx(), CountAddress), 0);
  // The sum shows that the library's routine was found and called, although the callback, which
  // would have returned null, was not asked.
  EXPECT_EQ(e.Run("Declare Function Add Lib \"EnableFixture.dll\" Alias \"fxAddLong\" (ByVal a As Long, ByVal b As Long) As Long\n"
                  "Sub Main()\nPrint Add(2, 2)\nEnd Sub\n"),
            "4");
  EXPECT_EQ(g_address_calls, 0);
}

// A context whose Print callback tries to free, compile and run it again.
std::vector<int32_t>& Answers() {
  static std::vector<int32_t> a;
  return a;
}
int32_t ReEnter(void* context, int32_t kind, intptr_t, intptr_t) {
  // Only Print messages have kind 1; anything else is let through, so the four answers are
  // recorded once per Print.
  if (kind != 1) return 0;
  Answers().push_back(enaFreeContext(context));
  Answers().push_back(enaCompile(context));
  Answers().push_back(enaExecute(context));
  Answers().push_back(enaAppendText(context, "x"));
  return 0;
}

TEST(ContextTest, ARunningContextRefusesReEntryAndFreeing) {
  Answers().clear();
  Engine e;
  // Takes the place of the collecting callback the fixture registered, so this engine's messages
  // no longer reach the log.
  ASSERT_EQ(enaRegisterCallback(e.ctx(), ReEnter), 0);
  e.Append("Sub Main()\nPrint 1\nEnd Sub\n");
  ASSERT_EQ(e.Compile(), 0);
  // The refused calls must not disturb the run in progress: it still ends normally.
  EXPECT_EQ(e.Execute(), 0);
  EXPECT_EQ(Answers(), (std::vector<int32_t>{1, 1, 1, 1}));
}

// Each Print runs one more context inside the callback.
int g_depth = 0, g_deepest = 0;
int32_t Nest(void*, int32_t kind, intptr_t, intptr_t) {
  // The stop at 12 keeps the test finite if no run is refused; g_deepest would then be 12 instead
  // of 8.
  if (kind != 1 || g_depth >= 12) return 0;
  ++g_depth;
  g_deepest = std::max(g_deepest, g_depth);
  void* inner = nullptr;
  if (enaCreateContext("inner", nullptr, 0, &inner) == 0) {
    enaRegisterCallback(inner, Nest);
    enaAppendText(inner, "Sub Main()\nPrint 1\nEnd Sub\n");
    if (enaCompile(inner) == 0 && enaExecute(inner) != 0) g_deepest = std::min(g_deepest, g_depth);
    // By now the inner run has ended or been refused, so the context can be freed.
    enaFreeContext(inner);
  }
  --g_depth;
  return 0;
}

TEST(ContextTest, ContextsRunInsideOneAnotherAtMostEightDeep) {
  g_depth = g_deepest = 0;
  Engine e;
  ASSERT_EQ(enaRegisterCallback(e.ctx(), Nest), 0);
  e.Append("Sub Main()\nPrint 1\nEnd Sub\n");
  ASSERT_EQ(e.Compile(), 0);
  EXPECT_EQ(e.Execute(), 0);
  // The outer context and seven inner ones run; the eighth inner one's run is refused.
  EXPECT_EQ(g_deepest, 8);
}

}  // namespace
