// A tool host with EDITTOOLS40 loaded and the graphics the modify tools'
// tests build: polylines, arcs, circles and ellipses, double lines, and a
// look at the root's normal graphics.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tool_fixture.h"

namespace edittest {

using Points = std::vector<std::pair<double, double>>;

class EditTest : public tooltest::PluginTest {
 protected:
  EditTest() : PluginTest("EDITTOOLS40") {}

 public:
  // The builders are public for the tables of cases.

  // A numbered polyline in the root (closed: the first point repeated at the end).
  GraphicRecord* Poly(Points pts, bool closed = false) {
    if (closed) pts.push_back(pts.front());
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const auto& p : pts) {
      VertexSet(v, p.first, p.second, 0);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    if (closed) GraphicSetClosed(g, 1);
    return Numbered(g);
  }
  GraphicRecord* Line(double x1, double y1, double x2, double y2) { return Poly({{x1, y1}, {x2, y2}}); }
  GraphicRecord* Arc(double cx, double cy, double major, double minor, double start, double end,
                     double rotation = 0) {
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_ARC, nullptr, 1);
    ArcSetXYRRSERot(g, cx, cy, 0, major, minor, start, end, rotation);
    return Numbered(g);
  }
  // The quarter arc of radius 10 about (50, 50) from 0 to pi / 2, mirrored
  // about x = 50: the second quadrant, clockwise.
  GraphicRecord* FlippedQuarterArc() {
    GraphicRecord* arc = Arc(50, 50, 10, 10, 0, 3.14159265358979323846 / 2);
    VertexRecord* factors = VertexNewEx(-1, 1, 1);
    VertexRecord* centre = VertexNewEx(50, 50, 0);
    Matrix* m = MatrixScaleEx(nullptr, factors, centre);
    GraphicTransform(arc, m, 0, 0);
    MatrixDispose(&m);
    VertexDispose(&factors);
    VertexDispose(&centre);
    return arc;
  }
  GraphicRecord* Circle(double cx, double cy, double r) {
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_ARC, nullptr, 1);
    ArcSetXYR(g, cx, cy, 0, r);
    return Numbered(g);
  }
  // A double line of the width along the path, regenerated.
  GraphicRecord* DoubleLine(Points pts, double width, bool closed = false) {
    const int32_t method = RegenMethodFromName(host->app, "QVW25DblLine");
    if (!method) return nullptr;
    GraphicRecord* g = Poly(std::move(pts), closed);
    GraphicSetRegenMethod(g, method);
    RegenMethodSetProperty(host->app, method, g, RegenMethodGetBaseID(host->app, method) + 1, VT_R8, &width);
    GraphicSetDirty(g, 1);
    GraphicRegen(g);
    return g;
  }
  // A curve through the control points, regenerated; null without the kind.
  GraphicRecord* Curve(Points pts) {
    const int32_t method = RegenMethodFromName(host->app, "QVW30CURVE");
    if (!method) return nullptr;
    GraphicRecord* g = Poly(std::move(pts));
    GraphicSetRegenMethod(g, method);
    GraphicSetDirty(g, 1);
    GraphicRegen(g);
    return g;
  }
  // The cut line at the double line's vertex `index` (its first or last) from (x1, y1) to (x2, y2); 1 when set.
  static int32_t CutLine(GraphicRecord* d, int32_t index, double x1, double y1, double x2, double y2) {
    VertexRecord* p1 = VertexNewEx(x1, y1, 0);
    VertexRecord* p2 = VertexNewEx(x2, y2, 0);
    const int32_t r = DoubleLineSetCutLine(d, GraphicVertexAt(d, index), p1, p2);
    VertexDispose(&p1);
    VertexDispose(&p2);
    return r;
  }
  // A linear dimension through the three points, linked to the graphics
  // under its second and third; null without the dimension kind.
  GraphicRecord* LinkedDimension(Points at) {
    const int32_t method = RegenMethodFromName(host->app, "QVW25DimLin");
    if (!method) return nullptr;
    GraphicRecord* dim = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (size_t i = 0; i < at.size(); ++i) {
      VertexSet(v, at[i].first, at[i].second, 0);
      prVertexSetFlags(v, i ? (VERTEX_FLAGS_DEFAULT | VERTEX_HANDLE) & ~0xA0u : VERTEX_FLAGS_DEFAULT & ~0xE0u);
      GraphicVertexAdd(dim, v);
    }
    VertexDispose(&v);
    GraphicSetRegenMethod(dim, method);
    Numbered(dim);
    LinkCollectAllSubjects(host->drawing, dim);
    return dim;
  }
  // The root's normal graphic of the regen kind, the last one.
  GraphicRecord* LastOfKind(const char* kind) const {
    const int32_t method = RegenMethodFromName(host->app, kind);
    GraphicRecord* found = nullptr;
    for (GraphicRecord* g : Normal())
      if (method && GraphicGetRegenMethod(g) == method) found = g;
    return found;
  }
  bool Linked(GraphicRecord* subject) const {
    uintptr_t it = 0;
    return LinkGetFirst(host->drawing, &it, subject, nullptr) != 0;
  }
  GraphicRecord* Numbered(GraphicRecord* g) {
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
    return g;
  }

  // The root's normal graphics in order.
  std::vector<GraphicRecord*> Normal() const {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1))
      out.push_back(g);
    return out;
  }
  static std::vector<double> XY(GraphicRecord* g) {
    std::vector<double> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF)) {
      out.push_back(VertexGetX(v));
      out.push_back(VertexGetY(v));
    }
    return out;
  }
  // The dump without the undo and redo titles.
  std::string Canonical() const {
    const std::string d = host->Dump();
    return d.substr(0, d.find("undo \""));
  }
  // The normal child of the graphic whose info string is the name.
  static GraphicRecord* Child(GraphicRecord* g, const char* name) {
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, GRAPHIC_NORMAL); c; c = GraphicNext(g, &it, 0, GRAPHIC_NORMAL)) {
      const char* info = prGraphicGetInfoBuffer(c);
      if (info && std::string(info) == name) return c;
    }
    return nullptr;
  }
  std::string UndoTitle() const {
    char text[64] = "";
    UndoEngineUndoPrompt(host->drawing, text, sizeof text);
    return text;
  }
};

// Coordinates compared to 1e-9.
inline void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const char* what = "") {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " at " << i;
}

}  // namespace edittest
