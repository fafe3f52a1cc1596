// Linear dimensions in a real drawing: making them horizontal, vertical or
// aligned, regenerating them through the plug-in, and reading back their
// generated children.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "dim_fixture.h"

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

}  // namespace dimtest
