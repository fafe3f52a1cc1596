// Dimension parameter blocks from outside: a dimension is given arbitrary
// kind-14 data (and, behind it, more data children), then every property is
// read, written and read again and the defaults are traded with a drawing.
// The block must end up current and no byte outside a block is touched.
// The same input then gives a brush-kind graphic its pattern lines, brush
// values and boundary (a polyline or an ellipse); its regeneration must end
// in a hatch of fewer than 6000 vertices, a solid fill or no hatch.  And
// it gives a point its block (any bytes, or one made from a size and a
// type of the input) and its vertices: each regeneration must leave one
// marker of at most 11 finite vertices, or none for a point without any.
// And it makes a linear dimension, a leader, a datum dimension and an
// angular dimension: up to seven vertices (five to nine for the angular
// one, its centre with or without the handle flag), the block's values, a
// replacement text of any length without a terminator and generated
// children of any kinds; two regenerations must each finish with the
// graphic clean and a run of the right kinds (seven to nine children for
// the linear dimension, three for the leader, three to five for the datum
// dimension, seven to nine with two arcs for the angular one in its
// three-point form; the two-line form keeps what it had when its lines do
// not cross).  And it makes a diameter and a radial dimension of three to
// ten vertices: from five on, each regeneration leaves the text and four
// vertex graphics, and up to two tolerance texts.
// Seeds: fuzz/seeds/dim_block (a current block, a 638-byte block of the
// older layout, a user property set ahead of a block, brush_*.bin hatches,
// lin_*.bin linear dimensions, ang_*.bin angular and rad_*.bin diameter
// and radial dimensions).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

#include "dim.h"
#include "dim_helpers.h"
#include "fill.h"
#include "point.h"
#include "modlx40.h"
#include "ole/ole.h"

namespace {

struct World {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  World() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "DimFuzz", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
  }
};

void AddData(GraphicRecord* g, const uint8_t* bytes, size_t n) {
  GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
  if (!c) return;
  void* block = n ? MODLXNewEx(static_cast<int32_t>(n)) : nullptr;
  if (block) std::memcpy(block, bytes, n);
  MODLXDisposeEx(GraphicSetKindData(c, block, block ? static_cast<int32_t>(n) : 0));
  GraphicAdd(g, c);
}

