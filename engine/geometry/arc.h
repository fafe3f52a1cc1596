// Internal side of the arc kind: the checks and helpers the intersection,
// drawing, picking and metrics code share, the link seam of arcs, and the
// installation of the arc entries into the engine's seams.
#pragma once

#include <cstdint>

#include "modlx/arc.h"

struct GraphicRecord;
struct Extents;

namespace qv::engine {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.1415926535897932384626433832795;

// The arc data of a kind-2 graphic whose data has the length of
// ArcKindData and that has its four defining vertices; null otherwise.
ArcKindData* ArcData(GraphicRecord* g);
// True for a kind-2 graphic with its four defining vertices (the matrix
// forms read nothing else).
bool ArcHasVertices(const GraphicRecord* g);

// The axis vertex, as the other vertex getters.
int32_t ArcGetXAxisVertex(GraphicRecord* arc, const Matrix* matrix, VertexRecord* out);
// Recomputes the arc's own box when its extents are dirty; 1, or 0 for a
// graphic that is not a readable arc.
int32_t ArcUpdateExtents(GraphicRecord* arc);
// 1 when the point lies on the arc (within the comparison's slack).
int32_t ArcIsVertexOnArc(GraphicRecord* arc, const VertexRecord* point);

// Raises the angle by whole turns until it is at least the bound (nothing
// when it already is); far-away angles take one fmod step first.
double RaiseToAtLeast(double angle, double bound);
// Subtracts whole turns while the angle is >= 2 pi and adds them while it
// is <= -2 pi; far-away angles take one fmod step first.
double NormaliseTurns(double angle);

// What arcs need of the links between graphics (filled by the links code).
struct ArcLinkSeams {
  // True when a link with the arc as subject and the other graphic as
  // associate exists (default: none).
  bool (*exists)(DrawingRecord* drawing, GraphicRecord* subject, GraphicRecord* associate) = nullptr;
  // Makes that link; false when it cannot be made (default: it cannot).
  bool (*make)(DrawingRecord* drawing, GraphicRecord* subject, GraphicRecord* associate) = nullptr;
};
void SetArcLinkSeams(const ArcLinkSeams& seams);
const ArcLinkSeams& GetArcLinkSeams();

// Puts the arc's entries into the engine's seams: the regeneration of kind
// 2, the arc box, the arc drawing and the arc rows of the metrics.  Only
// those entries change.
void InstallArcSeams();

}  // namespace qv::engine
