// What the style tests share: an application with one drawing whose
// default tree is an entry of its "_PropertyTrees_" table, a governed
// graphic under the drawing's defaults graphic, an ungoverned graphic
// placed in the drawing, and a font catalogue of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/drawing.h"
#include "core/graphic.h"
#include "core/graphic_style.h"
#include "core/infostring.h"
#include "core/pen_brush_text.h"
#include "core/vertex.h"
#include "modlx40.h"

namespace style_test {

using namespace qv::engine;

// The injected catalogue: these faces are installed TrueType faces,
// "Bitmap Serif" is installed but not TrueType, everything else is not
// installed; `g_font_service` false stands for no screen device context.
inline bool g_font_service = true;
inline void TestEnumerate(const char* family, FontEnumProc proc, intptr_t data) {
  static const std::set<std::string> kTrueType = {"Liberation Sans", "Arial", "Times New Roman"};
  std::string f = family ? family : "";
  if (kTrueType.count(f)) proc(family, kTrueTypeFontType, data);
  if (f == "Bitmap Serif") proc(family, 0x1, data);
}
inline void InstallTestFonts() {
  FontCatalogue c;
  c.available = [] { return g_font_service; };
  c.enumerate_family = &TestEnumerate;
  SetFontCatalogue(c);
}

// The raw stored value of a graphic: while flag 0x2000000 is set no tree
// governs it, so its getters answer what it holds.
template <class F>
auto Raw(GraphicRecord* g, F get) {
  g->header.flags |= GRAPHIC_TREE_FIXED;
  auto v = get(g);
  g->header.flags &= ~GRAPHIC_TREE_FIXED;
  return v;
}

inline std::string Info(GraphicRecord* g) {
  char buffer[512];
  GraphicGetInfoString(g, buffer, sizeof buffer, nullptr);
  return buffer;
}
inline std::string Font(GraphicRecord* g) {
  char buffer[256];
  GraphicGetTextFont(g, buffer, sizeof buffer);
  return buffer;
}

class StyleTest : public qvtest::LeakCheck {
 protected:
  void SetUp() override {
    LeakCheck::SetUp();
    InstallTestFonts();
    g_font_service = true;
    ini_ = qvtest::WriteHostIni();
    app_ = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Drafting", 0, nullptr, nullptr);
    ASSERT_NE(app_, nullptr);
    d_ = AppDrawingNewEx(app_, 0, nullptr, nullptr);
    ASSERT_NE(d_, nullptr);
    root_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_ROOT, nullptr, 0);
    DrawingSetGraphic(d_, root_);
    tree_ = DrawingNewDefaultTree(d_, GRAPHIC_KIND_VERTEX, 0, 1);
    ASSERT_NE(tree_, nullptr);
    tree_id_ = TableEntryNew(DrawingGetPropertyTrees(d_), "Defaults", reinterpret_cast<intptr_t>(tree_));
    ASSERT_NE(tree_id_, 0);
    DrawingInsertDefaultTree(d_, tree_, 0);
    templ_ = DrawingGetDefaults(d_);
    ASSERT_NE(templ_, nullptr);
    governed_ = GraphicAdd(templ_, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
    free_ = GraphicAdd(root_, GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0));
  }
  void TearDown() override {
    if (d_) {
      DrawingInsertDefaultTree(d_, nullptr, 0);
      ForgetTrees();
      DrawingDispose(&d_);
    }
    for (GraphicRecord* g : loose_) GraphicDispose(&g);
    loose_.clear();
    AppDispose(&app_);
    SetFontCatalogue(SystemFontCatalogue());
    LeakCheck::TearDown();
  }
  // The tree graphics of "_PropertyTrees_" are freed here (the table
  // itself does not own them).
  void ForgetTrees() {
    TableRecord* t = DrawingGetPropertyTrees(d_);
    uintptr_t it = 0;
    std::set<GraphicRecord*> trees;
    std::vector<uint16_t> ids;
    for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it)) {
      trees.insert(reinterpret_cast<GraphicRecord*>(TableEntryGetData(t, id)));
      ids.push_back(id);
    }
    for (uint16_t id : ids) TableEntryDelete(t, id);
    for (GraphicRecord* g : trees) GraphicDispose(&g);
  }
  // Another tree entry with one template whose pen colour is given.
  uint16_t AddTree(const char* name, int32_t colour, GraphicRecord** group = nullptr) {
    GraphicRecord* g = DrawingNewDefaultTree(d_, GRAPHIC_KIND_VERTEX, 0, 1);
    GraphicSetPenColor(GraphicFirst(g, nullptr, 0, -1), colour);
    if (group) *group = g;
    return TableEntryNew(DrawingGetPropertyTrees(d_), name, reinterpret_cast<intptr_t>(g));
  }
  GraphicRecord* Loose(int32_t kind) {
    GraphicRecord* g = GraphicNewEx(app_, -1, kind, nullptr, 0);
    loose_.insert(g);
    return g;
  }

  std::string ini_;
  AppRecord* app_ = nullptr;
  DrawingRecord* d_ = nullptr;
  GraphicRecord* root_ = nullptr;
  GraphicRecord* tree_ = nullptr;
  uint16_t tree_id_ = 0;
  GraphicRecord* templ_ = nullptr;
  GraphicRecord* governed_ = nullptr;
  GraphicRecord* free_ = nullptr;
  std::set<GraphicRecord*> loose_;
};

}  // namespace style_test
