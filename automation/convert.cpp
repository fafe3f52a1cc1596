// The argument conversions, the engine value conversions and the name map.
#include "convert.h"

#include <cctype>
#include <cstring>
#include <cwctype>
#include <string>

#include "module.h"
#include "win/resource.h"

namespace norvax {
namespace {

// A by-value copy of the argument that clears itself.
struct ValueCopy {
  VARIANT v;
  HRESULT hr;
  // VariantCopyInd follows a VT_BYREF source, so the code after it tests plain types even when the
  // caller passed a variable by reference. It can fail, so hr has to be checked before v is read.
  explicit ValueCopy(const VARIANT& src) {
    VariantInit(&v);
    hr = VariantCopyInd(&v, &src);
  }
  ~ValueCopy() { VariantClear(&v); }
  // Two copies of this struct would hold the same string or interface pointer and both would clear
  // it.
  ValueCopy(const ValueCopy&) = delete;
  ValueCopy& operator=(const ValueCopy&) = delete;
};

bool OneOf(VARTYPE vt, std::initializer_list<VARTYPE> list) {
  for (VARTYPE t : list)
    if (vt == t) return true;
  return false;
}

// The copy changed to `to` when its type is `to` or one of `from`.
bool Changed(const VARIANT& src, VARTYPE to, std::initializer_list<VARTYPE> from, VARIANT* out) {
  // The type test comes before the conversion because VariantChangeType alone would accept far
  // more, such as the text "5" for a number. A value outside the target's range fails too: a VT_I4
  // of 70000 does not become a VT_I2. On false, `out` may not even be initialised, so callers read
  // it after true and nowhere else.
  ValueCopy copy(src);
  if (FAILED(copy.hr)) return false;
  if (copy.v.vt != to && !OneOf(copy.v.vt, from)) return false;
  VariantInit(out);
  return SUCCEEDED(VariantChangeType(out, &copy.v, 0, to));
}

// Booleans, dates, currency and texts are left out, so an argument of those types is refused
// instead of being turned into a number.
constexpr std::initializer_list<VARTYPE> kNumbers = {VT_I2, VT_I4, VT_R4, VT_R8, VT_I1, VT_UI1, VT_UI2, VT_UI4};
// Without the floating types a fraction is refused here, whereas the kNumbers conversions round
// it: VariantToLong takes 2.5 and gives 2.
constexpr std::initializer_list<VARTYPE> kIntegers = {VT_I2, VT_I4, VT_I1, VT_UI1, VT_UI2, VT_UI4};

// A wide text as ANSI bytes (the code page of the platform's conversions).
std::string Ansi(const OLECHAR* text) {
  if (!text) return {};
  // The conversion helper takes a BSTR, and a plain OLECHAR pointer carries no length prefix, so a
  // temporary string is made and freed here.
  BSTR wide = SysAllocString(text);
  std::string bytes = qv::ole::AnsiFromWideBstr(wide);
  SysFreeString(wide);
  return bytes;
}

// Returns the difference of the first unequal characters, or 0 when both texts end together. "Bar"
// against "bars" gives 0 - 's', a negative number, because the shorter text's zero byte takes part
// in the comparison. The casts to unsigned char matter: tolower is undefined for negative values,
// which bytes above 127 would give where char is signed.
int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = std::tolower(static_cast<unsigned char>(*a));
    int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb || !ca) return ca - cb;
  }
}

// The name map: pairs of zero-terminated names ended by an empty one.
// Calls visit(automation, variable) until it answers true; false when the
// resource cannot be loaded.  Never reads past the resource.
template <class Visit>
bool WalkNameMap(UINT id, Visit visit) {
  HMODULE module = ModuleInstance();
  HRSRC found = FindResource(module, MAKEINTRESOURCE(id), RT_RCDATA);
  if (!found) return false;
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  if (!data) return false;
  size_t size = SizeofResource(module, found);
  size_t i = 0;
  auto next = [&](const char** text) {
    // The search for the zero byte is bounded by what is left of the resource, so a last name
    // without terminator ends the walk instead of running on.
    const void* end = std::memchr(data + i, 0, size - i);
    if (!end) return false;
    *text = data + i;
    i = static_cast<const char*>(end) - data + 1;
    return true;
  };
  // For the bytes "Abc", 0, "Def", 0, 0 the first round visits (Abc, Def) and leaves i at 8; the
  // second reads an empty automation name and stops. An empty variable name does not end the walk
  // and is passed to visit. A pair cut off after its first name is dropped.
  while (i < size) {
    const char* automation;
    const char* variable;
    if (!next(&automation) || !*automation || !next(&variable)) break;
    if (visit(automation, variable)) break;
  }
  // True says that the map was read, not that visit found anything; visitors report a match
  // through what they capture.
  return true;
}

