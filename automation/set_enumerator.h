// The enumerator of the graphic sets and of their collection: an
// IEnumVARIANT over a copy of the list taken when it is made (later changes
// of the list do not show), holding one reference to each object; it
// counts as an object of the module while it lives.
#pragma once

#include <vector>

#include "ole/enum_variant.h"
#include "ole/ole.h"

namespace norvax {

// The enumerator's IUnknown with one reference into *out.
HRESULT MakeSetEnumerator(const std::vector<IDispatch*>& items, IUnknown** out);

}  // namespace norvax
