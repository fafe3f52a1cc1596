// The linear and array copy tools over the Select tool through the tool
// host: copies and offsets per tool, typed counts, the counts in the
// drawing's variables, a second reset, a previous dragger that is not the
// Select tool, the pending transform, progress for long runs and an
// allocation failing in the middle of a run.
#include <string>

#include "copy_tools.h"
#include "select_fixture.h"
#include "select_tool.h"

namespace tooltest {
namespace {

class CopyToolsTest : public SelectFixture {
 protected:
  // One line (0,0)-(2,0) selected; the reference point at (1,0).
  void SelectOne(int32_t lines = 1) {
    for (int32_t i = 0; i < lines; ++i) Line(0, 3.0 * i, 2, 3.0 * i);
    StartSelect();
    host->UpdateWindow();
    Window(-1, -1, 3, 3.0 * lines);
    ASSERT_EQ(static_cast<int32_t>(Selected().size()), lines);
  }
  int32_t Field(int32_t index) { return Call0("EDDmyfirstIDis") + index; }
  // The first vertex of every graphic after the first `skip`, as "x,y".
  std::vector<std::string> Starts(int32_t skip) {
    std::vector<std::string> out;
    uintptr_t it = 0;
    int32_t k = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1)) {
      if (k++ < skip) continue;
      char b[64];
      std::snprintf(b, sizeof b, "%g,%g", VertexGetX(GraphicVertexAt(g, 0)), VertexGetY(GraphicVertexAt(g, 0)));
      out.push_back(b);
    }
    return out;
  }
  std::string UndoTitle() {
    char t[64] = "";
    UndoEngineUndoPrompt(host->drawing, t, sizeof t);
    return t;
  }
  TableRecord* Vars() { return DrawingGetTable(host->drawing, "_DrawingDefaults_"); }
};

// Copies and offsets per tool: the typed counts, the point of the run; the
// copies' first vertices (the line starts at (0,0), the reference point (1,0)).
TEST_F(CopyToolsTest, CopiesAndOffsetsPerTool) {
  struct Case {
    int32_t tool;
    std::vector<std::pair<int32_t, const char*>> typed;
    double px, py;
    std::vector<std::string> copies;
    const char* title;
  } cases[] = {
      {2, {{2, "2"}}, 4, 1, {"3,1"}, "Linear Copy"},
      {2, {{2, "4"}}, 2, 0, {"1,0", "2,0", "3,0"}, "Linear Copy"},
      {2, {{2, "1"}}, 4, 1, {}, ""},
      {5, {{2, "3"}}, 11, 0, {"5,0", "10,0"}, "Linear Fit Copy"},
      {5, {{2, "1"}}, 11, 0, {}, ""},
      {3, {{2, "2"}, {3, "3"}}, 5, 3, {"4,0", "8,0", "0,3", "4,3", "8,3"}, "Array Copy"},
      {6, {{2, "2"}, {3, "3"}}, 9, 4, {"4,0", "8,0", "0,4", "4,4", "8,4"}, "Array Fit Copy"},
      // One column: the column spacing is 0 whatever the rectangle shows.
      {6, {{2, "3"}, {3, "1"}}, 9, 5, {"0,2.5", "0,5"}, "Array Fit Copy"},
  };
  SelectOne();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const int32_t before = GraphicCount(host->root, 0, 1);
    const std::string title_before = UndoTitle();
    EXPECT_EQ(host->StartTool(plugin, c.tool), 4);
    for (const auto& [field, text] : c.typed) EXPECT_EQ(host->Type(Field(field), text), 0);
    host->Drag(c.px, c.py, 0);
    const int32_t r = host->Point(c.px, c.py, 1);
    EXPECT_EQ(r, 0x4000);
    EXPECT_EQ(Starts(before), c.copies);
    EXPECT_EQ(UndoTitle(), c.copies.empty() ? title_before : std::string(c.title));
    if (!c.copies.empty()) {  // undone and redone to the same graphics
      const std::string after = host->Dump();
      ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
      EXPECT_EQ(GraphicCount(host->root, 0, 1), before);
      ASSERT_EQ(UndoEngineRedo(host->drawing), 1);
      EXPECT_EQ(host->Dump(), after);
    }
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
    host->ApplyAnswer(r);  // ended: the Select tool again, with the same selection
    ASSERT_TRUE(host->dragger);
    EXPECT_EQ(host->active_tool_id - plugin.first_id, 0);
    while (GraphicCount(host->root, 0, 1) > before) ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  }
}

