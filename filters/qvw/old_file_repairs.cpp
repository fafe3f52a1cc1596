// Repairs of older native files: the old flag word, the curve parameter
// block of three entries, the swapped curve type, the arrowhead numbering
// of dimensions, the Bezier handles that old curves did not store, single
// nested groups of version-624 files and the turned first point of old
// linear dimensions.  The kinds are found by name in the reading
// application; a property that cannot be read counts as 0.
#include "old_file_repairs.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "graphic_records.h"
#include "parametric_kinds.h"

namespace qvw {

namespace {

constexpr int32_t kOldCurveBlockLength = 50;
constexpr uint32_t kNewGraphicFlags = 0x20000000u | 0x40000000u;
constexpr uint32_t kOldBrushBits = 0x1Fu << 17;  // bits 17 to 21
constexpr uint32_t kHandle = 0x1000, kNoExtents = 0x800;
constexpr uint32_t kHandleDrops = 0x1 | 0x20 | 0x40;
constexpr double kSameKnot = 1e-7;

ParametricKind KindOf(NativeFileContext& c, GraphicRecord* g) {
  return g ? ParametricKindOf(KindsApp(c.app), GraphicGetRegenMethod(g)) : ParametricKind::kNone;
}

uint16_t Parameter(NativeFileContext& c, GraphicRecord* g, int32_t number) {
  uint16_t v = 0;
  ReadParameter(KindsApp(c.app), GraphicGetRegenMethod(g), g, number, &v);
  return v;
}
void SetParameter(NativeFileContext& c, GraphicRecord* g, int32_t number, uint16_t v) {
  WriteParameter(KindsApp(c.app), GraphicGetRegenMethod(g), g, number, v);
}

// The first data child of `g` holding a block longer than the old one.
GraphicRecord* LongBlockChild(GraphicRecord* g) {
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(g, &it, 0, -1); child; child = GraphicNext(g, &it, 0, -1))
    if (GraphicGetKind(child) == GRAPHIC_KIND_DATA && GraphicGetKindDataLength(child) > kOldCurveBlockLength &&
        !IsUserPropertySet(child))
      return child;
  return nullptr;
}

std::vector<VertexRecord*> VerticesOf(GraphicRecord* g) {
  std::vector<VertexRecord*> out;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0)) out.push_back(v);
  return out;
}

struct Point {
  double x, y;
};
Point At(VertexRecord* v) { return {VertexGetX(v), VertexGetY(v)}; }

// Single groups holding single groups, from the top: each turn removes one
// level, so the walk ends.
void FlattenSingleGroups(GraphicRecord* container) {
  while (container && GraphicCount(container, 0, 1) == 1) {
    uintptr_t it = 0;
    GraphicRecord* g = GraphicFirst(container, &it, 0, 1);
    uintptr_t inner_it = 0;
    GraphicRecord* h = g ? GraphicFirst(g, &inner_it, 0, -1) : nullptr;
    const bool flatten = h && GraphicGetKind(g) == GRAPHIC_KIND_VERTEX && GraphicGetKind(h) == GRAPHIC_KIND_VERTEX &&
                         GraphicCount(g, 0, -1) == 1 && GraphicVertexCount(g, 0, 0) == 0 &&
                         GraphicVertexCount(h, 0, 0) == 0;
    if (!flatten) {
      if (g && GraphicGetLayer(g) == 0) GraphicSetLayer(g, 1);
      return;
    }
    GraphicDelete(container, g);
    GraphicDelete(g, h);
    GraphicAdd(container, h);
    GraphicDispose(&g);
    if (GraphicGetLayer(h) == 0) GraphicSetLayer(h, 1);
  }
}

// The first point of an old linear dimension turned by 90 degrees
// clockwise about the second.
void TurnOldLinearDimension(NativeFileContext& c, GraphicRecord* g) {
  if (KindOf(c, g) != ParametricKind::kLinearDimension || GraphicVertexCount(g, 0, 0) < 2) return;
  VertexRecord* p0 = GraphicVertexAt(g, 0);
  VertexRecord* p1 = GraphicVertexAt(g, 1);
  if (!p0 || !p1) return;
  const double x0 = VertexGetX(p0), y0 = VertexGetY(p0), z0 = VertexGetZ(p0);
  const double x1 = VertexGetX(p1), y1 = VertexGetY(p1);
  VertexSet(p0, x1 - (y1 - y0), y1 + (x1 - x0), z0);
}

void TurnTree(NativeFileContext& c, GraphicRecord* g, int32_t mask, int32_t depth) {
  if (!g || depth > kMaxRecordNesting) return;
  uintptr_t it = 0;
  for (GraphicRecord* child = GraphicFirst(g, &it, 0, mask); child; child = GraphicNext(g, &it, 0, mask)) {
    TurnOldLinearDimension(c, child);
    TurnTree(c, child, mask, depth + 1);
  }
}

void TurnTable(NativeFileContext& c, TableRecord* table) {
  if (!table) return;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(table, &it); id != 0; id = TableEntryNext(table, &it)) {
    auto* g = reinterpret_cast<GraphicRecord*>(TableEntryGetData(table, id));
    if (!g) continue;
    TurnOldLinearDimension(c, g);
    TurnTree(c, g, 1, 1);
  }
}

}  // namespace

bool IsUserPropertySet(GraphicRecord* data_child) {
  static const uint8_t kHead[8] = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C'};
  const auto* bytes = static_cast<const uint8_t*>(GraphicGetKindDataBytes(data_child));
  return bytes && GraphicGetKindDataLength(data_child) >= 8 && std::memcmp(bytes, kHead, sizeof kHead) == 0;
}

