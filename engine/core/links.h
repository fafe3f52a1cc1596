// Internal side of the links: the depth-first id search that the links
// and the undo engine share, and the installation of the link seams.
#pragma once

#include <cstdint>

struct GraphicRecord;

namespace qv::engine {

// The graphic itself when it has the id, else depth first the first
// descendant with it among the children whose flags share a bit with the
// mask (1: normal children; 8: graphics kept for undo).
GraphicRecord* GraphicFindByID(GraphicRecord* graphic, int32_t id, int32_t mask);

// Fills the link slots: the drawing's link table hooks, the selection's
// link seams, the undo engine's link items and id search, and arcs' links.
void InstallLinkSeams();

}  // namespace qv::engine
