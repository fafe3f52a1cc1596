// The double-line polygon, rectangles, perpendicular and parallel: the line
// tools of STROKETOOLS40 with this plug-in's descriptors (the double-line
// regen method, "DoubleLine Properties", prompts 400 to 411, help ids from
// 29289, local-menu items 103 and 104).  The rectangle keeps no sign pair
// between outlines: a typed width or height takes its signs from the
// current corners.
#pragma once

#include "dline_tools.h"
#include "polygon_tool.h"
#include "rectangle_tools.h"
#include "relative_lines.h"

namespace qv::tools {

class CDblLinePolygonDragger : public GenericTreeTool<CLinePolygonDragger> {
 public:
  CDblLinePolygonDragger();
};

class CDblLineRectangleDragger : public GenericTreeTool<CLineRectangleDragger> {
 public:
  CDblLineRectangleDragger();
  int32_t ApplyFieldText(int32_t index, const char* text) override;
};

class CDblLineRotatedRectangleDragger : public GenericTreeTool<CLineRotatedRectangleDragger> {
 public:
  CDblLineRotatedRectangleDragger();
};

class CDblLinePerpendicularDragger : public GenericTreeTool<CLinePerpendicularDragger> {
 public:
  CDblLinePerpendicularDragger();
};

class CDblLineParallelDragger : public GenericTreeTool<CLineParallelDragger> {
 public:
  CDblLineParallelDragger();
};

}  // namespace qv::tools