// The marker is a 0xFF byte that either is the whole string or is followed by a zero byte. The
// length is taken in bytes because an engine string holds ANSI bytes and may have an odd count,
// which SysStringLen would round down. A null string is not the marker.
bool IsNoValue(BSTR s) {
  return s && SysStringByteLen(s) >= 1 && static_cast<unsigned char>(reinterpret_cast<const char*>(s)[0]) == 0xFF &&
         (SysStringByteLen(s) == 1 || reinterpret_cast<const char*>(s)[1] == 0);
}

// An engine string (ANSI bytes) as a wide BSTR; null stays null.
BSTR WideFromEngine(BSTR s) {
  if (!s) return nullptr;
  // Passing c_str() ends the text at its first zero byte, whatever the BSTR's byte length says.
  return qv::ole::WideBstrFromAnsi(qv::ole::AnsiFromBstr(s).c_str());
}

// A wide BSTR as an engine string: its ANSI bytes and a zero byte.
BSTR EngineFromWide(BSTR s) {
  if (!s) return nullptr;
  std::string bytes = qv::ole::AnsiFromWideBstr(s);
  // The byte length counts the text alone; SysAllocStringByteLen adds the terminator itself.
  // SysStringLen must not be used on the result, since it would count two bytes as one character.
  return SysAllocStringByteLen(bytes.c_str(), static_cast<UINT>(bytes.size()));
}

// VT_BYREF | VT_ARRAY | VT_I4 gives VT_I4, and a type without either flag comes back unchanged.
VARTYPE ElementType(VARTYPE vt) { return vt & ~(VT_ARRAY | VT_BYREF); }

}  // namespace

// This is how automation passes an optional argument that was left out. The variant is tested as
// it stands, without following a reference.
bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// Numbers are refused, and `out` receives the VARIANT_BOOL unchanged, so true arrives as -1 and
// not as 1. Callers should test for nonzero.
bool VariantToBool(const VARIANT& v, int32_t* out) {
  ValueCopy copy(v);
  if (FAILED(copy.hr) || copy.v.vt != VT_BOOL) return false;
  *out = copy.v.boolVal;
  return true;
}

namespace {

// A number argument changed to `to`; an omitted one gives 0 when optional.
template <class T, class Read>
bool ToNumber(const VARIANT& v, T* out, bool optional, VARTYPE to, Read read) {
  // The omitted case has to come first: its VT_ERROR type is not in kNumbers, so Changed would
  // refuse it even for an optional argument.
  if (IsMissing(v)) {
    if (!optional) return false;
    *out = T{};
    return true;
  }
  VARIANT r;
  // r is never cleared, which is fine because the number types it is changed to own no memory.
  if (!Changed(v, to, kNumbers, &r)) return false;
  *out = read(r);
  return true;
}

}  // namespace

bool VariantToShort(const VARIANT& v, int16_t* out, bool optional) {
  return ToNumber(v, out, optional, VT_I2, [](const VARIANT& r) { return r.iVal; });
}

bool VariantToLong(const VARIANT& v, int32_t* out, bool optional) {
  return ToNumber(v, out, optional, VT_I4, [](const VARIANT& r) { return r.lVal; });
}

bool VariantToDouble(const VARIANT& v, double* out, bool optional) {
  return ToNumber(v, out, optional, VT_R8, [](const VARIANT& r) { return r.dblVal; });
}

// There is no optional form here: an omitted argument is a VT_ERROR and fails the type test.
// Negative numbers fail in the conversion.
bool VariantToUShort(const VARIANT& v, uint16_t* out) {
  VARIANT r;
  if (!Changed(v, VT_UI2, kIntegers, &r)) return false;
  *out = r.uiVal;
  return true;
}

bool VariantToULong(const VARIANT& v, uint32_t* out) {
  VARIANT r;
  if (!Changed(v, VT_UI4, kIntegers, &r)) return false;
  *out = r.ulVal;
  return true;
}

