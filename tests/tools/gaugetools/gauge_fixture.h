// What the tests of GAUGETOOLS40 share: the plug-in loaded in a tool host,
// the hatch tool started, lines and arcs in the drawing, the tool object's
// path, the local menu by position, boxes and beeps of a step.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "path_hatch.h"
#include "twin_fixture.h"
#include "win/answers.h"
#include "win/ui.h"

namespace gaugetest {

using tooltest::Points;

class GaugeTest : public tooltest::TwinTest {
 protected:
  GaugeTest() : TwinTest("GAUGETOOLS40") {}

  // A polyline in the root through the points.
  GraphicRecord* Poly(const Points& pts, GraphicRecord* parent = nullptr);
  GraphicRecord* Arc(double cx, double cy, double r, double start, double end, GraphicRecord* parent = nullptr);
  // Starts the hatch tool (index 4) and paints the view.
  void BeginHatch();
  qv::tools::CPathHatchDragger* Tool() const {
    return static_cast<qv::tools::CPathHatchDragger*>(static_cast<qv::tools::CDragger*>(host->dragger));
  }
  int32_t Click(double x, double y) { return host->Point(x, y); }
  // Local-menu item by position: 0 Close, 1 One Step Back, 2 By Entity.
  int32_t Menu(int32_t position) {
    return Fn<int32_t (*)(void*, int32_t, int32_t, void*)>("EDDonLocalMenu")(host->dragger, position, 3 + position,
                                                                          nullptr);
  }
  // The menu words the tool lists.
  std::vector<int32_t> MenuWords();
  // The path's pieces as rounded points ("arc" pieces give their two ends).
  std::vector<Points> Pieces();
  // The hatches in the root.
  std::vector<GraphicRecord*> Hatches();
  std::vector<UINT> Beeps() { return qv::win::RecordedBeeps(); }
  size_t Boxes() { return qv::win::RecordedMessageBoxes().size(); }
  void ClearRecorded() { qv::win::ClearRecorded(); }
  void Answer(int n = 1) {
    for (int i = 0; i < n; ++i) host->answers().Push(IDOK);
  }
};

}  // namespace gaugetest
