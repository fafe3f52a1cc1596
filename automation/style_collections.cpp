// The start-up step of the drawing's style collections, and the look-up of
// the template a new graphic takes its attributes from when Graphics.Add
// names a Style: that style of the drawing's Styles collection, whose
// defaults graphic is the template.
#include "style_collections.h"

#include "drawing.h"
#include "kept_children.h"
#include "convert.h"
#include "modlx/handles.h"
#include "style_template.h"
#include "styles.h"

namespace norvax {

void InstallStyleCollections() {
  SetDrawingChildMaker(DrawingChild::kStyles, StylesCollection::Make);
  SetDrawingChildMaker(DrawingChild::kLineStyles, MakeLineStyles);
  SetDrawingChildMaker(DrawingChild::kBrushStyles, MakeBrushStyles);
}

}  // namespace norvax
