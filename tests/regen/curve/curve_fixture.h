// A real application and drawing with the curve plug-in bound, and helpers
// over a curve's control points, generated polylines, block and requests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "modlx40.h"
#include "ole/ole.h"
#include "win/win.h"

namespace cvtest {

// The name the engine knows the kind by, and also the prefix of the plug-in's exports, as in
// "QVW30CURVERequest".
constexpr const char* kKind = "QVW30CURVE";
// The vertex flag that tells a Bezier handle from a knot.
constexpr uint32_t kHandle = 0x1000;

struct P {
  double x, y;
};
// A copy of a vertex's values. It stays usable after the vertex itself has been moved or deleted,
// which a pointer from Points does not.
struct V {
  double x, y, z;
  uint32_t flags;
  bool down() const { return (flags & VERTEX_PEN_DOWN) != 0; }
  bool handle() const { return (flags & kHandle) != 0; }
};

// Writes the low byte first, whatever the host's byte order: 78 becomes 4E 00 00 00. The vector
// must already reach at + 4; nothing here grows it or checks.
inline void PutI32(std::vector<uint8_t>& b, int32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutU16(std::vector<uint8_t>& b, int32_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t GetI32(const uint8_t* b, int32_t at) {
  uint32_t v = 0;
  // Starts with the highest byte and shifts it up as the lower ones follow.
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}
inline uint16_t GetU16(const uint8_t* b, int32_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// A 78-byte block with the values (by property number) or the initial ones.
inline std::vector<uint8_t> Block(const std::vector<std::pair<int32_t, uint16_t>>& values = {}) {
  // The values for properties 1 to 5 when no drawing supplies others.
  const uint16_t initial[5] = {30, 0, 0, 1, 1};
  std::vector<uint8_t> b(78, 0);
  // The head is the total size and the number of entries, 8 bytes. Five entries of 14 bytes
  // follow: 8 + 5 * 14 = 78.
  PutI32(b, 0, 78);
  PutI32(b, 4, 5);
  for (int32_t n = 1; n <= 5; ++n) {
    // Each entry holds its id, the offset of its type field, the type and a two-byte value. Number
    // 3 starts at 8 + 2 * 14 = 36, names offset 44 and has its value at 48.
    const int32_t at = 8 + (n - 1) * 14;
    uint16_t v = initial[n - 1];
    // If a number is given twice the last pair wins; a number outside 1 to 5 matches no entry and
    // is ignored.
    for (const auto& p : values)
      if (p.first == n) v = p.second;
    PutI32(b, at, static_cast<uint32_t>(n));
    PutI32(b, at + 4, static_cast<uint32_t>(at + 8));
    PutI32(b, at + 8, 18);
    PutU16(b, at + 12, v);
  }
  return b;
}

// Every test gets its own application and drawing. Curves put under root need no disposal by the
// test, while loose ones do.
class CurveTest : public testing::Test {
 protected:
  void SetUp() override {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "CurveTest", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    vars = DrawingGetTable(drawing, "_DrawingDefaults_");
    ASSERT_NE(vars, nullptr);
    method = RegenMethodFromName(app, kKind);
    ASSERT_NE(method, 0);
    // Property ids depend on where the engine placed the kind, so tests name properties 1 to 5 and
    // add this base through Id.
    base = RegenMethodGetBaseID(app, method);
    // GetModuleHandle loads nothing: it finds the plug-in only because the engine has already
    // loaded it for the scan.
    plugin =
        GetModuleHandle((qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens/libSPLINEGEN40.so").c_str());
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT may leave the allocation failure switched on, so it is
    // reset before anything is disposed.
    MODLXTestFailAllocation(0);
    DrawingDispose(&drawing);
    AppDispose(&app);
  }

  // A curve in the drawing through the points (handles where `handles`
  // says so), of the type, with n points per span.
  GraphicRecord* NewCurve(const std::vector<P>& points = {}, bool in_drawing = true) {
    GraphicRecord* g = GraphicNewEx(app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    AddPoints(g, points);
    // A curve with in_drawing false has no owner, and the caller must dispose it.
    if (g && in_drawing) GraphicAdd(root, g);
    return g;
  }
  GraphicRecord* Curve(const std::vector<P>& points, int type, int n = 20, bool closed = false) {
    GraphicRecord* g = NewCurve(points);
    // The first SetUint makes the parameter block from the drawing's defaults and then replaces
    // the value. The count passes the plug-in's clamp, so an n of 1 would be stored as 2.
    SetUint(g, 1, static_cast<uint32_t>(n));
    SetUint(g, 3, static_cast<uint32_t>(type));
    // Sets the flag alone. Callers that want a closed curve give the first point again at the end.
    GraphicSetClosed(g, closed ? 1 : 0);
    return g;
  }
  // A Bezier curve knot, handle, handle, knot ... (every third point a knot).
  GraphicRecord* Bezier(const std::vector<P>& points, int n = 20, bool closed = false) {
    GraphicRecord* g = Curve(points, 1, n, closed);
    int i = 0;
    for (VertexRecord* v : Points(g)) {
      // Indexes 0, 3 and 6 stay knots, and 1, 2, 4 and 5 become handles. The mask limits the
      // change to this one bit. It has to happen before the first regeneration, which would give
      // unflagged knots handles of their own.
      if (i % 3 != 0) prVertexSetSomeFlags(v, kHandle, kHandle);
      ++i;
    }
    return g;
  }
  static void AddPoints(GraphicRecord* g, const std::vector<P>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      VertexRecord* v = VertexNewEx(points[i].x, points[i].y, 0);
      prVertexSetFlags(v, i == 0 ? 0xF2 : 0xF3);
      GraphicVertexAdd(g, v);
      // The local vertex is released after each add, so tests take the pointers they need from
      // Points and never from here.
      VertexDispose(&v);
    }
  }
  // Runs the method directly, without waiting for a measure, copy or redraw to ask for it.
  void Regen(GraphicRecord* g) { RegenMethodRegen(app, method, g); }

  // Answers the graphic's own vertices. A request that deletes or inserts points makes the list
  // out of date, so fetch it again afterwards.
  static std::vector<VertexRecord*> Points(GraphicRecord* g) {
    std::vector<VertexRecord*> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0)) out.push_back(v);
    return out;
  }
  static std::vector<V> Vertices(GraphicRecord* g) {
    std::vector<V> out;
    // Lets CurveOf answer an empty list for a curve that has no polyline yet.
    if (!g) return out;
    for (VertexRecord* v : Points(g)) out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v), VertexGetFlags(v)});
    return out;
  }
  // The generated children in order: the curve polyline, then the frame.
  static std::vector<GraphicRecord*> Generated(GraphicRecord* g) {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED); c; c = GraphicNext(g, &it, 0, GRAPHIC_GENERATED))
      out.push_back(c);
    return out;
  }
  static GraphicRecord* Polyline(GraphicRecord* g) {
    auto all = Generated(g);
    return all.empty() ? nullptr : all[0];
  }
  static GraphicRecord* Frame(GraphicRecord* g) {
    auto all = Generated(g);
    return all.size() < 2 ? nullptr : all[1];
  }
  static std::vector<V> CurveOf(GraphicRecord* g) { return Vertices(Polyline(g)); }
  // Lists every data child, user property sets included, where the plug-in's own search passes
  // over those.
  std::vector<GraphicRecord*> DataChildren(GraphicRecord* g) {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, 1); c; c = GraphicNext(g, &it, 0, 1))
      if (GraphicGetKind(c) == GRAPHIC_KIND_DATA) out.push_back(c);
    return out;
  }
  GraphicRecord* AddBlock(GraphicRecord* g, const std::vector<uint8_t>& bytes) {
    GraphicRecord* c = GraphicNewEx(nullptr, 0xFFFF, GRAPHIC_KIND_DATA, nullptr, 1);
    void* data = bytes.empty() ? nullptr : MODLXNewEx(static_cast<int32_t>(bytes.size()));
    if (data) std::memcpy(data, bytes.data(), bytes.size());
    // The buffer is handed to the child, and whatever data the child held before comes back and is
    // freed here. Empty input gives a child with null data and length 0.
    MODLXDisposeEx(GraphicSetKindData(c, data, static_cast<int32_t>(bytes.size())));
    GraphicAdd(g, c);
    return c;
  }
  static std::vector<uint8_t> BytesOf(GraphicRecord* child) {
    auto* p = static_cast<const uint8_t*>(GraphicGetKindData(child));
    return p ? std::vector<uint8_t>(p, p + GraphicGetKindDataLength(child)) : std::vector<uint8_t>();
  }
  static bool NeedsRegen(GraphicRecord* g) { return (prGraphicGetFlags(g) & GRAPHIC_NEEDS_REGEN) != 0; }

  int32_t Id(int32_t number) const { return base + number; }
  uint32_t Uint(GraphicRecord* g, int32_t number) {
    // A marker that survives when the property call writes nothing, so tests can tell a missing
    // value from a stored 0.
    uint32_t v = 0xABABABAB;
    GraphicGetPropertyEx(g, Id(number), 0, VT_UI4, &v);
    return v;
  }
  int32_t SetUint(GraphicRecord* g, int32_t number, uint32_t v) {
    return GraphicSetProperty(g, Id(number), VT_UI4, &v);
  }
  intptr_t Request(GraphicRecord* g, int32_t code, intptr_t data) { return RegenMethodRequest(app, g, code, data); }
  template <typename F>
  F Export(const std::string& name) {
    // The cast is unchecked: F must match the signature of the export. A name that is not exported
    // gives null.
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

// A NaN is near nothing, because the comparison is then false.
inline bool Near(double a, double b, double tol = 1e-9) { return std::fabs(a - b) < tol; }
inline ::testing::AssertionResult SamePoints(const std::vector<V>& got, const std::vector<P>& want) {
  // The sizes are compared first, since the loop indexes both lists by the same i. Heights and
  // flags are not compared.
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " points, expected " << want.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (!Near(got[i].x, want[i].x) || !Near(got[i].y, want[i].y))
      return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << ", " << got[i].y
                                           << "), expected (" << want[i].x << ", " << want[i].y << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace cvtest
