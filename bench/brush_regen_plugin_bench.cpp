// Regenerating the hatches of 1000 cross-hatched rooms (closed polylines of
// 40 vertices, 360 hatch lines each) through the brush kind, beside a full
// redraw of the same hatches, already regenerated, into a 2000 by 2000
// window where the hatch spacing is 2 pixels, in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "gdi/headless.h"
#include "modlx40.h"

namespace {

constexpr int kRooms = 1000;

struct Rooms {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  int32_t kind = 0;
  std::vector<GraphicRecord*> rooms;
  HWND window = nullptr;
  Viewport* view = nullptr;

  Rooms() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "BrushBench", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    GraphicRecord* root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    kind = RegenMethodFromName(app, "QVW25Brush");
    TableRecord* styles = DrawingGetTable(drawing, "_BrushStyles_");
    const int16_t style = BrushStyleNew(styles, "LINES", MODLX_BRUSHSTYLE_VECTOR);
    BrushStyleAddPattern(styles, style, BrushPatternNew(0, 0, 0, 0, 0.1, 0, nullptr));
    float scale = 1, angle = 0, zero = 0;
    int32_t colour = RGB(0, 0, 160);
    uint16_t cross = 1;
    const uint16_t brush = BrushSetAttributes(0, &scale, &angle, &colour, &zero, &zero, &cross, &style);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    // Rooms of 20 by 16 units, ten vertices a side, on a 32 by 32 grid of
    // 2.5 units (they overlap): the world 0..100 in both directions.
    for (int i = 0; i < kRooms; ++i) {
      const double x0 = (i % 32) * 2.5, y0 = (i / 32) * 2.5;
      GraphicRecord* g = GraphicNewEx(app, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
      const double corners[5][2] = {{x0, y0}, {x0 + 20, y0}, {x0 + 20, y0 + 16}, {x0, y0 + 16}, {x0, y0}};
      for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 10; ++k) {
          const double t = k / 10.0;
          VertexSet(v, corners[side][0] + t * (corners[side + 1][0] - corners[side][0]) + 0.013,
                    corners[side][1] + t * (corners[side + 1][1] - corners[side][1]) + 0.017, 0);
          prVertexSetFlags(v, side == 0 && k == 0 ? 0xF2 : 0xF3);
          GraphicVertexAdd(g, v);
        }
      VertexSet(v, x0 + 0.013, y0 + 0.017, 0);
      GraphicVertexAdd(g, v);
      GraphicSetClosed(g, 1);
      GraphicSetBrush(g, brush);
      GraphicAdd(root, g);
      rooms.push_back(g);
    }
    VertexDispose(&v);
    window = qv::gdi::NewWindow(2000, 2000);
    view = ViewportNewEx();
    RECT r{0, 0, 2000, 2000};
    ViewportSetRect(view, &r);
    ViewportSetExtentsEx(view, 0, 0, 0, 100, 100, 0, 0);
    ViewportSetGDIStuff(view, window, nullptr, MM_TEXT, 0);
    ViewportSetDrawing(view, drawing);
    ViewportSetMultiView(view, 0);
    for (GraphicRecord* g : rooms) RegenMethodRegen(app, kind, g);
  }
};

Rooms& Shared() {
  static Rooms r;
  return r;
}

void BM_RegenerateRoomHatches(benchmark::State& state) {
  Rooms& r = Shared();
  for (auto _ : state) {
    for (GraphicRecord* g : r.rooms) {
      GraphicSetDirty(g, 1);
      RegenMethodRegen(r.app, r.kind, g);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRooms);
}
BENCHMARK(BM_RegenerateRoomHatches)->Unit(benchmark::kMillisecond);

// Baseline: the same hatches drawn, nothing to regenerate.
void BM_RedrawRoomHatches(benchmark::State& state) {
  Rooms& r = Shared();
  for (GraphicRecord* g : r.rooms) RegenMethodRegen(r.app, r.kind, g);
  for (auto _ : state) DrawingRedraw(r.drawing, r.view, nullptr, 1);
  state.SetItemsProcessed(state.iterations() * kRooms);
}
BENCHMARK(BM_RedrawRoomHatches)->Unit(benchmark::kMillisecond);

}  // namespace
