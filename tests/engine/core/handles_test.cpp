// The handle table: 32-bit values of drawing, graphic, vertex and viewport
// records, dropped when the engine frees the record.
#include <gtest/gtest.h>

#include "core/handles.h"
#include "modlx40.h"

namespace {

class HandlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = AppNewEx(nullptr, nullptr, nullptr, nullptr, "HandlesTest", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    root_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing_, root_);
  }
  void TearDown() override {
    if (drawing_) DrawingDispose(&drawing_);
    AppDispose(&app_);
  }
  // A line with two vertices, under the parent when one is given.
  GraphicRecord* Line(GraphicRecord* parent) {
    GraphicRecord* g = GraphicNewEx(app_, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, 1, 1, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    if (parent) GraphicAdd(parent, g);
    return g;
  }
  static VertexRecord* FirstVertex(GraphicRecord* g) {
    uintptr_t it = 0;
    return GraphicVertexFirst(g, &it, 0, -1);
  }
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
};

TEST_F(HandlesTest, ValuesAreStableDistinctAndOfOneKind) {
  GraphicRecord* g = Line(root_);
  VertexRecord* v = FirstVertex(g);
  Viewport* view = ViewportNewEx();
  const uint32_t hd = HandleFromDrawing(drawing_), hg = HandleFromGraphic(g), hv = HandleFromVertex(v),
                 hp = HandleFromViewport(view);
  for (uint32_t h : {hd, hg, hv, hp}) EXPECT_NE(h, 0u);
  EXPECT_LT(hd, hg);
  EXPECT_LT(hg, hv);
  EXPECT_LT(hv, hp);
  EXPECT_EQ(HandleFromGraphic(g), hg);  // asked again: the same value
  EXPECT_EQ(HandleFind(HANDLE_KIND_GRAPHIC, g), hg);
  EXPECT_EQ(DrawingFromHandle(hd), drawing_);
  EXPECT_EQ(GraphicFromHandle(hg), g);
  EXPECT_EQ(VertexFromHandle(hv), v);
  EXPECT_EQ(ViewportFromHandle(hp), view);

  // A value of one kind is refused as another, both ways.
  EXPECT_EQ(DrawingFromHandle(hg), nullptr);
  EXPECT_EQ(GraphicFromHandle(hd), nullptr);
  EXPECT_EQ(ViewportFromHandle(hv), nullptr);
  EXPECT_EQ(VertexFromHandle(hp), nullptr);
  EXPECT_EQ(HandleFromRecord(HANDLE_KIND_VIEWPORT, v), 0u);
  EXPECT_EQ(HandleFind(HANDLE_KIND_VERTEX, g), 0u);
  // Drawings and graphics are recognised by their records.
  GraphicRecord* free_line = Line(nullptr);
  EXPECT_EQ(HandleFromRecord(HANDLE_KIND_DRAWING, free_line), 0u);
  EXPECT_EQ(HandleFromRecord(HANDLE_KIND_GRAPHIC, drawing_), 0u);
  EXPECT_EQ(HandleFind(HANDLE_KIND_GRAPHIC, free_line), 0u);
  // Nothing for null, 0 or an unknown kind.
  EXPECT_EQ(HandleFromRecord(HANDLE_KIND_GRAPHIC, nullptr), 0u);
  EXPECT_EQ(HandleFromRecord(7, free_line), 0u);
  EXPECT_EQ(HandleToRecord(0, HANDLE_KIND_GRAPHIC), nullptr);
  EXPECT_EQ(HandleToRecord(hg, 0), nullptr);
  GraphicDispose(&free_line);
  ViewportDispose(&view);
  EXPECT_EQ(ViewportFromHandle(hp), nullptr);
}

TEST_F(HandlesTest, FreedRecordsResolveToNothingWithTheirChildrenAndVertices) {
  // Each way the engine frees records: a graphic with a group below it, a
  // whole tree dumped, a lone vertex, and the drawing with its tree.
  GraphicRecord* group = GraphicNewEx(app_, 0, GRAPHIC_KIND_ROOT, nullptr, 0);
  GraphicAdd(root_, group);
  GraphicRecord* child = Line(group);
  const uint32_t h_group = HandleFromGraphic(group), h_child = HandleFromGraphic(child),
                 h_vertex = HandleFromVertex(FirstVertex(child));
  GraphicDispose(&group);
  EXPECT_EQ(GraphicFromHandle(h_group), nullptr);
  EXPECT_EQ(GraphicFromHandle(h_child), nullptr);
  EXPECT_EQ(VertexFromHandle(h_vertex), nullptr);

  GraphicRecord* dumped = Line(nullptr);
  GraphicRecord* dumped_child = Line(dumped);
  const uint32_t h_dumped = HandleFromGraphic(dumped), h_dumped_child = HandleFromGraphic(dumped_child),
                 h_dumped_vertex = HandleFromVertex(FirstVertex(dumped));
  GraphicDumpAll(&dumped);
  EXPECT_EQ(GraphicFromHandle(h_dumped), nullptr);
  EXPECT_EQ(GraphicFromHandle(h_dumped_child), nullptr);
  EXPECT_EQ(VertexFromHandle(h_dumped_vertex), nullptr);

  VertexRecord* lone = VertexNewEx(1, 2, 3);
  const uint32_t h_lone = HandleFromVertex(lone);
  VertexDispose(&lone);
  EXPECT_EQ(VertexFromHandle(h_lone), nullptr);

  GraphicRecord* kept = Line(root_);
  const uint32_t h_drawing = HandleFromDrawing(drawing_), h_root = HandleFromGraphic(root_),
                 h_kept = HandleFromGraphic(kept), h_kept_vertex = HandleFromVertex(FirstVertex(kept));
  DrawingDispose(&drawing_);
  EXPECT_EQ(DrawingFromHandle(h_drawing), nullptr);
  EXPECT_EQ(GraphicFromHandle(h_root), nullptr);
  EXPECT_EQ(GraphicFromHandle(h_kept), nullptr);
  EXPECT_EQ(VertexFromHandle(h_kept_vertex), nullptr);
}

TEST_F(HandlesTest, ValuesAreNeverReusedAndCostNothingUntilAsked) {
  const size_t live = qv::engine::HandleLiveCount();
  // Records that never got a value leave the table as it was.
  GraphicRecord* plain = Line(root_);
  GraphicDispose(&plain);
  EXPECT_EQ(qv::engine::HandleLiveCount(), live);

  // A record made where a freed one lay gets a new value; the old one stays dead.
  GraphicRecord* first = Line(nullptr);
  const uint32_t old_value = HandleFromGraphic(first);
  EXPECT_EQ(qv::engine::HandleLiveCount(), live + 1);
  GraphicDispose(&first);
  EXPECT_EQ(qv::engine::HandleLiveCount(), live);
  uint32_t last = old_value;
  for (int i = 0; i < 8; ++i) {
    GraphicRecord* again = Line(nullptr);
    const uint32_t value = HandleFromGraphic(again);
    EXPECT_GT(value, last);
    EXPECT_EQ(GraphicFromHandle(old_value), nullptr);
    last = value;
    GraphicDispose(&again);
  }
  EXPECT_EQ(qv::engine::HandleLastValue(), last);
  EXPECT_EQ(qv::engine::HandleLiveCount(), live);
}

}  // namespace
