// What the node edit benchmarks share: the tool host with KNOTTOOLS40
// loaded, and a drawing emptied of every graphic and undo record.
#pragma once

#include <memory>

#include "toolhost.h"

namespace knotbench {

struct KnotScene {
  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;
  KnotScene() {
    host = std::make_unique<qv::toolhost::ToolHost>();
    plugin = host->Load("KNOTTOOLS40");
    host->UpdateWindow();
  }
  // Ends the tool and empties the drawing.
  void Empty() {
    host->End();
    UndoEngineClear(host->drawing);
    uintptr_t it = 0;
    while (GraphicRecord* g = GraphicFirst(host->root, &it, 0, -1)) {
      GraphicDelete(host->root, g);
      GraphicDispose(&g);
      it = 0;
    }
  }
};

}  // namespace knotbench
