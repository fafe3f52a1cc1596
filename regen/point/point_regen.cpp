// The regeneration of a point: its own styles and flags, and the marker
// child (a dot, a filled star, a filled square, a cross or a filled circle
// at the first vertex) disposed and made again every time.
#include <cmath>

#include "point.h"
#include "regen/frame.h"

namespace qv::markgen {
namespace {

constexpr int32_t kByPen = -5;  // brush colour that follows the pen
constexpr uint32_t kPenDown = VERTEX_PEN_DOWN;
// The point's own vertex: frame, handle and both marks, pen up.
constexpr uint32_t kPositionSet = 0x80u | 0x40u | 0x10u | 0x20u;
// A marker vertex: 0x10 set, 0x80, 0x40 and 0x20 clear.
constexpr uint32_t kMarkerSet = 0x10u, kMarkerMask = 0x80u | 0x40u | 0x20u | 0x10u;

struct Offset {
  double dx, dy;
  bool up;
};

// The star: the outer points on a circle of radius 0.5, the inner ones on
// radius 0.190984, the top point straight up; times the size.
constexpr Offset kStarShape[] = {
    {-0.475528, 0.154508, true}, {-0.112256, 0.154508, false}, {0, 0.5, false},
    {0.112256, 0.154508, false}, {0.475528, 0.154508, false},  {0.181636, -0.059016, false},
    {0.293892, -0.404508, false}, {0, -0.190984, false},       {-0.293892, -0.404508, false},
    {-0.181636, -0.059016, false}, {-0.475528, 0.154508, false},
};
constexpr Offset kSquareShape[] = {
    {-0.5, -0.5, true}, {0.5, -0.5, false}, {0.5, 0.5, false}, {-0.5, 0.5, false}, {-0.5, -0.5, false},
};
constexpr Offset kCrossShape[] = {
    {-0.5, 0, true}, {0.5, 0, false}, {0, -0.5, true}, {0, 0.5, false},
};
constexpr Offset kDotShape[] = {{0, 0, true}, {0, 0, false}};

// The first child with the generated flag: the previous marker.
void DisposeMarker(GraphicRecord* point) {
  uintptr_t it = 0;
  GraphicRecord* old = GraphicFirst(point, &it, 0, qv::regen::kGeneratedFlag);
  if (old) GraphicDispose(&old);
}

void AddShape(GraphicRecord* marker, const Offset* shape, size_t n, double x, double y, double z, double s) {
  VertexRecord* v = VertexNewEx(0, 0, 0);
  if (!v) return;
  for (size_t i = 0; i < n; ++i) {
    VertexSet(v, x + shape[i].dx * s, y + shape[i].dy * s, z);
    prVertexSetFlags(v, shape[i].up ? VERTEX_FLAGS_DEFAULT & ~kPenDown : VERTEX_FLAGS_DEFAULT | kPenDown);
    GraphicVertexAdd(marker, v);
  }
  VertexDispose(&v);
}

// The marker's geometry for the type; any other type leaves it empty.
void Shape(GraphicRecord* marker, uint16_t type, double x, double y, double z, double s) {
  switch (type) {
    case kDot:
    case kNoType:
      AddShape(marker, kDotShape, 2, x, y, z, s);
      break;
    case kStar:
      AddShape(marker, kStarShape, sizeof kStarShape / sizeof kStarShape[0], x, y, z, s);
      GraphicSetBrushStyle(marker, 1);
      GraphicSetClosed(marker, 1);
      break;
    case kSquare:
      AddShape(marker, kSquareShape, sizeof kSquareShape / sizeof kSquareShape[0], x, y, z, s);
      GraphicSetBrushStyle(marker, 1);
      GraphicSetClosed(marker, 1);
      break;
    case kCross:
      AddShape(marker, kCrossShape, sizeof kCrossShape / sizeof kCrossShape[0], x, y, z, s);
      break;
    case kCircle:
      ArcSetXYR(marker, x, y, z, s / 2);
      GraphicSetBrushStyle(marker, 1);
      break;
    default:
      break;
  }
}

}  // namespace

void Regen(GraphicRecord* point) {
  if (!point) return;
  GraphicSetPenWidth(point, 0);
  GraphicSetPenStyle(point, 1);
  GraphicSetBrushColor(point, kByPen);
  GraphicSetBrushStyle(point, 0);
  DisposeMarker(point);
  prGraphicSetFlags(point, prGraphicGetFlags(point) | GRAPHIC_KIND_FLAG);
  GraphicSetClosed(point, 0);
  uintptr_t it = 0;
  VertexRecord* p = GraphicVertexFirst(point, &it, 0, 0);
  GraphicSetExtentsDirty(point, 1);
  // A point without vertices (a file may hold one) gets no marker.
  if (!p) {
    qv::regen::FinishRegen(point);
    return;
  }
  prVertexSetSomeFlags(p, kPositionSet, kPositionSet | kPenDown);
  const PointParameters params = ReadParameters(point);
  const double x = VertexGetX(p), y = VertexGetY(p), z = VertexGetZ(p);
  const bool circle = params.type == kCircle;
  GraphicRecord* marker = GraphicNewEx(nullptr, 0, circle ? GRAPHIC_KIND_ARC : GRAPHIC_KIND_VERTEX, point, circle ? 1 : 0);
  if (marker) {
    GraphicSetRegenMethod(marker, 0);
    prGraphicSetFlags(marker, prGraphicGetFlags(marker) | qv::regen::kGeneratedFlag);
    GraphicAdd(point, marker);
    GraphicSetExtentsDirty(marker, 1);
    // A position that is not a number draws nothing.
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) Shape(marker, params.type, x, y, z, params.size);
  }
  qv::regen::FinishRegen(point);
  if (!marker) return;
  uintptr_t vi = 0;
  for (VertexRecord* v = GraphicVertexFirst(marker, &vi, 0, 0); v; v = GraphicVertexNext(marker, &vi, 0, 0))
    prVertexSetSomeFlags(v, kMarkerSet, kMarkerMask);
}

}  // namespace qv::markgen
