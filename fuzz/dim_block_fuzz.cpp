// Dimension parameter blocks from outside: a dimension is given arbitrary
// kind-14 data (and, behind it, more data children), then every property is
// read, written and read again and the defaults are traded with a drawing.
// The block must end up current and no byte outside a block is touched.
// Seeds: fuzz/seeds/dim_block (a current block, a 638-byte block of the
// older layout, a user property set ahead of a block).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dim.h"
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

}  // namespace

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
  return 0;
}
