// The regeneration frame: finding or making a kind's generated children.
#include "regen/frame.h"

#include <vector>

namespace qv::regen {
namespace {

// Gives a graphic the run of generated children its regeneration fills, reusing those it has and
// making the rest. GeneratedRun collects children that carry kGeneratedFlag and calls NewGenerated
// for the missing ones, which sets that same flag so the next regeneration finds them again.
// FinishRegen comes last and clears the dirty mark.
GraphicRecord* NewGenerated(GraphicRecord* graphic, int32_t kind) {
  GraphicRecord* child = GraphicNewEx(nullptr, 0xFFFF, kind, graphic, 1);
  if (!child) return nullptr;
  GraphicSetRegenMethod(child, 0);
  prGraphicSetFlags(child, prGraphicGetFlags(child) | kGeneratedFlag);
  return child;
}

}  // namespace

bool GeneratedRun(GraphicRecord* graphic, const int32_t* kinds, int32_t count, GraphicRecord** children) {
  if (!graphic || !kinds || !children || count <= 0) return false;
  int32_t found = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(graphic, &it, 0, kGeneratedFlag); c && found < count;
       c = GraphicNext(graphic, &it, 0, kGeneratedFlag)) {
    // The run starts at the first vertex child; the kinds of the children after it are not
    // compared with `kinds`.
    if (found == 0 && GraphicGetKind(c) != GRAPHIC_KIND_VERTEX) continue;
    children[found++] = c;
  }
  std::vector<GraphicRecord*> made;
  for (int32_t i = found; i < count; ++i) {
    GraphicRecord* child = NewGenerated(graphic, kinds[i]);
    if (!child) {
      for (GraphicRecord* m : made) GraphicDispose(&m);
      return false;
    }
    made.push_back(child);
  }
  // Children are attached only once all of them exist, so a failed creation leaves the graphic's
  // own list unchanged.
  for (GraphicRecord* m : made) children[found++] = GraphicAdd(graphic, m);
  return true;
}

void FinishRegen(GraphicRecord* graphic) {
  if (graphic) GraphicSetDirty(graphic, 0);
}

}  // namespace qv::regen
