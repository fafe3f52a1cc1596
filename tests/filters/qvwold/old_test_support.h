// Shared by the 2.x import tests: an application with the regen kinds of
// lib/Regens bound, a drawing to import into, the import run over built
// bytes, and readers of what it made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modlx40.h"
#include "old_file_builder.h"
#include "qvwold_exports.h"
#include "support/test_env.h"

namespace oldfile {

// Every test starts with a new application and one empty drawing. Read imports bytes under Root(),
// and the helpers below then walk what was made. A test that needs a second import into an empty
// drawing disposes drawing_ and assigns NewDrawing() to it, which TearDown then disposes.
class OldImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::NewTempDir("qvw20");
    const std::string ini = dir_ + "/host.ini";
    app_ = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "qvw20", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = NewDrawing();
    ASSERT_NE(drawing_, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT in SetUp has failed, so either pointer may still be null
    // here. The drawing goes before the application it was made from.
    if (drawing_) DrawingDispose(&drawing_);
    if (app_) AppDispose(&app_);
  }
  DrawingRecord* NewDrawing() {
    DrawingRecord* d = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    // The import needs a root graphic to put its result under, so one is attached here. Null comes
    // back if the drawing could not be made.
    if (d) DrawingSetGraphic(d, GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0));
    return d;
  }
  GraphicRecord* Root() const { return DrawingGetRootGraphic(drawing_); }
  int32_t Read(const Bytes& bytes) {
    return qvwold::ReadOldDrawing(bytes.data(), bytes.size(), Root(), drawing_, app_);
  }
  int32_t Read(const File& f) { return Read(f.Bytes_()); }

  static std::vector<GraphicRecord*> Children(GraphicRecord* g, int32_t mask = 1) {
    std::vector<GraphicRecord*> out;
    // The iteration state lives in this variable, so the First and Next calls must share it.
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, mask); c; c = GraphicNext(g, &it, 0, mask)) out.push_back(c);
    return out;
  }
  std::vector<GraphicRecord*> Top() const { return Children(Root()); }
  struct P {
    double x, y;
    uint32_t flags;
  };
  static std::vector<P> Points(GraphicRecord* g) {
    std::vector<P> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0); v; v = GraphicVertexNext(g, &it, 0, 0))
      out.push_back({VertexGetX(v), VertexGetY(v), VertexGetFlags(v)});
    return out;
  }
  std::string InfoOf(GraphicRecord* g) const {
    char b[256] = {};
    GraphicGetInfoString(g, b, sizeof b, nullptr);
    return b;
  }
  std::string StyleName(int16_t id) const {
    char b[64] = {};
    LineStyleGetName(LineStyleGetHandle(drawing_), id, b, sizeof b);
    return b;
  }
  std::string LayerName(GraphicRecord* g) const {
    char b[64] = {};
    LayerGetName(drawing_, static_cast<uint16_t>(GraphicGetLayer(g)), b, sizeof b);
    return b;
  }
  int32_t Method(const char* name) const { return RegenMethodFromName(app_, name); }
  double R8(GraphicRecord* g, int32_t number) const {
    // The start value survives if the call writes nothing, so a failed lookup does not look like a
    // real 0.
    double v = -12345;
    const int32_t m = GraphicGetRegenMethod(g);
    // Property numbers are relative to the base ID of the graphic's own regen method, so base 100
    // and number 3 ask for 103.
    RegenMethodGetPropertyEx(app_, m, g, RegenMethodGetBaseID(app_, m) + number, 0, VT_R8, &v);
    return v;
  }
  uint32_t U4(GraphicRecord* g, int32_t number) const {
    uint32_t v = 0xABABABAB;
    const int32_t m = GraphicGetRegenMethod(g);
    // The VT tag must match the type of v, because the value is written through a bare pointer.
    RegenMethodGetPropertyEx(app_, m, g, RegenMethodGetBaseID(app_, m) + number, 0, VT_UI4, &v);
    return v;
  }
  uint16_t U2(GraphicRecord* g, int32_t number) const {
    uint16_t v = 0xABAB;
    const int32_t m = GraphicGetRegenMethod(g);
    RegenMethodGetPropertyEx(app_, m, g, RegenMethodGetBaseID(app_, m) + number, 0, VT_UI2, &v);
    return v;
  }

  std::string dir_;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
};

}  // namespace oldfile