// Takes the low 16 bits with no range check, unlike VariantToUShort. A VT_I2 of -1 gives 0xFFFF
// and a VT_I4 of 0x12345 gives 0x2345. Signed bytes are sign-extended first, so a VT_I1 of -1 also
// gives 0xFFFF, while a VT_UI1 of 255 stays 0x00FF.
bool VariantToMask(const VARIANT& v, uint16_t* out) {
  ValueCopy copy(v);
  if (FAILED(copy.hr)) return false;
  const VARIANT& c = copy.v;
  switch (c.vt) {
    case VT_I2: *out = static_cast<uint16_t>(c.iVal); return true;
    case VT_I4: *out = static_cast<uint16_t>(c.lVal); return true;
    case VT_I1: *out = static_cast<uint16_t>(static_cast<int16_t>(c.cVal)); return true;
    case VT_UI1: *out = c.bVal; return true;
    case VT_UI2: *out = c.uiVal; return true;
    case VT_UI4: *out = static_cast<uint16_t>(c.ulVal); return true;
    default: return false;
  }
}

bool VariantToInterface(const VARIANT& v, REFIID iid, void** out) {
  if (!out) return false;
  *out = nullptr;
  ValueCopy copy(v);
  if (FAILED(copy.hr)) return false;
  IUnknown* object = copy.v.vt == VT_DISPATCH ? static_cast<IUnknown*>(copy.v.pdispVal)
                     : copy.v.vt == VT_UNKNOWN ? copy.v.punkVal
                                               : nullptr;
  // The reference that QueryInterface adds belongs to the caller; the one held by the copy is
  // released on return. A null object pointer gives false.
  return object && SUCCEEDED(object->QueryInterface(iid, out));
}

bool VariantQueryInterface(const VARIANT& v, REFIID iid, void** out) { return VariantToInterface(v, iid, out); }

bool VariantToBstr(const VARIANT& v, BSTR* out) {
  ValueCopy copy(v);
  if (FAILED(copy.hr) || copy.v.vt != VT_BSTR) return false;
  *out = copy.v.bstrVal;  // the copy's string goes to the caller
  // With the type emptied, the copy's destructor no longer frees the string, and the caller has to
  // do so with SysFreeString.
  copy.v.vt = VT_EMPTY;
  return true;
}

// VT_I1, VT_UI2 and VT_UI4 become VT_UI1, VT_I2 and VT_I4. The value is converted, not
// reinterpreted: a VT_UI2 of 100 becomes a VT_I2 of 100, but 40000 does not fit and the call
// fails. Array types match none of the three and are copied whole.
HRESULT CopyVariantNormalized(VARIANT* dest, const VARIANT* src) {
  VARTYPE to = src->vt == VT_I1 ? VT_UI1 : src->vt == VT_UI2 ? VT_I2 : src->vt == VT_UI4 ? VT_I4 : VT_EMPTY;
  if (to == VT_EMPTY) return VariantCopy(dest, src);
  return VariantChangeType(dest, src, 0, to);
}

