// What the double-line and hatch-wizard tests share: an application (the
// current one) with, on request, the fixture kind
// "QVW25OtherKind" bound into its methods, polyline builders, and a check
// that every engine block is given back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/app.h"
#include "core/graphic.h"
#include "core/heap_internal.h"
#include "core/vertex.h"
#include "modlx40.h"
#include "plugins/regen.h"
#include "win/module.h"

namespace geomtest {

struct Pt {
  double x, y;
};

class DraftingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live_ = qv::engine::heap::LiveBlocks();
    app_ = AppNewEx(nullptr, nullptr, "", nullptr, "Drafting", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    for (GraphicRecord*& g : made_) GraphicDispose(&g);
    AppDispose(&app_);
    EXPECT_EQ(qv::engine::heap::LiveBlocks(), live_);
  }
  // Binds the fixture kinds (built beside the test programs).
  void BindDraftingKinds() {
    const std::string folder =
        qv::win::ModuleFolder(qv::engine::EngineModule()) + "drafting_kinds/";
    qv::engine::regen::AppStart(app_, AppGetTable(app_, qv::engine::kRegenMethodsSuffix), folder.c_str());
    ASSERT_NE(RegenMethodFromName(app_, "QVW25OtherKind"), 0);
  }
  // A kind-11 polyline owned by the test: the first vertex pen up.
  GraphicRecord* Polyline(const std::vector<Pt>& points, bool closed = false) {
    GraphicRecord* g = Keep(GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1));
    AddPoints(g, points);
    if (closed) GraphicSetClosed(g, 1);
    return g;
  }
  static void AddPoints(GraphicRecord* g, const std::vector<Pt>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      VertexRecord* v = VertexNewEx(points[i].x, points[i].y, 0);
      prVertexSetFlags(v, i == 0 ? 0xF2 : 0xF3);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
  }
  GraphicRecord* Keep(GraphicRecord* g) {
    made_.push_back(g);
    return g;
  }
  // The vertices of a graphic as (x, y, flags).
  struct V {
    double x, y;
    uint32_t flags;
  };
  static std::vector<V> Vertices(GraphicRecord* g) {
    std::vector<V> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0))
      out.push_back({VertexGetX(v), VertexGetY(v), VertexGetFlags(v)});
    return out;
  }

  AppRecord* app_ = nullptr;
  std::vector<GraphicRecord*> made_;
  int64_t live_ = 0;
};

}  // namespace geomtest
