// The graphic script functions: their failure table, the drawing handle
// standing for the root, delete kept for undo, creation outside the tree,
// appends that would break the tree refused, drawing modes, the line,
// text and marker wrappers, and one script of them through QVWBasicRun.
#include <functional>

#include "gdi/headless.h"
#include "modlx/handles.h"
#include "script_fixture.h"

namespace cmdlib_test {
namespace {

// Tests the graphic script functions through the handles a script would hold, turning them back
// into engine records where the result has to be seen from inside. Most calls work on the
// application's current drawing, so tests that make a second drawing or take the current one away
// must set drawing_ back before going on. Changes to the tree are checked by count and position,
// by the undo name they leave, and by the shared error record when a call is refused.
class GraphicFunctionsTest : public ScriptTest {
 protected:
  uint32_t Root() const { return HandleFromGraphic(root_); }
  uint32_t Drawing() const { return HandleFromDrawing(drawing_); }
  // The caller owns the string and frees it with SysFreeString.
  static BSTR Ansi(const char* s) { return qv::ole::AnsiBstr(s); }
};

TEST_F(GraphicFunctionsTest, FailureTable) {
  // The line and the box become the root's two children, which makes index 2 the first one past
  // the end in the table below.
  const uint32_t line = QVWLineSingle(0, 0, 0, 10, 0, 0);
  const uint32_t box = QVWLineRectangle(0, 0, 0, 4, 4, 0);
  ASSERT_NE(line, 0u);
  VertexRecord* v = VertexNewEx(1, 2, 0);
  const uint32_t vertex = HandleFromVertex(v);
  // Not zero, so the rows that use it test the handle lookup and not just the check for 0.
  const uint32_t made_up = 0x7FFF1234u;
  // A graphic already under the box, and a graphic outside the tree.
  const uint32_t loose = QVWGraphicCreate(0, nullptr);
  ASSERT_NE(loose, 0u);
  // With this child under the loose graphic, appending the loose one to the child would close a
  // loop, which is what the "own child" row tries.
  const uint32_t child = QVWGraphicCreate(0, nullptr);
  ASSERT_EQ(QVWGraphicAppend(loose, child), 0);
  struct Case {
    const char* name;
    std::function<int64_t()> call;
    int32_t category, number;
    // Wide enough to keep handles and failure codes apart: E_FAIL is -2147467259, while an
    // unsigned handle with the same bits would be 2147500037.
    int64_t result;
  };
  // The number is 6 in each row, but the category depends on the call and even on the argument: a
  // bad index in At gives category 1, a bad parent in At gives 10. The lambdas capture the handles
  // by reference and run while these locals are alive.
  const Case cases[] = {
      {"Count of 0", [] { return QVWGraphicCount(0); }, 10, 6, 0},
      {"Count of a made-up value", [&] { return QVWGraphicCount(made_up); }, 10, 6, 0},
      {"Count of a vertex", [&] { return QVWGraphicCount(vertex); }, 10, 6, 0},
      {"At index = count", [&] { return QVWGraphicAt(Drawing(), 2); }, 1, 6, 0},
      {"At index -1", [&] { return QVWGraphicAt(Drawing(), -1); }, 1, 6, 0},
      {"At of 0", [] { return QVWGraphicAt(0, 0); }, 10, 6, 0},
      {"Dispose of 0", [] { return QVWGraphicDispose(0); }, 10, 6, E_FAIL},
      {"Dispose of the root", [&] { return QVWGraphicDispose(Root()); }, 10, 6, E_FAIL},
      {"Append of 0", [] { return QVWGraphicAppend(0, 0); }, 10, 6, E_FAIL},
      {"Append of a linked graphic", [&] { return QVWGraphicAppend(0, line); }, 10, 6, E_FAIL},
      {"Append of the root", [&] { return QVWGraphicAppend(box, Root()); }, 10, 6, E_FAIL},
      {"Append under itself", [&] { return QVWGraphicAppend(loose, loose); }, 10, 6, E_FAIL},
      {"Append under its own child", [&] { return QVWGraphicAppend(child, loose); }, 10, 6, E_FAIL},
      {"Append under a made-up parent", [&] { return QVWGraphicAppend(made_up, loose); }, 10, 6, E_FAIL},
      {"VertexAdd to 0", [&] { return QVWGraphicVertexAdd(0, vertex); }, 10, 6, E_FAIL},
      {"VertexAdd of 0", [&] { return QVWGraphicVertexAdd(line, 0); }, 10, 6, E_FAIL},
      {"Draw of 0", [] { return QVWGraphicDraw(0, 0); }, 10, 6, E_FAIL},
      {"Draw of a drawing", [&] { return QVWGraphicDraw(Drawing(), 0); }, 10, 6, E_FAIL},
      {"Copy of 0", [] { return QVWGraphicCopy(0); }, 1, 6, 0},
      {"ReferencePointSet of 0", [&] { return QVWGraphicReferencePointSet(0, vertex); }, 1, 6, E_FAIL},
      {"ReferencePointGet of 0", [] { return QVWGraphicReferencePointGet(0); }, 1, 6, 0},
      {"HandleFromID of no graphic", [] { return QVWGraphicHandleFromID(987654); }, 10, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied before each row, so that a call which fails without recording anything cannot pass
    // on the previous row's error.
    cmdlib::GlobalError() = ApiErrorRecord{};
    EXPECT_EQ(c.call(), c.result);
    ExpectGlobal(c.category, c.number);
  }
  // The line and the box are still the whole tree: no refused append or dispose changed it, and
  // the loose pair never entered it.
  EXPECT_EQ(Children().size(), 2u);

  // Without a current drawing.
  AppSetActiveDrawing(host_->app, nullptr);
  // The handles still name live objects here, so what fails is the missing drawing. Count and At
  // report number 5, the others number 1.
  const Case none[] = {
      {"Count", [&] { return QVWGraphicCount(Drawing()); }, 1, 5, 0},
      {"At", [&] { return QVWGraphicAt(Drawing(), 0); }, 1, 5, 0},
      {"Dispose", [&] { return QVWGraphicDispose(line); }, 1, 1, E_FAIL},
      {"Create", [] { return QVWGraphicCreate(0, nullptr); }, 1, 1, 0},
      {"Draw", [&] { return QVWGraphicDraw(line, 0); }, 1, 1, E_FAIL},
      {"HandleFromID", [] { return QVWGraphicHandleFromID(1); }, 1, 1, 0},
  };
  for (const Case& c : none) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.result);
    ExpectGlobal(c.category, c.number);
  }
  AppSetActiveDrawing(host_->app, drawing_);
  // Both VertexAdd rows were refused, so no graphic took the vertex over and the test has to
  // dispose of it.
  VertexDispose(&v);
}

TEST_F(GraphicFunctionsTest, ADrawingHandleCountsTheCurrentRoot) {
  QVWLineSingle(0, 0, 0, 1, 0, 0);
  const uint32_t second = QVWLineSingle(0, 1, 0, 1, 1, 0);
  EXPECT_EQ(QVWGraphicCount(Drawing()), 2);
  EXPECT_EQ(QVWGraphicCount(Root()), 2);
  EXPECT_EQ(QVWGraphicAt(Drawing(), 1), second);
  EXPECT_EQ(QVWGraphicAt(Drawing(), 0), HandleFromGraphic(Children()[0]));
  // Whichever drawing the value names.
  DrawingRecord* other = AppDrawingNewEx(host_->app, 0, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  // Set explicitly, so that the next count is taken with drawing_ current whatever making the
  // second drawing did to that setting.
  AppSetActiveDrawing(host_->app, drawing_);
  EXPECT_EQ(QVWGraphicCount(HandleFromDrawing(other)), 2);
  DrawingDispose(&other);
  AppSetActiveDrawing(host_->app, drawing_);
}

TEST_F(GraphicFunctionsTest, DisposeKeepsTheGraphicForUndo) {
  const uint32_t line = QVWLineSingle(0, 0, 0, 10, 0, 0);
  ASSERT_EQ(QVWGraphicDispose(line), 0);
  EXPECT_EQ(QVWGraphicCount(Drawing()), 0);
  EXPECT_EQ(UndoName(), "Delete Graphic");
  EXPECT_NE(GraphicFromHandle(line), nullptr);  // still alive
  ASSERT_EQ(UndoEngineUndo(drawing_), 1);
  EXPECT_EQ(QVWGraphicCount(Drawing()), 1);
  // The same handle comes back, so undo links the kept record in again and does not build a copy;
  // handles a script still holds stay good.
  EXPECT_EQ(QVWGraphicAt(Drawing(), 0), line);

  // A graphic of another drawing is refused: its record would outlive it.
  DrawingRecord* other = AppDrawingNewEx(host_->app, 0, nullptr, nullptr);
  GraphicRecord* other_root = GraphicNewEx(host_->app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
  DrawingSetGraphic(other, other_root);
  UndoEngineNew(other);
  // The context names the other drawing and its root, which puts the line there whichever drawing
  // is current.
  const DwgContext there{other, other_root, 0, 0};
  GraphicRecord* foreign = nullptr;
  ASSERT_EQ(DwgLineSingle(&there, 0, 0, 0, 1, 1, 0, &foreign, &error_), 0);
  AppSetActiveDrawing(host_->app, drawing_);
  EXPECT_EQ(QVWGraphicDispose(HandleFromGraphic(foreign)), E_FAIL);
  ExpectGlobal(10, 6);
  DrawingDispose(&other);
}

TEST_F(GraphicFunctionsTest, CreateRecordsAGraphicOutsideTheTreeWithTheDefaults) {
  // An unusual colour in the defaults table, so that finding it on the new graphic shows where it
  // came from.
  ASSERT_EQ(TableSetIntVarEx(DrawingGetTable(drawing_, "_DrawingDefaults_"), "$CECOLOR", 0x123456), 1);
  struct Case {
    const char* method;
    bool named;
  } cases[] = {{"", false}, {"No Such Method", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    BSTR name = Ansi(c.method);
    const uint32_t made = QVWGraphicCreate(GRAPHIC_KIND_TEXT, name);
    SysFreeString(name);
    ASSERT_NE(made, 0u);
    GraphicRecord* g = GraphicFromHandle(made);
    // The low six bits alone are compared; the kind value may carry other bits above them.
    EXPECT_EQ(GraphicGetKind(g) & 0x3F, GRAPHIC_KIND_TEXT);
    // An empty or unknown method name is no failure: the graphic is made with method 0.
    EXPECT_EQ(GraphicGetRegenMethod(g), 0);
    EXPECT_EQ(GraphicGetParent(g), nullptr);
    EXPECT_EQ(GraphicGetPenColor(g), 0x123456);
    EXPECT_EQ(UndoName(), "Create Graphic");
    EXPECT_EQ(QVWGraphicCount(Drawing()), 0);
    // Parent 0 means the root for an append, whereas Count and At refuse 0.
    ASSERT_EQ(QVWGraphicAppend(0, made), 0);
    EXPECT_EQ(QVWGraphicAt(Drawing(), 0), made);
    // Takes the graphic out again, because the next round expects a count of 0 after its create.
    ASSERT_EQ(QVWGraphicDispose(made), 0);
  }
  // A method of that name: the point marker kind when it is installed.
  const int32_t method = RegenMethodFromName(host_->app, "QVW30POINT");
  // The checks above have already run by now; the skip covers just the named method.
  if (method == 0) GTEST_SKIP() << "no point marker kind";
  BSTR name = Ansi("QVW30POINT");
  const uint32_t made = QVWGraphicCreate(0, name);
  SysFreeString(name);
  ASSERT_NE(made, 0u);
  EXPECT_EQ(GraphicGetRegenMethod(GraphicFromHandle(made)), method);
}

TEST_F(GraphicFunctionsTest, DrawModesOnARecordingView) {
  const uint32_t line = QVWLineSingle(10, 10, 0, 200, 100, 0);
  ASSERT_NE(line, 0u);
  HWND window = host_->view_window;
  qv::gdi::SetWindowRecording(window, TRUE);
  ViewportAttachDC(host_->view);
  const auto calls = [&](int32_t mode) {
    // Cleared before each draw, so the returned text holds the calls of that one mode.
    qv::gdi::ClearWindowRecordedCalls(window);
    EXPECT_EQ(QVWGraphicDraw(line, mode), 0);
    std::string all;
    for (const std::string& c : qv::gdi::WindowRecordedCalls(window)) all += c + "\n";
    return all;
  };
  const std::string xor_drawn = calls(1);
  EXPECT_NE(xor_drawn.find("SetROP2"), std::string::npos) << xor_drawn;
  EXPECT_NE(xor_drawn.find("LineTo"), std::string::npos) << xor_drawn;
  // Mode 2 makes no recorded call at all, while mode 0 may make some as long as none draws the
  // line.
  EXPECT_EQ(calls(2), "");
  EXPECT_EQ(calls(0).find("LineTo"), std::string::npos);
  qv::gdi::SetWindowRecording(window, FALSE);
}

TEST_F(GraphicFunctionsTest, TextTakesCp1252Bytes) {
  // In code page 1252 these bytes are an accented e and the euro sign. Both must come back as
  // single bytes; a conversion to UTF-8 would turn them into two and three.
  BSTR text = Ansi("caf\xE9 \x80");
  const uint32_t made = QVWText(1, 2, 0, text, 2.5, 0);
  SysFreeString(text);
  ASSERT_NE(made, 0u);
  EXPECT_EQ(UndoName(), "Text");
  char buffer[32] = "";
  TextGetText(GraphicFromHandle(made), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "caf\xE9 \x80");
  // A null string is the empty text.
  EXPECT_NE(QVWText(1, 5, 0, nullptr, 2.5, 0), 0u);
}

TEST_F(GraphicFunctionsTest, EachMarkerHasItsUndoName) {
  const std::pair<std::function<uint32_t()>, const char*> markers[] = {
      {[] { return QVWDot(1, 1, 0); }, "Point Dot"},       {[] { return QVWStar(1, 1, 0); }, "Point Star"},
      {[] { return QVWSquare(1, 1, 0); }, "Point Square"}, {[] { return QVWCross(1, 1, 0); }, "Point Cross"},
      {[] { return QVWCircle(1, 1, 0); }, "Point Circle"},
  };
  for (const auto& [make, undo] : markers) {
    EXPECT_NE(make(), 0u) << undo;
    EXPECT_EQ(UndoName(), undo);
  }
}

// At refuses parent 0 and returns 0, and Count of 0 is 0 again, so the first box shows "0". The
// line has no children, so At(a, 0) gives 0 and the dispose fails, which puts the message in the
// second box. Run still returns 0: a refused call does not stop the script.
TEST_F(GraphicFunctionsTest, LineWrappersThroughAScript) {
  ASSERT_EQ(Run("Dim a As Long\n"
                "a = QVWLineSingle(0, 0, 0, 10, 0, 0)\n"
                "QVWLineRectangle 0, 0, 0, 4, 3, 0\n"
                "QVWLineRotatedRectangle 0, 0, 0, 4, 0, 0, 2\n"
                "QVWLinePolygon 0, 0, 0, 5, 0, 0, 6\n"
                "QVWLinePerpendicular a, 5, 5, 0\n"
                "QVWLineParallel a, 0, 2, 0\n"
                "QVWLineMultiline 1, 1, 0\n"
                "QVWLineIrregularPolygon 2, 2, 0\n"
                "QVWText 0, 8, 0, \"hello\", 1, 0\n"
                "QVWDot 3, 3, 0\n"
                "MsgBox CStr(QVWGraphicCount(QVWGraphicAt(0, 0)))\n"
                "Dim c As Long\n"
                "c = QVWGraphicCopy(a)\n"
                "QVWGraphicAppend 0, c\n"
                "QVWGraphicDispose QVWGraphicAt(a, 0)\n"
                "MsgBox CStr(QVWGraphicCount(QVWGraphicAt(QVWGraphicAt(0,0), 0))) & QVWErrorText()\n"),
            0);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "0");
  EXPECT_EQ(boxes[1], "0Argument(s) are invalid.");
  // Ten graphics come from the drawing calls, from the line to the dot, and the appended copy
  // makes eleven.
  EXPECT_EQ(Children().size(), 11u);
}

}  // namespace
}  // namespace cmdlib_test
