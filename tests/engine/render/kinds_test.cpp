// Viewport, OLE and surface graphics: frames and their squaring up, the
// OLE request protocol (a recording handler), facets with shared edges,
// surface drawing, drawing through paper-space viewport graphics, copies
// and the metrics rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/vertex.h"
#include "draw_fixture.h"

namespace qv::test {
namespace {

// A recording OLE handler: every request with its code and block fields.
struct FakeHandler : OleHandler {
  std::vector<std::string> log;
  int32_t answer = 1;
  FakeHandler() { request = &Request; }
  static int32_t Request(OleHandler* self, int32_t code, void* block) {
    auto* h = static_cast<FakeHandler*>(self);
    std::string line = std::to_string(code);
    switch (code) {
      case OLE_REQUEST_COPY: {
        auto* r = static_cast<OleCopyRequest*>(block);
        line += " flags " + std::to_string(r->flags);
        static_cast<OleGraphicData*>(r->target->data)->identity[0] = 77;
        break;
      }
      case OLE_REQUEST_TYPE: {
        auto* r = static_cast<OleTypeRequest*>(block);
        std::snprintf(r->buffer, static_cast<size_t>(r->size), "Picture Object");
        line += " form " + std::to_string(r->form);
        break;
      }
      case OLE_REQUEST_SELECTED:
        line += " flag " + std::to_string(static_cast<OleSelectedRequest*>(block)->flag);
        break;
      case OLE_REQUEST_DRAW:
        line += static_cast<OleDrawRequest*>(block)->dc ? " dc" : " no dc";
        break;
      default: break;
    }
    h->log.push_back(line);
    return h->answer;
  }
};

std::vector<std::pair<double, double>> Corners(GraphicRecord* g, int n, int skip = 0) {
  std::vector<std::pair<double, double>> out;
  VertexRecord* v = g->first_vertex;
  for (int i = 0; i < skip; ++i) v = v->next;
  for (int i = 0; i < n; ++i, v = v->next) out.push_back({v->x, v->y});
  return out;
}

using Corner = std::vector<std::pair<double, double>>;

class KindsTest : public DrawTest {
 protected:
  GraphicRecord* NewKind(int kind, bool with_vertices = true) {
    GraphicRecord* g = GraphicNewEx(app_, -1, kind, nullptr, with_vertices ? 1 : 0);
    return g;
  }
  GraphicRecord* Ole(FakeHandler* h) {
    GraphicRecord* g = NewKind(GRAPHIC_KIND_OLE);
    auto* d = static_cast<OleGraphicData*>(g->data);
    d->identity[0] = 1;
    d->handler = h;
    return g;
  }
};

TEST_F(KindsTest, ViewportFramesAreMadeSetAndSquaredUp) {
  GraphicRecord* g = NewKind(GRAPHIC_KIND_VIEWPORT);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ViewportGraphicGetViewID(g), 1);
  EXPECT_EQ(ViewportGraphicGetViewport(g), nullptr);  // no views table
  ASSERT_EQ(g->vertex_count, 5);
  EXPECT_EQ(g->first_vertex->flags, 0x83);
  ASSERT_EQ(ViewportGraphicSetVertices(g, 4, 3, 0, 1), 1);
  EXPECT_EQ(Corners(g, 5), (Corner{{0, 3}, {0, 1}, {4, 1}, {4, 3}, {0, 3}}));
  // Rotated by 30 degrees about its centre: squared up to the same sides.
  VertexRecord* c = VertexNewEx(2, 2, 0);
  Matrix* r = MatrixRotateZEx(nullptr, M_PI / 6, c);
  GraphicTransform(g, r, 0, 0);
  MatrixDispose(&r);
  VertexDispose(&c);
  EXPECT_NE(Corners(g, 1)[0].first, 0.0);
  ASSERT_EQ(ViewportGraphicUpdate(g), 1);
  Corner got = Corners(g, 5);
  Corner want{{0, 3}, {0, 1}, {4, 1}, {4, 3}, {0, 3}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
  }
  GraphicDispose(&g);
}

TEST_F(KindsTest, OleFrameAndRequests) {
  FakeHandler h;
  GraphicRecord* g = Ole(&h);
  ASSERT_EQ(g->vertex_count, 6);
  EXPECT_EQ(g->first_vertex->flags, 0x82);
  ASSERT_EQ(OleGraphicSetVertices(g, 4, 3, 0, 1), 1);
  EXPECT_EQ(Corners(g, 6), (Corner{{2, 2}, {0, 3}, {0, 1}, {4, 1}, {4, 3}, {0, 3}}));
  char type[32] = "";
  EXPECT_EQ(OleGraphicGetType(g, 1, type, sizeof type), 1);
  EXPECT_STREQ(type, "Picture Object");
  EXPECT_EQ(OleGraphicGetItemNumber(g), 1);
  EXPECT_EQ(OleGraphicSetBitmap(g, nullptr, 0, 0, 2, 2), 1);
  GraphicSetSelected(g, 1);
  GraphicSetSelected(g, 0);
  EXPECT_EQ(OleGraphicRelease(g), 1);
  EXPECT_EQ(h.log, (std::vector<std::string>{"6 form 1", "8", "7", "9 flag 1", "9 flag 0", "2"}));
  // Without an object the release asks nothing; without handler the
  // requests answer their defaults.
  h.log.clear();
  static_cast<OleGraphicData*>(g->data)->identity[0] = 0;
  EXPECT_EQ(OleGraphicRelease(g), -1);
  EXPECT_TRUE(h.log.empty());
  static_cast<OleGraphicData*>(g->data)->handler = nullptr;
  EXPECT_EQ(OleGraphicGetItemNumber(g), -1);
  EXPECT_EQ(OleGraphicDraw(g, nullptr, nullptr), 0);
  GraphicDispose(&g);
}

TEST_F(KindsTest, OleGraphicsAreReleasedAtDisposalAndCopiedByTheHandler) {
  FakeHandler h;
  GraphicRecord* g = Ole(&h);
  ASSERT_EQ(OleGraphicFilterConstruct(g, drawing_, 12), 1);
  EXPECT_EQ(drawing_->ole_list, g);
  GraphicRecord* copy = GraphicCopyEx2(g, nullptr, 0, GRAPHIC_COPY_VERTICES, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<OleGraphicData*>(copy->data)->identity[0], 77u);
  EXPECT_EQ(static_cast<OleGraphicData*>(copy->data)->next, nullptr);
  h.answer = 0;  // the handler refuses: no copy
  EXPECT_EQ(GraphicCopyEx2(g, nullptr, 0, GRAPHIC_COPY_KEEP_ID, 1), nullptr);
  h.answer = 1;
  EXPECT_EQ(h.log[0], "3 flags 1");
  EXPECT_EQ(h.log[1], "3 flags 0");
  h.log.clear();
  GraphicAdd(root_, g);
  GraphicDispose(&g);
  EXPECT_EQ(h.log, (std::vector<std::string>{"2"}));
  EXPECT_EQ(drawing_->ole_list, nullptr);
  GraphicDispose(&copy);
}

TEST_F(KindsTest, FacetsHideEdgesOtherFacetsShow) {
  GraphicRecord* s = NewKind(GRAPHIC_KIND_SURFACE);
  for (auto [x, y] : std::vector<Pt>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}}) {
    VertexRecord* v = VertexNewEx(x, y, 0);
    GraphicVertexAdd(s, v);
    VertexDispose(&v);
  }
  FacetRecord* a = FacetNewEx(0, 1, 2, 3);
  FacetRecord* b = FacetNewEx(2, 1, 4, 5);  // shares 1-2 with a, the other way round
  ASSERT_NE(a, nullptr);
  FacetRecord* fa = GraphicFacetAdd(s, a);
  FacetRecord* fb = GraphicFacetAdd(s, b);
  FacetDispose(&a);
  FacetDispose(&b);
  EXPECT_EQ(a, nullptr);
  EXPECT_TRUE(EdgeGetIsVisible(fa, 1));   // 1-2 in the first
  EXPECT_FALSE(EdgeGetIsVisible(fb, 0));  // 2-1 hidden in the second
  EXPECT_TRUE(EdgeGetIsVisible(fb, 1));
  EXPECT_EQ(SurfaceFacetCount(s, -1), 2);
  EXPECT_EQ(SurfaceFacetCount(s, 0), 2);
  uintptr_t it = 0;
  EXPECT_EQ(SurfaceFacetFirst(s, &it), fa);
  EXPECT_EQ(SurfaceFacetNext(s, &it, 0), fb);
  EXPECT_EQ(SurfaceFacetNext(s, &it, 0), nullptr);
  EXPECT_EQ(GraphicGetVertexOfIndex(s, 5)->x, 2.0);
  EXPECT_EQ(GraphicGetVertexOfIndex(s, 6), nullptr);
  EXPECT_EQ(GraphicGetVertexOfIndex(s, -1), nullptr);
  // Copies carry the facets.
  GraphicRecord* copy = GraphicCopyEx2(s, nullptr, 0, GRAPHIC_COPY_VERTICES, 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SurfaceFacetCount(copy, -1), 2);
  EXPECT_FALSE(EdgeGetIsVisible(SurfaceFacetNext(copy, (it = 0, SurfaceFacetFirst(copy, &it), &it), 0), 0));
  GraphicDispose(&copy);
  GraphicFacetDelete(s, fa);  // unlinked, not freed
  FacetDispose(&fa);
  EXPECT_EQ(SurfaceFacetCount(s, -1), 1);
  EXPECT_EQ(SurfaceFacetFirst(s, nullptr), fb);
  // Leaving kind 18 disposes the facets.
  GraphicSetKindEx(s, GRAPHIC_KIND_VERTEX);
  EXPECT_EQ(s->words.surface.first_facet, nullptr);
  GraphicDispose(&s);
}

