// The hatch boundary wizard: collects the drawn pieces of picked graphics,
// joins pieces that share end points, bridges the pieces that a graphic
// says belong together, closes what is left by its nearest ends and
// appends every closed chain to a target graphic as a sub-boundary.
#pragma once

#include "modlx/api.h"

struct Matrix;
struct HatchWizardRecord;

// A new wizard for the target (the drawing resolves block insertions); 0
// with result code 1 when memory runs out.  The limit is kept only.
MODLX_API HatchWizardRecord* MODLX_CALL HatchWizardNew(GraphicRecord* target, DrawingRecord* drawing,
                                                       int32_t limit);
// Adds the pieces of the graphic and its children, through the matrix
// when one is given; nothing after an overflow.
MODLX_API void MODLX_CALL HatchWizardAddGraphic(HatchWizardRecord* wizard, GraphicRecord* graphic,
                                                const Matrix* matrix);
// Joins and closes the pieces, appends the chains to the target (nothing
// after an overflow), frees the wizard and clears the handle.
MODLX_API void MODLX_CALL HatchWizardFinish(HatchWizardRecord** wizard);
