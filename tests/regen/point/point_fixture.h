// A real application and drawing with the point plug-in bound, and helpers
// over a point's block, marker and properties.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "modlx40.h"
#include "ole/ole.h"
#include "win/win.h"

namespace pttest {

// SetUp looks this name up to get the method number, and the kind's exports that the tests fetch
// carry the same text as their prefix.
constexpr const char* kKind = "QVW30POINT";
// Numbers within the kind, not engine ids: Id() adds the base, which is known once SetUp has run.
constexpr int32_t kTypeId = 1, kSizeId = 2;

struct P {
  double x, y;
};
// A marker vertex: position, z and flags.
struct V {
  double x, y, z;
  uint32_t flags;
  bool down() const { return (flags & VERTEX_PEN_DOWN) != 0; }
};

// Little-endian bytes.
inline void PutI32(std::vector<uint8_t>& b, int32_t at, uint32_t v) {
  // Writes the lowest byte first whatever the host's order, so 42 becomes 2A 00 00 00. The vector
  // is not grown: it must already reach at + 4.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU16(std::vector<uint8_t>& b, int32_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutF64(std::vector<uint8_t>& b, int32_t at, double v) {
  uint64_t bits;
  // Copying the bits keeps the double exact, NaN and infinities included, which the bounds tests
  // rely on.
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}
inline uint32_t GetI32(const uint8_t* b, int32_t at) {
  uint32_t v = 0;
  // Goes from the highest byte down, so that the byte at `at` ends up lowest.
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}
inline uint16_t GetU16(const uint8_t* b, int32_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline double GetF64(const uint8_t* b, int32_t at) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[at + i];
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// A 42-byte block as the format gives it.
inline std::vector<uint8_t> Block(double size, uint16_t type) {
  // The length stands at 0 and the count at 4. Two entries follow, at 8 and 28, with an id, a
  // position and a variant type. The first position, 16, is where its type 5 (VT_R8) stands, with
  // the size right behind at 20. The second, 36, leads to 18 (VT_UI2), with the type at 40.
  std::vector<uint8_t> b(42, 0);
  PutI32(b, 0, 42);
  PutI32(b, 4, 2);
  PutI32(b, 8, 2);
  PutI32(b, 12, 16);
  PutI32(b, 16, 5);
  PutF64(b, 20, size);
  PutI32(b, 28, 1);
  PutI32(b, 32, 36);
  PutI32(b, 36, 18);
  PutU16(b, 40, type);
  return b;
}

class PointTest : public testing::Test {
 protected:
  void SetUp() override {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "PointTest", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    // The root has to be in place before a test makes a point, because NewPoint adds its points to
    // it.
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    vars = DrawingGetTable(drawing, "_DrawingDefaults_");
    ASSERT_NE(vars, nullptr);
    method = RegenMethodFromName(app, kKind);
    ASSERT_NE(method, 0);
    base = RegenMethodGetBaseID(app, method);
    // GetModuleHandle finds a module that is already loaded and loads none itself, so this comes
    // after the application has bound the kind.
    plugin = GetModuleHandle((qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens/libMARKGEN40.so").c_str());
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    // A test that stops at a failed assertion may leave the allocation failure armed. It is
    // switched off before anything else, so that neither the disposal nor the next test runs with
    // it.
    MODLXTestFailAllocation(0);
    DrawingDispose(&drawing);
    AppDispose(&app);
  }

  // A point of the kind in the drawing (no vertex when `at` is null).
  GraphicRecord* NewPoint(const P* at, bool in_drawing = true, double z = 0) {
    // With `in_drawing` false the graphic has no owner and the caller must dispose of it. Without
    // a vertex the point still has properties and a block, but its regeneration makes no marker.
    GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (at) {
      VertexRecord* v = VertexNewEx(at->x, at->y, z);
      prVertexSetFlags(v, VERTEX_FLAGS_DEFAULT);
      GraphicVertexAdd(g, v);
      // The graphic keeps its vertex after this, so `v` was a temporary and must not be used
      // again.
      VertexDispose(&v);
    }
    if (g && in_drawing) GraphicAdd(root, g);
    return g;
  }
  GraphicRecord* NewPoint(P at, double z = 0) { return NewPoint(&at, true, z); }
  // A point with its type, size and pen colour set, regenerated.
  GraphicRecord* Marker(P at, uint32_t type, double size, int32_t pen = RGB(0, 0, 0)) {
    GraphicRecord* g = NewPoint(at);
    GraphicSetPenColor(g, pen);
    SetUint(g, kTypeId, type);
    SetReal(g, kSizeId, size);
    // Comes last, so the marker returned with the point already shows the type and size set above.
    Regen(g);
    return g;
  }
  // Calls the method directly, without looking at GRAPHIC_NEEDS_REGEN.
  void Regen(GraphicRecord* g) { RegenMethodRegen(app, method, g); }

  // The marker: the first generated child.
  static GraphicRecord* MarkerOf(GraphicRecord* g) {
    uintptr_t it = 0;
    // Null until the first regeneration, and again once a point has lost its vertices.
    return GraphicFirst(g, &it, 0, GRAPHIC_GENERATED);
  }
  static int32_t Generated(GraphicRecord* g) { return GraphicCount(g, 0, GRAPHIC_GENERATED); }
  static std::vector<V> Vertices(GraphicRecord* g) {
    std::vector<V> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0))
      out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v), VertexGetFlags(v)});
    return out;
  }
  // "d" for a pen-down vertex, "u" for a pen-up one.
  static std::string PenPattern(const std::vector<V>& v) {
    std::string s;
    for (const V& x : v) s += x.down() ? 'd' : 'u';
    return s;
  }
  std::vector<GraphicRecord*> DataChildren(GraphicRecord* g) {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    // Keeps the order of the children, so a test can tell a user property at index 0 from the
    // block at index 1.
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1))
      if (GraphicGetKind(c) == GRAPHIC_KIND_DATA) out.push_back(c);
    return out;
  }
  GraphicRecord* AddBlock(GraphicRecord* g, const std::vector<uint8_t>& bytes) {
    GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
    void* data = bytes.empty() ? nullptr : MODLXNewEx(static_cast<int32_t>(bytes.size()));
    if (data) std::memcpy(data, bytes.data(), bytes.size());
    // The new buffer now belongs to the child, and what the call hands back is released here. The
    // bytes are not checked, which lets tests add blocks that the property writes would never
    // produce.
    MODLXDisposeEx(GraphicSetKindData(c, data, static_cast<int32_t>(bytes.size())));
    GraphicAdd(g, c);
    return c;
  }
  static std::vector<uint8_t> BytesOf(GraphicRecord* child) {
    auto* p = static_cast<const uint8_t*>(GraphicGetKindData(child));
    return p ? std::vector<uint8_t>(p, p + GraphicGetKindDataLength(child)) : std::vector<uint8_t>();
  }

  int32_t Id(int32_t number) const { return base + number; }
  double Real(GraphicRecord* g, int32_t number) {
    // The getter's answer is dropped, so this value coming back means that nothing was written.
    double v = -12345;
    GraphicGetPropertyEx(g, Id(number), 0, VT_R8, &v);
    return v;
  }
  uint32_t Uint(GraphicRecord* g, int32_t number) {
    // Fills all 32 bits, so a getter that wrote just 16 of them would leave part of the pattern
    // standing.
    uint32_t v = 0xABABABAB;
    GraphicGetPropertyEx(g, Id(number), 0, VT_UI4, &v);
    return v;
  }
  int32_t SetReal(GraphicRecord* g, int32_t number, double v) { return GraphicSetProperty(g, Id(number), VT_R8, &v); }
  int32_t SetUint(GraphicRecord* g, int32_t number, uint32_t v) {
    return GraphicSetProperty(g, Id(number), VT_UI4, &v);
  }
  template <typename F>
  F Export(const std::string& name) {
    // The caller names the signature and nothing checks it. A missing export gives null.
    return reinterpret_cast<F>(GetProcAddress(plugin, name.c_str()));
  }

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  TableRecord* vars = nullptr;
  int32_t method = 0;
  int32_t base = 0;
  HMODULE plugin = nullptr;
};

// An absolute tolerance; a NaN on either side gives false.
inline bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace pttest
