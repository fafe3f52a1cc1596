// The value types of properties: their no-value markers and the
// conversions between raw values and VARIANTs.
//
// Between the numeric types 2, 3, 5, 11, 16, 17, 18 and 19:
// 1. the source's no-value marker becomes the destination's marker;
// 2. the same type is copied;
// 3. to UI1 or I1 the value taken as unsigned 32-bit (an I2 or UI2 source
//    as its 16 bits) must be below 256; from R8 it must lie in 0 to 255;
// 4. to UI2 or I2: a byte as it is, 16 bits as they are, 32-bit values
//    taken as unsigned up to 0xFFFF; from R8 0 to 65535;
// 5. to UI4: a byte, UI2 zero-extended, I2 sign-extended, 32 bits as they
//    are; from R8 0 to 4294967295;
// 6. to I4 and BOOL: as to UI4, from R8 a magnitude up to 2147483647 (so a
//    BOOL receives the number);
// 7. to R8: unsigned sources as unsigned, I2 and I4 signed, BOOL as its
//    32-bit value.
// Reals are truncated toward zero.  Bytes (I1 and UI1) are taken as
// unsigned.  A value outside the range fails.  BSTR converts from BSTR only
// (a new copy); VT_R4 takes part only through VariantChangeType.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "modlx/numeric.h"
#include "ole/ole.h"
#include "plugins/property.h"

namespace qv::engine::properties {
namespace {

bool IsMatrixType(VARTYPE t) {
  switch (t) {
    case VT_I2:
    case VT_I4:
    case VT_R8:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
      return true;
    default:
      return false;
  }
}

bool IsRawType(VARTYPE t) { return IsMatrixType(t) || t == VT_R4; }

// A numeric raw value read out: its bits as unsigned 32 (bytes and 16-bit
// values zero-extended), or the double of an R8.
struct Number {
  uint32_t bits = 0;
  double real = 0;
};

Number Read(VARTYPE t, const void* raw) {
  Number n;
  switch (t) {
    case VT_I1:
    case VT_UI1: {
      uint8_t v;
      std::memcpy(&v, raw, 1);
      n.bits = v;
      break;
    }
    case VT_I2:
    case VT_UI2: {
      uint16_t v;
      std::memcpy(&v, raw, 2);
      n.bits = v;
      break;
    }
    case VT_R8:
      std::memcpy(&n.real, raw, 8);
      break;
    default:
      std::memcpy(&n.bits, raw, 4);
      break;
  }
  return n;
}

void Write(VARTYPE t, uint32_t bits, void* raw) {
  switch (RawSize(t)) {
    case 1: {
      auto v = static_cast<uint8_t>(bits);
      std::memcpy(raw, &v, 1);
      break;
    }
    case 2: {
      auto v = static_cast<uint16_t>(bits);
      std::memcpy(raw, &v, 2);
      break;
    }
    default:
      std::memcpy(raw, &bits, 4);
      break;
  }
}

// The sign-extended value of an I2 source, else its bits.
uint32_t Widened(VARTYPE t, const Number& n) {
  if (t == VT_I2) return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(n.bits)));
  return n.bits;
}

// Rules 3 to 7 of the matrix, for two different numeric types without
// markers involved.
bool ConvertNumber(VARTYPE st, const void* src, VARTYPE dt, void* dst) {
  Number n = Read(st, src);
  bool from_real = st == VT_R8;
  switch (dt) {
    case VT_UI1:
    case VT_I1:
      if (from_real) {
        if (!(n.real >= 0 && n.real <= 255)) return false;
        Write(dt, static_cast<uint32_t>(n.real), dst);
        return true;
      }
      if (n.bits >= 256) return false;
      Write(dt, n.bits, dst);
      return true;
    case VT_UI2:
    case VT_I2:
      if (from_real) {
        if (!(n.real >= 0 && n.real <= 65535)) return false;
        Write(dt, static_cast<uint32_t>(n.real), dst);
        return true;
      }
      if (n.bits > 0xFFFF) return false;
      Write(dt, n.bits, dst);
      return true;
    case VT_UI4:
      if (from_real) {
        if (!(n.real >= 0 && n.real <= 4294967295.0)) return false;
        Write(dt, static_cast<uint32_t>(n.real), dst);
        return true;
      }
      Write(dt, Widened(st, n), dst);
      return true;
    case VT_I4:
    case VT_BOOL:
      if (from_real) {
        if (!(std::fabs(n.real) <= 2147483647.0)) return false;
        Write(dt, static_cast<uint32_t>(static_cast<int32_t>(n.real)), dst);
        return true;
      }
      Write(dt, Widened(st, n), dst);
      return true;
    case VT_R8: {
      double d;
      if (st == VT_I2 || st == VT_I4 || st == VT_BOOL)
        d = static_cast<int32_t>(Widened(st, n));
      else
        d = n.bits;
      std::memcpy(dst, &d, 8);
      return true;
    }
    default:
      return false;
  }
}