HRESULT EngineValueToVariant(VARIANT* dest, const VARIANT* engine, bool normalise) {
  if (!dest || !engine) return E_POINTER;
  if (engine->vt & VT_BYREF) return E_FAIL;
  VARTYPE element = ElementType(engine->vt);
  // The test is on the element type, so arrays of these types are copied whole, with any number of
  // dimensions, and never reach the element loop below.
  bool copied_as_is = element <= VT_DATE || element == VT_ERROR || element == VT_BOOL || element == VT_UI1;
  bool converted = OneOf(element, {VT_BSTR, VT_I1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT, VT_FILETIME});
  if (element == VT_BSTR) copied_as_is = false;
  if (copied_as_is) return VariantCopy(dest, engine);
  if (!converted) return E_FAIL;
  // The result's type is known once the first element has been converted, so the new array is made
  // inside the loop. With `normalise`, for example, an array of VT_UI2 becomes one of VT_I2.
  if (engine->vt & VT_ARRAY) {
    SAFEARRAY* src = engine->parray;
    if (!src || SafeArrayGetDim(src) != 1) return E_FAIL;
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(src, 1, &lo);
    SafeArrayGetUBound(src, 1, &hi);
    VARTYPE result_type = VT_EMPTY;
    SAFEARRAY* made = nullptr;
    HRESULT hr = S_OK;
    for (int64_t at = lo; at <= hi && SUCCEEDED(hr); ++at) {  // 64-bit: hi may be the largest LONG
      LONG i = static_cast<LONG>(at);
      VARIANT item, out;
      VariantInit(&item);
      VariantInit(&out);
      item.vt = element;
      hr = SafeArrayGetElement(src, &i, element == VT_BSTR ? static_cast<void*>(&item.bstrVal)
                                                            : static_cast<void*>(&item.llVal));
      // The item has no VT_ARRAY flag, so this call takes the single-value path and the recursion
      // is one level deep.
      if (SUCCEEDED(hr)) hr = EngineValueToVariant(&out, &item, normalise);
      if (SUCCEEDED(hr)) {
        if (out.vt == VT_EMPTY) {
          hr = E_UNEXPECTED;  // a "no value" element has no array type
        } else if (!made) {
          result_type = out.vt;
          // The lower bound is kept, so indexes mean the same in both arrays: bounds 1 to 3 give
          // three elements starting at 1.
          SAFEARRAYBOUND bound{static_cast<ULONG>(int64_t{hi} - lo + 1), lo};
          made = SafeArrayCreate(result_type, 1, &bound);
          if (!made) hr = E_OUTOFMEMORY;
        } else if (out.vt != result_type) {
          hr = E_UNEXPECTED;
        }
        if (SUCCEEDED(hr))
          hr = SafeArrayPutElement(made, &i, result_type == VT_BSTR ? static_cast<void*>(out.bstrVal)
                                                                    : static_cast<void*>(&out.llVal));
      }
      // Getting and putting an element both copy a string, so each round clears its own two
      // values.
      VariantClear(&item);
      VariantClear(&out);
    }
    if (SUCCEEDED(hr) && !made) {
      // No element: an empty array of the element's own type.
      SAFEARRAYBOUND bound{0, lo};
      result_type = element;
      made = SafeArrayCreate(result_type, 1, &bound);
      if (!made) hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
      if (made) SafeArrayDestroy(made);
      return hr;
    }
    // `dest` is left alone until the whole array has been converted; a failure above leaves its
    // old value in place.
    VariantClear(dest);
    dest->vt = VT_ARRAY | result_type;
    dest->parray = made;
    return S_OK;
  }
  if (element == VT_BSTR) {
    VariantClear(dest);
    // The "no value" marker succeeds with `dest` left VT_EMPTY. The array loop relies on that type
    // to recognise such an element.
    if (IsNoValue(engine->bstrVal)) return S_OK;
    dest->vt = VT_BSTR;
    dest->bstrVal = WideFromEngine(engine->bstrVal);
    return S_OK;
  }
  return normalise ? CopyVariantNormalized(dest, engine) : VariantCopy(dest, engine);
}