TEST_F(KindsTest, SurfaceOutlinesDrawVisibleEdgesAndStopAtBadIndexes) {
  GraphicRecord* s = NewKind(GRAPHIC_KIND_SURFACE);
  for (auto [x, y] : std::vector<Pt>{{1, 1}, {5, 1}, {5, 5}, {1, 5}}) {
    VertexRecord* v = VertexNewEx(x, y, 0);
    GraphicVertexAdd(s, v);
    VertexDispose(&v);
  }
  FacetRecord* tri = FacetNewEx(0, 1, 2, -1);
  FacetRecord* bad = FacetNewEx(0, 2, 9, -1);  // 9 is past the ring
  FacetRecord* quad = FacetNewEx(0, 2, 3, -1);
  GraphicFacetAdd(s, tri);
  GraphicFacetAdd(s, bad);
  GraphicFacetAdd(s, quad);
  FacetDispose(&tri);
  FacetDispose(&bad);
  FacetDispose(&quad);
  GraphicAdd(root_, s);
  Viewport* v = NewView(100, 100);
  gdi::ClearRecordedCalls(v->dc);
  GraphicDrawEx2(s, nullptr, v, 1, 1);
  const Lines calls = Matching(gdi::RecordedCalls(v->dc), {"MoveToEx", "LineTo"});
  // The triangle: three edges, the third back to its first vertex; the
  // bad facet draws nothing; the last triangle's edge 0-2 is hidden, as
  // the first shows it.
  EXPECT_EQ(calls, (Lines{"MoveToEx 10 90", "LineTo 50 90", "LineTo 50 50", "LineTo 10 90",
                          "MoveToEx 10 90", "MoveToEx 50 50", "LineTo 10 50", "LineTo 10 90"}));
}

