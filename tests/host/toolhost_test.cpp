// The tool host against the logging fixture plug-in: the calling order, the
// pointer steps, posted messages, the changed-contents walk, the answer
// policy's transitions, the hand-over by name, menus, accelerators,
// callbacks and strict message boxes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "script.h"
#include "toolhost.h"
#include "win/answers.h"

namespace hosttest {
namespace {

using qv::toolhost::ToolHost;
using qv::toolhost::ToolPlugin;

class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QV_TOOL_LOG");
    unsetenv("QV_TOOL_ANSWER");
    host = std::make_unique<ToolHost>();
    std::string error;
    plugin = host->LoadPath(QV_LOG_TOOLS, &error);
    ASSERT_NE(plugin.handle, nullptr) << error;
  }
  void TearDown() override {
    host.reset();
    unsetenv("QV_TOOL_LOG");
    unsetenv("QV_TOOL_ANSWER");
  }
  static std::string Log() {
    const char* l = std::getenv("QV_TOOL_LOG");
    return l ? l : "";
  }
  static void ClearLog() { unsetenv("QV_TOOL_LOG"); }
  // Runs script lines; the transcript, or "error: ..." when the run stopped.
  std::string Run(const std::string& text) {
    std::vector<qv::toolhost::ScriptStep> steps;
    std::string error, out;
    if (!qv::toolhost::ParseToolScript(text, &steps, &error)) return "error: " + error;
    if (!qv::toolhost::RunToolScript(*host, steps, &out, &error)) return "error: " + error;
    return out;
  }
  int32_t ToolIndex() const { return host->active_tool_id - plugin.first_id; }

  std::unique_ptr<ToolHost> host;
  ToolPlugin plugin;
};

TEST_F(HostTest, BindingCallsComeBeforeTheFirstReset) {
  host->StartTool(plugin, 0);
  EXPECT_EQ(Log(), "0:created 0:SetMainFrameWnd 0:AccessToGlyphDC 0:SaveServerItemPointer 0:yourfirstIDis 0:reset ");
  ClearLog();
  // A tool started while another runs: the running one sleeps and becomes the previous dragger.
  host->StartTool(plugin, 3);
  EXPECT_EQ(Log(), "0:sleep 3:created 3:SetMainFrameWnd 3:AccessToGlyphDC 3:SaveServerItemPointer 3:SetPrevDragger "
                   "3:yourfirstIDis 3:reset ");
}

TEST_F(HostTest, ToolTableIsReadAndFreed) {
  ASSERT_EQ(plugin.tools.size(), 4u);
  EXPECT_EQ(plugin.tools[0].menu_path, "Tools\nLogger");
  EXPECT_EQ(plugin.tools[0].caption, "&Logger");
  EXPECT_EQ(plugin.tools[2].menu_path, "Edit\nNodeEdit");
  EXPECT_EQ(plugin.tools[3].menu_path, "NodeEdit");
  EXPECT_EQ(plugin.tools[1].tooltip, "Select");
  EXPECT_EQ(plugin.tools[3].help_id, 14);
}

TEST_F(HostTest, ClickIsMoveThenPressAndPixelsAgreeWithWorld) {
  host->StartTool(plugin, 0);
  ClearLog();
  EXPECT_EQ(Run("click 3 4 shift").substr(0, 0), "");
  EXPECT_EQ(Log(), "0:drag(3,4,4) 0:nextpoint(3,4,5) 0:GetFieldText ");
  ClearLog();
  Run("press @400 300\npress 40 30\nrelease 40 30 ctrl");
  EXPECT_EQ(Log(), "0:nextpoint(40,30,1) 0:nextpoint(40,30,1) 0:nextpoint(40,30,8) ");
}

TEST_F(HostTest, PostedMessageArrivesAfterTheStepThatPostedIt) {
  host->StartTool(plugin, 0);
  const size_t before = host->log.size();
  host->Point(1, 1);
  EXPECT_EQ(host->log.size(), before);  // posted, not yet delivered
  host->Pump();
  ASSERT_EQ(host->log.size(), before + 1);
  EXPECT_EQ(host->log.back().message, 4525u);
  EXPECT_EQ(host->log.back().wparam, 7u);
  EXPECT_FALSE(host->log.back().sent);
  EXPECT_EQ(host->active_tool_id, plugin.first_id + 50);
}