// Numbers from the input: a tag byte below 128 is a small value
// ((tag - 64) / 8), up to 250 the next eight bytes as a double, above it one
// of 0, NaN, +-infinity, 1e-300, 1e300.
class Numbers {
 public:
  Numbers(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool Left() const { return i_ < n_; }
  uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
  double Real() {
    const uint8_t tag = Byte();
    if (tag < 128) return (tag - 64) / 8.0;
    if (tag <= 250) {
      uint64_t bits = 0;
      for (int k = 0; k < 8; ++k) bits |= static_cast<uint64_t>(Byte()) << (8 * k);
      double v;
      std::memcpy(&v, &bits, 8);
      return v;
    }
    const double special[5] = {0, NAN, INFINITY, -INFINITY, tag % 2 ? 1e-300 : 1e300};
    return tag == 255 ? -INFINITY : special[tag - 251];
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

void FuzzBrush(World& w, const uint8_t* data, size_t size) {
  Numbers in(data, size);
  const uint8_t shape = in.Byte();
  TableRecord* styles = DrawingGetTable(w.drawing, "_BrushStyles_");
  const int16_t style = BrushStyleNew(styles, "FUZZ", MODLX_BRUSHSTYLE_VECTOR);
  const int lines = in.Byte() % 9;
  for (int i = 0; i < lines; ++i) {
    double v[5];
    for (double& x : v) x = in.Real();
    const int32_t count = in.Byte() % 10;
    double dashes[9] = {};
    for (int32_t k = 0; k < count; ++k) dashes[k] = in.Real();
    BrushStyleAddPattern(styles, style, BrushPatternNew(v[0], v[1], v[2], v[3], v[4], count, dashes));
  }
  const float scale = static_cast<float>(in.Real()), angle = static_cast<float>(in.Real());
  const float ox = static_cast<float>(in.Real()), oy = static_cast<float>(in.Real());
  const uint16_t flags = in.Byte();
  int32_t colour = -5;
  const bool arc = shape & 1;
  GraphicRecord* g = GraphicNewEx(w.app, 0, arc ? GRAPHIC_KIND_ARC : GRAPHIC_KIND_VERTEX, nullptr, arc ? 1 : 0);
  if (!g) return;
  GraphicSetBrush(g, BrushSetAttributes(0, &scale, &angle, &colour, &ox, &oy, &flags, &style));
  if (arc) {
    double v[7];
    for (double& x : v) x = in.Real();
    ArcSetXYRRSERot(g, v[0], v[1], 0, v[2], v[3], 0, shape & 2 ? v[4] : 2 * M_PI, v[5]);
  } else {
    // Vertices while the input lasts; a long input repeats its last part
    // into boundaries of up to 100 000 vertices.
    VertexRecord* vx = VertexNewEx(0, 0, 0);
    const int repeat = shape & 2 ? 1 + shape / 4 * 16 : 1;
    std::vector<std::pair<double, double>> pts;
    while (in.Left() && pts.size() < 4000) pts.push_back({in.Real(), in.Real()});
    size_t made = 0;
    for (int r = 0; r < repeat && vx; ++r)
      for (size_t i = 0; i < pts.size() && made < 100000; ++i, ++made) {
        VertexSet(vx, pts[i].first + r, pts[i].second, r);
        GraphicVertexAdd(g, vx);
      }
    VertexDispose(&vx);
    GraphicSetClosed(g, 1);
  }
  GraphicAdd(w.root, g);
  qv::fillgen::FillRegen(g);
  uintptr_t it = 0;
  GraphicRecord* h = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED);
  if (h && GraphicGetBrushStyle(h) != 1 && GraphicVertexCount(h, 0, 0xFFFF) >= 6000) std::abort();
  if (h && GraphicNext(g, &it, 0, GRAPHIC_GENERATED)) std::abort();
  GraphicDispose(&g);
}

void FuzzPoint(World& w, const uint8_t* data, size_t size) {
  Numbers in(data, size);
  const uint8_t how = in.Byte();
  GraphicRecord* g = GraphicNewEx(w.app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!g) return;
  GraphicAdd(w.root, g);
  if (how & 1) {
    // The block as the input gives it, from the second byte on.
    const size_t n = size > 1 ? std::min<size_t>(size - 1, how / 2) : 0;
    AddData(g, data + 1, n);
  } else {
    double s = in.Real();
    uint16_t type = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
    qv::markgen::SetValue(g, qv::markgen::kSize, VT_R8, &s);
    qv::markgen::SetValue(g, qv::markgen::kType, VT_UI2, &type);
  }
  const int count = how & 2 ? 0 : 1 + in.Byte() % 8;
  VertexRecord* vx = VertexNewEx(0, 0, 0);
  for (int i = 0; i < count && vx; ++i) {
    VertexSet(vx, in.Real(), in.Real(), in.Real());
    GraphicVertexAdd(g, vx);
  }
  VertexDispose(&vx);
  for (int pass = 0; pass < 2; ++pass) {
    qv::markgen::Regen(g);
    if (prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN) std::abort();
    if (GraphicCount(g, 0, GRAPHIC_GENERATED) != (count ? 1 : 0)) std::abort();
    uintptr_t it = 0;
    GraphicRecord* m = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED);
    if (m && GraphicGetKind(m) == GRAPHIC_KIND_VERTEX) {
      if (GraphicVertexCount(m, 0, 0xFFFF) > 11) std::abort();
      uintptr_t vi = 0;
      for (VertexRecord* v = GraphicVertexFirst(m, &vi, 0, 0); v; v = GraphicVertexNext(m, &vi, 0, 0))
        if (!std::isfinite(VertexGetX(v)) || !std::isfinite(VertexGetY(v))) std::abort();
    }
  }
  GraphicDispose(&g);
}

// A linear dimension, a leader, a datum, an angular, a diameter or a radial
// dimension from the input.
enum class Form { kLinear, kLeader, kDatum, kAngular, kDiameter, kRadial };
void FuzzDimension(World& w, const uint8_t* data, size_t size, Form form) {
  const bool leader = form == Form::kLeader;
  using namespace qv::rulegen;
  Numbers in(data, size);
  const uint8_t how = in.Byte();
  GraphicRecord* g = GraphicNewEx(w.app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!g) return;
  GraphicAdd(w.root, g);
  const bool angular = form == Form::kAngular;
  const bool circle = form == Form::kDiameter || form == Form::kRadial;
  const int count = angular ? 5 + how % 5 : circle ? 3 + how % 8 : how % 8;
  const bool handle = !angular || !(how & 64);
  VertexRecord* vx = VertexNewEx(0, 0, 0);
  for (int i = 0; i < count && vx; ++i) {
    VertexSet(vx, in.Real(), in.Real(), how & 8 ? in.Real() : 0);
    prVertexSetFlags(vx, i == 0 && !handle ? VERTEX_FLAGS_DEFAULT & ~0x40u : VERTEX_FLAGS_DEFAULT);
    GraphicVertexAdd(g, vx);
  }
  VertexDispose(&vx);
  // Property values by number while the input lasts (every fourth byte
  // picks the property).
  for (int i = 0; i < 48 && in.Left(); ++i) {
    const DimEntry& e = kDimLayout[in.Byte() % kDimProperties];
    VARIANT v;
    VariantInit(&v);
    v.vt = static_cast<VARTYPE>(e.type);
    if (e.type == VT_R8)
      v.dblVal = in.Real();
    else if (e.type == VT_UI2)
      v.uiVal = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
    else
      v.ulVal = static_cast<uint32_t>(in.Byte() | in.Byte() << 8 | in.Byte() << 16 | in.Byte() << 24);
    DimWriteValue(g, e.number, v);
  }
  if (how & 16) {
    // The rest of the input as the replacement text, unterminated.
    const size_t n = std::min<size_t>(size, 600);
    void* text = n ? MODLXNewEx(static_cast<int32_t>(n)) : nullptr;
    if (text) std::memcpy(text, data, n);
    MODLXDisposeEx(GraphicSetKindData(g, text, text ? static_cast<int32_t>(n) : 0));
  }
  if (how & 32) {
    // Generated children of the input's kinds, some without vertices.
    const int32_t kinds[4] = {GRAPHIC_KIND_TEXT, GRAPHIC_KIND_VERTEX, GRAPHIC_KIND_DATA, GRAPHIC_KIND_ARC};
    for (int i = 0; i < 1 + how / 64 * 4; ++i) {
      GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, kinds[(how + i) % 4], g, i % 2);
      if (!c) break;
      prGraphicSetFlags(c, prGraphicGetFlags(c) | GRAPHIC_GENERATED);
      GraphicAdd(g, c);
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    GraphicSetDirty(g, 1);
    if (form == Form::kLeader)
      DimLeaderRegen(g);
    else if (form == Form::kDatum)
      DimDatumRegen(g);
    else if (angular)
      DimAngularRegen(g);
    else if (circle)
      DimRadialBuild(g, form == Form::kDiameter);
    else
      DimLinearRegen(g);
    GraphicSetDirty(g, 0);
    const int least = form == Form::kDatum ? 3 : angular ? 6 : circle ? 5 : 4;
    if (count < least) continue;
    if (angular && (count == 8 || (count < 8 && !handle))) continue;
    // Points that are no numbers (or lie beyond 1e100) leave the graphic as
    // it was; any other dimension has its run.
    bool measurable = true;
    for (int i = 0; i < (leader ? count : angular ? 6 : least); ++i) {
      const VertexRecord* p = GraphicVertexAt(g, i);
      for (double c : {VertexGetX(p), VertexGetY(p), VertexGetZ(p)})
        measurable = measurable && std::isfinite(c) && std::fabs(c) <= 1e100;
    }
    if (!measurable) continue;
    std::vector<GraphicRecord*> kids;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED); c; c = GraphicNext(g, &it, 0, GRAPHIC_GENERATED))
      if (GraphicGetKind(c) != GRAPHIC_KIND_DATA) kids.push_back(c);
    const bool wide = form == Form::kLinear || angular;
    const size_t fixed = wide ? 6 : 2;
    const size_t low = wide ? 7 : circle ? 5 : 3, high = wide ? 9 : form == Form::kLeader ? 3 : circle ? 7 : 5;
    if (kids.size() < low || kids.size() > high) std::abort();
    for (size_t i = 0; i < kids.size(); ++i) {
      const bool arc = angular && (i == 2 || i == 3);
      int32_t want = arc ? GRAPHIC_KIND_ARC : i < fixed ? GRAPHIC_KIND_VERTEX : GRAPHIC_KIND_TEXT;
      if (circle) want = i >= 1 && i <= 4 ? GRAPHIC_KIND_VERTEX : GRAPHIC_KIND_TEXT;
      if (GraphicGetKind(kids[i]) != want) std::abort();
    }
    // Every vertex of the run is a number.
    if (circle)
      for (GraphicRecord* c : kids) {
        uintptr_t vi = 0;
        for (VertexRecord* v = GraphicVertexFirst(c, &vi, 0, 0); v; v = GraphicVertexNext(c, &vi, 0, 0))
          if (!std::isfinite(VertexGetX(v)) || !std::isfinite(VertexGetY(v))) std::abort();
      }
  }
  GraphicDispose(&g);
}

}  // namespace

