// The regeneration of the kinds built elsewhere, dispatched by kind: the
// entry behind the update seam of the graphic tree.
#include "core/graphic.h"

namespace qv::engine {
namespace {

KindUpdate g_updates[256] = {};

}  // namespace

void SetKindUpdate(uint8_t kind, KindUpdate update) { g_updates[kind] = update; }
KindUpdate GetKindUpdate(uint8_t kind) { return g_updates[kind]; }

void UpdateByKind(GraphicRecord* g) {
  if (g && g_updates[g->kind]) g_updates[g->kind](g);
}

}  // namespace qv::engine