TEST_F(HostTest, FieldTextsWalkedOnceAndTheirEchoSwallowed) {
  host->StartTool(plugin, 0);
  ClearLog();
  host->Drag(2, 2);
  host->Pump();
  EXPECT_EQ(Log(), "0:drag(2,2,0) 0:GetFieldText ");
  EXPECT_EQ(host->fields[500], "7");
  EXPECT_EQ(host->echo_results, 0);  // the echo reached no ApplyFieldText
  EXPECT_EQ(host->Type(500, "8"), 5);
  EXPECT_EQ(Log(), "0:drag(2,2,0) 0:GetFieldText 0:ApplyFieldText(8) ");
}

struct PolicyCase {
  const char* name;
  int32_t tool;        // the tool answering
  bool interrupting;   // started over tool 0
  const char* answer;  // what its Enter answers
  int32_t active_after;
  const char* log_after;  // the calls the policy made
};

class PolicyTest : public HostTest, public testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyTest, Transition) {
  const PolicyCase& c = GetParam();
  if (c.interrupting) host->StartTool(plugin, 0);
  host->StartTool(plugin, c.tool);
  setenv("QV_TOOL_ANSWER", c.answer, 1);
  ClearLog();
  const int32_t answer = host->Enter();
  EXPECT_EQ(answer, static_cast<int32_t>(std::strtol(c.answer, nullptr, 16)));  // raw
  host->ApplyAnswer(answer);
  EXPECT_EQ(Log(), std::string(c.tool == 1 ? "1:onenter " : std::to_string(c.tool) + ":onenter ") + c.log_after);
  ASSERT_NE(host->dragger, nullptr);
  EXPECT_EQ(ToolIndex(), c.active_after);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PolicyTest,
    testing::Values(PolicyCase{"failed_logged", 3, false, "C000", 3, ""},
                    PolicyCase{"goes_on", 3, false, "1001", 3, ""},
                    PolicyCase{"reset", 3, false, "2000", 3, "3:reset "},
                    PolicyCase{"ended_starts_select", 3, false, "4000", 1,
                               "3:byebye 3:reset(null) 3:destroyed 1:created 1:SetMainFrameWnd 1:AccessToGlyphDC "
                               "1:SaveServerItemPointer 1:yourfirstIDis 1:reset "},
                    PolicyCase{"ended_resumes_previous", 3, true, "5000", 0,
                               "3:byebye 3:reset(null) 3:destroyed 0:wakeup 0:reset "},
                    PolicyCase{"ended_6040", 3, true, "6040", 0,
                               "3:byebye 3:reset(null) 3:destroyed 0:wakeup 0:reset "},
                    PolicyCase{"select_never_ended", 1, false, "4000", 1, ""}),
    [](const testing::TestParamInfo<PolicyCase>& i) { return std::string(i.param.name); });

TEST_F(HostTest, NodeEditHandOverKeepsTheSelectDragger) {
  host->StartTool(plugin, 1);
  ClearLog();
  host->Enter();
  EXPECT_EQ(Log(), "1:onenter ");  // posted: the switch comes on the pump
  host->Pump();
  EXPECT_EQ(Log(), "1:onenter 1:sleep 3:created 3:SetMainFrameWnd 3:AccessToGlyphDC 3:SaveServerItemPointer "
                   "3:SetPrevDragger 3:yourfirstIDis 3:reset ");
  EXPECT_EQ(ToolIndex(), 3);  // "NodeEdit" exactly, not tool 2's "Edit\nNodeEdit"
  ASSERT_FALSE(host->log.empty());
  EXPECT_EQ(host->log.back().text, "#NodeEdit");
  // The node edit tool ends: the Select dragger, alive, is resumed.
  ClearLog();
  host->ApplyAnswer(0x4000);
  EXPECT_EQ(Log(), "3:byebye 3:reset(null) 3:destroyed 1:wakeup 1:reset ");
  EXPECT_EQ(ToolIndex(), 1);
}

