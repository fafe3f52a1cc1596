// A drawing of many short lines (line_grid.h) in a tool host with
// PICKTOOLS40 loaded and the Select tool started, for the selection tools'
// benchmarks.
#pragma once

#include <memory>
#include <vector>

#include "line_grid.h"
#include "toolhost.h"
#include "win/window.h"

namespace bench {

struct PickScene {
  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;
  explicit PickScene(int lines) {
    host = std::make_unique<qv::toolhost::ToolHost>();
    bench::AddLineGrid(*host, lines);
    plugin = host->Load("PICKTOOLS40");
    if (plugin.handle) host->Start(plugin, 0, nullptr, plugin.first_id);
    host->UpdateWindow();
  }
  void SelectAll() {
    host->Point(-1, -1, 1);
    host->Drag(81, 241, 1);
    host->Point(81, 241, 0);
  }
  // Forgets the records of the run and frees every graphic after the first
  // `keep` (the copies), without drawing (an undo would invalidate each).
  void Clear(size_t keep) {
    UndoEngineClear(host->drawing);
    std::vector<GraphicRecord*> all;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, -1); g; g = GraphicNext(host->root, &it, 0, -1)) all.push_back(g);
    for (size_t i = keep; i < all.size(); ++i) {
      GraphicDelete(host->root, all[i]);
      GraphicDispose(&all[i]);
    }
  }
  // Forgets the records of the run: the moved lines stay, the replaced ones are freed.
  void Forget() { UndoEngineClear(host->drawing); }
};

}  // namespace bench