// Typed counts: 0, a negative count and 40000 leave the count unchanged;
// offsets typed move the rubber; "Indeterminate" is no offset.
TEST_F(CopyToolsTest, TypedCountsAndOffsets) {
  SelectOne();
  host->StartTool(plugin, 2);
  auto* tool = static_cast<qv::tools::CLinearCopyDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
  EXPECT_EQ(tool->count(), 2);
  for (const char* text : {"0", "-3", "40000", "5"}) host->Type(Field(2), text);
  EXPECT_EQ(tool->count(), 5);
  EXPECT_EQ(host->Type(Field(0), "7"), 0);
  EXPECT_DOUBLE_EQ(tool->offset_x(), 7);
  host->Type(Field(0), "Indeterminate");
  EXPECT_DOUBLE_EQ(tool->offset_x(), 7);
  CString text;
  EXPECT_EQ(tool->GetFieldText(2, &text), 1009);
  EXPECT_STREQ(static_cast<const char*>(text), "5");
  EXPECT_EQ(Call1("EDDpredefined", 0), 1023);
  // Enter runs the copy at the current offset.
  EXPECT_EQ(host->Enter(), 0x4000);
  EXPECT_EQ(Starts(1), (std::vector<std::string>{"7,0", "14,0", "21,0", "28,0"}));
}

// The counts come from the drawing's variables at the first reset and go
// back at the reset of byebye; a stored count beyond the edit bar's reads
// as its largest, a negative one as 0 (no copies); a second reset with a
// drawing answers 0x4000.
TEST_F(CopyToolsTest, CountsLiveInTheDrawingVariables) {
  SelectOne();
  TableSetIntVar(Vars(), qv::tools::kVarCopySets, 4);
  host->StartTool(plugin, 2);
  auto* tool = static_cast<qv::tools::CLinearCopyDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
  EXPECT_EQ(tool->count(), 4);
  host->Type(Field(2), "6");
  EXPECT_EQ(Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, host->drawing), 0x4000);
  host->ApplyAnswer(0x4000);  // byebye writes the count back
  int32_t v = 0;
  ASSERT_TRUE(TableGetIntVar(Vars(), qv::tools::kVarCopySets, &v));
  EXPECT_EQ(v, 6);
  TableSetIntVar(Vars(), qv::tools::kVarCopyRows, 3);
  TableSetIntVar(Vars(), qv::tools::kVarCopyCols, 2);
  host->StartTool(plugin, 3);
  auto* array = static_cast<qv::tools::CArrayCopyDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
  EXPECT_EQ(array->rows(), 3);
  EXPECT_EQ(array->columns(), 2);
  host->ApplyAnswer(host->Cancel());
  // Beyond the edit bar's largest count: read as that count.
  TableSetIntVar(Vars(), qv::tools::kVarCopySets, 32750);
  host->StartTool(plugin, 5);
  EXPECT_EQ(static_cast<qv::tools::CLinearCopyDragger*>(static_cast<qv::tools::CDragger*>(host->dragger))->count(), 32699);
  host->ApplyAnswer(host->Cancel());
  TableSetIntVar(Vars(), qv::tools::kVarCopySets, -3);
  host->StartTool(plugin, 2);
  tool = static_cast<qv::tools::CLinearCopyDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
  EXPECT_EQ(tool->count(), 0);
  host->Drag(5, 0, 0);
  EXPECT_EQ(host->Point(5, 0, 1), 0x4000);
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 1);
  host->ApplyAnswer(0x4000);
  TableSetIntVar(Vars(), qv::tools::kVarCopyRows, -2);
  host->StartTool(plugin, 3);
  host->Drag(5, 5, 0);
  EXPECT_EQ(host->Point(5, 5, 1), 0x4000);
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 1);  // negative rows make no positions
}

// A copy tool whose previous dragger is not the Select tool draws nothing
// and answers 0x4000; a cancelled one, ended by the host, leaves the Select
// tool's view as it was.
TEST_F(CopyToolsTest, NeedsTheSelectToolAndCancelLeavesItsView) {
  Line(0, 0, 2, 0);
  int32_t r = 0;
  ASSERT_NE(host->Start(plugin, 2, &r, plugin.first_id), nullptr);
  EXPECT_EQ(r, 0x4000);
  host->End();
  StartSelect();
  host->UpdateWindow();
  Window(-1, -1, 3, 3);
  host->UpdateWindow();
  const std::vector<uint32_t> view = host->Pixels();
  host->StartTool(plugin, 3);
  host->Drag(5, 5, 0);
  EXPECT_NE(host->Pixels(), view);
  r = host->Cancel();
  EXPECT_EQ(r, 0x4000);
  host->ApplyAnswer(r);
  EXPECT_EQ(host->active_tool_id - plugin.first_id, 0);
  EXPECT_EQ(host->Pixels(), view);
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 1);
}