TEST_F(HostTest, LocalMenuAndAccelerators) {
  host->StartTool(plugin, 0);
  const std::vector<qv::toolhost::MenuItem> items = host->LocalMenu();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].command, 1);
  EXPECT_EQ(items[0].caption, "Close");
  EXPECT_EQ(items[0].state, 1);
  EXPECT_EQ(items[1].command, 2);
  EXPECT_EQ(items[1].state, 0);
  ClearLog();
  const std::string out = Run("move 5 6\nmenu Finish\naccel alt+c\naccel backspace\nmenu 1 9");
  // The dragger gets each command back as its string id (command id + 99).
  EXPECT_EQ(Log(), "0:drag(5,6,0) 0:GetFieldText 0:getfirstLMIDS 0:onLocalMenu(1,101,vertex) 0:getfirstLMIDS "
                   "0:onLocalMenu(0,100,vertex) 0:getfirstLMIDS 0:onLocalMenu(0,102,vertex) 0:getfirstLMIDS "
                   "0:onLocalMenu(9,100,vertex) ") << out;
}

TEST_F(HostTest, VariableChangesReachTheDragger) {
  host->StartTool(plugin, 0);
  ClearLog();
  const std::string out = Run("set $LUNITS 3");
  EXPECT_NE(out.find("variable 20528 changed"), std::string::npos) << out;
  EXPECT_NE(Log().find("0:GetFieldText"), std::string::npos);  // the unit notice was walked
}

TEST_F(HostTest, SentNoticesAreDecodedDuringTheSend) {
  host->StartTool(plugin, 0);
  const size_t before = host->log.size();
  const std::string out = Run("key shift down\nkey ctrl down");
  ASSERT_EQ(host->log.size(), before + 3) << out;
  EXPECT_EQ(host->log[before].message, 4525u);
  EXPECT_EQ(host->log[before].wparam, 11u);
  EXPECT_TRUE(host->log[before].sent);
  EXPECT_EQ(host->log[before + 1].message, 4526u);
  EXPECT_EQ(host->log[before + 1].wparam, 4364u);
  const qv::toolhost::LoggedMessage& m = host->log[before + 2];
  EXPECT_EQ(m.message, 4519u);
  EXPECT_EQ(m.drawing, host->drawing);
  EXPECT_EQ(m.matrix, reinterpret_cast<const void*>(m.lparam));  // the fixture reports its record's own address
  EXPECT_NE(out.find("message 4525/11 sent"), std::string::npos) << out;
  EXPECT_NE(out.find("message 4519/0 sent"), std::string::npos) << out;
}

TEST_F(HostTest, ModalDialogEndedByOkCancelAndClose) {
  host->StartTool(plugin, 0);
  const std::string ok = Run("dialog type 100 12\ndialog press 1\nctrlenter");
  EXPECT_NE(Log().find("0:dialog=1(12)"), std::string::npos) << Log() << ok;
  // Shown when it opens: its caption and controls (id, text, enabled state, an edit's selection).
  EXPECT_NE(ok.find("dialog \"Divide\""), std::string::npos) << ok;
  EXPECT_NE(ok.find("control 100 \"4\" enabled selection"), std::string::npos) << ok;
  EXPECT_NE(ok.find("control 101 \"Keep\" disabled"), std::string::npos) << ok;
  ClearLog();
  Run("dialog type 100 9\ndialog press 2\nctrlenter");
  EXPECT_NE(Log().find("0:dialog=2(9)"), std::string::npos) << Log();
  ClearLog();
  Run("dialog close\nctrlenter");
  EXPECT_NE(Log().find("0:dialog=2(4)"), std::string::npos) << Log();  // SC_CLOSE cancels
  EXPECT_FALSE(host->failed);
  EXPECT_EQ(Run("ctrlenter"), "error: line 1: a modal call met an empty queue");
}

TEST_F(HostTest, StrictBoxesFailWithoutAnAnswer) {
  host->StartTool(plugin, 0);
  EXPECT_EQ(Run("answer no\ndblclk").find("error"), std::string::npos);
  EXPECT_NE(Log().find("0:ondblclk=7"), std::string::npos);
  const std::string out = Run("dblclk");
  EXPECT_EQ(out, "error: line 1: a modal call met an empty queue");
}