// A conversion in which VT_R4 takes part, through VariantChangeType.
bool ConvertThroughVariant(VARTYPE st, const void* src, VARTYPE dt, void* dst) {
  VARIANT in, out;
  VariantInit(&in);
  VariantInit(&out);
  if (!VariantFromRaw(st, src, &in)) return false;
  bool ok = SUCCEEDED(VariantChangeType(&out, &in, 0, dt)) && RawFromVariant(out, dst);
  VariantClear(&in);
  VariantClear(&out);
  return ok;
}

}  // namespace

int32_t RawSize(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_BOOL:
    case VT_R4:
      return 4;
    case VT_R8:
      return 8;
    default:
      return 0;
  }
}

bool IsMarker(VARTYPE type, const void* raw) {
  if (!raw) return false;
  switch (type) {
    case VT_R4: {
      uint32_t bits;
      std::memcpy(&bits, raw, 4);
      return bits == 0x7F7FFFFFu;
    }
    case VT_R8: {
      double d;
      std::memcpy(&d, raw, 8);
      return d == HUGE_VAL;
    }
    case VT_I2:
      return Read(type, raw).bits == 0x8000u;
    case VT_I4:
      return Read(type, raw).bits == 0x80000000u;
    case VT_BOOL:
      return Read(type, raw).bits == 2u;
    case VT_I1:
    case VT_UI1:
      return Read(type, raw).bits == 0xFFu;
    case VT_UI2:
      return Read(type, raw).bits == 0xFFFFu;
    case VT_UI4:
      return Read(type, raw).bits == 0xFFFFFFFFu;
    default:
      return false;
  }
}

void WriteMarker(VARTYPE type, void* raw) {
  if (!raw) return;
  switch (type) {
    case VT_R4: {
      uint32_t bits = 0x7F7FFFFFu;
      std::memcpy(raw, &bits, 4);
      break;
    }
    case VT_R8: {
      double d = HUGE_VAL;
      std::memcpy(raw, &d, 8);
      break;
    }
    case VT_I2: Write(type, 0x8000u, raw); break;
    case VT_I4: Write(type, 0x80000000u, raw); break;
    case VT_BOOL: Write(type, 2u, raw); break;
    case VT_I1:
    case VT_UI1: Write(type, 0xFFu, raw); break;
    case VT_UI2: Write(type, 0xFFFFu, raw); break;
    case VT_UI4: Write(type, 0xFFFFFFFFu, raw); break;
    default: break;
  }
}

bool RawEqual(VARTYPE type, const void* a, const void* b) {
  switch (type) {
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI4:
    case VT_I1:
    case VT_UI1:
      return Read(type, a).bits == Read(type, b).bits;
    case VT_R4: {
      float x, y;
      std::memcpy(&x, a, 4);
      std::memcpy(&y, b, 4);
      return FloatVsFloat(&x, &y) == 0;
    }
    case VT_R8: {
      double x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      return DoubleVsDouble(&x, &y) == 0;
    }
    default:
      return false;
  }
}

bool ConvertRaw(VARTYPE st, const void* src, VARTYPE dt, void* dst) {
  if (!src || !dst) return false;
  if (st == VT_BSTR || dt == VT_BSTR) {
    if (st != dt) return false;
    BSTR b;
    std::memcpy(&b, src, sizeof b);
    BSTR copy = qv::ole::CopyBstr(b);
    if (b && !copy) return false;
    std::memcpy(dst, &copy, sizeof copy);
    return true;
  }
  if (st == VT_R4 || dt == VT_R4) {
    if (!IsRawType(st) || !IsRawType(dt)) return false;
    if (st == dt) {
      std::memcpy(dst, src, 4);
      return true;
    }
    return ConvertThroughVariant(st, src, dt, dst);
  }
  if (!IsMatrixType(st) || !IsMatrixType(dt)) return false;
  if (IsMarker(st, src)) {
    WriteMarker(dt, dst);
    return true;
  }
  if (st == dt) {
    std::memcpy(dst, src, static_cast<size_t>(RawSize(st)));
    return true;
  }
  return ConvertNumber(st, src, dt, dst);
}

