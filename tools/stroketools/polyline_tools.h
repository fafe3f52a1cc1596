// The multiline and the irregular polygon: chains of segments drawn point by
// point on the single line's rubber band.  The figure under construction is
// already in the drawing with its own undo record; Close, Finish and One Step
// Back (local menu and accelerators), Enter, Ctrl+Enter, double click and Esc
// end, close, shorten or discard it.  The steps that a double-line variant
// changes stay virtual.
#pragma once

#include "line_tool.h"

namespace qv::tools {

// The local-menu and accelerator ids of a chain tool.
struct PolylineMenuDescriptor {
  int32_t accelerator_table;  // 50 multiline, 51 irregular polygon
  const int32_t* items;       // the item ids in menu order, 0-terminated
};

// What the two chain tools share: the figure, its undo record, the menu walk.
class CLineChainDragger : public CLineDragger {
 public:
  CLineChainDragger(const LineToolDescriptor& descriptor, const PolylineMenuDescriptor& menu);

  int32_t reset(DrawingRecord* drawing) override;
  int32_t cancel() override;
  int32_t candragdepressed() override;
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;
  int32_t getfirstLMIDS() override;
  int32_t getnextLMIDS() override;
  int32_t GetAccTableLength() override;
  int32_t GetLMHelpID(int32_t item) override;
  int32_t OnLocalMenuCommand(int32_t first, void* third) override;

  GraphicRecord* figure() const { return added_; }

 protected:
  // Whether the local-menu item of that id is enabled now.
  virtual bool ItemEnabled(int32_t id) = 0;
  // The item's action; only called while it is enabled.
  virtual int32_t RunItem(int32_t id) = 0;
  virtual int32_t StepBack() = 0;
  int32_t FigureVertices();
  void Invalidate(GraphicRecord* g);
  // Remembers the drawing's current undo record as the figure's own.
  void NoteFigureRecord();
  // Forgets the figure, then the single line's reset.
  int32_t Forget();
  // One Step Back: the figure's last vertex goes, the rubber band starts at
  // the new last one (and so does the figure when `move_first`, keeping a
  // polygon's first vertex equal to its last).
  int32_t DropLastVertex(bool move_first);
  // The first point: the rubber band's start at P and end at E in the
  // temporary graphic, after a leading vertex at P when `lead`; drawn.
  bool FirstBand(double px, double py, double ex, double ey, bool lead);
  // A later point: the rubber band restarts (start and end set, drawn) and the step counts on.
  void NextBand(double sx, double sy, double ex, double ey);

  const PolylineMenuDescriptor& menu_;
  intptr_t figure_record_ = 0;
};

class CLineMultilineDragger : public CLineChainDragger {
 public:
  CLineMultilineDragger(const LineToolDescriptor& descriptor, const PolylineMenuDescriptor& menu);

  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t onenter() override;
  int32_t onctrlenter() override;
  int32_t ondblclk() override;

 protected:
  bool ItemEnabled(int32_t id) override;
  int32_t RunItem(int32_t id) override;
  int32_t StepBack() override;
  int32_t Close();
};

class CLineIrregularPolygonDragger : public CLineChainDragger {
 public:
  CLineIrregularPolygonDragger(const LineToolDescriptor& descriptor, const PolylineMenuDescriptor& menu);

  int32_t nextpoint(VertexRecord* point, int32_t flags) override;
  int32_t onenter() override;
  int32_t onctrlenter() override;
  int32_t onMODLXchange(int32_t value, const ChangeNotifyRecord* change) override;

 protected:
  bool ItemEnabled(int32_t id) override;
  int32_t RunItem(int32_t id) override;
  int32_t StepBack() override;
};

// Local-menu item ids of the chain tools.
enum : int32_t { kItemClose = 100, kItemFinish = 102, kItemStepBack = 103 };

}  // namespace qv::tools
