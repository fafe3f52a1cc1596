// Internal side of picking: the facet record that the surface search
// reads, the switch of the region-grid culling (for measurements), and the
// depth-first id search that the links and the undo engine share.
#pragma once

#include <cstdint>

struct GraphicRecord;
struct VertexRecord;

namespace qv::engine {

// Culling of the main tree's children by the region grid (on by default).
void SetPickRegionCulling(bool on);
bool PickRegionCulling();

}  // namespace qv::engine
