// Shared by the model library's tests: an application with a drawing whose
// root receives the graphics, and a readable dump of a graphic.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "model3d/model3d.h"
#include "support/test_env.h"

namespace modeltest {

struct Drawing {
  AppRecord* app = nullptr;
  DrawingRecord* drawing = nullptr;
  Drawing() {
    const std::string dir = qvtest::NewTempDir("model3d");
    const std::string ini = dir + "/host.ini";
    app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "model3d", 0, nullptr, nullptr);
    if (app) drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    if (drawing) DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  }
  // A second drawing of another fixture's application (which stays its).
  explicit Drawing(AppRecord* shared) : app(shared), own_app(false) {
    if (app) drawing = AppDrawingNewEx(app, 0, nullptr, nullptr);
    if (drawing) DrawingSetGraphic(drawing, GraphicNewEx(app, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
  }
  ~Drawing() {
    if (drawing) DrawingDispose(&drawing);
    if (app && own_app) AppDispose(&app);
  }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  bool own_app = true;
  GraphicRecord* Root() const { return drawing ? DrawingGetRootGraphic(drawing) : nullptr; }
  int Children() const { return GraphicCount(Root(), 0, -1); }
  TableRecord* Styles() const { return LineStyleGetHandle(drawing); }
};

// "x,y,z+" per vertex (values within 1e-9 of 0 as 0) (+ pen down, - pen up), separated by spaces.
inline std::string DumpVertices(GraphicRecord* graphic) {
  std::string out;
  uintptr_t it = 0;
  char buf[96];
  for (VertexRecord* v = GraphicVertexFirst(graphic, &it, 0, 0xFFFF); v; v = GraphicVertexNext(graphic, &it, 0, 0xFFFF)) {
    auto tidy = [](double value) { return std::fabs(value) < 1e-9 ? 0.0 : value; };
    std::snprintf(buf, sizeof buf, "%s%g,%g,%g%c", out.empty() ? "" : " ", tidy(VertexGetX(v)), tidy(VertexGetY(v)),
                  tidy(VertexGetZ(v)),
                  (VertexGetFlags(v) & VERTEX_PEN_DOWN) ? '+' : '-');
    out += buf;
  }
  return out;
}

// Runs the call, answering the library code it raised (0 when none).
template <typename F>
int32_t RaisedCode(F&& call) {
  try {
    call();
  } catch (CExceptionQvw* e) {
    const int32_t code = e->GetCode();
    e->Delete();
    return code;
  }
  return 0;
}

// True when the call raised the memory exception.
template <typename F>
bool RaisedMemory(F&& call) {
  try {
    call();
  } catch (CMemoryException* e) {
    e->Delete();
    return true;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return false;
}

}  // namespace modeltest
