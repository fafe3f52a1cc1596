// The vertex record and what the graphic tree must provide for owned
// vertices.
#pragma once

#include <cstdint>

#include "modlx/vertex.h"

struct VertexRecord {
  IWrapperLink* wrapper;
  uint16_t flags;
  GraphicRecord* owner;  // the graphic whose ring holds it; null when free
  VertexRecord* next;    // ring links of the owner
  VertexRecord* prev;
  double x, y, z;
};

namespace qv::engine {

// Owned vertices need the graphic tree: moving one marks the extents of its
// owner and ancestors dirty and the owner as needing regeneration;
// disposing one unlinks it from its owner first.  The graphic tree installs
// these; without them an owned vertex is treated as a free one.
struct VertexOwnerHooks {
  void (*moved)(GraphicRecord* owner) = nullptr;
  void (*unlink)(GraphicRecord* owner, VertexRecord* vertex) = nullptr;
};
void SetVertexOwnerHooks(const VertexOwnerHooks& hooks);
const VertexOwnerHooks& GetVertexOwnerHooks();

// A free vertex by value (no owner, no wrapper, no heap block), for
// handing points to the vertex operations.
inline VertexRecord StackVertex(double x, double y, double z = 0, uint16_t flags = VERTEX_FLAGS_DEFAULT) {
  VertexRecord v{};
  v.flags = flags;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// A new free vertex with the given position and flags (null when out of
// memory, result code 1).
VertexRecord* NewVertex(double x, double y, double z, uint16_t flags);

// Frees a whole ring, going once round from the given vertex: each
// vertex's wrapper is told (attach with null) and the vertex freed, without
// unlinking; used when a whole graphic tree is dumped.
void VertexRingDispose(VertexRecord* first);

// The point under the matrix (row vector, translation in row 3); the input
// for a null matrix.
struct Point3 {
  double x, y, z;
};
Point3 TransformPoint(const Matrix* m, double x, double y, double z);

}  // namespace qv::engine