TEST_F(KindsTest, PaperSpaceViewportGraphicShowsTheModelCutToItsFrame) {
  // Model space: a long horizontal line at y = 5 from x = -100 to 100.
  GraphicRecord* line = NewPolyline({{-100, 5}, {100, 5}});
  line->header.flags = (line->header.flags & ~0x20000000u) | 0x40000000u;  // model space only
  // A named view of the model: x 0..10, y 0..10.
  Viewport* model = ViewportNewEx();
  RECT mr{0, 0, 100, 100};
  ViewportSetRect(model, &mr);
  ViewportSetExtentsEx(model, 0, 0, 0, 10, 10, 0, 0);
  uint16_t view = ViewNew(drawing_, "Plan", model);
  ViewportDispose(&model);
  ASSERT_NE(view, 0);
  // Paper space: a viewport graphic framing (2, 2)-(6, 6) shows that view.
  GraphicRecord* frame = GraphicNewEx(app_, -1, GRAPHIC_KIND_VIEWPORT, nullptr, 0);
  frame->header.flags = (frame->header.flags & ~0x40000000u) | 0x20000000u;
  ViewportGraphicSetData(frame, DrawingGetTable(drawing_, "_Views_"), view);
  ViewportGraphicSetVertices(frame, 2, 2, 6, 6);
  GraphicAdd(root_, frame);
  ASSERT_NE(ViewportGraphicGetViewport(frame), nullptr);
  Viewport* paper = NewView(100, 100, 96, true);
  ViewportSetModelSpace(paper, 0);
  ViewportSetPaperSpace(paper, 1);
  DrawingRedraw(drawing_, paper, nullptr, 1);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px = gdi::CopyWindowPixels(paper->window, &w, &h);
  // The model line lands at y = 2 + 5 * 0.4 = 4 (device row 60), only
  // between the frame's sides (x 20..60).
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y * w + x)]; };
  EXPECT_NE(at(40, 60), 0xFFFFFFu);
  EXPECT_EQ(at(10, 60), 0xFFFFFFu);
  EXPECT_EQ(at(80, 60), 0xFFFFFFu);
  // The frame is drawn too; the line not outside it.
  EXPECT_NE(at(20, 40), 0xFFFFFFu);
  // A selected viewport graphic shows nothing through it.
  gdi::ResizeWindow(paper->window, 100, 100);
  GraphicSetSelected(frame, 1);
  DrawingRedraw(drawing_, paper, nullptr, 0);
  px = gdi::CopyWindowPixels(paper->window, &w, &h);
  EXPECT_EQ(at(40, 60), 0xFFFFFFu);
  GraphicSetSelected(frame, 0);
}

