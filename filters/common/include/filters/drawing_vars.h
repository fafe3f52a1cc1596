// Drawing variables an import sets at its end: the viewport the drawing
// opens on and, with a page, the limits around it.  Header-only, so the
// frame library itself stays free of the engine.
#pragma once

#include "modlx40.h"

namespace qv::filters {

// $VPXMIN .. $VPYMAX to the box; with `limits` also $LIMMIN and $LIMMAX.
inline void SetViewportVars(TableRecord* vars, double x1, double y1, double x2, double y2, bool limits) {
  if (!vars) return;
  TableSetNumericVarEx(vars, "$VPXMIN", x1);
  TableSetNumericVarEx(vars, "$VPXMAX", x2);
  TableSetNumericVarEx(vars, "$VPYMIN", y1);
  TableSetNumericVarEx(vars, "$VPYMAX", y2);
  if (!limits) return;
  VertexRecord* lo = VertexNewEx(x1, y1, 0);
  VertexRecord* hi = VertexNewEx(x2, y2, 0);
  if (lo && hi) {
    TableSetVertexVarEx(vars, "$LIMMIN", lo);
    TableSetVertexVarEx(vars, "$LIMMAX", hi);
  }
  VertexDispose(&lo);
  VertexDispose(&hi);
}

}  // namespace qv::filters
