// VARIANT life cycle and conversions.
//
// Conversion rules (VariantChangeType/Ex), between VT_EMPTY, VT_NULL,
// VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8,
// VT_UI8, VT_R4, VT_R8, VT_BOOL, VT_BSTR, VT_ERROR, VT_DISPATCH, VT_UNKNOWN:
// - A by-reference source is converted as the value it refers to.  The
//   destination may be the source; on failure the destination is unchanged.
// - Same type: a copy (strings and arrays duplicated, interfaces referenced).
// - Integers convert by value: a value outside the destination's range is
//   DISP_E_OVERFLOW (so I1 -1 to UI2 overflows and I2 -1 to I4 stays -1).
// - Reals to integers round half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2),
//   then the range is checked; NaN overflows.  R8 to R4 overflows beyond
//   FLT_MAX.
// - VT_BOOL is VARIANT_TRUE (-1) or VARIANT_FALSE (0).  As a source it
//   converts as the 16-bit integer it holds (the documented "VT_BOOL is
//   first converted to VT_I2" rule: true to an unsigned type overflows, true
//   to R8 is -1.0).  To VT_BOOL every non-zero number is true.
// - VT_BOOL to text: "-1" / "0", the I2 text; with VARIANT_ALPHABOOL (or
//   VARIANT_LOCALBOOL, the locale being English) "True" / "False".  Text to
//   VT_BOOL accepts "True" / "False" in any case, or a number.
// - Numbers to text: integers in decimal; R8 with up to 15 significant
//   digits, R4 with up to 7, fixed notation for decimal exponents -4 to 14
//   (R4: 6), else scientific ("1E+15", "1.5E-05"); no trailing zeros, "0"
//   for either zero; infinities and NaNs as "1.#INF", "-1.#INF", "1.#QNAN",
//   "-1.#IND".
// - Text to numbers: see ParseNumber (number_text.h): white space around, a
//   leading sign, ',' group separators, '.', an exponent, "&H"/"&O" forms.
//   Text that is not a number is DISP_E_TYPEMISMATCH.  Decimal text is
//   rounded exactly (half to even) for the integer types.  Hex and octal
//   text is limited to 32 bits and is a bit pattern of the destination's
//   width ("&HFFFF" is -1 as I2, 65535 as I4; "&HFFFFFFFF" is -1 as I4 and
//   I8); to reals it is the unsigned value.  Only the characters up to the
//   first NUL of a BSTR are read.
// - VT_EMPTY converts to 0, false and "" (and to VT_NULL).  VT_NULL and
//   VT_ERROR convert only to themselves.  Every other value converts to
//   VT_EMPTY (the destination is just emptied).
// - VT_DISPATCH to a value type reads the object's value property
//   (DISPID_VALUE) unless VARIANT_NOVALUEPROP is given; VT_DISPATCH and
//   VT_UNKNOWN convert into each other through QueryInterface.
// - Arrays convert only to their own type.  VT_CY, VT_DATE and VT_DECIMAL
//   are carried and copied but not converted (DISP_E_TYPEMISMATCH).
// Every locale is served as the C locale with code page 1252 ('.' decimal
// point, ',' group separator, English boolean names).
#include "ole/variant.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "number_text.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "ole/unknown.h"
#include "value_size.h"

using qv::ole::detail::Int128;

