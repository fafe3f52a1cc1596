// A drawing of many short lines for the tool benchmarks: rows of 400 lines,
// 0.2 apart across and 0.24 apart up, each 0.1 long in x and in y.
#pragma once

#include "toolhost.h"

namespace bench {

inline void AddLineGrid(qv::toolhost::ToolHost& host, int count) {
  VertexRecord* v = VertexNewEx(0, 0, 0);
  for (int i = 0; i < count; ++i) {
    GraphicRecord* g = GraphicNewEx(host.app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexSet(v, (i % 400) * 0.2, (i / 400) * 0.24, 0);
    GraphicVertexAdd(g, v);
    VertexSet(v, (i % 400) * 0.2 + 0.1, (i / 400) * 0.24 + 0.1, 0);
    GraphicVertexAdd(g, v);
    GraphicAdd(host.root, g);
  }
  VertexDispose(&v);
}

}  // namespace bench