// Typed factors pending in the Select tool: position 0 gets a transformed copy too.
TEST_F(CopyToolsTest, PendingTransformCopiesOntoTheSelectionItself) {
  SelectOne();
  host->Type(Call0("EDDmyfirstIDis"), "2");  // x factor 2, not applied
  host->StartTool(plugin, 2);
  auto* select = static_cast<qv::tools::CSelectDragger*>(static_cast<qv::tools::CDragger*>(host->dragger)->previous());
  host->Drag(4, 0, 0);
  EXPECT_EQ(host->Point(4, 0, 1), 0x4000);
  EXPECT_EQ(select->display_flags(), 7);  // the Select tool shown again with its flags set
  // Scaled by 2 about (1,0): (-1,0) at the place of the selection, then 3 to the right.
  EXPECT_EQ(Starts(1), (std::vector<std::string>{"-1,0", "2,0"}));
}

// Progress: shown once the run is projected beyond about two seconds (the
// tick clock steps 10 per reading), steps at multiples of a tenth, an answer
// of 0 stops the run with what was made kept in its record.
TEST_F(CopyToolsTest, ProgressForLongRunsAndStop) {
  SelectOne();
  host->StartTool(plugin, 2);
  host->Type(Field(2), "301");
  host->progress_answers = {1, 1, 0};
  host->notes.clear();
  host->Drag(2, 0, 0);
  EXPECT_EQ(host->Point(2, 0, 1), 0x4000);
  std::vector<std::string> progress;
  for (const std::string& n : host->notes)
    if (n.rfind("progress", 0) == 0) progress.push_back(n);
  EXPECT_EQ(progress, (std::vector<std::string>{"progress begin 300 \"Copying...\"",
                                                "progress step 30 \"Copying...\" answered 1",
                                                "progress step 60 \"Copying...\" answered 1",
                                                "progress step 90 \"Copying...\" answered 0", "progress end"}));
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 91);
  EXPECT_EQ(UndoTitle(), "Linear Copy");
  ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 1);
  // A short run shows nothing.
  host->ApplyAnswer(0x4000);
  host->StartTool(plugin, 2);
  host->Type(Field(2), "3");
  host->notes.clear();
  host->Drag(2, 0, 0);
  host->Point(2, 0, 1);
  for (const std::string& n : host->notes) EXPECT_NE(n.rfind("progress", 0), 0u) << n;
}

// The tick clock wrapping around during the run: the elapsed time is
// measured across the wrap, so the long run still shows its progress.
TEST_F(CopyToolsTest, ProgressMeasuredAcrossTheClocksWrap) {
  host.reset();
  qv::toolhost::HostOptions options;
  options.tick_start = 0xFFFFFFF0u;  // the run starts just before the wrap
  host = std::make_unique<qv::toolhost::ToolHost>(options);
  plugin = host->Load("PICKTOOLS40");
  ASSERT_NE(plugin.handle, nullptr);
  SelectOne();
  host->StartTool(plugin, 2);
  host->Type(Field(2), "301");
  host->notes.clear();
  host->Drag(2, 0, 0);
  EXPECT_EQ(host->Point(2, 0, 1), 0x4000);
  ASSERT_FALSE(host->notes.empty());
  bool begun = false;
  for (const std::string& n : host->notes) begun = begun || n == "progress begin 300 \"Copying...\"";
  EXPECT_TRUE(begun);
  EXPECT_EQ(GraphicCount(host->root, 0, 1), 301);
}

// An allocation failing in the middle of a run: 0xC000, the copies made so
// far in the closed record, the cursor back, the progress ended.
TEST_F(CopyToolsTest, FailedAllocationMidRunKeepsWhatWasMade) {
  SelectOne(3);
  const HCURSOR cursor = GetCursor();
  bool partial = false;
  for (int n = 1; n < 80 && !partial; ++n) {
    SCOPED_TRACE(n);
    host->StartTool(plugin, 2);
    host->Type(Field(2), "4");
    host->Drag(5, 0, 0);
    MODLXTestFailAllocation(n);
    const int32_t r = host->Point(5, 0, 1);
    MODLXTestFailAllocation(0);
    const int32_t made = GraphicCount(host->root, 0, 1) - 3;
    EXPECT_EQ(GetCursor(), cursor);
    size_t begun = 0, ended = 0;
    for (const std::string& note : host->notes) begun += note.rfind("progress begin", 0) == 0, ended += note == "progress end";
    EXPECT_EQ(begun, ended);
    if (r == 0xC000 && made > 0 && made < 9) {
      partial = true;
      EXPECT_EQ(UndoTitle(), "Linear Copy");
      ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
      EXPECT_EQ(GraphicCount(host->root, 0, 1), 3);
    }
    while (GraphicCount(host->root, 0, 1) > 3) ASSERT_EQ(UndoEngineUndo(host->drawing), 1);
    if (host->dragger && host->active_tool_id - plugin.first_id == 2) {
      host->ApplyAnswer(0x4000);
    }
    if (!host->dragger || host->active_tool_id != plugin.first_id) {
      host->End();
      StartSelect();
      Window(-1, -1, 3, 9);
    }
  }
  EXPECT_TRUE(partial);
}

}  // namespace
}  // namespace tooltest
