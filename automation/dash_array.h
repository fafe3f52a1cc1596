// Line-style dash patterns crossing the automation boundary: a client's
// array of dash lengths read for LineStyles.Add, and a line style's dashes
// handed out as an array of doubles (LineStyle.GetDashes).
#pragma once

#include <cstdint>

#include "ole/ole.h"

struct TableRecord;

namespace norvax {

// The engine keeps at most this many dash lengths per line style.
inline constexpr int kMaxDashes = 8;

struct DashList {
  int32_t count = 0;  // 1 to kMaxDashes once read
  double items[kMaxDashes] = {};
};

// Reads a client's Dashes argument: a VT_ARRAY | VT_R8 (also through
// VT_BYREF, or a VT_VARIANT reference holding one) whose first dimension
// has at least one element, whatever its lower bound and however many
// dimensions it has.  The first dimension's first values (at most
// kMaxDashes, never more than the array holds) go to *out.  Anything else
// gives DISP_E_TYPEMISMATCH; a failure to reach the array's data is
// returned.  Nothing is reported.
HRESULT ReadDashes(const VARIANT& dashes, DashList* out);

// The line style's dash lengths as VT_ARRAY | VT_R8, one dimension, lower
// bound 0 (empty for a continuous style) into *out, which the caller has
// initialised.  E_FAIL when the array cannot be made.
HRESULT DashesToVariant(TableRecord* table, uint16_t id, VARIANT* out);

}  // namespace norvax
