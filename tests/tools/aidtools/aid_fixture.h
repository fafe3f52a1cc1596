// AIDTOOLS40 loaded in a tool host, with the helpers its tests share: tool
// starts and clicks, the view's window, scene graphics (plain and on the
// construction layer), beeps and the fresh-render check.
#pragma once

#include <string>
#include <vector>

#include "construction.h"
#include "graphic_dragger.h"
#include "tool_fixture.h"
#include "win/ui.h"

namespace tooltest {

// Drives one tool of the plug-in at a time: StartTool makes it the host's current dragger, Click
// feeds it points, and the accessors read the state of that same dragger. They cast it without a
// check, so a tool of the fitting class must be running when they are called. Line and Circle put
// scene graphics under the host's root for the tools to work on.
class AidTest : public PluginTest {
 public:
  AidTest() : PluginTest("AIDTOOLS40") {}
  int32_t StartTool(int32_t index) {
    int32_t r = 0;
    EXPECT_NE(host->Start(plugin, index, &r), nullptr) << index;
    return r;
  }
  // T has to be the class of the tool started last, as the cast is not checked.
  template <class T>
  T* Tool() { return static_cast<T*>(host->dragger); }
  int32_t Step() { return static_cast<qv::tools::CDragger*>(host->dragger)->step(); }
  GraphicRecord* Temp() { return static_cast<qv::tools::CGraphicDragger*>(host->dragger)->temp_graphic(); }
  GraphicRecord* Added() { return Fn<GraphicRecord* (*)(void*)>("EDDgetAddedGraphic")(host->dragger); }
  int32_t Click(double x, double y) {
    // The pointer is moved to the place before the click, so the tool sees a drag there first, as
    // with a real mouse.
    host->Drag(x, y);
    return host->Point(x, y);
  }
  int32_t Reset(DrawingRecord* drawing) { return Fn<int32_t (*)(void*, DrawingRecord*)>("EDDreset")(host->dragger, drawing); }
  struct Window {
    double x1, y1, x2, y2;
  };
  // The extents are copied out as numbers, so a window taken before a step can be compared with
  // one taken after it.
  Window View() {
    Extents* e = ViewportGetExtents(host->view);
    return {ExtentsGetX1(e), ExtentsGetY1(e), ExtentsGetX2(e), ExtentsGetY2(e)};
  }
  size_t Beeps() { return qv::win::RecordedBeeps().size(); }
  GraphicRecord* Line(double x1, double y1, double x2, double y2) {
    GraphicRecord* g = GraphicNewEx(host->app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
    // One vertex record serves both ends: it is added, moved to the second point, added again and
    // then disposed here.
    VertexRecord* w = VertexNewEx(x1, y1, 0);
    GraphicVertexAdd(g, w);
    VertexSet(w, x2, y2, 0);
    GraphicVertexAdd(g, w);
    VertexDispose(&w);
    GraphicRecord* added = GraphicAdd(host->root, g);
    MODLXResult(1);
    return added;
  }
  GraphicRecord* Circle(double x, double y, double r) {
    GraphicRecord* c = GraphicNewEx(host->app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 1);
    ArcSetXYR(c, x, y, 0, r);
    GraphicRecord* added = GraphicAdd(host->root, c);
    MODLXResult(1);
    return added;
  }
  GraphicRecord* OnConstructionLayer(GraphicRecord* g) {
    GraphicSetLayer(g, static_cast<int16_t>(qv::tools::GetConstructionLayer(host->drawing)));
    return g;
  }
  void ExpectFreshRender() {
    // The pixels must be taken before the redraw, as they hold what the tool's own drawing left on
    // the screen.
    const std::vector<uint32_t> after = host->Pixels();
    DrawingRedraw(host->drawing, host->view, nullptr, 0);
    EXPECT_EQ(after, host->Pixels());
  }
  // The view as the window's own paint shows it: erased, then drawn again.
  void ExpectAsRepainted() {
    const std::vector<uint32_t> after = host->Pixels();
    host->UpdateWindow();
    EXPECT_EQ(after, host->Pixels());
  }
  // The clicks that take each made tool through its steps.
  struct Point2 {
    double x, y;
  };
  static std::vector<Point2> ToolClicks(int32_t tool) {
    switch (tool) {
      case 0: return {{20, 20}, {30, 25}};
      case 1: case 2: case 3: return {{20, 20}};
      case 4: return {{10, 10}, {40, 30}};
      case 6: case 8: return {{30, 30}};
      case 7: return {{10, 10}, {20, 10}};
      case 5: case 9: case 10: case 12: return {{10, 10}, {40, 30}};
      case 11: return {{30, 30}};
      // Tool 13 gets two clicks on the same point.
      case 13: return {{20, 10}, {20, 10}};
    }
    return {};
  }
  // Each number from 0 to 13 stands here once, with 5 after 8, and each has a case in ToolClicks,
  // so a loop over this list does not meet the empty answer.
  static constexpr int32_t kMadeTools[] = {0, 1, 2, 3, 4, 6, 7, 8, 5, 9, 10, 11, 12, 13};
};

}  // namespace tooltest
