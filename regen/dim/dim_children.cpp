// The run of generated children of a dimension kind: found or made, made
// again whole when a file left children of other kinds, with the children
// whose presence depends on a property (tolerance texts) made afresh.  A
// run starts at its first child of the kind's first kind: a vertex graphic
// for most kinds, the text for the diameter and radial ones.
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

GraphicRecord* NewGenerated(GraphicRecord* g, int32_t kind) {
  GraphicRecord* child = GraphicNewEx(nullptr, 0xFFFF, kind, g, 1);
  if (!child) return nullptr;
  GraphicSetRegenMethod(child, 0);
  prGraphicSetFlags(child, prGraphicGetFlags(child) | qv::regen::kGeneratedFlag);
  return child;
}

// The run as the frame finds it, but started by the first generated child
// of kinds[0] (never a data child); missing children are made and appended,
// none when one cannot be made.
bool RunFrom(GraphicRecord* g, const int32_t* kinds, int32_t count, GraphicRecord** ch) {
  if (kinds[0] == GRAPHIC_KIND_VERTEX) return qv::regen::GeneratedRun(g, kinds, count, ch);
  int32_t found = 0;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(g, &it, 0, qv::regen::kGeneratedFlag); c && found < count;
       c = GraphicNext(g, &it, 0, qv::regen::kGeneratedFlag)) {
    const int32_t kind = GraphicGetKind(c);
    if (kind == GRAPHIC_KIND_DATA || (found == 0 && kind != kinds[0])) continue;
    ch[found++] = c;
  }
  std::vector<GraphicRecord*> made;
  for (int32_t i = found; i < count; ++i) {
    GraphicRecord* child = NewGenerated(g, kinds[i]);
    if (!child) {
      for (GraphicRecord* m : made) GraphicDispose(&m);
      return false;
    }
    made.push_back(child);
  }
  for (GraphicRecord* m : made) ch[found++] = GraphicAdd(g, m);
  return true;
}

}  // namespace

bool DimFindChildren(GraphicRecord* g, const int32_t* kinds, int32_t fixed, int32_t extra, GraphicRecord** ch) {
  if (!g || !kinds || !ch || fixed <= 0 || extra < 0) return false;
  if (!RunFrom(g, kinds, fixed, ch)) return false;
  if (!Fits(ch, kinds, fixed)) {
    DisposeGeneratedBut(g, nullptr, 0);
    if (!RunFrom(g, kinds, fixed, ch) || !Fits(ch, kinds, fixed)) return false;
  }
  DisposeGeneratedBut(g, ch, fixed);
  if (extra > 0 && !RunFrom(g, kinds, fixed + extra, ch)) return false;
  return true;
}

}  // namespace qv::rulegen
