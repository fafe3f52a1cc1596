// The tool script as outside input: lines that do not parse, unknown tools,
// fields, items and plug-ins stop the run with the line number, and
// `qvhost --tools` then exits non-zero without writing its picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "gdi/headless.h"
#include "script.h"
#include "toolhost.h"
#include "win/module.h"

namespace hosttest {
namespace {

using qv::toolhost::ScriptStep;

struct BadScript {
  const char* script;
  const char* error;  // the start of the error
};

class ParseErrorTest : public testing::TestWithParam<BadScript> {};

TEST_P(ParseErrorTest, StopsWithTheLineNumber) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_FALSE(qv::toolhost::ParseToolScript(GetParam().script, &steps, &error));
  EXPECT_EQ(error.substr(0, std::string(GetParam().error).size()), GetParam().error) << error;
  EXPECT_TRUE(steps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseErrorTest,
    testing::Values(BadScript{"jump 1 2", "line 1: unknown command jump"},
                    BadScript{"# comment\n\nload STROKETOOLS40\npress 1", "line 4: press takes a point"},
                    BadScript{"press 1 nan", "line 1: press takes a point"},
                    BadScript{"move 1e300 0", "line 1: move takes a point"},
                    BadScript{"click @x 3", "line 1: click takes a point"},
                    BadScript{"press 1 2 alt", "line 1: unknown flag alt"},
                    BadScript{"lock 0 maybe", "line 1: lock takes"},
                    BadScript{"key alt down", "line 1: key takes"},
                    BadScript{"accel ctrl+", "line 1: accel takes a key"},
                    BadScript{"tool STROKETOOLS40 -1", "line 1: tool takes"},
                    BadScript{"set LUNITS 2", "line 1: set takes"},
                    BadScript{"answer maybe", "line 1: answer takes"},
                    BadScript{"progress 1 x", "line 1: progress answers"},
                    BadScript{"dump now", "line 1: dump takes nothing"},
                    BadScript{"view 3", "line 1: view takes 1 or 2"},
                    BadScript{"view", "line 1: view takes 1 or 2"},
                    BadScript{"redraw all", "line 1: redraw takes nothing"},
                    BadScript{"arc 1 2", "line 1: arc takes"},
                    BadScript{"arc 1 2 0", "line 1: arc takes"},
                    BadScript{"arc 1 2 3 4 0 90", "line 1: arc takes"}));

TEST(ToolScriptParse, ZeroByteAndOverlongInputRefused) {
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_FALSE(qv::toolhost::ParseToolScript(std::string("press 1 2\n\0", 11), &steps, &error));
  EXPECT_EQ(error, "line 0: the script holds a zero byte");
  EXPECT_FALSE(qv::toolhost::ParseToolScript("dump\n" + std::string(5000, 'x'), &steps, &error));
  EXPECT_EQ(error, "line 2: the line is too long");
}

class RunErrorTest : public testing::TestWithParam<BadScript> {};

TEST_P(RunErrorTest, StopsWithTheLineNumber) {
  qv::toolhost::ToolHost host;
  std::vector<ScriptStep> steps;
  std::string error, out;
  ASSERT_TRUE(qv::toolhost::ParseToolScript(GetParam().script, &steps, &error)) << error;
  EXPECT_FALSE(qv::toolhost::RunToolScript(host, steps, &out, &error));
  EXPECT_EQ(error.substr(0, std::string(GetParam().error).size()), GetParam().error) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RunErrorTest,
    testing::Values(BadScript{"load STROKETOOLS40\ntool STROKETOOLS40 12", "line 2: unknown tool index 12"},
                    BadScript{"tool STROKETOOLS40 0", "line 1: plug-in STROKETOOLS40 is not loaded"},
                    BadScript{"load STROKETOOLS40\ntool STROKETOOLS40 0\ntype width 3", "line 3: unknown field width"},
                    BadScript{"load STROKETOOLS40\ntool STROKETOOLS40 0\nlock 2 on", "line 3: unknown field 2"},
                    BadScript{"load STROKETOOLS40\ntool STROKETOOLS40 0\nmenu Close", "line 3: unknown item Close"},
                    BadScript{"load STROKETOOLS40\ntool STROKETOOLS40 0\naccel alt+c",
                              "line 3: unknown accelerator"},
                    BadScript{"load ../Tools/STROKETOOLS40", "line 1: a plug-in is named without folder"},
                    BadScript{"load lib/STROKETOOLS40", "line 1: a plug-in is named without folder"},
                    BadScript{"load NOSUCHTOOLS40", "line 1: cannot load"},
                    BadScript{"press 1 1", "line 1: no tool is active"},
                    BadScript{"set $NOSUCHVARIABLE 1", "line 1: unknown variable"},
                    // A host without a snapshot folder (the fuzz target's) writes no file.
                    BadScript{"snapshot x.png", "line 1: snapshots are off"}));

TEST(ToolPluginLoad, LibraryLackingTheProtocolIsRefused) {
  qv::toolhost::ToolHost host;
  const std::string engine = qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "libMODLX40.so";
  std::string error;
  const qv::toolhost::ToolPlugin p = host.LoadPath(engine, &error);
  EXPECT_EQ(p.handle, nullptr);
  EXPECT_NE(error.find("lacks EDD"), std::string::npos) << error;
}

TEST(ToolsMain, BadScriptExitsNonZeroWithoutPicture) {
  // Names of this process alone: ctest runs the program whole and shuffled side by side.
  const std::string dir = testing::TempDir() + "tools_main_" + std::to_string(getpid()) + "_";
  const std::string script = dir + "script.qvs", png = dir + "picture.png";
  std::remove(png.c_str());
  {
    std::ofstream(script) << "load STROKETOOLS40\ntool STROKETOOLS40 0\nclick 1 1\nfly 2 2\n";
  }
  const char* argv[] = {"qvhost", "--tools", script.c_str(), png.c_str()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(qv::toolhost::ToolsMain(4, const_cast<char**>(argv)), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("line 4: unknown command fly"), std::string::npos);
  EXPECT_FALSE(std::ifstream(png).good());
  {
    std::ofstream(script) << "load STROKETOOLS40\ntool STROKETOOLS40 0\nclick 1 1\nclick 2 2\n";
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(qv::toolhost::ToolsMain(4, const_cast<char**>(argv)), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std::ifstream(png).good());
  std::remove(png.c_str());
  std::remove(script.c_str());
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

// `drawing` takes 1 or 2, like `view`.
INSTANTIATE_TEST_SUITE_P(DrawingStep, ParseErrorTest,
                         testing::Values(BadScript{"drawing 3", "line 1: drawing takes 1 or 2"},
                                         BadScript{"drawing", "line 1: drawing takes 1 or 2"},
                                         BadScript{"drawing 1 2", "line 1: drawing takes 1 or 2"}));

// Without a tool the second drawing is only made; the origin is logged for
// the points of a level-99 tool only.
TEST(ToolScriptRun, SecondDrawingAndOrigin) {
  qv::toolhost::ToolHost host;
  std::vector<ScriptStep> steps;
  std::string error, out;
  ASSERT_TRUE(qv::toolhost::ParseToolScript("drawing 2\ndrawing 1\nload AIDTOOLS40\ntool AIDTOOLS40 6\ndrawing 2\n"
                                            "drawing 1\ntool AIDTOOLS40 8\nclick 3 4\nmove 5 6\n",
                                            &steps, &error))
      << error;
  ASSERT_TRUE(qv::toolhost::RunToolScript(host, steps, &out, &error)) << error;
  EXPECT_NE(out.find("1: drawing 2\n  drawing 2\n  no tool"), std::string::npos) << out;
  EXPECT_NE(out.find("5: drawing 2\n  drawing 2\n  reset 0x1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  nextpoint 0x0\n  origin 3 4\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("origin 5 6"), std::string::npos) << out;
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

// The typing steps' texts, tick counts, focus words and picture names as outside input.
INSTANTIATE_TEST_SUITE_P(
    TypingSteps, ParseErrorTest,
    testing::Values(BadScript{"chars", "line 1: chars takes a text"},
                    BadScript{"chars a<tab>b", "line 1: chars takes a text"},
                    BadScript{"burst <0>", "line 1: burst takes a text"},
                    BadScript{"chars <256>", "line 1: chars takes a text"},
                    BadScript{"chars a<b", "line 1: chars takes a text"},
                    BadScript{"tick 0", "line 1: tick takes"},
                    BadScript{"tick 600001", "line 1: tick takes"},
                    BadScript{"tick soon", "line 1: tick takes"},
                    BadScript{"focus main", "line 1: focus takes view or none"},
                    BadScript{"fail settimer", "line 1: fail takes timer"},
                    BadScript{"snapshot ../up.png", "line 1: snapshot takes a file name"},
                    BadScript{"snapshot sub/x.png", "line 1: snapshot takes a file name"},
                    BadScript{"snapshot x.bmp", "line 1: snapshot takes a file name"},
                    BadScript{"snapshot a b.png", "line 1: snapshot takes a file name"}));

// The texts of the root's text graphics, in order.
std::string Texts(qv::toolhost::ToolHost& host) {
  std::string all;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(host.root, &it, 0, 1); g; g = GraphicNext(host.root, &it, 0, 1)) {
    char b[1024] = "";
    if (GraphicGetKind(g) == GRAPHIC_KIND_TEXT) TextGetText(g, b, sizeof b);
    all += std::string(b) + "|";
  }
  return all;
}

std::string RunScript(qv::toolhost::ToolHost& host, const std::string& script) {
  std::vector<ScriptStep> steps;
  std::string error, out;
  EXPECT_TRUE(qv::toolhost::ParseToolScript(script, &steps, &error)) << error;
  EXPECT_TRUE(qv::toolhost::RunToolScript(host, steps, &out, &error)) << error << "\n" << out;
  return out;
}

const char kTextTool[] = "load LETTERTOOLS40\ntool LETTERTOOLS40 0\ntype 0 3\nclick 10 40\n";

// `chars` and `burst`: the named keys, codes, Shift through the key state
// (Shift+Enter breaks the line, Enter alone finishes) and a typing key of
// the accelerator table swallowed; both steps type the same text.
TEST(ToolScriptTyping, CharsAndBurstTypeTheNamedKeys) {
  for (const char* verb : {"chars", "burst"}) {
    qv::toolhost::ToolHost host;
    const std::string v = verb;
    const std::string out = RunScript(host, kTextTool + v + " A<sp>b<lt><200>\nkey shift down\n" + v + " <enter>\n" +
                                          "key shift up\n" + v + " xz<bs>y\naccel a\n" + v + " <enter>\n");
    EXPECT_EQ(Texts(host), "A b<\xC8\r\nxy|") << verb << "\n" << out;
    EXPECT_NE(out.find("  chars 65:0x5 32:0x5 98:0x5 60:0x5 200:0x5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  command 0\n  swallowed (a typing key)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("message 4525/9 posted mode changed"), std::string::npos) << out;
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << verb;
  }
  // The key state goes with the host.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

// `tick`: the caret timer fires only as the clock is advanced, once a period, and blinks
// the caret (the view's pixels change, and change back) while the view has
// the focus; `focus none` stops the drawing.
TEST(ToolScriptTyping, TicksBlinkTheCaretOnlyWithFocus) {
  qv::toolhost::ToolHost host;
  std::string out = RunScript(host, std::string(kTextTool) + "chars Abc\n");
  EXPECT_EQ(out.find("timer"), std::string::npos) << out;
  const std::vector<uint32_t> before = host.Pixels();
  // One firing per period.
  out = RunScript(host, "tick 500\n");
  EXPECT_NE(out.find("message 275/30 posted timer"), std::string::npos) << out;
  EXPECT_EQ(out.find("275/30", out.find("275/30") + 1), std::string::npos) << out;
  EXPECT_NE(host.Pixels(), before);
  RunScript(host, "tick 500\n");
  EXPECT_EQ(host.Pixels(), before);
  out = RunScript(host, "focus none\ntick 500\n");
  EXPECT_NE(out.find("275/30"), std::string::npos) << out;
  EXPECT_EQ(host.Pixels(), before);
}

// `fail timer`: the caret timer of the next step cannot start (0xC000, the
// failure noted); the step after it has the main frame back.
TEST(ToolScriptTyping, AFailedTimerIsReported) {
  qv::toolhost::ToolHost host;
  const std::string out = RunScript(host, "load LETTERTOOLS40\ntool LETTERTOOLS40 0\nfail timer\nclick 10 40\n"
                                    "esc\nclick 20 40\nchars k\ntick 500\n");
  EXPECT_NE(out.find("nextpoint 0xC000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("an engine call failed (0xC000)"), std::string::npos) << out;
  EXPECT_NE(out.find("8: tick 500\n  prompt 403"), std::string::npos) << out;
  EXPECT_NE(out.find("message 275/30 posted timer"), std::string::npos) << out;
}

// `snapshot`: the painted view into the host's snapshot folder.
TEST(ToolScriptTyping, SnapshotWritesThePaintedView) {
  qv::toolhost::ToolHost host;
  host.snapshot_folder = testing::TempDir() + "snap_" + std::to_string(getpid());
  mkdir(host.snapshot_folder.c_str(), 0700);
  const std::string out = RunScript(host, std::string(kTextTool) + "chars Hello\nsnapshot typed.png\n");
  EXPECT_NE(out.find("  picture typed.png\n"), std::string::npos) << out;
  const std::string path = host.snapshot_folder + "/typed.png";
  int32_t w = 0, h = 0;
  EXPECT_EQ(qv::gdi::ReadPng(path, &w, &h), host.Pixels());
  EXPECT_EQ(w, 800);
  std::remove(path.c_str());
  rmdir(host.snapshot_folder.c_str());
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

// The host's answers to the viewport and grid tools.
INSTANTIATE_TEST_SUITE_P(
    ViewportAndGridSteps, ParseErrorTest,
    testing::Values(BadScript{"viewport", "line 1: viewport takes attach, leave or refuse"},
                    BadScript{"viewport keep", "line 1: viewport takes attach, leave or refuse"},
                    BadScript{"grid", "line 1: grid takes none"}, BadScript{"grid 1 2", "line 1: grid takes none"},
                    BadScript{"grid x 2 3", "line 1: grid takes none"},
                    BadScript{"grid 1 2 3 0g", "line 1: grid takes none"},
                    BadScript{"grid 1 2 3 123", "line 1: grid takes none"},
                    BadScript{"grid 1 2 3 0000000000000000000000000000000000000000000000000000000000000000000000000000000000", "line 1: grid takes none"},
                    BadScript{"grid none 1", "line 1: grid takes none"}));

// A grid of the script reaches the grid tool at 4524 (the bytes given,
// the rest zero) and what the tool sets is kept for the next reset; `grid
// none` leaves the record unanswered.  The viewport answers as set.
TEST(ToolScriptRun, GridAndViewportAnswers) {
  qv::toolhost::ToolHost host;
  const std::string out = RunScript(host, "load LATTICETOOLS40\ngrid -3 1.5 2 ff01"
                                    "00000000000000000000000000000000000000000000000000000000000000000000000000ee\n"
                                    "tool LATTICETOOLS40 0\n"
                                          "click 7 8\ntool LATTICETOOLS40 0\ngrid none\ntool LATTICETOOLS40 0\n"
                                          "load AIDTOOLS40\nviewport leave\ntool AIDTOOLS40 9\nclick 1 1\n"
                                          "click 9 9\nviewport refuse\ntool AIDTOOLS40 9\nclick 1 1\nclick 9 9\n");
  const std::string zeros = std::string(74, '0') + "EE";  // the last of the 40 bytes
  EXPECT_NE(out.find("3: tool LATTICETOOLS40 0\n  reset 0x52\n  prompt 400 \"Define the grid origin point\" help 29422 "
                     "cursor 32515\n  message 4524/0 sent grid valid -3 origin 1.5 2 values FF01" + zeros + "\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("message 4523/0 sent grid valid 1 origin 7 8 values FF01" + zeros), std::string::npos) << out;
  EXPECT_NE(out.find("5: tool LATTICETOOLS40 0\n  reset 0x52\n  prompt 400 \"Define the grid origin point\" help 29422 "
                     "cursor 32515\n  message 4524/0 sent grid valid 1 origin 7 8 values FF01"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("7: tool LATTICETOOLS40 0\n  reset 0x52\n  prompt 400 \"Define the grid origin point\" help 29422 "
                     "cursor 32515\n  message 4524/0 sent grid valid 0 origin 0 0 values 0000"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("message 4525/2 sent viewport graphic, view 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("message 4525/2 sent viewport graphic, view 0\n"), std::string::npos) << out;
  EXPECT_EQ(host.grid_origin[0], 7);
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

// The relative origin's step as outside input.
INSTANTIATE_TEST_SUITE_P(OriginStep, ParseErrorTest,
                         testing::Values(BadScript{"origin", "line 1: origin takes x y [z]"},
                                         BadScript{"origin 1", "line 1: origin takes x y [z]"},
                                         BadScript{"origin 1 2 3 4", "line 1: origin takes x y [z]"},
                                         BadScript{"origin a 2", "line 1: origin takes x y [z]"},
                                         BadScript{"origin 1 2 nan", "line 1: origin takes x y [z]"},
                                         BadScript{"origin 1 2 1e300", "line 1: origin takes x y [z]"}));

// `origin x y z` is what the host fills into a tool's 4527 vertex (logged
// with the message), the coordinate modes are set as a whole number of the
// application's variables, a level-99 tool's points move the origin too,
// and result records show their kind and text.
TEST(ToolScriptRun, RelativeOriginFillsTheToolsVertex) {
  qv::toolhost::ToolHost host;
  std::string out = RunScript(host, "load GAUGETOOLS40\nset $SNAPMODE 0\norigin 2 3 4\ntool GAUGETOOLS40 0\n"
                                    "click 5 7\n");
  EXPECT_NE(out.find("3: origin 2 3 4\n  relative origin 2 3 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  message 4527/0 sent origin 2 3 4\n"), std::string::npos) << out;
  // The point (5, 7, 0) from the origin (2, 3, 4).
  EXPECT_NE(out.find("kind 4451 \"WORLD COORDINATES:\\r\\nX = 3"), std::string::npos) << out;
  EXPECT_EQ(host.relative_origin[2], 4);
  int32_t mode = -1;
  TableGetIntVarEx(AppGetTable(host.app, "_SystemDefaults_"), "$SNAPMODE", &mode);
  EXPECT_EQ(mode, 0);
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(qv::toolhost::ParseToolScript("set $SNAPMODE lots\n", &steps, &error));
  EXPECT_FALSE(qv::toolhost::RunToolScript(host, steps, &out, &error));
  EXPECT_EQ(error, "line 1: $SNAPMODE takes a whole number");
  ASSERT_TRUE(qv::toolhost::ParseToolScript("set $NOSUCHMODE 1\n", &steps, &error));
  EXPECT_FALSE(qv::toolhost::RunToolScript(host, steps, &out, &error));
  EXPECT_EQ(error, "line 1: unknown variable $NOSUCHMODE");
  // The origin tool's point becomes the origin the next reset asks for.
  qv::toolhost::ToolHost second;
  out = RunScript(second, "load AIDTOOLS40\nload GAUGETOOLS40\nset $SNAPMODE 0\ntool AIDTOOLS40 8\nclick 3 4\n"
                          "tool GAUGETOOLS40 0\n");
  EXPECT_NE(out.find("  message 4527/0 sent origin 3 4 0\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace hosttest
