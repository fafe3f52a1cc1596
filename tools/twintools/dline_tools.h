// The double-line tools: the line tools of STROKETOOLS40 compiled again with
// this plug-in's descriptors, so that every temporary and committed graphic
// carries the double-line regen method "QVW25DblLine" and the tool's tree is
// "DoubleLine Properties".  What differs from the line tools: the drag
// compares the new end with the engine's tolerance, the single line forgets
// its added graphic at every reset and draws no rubber band at its first
// point, the multiline re-applies the regen method to the figure and strips
// trailing handle vertices on One Step Back, the irregular polygon re-styles
// its figure from the drawing's defaults, and the local-menu items are
// numbered 100 to 104.
#pragma once

#include "polyline_tools.h"
#include "shared.h"

namespace qv::tools {

// The vertex flag of a curve's handle vertices.
constexpr uint32_t kHandleVertexFlag = 0x1000;

// Every double-line tool answers the line tools' local tree, "Generic
// Properties", with its regen method; its default tree is its descriptor's.
template <class Shape>
class GenericTreeTool : public Shape {
 public:
  using Shape::Shape;
  GraphicRecord* GetLocalTree(DrawingRecord* drawing) override {
    return CDragger::GetPropertyStyleTree(drawing, "Generic Properties", 11, this->regen_id_);
  }
};

// The line tools on the single line's rubber band compare a dragged end
// with the engine's tolerance.
template <class Line>
class DoubleLineTool : public GenericTreeTool<Line> {
 public:
  using GenericTreeTool<Line>::GenericTreeTool;

 protected:
  bool EndMoved(double x, double y) override { return DiffersFromVertex(this->end_, x, y); }
};

// The local-menu item ids of this plug-in (strings 100 to 104).
enum : int32_t { kTwinClose = 100, kTwinFinish = 101, kTwinStepBack = 102, kTwinLimit = 103, kTwinKeepLength = 104 };
// The line tools' item id of one of ours and back; 0 for an id without counterpart.
int32_t LineItemOf(int32_t twin_id);
int32_t TwinItemOf(int32_t line_id);

// A chain tool that shows its items under this plug-in's ids; the line
// tool's menu walk and commands run on the line tools' ids.
template <class Chain>
class TwinChainTool : public DoubleLineTool<Chain> {
 public:
  using DoubleLineTool<Chain>::DoubleLineTool;
  int32_t getnextLMIDS() override {
    const int32_t r = Chain::getnextLMIDS();
    return (r & 0xFFFF) ? ((r & ~0xFFFF) | TwinItemOf(r & 0xFFFF)) : r;
  }
  // The help id by item position (item id - 99): 29703 + position.
  int32_t GetLMHelpID(int32_t item) override {
    for (const int32_t* id = this->menu_.items; *id; ++id)
      if (TwinItemOf(*id) - 99 == item) return 29703 + item;
    return 0;
  }
};

class CDblLineSingleDragger : public DoubleLineTool<CLineDragger> {
 public:
  CDblLineSingleDragger();

  int32_t reset(DrawingRecord* drawing) override;
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  void draw() override;
  void paint() override;
  void erase() override;

 private:
  // The rubber band is on the screen (it is first drawn by the drag after the first point).
  bool shown_ = false;
};

class CDblLineMultilineDragger : public TwinChainTool<CLineMultilineDragger> {
 public:
  CDblLineMultilineDragger();
  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t ondblclk() override;
  int32_t CommitGraphic(int32_t recreate) override;

 protected:
  explicit CDblLineMultilineDragger(const LineToolDescriptor& descriptor);
  int32_t RunItem(int32_t id) override;
  int32_t StepBack() override;
};

class CDblLineIrregularPolygonDragger : public TwinChainTool<CLineIrregularPolygonDragger> {
 public:
  CDblLineIrregularPolygonDragger();
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;
};

}  // namespace qv::tools
