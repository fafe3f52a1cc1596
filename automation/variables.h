// The conversions between a system or drawing variable's stored text and a
// property value (a VARIANT whose strings are BSTRs carrying ANSI bytes),
// by the variable's declared type and element count from the built-in
// defaults.  Used by the application's and the drawing's Properties.
#pragma once

#include <cstdint>

#include "ole/ole.h"

struct TableRecord;

namespace norvax {

// A vector value's text may reach this many bytes before its last element.
inline constexpr size_t kVectorTextLimit = 224;
// A scalar text is cut to this many bytes.
inline constexpr size_t kScalarTextLimit = 255;

// The automation type of the variable (VT_ARRAY added for a vector);
// E_UNEXPECTED for a variable without a default or of a type without an
// automation form.
HRESULT VariableTypeOf(TableRecord* table, uint16_t id, VARTYPE* out);
// The variable's value; out is initialised first.
HRESULT VariableGetValue(TableRecord* table, uint16_t id, VARIANT* out);
// Stores the value as the variable's text; nothing is stored on failure.
HRESULT VariableSetValue(TableRecord* table, uint16_t id, const VARIANT* value);

}  // namespace norvax
