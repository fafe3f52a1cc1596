// The node edit tool's test fixture: a tool host with KNOTTOOLS40 loaded,
// graphics made in its drawing, the tool started over a selection, and
// the scripted regen kind "KnotScripted" bound on demand.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "node_edit.h"
#include "tool_fixture.h"
#include "win/module.h"
#include "win/ui.h"

namespace tooltest {

using qv::tools::CNodeEditDragger;

class KnotTest : public PluginTest {
 protected:
  KnotTest() : PluginTest("KNOTTOOLS40") {}

  // A polyline in the root through the points (closed: the first repeated at the end).
  GraphicRecord* Poly(std::vector<std::pair<double, double>> pts, bool closed = false, int32_t plain = -1) {
    if (closed) pts.push_back(pts.front());
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
      VertexSet(v, pts[i].first, pts[i].second, 0);
      VertexRecord* added = GraphicVertexAdd(g, v);
      if (static_cast<int32_t>(i) == plain) prVertexSetSomeFlags(added, 0, VERTEX_FRAME);
    }
    VertexDispose(&v);
    if (closed) GraphicSetClosed(g, 1);
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
    return g;
  }
  GraphicRecord* Arc(double major, double minor, double start, double end) {
    GraphicRecord* g = GraphicNewEx(host->app, -1, GRAPHIC_KIND_ARC, nullptr, 1);
    ArcSetXYRRSERot(g, 50, 50, 0, major, minor, start, end, 0);
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
    return g;
  }
  // A curve of the curve kind through the points, the first an end knot.
  GraphicRecord* Curve(const std::vector<std::pair<double, double>>& pts) {
    const int32_t method = RegenMethodFromName(host->app, "QVW30CURVE");
    if (!method) return nullptr;
    GraphicRecord* g = GraphicNewEx(host->app, method, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (size_t i = 0; i < pts.size(); ++i) {
      VertexSet(v, pts[i].first, pts[i].second, 0);
      prVertexSetFlags(v, i == 0 ? 0xF2 : 0xF3);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    GraphicAdd(host->root, g);
    GraphicSetTreeIDs(g, host->drawing);
    return g;
  }
  // A quarter circle about (50, 50) of radius 20 mirrored about y = 50:
  // drawn clockwise from (70, 50) to (50, 30).
  GraphicRecord* FlippedQuarter() {
    GraphicRecord* arc = Arc(20, 20, 0, M_PI / 2);
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(arc, &it, 0, -1); v; v = GraphicVertexNext(arc, &it, 0, -1))
      VertexSet(v, VertexGetX(v), 100 - VertexGetY(v), VertexGetZ(v));
    GraphicSetDirty(arc, 1);
    return arc;
  }
  // A linear dimension through three points; vertex 0 carries no node flag,
  // the others the flags given.
  GraphicRecord* Dimension(const double (&at)[3][2], uint32_t flags) {
    const int32_t method = RegenMethodFromName(host->app, "QVW25DimLin");
    if (!method) return nullptr;
    GraphicRecord* d = GraphicNewEx(host->app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (int i = 0; i < 3; ++i) {
      VertexSet(v, at[i][0], at[i][1], 0);
      prVertexSetFlags(v, i ? flags : VERTEX_FLAGS_DEFAULT & ~0xE0u);
      GraphicVertexAdd(d, v);
    }
    VertexDispose(&v);
    GraphicSetRegenMethod(d, method);
    GraphicAdd(host->root, d);
    GraphicSetTreeIDs(d, host->drawing);
    return d;
  }
  int32_t Begin(GraphicRecord* selected) {
    if (selected) GraphicSetSelected(selected, 1);
    int32_t reset = 0;
    EXPECT_NE(host->Start(plugin, 0, &reset, plugin.first_id), nullptr);
    host->UpdateWindow();
    qv::win::ClearRecorded();
    return reset;
  }
  CNodeEditDragger* Tool() { return static_cast<CNodeEditDragger*>(host->dragger); }
  // The vertices of the root's normal graphic at place k (1 the first).
  std::vector<double> Vertices(int32_t k = 1) {
    std::vector<double> out;
    uintptr_t it = 0;
    int32_t n = 0;
    for (GraphicRecord* g = GraphicFirst(host->root, &it, 0, 1); g; g = GraphicNext(host->root, &it, 0, 1)) {
      if (++n != k) continue;
      uintptr_t vi = 0;
      for (VertexRecord* v = GraphicVertexFirst(g, &vi, 0, -1); v; v = GraphicVertexNext(g, &vi, 0, -1)) {
        out.push_back(VertexGetX(v));
        out.push_back(VertexGetY(v));
      }
    }
    return out;
  }
  std::string UndoTitle() {
    char text[64] = "";
    UndoEngineUndoPrompt(host->drawing, text, sizeof text);
    return text;
  }
  // The scripted test kind "KnotScripted", bound into this host's kinds: its id (0 when missing).
  int32_t BindScriptedKind(int32_t can, intptr_t first, intptr_t second, std::vector<intptr_t> answers = {}) {
    RegenMethodTableInit(AppGetTable(host->app, "_RegenMethods_"), QV_KNOT_KIND_DIR);
    HMODULE m = GetModuleHandle("libKNOTKIND.so");
    auto script = m ? reinterpret_cast<void (*)(int32_t, intptr_t, intptr_t, const intptr_t*)>(
                          GetProcAddress(m, "KnotKindScript"))
                    : nullptr;
    if (!script) return 0;
    answers.resize(9, -1);
    script(can, first, second, answers.data());
    return RegenMethodFromName(host->app, "KnotScripted");
  }
  std::string KindLog() {
    HMODULE m = GetModuleHandle("libKNOTKIND.so");
    auto log = m ? reinterpret_cast<const char* (*)()>(GetProcAddress(m, "KnotKindLog")) : nullptr;
    return log ? log() : "?";
  }
  // A graphic of the kind through the points (closed: the first repeated),
  // the vertices at the indices in `control` flagged as control points.
  GraphicRecord* KindGraphic(int32_t method, std::vector<std::pair<double, double>> pts, bool closed,
                             std::vector<int32_t> control = {}) {
    GraphicRecord* g = Poly(pts, closed);
    GraphicSetRegenMethod(g, method);
    for (int32_t i : control) {
      VertexRecord* v = GraphicVertexAt(g, i);
      prVertexSetFlags(v, VertexGetFlags(v) | qv::tools::kVertexControlPoint);
    }
    return g;
  }
  bool Linked(GraphicRecord* subject, GraphicRecord* associate) {
    return LinkGetFirst(host->drawing, nullptr, subject, associate) != 0;
  }
  // Press on the node at (x, y), drag and click at (nx, ny): the two results.
  std::pair<int32_t, int32_t> MoveNode(double x, double y, double nx, double ny) {
    const int32_t first = host->Point(x, y, 0);
    host->Drag((x + nx) / 2, (y + ny) / 2);
    const int32_t second = host->Point(nx, ny, 0);
    return {first, second};
  }
};

}  // namespace tooltest
