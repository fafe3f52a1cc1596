// The corner tools' tests: a tool host with XTRATOOLS40 or the program's
// own stub table loaded, graphics made straight in the root (polylines,
// double lines, arcs), clicks, and the messages and beeps of a step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corner_dragger.h"
#include "fillet.h"
#include "toolhost.h"
#include "win/answers.h"
#include "win/ui.h"

namespace xtratest {

using Points = std::vector<std::pair<double, double>>;

class HostTest : public testing::Test {
 protected:
  explicit HostTest(const char* plugin_name) : plugin_name_(plugin_name) {}
  void SetUp() override;
  void TearDown() override;

  // A polyline in the root through the points (closed: the first repeated).
  GraphicRecord* Poly(Points pts, bool closed = false);
  // A double line of the kind along the points; null when the kind is missing.
  GraphicRecord* DLine(Points pts, double width, int32_t alignment = 0, int16_t brush = 0, bool closed = false);
  GraphicRecord* Circle(double cx, double cy, double r, double start = 0, double end = 0);
  // Starts tool `index` of the loaded plug-in and paints the view.
  void Begin(int32_t index);
  int32_t Click(double x, double y) { return host->Point(x, y); }
  // The texts and types of the message boxes and the beeps since the last call.
  std::vector<std::pair<std::string, UINT>> Boxes();
  std::vector<UINT> Beeps();
  void Clear() { qv::win::ClearRecorded(); }
  // The normal graphics of the root, in order.
  std::vector<GraphicRecord*> Graphics();
  std::vector<std::pair<double, double>> VerticesOf(GraphicRecord* g);
  // The text of a field after the host walked the changed contents (and echoed them).
  std::string Field(int32_t id);
  // A length as the drawing writes it.
  std::string Len(double v);
  int32_t DLineKind() const { return RegenMethodFromName(host->app, "QVW25DblLine"); }

  // The root's graphics with their children (cut lines, gaps), without the undo titles.
  std::string Canon();
  // Undo gives back `before` (and the undo prompt is `title`), redo the result.
  void ExpectUndoRedo(const std::string& before, const char* title = "Fillet");
  std::vector<GraphicRecord*> OfKind(int32_t kind);
  // Whether the double line has a cut line at its vertex (its two points into *cut).
  bool CutAt(GraphicRecord* dline, int32_t index, Points* cut = nullptr);

  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;

 private:
  const char* plugin_name_;
};

// XTRATOOLS40 as the host loads it.
class XtraTest : public HostTest {
 protected:
  XtraTest() : HostTest("XTRATOOLS40") {}
};

// The stub table of this program: tool 0 records which corner operation
// ran, tool 1 is the fillet of this program's own build.
class StubTest : public HostTest {
 protected:
  StubTest() : HostTest("XTRASTUB") {}
};

}  // namespace xtratest

namespace qv::tools {

// The corner base with every operation recorded (and answering `answer`).
class CRecordingCorner : public CCornerDragger {
 public:
  int32_t CornerAdjacent() override { return Note("Adjacent"); }
  int32_t CornerSkipOne() override { return Note("SkipOne"); }
  int32_t CornerWholePolyline() override { return Note("WholePolyline"); }
  int32_t CornerTwoEnds() override { return Note("TwoEnds"); }
  int32_t CornerParallel(VertexRecord* reference) override {
    return Note(reference == reference_ ? "Parallel(reference)" : reference ? "Parallel(pick)" : "Parallel()");
  }
  int32_t CornerArcArc() override { return Note("ArcArc"); }
  int32_t CornerArcLine() override { return Note("ArcLine"); }

  std::vector<std::string> ran;
  int32_t answer = 1;

 private:
  int32_t Note(const char* what) {
    ran.push_back(what);
    return answer;
  }
};

}  // namespace qv::tools
