// BOWTOOLS40 loaded in a tool host, with helpers shared by its tests: the
// committed graphic's arc values, the host's field walk, typed texts in the
// drawing's units, undo and redo to the same dump.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "mfc/cstring.h"
#include "graphic_dragger.h"
#include "tool_fixture.h"

namespace tooltest {

constexpr double kPi = 3.14159265358979323846;

class BowTest : public PluginTest {
  // Public: the tables of the tests call them from lambdas.
 public:
  BowTest() : PluginTest("BOWTOOLS40") {}
  // Starts tool `index`; the reset's answer.
  int32_t StartTool(int32_t index) {
    int32_t r = 0;
    EXPECT_NE(host->Start(plugin, index, &r), nullptr) << index;
    return r;
  }
  template <class T>
  T* Tool() { return static_cast<T*>(host->dragger); }
  GraphicRecord* Added() { return Fn<GraphicRecord* (*)(void*)>("EDDgetAddedGraphic")(host->dragger); }
  GraphicRecord* Temp() {
    return static_cast<qv::tools::CGraphicDragger*>(host->dragger)->temp_graphic();
  }
  // The host's walk of the changed fields (and its echo): the texts shown.
  std::string Field(int32_t id) {
    host->Pump();
    CString t;
    auto first = Fn<int32_t (*)(void*, CString*)>("EDDgetfirstchangedcontents");
    auto next = Fn<int32_t (*)(void*, CString*)>("EDDgetnextchangedcontents");
    for (int32_t k = first(host->dragger, &t); k; k = next(host->dragger, &t)) {
      host->fields[k] = static_cast<const char*>(t);
      host->Type(k, t);
    }
    return host->fields[id];
  }
  void Walk() { Field(500); }
  std::string Len(double v) {
    char b[256] = "";
    DrawingStdNumericToText(host->drawing, v, b, 256, 0);
    return b;
  }
  std::string Ang(double v) {
    char b[256] = "";
    DrawingStdAngleToText(host->drawing, v, b, 256, 0);
    return b;
  }
  // Centre, radius, start and end of an arc graphic.
  struct ArcValues {
    double cx, cy, r, start, end;
  };
  static ArcValues Values(GraphicRecord* g) {
    VertexRecord* c = ArcGetCenter(g);
    return {c ? VertexGetX(c) : NAN, c ? VertexGetY(c) : NAN, ArcGetMajor(g), ArcGetStart(g), ArcGetEnd(g)};
  }
  // Undo takes the last commit away, redo gives the same dump back.
  void CheckUndoRedo() {
    const std::string done = host->Dump();
    ASSERT_TRUE(UndoEngineUndo(host->drawing));
    EXPECT_NE(host->Dump(), done);
    ASSERT_TRUE(UndoEngineRedo(host->drawing));
    EXPECT_EQ(host->Dump(), done);
  }
  // A click as the host's script gives it: the pointer moves there, then the point.
  int32_t Click(double x, double y) {
    host->Drag(x, y);
    return host->Point(x, y);
  }
  void SetClockwise(int32_t clockwise) {
    UnitsSetAngularDirection(DrawingGetTable(host->drawing, "_DrawingDefaults_"), clockwise);
  }
  int32_t Step() { return static_cast<qv::tools::CDragger*>(host->dragger)->step(); }
  // A plain line y = 10 from x 0 to 80 and a circle around (40, 40) of
  // radius 10, for the tangent tools.
  void AddTargets() {
    AddLine(false, 80);
    AddCircle(40, 40, 10);
  }
  // A line from (0, 10) to (end_x, 10), unlimited when asked.
  GraphicRecord* AddLine(bool unlimited, double end_x = 40) {
    GraphicRecord* line = GraphicNewEx(host->app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 1);
    VertexRecord* w = VertexNewEx(0, 10, 0);
    GraphicVertexAdd(line, w);
    VertexSet(w, end_x, 10, 0);
    GraphicVertexAdd(line, w);
    VertexDispose(&w);
    if (unlimited) GraphicSetUnlimited(line, 1);
    GraphicRecord* added = GraphicAdd(host->root, line);
    MODLXResult(1);
    return added;
  }
  GraphicRecord* AddCircle(double x, double y, double r) {
    GraphicRecord* c = GraphicNewEx(host->app, 0xFFFF, GRAPHIC_KIND_ARC, nullptr, 1);
    ArcSetXYR(c, x, y, 0, r);
    GraphicRecord* added = GraphicAdd(host->root, c);
    MODLXResult(1);
    return added;
  }
  // Clicks that take each tool through all its steps to a commit (with AddTargets).
  struct Point2 {
    double x, y;
  };
  static std::vector<Point2> ToolClicks(int32_t tool) {
    switch (tool) {
      case 0: case 10: return {{20, 20}, {25, 20}};
      case 1: case 11: return {{20, 20}, {30, 20}};
      case 2: return {{50.2, 40}, {54, 40}, {54, 40}};
      case 3: return {{20, 10.2}, {20, 16}, {20, 16}};
      case 4: case 12: return {{20, 20}, {30, 20}, {25, 25}};
      case 5: case 6: return {{20, 20}, {25, 20}, {25, 20}, {20, 25}};
      case 7: return {{10, 20}, {20, 20}, {20, 20}, {15, 25}};
      case 8: return {{50.2, 40}, {54, 40}, {54, 40}, {58, 40}, {54, 44}};
      case 9: return {{20, 10.2}, {20, 16}, {20, 16}, {26, 16}, {20, 22}};
    }
    return {};
  }
  // The view after the tool's own drawing equals a fresh render.
  void ExpectFreshRender() {
    const std::vector<uint32_t> after = host->Pixels();
    DrawingRedraw(host->drawing, host->view, nullptr, 0);
    EXPECT_EQ(after, host->Pixels());
  }
};

}  // namespace tooltest