namespace {

constexpr int kMaxDepth = 4;

bool IsValueType(VARTYPE base) {
  return (base <= VT_DECIMAL && base != VT_VARIANT) || (base >= VT_I1 && base <= VT_UINT);
}

bool IsValidType(VARTYPE vt) {
  VARTYPE base = vt & VT_TYPEMASK;
  VARTYPE flags = vt & ~VT_TYPEMASK;
  if (flags & ~(VT_ARRAY | VT_BYREF)) return false;
  if (flags == 0) return IsValueType(base);
  // Arrays and references: of a value type other than VT_EMPTY/VT_NULL, or
  // of variants.
  return base == VT_VARIANT || (IsValueType(base) && base > VT_NULL);
}

// A non-owning view of the value a variant holds, references resolved.
HRESULT View(const VARIANT* src, VARIANT* view, int depth = 0) {
  if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
  if (!(src->vt & VT_BYREF)) {
    *view = *src;
    return S_OK;
  }
  if (!src->byref) return E_INVALIDARG;
  VARTYPE base = src->vt & ~VT_BYREF;
  if (base == VT_VARIANT) {
    if (depth >= kMaxDepth) return DISP_E_BADVARTYPE;
    return View(src->pvarVal, view, depth + 1);
  }
  std::memset(view, 0, sizeof *view);
  view->vt = base;
  if (base & VT_ARRAY) {
    view->parray = *src->pparray;
    return S_OK;
  }
  size_t n = qv::ole::ValueSize(base);
  if (n == 0) return DISP_E_TYPEMISMATCH;
  std::memcpy(&view->llVal, src->byref, n);
  return S_OK;
}

// A deep copy of a (non-reference) view into *out, taken as uninitialised.
HRESULT CopyValue(const VARIANT& v, VARIANT* out) {
  VARIANT r = v;
  if (v.vt & VT_BYREF) {
    // the reference itself
  } else if (v.vt & VT_ARRAY) {
    HRESULT hr = SafeArrayCopy(v.parray, &r.parray);
    if (FAILED(hr)) return hr;
  } else if (v.vt == VT_BSTR) {
    r.bstrVal = qv::ole::CopyBstr(v.bstrVal);
    if (v.bstrVal && !r.bstrVal) return E_OUTOFMEMORY;
  } else if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) {
    v.punkVal->AddRef();
  }
  *out = r;
  return S_OK;
}

// Integer destinations: range and width.
bool IntegerRange(VARTYPE vt, Int128* lo, Int128* hi, int* bits) {
  switch (vt) {
    case VT_I1:
      *lo = INT8_MIN, *hi = INT8_MAX, *bits = 8;
      return true;
    case VT_UI1:
      *lo = 0, *hi = UINT8_MAX, *bits = 8;
      return true;
    case VT_I2:
      *lo = INT16_MIN, *hi = INT16_MAX, *bits = 16;
      return true;
    case VT_UI2:
      *lo = 0, *hi = UINT16_MAX, *bits = 16;
      return true;
    case VT_I4:
    case VT_INT:
      *lo = INT32_MIN, *hi = INT32_MAX, *bits = 32;
      return true;
    case VT_UI4:
    case VT_UINT:
      *lo = 0, *hi = UINT32_MAX, *bits = 32;
      return true;
    case VT_I8:
      *lo = INT64_MIN, *hi = INT64_MAX, *bits = 64;
      return true;
    case VT_UI8:
      *lo = 0, *hi = UINT64_MAX, *bits = 64;
      return true;
    default:
      return false;
  }
}

void StoreInteger(VARTYPE vt, Int128 value, VARIANT* out) {
  out->vt = vt;
  switch (vt) {
    case VT_I1:
      out->cVal = static_cast<CHAR>(value);
      break;
    case VT_UI1:
      out->bVal = static_cast<BYTE>(value);
      break;
    case VT_I2:
      out->iVal = static_cast<SHORT>(value);
      break;
    case VT_UI2:
      out->uiVal = static_cast<USHORT>(value);
      break;
    case VT_I4:
    case VT_INT:
      out->lVal = static_cast<LONG>(value);
      break;
    case VT_UI4:
    case VT_UINT:
      out->ulVal = static_cast<ULONG>(value);
      break;
    case VT_I8:
      out->llVal = static_cast<LONGLONG>(value);
      break;
    case VT_UI8:
      out->ullVal = static_cast<ULONGLONG>(value);
      break;
    default:
      break;
  }
}

// A scalar source, read out of its variant.
struct Scalar {
  enum Kind { kInteger, kReal, kText, kEmpty } kind = kEmpty;
  Int128 integer = 0;
  double real = 0;
  bool single = false;   // the real came from VT_R4
  bool boolean = false;  // the integer came from VT_BOOL
  const char16_t* text = nullptr;
  size_t length = 0;
};

bool ReadScalar(const VARIANT& v, Scalar* s) {
  switch (v.vt) {
    case VT_EMPTY:
      s->kind = Scalar::kEmpty;
      return true;
    case VT_I1:
      s->integer = static_cast<signed char>(v.cVal);
      break;
    case VT_UI1:
      s->integer = v.bVal;
      break;
    case VT_I2:
      s->integer = v.iVal;
      break;
    case VT_UI2:
      s->integer = v.uiVal;
      break;
    case VT_I4:
    case VT_INT:
      s->integer = v.lVal;
      break;
    case VT_UI4:
    case VT_UINT:
      s->integer = v.ulVal;
      break;
    case VT_I8:
      s->integer = v.llVal;
      break;
    case VT_UI8:
      s->integer = v.ullVal;
      break;
    case VT_BOOL:
      s->integer = v.boolVal;
      s->boolean = true;
      break;
    case VT_R4:
      s->kind = Scalar::kReal;
      s->real = v.fltVal;
      s->single = true;
      return true;
    case VT_R8:
      s->kind = Scalar::kReal;
      s->real = v.dblVal;
      return true;
    case VT_BSTR: {
      s->kind = Scalar::kText;
      s->text = v.bstrVal;
      size_t n = SysStringLen(v.bstrVal);
      size_t k = 0;
      while (k < n && v.bstrVal[k]) ++k;
      s->length = k;
      return true;
    }
    default:
      return false;
  }
  s->kind = Scalar::kInteger;
  return true;
}

