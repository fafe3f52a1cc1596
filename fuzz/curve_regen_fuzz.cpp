// Curves from outside: a curve is given a parameter block, control points
// (knots and handles in any number and place) and a closed flag, all from
// the input; every property is read and written, the curve regenerated and
// each request code and a node edit applied, then regenerated again.  Every
// regeneration must finish with at most the capped number of points and no
// byte outside a block touched.
// Input: byte 0 flags (1 a block, 2 closed, 4 a Bezier curve's handles by
// the next bytes), byte 1 the block's length (0..255 bytes follow), byte 2
// the control-point count, then per point two raw little-endian doubles
// and, with flag 4, one byte whose low bit marks a handle; then the
// request index bytes.
// Seeds: fuzz/seeds/curve_regen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "curve.h"
#include "modlx40.h"

namespace {

struct World {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  World() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "CurveFuzz", 0, nullptr, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
  }
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  uint8_t Byte() {
    if (!left_) return 0;
    --left_;
    return *p_++;
  }
  double Double() {
    uint8_t b[8] = {};
    for (uint8_t& x : b) x = Byte();
    double v;
    std::memcpy(&v, b, sizeof v);
    return v;
  }
  const uint8_t* Bytes(size_t n, size_t* got) {
    *got = n < left_ ? n : left_;
    const uint8_t* at = p_;
    p_ += *got;
    left_ -= *got;
    return at;
  }

 private:
  const uint8_t* p_;
  size_t left_;
};

// The samples are capped at about 1000 (the end copy and rounding of the
// repeated steps aside).
void CheckCurve(GraphicRecord* g) {
  if (GraphicRecord* polyline = qv::splinegen::CurvePolyline(g))
    if (GraphicVertexCount(polyline, 0, 0) > 1010 + 2 * GraphicVertexCount(g, 0, 0)) std::abort();
}

VertexRecord* At(GraphicRecord* g, uint8_t index) {
  const int32_t n = GraphicVertexCount(g, 0, 0);
  return n ? GraphicVertexAt(g, index % n) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  Reader in(data, size);
  const uint8_t flags = in.Byte();
  const uint8_t block_length = in.Byte();
  const uint8_t count = in.Byte();
  GraphicRecord* g = GraphicNewEx(world.app, 0xFFFF, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!g) return 0;
  GraphicAdd(world.root, g);
  if (flags & 1) {
    size_t got = 0;
    const uint8_t* bytes = in.Bytes(block_length, &got);
    GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
    void* block = got ? MODLXNewEx(static_cast<int32_t>(got)) : nullptr;
    if (block) std::memcpy(block, bytes, got);
    MODLXDisposeEx(GraphicSetKindData(c, block, block ? static_cast<int32_t>(got) : 0));
    GraphicAdd(g, c);
  }
  for (int i = 0; i < count; ++i) {
    const double x = in.Double(), y = in.Double();
    VertexRecord* v = VertexNewEx(x, y, 0);
    if ((flags & 4) && (in.Byte() & 1)) prVertexSetSomeFlags(v, qv::splinegen::kHandleFlag, qv::splinegen::kHandleFlag);
    GraphicVertexAdd(g, v);
    VertexDispose(&v);
  }
  GraphicSetClosed(g, (flags & 2) ? 1 : 0);
  for (int32_t n = 1; n <= qv::splinegen::kProperties; ++n) qv::splinegen::Value(g, n, 0);
  qv::splinegen::Regen(g);
  CheckCurve(g);
  // Each request code with data built from the input.
  GraphicRecord* other = GraphicNewEx(world.app, 0, GRAPHIC_KIND_VERTEX, nullptr, 0);
  VertexRecord* point = VertexNewEx(in.Double(), in.Double(), 0);
  for (int32_t code = 0; code <= 9; ++code) {
    VertexRecord* v = At(g, in.Byte());
    int32_t index = static_cast<int8_t>(in.Byte());
    void* pair[2] = {&other, nullptr};
    intptr_t data = 0;
    switch (code) {
      case 1:
      case 2:
      case 4:
        data = reinterpret_cast<intptr_t>(&v);
        break;
      case 0:
        data = reinterpret_cast<intptr_t>(&other);
        break;
      case 3: {
        GraphicRecord* polyline = qv::splinegen::CurvePolyline(g);
        GraphicRecord* piece = polyline ? polyline : other;
        pair[0] = &piece;
        pair[1] = &point;
        qv::splinegen::Request(g, code, reinterpret_cast<intptr_t>(pair));
        continue;
      }
      case 5:
        pair[1] = &v;
        data = reinterpret_cast<intptr_t>(pair);
        break;
      case 8:
        pair[1] = &index;
        data = reinterpret_cast<intptr_t>(pair);
        break;
      default:
        break;
    }
    qv::splinegen::Request(g, code, data);
  }
  if (VertexRecord* v = At(g, in.Byte())) qv::splinegen::SetNodeEditVertex(g, v, point);
  VertexDispose(&point);
  GraphicDispose(&other);
  for (int32_t n = 1; n <= qv::splinegen::kProperties; ++n) qv::splinegen::StoreValue(g, n, in.Byte());
  qv::splinegen::Regen(g);
  CheckCurve(g);
  GraphicDispose(&g);
  return 0;
}
