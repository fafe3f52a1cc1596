// The Drawing object's collections of layers, line styles, brush styles
// and styles: their kept-child makers, and the start-up step that installs
// them (with the Style look-up of new graphics).
#pragma once

#include "ole/ole.h"

namespace norvax {

class DrawingObject;

// Kept-child makers of the Drawing object's Layers, LineStyles and
// BrushStyles rows (table collections over "_Layers_", "_LineStyles_" and
// "_BrushStyles_").
HRESULT MakeLayers(DrawingObject* owner, IUnknown** out);
HRESULT MakeLineStyles(DrawingObject* owner, IUnknown** out);
HRESULT MakeBrushStyles(DrawingObject* owner, IUnknown** out);

// Installs the four makers (Styles too) and the template look-up that
// Graphics.Add uses for its Style argument; InstallObjectMakers calls it.
void InstallStyleCollections();

}  // namespace norvax
