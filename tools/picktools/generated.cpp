// Generated children dropped (see generated.h).
#include "generated.h"

#include <vector>

namespace qv::tools {

void DropGeneratedChildren(GraphicRecord* graphic) {
  if (!graphic || !GraphicGetRegenMethod(graphic)) return;
  // Collected first: taking a child out while walking would move the walk.
  std::vector<GraphicRecord*> generated;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(graphic, &it, 0, -1); c; c = GraphicNext(graphic, &it, 0, -1))
    if (prGraphicGetFlags(c) & GRAPHIC_GENERATED) generated.push_back(c);
  for (GraphicRecord* c : generated) {
    GraphicDelete(graphic, c);
    GraphicDispose(&c);
  }
  GraphicSetDirty(graphic, 1);
}

}  // namespace qv::tools
