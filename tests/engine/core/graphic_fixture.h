// What the graphic tests share: a stand-in drawing behind the tree's
// drawing seams, a recording wrapper, and small builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "core/drawing.h"
#include "core/extents.h"
#include "core/graphic.h"
#include "core/heap_internal.h"
#include "core/infostring.h"
#include "core/metrics.h"
#include "core/pen_brush_text.h"
#include "core/seams.h"
#include "core/vertex.h"
#include "geometry/region_grid.h"
#include "modlx40.h"

namespace graphic_test {

using namespace qv::engine;

// A drawing as the tree sees it through its seams.
struct FakeDrawing {
  int32_t modified = 0;
  int32_t next_id = 1;
  RegionGrid grid{};
  GraphicRecord* root = nullptr;
  // Returned as the result of the limits seam. The two corners are copied out even when this is
  // false, so a caller has to go by the result and not by the filled arrays.
  bool has_limits = true;
  double limmin[3] = {0, 0, 0};
  double limmax[3] = {12, 9, 0};
  TableRecord* line_styles = nullptr;
  GraphicRecord* work_plane = nullptr;
  AppRecord* app = nullptr;

  // The DrawingRecord pointer is only a disguise for this struct. It is valid for code that hands
  // it back through the seams; reading a DrawingRecord field through it would hit unrelated
  // members here.
  DrawingRecord* d() { return reinterpret_cast<DrawingRecord*>(this); }
  static FakeDrawing* Of(DrawingRecord* d) { return reinterpret_cast<FakeDrawing*>(d); }

