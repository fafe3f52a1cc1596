// The Drawing object's default-graphic look-up: the template graphic whose
// attributes a new graphic of a kind and regen method takes, from the
// drawing's property style for that kind (its defaults tree).
#pragma once

#include <cstdint>

#include "ole/ole.h"

struct GraphicRecord;

namespace norvax {

class DrawingObject;

// The first normal graphic of the defaults tree of the property style
// chosen for (kind, regen method id; 0 for none) into *out: S_OK, or
// E_FAIL (no error information) with *out null when there is none or the
// method is one without a property style.  A Drawing object without its
// drawing finds none.
HRESULT GetStyleTemplate(DrawingObject* object, int32_t kind, int32_t regen_id, GraphicRecord** out);

}  // namespace norvax