// The knobs, set when the host is made (before any plug-in can load), are
// what a plug-in's tool sees; they are put back when the host ends.
TEST(HostKnobsTest, ScreenWidthTickClockAndSeparatorReachThePlugin) {
  const int width_before = GetSystemMetrics(SM_CXSCREEN);
  qv::toolhost::HostOptions options;
  options.screen_width = 1600;
  options.tick_start = 5000;
  options.tick_step = 7;
  options.decimal = ',';
  {
    ToolHost host(options);
    unsetenv("QV_TOOL_KNOBS");
    const ToolPlugin plugin = host.LoadPath(QV_LOG_TOOLS);
    ASSERT_NE(plugin.handle, nullptr);
    host.StartTool(plugin, 0);
    const char* seen = std::getenv("QV_TOOL_KNOBS");
    ASSERT_NE(seen, nullptr);
    unsigned first = 0, second = 0;
    int width = 0;
    char decimal[8] = "";
    ASSERT_EQ(std::sscanf(seen, "cx=%d tick=%u,%u decimal=%7s", &width, &first, &second, decimal), 4) << seen;
    EXPECT_EQ(width, 1600);
    // The clock steps by its step at every reading, from its first value on.
    EXPECT_GT(first, 5000u);
    EXPECT_EQ((first - 5000u) % 7u, 0u);
    EXPECT_EQ(second, first + 7u);
    EXPECT_STREQ(decimal, ",");
  }
  unsetenv("QV_TOOL_KNOBS");
  unsetenv("QV_TOOL_LOG");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width_before);
  char decimal[8] = "";
  GetProfileString("intl", "sDecimal", ".", decimal, sizeof decimal);
  EXPECT_STRNE(decimal, ",");
}