  // A numbered kind-1 root set on the drawing, as the drawing record does.
  GraphicRecord* MakeRoot() {
    root = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    root->header.flags |= GRAPHIC_ROOT;
    // A root's parent is the drawing, not another graphic. The root_changed hook below casts this
    // pointer back to reach the region grid, so it must be set before a root box is measured.
    root->parent = d();
    GraphicSetTreeIDs(root, d());
    return root;
  }
};

inline void InstallDrawingSeams() {
  GraphicDrawingSeams s;
  s.application = [](DrawingRecord* d) { return FakeDrawing::Of(d)->app; };
  s.set_modified = [](DrawingRecord* d) { FakeDrawing::Of(d)->modified = 1; };
  s.take_next_id = [](DrawingRecord* d) { return FakeDrawing::Of(d)->next_id++; };
  s.region_grid = [](DrawingRecord* d) { return &FakeDrawing::Of(d)->grid; };
  s.root = [](DrawingRecord* d) { return FakeDrawing::Of(d)->root; };
  s.limits = [](DrawingRecord* d, double lo[3], double hi[3]) {
    FakeDrawing* f = FakeDrawing::Of(d);
    for (int i = 0; i < 3; ++i) lo[i] = f->limmin[i], hi[i] = f->limmax[i];
    return f->has_limits;
  };
  s.line_styles = [](DrawingRecord* d) { return FakeDrawing::Of(d)->line_styles; };
  // Gives out the address of the slot, not the graphic in it, so the engine can replace the work
  // plane in place.
  s.work_plane = [](DrawingRecord* d) { return &FakeDrawing::Of(d)->work_plane; };
  SetGraphicDrawingSeams(s);
  ExtentsHooks extents;
  extents.root_changed = [](RecordHeader* h) {
    // The cast from header to graphic holds only while the header sits at the very start of
    // GraphicRecord.
    auto* root = reinterpret_cast<GraphicRecord*>(h);
    FakeDrawing::Of(static_cast<DrawingRecord*>(root->parent))->grid.state = kRegionGridRebuild;
  };
  SetExtentsHooks(extents);
}

// One event seen by a recording wrapper.
struct WrapperEvent {
  std::string who;
  int32_t code;  // -1 for Attach
  intptr_t argument;
  bool operator==(const WrapperEvent&) const = default;
};
inline std::vector<WrapperEvent>* g_events = nullptr;

struct RecordingWrapper : IWrapperLink {
  std::string name;
  // Checked at Attach(0): the record must still be there.
  const void* record = nullptr;
  int32_t record_tag_at_attach = -99;
  explicit RecordingWrapper(std::string n) : name(std::move(n)) {}
  HRESULT QueryInterface(const IID&, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constant and nothing is deleted on Release, so the test that creates a wrapper
  // owns it and must keep it alive while a record can still call it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Notify(int32_t code, intptr_t argument) override {
    if (g_events) g_events->push_back({name, code, argument});
    return S_OK;
  }
  HRESULT Attach(void* object) override {
    // Reads the first 32 bits of the watched record during the call. The value stays -99 if Attach
    // never ran with a record set, and a later Attach overwrites an earlier reading.
    if (record) record_tag_at_attach = *static_cast<const int32_t*>(record);
    if (g_events) g_events->push_back({name, -1, reinterpret_cast<intptr_t>(object)});
    return S_OK;
  }
};

// Each test starts from the engine's shipped seams with a fresh stand-in
// drawing; the seams are put back as they were and the engine heap must be
// back where it was afterwards.
class GraphicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineSeams();
    InstallDrawingSeams();
    g_events = &events_;
    live_ = heap::LiveBlocks();
  }
  void TearDown() override {
    // Both trees go while g_events is still set, so notifications sent during disposal are
    // recorded too. The heap is compared only after that.
    GraphicDumpAll(&drawing_.root);
    GraphicDumpAll(&drawing_.work_plane);
    g_events = nullptr;
    EXPECT_EQ(heap::LiveBlocks(), live_);
  }
  EngineSeamsGuard seams_guard_;

  // One vertex record serves both ends: added at the first point, moved, added again, then
  // disposed. The graphic must therefore not rely on it afterwards. The caller owns the result
  // until it joins a tree.
  static GraphicRecord* NewLine(double x1, double y1, double x2, double y2) {
    GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    VertexRecord* v = VertexNewEx(x1, y1, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, x2, y2, 0);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
    return g;
  }
  static GraphicRecord* NewGroup() {
    return GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
  }
  static void AddPoint(GraphicRecord* g, double x, double y, double z = 0, uint16_t flags = 0xF3) {
    VertexRecord* v = VertexNewEx(x, y, z);
    prVertexSetFlags(v, flags);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
  }
  // The cursor starts at 0 and carries the position from GraphicFirst to GraphicNext, so both
  // calls need the same cursor, parent and mask.
  static std::vector<GraphicRecord*> Children(GraphicRecord* parent, int32_t mask) {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(parent, &it, 0, mask); c;
         c = GraphicNext(parent, &it, 0, mask))
      out.push_back(c);
    return out;
  }
  static std::vector<GraphicRecord*> ChildrenBackwards(GraphicRecord* parent, int32_t mask) {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicLast(parent, &it, 0, mask); c;
         c = GraphicPrev(parent, &it, 0, mask))
      out.push_back(c);
    return out;
  }
  static Extents* Box(GraphicRecord* g) { return GraphicGetExtentsSel(g, 0); }

  FakeDrawing drawing_;
  std::vector<WrapperEvent> events_;
  int64_t live_ = 0;
};

// With the shared pen, brush and text tables of an application.
class GraphicStylesTest : public GraphicTest {
 protected:
  // The tables start after the base has taken its block count, so their memory counts as a leak
  // unless TearDown shuts them down first.
  void SetUp() override {
    GraphicTest::SetUp();
    ASSERT_TRUE(AttributeTablesStart("0000BEEF"));
  }
  void TearDown() override {
    // Graphics go before the tables whose pens, brushes and text they may use. The base TearDown
    // dumps the same two slots again, so these calls must leave them empty.
    GraphicDumpAll(&drawing_.root);
    GraphicDumpAll(&drawing_.work_plane);
    AttributeTablesShutdown();
    GraphicTest::TearDown();
  }
};

}  // namespace graphic_test
