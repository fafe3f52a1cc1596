// The conversion matrix of VariantChangeType: one table of cases, each run
// with a separate destination, in place, through VT_BYREF|VT_VARIANT and
// through a by-reference value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ole/ole.h"

namespace {

// A plain description of a variant, from which Make builds a real one. It owns nothing, so the
// static table can hold and copy it freely, while each use gets its own BSTR. The type in vt
// decides which one of i, u, d and s counts; the rest stay at their defaults.
struct Val {
  VARTYPE vt;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  const char16_t* s = nullptr;
};

Val Empty() { return {VT_EMPTY}; }
Val Null() { return {VT_NULL}; }
Val I1(int64_t v) { return {VT_I1, v}; }
Val UI1(int64_t v) { return {VT_UI1, v}; }
Val I2(int64_t v) { return {VT_I2, v}; }
Val UI2(int64_t v) { return {VT_UI2, v}; }
Val I4(int64_t v) { return {VT_I4, v}; }
Val UI4(int64_t v) { return {VT_UI4, v}; }
Val Int(int64_t v) { return {VT_INT, v}; }
Val UInt(int64_t v) { return {VT_UINT, v}; }
Val I8(int64_t v) { return {VT_I8, v}; }
// The value goes in u because the upper half of the range does not fit in i: UINT64_MAX is the
// largest one the table uses. The 0 before it fills i, since the braces initialise the members in
// order.
Val UI8(uint64_t v) { return {VT_UI8, 0, v}; }
// The value is kept as a double and narrowed to float by Make, so R4(0.1) stands for 0.1f. That is
// why the case from R4(0.1) to VT_R8 wants 0.1f widened again and not 0.1.
Val R4(double v) { return {VT_R4, 0, 0, v}; }
Val R8(double v) { return {VT_R8, 0, 0, v}; }
// Takes the raw stored number, not a truth value: true is written as -1, and Bool(5) keeps the 5
// to show that a conversion to the same type does not normalise it.
Val Bool(int64_t v) { return {VT_BOOL, v}; }
Val Err(int64_t v) { return {VT_ERROR, v}; }
// Borrows the pointer, so the text must outlive the Val; the string literals of the table do.
Val Str(const char16_t* s) { return {VT_BSTR, 0, 0, 0, s}; }

// The caller owns the result and must pass it to VariantClear, because a VT_BSTR value holds a
// newly allocated string.
VARIANT Make(const Val& v) {
  VARIANT r;
  // The cases below write just as many bytes as their type has, and VT_EMPTY and VT_NULL write
  // none. Zeroing first gives the rest of the value slot a definite content.
  std::memset(&r, 0, sizeof r);
  r.vt = v.vt;
  switch (v.vt) {
    // The casts narrow without a check, so a number in the table has to lie within the range of
    // its own type; I1(200) would silently become -56.
    case VT_I1: r.cVal = static_cast<CHAR>(v.i); break;
    case VT_UI1: r.bVal = static_cast<BYTE>(v.i); break;
    case VT_I2: r.iVal = static_cast<SHORT>(v.i); break;
    case VT_UI2: r.uiVal = static_cast<USHORT>(v.i); break;
    case VT_I4: r.lVal = static_cast<LONG>(v.i); break;
    case VT_UI4: r.ulVal = static_cast<ULONG>(v.i); break;
    case VT_INT: r.intVal = static_cast<INT>(v.i); break;
    case VT_UINT: r.uintVal = static_cast<UINT>(v.i); break;
    case VT_I8: r.llVal = v.i; break;
    case VT_UI8: r.ullVal = v.u; break;
    case VT_R4: r.fltVal = static_cast<float>(v.d); break;
    case VT_R8: r.dblVal = v.d; break;
    case VT_BOOL: r.boolVal = static_cast<VARIANT_BOOL>(v.i); break;
    case VT_ERROR: r.scode = static_cast<SCODE>(v.i); break;
    case VT_BSTR: r.bstrVal = SysAllocString(v.s); break;
    default: break;
  }
  return r;
}

// Gives the type number and the value as text, I4(5) as "vt 3 5". The matrix uses it in its
// messages and also compares two such texts to see that a variant did not change, so a new type in
// the table needs a case here or its value goes unnoticed. Reals are printed with six decimals,
// and smaller differences do not show.
std::string Describe(const VARIANT& v) {
  std::string s = "vt " + std::to_string(v.vt) + " ";
  switch (v.vt) {
    // The cast keeps -1 printing as -1 on platforms where plain char is unsigned.
    case VT_I1: return s + std::to_string(static_cast<signed char>(v.cVal));
    case VT_UI1: return s + std::to_string(v.bVal);
    // VARIANT_BOOL is a 16-bit integer in the same slot as iVal, so true prints as -1.
    case VT_I2: case VT_BOOL: return s + std::to_string(v.iVal);
    case VT_UI2: return s + std::to_string(v.uiVal);
    case VT_I4: case VT_INT: case VT_ERROR: return s + std::to_string(v.lVal);
    case VT_UI4: case VT_UINT: return s + std::to_string(v.ulVal);
    case VT_I8: return s + std::to_string(v.llVal);
    case VT_UI8: return s + std::to_string(v.ullVal);
    case VT_R4: return s + std::to_string(v.fltVal);
    case VT_R8: return s + std::to_string(v.dblVal);
    case VT_BSTR: {
      s += '"';
      // Each UTF-16 unit is cut down to one char, which is enough for ASCII texts. The loop goes
      // by the stored length, so a null BSTR, whose length is 0, prints as an empty pair of
      // quotes.
      for (UINT i = 0; i < SysStringLen(v.bstrVal); ++i) s += static_cast<char>(v.bstrVal[i]);
      return s + '"';
    }
    default: return s;
  }
}

// Builds the wanted variant with Make and compares types first, since the value slot can only be
// read once both sides agree on what it holds.
bool Same(const VARIANT& got, const Val& want) {
  VARIANT w = Make(want);
  bool same = got.vt == w.vt;
  if (same) {
    switch (w.vt) {
      // Signed and unsigned types of one width share a comparison: with the types already equal,
      // equal bits mean equal values.
      case VT_I1: case VT_UI1: same = got.bVal == w.bVal; break;
      case VT_I2: case VT_UI2: case VT_BOOL: same = got.uiVal == w.uiVal; break;
      case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: same = got.ulVal == w.ulVal; break;
      case VT_I8: case VT_UI8: same = got.ullVal == w.ullVal; break;
      // Reals must match exactly, with no tolerance. Under == a wanted NaN would never match and
      // -0.0 matches 0.0.
      case VT_R4: same = got.fltVal == w.fltVal; break;
      case VT_R8: same = got.dblVal == w.dblVal; break;
      case VT_BSTR:
        // Comparing the byte lengths first keeps memcmp within both strings, and also tells a
        // string from a longer one that begins with it.
        same = SysStringByteLen(got.bstrVal) == SysStringByteLen(w.bstrVal) &&
               std::memcmp(got.bstrVal, w.bstrVal, SysStringByteLen(w.bstrVal)) == 0;
        break;
      default: break;
    }
  }
  VariantClear(&w);
  return same;
}

// One row of the matrix: convert from to the type to, with flags, and expect hr. A new row is best
// made with Ok or Fails, which keep the fields consistent.
struct Case {
  Val from;
  VARTYPE to;
  HRESULT hr;
  Val want;  // when hr is S_OK
  USHORT flags = 0;
};

// The target type is taken from want, so the two cannot disagree: Ok(I4(255), UI1(255)) asks for
// VT_UI1.
Case Ok(Val from, Val want, USHORT flags = 0) { return {from, want.vt, S_OK, want, flags}; }
// The Empty() is a filler that is never compared; for a failing case the matrix checks that the
// destination kept its old content.
Case Fails(Val from, VARTYPE to, HRESULT hr) { return {from, to, hr, Empty()}; }

// The table expects infinities and NaN to overflow the integer types they are tried on, while NaN
// to VT_BOOL gives true, as it is not zero.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// kOver means that the value was understood but does not fit, as "256" for VT_UI1. kType means
// that it cannot be read as the target at all, as "12abc" for VT_I4.
constexpr HRESULT kOver = DISP_E_OVERFLOW;
constexpr HRESULT kType = DISP_E_TYPEMISMATCH;

// Rounding comes before the range check: 255.49 becomes 255 and fits VT_UI1, 255.5 is a tie that
// goes to the even 256 and overflows, and -128.5 goes to -128 and fits VT_I1. Hex text takes its
// sign from the target's width: &HFFFF is -1 as VT_I2 but 65535 as VT_I4, and &HFFFFFFFF is -1 as
// VT_I8 but 4294967295 as VT_UI8. Bad syntax wins over range, so &H1FFFFFFFFZ is a type mismatch.
// A row's position is its number in failure messages, so inserting one renumbers those after it.
const Case kCases[] = {
    // Integers by value: ranges at their edges, sign extension.
    Fails(I1(-1), VT_UI2, kOver),
    Ok(I1(-1), I2(-1)),
    Ok(I1(-128), I4(-128)),
    Fails(I1(-1), VT_UI1, kOver),
    Ok(I1(127), UI1(127)),
    Ok(I2(-1), I4(-1)),
    Ok(I2(-1), I8(-1)),
    Fails(I2(-1), VT_UI4, kOver),
    Fails(I2(-1), VT_UI2, kOver),
    Ok(I2(127), I1(127)),
    Fails(I2(128), VT_I1, kOver),
    Ok(I2(-128), I1(-128)),
    Fails(I2(-129), VT_I1, kOver),
    Fails(I2(-32768), VT_I1, kOver),
    Ok(I2(-32768), I4(-32768)),
    Fails(UI1(255), VT_I1, kOver),
    Ok(UI1(255), I2(255)),
    Ok(UI2(65535), I4(65535)),
    Fails(UI2(65535), VT_I2, kOver),
    Ok(UI2(32767), I2(32767)),
    Ok(I4(255), UI1(255)),
    Fails(I4(256), VT_UI1, kOver),
    Fails(I4(-1), VT_UI1, kOver),
    Ok(I4(32767), I2(32767)),
    Fails(I4(32768), VT_I2, kOver),
    Ok(I4(-32768), I2(-32768)),
    Fails(I4(-32769), VT_I2, kOver),
    Ok(I4(65535), UI2(65535)),
    Fails(I4(65536), VT_UI2, kOver),
    Fails(I4(-1), VT_UI4, kOver),
    Fails(I4(-1), VT_UI8, kOver),
    Ok(I4(INT32_MIN), I8(INT32_MIN)),
    Ok(I4(-5), Int(-5)),
    Ok(UInt(200), UI1(200)),
    Ok(UI4(0x7FFFFFFF), I4(0x7FFFFFFF)),
    Fails(UI4(0xFFFFFFFF), VT_I4, kOver),
    Fails(UI4(0xFFFFFFFF), VT_INT, kOver),
    Ok(UI4(0xFFFFFFFF), I8(0xFFFFFFFF)),
    Ok(UI4(0xFFFFFFFF), UInt(0xFFFFFFFF)),
    Ok(I8(INT64_MAX), UI8(INT64_MAX)),
    Fails(I8(-1), VT_UI8, kOver),
    Fails(UI8(UINT64_MAX), VT_I8, kOver),
    Fails(I8(2147483648LL), VT_I4, kOver),
    Ok(I8(-2147483648LL), I4(INT32_MIN)),
    Ok(I8(4294967295LL), UI4(0xFFFFFFFF)),
    Fails(I8(4294967296LL), VT_UI4, kOver),

    // Reals to integers: half to even, then the range.
    Ok(R8(2.5), I4(2)),
    Ok(R8(3.5), I4(4)),
    Ok(R8(-2.5), I4(-2)),
    Ok(R8(-3.5), I4(-4)),
    Ok(R8(0.5), I2(0)),
    Ok(R8(1.5), I2(2)),
    Ok(R8(2.4999999), UI1(2)),
    Ok(R8(2.5000001), UI1(3)),
    Ok(R8(-0.5), UI1(0)),
    Fails(R8(-0.6), VT_UI1, kOver),
    Ok(R8(255.49), UI1(255)),
    Fails(R8(255.5), VT_UI1, kOver),
    Ok(R8(254.5), UI1(254)),
    Ok(R8(-128.5), I1(-128)),
    Fails(R8(-129.5), VT_I1, kOver),
    Fails(R8(32767.5), VT_I2, kOver),
    Ok(R8(-32768.5), I2(-32768)),
    Ok(R8(65535.4), UI2(65535)),
    Ok(R8(2147483647.4), I4(INT32_MAX)),
    Fails(R8(2147483647.5), VT_I4, kOver),
    Ok(R8(-2147483648.5), I4(INT32_MIN)),
    Fails(R8(-2147483648.6), VT_I4, kOver),
    Ok(R8(4294967295.0), UI4(0xFFFFFFFF)),
    Fails(R8(4294967295.5), VT_UI4, kOver),
    Fails(R8(9223372036854775807.0), VT_I8, kOver),  // the double is 2^63
    Ok(R8(-9223372036854775808.0), I8(INT64_MIN)),
    Ok(R8(18446744073709549568.0), UI8(18446744073709549568ull)),
    Fails(R8(18446744073709551616.0), VT_UI8, kOver),
    Fails(R8(kInf), VT_I4, kOver),
    Fails(R8(-kInf), VT_I2, kOver),
    Fails(R8(kNaN), VT_I4, kOver),
    Ok(R4(2.5), I2(2)),
    Ok(R4(-1.5), I1(-2)),
    Ok(R4(3.5), UI2(4)),

    // Between the reals and from integers.
    Fails(R8(1e300), VT_R4, kOver),
    Fails(R8(kInf), VT_R4, kOver),
    Ok(R8(3.4e38), R4(3.4e38)),
    Ok(R8(3.4028234663852886e38), R4(3.4028234663852886e38)),  // FLT_MAX itself
    Fails(R8(3.4028234663852890e38), VT_R4, kOver),
    Ok(R8(kNaN), Bool(-1)),
    Ok(R8(0.1), R4(0.1)),
    Ok(R4(0.1), R8(static_cast<double>(0.1f))),
    Ok(I4(16777217), R4(16777216.0)),
    Ok(UI8(UINT64_MAX), R8(18446744073709551616.0)),
    Ok(I8(-1), R8(-1.0)),
    Ok(UI4(0xFFFFFFFF), R8(4294967295.0)),
    Ok(I1(-7), R4(-7.0)),

    // Booleans.  As a source VT_BOOL converts as the I2 it holds.
    Ok(Bool(-1), I4(-1)),
    Ok(Bool(0), I4(0)),
    Ok(Bool(-1), I2(-1)),
    Ok(Bool(-1), R8(-1.0)),
    Fails(Bool(-1), VT_UI1, kOver),
    Fails(Bool(-1), VT_UI4, kOver),
    Ok(Bool(0), UI1(0)),
    Ok(Bool(-1), I1(-1)),
    Ok(I4(5), Bool(-1)),
    Ok(I4(0), Bool(0)),
    Ok(UI1(0), Bool(0)),
    Ok(I2(-32768), Bool(-1)),
    Ok(I8(1LL << 40), Bool(-1)),
    Ok(R8(0.4), Bool(-1)),
    Ok(R8(0.0), Bool(0)),
    Ok(R8(-0.0), Bool(0)),
    Ok(R4(-2.0), Bool(-1)),
    Ok(Bool(-1), Str(u"-1")),
    Ok(Bool(0), Str(u"0")),
    Ok(Bool(-1), Str(u"True"), VARIANT_ALPHABOOL),
    Ok(Bool(0), Str(u"False"), VARIANT_ALPHABOOL),
    Ok(Bool(-1), Str(u"True"), VARIANT_LOCALBOOL),
    Ok(Str(u"True"), Bool(-1)),
    Ok(Str(u"false"), Bool(0)),
    Ok(Str(u"  TRUE "), Bool(-1)),
    Ok(Str(u"0"), Bool(0)),
    Ok(Str(u"2"), Bool(-1)),
    Ok(Str(u"-0.0"), Bool(0)),
    Ok(Str(u"0.001"), Bool(-1)),
    Ok(Str(u"&H0"), Bool(0)),
    Fails(Str(u"yes"), VT_BOOL, kType),
    Fails(Str(u""), VT_BOOL, kType),
    Fails(Str(u"Truer"), VT_BOOL, kType),

    // Text to numbers.
    Ok(Str(u"123"), I4(123)),
    Ok(Str(u"  -42  "), I4(-42)),
    Ok(Str(u"\t12\r\n"), I4(12)),
    Ok(Str(u"+7"), I2(7)),
    Ok(Str(u"1e3"), I4(1000)),
    Ok(Str(u"1.5E+2"), I2(150)),
    Ok(Str(u"15e-1"), I2(2)),
    Ok(Str(u"2.5"), I4(2)),
    Ok(Str(u"3.5"), I4(4)),
    Ok(Str(u"-2.5"), I4(-2)),
    Ok(Str(u"0.5"), UI1(0)),
    Ok(Str(u"2.5000000000000000000001"), I4(3)),
    Ok(Str(u"1,000"), I4(1000)),
    Ok(Str(u"0000000000000000000000000123"), UI1(123)),
    Ok(Str(u"255"), UI1(255)),
    Fails(Str(u"256"), VT_UI1, kOver),
    Fails(Str(u"255.5"), VT_UI1, kOver),
    Fails(Str(u"32768"), VT_I2, kOver),
    Ok(Str(u"-32768"), I2(-32768)),
    Fails(Str(u"-1"), VT_UI4, kOver),
    Ok(Str(u"4294967295"), UI4(0xFFFFFFFF)),
    Ok(Str(u"9223372036854775807"), I8(INT64_MAX)),
    Ok(Str(u"-9223372036854775808"), I8(INT64_MIN)),
    Fails(Str(u"9223372036854775808"), VT_I8, kOver),
    Ok(Str(u"18446744073709551615"), UI8(UINT64_MAX)),
    Fails(Str(u"18446744073709551616"), VT_UI8, kOver),
    Fails(Str(u"1e99999999999999999999"), VT_I4, kOver),
    Ok(Str(u"1e-99999999999999999999"), I4(0)),
    Ok(Str(u"&HFF"), UI1(255)),
    Ok(Str(u"&hff"), I1(-1)),
    Ok(Str(u"&HFFFF"), I2(-1)),
    Ok(Str(u"&HFFFF"), I4(65535)),
    Fails(Str(u"&H10000"), VT_I2, kOver),
    Ok(Str(u"&HFFFFFFFF"), I4(-1)),
    Ok(Str(u"&HFFFFFFFF"), UI4(0xFFFFFFFF)),
    Ok(Str(u"&HFFFFFFFF"), I8(-1)),
    Ok(Str(u"&HFFFFFFFF"), UI8(0xFFFFFFFF)),
    Ok(Str(u"&HFFFFFFFF"), R8(4294967295.0)),
    Fails(Str(u"&H100000000"), VT_I8, kOver),
    Fails(Str(u"&H100000000"), VT_R8, kOver),
    Ok(Str(u"&O37777777777"), I4(-1)),
    Fails(Str(u"&O40000000000"), VT_UI4, kOver),
    Fails(Str(u"&H1FFFFFFFFZ"), VT_I4, kType),
    Ok(Str(u" &H7fff "), I2(32767)),
    Ok(Str(u"&O17"), I4(15)),
    Ok(Str(u"&17"), I4(15)),
    Ok(Str(u"&HFF"), R8(255.0)),
    Fails(Str(u"&H"), VT_I4, kType),
    Fails(Str(u"&HG"), VT_I4, kType),
    Fails(Str(u"&O8"), VT_I4, kType),
    Fails(Str(u"-&H1"), VT_I4, kType),
    Fails(Str(u"12abc"), VT_I4, kType),
    Fails(Str(u"abc"), VT_I4, kType),
    Fails(Str(u""), VT_I4, kType),
    Fails(Str(u"   "), VT_R8, kType),
    Fails(Str(u"1e"), VT_R8, kType),
    Fails(Str(u"1e+"), VT_R8, kType),
    Fails(Str(u"."), VT_R8, kType),
    Fails(Str(u"+"), VT_R8, kType),
    Fails(Str(u"- 5"), VT_I4, kType),
    Fails(Str(u"1.2.3"), VT_R8, kType),
    Fails(Str(u",5"), VT_I4, kType),
    Fails(Str(u"1 2"), VT_I4, kType),
    Ok(Str(u".5"), R8(0.5)),
    Ok(Str(u"5."), R8(5.0)),
    Ok(Str(u"3.14159"), R8(3.14159)),
    Ok(Str(u"-1.25e-3"), R8(-0.00125)),
    Ok(Str(u"1E+308"), R8(1e308)),
    Fails(Str(u"1e400"), VT_R8, kOver),
    Ok(Str(u"1e-400"), R8(0.0)),
    Ok(Str(u"0.1"), R4(0.1)),
    Fails(Str(u"1e39"), VT_R4, kOver),
    Ok(Str(u"3.4028234663852886e38"), R4(3.4028234663852886e38)),
    Ok(Str(u"12,345.5"), R8(12345.5)),

    // Numbers to text.
    Ok(I4(-42), Str(u"-42")),
    Ok(UI4(0xFFFFFFFF), Str(u"4294967295")),
    Ok(I8(INT64_MIN), Str(u"-9223372036854775808")),
    Ok(UI8(UINT64_MAX), Str(u"18446744073709551615")),
    Ok(I1(-1), Str(u"-1")),
    Ok(UI1(255), Str(u"255")),
    Ok(I2(0), Str(u"0")),
    Ok(R8(0.1), Str(u"0.1")),
    Ok(R8(1.0 / 3), Str(u"0.333333333333333")),
    Ok(R8(2.0 / 3), Str(u"0.666666666666667")),
    Ok(R8(123.456), Str(u"123.456")),
    Ok(R8(-1.5), Str(u"-1.5")),
    Ok(R8(100.0), Str(u"100")),
    Ok(R8(0.1 + 0.2), Str(u"0.3")),
    Ok(R8(1e15), Str(u"1E+15")),
    Ok(R8(123456789012345.0), Str(u"123456789012345")),
    Ok(R8(1234567890123456.0), Str(u"1.23456789012346E+15")),
    Ok(R8(0.0001), Str(u"0.0001")),
    Ok(R8(0.00001), Str(u"1E-05")),
    Ok(R8(-1.5e-7), Str(u"-1.5E-07")),
    Ok(R8(1e100), Str(u"1E+100")),
    Ok(R8(1e-300), Str(u"1E-300")),
    Ok(R8(0.0), Str(u"0")),
    Ok(R8(-0.0), Str(u"0")),
    Ok(R8(kInf), Str(u"1.#INF")),
    Ok(R8(-kInf), Str(u"-1.#INF")),
    Ok(R4(0.1), Str(u"0.1")),
    Ok(R4(1.0 / 3), Str(u"0.3333333")),
    Ok(R4(1234567.0), Str(u"1234567")),
    Ok(R4(16777216.0), Str(u"1.677722E+07")),
    Ok(R4(3.4028234663852886e38), Str(u"3.402823E+38")),
    Ok(R4(-2.5), Str(u"-2.5")),

    // Empty, null, error, same type, bad types.
    Ok(Empty(), I4(0)),
    Ok(Empty(), R8(0.0)),
    Ok(Empty(), UI1(0)),
    Ok(Empty(), Bool(0)),
    Ok(Empty(), Str(u"")),
    Ok(Empty(), Null()),
    Ok(I4(5), Empty()),
    Ok(Str(u"x"), Empty()),
    Ok(Null(), Null()),
    Fails(Null(), VT_EMPTY, kType),
    Fails(Err(static_cast<int64_t>(DISP_E_PARAMNOTFOUND)), VT_EMPTY, kType),
    Fails(Null(), VT_I4, kType),
    Fails(Null(), VT_BSTR, kType),
    Fails(Null(), VT_BOOL, kType),
    Fails(I4(5), VT_NULL, kType),
    Ok(Err(static_cast<int64_t>(DISP_E_PARAMNOTFOUND)), Err(static_cast<int64_t>(DISP_E_PARAMNOTFOUND))),
    Fails(Err(static_cast<int64_t>(DISP_E_PARAMNOTFOUND)), VT_I4, kType),
    Fails(I4(0), VT_ERROR, kType),
    Ok(I4(7), I4(7)),
    Ok(Bool(5), Bool(5)),
    Ok(Str(u"same"), Str(u"same")),
    Fails(I4(1), VT_CY, kType),
    Fails(I4(1), VT_DATE, kType),
    Fails(I4(1), VT_DISPATCH, kType),
    Fails(I4(1), VT_VARIANT, DISP_E_BADVARTYPE),
    Fails(I4(1), VT_I4 | VT_BYREF, DISP_E_BADVARTYPE),
    Fails(I4(1), 15, DISP_E_BADVARTYPE),
    Fails(I4(1), VT_I4 | VT_ARRAY, kType),
};

// VT_EMPTY and VT_NULL have no value that a pointer could refer to, so they have no by-reference
// form.
bool CanRefer(VARTYPE vt) { return vt != VT_EMPTY && vt != VT_NULL; }

TEST(VariantChangeTypeTest, ConversionMatrix) {
  int index = 0;
  for (const Case& c : kCases) {
    // This copy is never converted. It serves to describe the source and is freed after the last
    // form.
    VARIANT src = Make(c.from);
    const std::string what = "case " + std::to_string(index++) + ": " + Describe(src) + " to vt " + std::to_string(c.to);
    // The text of the untouched source, against which the variants are compared after each call.
    const std::string src_text = Describe(src);
    // Four ways to pass the source.
    for (int form = 0; form < 4; ++form) {
      // The skip has to come before work is made, or its string would leak.
      if (form == 3 && !CanRefer(c.from.vt)) continue;
      // Each form starts from a fresh variant, because the in-place form overwrites its source.
      VARIANT work = Make(c.from);
      VARIANT ref;
      VariantInit(&ref);
      VARIANT dest;
      VariantInit(&dest);
      // These defaults are form 0, a source with a separate destination. Each form below redirects
      // just one of the two pointers.
      const VARIANT* from = &work;
      VARIANT* to = &dest;
      // In place, one variant is both read and written, so the old string must stay alive until
      // the new value is complete, and a failure must leave it there.
      if (form == 1) to = &work;
      if (form == 2) {
        // The reference does not tell the real type; the conversion has to follow pvarVal to find
        // it.
        ref.vt = VT_BYREF | VT_VARIANT;
        ref.pvarVal = &work;
        from = &ref;
      }
      if (form == 3) {
        // Here the type stands in the reference itself, and byref points at the bare value. For a
        // VT_BSTR that is the address of the string pointer, not of the characters.
        ref.vt = VT_BYREF | c.from.vt;
        ref.byref = &work.llVal;  // every value starts the value slot
        from = &ref;
      }
      HRESULT hr = VariantChangeTypeEx(to, from, LOCALE_USER_DEFAULT, c.flags, c.to);
      // EXPECT rather than ASSERT, so that a wrong result does not skip the clearing below or the
      // remaining cases.
      EXPECT_EQ(hr, c.hr) << what << " (form " << form << ")";
      // Both codes are tested, so a conversion that fails or succeeds against expectation also
      // ends in the other branch, where a changed destination is reported as well.
      if (c.hr == S_OK && hr == S_OK) {
        EXPECT_TRUE(Same(*to, c.want)) << what << " (form " << form << ") gave " << Describe(*to);
      } else {
        // A failed conversion leaves the destination as it was.
        EXPECT_EQ(Describe(*to), form == 1 ? src_text : "vt 0 ") << what << " (form " << form << ")";
      }
      if (form != 1) {
        // Forms 2 and 3 read work through a reference, so this also shows that converting a
        // reference neither changes nor frees what it refers to.
        EXPECT_EQ(Describe(work), src_text) << what << ": the source is unchanged (form " << form << ")";
        VariantClear(&dest);
      }
      // Frees the source, or in form 1 the result. ref is not cleared, since it merely points into
      // work.
      VariantClear(&work);
    }
    VariantClear(&src);
  }
}

TEST(VariantChangeTypeTest, LongTextIsReadExactlyAndSafely) {
  // The texts are built at run time and thus owned as strings, unlike in Val. want is a double for
  // each target type, because the results are compared as VT_R8.
  struct LongCase {
    std::u16string text;
    VARTYPE to;
    HRESULT hr;
    double want;
  };
  const std::u16string zeros(5000, u'0');
  const std::u16string nines(5000, u'9');
  // In "1", 5000 zeros and "e-5000" the exponent cancels the digits and leaves exactly 1, so
  // neither part may be judged for range alone. Leading zeros do not count towards the 32-bit
  // limit of hex text, which leaves &HFF, 255. The nines followed by x are a type mismatch,
  // although the number before the x would overflow.
  const LongCase cases[] = {
      // A tie broken by a digit far beyond the kept ones.
      {u"0.5" + zeros + u"1", VT_I4, S_OK, 1},
      {u"2.5" + zeros, VT_I4, S_OK, 2},
      {u"2.5" + zeros + u"1", VT_I4, S_OK, 3},
      {u"1" + zeros, VT_R8, DISP_E_OVERFLOW, 0},
      {u"1" + zeros, VT_I8, DISP_E_OVERFLOW, 0},
      {u"0." + zeros + u"1", VT_R8, S_OK, 0},
      {u"0." + zeros + u"1", VT_I2, S_OK, 0},
      {u"0." + nines, VT_I4, S_OK, 1},
      {u"1" + zeros + u"e-5000", VT_R8, S_OK, 1},
      {u"1" + zeros + u"e-5000", VT_UI1, S_OK, 1},
      {u"&H" + zeros + u"FF", VT_UI1, S_OK, 255},
      {nines + u"x", VT_R8, DISP_E_TYPEMISMATCH, 0},
  };
  for (const auto& c : cases) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size()));
    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(VariantChangeType(&r, &v, 0, c.to), c.hr) << c.text.size();
    if (c.hr == S_OK) {
      VARIANT d;
      VariantInit(&d);
      // One comparison serves the different target types this way. The wanted values are small
      // whole numbers, which a double holds exactly.
      ASSERT_EQ(VariantChangeType(&d, &r, 0, VT_R8), S_OK);
      EXPECT_EQ(d.dblVal, c.want) << c.text.size();
    }
    VariantClear(&r);
    VariantClear(&v);
  }
}

TEST(VariantChangeTypeTest, TextStopsAtTheFirstNul) {
  // "12" NUL "3": only "12" is read.
  const char16_t text[] = {u'1', u'2', 0, u'3'};
  VARIANT v;
  v.vt = VT_BSTR;
  // The explicit count of 4 puts the NUL inside the string; SysAllocString would have stopped
  // before it.
  v.bstrVal = SysAllocStringLen(text, 4);
  // Success in place frees the old string, so v can be filled again below without a VariantClear.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 12);
  // An 8-bit text in a byte-length BSTR is not UTF-16 digits.
  v.vt = VT_BSTR;
  // The three characters take one byte each, so read as 16-bit units '1' and '2' fall together
  // into a single unit that is no digit.
  v.bstrVal = qv::ole::AnsiBstr("123");
  EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);
  // The failed conversion left the string in v, so it still has to be freed here.
  VariantClear(&v);
  // A null BSTR is the empty text.
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);
  // Conversion to the same type keeps the null pointer instead of allocating an empty string, so
  // nothing is left to clear.
  EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(v.bstrVal, nullptr);
}

}  // namespace
