// The engine side of BrushStyles.Add: choosing the new brush style's kind
// from the optional arguments and making its entry in the drawing's
// brush-style table ("_BrushStyles_").
#pragma once

#include <cstdint>

#include "ole/ole.h"

struct TableRecord;

namespace norvax {

// Makes (or, for a name the table has, resets) the entry for `name` and
// gives it its data: a Windows hatch brush when `hatch` is a number, else
// a bitmap brush read from the file `bitmap_file` names when that is a
// string, else, with `patterns` omitted, an entry without data.  Every
// argument is checked before the entry is made or reset, so a refused
// call leaves the table as it was.  Failures are reported (source
// XDrawing): no table E_UNEXPECTED, `patterns` given E_NOTIMPL, an empty
// bitmap file name E_UNEXPECTED, no entry E_FAIL.  The entry's id to *id.
HRESULT AddBrushStyleEntry(TableRecord* table, BSTR name, const VARIANT& hatch, const VARIANT& bitmap_file,
                           const VARIANT& patterns, int16_t* id);

}  // namespace norvax