uint32_t ConvertOldFlagWord(NativeFileContext& c, uint32_t flags) {
  flags |= kNewGraphicFlags;
  GraphicSetHatchCross(c.scratch_graphic, static_cast<int32_t>((flags >> 17) & 3));
  GraphicSetBrushWinding(c.scratch_graphic, static_cast<int32_t>((flags >> 19) & 3));
  return flags & ~kOldBrushBits;
}

void ExtendOldCurveBlock(NativeFileContext& c, GraphicRecord* parent, GraphicRecord* data_child) {
  if (GraphicGetKindDataLength(data_child) != kOldCurveBlockLength || IsUserPropertySet(data_child)) return;
  if (KindOf(c, parent) != ParametricKind::kCurve) return;
  // A graphic of the curve kind made with the drawing's defaults holds a
  // current block; the old entries are laid over its first bytes.
  GraphicRecord* temporary = GraphicNewEx(KindsApp(c.app), 0, GRAPHIC_KIND_VERTEX, nullptr, 1);
  if (!temporary) return;
  GraphicAttach(temporary, c.drawing);
  GraphicSetRegenMethod(temporary, GraphicGetRegenMethod(parent));
  GraphicSetProperties(temporary, c.drawing);
  if (GraphicRecord* made = LongBlockChild(temporary)) {
    const int32_t length = GraphicGetKindDataLength(made);
    auto* block = static_cast<uint8_t*>(GraphicSetKindData(made, nullptr, 0));
    if (block) {
      std::memcpy(block, GraphicGetKindDataBytes(data_child), kOldCurveBlockLength);
      MODLXDisposeEx(GraphicSetKindData(data_child, block, length));
    }
  }
  GraphicAttach(temporary, nullptr);
  GraphicDispose(&temporary);
}

void ConvertOldParameters(NativeFileContext& c, GraphicRecord* parent, GraphicRecord* data_child) {
  // A user property set carries no parameters: converting after it would
  // convert the graphic's values a second time.
  if (IsUserPropertySet(data_child)) return;
  const ParametricKind kind = KindOf(c, parent);
  if (kind == ParametricKind::kCurve) {
    SetParameter(c, parent, kCurveTypeNumber, Parameter(c, parent, kCurveTypeNumber) == 1 ? 0 : 1);
  } else if (IsDimension(kind)) {
    for (int32_t number : {kArrow1Number, kArrow2Number}) {
      const uint16_t v = Parameter(c, parent, number);
      if (v > 0) SetParameter(c, parent, number, static_cast<uint16_t>(v + 3));
    }
  }
}

void ConvertOldCurveHandles(NativeFileContext& c, GraphicRecord* g) {
  if (KindOf(c, g) != ParametricKind::kCurve || Parameter(c, g, kCurveTypeNumber) != 1) return;
  std::vector<VertexRecord*> v = VerticesOf(g);
  if (v.empty()) return;
  // Repeated control points go, while at least three remain.
  std::vector<VertexRecord*> kept{v[0]};
  size_t left = v.size();
  for (size_t i = 1; i < v.size(); ++i) {
    if (left >= 3 && VertexEqual(v[i], kept.back())) {
      GraphicVertexDelete(g, v[i]);
      VertexDispose(&v[i]);
      --left;
      continue;
    }
    kept.push_back(v[i]);
  }
  if (kept.size() < 3) return;
  const size_t m = kept.size() - 1;
  const bool closed = (GraphicGetClosedFlags(g) & 1) != 0;
  std::vector<std::pair<Point, Point>> handles(m);
  for (size_t i = 0; i < m; ++i) {
    const Point p1 = At(kept[i]), p2 = At(kept[i + 1]);
    if (std::hypot(p2.x - p1.x, p2.y - p1.y) <= kSameKnot) {
      // No tangent for a segment without length: its handles lie on its
      // knots, so that every knot but the last keeps its pair.
      handles[i] = {p1, p2};
      continue;
    }
    Point a = i > 0 ? At(kept[i - 1]) : closed ? At(kept[m - 1]) : Point{2 * p1.x - p2.x, 2 * p1.y - p2.y};
    Point b = i + 1 < m ? At(kept[i + 2]) : closed ? At(kept[1]) : Point{2 * p2.x - p1.x, 2 * p2.y - p1.y};
    handles[i] = {{p1.x + (p2.x - a.x) / 3, p1.y + (p2.y - a.y) / 3}, {p2.x - (b.x - p1.x) / 3, p2.y - (b.y - p1.y) / 3}};
  }
  VertexRecord* work = VertexNewEx(0, 0, 0);
  if (!work) return;
  for (size_t i = 0; i < m; ++i) {
    const uint32_t flags = VertexGetFlags(kept[i]);
    if (flags & kHandle) continue;
    prVertexSetFlags(work, static_cast<uint16_t>((flags | kHandle | kNoExtents) & ~kHandleDrops));
    VertexSet(work, handles[i].first.x, handles[i].first.y, 0);
    VertexRecord* h1 = GraphicVertexInsert(g, kept[i], work);
    if (!h1) break;
    VertexSet(work, handles[i].second.x, handles[i].second.y, 0);
    if (!GraphicVertexInsert(g, h1, work)) break;
  }
  VertexDispose(&work);
}

int32_t RepairOldDrawing(NativeFileContext& c) {
  GraphicRecord* container = c.container ? c.container : DrawingGetRootGraphic(c.drawing);
  if (c.header_flags & kVersionExactly624) FlattenSingleGroups(container);
  if (c.header_flags & 1) {
    TurnTree(c, DrawingGetRootGraphic(c.drawing), 1, 0);
    TurnTable(c, DrawingGetPropertyTrees(c.drawing));
    TurnTable(c, BlocksFromDrawing(c.drawing));
  }
  return 0;
}

}  // namespace qvw
