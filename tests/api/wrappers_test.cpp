// The script wrappers: the global record cleared first, no context, the
// new graphic's handle-table value (0 on failure), values of dead graphics
// taken as none.
#include <functional>

#include "cmdlib_fixture.h"
#include "ole/bstr.h"

namespace cmdlib_test {
namespace {

// Drives the flat script functions through their two ways of failing, a 0 value or an E_FAIL code,
// and checks what they leave in the process-wide error record. FailGlobal plants an old failure
// before a call, so a clean record afterwards shows that the call itself reset it; LastError reads
// the record the way a script would. Both work on the one record that cmdlib::GlobalError returns,
// so an expectation on it has to come before the next wrapper call. Handles made early in a test
// feed the later calls that need an existing graphic.
class WrappersTest : public CommandTest {
 protected:
  // Fills the record with 9s and E_FAIL, so a result of 0 read later must have been written by the
  // wrapper.
  void FailGlobal() {
    cmdlib::SetApiError(&cmdlib::GlobalError(), 9, 9, nullptr, 9, nullptr, 0, E_FAIL);
  }
  // Returns an empty string when the getter reports no failure. The text is freed on both paths,
  // which works because SysFreeString accepts null.
  std::string LastError() {
    BSTR text = nullptr;
    const int32_t failed = QVWLastErrorGet(&text);
    const std::string s = failed ? qv::ole::AnsiFromBstr(text) : std::string();
    SysFreeString(text);
    return s;
  }
};

TEST_F(WrappersTest, EveryWrapperReturnsItsNewGraphicsValue) {
  // Made before the table because the entity, perpendicular and parallel rows take this line's
  // handle; the open spline below serves the vertex calls after the loop.
  const uint32_t line = QVWDoubleLineSingle(0, 0, 0, 10, 0, 0);
  ASSERT_NE(line, 0u);
  const uint32_t open = QVWCurveSpline(0, 0, 0);
  ASSERT_NE(open, 0u);
  const std::pair<const char*, std::function<uint32_t()>> wrappers[] = {
      {"QVWCircleCenterAndPoint", [] { return QVWCircleCenterAndPoint(1, 1, 0, 2, 1, 0); }},
      {"QVWCircleDoublePoint", [] { return QVWCircleDoublePoint(0, 0, 0, 2, 0, 0); }},
      {"QVWCircleTriplePoint", [] { return QVWCircleTriplePoint(1, 0, 0, 0, 1, 0, -1, 0, 0); }},
      {"QVWArcCenterAndPoint", [] { return QVWArcCenterAndPoint(0, 0, 0, 1, 0, 0, 0, 1); }},
      {"QVWArcDoublePoint", [] { return QVWArcDoublePoint(0, 0, 0, 2, 0, 0, 0, 1); }},
      {"QVWArcTriplePoint", [] { return QVWArcTriplePoint(1, 0, 0, 0, 1, 0, -1, 0, 0); }},
      {"QVWArcElliptical", [] { return QVWArcElliptical(0, 0, 0, 4, 2, 0, 0, 1); }},
      {"QVWArcRotatedElliptical", [] { return QVWArcRotatedElliptical(0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 1); }},
      {"QVWArcEllipticalFixedRatio", [] { return QVWArcEllipticalFixedRatio(0, 0, 0, 0, 1, 0, 2, 0, 1); }},
      {"QVWEllipse", [] { return QVWEllipse(0, 0, 0, 4, 2, 0); }},
      {"QVWEllipseRotatedEllipse", [] { return QVWEllipseRotatedEllipse(0, 0, 0, 2, 0, 0, 0, 1, 0); }},
      {"QVWEllipseFixedRatio", [] { return QVWEllipseFixedRatio(0, 0, 0, 0, 1, 0, 2); }},
      {"QVWConstructionAngularLine", [] { return QVWConstructionAngularLine(0, 0, 0, 1, 1, 0); }},
      {"QVWConstructionHorizontalLine", [] { return QVWConstructionHorizontalLine(0, 1, 0); }},
      {"QVWConstructionVerticalLine", [] { return QVWConstructionVerticalLine(1, 0, 0); }},
      {"QVWConstructionCenterAndPointCircle", [] { return QVWConstructionCenterAndPointCircle(0, 0, 0, 1, 0, 0); }},
      {"QVWConstructionDoublePointCircle", [] { return QVWConstructionDoublePointCircle(0, 0, 0, 1, 0, 0); }},
      {"QVWConstructionTriplePointCircle",
       [] { return QVWConstructionTriplePointCircle(1, 0, 0, 0, 1, 0, -1, 0, 0); }},
      {"QVWCurveBezier", [] { return QVWCurveBezier(1, 1, 0); }},
      {"QVWCurveSpline", [] { return QVWCurveSpline(2, 2, 0); }},
      {"QVWDimensionHorizontal", [] { return QVWDimensionHorizontal(0, 0, 0, 4, 3, 0, 0, 5, 0); }},
      {"QVWDimensionVertical", [] { return QVWDimensionVertical(0, 0, 0, 4, 3, 0, 6, 0, 0); }},
      {"QVWDimensionParallel", [] { return QVWDimensionParallel(0, 0, 0, 4, 3, 0, 0, 5, 0); }},
      {"QVWDimensionHorizontalEntity", [line] { return QVWDimensionHorizontalEntity(line, 5, 3, 0); }},
      {"QVWDimensionVerticalEntity", [line] { return QVWDimensionVerticalEntity(line, 12, 0, 0); }},
      {"QVWDimensionParallelEntity", [line] { return QVWDimensionParallelEntity(line, 5, 2, 0); }},
      {"QVWDoubleLineSingle", [] { return QVWDoubleLineSingle(0, 0, 0, 1, 1, 0); }},
      {"QVWDoubleLinePolygon", [] { return QVWDoubleLinePolygon(0, 0, 0, 1, 0, 0, 5); }},
      {"QVWDoubleLineRectangle", [] { return QVWDoubleLineRectangle(0, 0, 0, 2, 1, 0); }},
      {"QVWDoubleLineRotatedRectangle", [] { return QVWDoubleLineRotatedRectangle(0, 0, 0, 2, 0, 0, 1); }},
      {"QVWDoubleLinePerpendicular", [line] { return QVWDoubleLinePerpendicular(line, 3, 2, 0); }},
      {"QVWDoubleLineParallel", [line] { return QVWDoubleLineParallel(line, 3, 2, 0); }},
      {"QVWDoubleLineMultiline", [] { return QVWDoubleLineMultiline(0, 0, 0); }},
      {"QVWDoubleLineIrregularPolygon", [] { return QVWDoubleLineIrregularPolygon(0, 0, 0); }},
  };
  for (const auto& [name, call] : wrappers) {
    SCOPED_TRACE(name);
    FailGlobal();
    // Counted anew for each row, since the graphics of the earlier rows stay in the drawing.
    const size_t before = Children().size();
    const uint32_t value = call();
    ASSERT_NE(value, 0u);
    EXPECT_EQ(cmdlib::GlobalError().result, 0) << "cleared first";
    GraphicRecord* g = GraphicFromHandle(value);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GraphicGetParent(g), root_) << "no context: the active drawing's root";
    EXPECT_EQ(Children().size(), before + 1);
  }
  FailGlobal();
  // This call and the close return a result code, so here 0 is success, the opposite of the
  // creating wrappers.
  EXPECT_EQ(QVWGraphicXYZAdd(open, 1, 2, 3), 0);
  EXPECT_EQ(cmdlib::GlobalError().result, 0);
  FailGlobal();
  EXPECT_EQ(QVWGraphicClose(open), 0);
  EXPECT_EQ(cmdlib::GlobalError().result, 0);
  // One start point, one added point and the close leave three vertices.
  EXPECT_EQ(Vertices(GraphicFromHandle(open)).size(), 3u);
}

TEST_F(WrappersTest, FailuresReachLastErrorGetUntilTheNextWrapper) {
  AppSetActiveDrawing(host_->app, nullptr);
  EXPECT_EQ(QVWCircleDoublePoint(0, 0, 0, 2, 0, 0), 0u);
  // The drawing is back before the text is read, so the message must come from the record and not
  // from the present state.
  AppSetActiveDrawing(host_->app, drawing_);
  EXPECT_EQ(LastError(), "No active drawing found.");
  EXPECT_NE(QVWCircleDoublePoint(0, 0, 0, 2, 0, 0), 0u);
  EXPECT_EQ(LastError(), "");

  // Handle 0 names no graphic, and the failure comes back as the return value as well as in the
  // record.
  EXPECT_EQ(QVWGraphicXYZAdd(0, 1, 1, 1), E_FAIL);
  EXPECT_EQ(cmdlib::GlobalError().category, 2);
  EXPECT_EQ(cmdlib::GlobalError().message_id, 6);
  EXPECT_EQ(QVWGraphicClose(0), E_FAIL);
}

TEST_F(WrappersTest, ValuesOfDeadGraphicsAreNone) {
  const uint32_t line = QVWDoubleLineSingle(0, 0, 0, 10, 0, 0);
  GraphicRecord* g = GraphicFromHandle(line);
  ASSERT_NE(g, nullptr);
  // The undo history goes first, so no recorded step still refers to the graphic when it is
  // disposed.
  UndoEngineClear(drawing_);
  GraphicDispose(&g);
  // One value was valid until the dispose; the other lies a million above it, far outside what
  // this test handed out.
  for (uint32_t dead : {line, line + 1000000u}) {
    SCOPED_TRACE(dead);
    EXPECT_EQ(QVWGraphicXYZAdd(dead, 1, 1, 1), E_FAIL);
    EXPECT_EQ(cmdlib::GlobalError().message_id, 6);
    // A creating wrapper answers 0 for the dead handle and records category 10, where the vertex
    // call returned E_FAIL.
    EXPECT_EQ(QVWDoubleLineParallel(dead, 1, 1, 0), 0u);
    EXPECT_EQ(cmdlib::GlobalError().category, 10);
    EXPECT_EQ(QVWDimensionHorizontalEntity(dead, 1, 1, 0), 0u);
    EXPECT_EQ(cmdlib::GlobalError().category, 10);
  }
}

}  // namespace
}  // namespace cmdlib_test
