// What the tests of explode, groups, blocks, align, order and selection
// share: polylines, groups and meshes built straight in the tool host's
// drawing, the selection, the dump without its undo lines, and an undo and
// redo round trip.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "cmdlib_fixture.h"
#include "ole/bstr.h"
#include "selection.h"

namespace cmdlib_test {

struct Vtx {
  double x, y;
  bool down = true;
};

class SelectionTest : public CommandTest {
 protected:
  // A polyline of the drawing's defaults under the root (or the parent).
  GraphicRecord* Poly(std::initializer_list<Vtx> points, GraphicRecord* parent = nullptr) {
    GraphicRecord* g = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, DrawingGetDefaults(drawing_), 0);
    for (const Vtx& p : points) {
      VertexRecord* v = VertexNewEx(p.x, p.y, 0);
      prVertexSetFlags(v, p.down ? VERTEX_FLAGS_DEFAULT : (VERTEX_FLAGS_DEFAULT & ~VERTEX_PEN_DOWN));
      GraphicVertexAdd(g, v);
      VertexDispose(&v);
    }
    GraphicAdd(parent ? parent : root_, g);
    return g;
  }
  GraphicRecord* Box(double x1, double y1, double x2, double y2) {
    return Poly({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
  }
  // An empty group graphic under the root.
  GraphicRecord* Group() {
    GraphicRecord* g = GraphicNewEx(nullptr, 0, GRAPHIC_KIND_VERTEX, DrawingGetDefaults(drawing_), 0);
    prGraphicSetFlags(g, prGraphicGetFlags(g) | GRAPHIC_KIND_FLAG);
    GraphicAdd(root_, g);
    return g;
  }
  static void Select(std::initializer_list<GraphicRecord*> graphics) {
    for (GraphicRecord* g : graphics) GraphicSetSelected(g, 1);
  }
  std::vector<GraphicRecord*> SelectedChildren() const {
    std::vector<GraphicRecord*> out;
    for (GraphicRecord* g : Children())
      if (GraphicGetSelected(g)) out.push_back(g);
    return out;
  }
  static bool Normal(GraphicRecord* g) { return (prGraphicGetFlags(g) & GRAPHIC_NORMAL) != 0; }
  // The drawing's dump without the undo and redo prompts, each graphic's
  // links in order (undo makes removed links anew, at the table's end).
  std::string State() const {
    std::string d = host_->Dump();
    d = d.substr(0, d.find("undo \""));
    std::vector<std::string> lines, links;
    std::string out;
    size_t start = 0;
    for (size_t end; (end = d.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = d.substr(start, end - start + 1);
      if (line.rfind("  link ", 0) == 0) {
        links.push_back(line);
        continue;
      }
      std::sort(links.begin(), links.end());
      for (const std::string& l : links) out += l;
      links.clear();
      out += line;
    }
    return out;
  }
  int UndoDepth() const {
    int n = 0;
    while (UndoEngineUndo(drawing_)) ++n;
    for (int i = 0; i < n; ++i) UndoEngineRedo(drawing_);
    return n;
  }
  // One undo gives `before` back and one redo `after`.
  void ExpectUndoRedo(const std::string& before, const std::string& after) const {
    ASSERT_TRUE(UndoEngineUndo(drawing_));
    EXPECT_EQ(State(), before);
    ASSERT_TRUE(UndoEngineRedo(drawing_));
    EXPECT_EQ(State(), after);
  }
  // A string argument as scripts pass it.
  struct Text {
    explicit Text(const char* s) : b(qv::ole::AnsiBstr(s)) {}
    ~Text() { SysFreeString(b); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    BSTR b;
  };
};

}  // namespace cmdlib_test
