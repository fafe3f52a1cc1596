// What the copy, block and undo tests share: an application over a host
// INI file with one drawing and its root, small graphic builders, and a
// parametric kind registered in the application's methods table whose
// entries are functions of the test program.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "core/vertex.h"
#include "plugins/regen.h"

namespace copytest {

using namespace qv::engine;

// The parametric kind: knows "ExplodeScale" as property 101 (a double)
// and records what it is told.
struct ParametricLog {
  // Counts calls of the copy entry, refused ones included.
  int32_t copies = 0;
  // Nonzero makes the copy entry return 0, which refuses the copy.
  int32_t refuse_copies = 0;
  std::vector<double> explode_scales;
};
// The entries get no argument for the test's own data, so they reach the log through this pointer.
// It is null outside a running test, and the entries then record nothing.
inline ParametricLog* g_parametric = nullptr;

// Writes one id per name, so ids needs room for count values. The names "ExplodeScale" and "Width"
// would give 101 and -1.
inline int32_t ParametricIds(GraphicRecord*, char** names, int32_t count, uint32_t, int32_t* ids) {
  for (int32_t i = 0; i < count; ++i) ids[i] = std::string(names[i]) == "ExplodeScale" ? 101 : -1;
  return count;
}
inline VARTYPE ParametricType(GraphicRecord*, int32_t id, int32_t) { return id == 101 ? VT_R8 : VT_EMPTY; }
// The type is checked before the value is read as a double. Other properties are accepted with 1
// but not recorded.
inline int32_t ParametricSet(GraphicRecord*, int32_t id, VARTYPE type, void* value) {
  if (g_parametric && id == 101 && type == VT_R8) g_parametric->explode_scales.push_back(*static_cast<double*>(value));
  return 1;
}
inline int32_t ParametricOnCopy(GraphicRecord*, GraphicRecord*) {
  if (!g_parametric) return 1;
  ++g_parametric->copies;
  return g_parametric->refuse_copies ? 0 : 1;
}

class DrawingFixture : public qvtest::LeakCheck {
 protected:
  // Each step needs the one before: the INI file for the application, the application for the
  // drawing and the root. The root is handed to the drawing and not disposed separately.
  void SetUp() override {
    LeakCheck::SetUp();
    ini_ = qvtest::WriteHostIni();
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Drafting", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    drawing_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(drawing_, nullptr);
    root_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(drawing_, root_);
    g_parametric = &parametric_;
  }
  // The log is detached first, so entries called during disposal leave it alone. The drawing goes
  // before its application.
  void TearDown() override {
    g_parametric = nullptr;
    DrawingDispose(&drawing_);
    AppDispose(&app_);
    LeakCheck::TearDown();
  }

  // Registers the parametric kind; returns its method id.
  int32_t RegisterParametric() {
    // The slots are untyped pointers, so the compiler cannot check these functions against the
    // signatures the engine calls them with; a changed signature must be followed here by hand.
    RegenMethodRecord* r = regen::NewRecord(REGEN_KIND_LIBRARY, "Parametric fixture", 0);
    r->entries[REGEN_SLOT_GETIDSOFNAMES] = reinterpret_cast<void*>(&ParametricIds);
    r->entries[REGEN_SLOT_PROPERTYTYPE] = reinterpret_cast<void*>(&ParametricType);
    r->entries[REGEN_SLOT_SETPROPERTY] = reinterpret_cast<void*>(&ParametricSet);
    r->entries[REGEN_SLOT_ONCOPYGRAPHIC] = reinterpret_cast<void*>(&ParametricOnCopy);
    return TableEntryNew(regen::MethodsTable(app_), "FixtureKind", reinterpret_cast<intptr_t>(r));
  }

  // A point needs at least x and y; z is 0 when left out. The graphic comes back without a parent,
  // so the caller must add it somewhere or dispose it.
  static GraphicRecord* NewVertexGraphic(const std::vector<std::vector<double>>& points) {
    GraphicRecord* g = GraphicNewEx(nullptr, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    for (const auto& p : points) {
      VertexRecord* v = VertexNewEx(p[0], p[1], p.size() > 2 ? p[2] : 0);
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    return g;
  }
  static std::vector<std::vector<double>> Points(GraphicRecord* g) {
    std::vector<std::vector<double>> out;
    uintptr_t it = 0;
    for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, 0xFFFF); v; v = GraphicVertexNext(g, &it, 0, 0xFFFF))
      out.push_back({v->x, v->y, v->z});
    return out;
  }
  // The default mask takes deleted children as well; mask 1 leaves them out.
  static std::vector<GraphicRecord*> Children(GraphicRecord* parent, int32_t mask = -1) {
    std::vector<GraphicRecord*> out;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(parent, &it, 0, mask); c; c = GraphicNext(parent, &it, 0, mask))
      out.push_back(c);
    return out;
  }

  std::string ini_;
  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  GraphicRecord* root_ = nullptr;
  ParametricLog parametric_;
};

}  // namespace copytest