namespace {

// The array a value holds, directly or through one reference; null for
// none.  Read in place: a deep copy of nested arrays would recurse.
SAFEARRAY* ArrayOf(const VARIANT& value, VARTYPE* element) {
  const VARIANT* v = &value;
  if (v->vt == (VT_BYREF | VT_VARIANT)) {
    if (!v->pvarVal) return nullptr;
    v = v->pvarVal;
  }
  if (!(v->vt & VT_ARRAY)) return nullptr;
  *element = ElementType(v->vt);
  // A by-reference array may point to a null array pointer, so both levels are checked.
  if (v->vt & VT_BYREF) return v->pparray ? *v->pparray : nullptr;
  return v->parray;
}

bool HoldsArray(const VARIANT& v) {
  VARTYPE element;
  // The flag is tested apart from ArrayOf because ArrayOf also answers null for an array without
  // data. A reference to a further reference counts as an array as well, since ArrayOf follows
  // just one and could not see what lies behind it.
  return (v.vt & VT_ARRAY) || ArrayOf(v, &element) != nullptr ||
         (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal && v.pvarVal->vt == (VT_BYREF | VT_VARIANT));
}

HRESULT ArrayToEngineValue(VARIANT* dest, SAFEARRAY* src, VARTYPE element, VARTYPE wanted) {
  // Arrays of plain types need no change per element, so they are copied whole and `wanted` has no
  // effect on them. The one-dimension rule applies to VARIANT and string arrays, whose elements
  // are converted one by one.
  if (element != VT_VARIANT && element != VT_BSTR) {
    SAFEARRAY* copy = nullptr;
    HRESULT hr = SafeArrayCopy(src, &copy);
    if (FAILED(hr)) return hr;
    VariantClear(dest);
    dest->vt = VT_ARRAY | element;
    dest->parray = copy;
    return S_OK;
  }
  if (SafeArrayGetDim(src) != 1) return E_FAIL;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(src, 1, &lo);
  SafeArrayGetUBound(src, 1, &hi);
  SAFEARRAYBOUND bound{static_cast<ULONG>(int64_t{hi} - lo + 1), lo};
  SAFEARRAY* made = nullptr;
  HRESULT hr = S_OK;
  if (element == VT_BSTR) {
    made = SafeArrayCreate(VT_BSTR, 1, &bound);
    if (!made) return E_OUTOFMEMORY;
    for (int64_t at = lo; at <= hi && SUCCEEDED(hr); ++at) {  // 64-bit: hi may be the largest LONG
      LONG i = static_cast<LONG>(at);
      BSTR s = nullptr;
      hr = SafeArrayGetElement(src, &i, &s);
      if (SUCCEEDED(hr)) {
        BSTR e = EngineFromWide(s);
        hr = SafeArrayPutElement(made, &i, e);
        // SafeArrayPutElement stored its own copy, and SafeArrayGetElement handed out one too, so
        // both strings are freed here on success and failure alike.
        SysFreeString(e);
      }
      SysFreeString(s);
    }
  } else {
    VARTYPE first_type = VT_EMPTY;
    for (int64_t at = lo; at <= hi && SUCCEEDED(hr); ++at) {  // 64-bit: hi may be the largest LONG
      LONG i = static_cast<LONG>(at);
      VARIANT* item = nullptr;
      VARIANT out;
      VariantInit(&out);
      // This points into the source array instead of copying the element, so `item` must not be
      // cleared.
      hr = SafeArrayPtrOfIndex(src, &i, reinterpret_cast<void**>(&item));
      if (SUCCEEDED(hr) && i == lo) first_type = item->vt;
      else if (SUCCEEDED(hr) && item->vt != first_type) hr = DISP_E_BADVARTYPE;
      // An element that is itself an array is refused before it is
      // converted, so nesting costs no stack.
      if (SUCCEEDED(hr) && HoldsArray(*item)) hr = DISP_E_BADVARTYPE;
      if (SUCCEEDED(hr)) hr = VariantToEngineValue(&out, item, wanted);
      if (SUCCEEDED(hr)) {
        // Refuses what an element cannot be here, among them VT_EMPTY, VT_DISPATCH, VT_UNKNOWN and
        // VT_DECIMAL.
        VARTYPE t = out.vt;
        bool ok = (t >= VT_NULL && t <= VT_BSTR) || t == VT_ERROR || t == VT_BOOL || (t >= VT_I1 && t <= VT_UINT) ||
                  t == VT_FILETIME;
        if (!ok) hr = DISP_E_BADVARTYPE;
      }
      if (SUCCEEDED(hr) && !made) {
        made = SafeArrayCreate(out.vt, 1, &bound);
        if (!made) hr = E_OUTOFMEMORY;
      }
      if (SUCCEEDED(hr)) {
        VARTYPE made_type = VT_EMPTY;
        SafeArrayGetVartype(made, &made_type);
        // Elements of one source type can still convert to different types: two objects may have
        // default properties that give a number and a text. The first converted element fixes the
        // array's type and a later mismatch fails the call.
        if (made_type != out.vt) hr = DISP_E_BADVARTYPE;
        else
          hr = SafeArrayPutElement(made, &i, out.vt == VT_BSTR ? static_cast<void*>(out.bstrVal)
                                                               : static_cast<void*>(&out.llVal));
      }
      VariantClear(&out);
    }
    // Success without an array means that the source had no elements and so offered no type to
    // choose; the result is an empty array of VARIANTs.
    if (SUCCEEDED(hr) && !made) {
      made = SafeArrayCreate(VT_VARIANT, 1, &bound);
      if (!made) hr = E_OUTOFMEMORY;
    }
  }
  if (FAILED(hr)) {
    if (made) SafeArrayDestroy(made);
    return hr;
  }
  // The result carries the type its array was made with, so that a reader
  // never takes an array of numbers for one of VARIANTs.
  VARTYPE made_type = element;
  SafeArrayGetVartype(made, &made_type);
  VariantClear(dest);
  dest->vt = VT_ARRAY | made_type;
  dest->parray = made;
  return S_OK;
}

}  // namespace

