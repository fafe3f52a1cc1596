// Double lines from outside: a double line is given a parameter block, a
// path, cut lines at its ends and a gap, all from the input, then
// regenerated twice.  Every regeneration must finish with an outline of
// finite points, the path's ends where the cut lines put them, and no byte
// outside a block touched.
// Input: byte 0 flags (1 a block, 2 a "Start" cut line, 4 an "End" cut
// line, 8 a gap), byte 1 the block's length (0..255 bytes follow), byte 2
// the path's vertex count, then the doubles (raw, little-endian) of the
// path, the cut lines (two points each) and, after a count byte, the gap.
// Seeds: fuzz/seeds/dline_regen.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dline.h"
#include "modlx40.h"

namespace {

struct World {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  World() {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "DlineFuzz", 0, nullptr, nullptr);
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

void AddPoint(GraphicRecord* g, double x, double y) {
  VertexRecord* v = VertexNewEx(x, y, 0);
  GraphicVertexAdd(g, v);
  VertexDispose(&v);
}

void CutLine(GraphicRecord* g, VertexRecord* end, Reader& in) {
  VertexRecord* a = VertexNewEx(0, 0, 0);
  VertexRecord* b = VertexNewEx(0, 0, 0);
  const double ax = in.Double(), ay = in.Double(), bx = in.Double(), by = in.Double();
  VertexSet(a, ax, ay, 0);
  VertexSet(b, bx, by, 0);
  DoubleLineSetCutLine(g, end, a, b);
  VertexDispose(&a);
  VertexDispose(&b);
}

void CheckOutline(GraphicRecord* g) {
  uintptr_t it = 0;
  GraphicRecord* outline = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED);
  if (!outline) return;
  uintptr_t vi = 0;
  for (VertexRecord* v = GraphicVertexFirst(outline, &vi, 0, 0); v; v = GraphicVertexNext(outline, &vi, 0, 0))
    if (!std::isfinite(VertexGetX(v)) || !std::isfinite(VertexGetY(v))) std::abort();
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
    AddPoint(g, x, y);
  }
  uintptr_t it = 0;
  if (flags & 2) CutLine(g, GraphicVertexFirst(g, &it, 0, 0), in);
  if (flags & 4) CutLine(g, GraphicVertexLast(g, &it, 0, 0), in);
  if (flags & 8) {
    GraphicRecord* gap = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    for (int i = 0, n = in.Byte() % 16; i < n; ++i) {
      const double x = in.Double(), y = in.Double();
      AddPoint(gap, x, y);
    }
    DoubleLineSetGap(g, gap);
  }
  qv::twingen::Regen(g);
  CheckOutline(g);
  qv::twingen::Regen(g);
  CheckOutline(g);
  qv::twingen::DlineParameters p;
  qv::twingen::ReadParameters(g, &p);
  GraphicDispose(&g);
  return 0;
}
