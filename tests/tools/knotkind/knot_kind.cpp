// KNOTKIND: the regen kind "KnotScripted", whose node-editing entries give
// the answers a test scripts through `KnotKindScript` and log each call for
// `KnotKindLog`.  Its nodes are the graphic's vertices (a closed graphic's
// repeated last vertex left out); a scripted node count may differ from
// that, and the second answer may be larger than the first, but the block
// is never filled beyond the first answer.
#include <cstdio>
#include <string>
#include <vector>

#include "modlx40.h"
#include "modlx/records.h"
#include "modlx/regen.h"
#include "ole/ole.h"

#define KIND_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr intptr_t kReal = -1000;  // answer the real node count

struct Script {
  int32_t can = 1;
  intptr_t counts[2] = {kReal, kReal};
  intptr_t answers[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::string log;
};

Script& Current() {
  static Script s;
  return s;
}

void Log(const char* format, long a, long b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  if (!Current().log.empty()) Current().log += ' ';
  Current().log += text;
}

SAFEARRAY* Names(const char* text) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, 1);
  LONG i = 0;
  BSTR b = qv::ole::AnsiBstr(text);
  SafeArrayPutElement(a, &i, b);
  SysFreeString(b);
  return a;
}

intptr_t RealCount(GraphicRecord* g) {
  intptr_t n = GraphicVertexCount(g, 0, -1);
  if (GraphicGetClosed(g) && n > 0) --n;
  return n;
}

}  // namespace

// The node counts of the count and the fill call (-1000: the real count),
// whether CanNODEED answers, and the answers to requests 0 to 8.
KIND_EXPORT void KnotKindScript(int32_t can, intptr_t first_count, intptr_t second_count, const intptr_t* answers) {
  Script& s = Current();
  s = Script();
  s.can = can;
  s.counts[0] = first_count;
  s.counts[1] = second_count;
  if (answers)
    for (int i = 0; i < 9; ++i) s.answers[i] = answers[i];
}
KIND_EXPORT const char* KnotKindLog() { return Current().log.c_str(); }

KIND_EXPORT int32_t RegenInit(SAFEARRAY** names, SAFEARRAY** descriptions) {
  *names = Names("KnotScripted");
  *descriptions = Names("Node editing by script");
  return 1;
}
KIND_EXPORT int32_t KnotScriptedPropertyCount(GraphicRecord*) { return 0; }
KIND_EXPORT int32_t KnotScriptedPropertyName(GraphicRecord*, int32_t, char* buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = 0;
  return 0;
}
KIND_EXPORT VARTYPE KnotScriptedPropertyType(GraphicRecord*, int32_t, int32_t) { return VT_I4; }
KIND_EXPORT void KnotScriptedRegen(GraphicRecord*) {}

KIND_EXPORT int32_t KnotScriptedCanNODEED(GraphicRecord*) { return Current().can; }

KIND_EXPORT intptr_t KnotScriptedGetNODEEDData(GraphicRecord* g, intptr_t block, intptr_t, intptr_t fill) {
  Script& s = Current();
  const intptr_t real = RealCount(g);
  const intptr_t first = s.counts[0] == kReal ? real : s.counts[0];
  if (!fill) {
    Log("count", 0);
    return first;
  }
  Log("fill", 0);
  auto** out = reinterpret_cast<VertexRecord**>(block);
  intptr_t written = 0;
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v && out && written < real && written < first;
       v = GraphicVertexNext(g, &it, 0, -1))
    out[written++] = v;
  return s.counts[1] == kReal ? written : s.counts[1];
}

KIND_EXPORT intptr_t KnotScriptedSetNODEEDVertex(GraphicRecord* g, intptr_t vertex, intptr_t point) {
  auto* v = reinterpret_cast<VertexRecord*>(vertex);
  auto* p = reinterpret_cast<VertexRecord*>(point);
  uintptr_t it = 0;
  long index = 0;
  for (VertexRecord* w = GraphicVertexFirst(g, &it, 0, -1); w && w != v; w = GraphicVertexNext(g, &it, 0, -1)) ++index;
  Log("set %ld", index);
  if (v && p) VertexSet(v, VertexGetX(p), VertexGetY(p), VertexGetZ(p));
  return 1;
}

KIND_EXPORT intptr_t KnotScriptedRequest(GraphicRecord* g, int32_t code, intptr_t data) {
  if (code < 0 || code > 8) return -1;
  const intptr_t answer = Current().answers[code];
  Log("request %ld", code);
  if (answer != 1 || (!data && code != 6)) return answer;
  // Break: the copy gets the ring from the node round to it again.
  if (code == 5) {
    auto* pair = reinterpret_cast<intptr_t*>(data);
    GraphicRecord* copy = *reinterpret_cast<GraphicRecord**>(pair[0]);
    auto* node = *reinterpret_cast<VertexRecord**>(pair[1]);
    std::vector<VertexRecord*> ring;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1)) ring.push_back(v);
    size_t at = 0;
    while (at < ring.size() && ring[at] != node) ++at;
    if (copy && at + 1 < ring.size()) {
      for (size_t i = at; i + 1 < ring.size(); ++i) GraphicVertexAdd(copy, ring[i]);
      for (size_t i = 0; i <= at; ++i) GraphicVertexAdd(copy, ring[i]);
    }
    return answer;
  }
  // Close: the first vertex again at the end.
  if (code == 6) {
    uintptr_t it = 0;
    if (VertexRecord* first = GraphicVertexFirst(g, &it, 0, -1)) GraphicVertexAdd(g, first);
    return answer;
  }
  // The filling requests fill their graphic from the graphic's own vertices.
  GraphicRecord* target = nullptr;
  if (code == 0) target = *reinterpret_cast<GraphicRecord**>(data);
  if (code == 8) target = *reinterpret_cast<GraphicRecord**>(reinterpret_cast<intptr_t*>(data)[0]);
  if (target) {
    // The preview is filled anew each time.
    if (code == 8) {
      uintptr_t old = 0;
      while (VertexRecord* v = GraphicVertexFirst(target, &old, 0, -1)) {
        GraphicVertexDelete(target, v);
        VertexDispose(&v);
      }
    }
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1))
      GraphicVertexAdd(target, v);
  }
  return answer;
}
