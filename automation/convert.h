// Argument conversions of the server's members (each answers true on
// success and writes its out value only then, except where said), the two
// conversions between automation values and the engine's property values,
// and the name map between automation property names and engine variables.
#pragma once

#include <cstdint>

#include "ole/ole.h"

namespace norvax {

// True when the VARIANT itself (not through a reference) is the omitted
// argument: VT_ERROR with DISP_E_PARAMNOTFOUND.
bool IsMissing(const VARIANT& v);

bool VariantToBool(const VARIANT& v, int32_t* out);
// optional: an omitted argument gives 0 and success.
bool VariantToShort(const VARIANT& v, int16_t* out, bool optional = false);
bool VariantToLong(const VARIANT& v, int32_t* out, bool optional = false);
bool VariantToDouble(const VARIANT& v, double* out, bool optional = false);
bool VariantToUShort(const VARIANT& v, uint16_t* out);
bool VariantToULong(const VARIANT& v, uint32_t* out);
// The low 16 bits of an integer of any width.
bool VariantToMask(const VARIANT& v, uint16_t* out);
// The VT_DISPATCH or VT_UNKNOWN object asked for iid (out cleared first).
bool VariantToInterface(const VARIANT& v, REFIID iid, void** out);
bool VariantQueryInterface(const VARIANT& v, REFIID iid, void** out);
// A copy of a VT_BSTR for the caller.
bool VariantToBstr(const VARIANT& v, BSTR* out);
// Copies; VT_I1 becomes VT_UI1, VT_UI2 VT_I2, VT_UI4 VT_I4.
HRESULT CopyVariantNormalized(VARIANT* dest, const VARIANT* src);

// Engine value (ANSI strings, 0xFF for no value) to automation value.
HRESULT EngineValueToVariant(VARIANT* dest, const VARIANT* engine, bool normalise);
// Automation value to engine value; wanted: the type a VT_DISPATCH's value
// is changed to when it has no default value (VT_EMPTY for none).
HRESULT VariantToEngineValue(VARIANT* dest, const VARIANT* value, VARTYPE wanted);

// The name map (RCDATA resource_id of the module; 0 for none).  buffer
// holds at least 128 bytes.
int AutomationNameToVariable(const OLECHAR* name, char* buffer, UINT resource_id);
// A new BSTR, or null when the resource cannot be loaded.
BSTR VariableToAutomationName(const char* name, UINT resource_id);

// Two wide texts alike but for letter case (wide-character comparison, as
// the collections find items by name); null counts as empty.
bool SameNameIgnoringCase(BSTR a, BSTR b);

}  // namespace norvax
