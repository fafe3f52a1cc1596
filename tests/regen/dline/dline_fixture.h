// A real application and drawing with the double-line plug-in bound, and
// helpers over a double line's path, outline, block and children.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "modlx40.h"
#include "ole/ole.h"
#include "win/win.h"

namespace dltest {

// Gives the tests a live application and drawing, and lets them compare what the plug-in produces
// with points and bytes worked out by hand. SetUp finds the kind's method and its base id first,
// because the property helpers form their ids from that base. A test then builds a path, sets
// properties, calls Regen, and reads the first generated child back as plain vertices. The byte
// helpers and Block make or read the data child independently of the plug-in, so its layout can be
// checked from both sides.
constexpr const char* kKind = "QVW25DblLine";

struct P {
  double x, y;
};
// An outline vertex: position and flags.
struct V {
  double x, y;
  uint32_t flags;
  bool down() const { return (flags & VERTEX_PEN_DOWN) != 0; }
};

// Little-endian bytes.
inline void PutI32(std::vector<uint8_t>& b, int32_t at, uint32_t v) {
  // Shifting fixes the byte order whatever the host uses. Nothing here grows the vector, so it
  // must already reach at + 4 bytes.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU16(std::vector<uint8_t>& b, int32_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutF64(std::vector<uint8_t>& b, int32_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}
inline uint32_t GetI32(const uint8_t* b, int32_t at) {
  uint32_t v = 0;
  // Starts at the highest byte so that each shift makes room for the next lower one: 82 00 00 00
  // in hex reads as 130.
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

// The block layout as the format gives it: entry offset, id, type.
struct Entry {
  // The offset is where the entry starts; its value lies 12 bytes further on. A type 5 entry takes
  // 20 bytes and a type 18 entry 14, hence 8, 28, 42.
  int32_t offset, number, type;
  double initial;
};
// Property 4 comes before property 3, so a position in this table is not a property number. The
// last entry ends at 110 + 20 = 130, the block's length.
inline const Entry kEntries[7] = {{8, 1, 5, 0.1},   {28, 2, 18, 0}, {42, 4, 18, 0},   {56, 3, 18, 0},
                                  {70, 5, 5, 0},    {90, 6, 5, 0},  {110, 7, 5, 1.0}};

// A 130-byte block with the values (by property number) or the initial ones.
inline std::vector<uint8_t> Block(const std::vector<std::pair<int32_t, double>>& values = {}) {
  std::vector<uint8_t> b(130, 0);
  PutI32(b, 0, 130);
  // The field holds 6 although seven entries follow.
  PutI32(b, 4, 6);
  for (const Entry& e : kEntries) {
    // A number given twice takes its last value, and a number that is not in the table is ignored.
    double v = e.initial;
    for (const auto& p : values)
      if (p.first == e.number) v = p.second;
    PutI32(b, e.offset, static_cast<uint32_t>(e.number));
    // The stored position is that of the type field, not of the value: the first entry, at 8,
    // stores 16.
    PutI32(b, e.offset + 4, static_cast<uint32_t>(e.offset + 8));
    PutI32(b, e.offset + 8, static_cast<uint32_t>(e.type));
    if (e.type == 18)
      PutU16(b, e.offset + 12, static_cast<uint16_t>(v));
    else
      PutF64(b, e.offset + 12, v);
  }
  return b;
}

class DlineTest : public testing::Test {
 protected:
  void SetUp() override {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "DlineTest", 0, nullptr, nullptr);
    // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs,
    // which is why the members start out null.
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    vars = DrawingGetTable(drawing, "_DrawingDefaults_");
    ASSERT_NE(vars, nullptr);
    method = RegenMethodFromName(app, kKind);
    ASSERT_NE(method, 0);
    base = RegenMethodGetBaseID(app, method);
    // GetModuleHandle finds only a library that is already loaded, so this comes after the kind
    // has been looked up, and there is no handle to free.
    plugin = GetModuleHandle((qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens/libTWINGEN40.so").c_str());
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    // Switches off a simulated allocation failure that a test may have left on, before anything is
    // disposed.
    MODLXTestFailAllocation(0);
    DrawingDispose(&drawing);
    AppDispose(&app);
  }

  // A double line in the drawing along the points (first pen up).
  GraphicRecord* NewDline(const std::vector<P>& points = {}, bool in_drawing = true) {
    GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    AddPoints(g, points);
    // With in_drawing false the graphic has no parent, and the caller must dispose it.
    if (g && in_drawing) GraphicAdd(root, g);
    return g;
  }
  static void AddPoints(GraphicRecord* g, const std::vector<P>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      VertexRecord* v = VertexNewEx(points[i].x, points[i].y, 0);
      // The two values differ only in the lowest bit, which is clear on the first vertex.
      prVertexSetFlags(v, i == 0 ? 0xF2 : 0xF3);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
  }
  // A double line with width, alignment and caps set, regenerated.
  GraphicRecord* Band(const std::vector<P>& points, double width, int alignment = 0, bool caps = true) {
    GraphicRecord* g = NewDline(points);
    SetReal(g, 1, width);
    SetUint(g, 2, static_cast<uint32_t>(alignment));
    SetUint(g, 3, caps ? 1 : 0);
    SetUint(g, 4, caps ? 1 : 0);
    // Runs once, after all four properties are set. A test that changes a property later must call
    // Regen again before reading the outline.
    Regen(g);
    return g;
  }
  void Regen(GraphicRecord* g) { RegenMethodRegen(app, method, g); }

  // The outline: the first generated child.
  static GraphicRecord* Outline(GraphicRecord* g) {
    uintptr_t it = 0;
    return GraphicFirst(g, &it, 0, GRAPHIC_GENERATED);
  }
  static std::vector<V> Vertices(GraphicRecord* g) {
    std::vector<V> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0))
      out.push_back({VertexGetX(v), VertexGetY(v), VertexGetFlags(v)});
    return out;
  }
  static std::vector<V> OutlineOf(GraphicRecord* g) {
    GraphicRecord* o = Outline(g);
    // A missing outline and one without vertices both give an empty vector, so callers cannot tell
    // them apart.
    return o ? Vertices(o) : std::vector<V>();
  }
  // "d" for a pen-down vertex, "u" for a pen-up one.
  static std::string PenPattern(const std::vector<V>& v) {
    std::string s;
    for (const V& x : v) s += x.down() ? 'd' : 'u';
    return s;
  }
  static GraphicRecord* Child(GraphicRecord* g, const char* info) {
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1))
      if (std::string(prGraphicGetInfoBuffer(c)) == info) return c;
    return nullptr;
  }
  std::vector<GraphicRecord*> DataChildren(GraphicRecord* g) {
    // Keeps the order of the children, which tests rely on when they index the result.
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1))
      if (GraphicGetKind(c) == GRAPHIC_KIND_DATA) out.push_back(c);
    return out;
  }
  GraphicRecord* AddBlock(GraphicRecord* g, const std::vector<uint8_t>& bytes) {
    GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
    // Empty input makes a data child with a null pointer and length 0, which BytesOf reads back as
    // an empty vector.
    void* data = bytes.empty() ? nullptr : MODLXNewEx(static_cast<int32_t>(bytes.size()));
    if (data) std::memcpy(data, bytes.data(), bytes.size());
    MODLXDisposeEx(GraphicSetKindData(c, data, static_cast<int32_t>(bytes.size())));
    GraphicAdd(g, c);
    return c;
  }
  static std::vector<uint8_t> BytesOf(GraphicRecord* child) {
    // Returns a copy, so the bytes stay as they were when the block changes later.
    auto* p = static_cast<const uint8_t*>(GraphicGetKindData(child));
    return p ? std::vector<uint8_t>(p, p + GraphicGetKindDataLength(child)) : std::vector<uint8_t>();
  }
  // A cut line at the first or last vertex.
  static void CutLine(GraphicRecord* g, bool start, P a, P b) {
    VertexRecord* pa = VertexNewEx(a.x, a.y, 0);
    VertexRecord* pb = VertexNewEx(b.x, b.y, 0);
    uintptr_t it = 0;
    // This is the path's own vertex, so only the two points made above are disposed.
    VertexRecord* end = start ? GraphicVertexFirst(g, &it, 0, 0) : GraphicVertexLast(g, &it, 0, 0);
    DoubleLineSetCutLine(g, end, pa, pb);
    VertexDispose(&pa);
    VertexDispose(&pb);
  }
  // The cut line's two points, empty when there is none.
  static std::vector<P> CutLineOf(GraphicRecord* g, bool start) {
    VertexRecord* pa = VertexNewEx(0, 0, 0);
    VertexRecord* pb = VertexNewEx(0, 0, 0);
    uintptr_t it = 0;
    VertexRecord* end = start ? GraphicVertexFirst(g, &it, 0, 0) : GraphicVertexLast(g, &it, 0, 0);
    std::vector<P> out;
    // The return value decides, because a cut line through the origin could not be told from the
    // zeros the points start with.
    if (DoubleLineGetCutLine(g, end, pa, pb))
      out = {{VertexGetX(pa), VertexGetY(pa)}, {VertexGetX(pb), VertexGetY(pb)}};
    VertexDispose(&pa);
    VertexDispose(&pb);
    return out;
  }
  // A gap child through the points, added through the engine.
  static GraphicRecord* Gap(GraphicRecord* g, const std::vector<P>& points) {
    // The gap shows in the outline only after the next Regen, which may also remove the gap. After
    // that, use the returned pointer only with HasChild.
    GraphicRecord* gap = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 1);
    AddPoints(gap, points);
    DoubleLineSetGap(g, gap);
    return gap;
  }
  static bool HasChild(GraphicRecord* g, GraphicRecord* child) {
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, -1); c; c = GraphicNext(g, &it, 0, -1))
      if (c == child) return true;
    return false;
  }

  int32_t Id(int32_t number) const { return base + number; }
  double Real(GraphicRecord* g, int32_t number) {
    // Stays in place when the property cannot be read, so a test can tell "nothing read" from a
    // real 0.
    double v = -12345;
    GraphicGetPropertyEx(g, Id(number), 0, VT_R8, &v);
    return v;
  }
  uint32_t Uint(GraphicRecord* g, int32_t number) {
    // A read that wrote only two bytes would leave 0xABAB in the upper half and fail the
    // comparison.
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
    // The cast is unchecked, so F must match the export's signature. An unknown name gives null.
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

// Points compared within a small tolerance.
inline bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }
inline ::testing::AssertionResult SamePoints(const std::vector<V>& got, const std::vector<P>& want) {
  // The sizes must agree first, since the loop indexes want by positions in got.
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " points, expected " << want.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (!Near(got[i].x, want[i].x) || !Near(got[i].y, want[i].y))
      return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << ", " << got[i].y
                                           << "), expected (" << want[i].x << ", " << want[i].y << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace dltest
