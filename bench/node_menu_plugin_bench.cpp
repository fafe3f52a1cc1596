// The node edit tool's commands on polylines of 10 000 and of 100 000
// vertices in the same run, each rebuilding the handles: Add Node and
// Delete Node by Ctrl+click, Segment Divide by 1000 through the dialog and
// Break of a closed polyline from the local menu.  The polylines zigzag over
// x 0..50 and end with a long segment to (90, 0), where the commands act.
// Items are vertices: the cost per vertex at 100 000 should be at most 1.5
// times that at 10 000.
#include <benchmark/benchmark.h>

#include <string>

#include "tool_bench_scene.h"

namespace {

struct MenuScene : toolbench::ToolScene {
  MenuScene() : ToolScene("KNOTTOOLS40") {}
  // A fresh selected polyline of n vertices in an emptied drawing, the tool started on it.
  void Start(int n, bool closed) {
    Empty();
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    const int zigzag = n - 1 - (closed ? 1 : 0);
    for (int i = 0; i < zigzag; ++i) {
      VertexSet(v, 50.0 * i / (zigzag - 1), (i % 2) * 5.0, 0);
      GraphicVertexAdd(g, v);
    }
    VertexSet(v, 90, 0, 0);
    GraphicVertexAdd(g, v);
    if (closed) {
      VertexSet(v, 0, 0, 0);
      GraphicVertexAdd(g, v);
      GraphicSetClosed(g, 1);
    }
    VertexDispose(&v);
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
    GraphicSetSelected(g, 1);
    host->Start(plugin, 0, nullptr, plugin.first_id);
  }
  // The local menu's item of that caption at the pointer: its answer, or 0.
  int32_t Menu(const char* caption) {
    int32_t first = 1;
    for (const auto& m : host->LocalMenu()) {
      if (m.caption == caption) return host->ChooseMenu(first, m.command);
      ++first;
    }
    return 0;
  }
};

MenuScene& TheMenuScene() {
  static MenuScene scene;
  return scene;
}

enum Command { kAdd, kDelete, kDivide, kBreak };

void BM_NodeCommand(benchmark::State& state) {
  MenuScene& s = TheMenuScene();
  const int n = static_cast<int>(state.range(0));
  const auto command = static_cast<Command>(state.range(1));
  int64_t done = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Start(n, command == kBreak);
    const double y = 0;  // on the long last segment
    state.ResumeTiming();
    switch (command) {
      case kAdd:
        s.host->Drag(70, y, 8);
        done += s.host->Point(70, y, 8) == 0x63;
        break;
      case kDelete:
        s.host->Drag(90, 0, 8);
        done += s.host->Point(90, 0, 8) == 0x63;
        break;
      case kDivide:
        s.host->Drag(70, y);
        s.host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kType, 102, "1000"});
        s.host->dialog_steps.push_back({qv::toolhost::ToolHost::DialogStep::kPress, 1, ""});
        done += (s.Menu("Segment Divide...") & 0x20) != 0;
        break;
      case kBreak:
        s.host->Drag(90, 0);
        done += s.Menu("Break") == 0x21;
        break;
    }
  }
  if (done != state.iterations()) state.SkipWithError("a command did not change the polyline");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NodeCommand)
    ->ArgsProduct({{10000, 100000}, {kAdd, kDelete, kDivide, kBreak}})
    ->ArgNames({"vertices", "command"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