// `wanted` matters just for an object whose default property cannot be read: VT_EMPTY returns that
// error, another type asks for a conversion of the object itself. Elements of a VARIANT array come
// back through here one at a time.
HRESULT VariantToEngineValue(VARIANT* dest, const VARIANT* value, VARTYPE wanted) {
  if (!dest || !value) return E_POINTER;
  VARTYPE element = VT_EMPTY;
  if (SAFEARRAY* array = ArrayOf(*value, &element)) return ArrayToEngineValue(dest, array, element, wanted);
  ValueCopy copy(*value);
  if (FAILED(copy.hr)) return copy.hr;
  VARIANT& v = copy.v;
  if (v.vt & VT_ARRAY) return E_FAIL;  // an array without data
  if (v.vt == VT_DISPATCH) {
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Member 0 is the default property of an automation object, read here without arguments.
    HRESULT hr = v.pdispVal ? v.pdispVal->Invoke(0, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr)
                            : E_POINTER;
    if (SUCCEEDED(hr)) {
      VariantClear(dest);
      *dest = result;
      return S_OK;
    }
    VariantClear(&result);
    if (wanted == VT_EMPTY) return hr;
    return VariantChangeType(dest, &v, 0, wanted);
  }
  if (v.vt == VT_BSTR) {
    VariantClear(dest);
    dest->vt = VT_BSTR;
    dest->bstrVal = EngineFromWide(v.bstrVal);
    return S_OK;
  }
  VariantClear(dest);
  *dest = v;
  // The value now belongs to `dest`; leaving the type set would make the copy's destructor free it
  // a second time.
  v.vt = VT_EMPTY;
  return S_OK;
}

// `buffer` must hold 128 bytes, as names are cut to 127 and a zero byte. It receives the ANSI name
// first, which stays when the map has no entry or the entry's variable name is empty. The result
// is 0 just when the map cannot be loaded, so 1 does not mean that a name was found.
int AutomationNameToVariable(const OLECHAR* name, char* buffer, UINT resource_id) {
  std::string ansi = Ansi(name);
  size_t n = ansi.size() < 127 ? ansi.size() : 127;
  std::memcpy(buffer, ansi.data(), n);
  buffer[n] = 0;
  if (resource_id == 0) return 1;
  bool loaded = WalkNameMap(resource_id, [&](const char* automation, const char* variable) {
    if (CompareNoCase(automation, buffer) != 0) return false;
    if (*variable) {
      size_t len = strnlen(variable, 127);
      std::memcpy(buffer, variable, len);
      buffer[len] = 0;
    }
    return true;
  });
  return loaded ? 1 : 0;
}

// The reverse lookup, where the first entry with that variable name wins. A name that is not in
// the map is returned as it came, and a null name counts as empty. The caller owns the BSTR; null
// is returned when the map cannot be loaded.
BSTR VariableToAutomationName(const char* name, UINT resource_id) {
  char buffer[128];
  size_t n = name ? strnlen(name, 127) : 0;
  if (n) std::memcpy(buffer, name, n);
  buffer[n] = 0;
  if (resource_id) {
    bool loaded = WalkNameMap(resource_id, [&](const char* automation, const char* variable) {
      // The comparison reads the buffer that the match overwrites, which works because returning
      // true ends the walk at once.
      if (CompareNoCase(variable, buffer) != 0) return false;
      size_t len = strnlen(automation, 127);
      std::memcpy(buffer, automation, len);
      buffer[len] = 0;
      return true;
    });
    if (!loaded) return nullptr;
  }
  return qv::ole::WideBstrFromAnsi(buffer);
}

bool SameNameIgnoringCase(BSTR a, BSTR b) {
  // SysStringLen gives 0 for a null string, so null and empty compare equal and the loop never
  // touches a null pointer. Comparing by length also takes in characters after an embedded zero.
  const UINT n = SysStringLen(a);
  if (n != SysStringLen(b)) return false;
  for (UINT i = 0; i < n; ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

}  // namespace norvax
