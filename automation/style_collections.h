// The Drawing object's collections of layers, line styles, brush styles
// and styles: their kept-child makers, and the start-up step that installs
// them (with the Style look-up of new graphics).
#pragma once

#include <cstdint>
#include <functional>

#include "ole/ole.h"

struct TableRecord;

namespace norvax {

class DrawingObject;
class TableCollectionLink;

// Delete of a layer, line style or brush style: the kind's engine dispose
// frees the entry's record with the entry, which the plain table delete
// would leave behind.  An object still linked afterwards (the entry has
// other uses) lets go all the same.  False, with nothing done, when the
// object is stale or the table gone: the caller answers as the template.
bool DisposeLinkedEntry(TableCollectionLink* collection, uint16_t id,
                        const std::function<void(TableRecord*, uint16_t)>& dispose);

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
