// The run of generated children of a dimension kind: found or made, made
// again whole when a file left children of other kinds, with the children
// whose presence depends on a property (tolerance texts) made afresh.
#include <algorithm>
#include <vector>

#include "dim_helpers.h"
#include "regen/frame.h"

namespace qv::rulegen {
namespace {

bool Fits(GraphicRecord* const* ch, const int32_t* kinds, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (GraphicGetKind(ch[i]) != kinds[i]) return false;
    // A text keeps its frame of six vertices.
    if (kinds[i] == GRAPHIC_KIND_TEXT && GraphicVertexCount(ch[i], 0, 0xFFFF) < 6) return false;
  }
  return true;
}

// Disposes the generated children (never a data child) that are not kept.
void DisposeGeneratedBut(GraphicRecord* g, GraphicRecord* const* keep, int32_t kept) {
  std::vector<GraphicRecord*> gone;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED); c; c = GraphicNext(g, &it, 0, GRAPHIC_GENERATED))
    if (GraphicGetKind(c) != GRAPHIC_KIND_DATA && std::find(keep, keep + kept, c) == keep + kept) gone.push_back(c);
  for (GraphicRecord* c : gone) GraphicDispose(&c);
}

}  // namespace

bool DimFindChildren(GraphicRecord* g, const int32_t* kinds, int32_t fixed, int32_t extra, GraphicRecord** ch) {
  if (!g || !kinds || !ch || fixed <= 0 || extra < 0) return false;
  if (!qv::regen::GeneratedRun(g, kinds, fixed, ch)) return false;
  if (!Fits(ch, kinds, fixed)) {
    DisposeGeneratedBut(g, nullptr, 0);
    if (!qv::regen::GeneratedRun(g, kinds, fixed, ch) || !Fits(ch, kinds, fixed)) return false;
  }
  DisposeGeneratedBut(g, ch, fixed);
  if (extra > 0 && !qv::regen::GeneratedRun(g, kinds, fixed + extra, ch)) return false;
  return true;
}

}  // namespace qv::rulegen
