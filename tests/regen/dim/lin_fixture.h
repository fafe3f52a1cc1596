// Linear dimensions and leaders in a real drawing: making them (horizontal,
// vertical or aligned dimensions), regenerating them through the plug-in,
// reading back their generated children, and comparing pictures.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dim_fixture.h"
#include "gdi/headless.h"
#include "support/picture.h"

namespace dimtest {

struct Pt {
  double x = 0, y = 0, z = 0;
};
struct V {
  double x, y, z;
  uint32_t flags;
  bool down() const { return flags & 1; }
};

// Property numbers the tests set.
enum : int32_t {
  kAsz = 2, kBlk1 = 4, kBlk2 = 5, kClrd = 6, kClre = 7, kClrt = 8, kDle = 9, kExe = 10, kExo = 11, kGap = 12,
  kScale = 13, kSd1 = 14, kSd2 = 15, kSe1 = 16, kSe2 = 17, kSoxd = 18, kTad = 20, kTfac = 21, kTih = 22,
  kTix = 23, kTm = 24, kTp = 25, kTofl = 26, kToh = 27, kTol = 28, kTvp = 30, kTxt = 31, kZin = 32,
  kArrowInside = 33, kLfac = 35, kRnd = 36, kAun = 39, kExplodeScale = 38,
};

class LinTest : public DimTest {
 protected:
  enum Form { kHorizontal, kVertical, kAligned };
  // A linear dimension from P1 to P2 with its line through `line`; with
  // `drag` the text handle and the last text position follow.
  GraphicRecord* Linear(Pt p1, Pt p2, Pt line, Form form = kHorizontal, bool drag = false) {
    GraphicRecord* g = NewDim(0);
    Pt q = form == kHorizontal ? Pt{p1.x + 1, p1.y, 0} : form == kVertical ? Pt{p1.x, p1.y + 1, 0} : Pt{p2.x, p2.y, 0};
    std::vector<Pt> pts{q, p1, p2, line};
    if (drag) pts.push_back(line), pts.push_back(line);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    for (const Pt& p : pts) {
      VertexSet(v, p.x, p.y, p.z);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    return g;
  }
  void Regen(GraphicRecord* g) { RegenMethodRegen(app, method[0], g); }
  // A leader: the text handle and last text position at `text_at`, then
  // the arrow tip and the further points; `own` its text.
  GraphicRecord* Leader(Pt text_at, const std::vector<Pt>& points, const char* own = "NOTE") {
    GraphicRecord* g = NewDim(5);
    std::vector<Pt> all{text_at, text_at};
    all.insert(all.end(), points.begin(), points.end());
    // The leader's own points are not drawn (pen up), as the tool that
    // makes leaders leaves them.
    VertexRecord* v = VertexNewEx(0, 0, 0);
    prVertexSetFlags(v, VERTEX_FLAGS_DEFAULT & ~VERTEX_PEN_DOWN);
    for (const Pt& p : all) {
      VertexSet(v, p.x, p.y, p.z);
      GraphicVertexAdd(g, v);
    }
    VertexDispose(&v);
    if (own) {
      const size_t n = std::strlen(own) + 1;
      void* data = MODLXNewEx(static_cast<int32_t>(n));
      std::memcpy(data, own, n);
      MODLXDisposeEx(GraphicSetKindData(g, data, static_cast<int32_t>(n)));
    }
    return g;
  }
  void RegenLead(GraphicRecord* g) { RegenMethodRegen(app, method[5], g); }

 public:
  // The generated children in order.
  static std::vector<GraphicRecord*> Kids(GraphicRecord* g) {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(g, &it, 0, GRAPHIC_GENERATED); c; c = GraphicNext(g, &it, 0, GRAPHIC_GENERATED))
      out.push_back(c);
    return out;
  }
  static std::vector<V> Vertices(GraphicRecord* g) {
    std::vector<V> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      out.push_back({VertexGetX(v), VertexGetY(v), VertexGetZ(v), VertexGetFlags(v)});
    return out;
  }
  static std::string Text(GraphicRecord* t) {
    char b[512] = "";
    TextGetText(t, b, sizeof b);
    return b;
  }
  // The drawn segments of a vertex graphic, as (from, to) pairs.
  static std::vector<std::pair<V, V>> Drawn(GraphicRecord* g) {
    std::vector<std::pair<V, V>> out;
    const std::vector<V> vs = Vertices(g);
    for (size_t i = 1; i < vs.size(); ++i)
      if (vs[i].down()) out.push_back({vs[i - 1], vs[i]});
    return out;
  }

 protected:
  // The text's centre (the middle of its frame).
  static Pt Centre(GraphicRecord* t) {
    const std::vector<V> vs = Vertices(t);
    if (vs.size() < 5) return {};
    return {(vs[1].x + vs[3].x) / 2, (vs[1].y + vs[3].y) / 2, 0};
  }
  static double Angle(GraphicRecord* t) { return TextGetA(t, nullptr); }
  uint16_t Flag(GraphicRecord* g, int32_t number) {
    uint16_t v = 0xABAB;
    GraphicGetPropertyEx(g, Id(number), 0, VT_UI2, &v);
    return v;
  }
  int32_t SetFlag(GraphicRecord* g, int32_t number, uint16_t v) {
    return GraphicSetProperty(g, Id(number), VT_UI2, &v);
  }
  std::string Formatted(double value) {
    char b[256] = "";
    UnitsNumericToTextEx(vars, 20531, 20531, value, b, sizeof b, nullptr, 0);
    return b;
  }
};

// The shared headless view (world (0, 0) to (40, 30)) and reference-picture check.
using qvtest::View;
inline void ExpectPicture(HWND window, const std::string& name) {
  qvtest::ExpectWindowPicture(window, qvtest::ReferencePicture(name));
}

}  // namespace dimtest
