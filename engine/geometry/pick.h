// Internal side of picking: the facet record that the surface search
// reads, the switch of the region-grid culling (for measurements), and the
// depth-first id search that the links and the undo engine share.
#pragma once

#include <cstdint>

struct GraphicRecord;
struct VertexRecord;

// One facet of a surface, in the surface's circular facet ring (the
// surface keeps the first in its kind words).
struct FacetRecord {
  GraphicRecord* owner;
  FacetRecord* prev;
  FacetRecord* next;
  int32_t index[4];  // positions in the vertex ring; a negative one is absent
  uint16_t edge_flags[4];
  VertexRecord* normal;
};

namespace qv::engine {

constexpr uint16_t kFacetEdgeVisible = 0x2;

// Culling of the main tree's children by the region grid (on by default).
void SetPickRegionCulling(bool on);
bool PickRegionCulling();

}  // namespace qv::engine