bool IsScalarType(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_BOOL:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
      return true;
    default:
      return false;
  }
}

HRESULT TextResult(const std::string& ascii, VARIANT* out) {
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(ascii.size()));
  if (!b) return E_OUTOFMEMORY;
  for (size_t i = 0; i < ascii.size(); ++i) b[i] = static_cast<unsigned char>(ascii[i]);
  out->vt = VT_BSTR;
  out->bstrVal = b;
  return S_OK;
}

bool EqualsIgnoringCase(const char16_t* text, size_t length, const char* word) {
  size_t n = std::strlen(word);
  if (length != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

HRESULT ScalarToBool(const Scalar& s, VARIANT* out) {
  bool value = false;
  switch (s.kind) {
    case Scalar::kEmpty:
      break;
    case Scalar::kInteger:
      value = s.integer != 0;
      break;
    case Scalar::kReal:
      value = s.real != 0 || std::isnan(s.real);
      break;
    case Scalar::kText: {
      const char16_t* p = s.text;
      size_t n = s.length;
      while (n && (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))) ++p, --n;
      while (n && (p[n - 1] == u' ' || (p[n - 1] >= u'\t' && p[n - 1] <= u'\r'))) --n;
      if (EqualsIgnoringCase(p, n, "true")) {
        value = true;
      } else if (!EqualsIgnoringCase(p, n, "false")) {
        qv::ole::detail::ParsedNumber num;
        HRESULT hr = qv::ole::detail::ParseNumber(s.text, s.length, &num);
        if (FAILED(hr)) return hr;
        value = qv::ole::detail::IsNonZero(num);
      }
      break;
    }
  }
  out->vt = VT_BOOL;
  out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ScalarToInteger(const Scalar& s, VARTYPE vt, VARIANT* out) {
  Int128 lo = 0, hi = 0, value = 0;
  int bits = 0;
  if (!IntegerRange(vt, &lo, &hi, &bits)) return DISP_E_TYPEMISMATCH;
  switch (s.kind) {
    case Scalar::kEmpty:
      break;
    case Scalar::kInteger:
      value = s.integer;
      if (value < lo || value > hi) return DISP_E_OVERFLOW;
      break;
    case Scalar::kReal: {
      double r = qv::ole::detail::RoundHalfEven(s.real);
      // lo and hi + 1 are exact doubles for every integer type.
      if (!(r >= static_cast<double>(lo) && r < static_cast<double>(hi + 1))) return DISP_E_OVERFLOW;
      value = static_cast<Int128>(r);
      break;
    }
    case Scalar::kText: {
      qv::ole::detail::ParsedNumber num;
      HRESULT hr = qv::ole::detail::ParseNumber(s.text, s.length, &num);
      if (SUCCEEDED(hr)) hr = qv::ole::detail::ToInteger(num, lo, hi, bits, &value);
      if (FAILED(hr)) return hr;
      break;
    }
  }
  StoreInteger(vt, value, out);
  return S_OK;
}

HRESULT ScalarToReal(const Scalar& s, VARTYPE vt, VARIANT* out) {
  double value = 0;
  switch (s.kind) {
    case Scalar::kEmpty:
      break;
    case Scalar::kInteger:
      if (vt == VT_R4) {
        out->vt = VT_R4;
        out->fltVal = static_cast<float>(s.integer);
        return S_OK;
      }
      value = static_cast<double>(s.integer);
      break;
    case Scalar::kReal:
      value = s.real;
      break;
    case Scalar::kText: {
      qv::ole::detail::ParsedNumber num;
      HRESULT hr = qv::ole::detail::ParseNumber(s.text, s.length, &num);
      if (FAILED(hr)) return hr;
      if (vt == VT_R4) {
        float f;
        hr = qv::ole::detail::ToFloat(num, &f);
        if (FAILED(hr)) return hr;
        out->vt = VT_R4;
        out->fltVal = f;
        return S_OK;
      }
      hr = qv::ole::detail::ToDouble(num, &value);
      if (FAILED(hr)) return hr;
      break;
    }
  }
  if (vt == VT_R4) {
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) return DISP_E_OVERFLOW;
    out->vt = VT_R4;
    out->fltVal = static_cast<float>(value);
  } else {
    out->vt = VT_R8;
    out->dblVal = value;
  }
  return S_OK;
}

HRESULT ScalarToText(const Scalar& s, USHORT flags, VARIANT* out) {
  switch (s.kind) {
    case Scalar::kEmpty:
      return TextResult("", out);
    case Scalar::kInteger:
      if (s.boolean && (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)))
        return TextResult(s.integer ? "True" : "False", out);
      return TextResult(qv::ole::detail::FormatInteger(s.integer), out);
    case Scalar::kReal:
      return TextResult(qv::ole::detail::FormatReal(s.real, s.single ? 7 : 15), out);
    case Scalar::kText:
      break;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT Convert(const VARIANT& v, LCID lcid, USHORT flags, VARTYPE vt, VARIANT* out, int depth);

// The value property of an object, converted.
HRESULT ConvertObjectValue(IDispatch* object, LCID lcid, USHORT flags, VARTYPE vt, VARIANT* out, int depth) {
  if (!object || (flags & VARIANT_NOVALUEPROP) || depth >= kMaxDepth) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  VARIANT view;
  hr = View(&value, &view);
  if (SUCCEEDED(hr)) hr = Convert(view, lcid, flags, vt, out, depth + 1);
  VariantClear(&value);
  return hr;
}

HRESULT Convert(const VARIANT& v, LCID lcid, USHORT flags, VARTYPE vt, VARIANT* out, int depth) {
  if (v.vt == vt) return CopyValue(v, out);
  if ((v.vt & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  if (vt == VT_EMPTY) {
    if (v.vt == VT_NULL || v.vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
    out->vt = VT_EMPTY;
    return S_OK;
  }
  if (vt == VT_NULL) {
    if (v.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out->vt = VT_NULL;
    return S_OK;
  }
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    void* p = nullptr;
    if (v.punkVal) {
      HRESULT hr = v.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
      if (FAILED(hr)) return hr == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : hr;
    }
    out->vt = vt;
    out->punkVal = static_cast<IUnknown*>(p);
    return S_OK;
  }
  if (v.vt == VT_DISPATCH && IsScalarType(vt)) return ConvertObjectValue(v.pdispVal, lcid, flags, vt, out, depth);
  Scalar s;
  if (!IsScalarType(vt) || !ReadScalar(v, &s)) return DISP_E_TYPEMISMATCH;
  switch (vt) {
    case VT_BOOL:
      return ScalarToBool(s, out);
    case VT_R4:
    case VT_R8:
      return ScalarToReal(s, vt, out);
    case VT_BSTR:
      return ScalarToText(s, flags, out);
    default:
      return ScalarToInteger(s, vt, out);
  }
}

}  // namespace

void VariantInit(VARIANT* v) {
  if (v) v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (!IsValidType(v->vt)) return DISP_E_BADVARTYPE;
  if (!(v->vt & VT_BYREF)) {
    if (v->vt & VT_ARRAY) {
      HRESULT hr = SafeArrayDestroy(v->parray);
      if (FAILED(hr)) return hr;
    } else if (v->vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal) {
      v->punkVal->Release();
    }
  }
  v->vt = VT_EMPTY;
  v->llVal = 0;
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  if (!IsValidType(src->vt)) return DISP_E_BADVARTYPE;
  VARIANT copy;
  HRESULT hr = CopyValue(*src, &copy);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  VARIANT view;
  HRESULT hr = View(src, &view);
  if (FAILED(hr)) return hr;
  VARIANT copy;
  hr = CopyValue(view, &copy);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  if ((vt & VT_BYREF) || !IsValidType(vt)) return DISP_E_BADVARTYPE;
  VARIANT view;
  HRESULT hr = View(src, &view);
  if (FAILED(hr)) return hr;
  VARIANT result;
  std::memset(&result, 0, sizeof result);
  hr = Convert(view, lcid, flags, vt, &result, 0);
  if (FAILED(hr)) return hr;
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  *dest = result;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
  return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}