bool RawFromVariant(const VARIANT& v, void* raw) {
  switch (v.vt) {
    case VT_I1:
    case VT_UI1: std::memcpy(raw, &v.bVal, 1); return true;
    case VT_I2:
    case VT_UI2: std::memcpy(raw, &v.iVal, 2); return true;
    case VT_I4:
    case VT_UI4: std::memcpy(raw, &v.lVal, 4); return true;
    case VT_R4: std::memcpy(raw, &v.fltVal, 4); return true;
    case VT_R8: std::memcpy(raw, &v.dblVal, 8); return true;
    case VT_BOOL: {
      int32_t wide = v.boolVal;
      std::memcpy(raw, &wide, 4);
      return true;
    }
    case VT_BSTR: std::memcpy(raw, &v.bstrVal, sizeof v.bstrVal); return true;
    default: return false;
  }
}

bool VariantFromRaw(VARTYPE type, const void* raw, VARIANT* v) {
  VARIANT out;
  VariantInit(&out);
  out.llVal = 0;
  switch (type) {
    case VT_I1:
    case VT_UI1: std::memcpy(&out.bVal, raw, 1); break;
    case VT_I2:
    case VT_UI2: std::memcpy(&out.iVal, raw, 2); break;
    case VT_I4:
    case VT_UI4: std::memcpy(&out.lVal, raw, 4); break;
    case VT_R4: std::memcpy(&out.fltVal, raw, 4); break;
    case VT_R8: std::memcpy(&out.dblVal, raw, 8); break;
    case VT_BOOL: {
      int32_t wide;
      std::memcpy(&wide, raw, 4);
      out.boolVal = static_cast<VARIANT_BOOL>(wide);
      break;
    }
    case VT_BSTR: {
      BSTR b;
      std::memcpy(&b, raw, sizeof b);
      out.bstrVal = qv::ole::CopyBstr(b);
      if (b && !out.bstrVal) return false;
      break;
    }
    default: return false;
  }
  out.vt = type;
  *v = out;
  return true;
}

}  // namespace qv::engine::properties

using namespace qv::engine::properties;

MODLX_API int32_t MODLX_CALL GraphicGetPropertyConvertType(const VARIANT* source, VARTYPE wanted, void* value) {
  if (!source || !value) return 0;
  if (wanted == VT_VARIANT) {
    auto* out = static_cast<VARIANT*>(value);
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantCopy(&copy, source))) return 0;
    *out = copy;
    return 1;
  }
  VARIANT direct;
  VariantInit(&direct);
  if (FAILED(VariantCopyInd(&direct, source))) return 0;
  alignas(8) unsigned char raw[8] = {};
  int32_t ok = 0;
  if (RawFromVariant(direct, raw)) ok = ConvertRaw(direct.vt, raw, wanted, value) ? 1 : 0;
  VariantClear(&direct);
  return ok;
}

MODLX_API int32_t MODLX_CALL GraphicSetPropertyConvertType(VARTYPE source_type, const void* source,
                                                           VARIANT* destination) {
  if (!source || !destination) return 0;
  VARTYPE wanted = destination->vt;
  if (source_type == VT_VARIANT) {
    const auto* in = static_cast<const VARIANT*>(source);
    VARIANT out;
    VariantInit(&out);
    HRESULT hr = (wanted == VT_VARIANT || wanted == in->vt) ? VariantCopy(&out, in)
                                                            : VariantChangeType(&out, in, 0, wanted);
    if (FAILED(hr)) return 0;
    *destination = out;
    return 1;
  }
  if (wanted == VT_VARIANT) return 0;
  alignas(8) unsigned char raw[8] = {};
  if (!ConvertRaw(source_type, source, wanted, raw)) return 0;
  VARIANT out;
  bool ok = VariantFromRaw(wanted, raw, &out);
  if (wanted == VT_BSTR) {
    BSTR b;
    std::memcpy(&b, raw, sizeof b);
    SysFreeString(b);
  }
  if (!ok) return 0;
  *destination = out;
  return 1;
}