// A redraw of a drawing with more graphics than the engine draws without a
// meter reports progress: begin, a step every tenth of the graphics with
// the scripted answers (an empty queue goes on), end; an answer of 0 stops.
TEST_F(HostTest, RedrawProgressTakesTheScriptedAnswers) {
  for (int k = 0; k < 600; ++k) {
    GraphicRecord* g = GraphicNewEx(host->app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(k % 80, 1, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, k % 80, 50, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    GraphicAdd(host->root, g);
  }
  const std::string stopped = Run("progress 1 0\nredraw");
  EXPECT_NE(stopped.find("  progress begin 600 \""), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("\" answered 1\n  progress step 120 \""), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("progress step 60 \""), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("\" answered 0\n  progress end\n"), std::string::npos) << stopped;
  EXPECT_EQ(stopped.find("progress step 180"), std::string::npos) << stopped;
  EXPECT_TRUE(host->progress_answers.empty());
  const std::string whole = Run("redraw");
  EXPECT_NE(whole.find("progress step 600 \""), std::string::npos) << whole;
  EXPECT_NE(whole.find("progress end"), std::string::npos) << whole;
}

// `view 2` makes the second viewport the drawing's active one: window
// points are read in it; `view 1` gives the main view back.
TEST_F(HostTest, PointsInTheSecondViewport) {
  host->StartTool(plugin, 0);
  ClearLog();
  const std::string out = Run("view 2\nmove @200 150\nview 1\nmove @200 150");
  EXPECT_EQ(Log(), "0:drag(40,30,0) 0:GetFieldText 0:drag(20,45,0) 0:GetFieldText ") << out;
  EXPECT_EQ(DrawingGetActiveViewport(host->drawing), host->view);
  Run("view 2");
  EXPECT_EQ(DrawingGetActiveViewport(host->drawing), host->second_view);
  EXPECT_EQ(host->ActiveView(), host->second_view);
}

// `set` writes through the setter of the variable's type: numbers are
// checked, a point takes two or three numbers, texts are taken as they are.
TEST_F(HostTest, SetWritesTypedValues) {
  TableRecord* vars = DrawingGetTable(host->drawing, "_DrawingDefaults_");
  ASSERT_NE(vars, nullptr);
  // The value the engine keeps is its own text of the number.
  EXPECT_EQ(Run("set $LUNITS 0x4").find("error"), std::string::npos);
  int32_t units = 0;
  EXPECT_EQ(TableGetIntVarEx(vars, "$LUNITS", &units), 1);
  EXPECT_EQ(units, 4);
  char kept[16] = "";
  TableGetStringVarEx(vars, "$LUNITS", kept, sizeof kept);
  EXPECT_STREQ(kept, "4");
  EXPECT_EQ(Run("set $INSBASE 1.5, 2 3").find("error"), std::string::npos);
  VertexRecord* base = VertexNewEx(0, 0, 0);
  EXPECT_EQ(TableGetVertexVarEx(vars, "$INSBASE", base), 1);
  EXPECT_EQ(VertexGetX(base), 1.5);
  EXPECT_EQ(VertexGetY(base), 2);
  EXPECT_EQ(VertexGetZ(base), 3);
  VertexDispose(&base);
  EXPECT_EQ(Run("set $TEXTFONT Liberation Sans").find("error"), std::string::npos);
  char font[64] = "";
  TableGetStringVarEx(vars, "$TEXTFONT", font, sizeof font);
  EXPECT_STREQ(font, "Liberation Sans");
  const struct {
    const char* line;
    const char* error;
  } bad[] = {
      {"set $LUNITS four", "error: line 1: $LUNITS takes a whole number"},
      {"set $LUNITS 2.5", "error: line 1: $LUNITS takes a whole number"},
      {"set $INSBASE 1", "error: line 1: $INSBASE takes a point x y [z]"},
      {"set $INSBASE 1 2 nan", "error: line 1: $INSBASE takes a point x y [z]"},
      {"set $NOSUCHVARIABLE 1", "error: line 1: unknown variable $NOSUCHVARIABLE"},
  };
  for (const auto& b : bad) EXPECT_EQ(Run(b.line), b.error) << b.line;
  EXPECT_EQ(TableGetIntVarEx(vars, "$LUNITS", &units), 1);
  EXPECT_EQ(units, 4);  // untouched by the refused values
}

// The real Select tool (PICKTOOLS40) hands a Ctrl-clicked line over by
// name: the host starts the tool named exactly "NodeEdit" (the fixture's
// tool 3 stands for the node edit plug-in, which is not built yet), not
// PICKTOOLS40's own "Edit\nNodeEdit", with the Select dragger asleep as its
// previous one; ending it resumes Select with its selection.
TEST_F(HostTest, RealSelectToolHandsOverToTheToolNamedNodeEdit) {
  const std::string out = Run(
      "load STROKETOOLS40\nload PICKTOOLS40\ntool STROKETOOLS40 0\nclick 10 10\nclick 30 10\n"
      "tool PICKTOOLS40 0\nkey ctrl down\npress 20 10\nrelease 20 10");
  ASSERT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_NE(out.find("posted \"#NodeEdit\"\n  switched to NodeEdit (" QV_LOG_TOOLS " 3)"), std::string::npos) << out;
  EXPECT_EQ(host->active.handle, plugin.handle);
  EXPECT_EQ(ToolIndex(), 3);
  EXPECT_NE(Log().find("3:SetPrevDragger 3:yourfirstIDis 3:reset"), std::string::npos) << Log();
  const std::string handed = host->Dump();
  EXPECT_NE(handed.find("selection 2\n"), std::string::npos) << handed;
  host->ApplyAnswer(0x4000);
  EXPECT_EQ(host->active.name, "PICKTOOLS40");
  EXPECT_NE(host->dragger, nullptr);
  EXPECT_EQ(host->Dump(), handed);
  EXPECT_EQ(Run("key ctrl up\nesc").find("error"), std::string::npos);
}

// A host ended while the node edit tool runs over the sleeping Select tool
// deletes both; the Select tool's deselecting on its way out reaches no
// dragger already deleted (this crashed the host).
TEST(HostEndTest, EndingWithNodeEditOverSelectDeletesBoth) {
  auto host = std::make_unique<ToolHost>();
  std::vector<qv::toolhost::ScriptStep> steps;
  std::string error, out;
  ASSERT_TRUE(qv::toolhost::ParseToolScript(
      "load STROKETOOLS40\nload PICKTOOLS40\nload KNOTTOOLS40\ntool STROKETOOLS40 0\nclick 10 10\n"
      "click 30 10\ntool PICKTOOLS40 0\nkey ctrl down\npress 20 10\nrelease 20 10\nkey ctrl up",
      &steps, &error))
      << error;
  ASSERT_TRUE(qv::toolhost::RunToolScript(*host, steps, &out, &error)) << error;
  ASSERT_NE(out.find("switched to NodeEdit (KNOTTOOLS40"), std::string::npos) << out;
  host->End();
  EXPECT_EQ(host->dragger, nullptr);
  host.reset();
}

}  // namespace
}  // namespace hosttest