TEST_F(KindsTest, MetricsRowsNameTheViewAndTheOleType) {
  Viewport* model = ViewportNewEx();
  uint16_t view = ViewNew(drawing_, "Elevation", model);
  ViewportDispose(&model);
  GraphicRecord* frame = GraphicNewEx(app_, -1, GRAPHIC_KIND_VIEWPORT, nullptr, 0);
  ViewportGraphicSetData(frame, DrawingGetTable(drawing_, "_Views_"), view);
  GraphicAdd(root_, frame);
  char* text = GraphicGetMetrics(frame, 1, GRAPHIC_METRICS_DETAIL | GRAPHIC_METRICS_BARS);
  EXPECT_STREQ(text, "|Graphic Type|Viewport|Name|Elevation|");
  MODLXDisposeEx(text);
  FakeHandler h;
  GraphicRecord* ole = Ole(&h);
  GraphicAdd(root_, ole);
  text = GraphicGetMetrics(ole, 1, GRAPHIC_METRICS_DETAIL | GRAPHIC_METRICS_BARS);
  EXPECT_STREQ(text, "|Graphic Type|Picture Object|");
  MODLXDisposeEx(text);
  GraphicDispose(&ole);  // before its handler goes
  // A loose viewport graphic gets no row.
  GraphicRecord* loose = GraphicNewEx(app_, -1, GRAPHIC_KIND_VIEWPORT, nullptr, 0);
  text = GraphicGetMetrics(loose, 1, GRAPHIC_METRICS_DETAIL | GRAPHIC_METRICS_BARS);
  EXPECT_EQ(text ? std::string(text).find("Viewport") : std::string::npos, std::string::npos);
  MODLXDisposeEx(text);
  GraphicDispose(&loose);
  GraphicRecord* s = NewKind(GRAPHIC_KIND_SURFACE);
  FacetRecord* f = FacetNewEx(0, 1, 2, -1);
  GraphicFacetAdd(s, f);
  FacetDispose(&f);
  GraphicAdd(root_, s);
  text = GraphicGetMetrics(s, 1, GRAPHIC_METRICS_BARS);
  EXPECT_NE(std::string(text).find("Facets|1"), std::string::npos) << text;
  MODLXDisposeEx(text);
}

}  // namespace
}  // namespace qv::test