// The leak checker: fontconfig keeps blocks from the parse of its
// configuration files that it never frees (the linear dimension's texts
// load it once per process).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  using namespace qv::rulegen;
  GraphicRecord* g = GraphicNewEx(world.app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!g) return 0;
  GraphicAdd(world.root, g);
  // The first byte splits the input into two data children.
  size_t first = size ? data[0] * (size - 1) / 255 : 0;
  const uint8_t* rest = size ? data + 1 : data;
  size_t left = size ? size - 1 : 0;
  AddData(g, rest, first);
  if (left > first) AddData(g, rest + first, left - first);
  for (const DimEntry& e : kDimLayout) {
    VARIANT v;
    if (!DimReadValue(g, e.number, &v)) std::abort();
    if (v.vt != e.type) std::abort();
    if (!DimWriteValue(g, e.number, v)) std::abort();
  }
  DimUpdateDefaults(g, world.drawing);
  DimSetDefaults(g, world.drawing);
  GraphicRecord* block = DimGetParameterBlock(g);
  if (!block || !DimBlockIsCurrent(static_cast<const uint8_t*>(GraphicGetKindData(block)),
                                   GraphicGetKindDataLength(block)))
    std::abort();
  GraphicDispose(&g);
  FuzzBrush(world, data, size);
  FuzzPoint(world, data, size);
  FuzzDimension(world, data, size, Form::kLinear);
  FuzzDimension(world, data, size, Form::kLeader);
  FuzzDimension(world, data, size, Form::kDatum);
  FuzzDimension(world, data, size, Form::kAngular);
  FuzzDimension(world, data, size, Form::kDiameter);
  FuzzDimension(world, data, size, Form::kRadial);
  return 0;
}
