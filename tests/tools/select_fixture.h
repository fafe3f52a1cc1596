// A tool host with PICKTOOLS40 loaded, lines added straight to the drawing,
// and the Select tool's exports at hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tool_fixture.h"
#include "toolhost.h"
#include "win/ui.h"

namespace tooltest {

class SelectFixture : public PluginTest {
 protected:
  SelectFixture() : PluginTest("PICKTOOLS40") {}
  void SetUp() override {
    PluginTest::SetUp();
    qv::win::ClearRecorded();
  }

  // A line in the root (ids count from 1).
  GraphicRecord* Line(double x1, double y1, double x2, double y2) {
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(x1, y1, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, x2, y2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
    return g;
  }
  // A linear dimension ("QVW25DimLin") in the root: the dimension-line
  // point, then the two link points, linked to the subjects under them.
  GraphicRecord* LinearDimension(double x1, double y1, double x2, double y2, double line_y) {
    GraphicRecord* d = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    const double at[3][2] = {{x1, line_y}, {x1, y1}, {x2, y2}};
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
      VertexSet(v, at[i][0], at[i][1], 0);
      prVertexSetFlags(v, i ? (VERTEX_FLAGS_DEFAULT | VERTEX_HANDLE) & ~0xA0u : VERTEX_FLAGS_DEFAULT & ~0xE0u);
      GraphicVertexAdd(d, v);
    }
    VertexDispose(&v);
    GraphicSetRegenMethod(d, RegenMethodFromName(host->app, "QVW25DimLin"));
    GraphicAdd(host->root, d);
    GraphicSetTreeIDs(d, host->drawing);
    LinkCollectAllSubjects(host->drawing, d);
    return d;
  }
  void StartSelect(int32_t index = 0, int32_t* reset = nullptr) {
    ASSERT_NE(host->Start(plugin, index, reset, plugin.first_id), nullptr);
  }
  // A click: a press and a release at the same place.
  int32_t Click(double x, double y, int32_t flags = 0) {
    host->Point(x, y, 1 | flags);
    return host->Point(x, y, flags);
  }
  int32_t Window(double x1, double y1, double x2, double y2, int32_t flags = 0) {
    host->Point(x1, y1, 1 | flags);
    host->Drag(x2, y2, 1 | flags);
    return host->Point(x2, y2, flags);
  }
  // The selected graphics by their place in the root (1 the first).
  std::vector<int32_t> Selected() {
    std::vector<int32_t> places;
    uintptr_t it = 0;
    int32_t k = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1)) {
      ++k;
      if (GraphicGetSelected(g)) places.push_back(k);
    }
    return places;
  }
  size_t Beeps() const { return qv::win::RecordedBeeps().size(); }
  size_t Messages(uint32_t message, WPARAM wparam) const {
    size_t n = 0;
    for (const auto& m : host->log) n += m.message == message && m.wparam == wparam;
    return n;
  }
};

}  // namespace tooltest
