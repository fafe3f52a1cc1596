// The vertex, undo and result script functions: their failures, the
// vertex walk's bounds, undo counts, results reset once read, moves that
// mark the owner and the pen flag that does not, and one script of them.
#include <functional>

#include "modlx/handles.h"
#include "results.h"
#include "script_fixture.h"

namespace cmdlib_test {
namespace {

// Calls the vertex, undo and result functions directly from C++, then once through a script, on a
// fixture that adds nothing to ScriptTest. Most tests draw a line, take its handle, and reach its
// two points as vertices 0 and 1 by further handles. A call's outcome is read in two places: the
// value it returns and the global error record, which ExpectGlobal compares. Changes made through
// a handle are checked against the graphic's own points and flags, so a handle that led to a mere
// copy would be noticed.
class VertexFunctionsTest : public ScriptTest {};

TEST_F(VertexFunctionsTest, FailureTable) {
  const uint32_t line = QVWLineSingle(0, 0, 0, 10, 0, 0);
  // Freed at once but its number is kept, so the table can pass a handle that was valid and no
  // longer is.
  const uint32_t dead = QVWVertexCreate(1, 1, 1);
  ASSERT_EQ(QVWVertexDispose(dead), 0);
  struct Case {
    const char* name;
    // Status codes, handles and coordinates all come back as double, which holds every 32-bit
    // integer exactly, so one comparison serves all rows.
    std::function<double()> call;
    int32_t category, number;
    double result;
  };
  // E_FAIL, 0x80004005, read as a signed 32-bit number. The coordinate getters have no separate
  // status, so they return the failure as a coordinate.
  const double failed = -2147467259.0;
  // The order of the last two rows matters. Redo must run while nothing has been undone, and the
  // undo comes last because it takes back the line that earlier rows use before it fails.
  const Case cases[] = {
      {"Dispose of 0", [] { return QVWVertexDispose(0); }, 10, 6, E_FAIL},
      {"Dispose of a freed vertex", [&] { return QVWVertexDispose(dead); }, 10, 6, E_FAIL},
      {"Copy of 0", [] { return QVWVertexCopy(0); }, 10, 6, 0},
      {"SetXYZ of 0", [] { return QVWSetXYZ(0, 1, 2, 3); }, 10, 6, E_FAIL},
      {"SetX of a graphic", [&] { return QVWSetX(line, 1); }, 10, 6, E_FAIL},
      {"SetY of 0", [] { return QVWSetY(0, 1); }, 10, 6, E_FAIL},
      {"SetZ of 0", [] { return QVWSetZ(0, 1); }, 10, 6, E_FAIL},
      {"SetXY of 0", [] { return QVWSetXY(0, 1, 2); }, 10, 6, E_FAIL},
      {"Zero of 0", [] { return QVWVertexZero(0); }, 10, 6, E_FAIL},
      {"GetX of 0", [] { return QVWGetX(0); }, 10, 6, failed},
      {"GetY of a freed vertex", [&] { return QVWGetY(dead); }, 10, 6, failed},
      {"GetZ of 0", [] { return QVWGetZ(0); }, 10, 6, failed},
      {"PenDown of 0", [] { return QVWPenDown(0, 1); }, 10, 6, E_FAIL},
      {"Count of 0", [] { return QVWVertexCount(0); }, 10, 6, 0},
      {"At index = count", [&] { return QVWVertexAt(line, 2); }, 10, 6, 0},
      {"At index -1", [&] { return QVWVertexAt(line, -1); }, 10, 6, 0},
      {"At of 0", [] { return QVWVertexAt(0, 0); }, 10, 6, 0},
      {"Append to 0", [] { return QVWVertexAppend(0, 1, 1, 0); }, 10, 6, E_FAIL},
      {"Redo with nothing undone", [] { return QVWRedo(); }, 1, 20, E_FAIL},
      {"Undo past the first record", [] { return QVWUndo(3); }, 1, 19, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Many rows expect the same 10, 6, so a record left by the row before could pass for this
    // one's.
    cmdlib::GlobalError() = ApiErrorRecord{};
    EXPECT_EQ(c.call(), c.result);
    ExpectGlobal(c.category, c.number);
  }
  AppSetActiveDrawing(host_->app, nullptr);
  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have three different types and the braced list could not be deduced.
  for (const auto& call : {+[] { return QVWUndo(1); }, +[] { return QVWRedo(); }, +[] { return QVWUndoClear(); }}) {
    EXPECT_EQ(call(), E_FAIL);
    ExpectGlobal(1, 1);
  }
  // Reached even when a check above fails, because EXPECT, unlike ASSERT, does not leave the test.
  AppSetActiveDrawing(host_->app, drawing_);
}

TEST_F(VertexFunctionsTest, WalkMoveAndPenFlag) {
  const uint32_t line = QVWLineSingle(0, 0, 0, 10, 0, 0);
  GraphicRecord* g = GraphicFromHandle(line);
  EXPECT_EQ(QVWVertexCount(line), 2);
  const uint32_t first = QVWVertexAt(line, 0), second = QVWVertexAt(line, 1);
  // Zero is what QVWVertexAt returns on failure, so it can never be a usable vertex.
  ASSERT_NE(first, 0u);
  EXPECT_EQ(QVWGetX(second), 10);
  // A move marks the owner's extents and regeneration.
  prGraphicSetFlags(g, prGraphicGetFlags(g) & ~uint32_t{GRAPHIC_EXTENTS_DIRTY | GRAPHIC_NEEDS_REGEN});
  ASSERT_EQ(QVWSetX(second, 7), 0);
  // Read from the graphic, not through the handle: the handle must lead to the line's own point.
  EXPECT_EQ(Vertices(g)[1], (Point{7, 0, 0}));
  EXPECT_EQ(prGraphicGetFlags(g) & (GRAPHIC_EXTENTS_DIRTY | GRAPHIC_NEEDS_REGEN),
            uint32_t{GRAPHIC_EXTENTS_DIRTY | GRAPHIC_NEEDS_REGEN});
  // The pen flag alone marks nothing.
  prGraphicSetFlags(g, prGraphicGetFlags(g) & ~uint32_t{GRAPHIC_EXTENTS_DIRTY | GRAPHIC_NEEDS_REGEN});
  // Zero lifts the pen and any other value, such as the 5 below, puts it down; the argument is not
  // stored as a number.
  ASSERT_EQ(QVWPenDown(second, 0), 0);
  EXPECT_EQ(VertexGetFlags(VertexFromHandle(second)) & VERTEX_PEN_DOWN, 0u);
  EXPECT_EQ(prGraphicGetFlags(g) & (GRAPHIC_EXTENTS_DIRTY | GRAPHIC_NEEDS_REGEN), 0u);
  ASSERT_EQ(QVWPenDown(second, 5), 0);
  EXPECT_EQ(VertexGetFlags(VertexFromHandle(second)) & VERTEX_PEN_DOWN, uint32_t{VERTEX_PEN_DOWN});
  // Appended points, copies and a zeroed vertex.
  ASSERT_EQ(QVWVertexAppend(line, 3, 4, 5), 0);
  EXPECT_EQ(Vertices(g).back(), (Point{3, 4, 5}));
  // Index 2 is the point appended above; before the append it would have been one past the end.
  const uint32_t copy = QVWVertexCopy(QVWVertexAt(line, 2));
  EXPECT_EQ(VertexGetFlags(VertexFromHandle(copy)), VertexGetFlags(VertexFromHandle(QVWVertexAt(line, 2))));
  ASSERT_EQ(QVWVertexZero(copy), 0);
  // The point copied was 3, 4, 5, so coordinates left alone would add up to 12.
  EXPECT_EQ(QVWGetX(copy) + QVWGetY(copy) + QVWGetZ(copy), 0);
  ASSERT_EQ(QVWSetXY(copy, 1, 2), 0);
  EXPECT_EQ(QVWGetY(copy), 2);
  EXPECT_EQ(QVWVertexDispose(copy), 0);
}

TEST_F(VertexFunctionsTest, AReferencePointIsNotTheScriptsToFree) {
  const uint32_t line = QVWLineSingle(0, 0, 0, 10, 0, 0);
  const uint32_t at = QVWVertexCreate(5, 5, 0);
  ASSERT_EQ(QVWGraphicReferencePointSet(line, at), 0);
  // Freeing the script's vertex must not disturb the graphic: the 5 read back below comes after
  // this.
  EXPECT_EQ(QVWVertexDispose(at), 0);  // the graphic keeps a copy
  const uint32_t ref = QVWGraphicReferencePointGet(line);
  ASSERT_NE(ref, 0u);
  EXPECT_EQ(QVWGetX(ref), 5);
  // A vertex owned by a graphic is refused with the same error as a bad handle, and the handle
  // must still resolve afterwards.
  EXPECT_EQ(QVWVertexDispose(ref), E_FAIL);
  ExpectGlobal(10, 6);
  EXPECT_NE(VertexFromHandle(ref), nullptr);
}

TEST_F(VertexFunctionsTest, UndoCountsAndClear) {
  QVWLineSingle(0, 0, 0, 1, 0, 0);
  QVWLineSingle(0, 1, 0, 1, 1, 0);
  // A count of zero or less succeeds and undoes nothing, so both lines are still there.
  EXPECT_EQ(QVWUndo(0), 0);
  EXPECT_EQ(QVWUndo(-2), 0);
  EXPECT_EQ(Children().size(), 2u);
  // Two records: both undone, then the failure.
  EXPECT_EQ(QVWUndo(3), E_FAIL);
  ExpectGlobal(1, 19);
  EXPECT_TRUE(Children().empty());
  // One redo brings back one record, so one of the two lines returns.
  EXPECT_EQ(QVWRedo(), 0);
  EXPECT_EQ(Children().size(), 1u);
  EXPECT_EQ(QVWUndoClear(), 0);
  EXPECT_EQ(UndoName(), "");
  // The redone line had a record until the clear, so this fails only because the history is gone.
  EXPECT_EQ(QVWUndo(1), E_FAIL);
}

TEST_F(VertexFunctionsTest, ResultsResetOnceRead) {
  // Must start as null: the function frees whatever string the variable already holds.
  BSTR s = nullptr;
  EXPECT_EQ(qv::ole::AnsiFromBstr(QVWGetStringResult(&s)), "");
  cmdlib::KeepIntResult(-7);
  cmdlib::KeepLongResult(70000);
  cmdlib::KeepDoubleResult(2.5);
  cmdlib::KeepStringResult("kept");
  // Each number is read twice: the first read returns it, the second finds 0.
  EXPECT_EQ(QVWGetIntResult(), -7);
  EXPECT_EQ(QVWGetIntResult(), 0);
  EXPECT_EQ(QVWGetLongResult(), 70000);
  EXPECT_EQ(QVWGetLongResult(), 0);
  EXPECT_EQ(QVWGetDoubleResult(), 2.5);
  EXPECT_EQ(QVWGetDoubleResult(), 0);
  // The old string is freed, the new one stored and returned; the text stays.
  BSTR returned = QVWGetStringResult(&s);
  EXPECT_EQ(returned, s);
  EXPECT_EQ(qv::ole::AnsiFromBstr(s), "kept");
  QVWGetStringResult(&s);
  EXPECT_EQ(qv::ole::AnsiFromBstr(s), "kept");
  // The caller owns the last string stored in the variable.
  SysFreeString(s);
  // Reading does not empty the text as it does the numbers, so it is cleared here to keep it out
  // of later tests.
  cmdlib::KeepStringResult("");
}

TEST_F(VertexFunctionsTest, AScriptWalksAndMovesVertices) {
  ASSERT_EQ(Run("Dim g As Long, v As Long\n"
                "g = QVWLineSingle(0, 0, 0, 10, 0, 0)\n"
                "v = QVWVertexAt(g, 1)\n"
                "QVWSetY v, 4\n"
                "QVWVertexAppend g, 20, 0, 0\n"
                "MsgBox CStr(QVWVertexCount(g)) & \" \" & CStr(QVWGetY(v))\n"
                "MsgBox CStr(QVWGetX(0))\n"
                "QVWLineSingle 0, 5, 0, 1, 5, 0\n"
                "QVWUndo 1\n"),
            0);
  // Vertex 1 is still reached by v after the append has made a third point. The failed QVWGetX(0)
  // only yields its number and the script goes on.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"3 4", "-2147467259"}));
  // The second line was undone by the script, which leaves the first.
  ASSERT_EQ(Children().size(), 1u);
  EXPECT_EQ(Vertices(Children()[0]), (std::vector<Point>{{0, 0, 0}, {10, 4, 0}, {20, 0, 0}}));
}

}  // namespace
}  // namespace cmdlib_test
