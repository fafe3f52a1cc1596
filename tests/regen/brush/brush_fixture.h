// A real application and drawing with the brush plug-in bound, vector brush
// styles, closed polylines and arcs that carry them, and readers of the
// hatch child that regeneration makes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "modlx40.h"
#include "win/module.h"
#include "win/win.h"

namespace brushtest {

struct Pt {
  double x, y;
};

// A pattern line: angle in degrees, origin, offset, dashes.
struct Line {
  double angle = 0, ox = 0, oy = 0, dx = 0, dy = 1;
  std::vector<double> dashes = {};
};

// One dash of a hatch child: a pen-up vertex and the pen-down one after it.
struct Seg {
  double x1, y1, x2, y2;
};

// A hatch vertex as read back.
struct HV {
  double x, y, z;
  bool down;
};

class BrushTest : public testing::Test {
 protected:
  void SetUp() override {
    app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "BrushTest", 0, nullptr, nullptr);
    ASSERT_NE(app, nullptr);
    drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    ASSERT_NE(drawing, nullptr);
    root = GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    styles = DrawingGetTable(drawing, "_BrushStyles_");
    ASSERT_NE(styles, nullptr);
    kind = RegenMethodFromName(app, "QVW25Brush");
    ASSERT_NE(kind, 0);
    plugin = GetModuleHandle((qv::win::ModuleFolder(GetModuleHandle("MODLX40.DLL")) + "Regens/libFILLGEN40.so").c_str());
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    DrawingDispose(&drawing);
    AppDispose(&app);
  }

  // A vector style of the lines (in list order).
  int16_t Style(const std::vector<Line>& lines, const char* name = "HATCH") {
    int16_t id = BrushStyleNew(styles, name, MODLX_BRUSHSTYLE_VECTOR);
    // Lines go to the front of the list: add them last first.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      BrushPatternRecord* p = BrushPatternNew(it->angle * M_PI / 180, it->ox, it->oy, it->dx, it->dy,
                                              static_cast<int32_t>(it->dashes.size()), it->dashes.data());
      BrushStyleAddPattern(styles, id, p);
    }
    return id;
  }
  // Brush attributes of a graphic (null: keep the default).
  struct Brush {
    int16_t style = 0;
    float scale = 1, angle = 0;
    int32_t colour = -5;
    float ox = 0, oy = 0;
    uint16_t flags = 0;  // 1 cross, 4 winding, 0x10 origin by entity
  };
  static void SetBrush(GraphicRecord* g, const Brush& b) {
    GraphicSetBrush(g, BrushSetAttributes(0, &b.scale, &b.angle, &b.colour, &b.ox, &b.oy, &b.flags, &b.style));
  }
  // A closed polyline of the points (the first repeated at the end unless
  // `as_given`) in the drawing, of the brush kind, dirty.
  GraphicRecord* Polygon(const std::vector<Pt>& pts, const Brush& b, bool repeat_first = true,
                         bool closed = true) {
    GraphicRecord* g = GraphicNewEx(app, kind, GRAPHIC_KIND_VERTEX, nullptr, 0);
    std::vector<Pt> all = pts;
    if (repeat_first && !pts.empty()) all.push_back(pts[0]);
    AddPoints(g, all);
    if (closed) GraphicSetClosed(g, 1);
    SetBrush(g, b);
    GraphicAdd(root, g);
    GraphicSetDirty(g, 1);
    return g;
  }
  GraphicRecord* Square(double x0, double y0, double x1, double y1, const Brush& b) {
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, b);
  }
  static void AddPoints(GraphicRecord* g, const std::vector<Pt>& pts, double z = 0) {
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
      VertexSet(v, pts[i].x, pts[i].y, z);
      prVertexSetFlags(v, i == 0 ? 0xF2 : 0xF3);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
  }
  // An ellipse (or circle) of the brush kind in the drawing.
  GraphicRecord* Ellipse(double cx, double cy, double major, double minor, double rotation_deg, const Brush& b,
                         double start = 0, double end = 2 * M_PI) {
    GraphicRecord* g = GraphicNewEx(app, kind, GRAPHIC_KIND_ARC, nullptr, 1);
    ArcSetXYRRSERot(g, cx, cy, 0, major, minor, start, end, rotation_deg * M_PI / 180);
    SetBrush(g, b);
    GraphicAdd(root, g);
    GraphicSetDirty(g, 1);
    return g;
  }
  void Regen(GraphicRecord* g) { RegenMethodRegen(app, kind, g); }

  static GraphicRecord* Child(GraphicRecord* g) {
    uintptr_t it = 0;
    return GraphicFirst(g, &it, 0, GRAPHIC_GENERATED);
  }
  static int Generated(GraphicRecord* g) { return GraphicCount(g, 0, GRAPHIC_GENERATED); }
  static std::vector<HV> Vertices(GraphicRecord* g) {
    std::vector<HV> out;
    if (!g) return out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0))
      out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v), (VertexGetFlags(v) & VERTEX_PEN_DOWN) != 0});
    return out;
  }
  // The dashes of a hatch child: pairs of (up, down) vertices.
  static std::vector<Seg> Segments(GraphicRecord* h) {
    std::vector<Seg> out;
    const std::vector<HV> v = Vertices(h);
    for (size_t i = 1; i < v.size(); ++i)
      if (v[i].down && !v[i - 1].down) out.push_back({v[i - 1].x, v[i - 1].y, v[i].x, v[i].y});
    return out;
  }
  template <typename F>
  F Export(const std::string& name) {
    return reinterpret_cast<F>(GetProcAddress(plugin, name.c_str()));
  }

  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  GraphicRecord* root = nullptr;
  TableRecord* styles = nullptr;
  int32_t kind = 0;
  HMODULE plugin = nullptr;
};

}  // namespace brushtest
