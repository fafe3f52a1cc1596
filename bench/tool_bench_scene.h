// What the tool plug-in benchmarks share: the tool host with one plug-in
// loaded, and a drawing emptied of every graphic and undo record.
#pragma once

#include <memory>

#include "toolhost.h"

namespace toolbench {

struct ToolScene {
  std::unique_ptr<qv::toolhost::ToolHost> host;
  qv::toolhost::ToolPlugin plugin;
  explicit ToolScene(const char* plugin_name) {
    host = std::make_unique<qv::toolhost::ToolHost>();
    plugin = host->Load(plugin_name);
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

}  // namespace toolbench
