// The argument conversions, the engine value conversions and the name map
// (RCDATA 101).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "convert.h"
#include "module.h"
#include "win/resource.h"

namespace {

// The values made by these helpers own no memory, so they can be copied into tables and dropped
// without VariantClear.
VARIANT I2(short v) { VARIANT x{}; VariantInit(&x); x.vt = VT_I2; x.iVal = v; return x; }
VARIANT I4(int v) { VARIANT x{}; VariantInit(&x); x.vt = VT_I4; x.lVal = v; return x; }
VARIANT R8(double v) { VARIANT x{}; VariantInit(&x); x.vt = VT_R8; x.dblVal = v; return x; }
VARIANT UI1(unsigned char v) { VARIANT x{}; VariantInit(&x); x.vt = VT_UI1; x.bVal = v; return x; }
VARIANT UI4(unsigned v) { VARIANT x{}; VariantInit(&x); x.vt = VT_UI4; x.ulVal = v; return x; }
// VARIANT_TRUE is -1, which is why the tables below expect -1 and not 1 for true.
VARIANT Bool(bool v) { VARIANT x{}; VariantInit(&x); x.vt = VT_BOOL; x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; return x; }
VARIANT Empty() { VARIANT x{}; VariantInit(&x); return x; }
VARIANT Missing() { return norvax::MissingArgument(); }
// Stores only the address, so the target must outlive every use of the result.
VARIANT RefTo(VARIANT* target) {
  VARIANT x{};
  VariantInit(&x);
  x.vt = VT_BYREF | VT_VARIANT;
  x.pvarVal = target;
  return x;
}

// Holds a VARIANT with a BSTR and clears it.
struct Owned {
  VARIANT v{};
  Owned() { VariantInit(&v); }
  // The only place the string is freed. Tables copy v with its pointer, and those copies must be
  // neither cleared nor used after this object is gone.
  ~Owned() { VariantClear(&v); }
};

// One expected value serves three conversions: 2.6 becomes 3 for the two integer types and stays
// 2.6 for double. A refusal must leave the out value alone, which the starting 99 shows. A missing
// argument is accepted only when marked optional, and then gives 0.
TEST(Conversions, NumbersTable) {
  VARIANT target = I4(7);
  Owned digits;
  digits.v.vt = VT_BSTR;
  // The text would parse as 12, yet it is refused: strings are not turned into numbers.
  digits.v.bstrVal = SysAllocString(u"12");
  struct Case {
    const char* what;
    VARIANT in;
    bool optional;
    bool ok;
    int32_t value;  // the long result; short and double follow it
  } cases[] = {
      {"R8 2.6 rounds", R8(2.6), false, true, 3},
      {"I2 as is", I2(-5), false, true, -5},
      {"UI1", UI1(200), false, true, 200},
      {"by reference", RefTo(&target), false, true, 7},
      {"string digits", digits.v, false, false, 0},
      {"bool", Bool(true), false, false, 0},
      {"empty", Empty(), false, false, 0},
      {"missing", Missing(), false, false, 0},
      {"missing, optional", Missing(), true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t l = 99;
    EXPECT_EQ(norvax::VariantToLong(c.in, &l, c.optional), c.ok);
    EXPECT_EQ(l, c.ok ? c.value : 99);
    int16_t s = 99;
    EXPECT_EQ(norvax::VariantToShort(c.in, &s, c.optional), c.ok);
    EXPECT_EQ(s, c.ok ? c.value : 99);
    double d = 99;
    EXPECT_EQ(norvax::VariantToDouble(c.in, &d, c.optional), c.ok);
    // The one case where the double differs from the integer result, because nothing is rounded.
    if (c.ok && c.in.vt == VT_R8) EXPECT_DOUBLE_EQ(d, 2.6);
    else EXPECT_DOUBLE_EQ(d, c.ok ? c.value : 99);
  }
  // Out of range for 16 bits: the change of type fails, the out stays.
  int16_t s = 1;
  // 70000 is above 32767, the largest 16-bit signed value.
  EXPECT_FALSE(norvax::VariantToShort(I4(70000), &s));
  EXPECT_EQ(s, 1);
}

TEST(Conversions, BoolMaskUnsignedTable) {
  // The conversions differ in strictness. Bool takes VT_BOOL alone, so even the integer 1 is
  // refused. Mask takes integers and keeps the low 16 bits: 0x12345 gives 0x2345 and -1 gives
  // 0xFFFF. UShort refuses both of these because they do not fit into 0 to 65535.
  struct Case {
    const char* what;
    VARIANT in;
    bool bool_ok;
    int32_t bool_value;
    bool mask_ok;
    uint16_t mask;
    bool ushort_ok;
  } cases[] = {
      {"true", Bool(true), true, -1, false, 0, false},
      {"false", Bool(false), true, 0, false, 0, false},
      {"I4 1", I4(1), false, 0, true, 1, true},
      {"I4 0x12345", I4(0x12345), false, 0, true, 0x2345, false},
      {"I2 -1", I2(-1), false, 0, true, 0xFFFF, false},
      {"UI4 5", UI4(5), false, 0, true, 5, true},
      {"R8", R8(1), false, 0, false, 0, false},
      {"missing", Missing(), false, 0, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t b = 42;
    EXPECT_EQ(norvax::VariantToBool(c.in, &b), c.bool_ok);
    // As with the numbers, a refusal must leave the caller's value as it was, here 42.
    EXPECT_EQ(b, c.bool_ok ? c.bool_value : 42);
    uint16_t m = 42;
    EXPECT_EQ(norvax::VariantToMask(c.in, &m), c.mask_ok);
    EXPECT_EQ(m, c.mask_ok ? c.mask : 42);
    uint16_t u = 42;
    EXPECT_EQ(norvax::VariantToUShort(c.in, &u), c.ushort_ok);
  }
}

TEST(Conversions, BstrAndInterface) {
  Owned text;
  text.v.vt = VT_BSTR;
  text.v.bstrVal = SysAllocString(u"abc");
  BSTR out = nullptr;
  ASSERT_TRUE(norvax::VariantToBstr(text.v, &out));
  EXPECT_NE(out, text.v.bstrVal);  // a copy for the caller
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(out), "abc");
  SysFreeString(out);
  Owned null_string;
  null_string.v.vt = VT_BSTR;
  // A non-null dummy, so the null found afterwards was written by the call. A null BSTR counts as
  // a valid empty string, so the conversion succeeds.
  out = reinterpret_cast<BSTR>(1);
  EXPECT_TRUE(norvax::VariantToBstr(null_string.v, &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(norvax::VariantToBstr(I4(1), &out));

  VARIANT unknown_null = Empty();
  // The type is right but the pointer is null, which has to fail and also clear the out pointer.
  unknown_null.vt = VT_UNKNOWN;
  void* object = reinterpret_cast<void*>(1);
  EXPECT_FALSE(norvax::VariantToInterface(unknown_null, IID_IUnknown, &object));
  EXPECT_EQ(object, nullptr);
  // An integer holds no object to query, so this fails by its type.
  EXPECT_FALSE(norvax::VariantQueryInterface(I4(3), IID_IUnknown, &object));
}

TEST(Conversions, CopyNormalized) {
  // Types outside the usual automation set go to the one of the same width: VT_I1 to VT_UI1,
  // VT_UI2 to VT_I2, VT_UI4 to VT_I4. VT_R8 stays as it is.
  struct Case {
    VARIANT in;
    VARTYPE out;
  } cases[] = {{[] { VARIANT x = Empty(); x.vt = VT_I1; x.cVal = 5; return x; }(), VT_UI1},
               {[] { VARIANT x = Empty(); x.vt = VT_UI2; x.uiVal = 5; return x; }(), VT_I2},
               {UI4(5), VT_I4},
               {R8(5), VT_R8}};
  for (const Case& c : cases) {
    Owned dest;
    ASSERT_EQ(norvax::CopyVariantNormalized(&dest.v, &c.in), S_OK);
    EXPECT_EQ(dest.v.vt, c.out);
  }
}

// Makes a BSTR of single bytes, the engine's form of text. The length counts bytes, so "Layer"
// takes 5, where a wide string would take 10.
BSTR EngineString(const char* bytes, size_t n) { return SysAllocStringByteLen(bytes, static_cast<UINT>(n)); }

SAFEARRAY* BstrArray(const std::vector<BSTR>& items) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(items.size()));
  for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
    // SafeArrayPutElement stores a copy of the string, so the original is freed right after it.
    // The caller's strings are used up by this function.
    SafeArrayPutElement(a, &i, items[i]);
    SysFreeString(items[i]);
  }
  return a;
}

TEST(EngineValues, EngineToAutomation) {
  // The "no value" marker becomes VT_EMPTY; a text becomes a wide string.
  Owned marker, text, null_text;
  marker.v.vt = VT_BSTR;
  // The length of 2 takes in the literal's terminating zero, so the marker is the two bytes FF 00.
  marker.v.bstrVal = EngineString("\xFF", 2);
  Owned out;
  ASSERT_EQ(norvax::EngineValueToVariant(&out.v, &marker.v, false), S_OK);
  EXPECT_EQ(out.v.vt, VT_EMPTY);
  text.v.vt = VT_BSTR;
  text.v.bstrVal = EngineString("Layer", 5);
  ASSERT_EQ(norvax::EngineValueToVariant(&out.v, &text.v, false), S_OK);
  ASSERT_EQ(out.v.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(out.v.bstrVal), u"Layer");
  // A null string has to stay a VT_BSTR; only the marker becomes VT_EMPTY.
  null_text.v.vt = VT_BSTR;
  ASSERT_EQ(norvax::EngineValueToVariant(&out.v, &null_text.v, false), S_OK);
  EXPECT_EQ(out.v.vt, VT_BSTR);
  EXPECT_EQ(out.v.bstrVal, nullptr);

  // Two one-letter strings: an array of wide strings.
  Owned array;
  array.v.vt = VT_ARRAY | VT_BSTR;
  array.v.parray = BstrArray({EngineString("a", 1), EngineString("b", 1)});
  ASSERT_EQ(norvax::EngineValueToVariant(&out.v, &array.v, false), S_OK);
  ASSERT_EQ(out.v.vt, VT_ARRAY | VT_BSTR);
  LONG i = 1;
  BSTR b = nullptr;
  // SafeArrayGetElement hands out a copy of the string, which is why b is freed below.
  ASSERT_EQ(SafeArrayGetElement(out.v.parray, &i, &b), S_OK);
  EXPECT_EQ(std::u16string(b), u"b");
  SysFreeString(b);

  // Normalising turns VT_UI4 into VT_I4; other types refused.
  VARIANT u4 = UI4(9);
  // The last argument asks for normalising: the same VT_UI4 becomes VT_I4 with true and is kept
  // with false.
  ASSERT_EQ(norvax::EngineValueToVariant(&out.v, &u4, true), S_OK);
  EXPECT_EQ(out.v.vt, VT_I4);
  ASSERT_EQ(norvax::EngineValueToVariant(&out.v, &u4, false), S_OK);
  EXPECT_EQ(out.v.vt, VT_UI4);
  VARIANT unknown = Empty();
  unknown.vt = VT_UNKNOWN;
  EXPECT_EQ(norvax::EngineValueToVariant(&out.v, &unknown, false), E_FAIL);
  VARIANT target = I4(1);
  VARIANT ref = RefTo(&target);
  EXPECT_EQ(norvax::EngineValueToVariant(&out.v, &ref, false), E_FAIL);
}

TEST(EngineValues, AutomationToEngine) {
  Owned out;
  Owned wide;
  wide.v.vt = VT_BSTR;
  wide.v.bstrVal = SysAllocString(u"Text");
  ASSERT_EQ(norvax::VariantToEngineValue(&out.v, &wide.v, VT_EMPTY), S_OK);
  ASSERT_EQ(out.v.vt, VT_BSTR);
  // Read back as bytes, since the wide text must have become an engine string.
  EXPECT_EQ(qv::ole::AnsiFromBstr(out.v.bstrVal), "Text");

  // An array of VARIANTs of one type converts element by element.
  Owned list;
  list.v.vt = VT_ARRAY | VT_VARIANT;
  list.v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  for (LONG i = 0; i < 2; ++i) {
    // The elements are 10 and 11, so index 1 must read 11 afterwards. The result's element type is
    // taken from the VARIANTs inside, here VT_I4.
    VARIANT e = I4(10 + i);
    SafeArrayPutElement(list.v.parray, &i, &e);
  }
  ASSERT_EQ(norvax::VariantToEngineValue(&out.v, &list.v, VT_EMPTY), S_OK);
  ASSERT_EQ(out.v.vt, VT_ARRAY | VT_I4);
  LONG one = 1;
  int32_t got = 0;
  ASSERT_EQ(SafeArrayGetElement(out.v.parray, &one, &got), S_OK);
  EXPECT_EQ(got, 11);

  // Mixed element types and empty elements are refused.
  VARIANT r8 = R8(1);
  // Replaces the second element, so the list now holds a VT_I4 followed by a VT_R8.
  SafeArrayPutElement(list.v.parray, &one, &r8);
  EXPECT_EQ(norvax::VariantToEngineValue(&out.v, &list.v, VT_EMPTY), DISP_E_BADVARTYPE);
  Owned empties;
  empties.v.vt = VT_ARRAY | VT_VARIANT;
  // The elements of a new VARIANT array start as VT_EMPTY, so nothing has to be stored for this
  // case.
  empties.v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  EXPECT_EQ(norvax::VariantToEngineValue(&out.v, &empties.v, VT_EMPTY), DISP_E_BADVARTYPE);
}

TEST(EngineValues, NestedArraysAreRefusedWithoutRecursion) {
  // 100 000 levels of arrays holding one array each.
  VARIANT inner = I4(1);
  SAFEARRAY* current = nullptr;
  for (int level = 0; level < 100000; ++level) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    VARIANT* slot = nullptr;
    // Each level is written straight into the data. SafeArrayPutElement would copy the whole chain
    // below at every step, and that copy would itself recurse.
    SafeArrayAccessData(a, reinterpret_cast<void**>(&slot));
    if (current) {
      slot->vt = VT_ARRAY | VT_VARIANT;  // the array takes the level below
      slot->parray = current;
    } else {
      *slot = inner;
    }
    SafeArrayUnaccessData(a);
    current = a;
  }
  // A plain VARIANT and not an Owned, because clearing it would destroy the chain recursively. The
  // loop below frees it instead.
  VARIANT top{};
  top.vt = VT_ARRAY | VT_VARIANT;
  top.parray = current;
  Owned out;
  // A nested array is a bad element type already at the first level, so the conversion has no need
  // to go deeper.
  EXPECT_EQ(norvax::VariantToEngineValue(&out.v, &top, VT_EMPTY), DISP_E_BADVARTYPE);
  // Taken apart level by level (destroying it whole would recurse).
  while (current) {
    VARIANT* slot = nullptr;
    SafeArrayAccessData(current, reinterpret_cast<void**>(&slot));
    SAFEARRAY* below = (slot->vt & VT_ARRAY) ? slot->parray : nullptr;
    // Cuts the level below loose before this one is destroyed; otherwise SafeArrayDestroy would
    // follow it down. The innermost slot is a VT_I4 without the array flag, so below becomes null
    // there and the loop ends.
    slot->vt = VT_EMPTY;
    SafeArrayUnaccessData(current);
    SafeArrayDestroy(current);
    current = below;
  }
  // The values of the array are read with a by-reference element too.
  VARIANT target = Empty();
  target.vt = VT_ARRAY | VT_VARIANT;
  target.parray = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  Owned by_ref;
  by_ref.v.vt = VT_ARRAY | VT_VARIANT;
  by_ref.v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  LONG zero = 0;
  VARIANT ref = RefTo(&target);
  // The stored element keeps pointing at target, so target's array is destroyed only after the
  // conversion. Clearing by_ref later does not free what the element refers to.
  SafeArrayPutElement(by_ref.v.parray, &zero, &ref);
  EXPECT_EQ(norvax::VariantToEngineValue(&out.v, &by_ref.v, VT_EMPTY), DISP_E_BADVARTYPE);
  SafeArrayDestroy(target.parray);
}

TEST(NameMap, BothLookupsWithTheDuplicateNames) {
  // The lookup ignores case, as "snapmode" shows. An unknown name is not an error: it is copied
  // through unchanged, still with the result 1.
  struct Case {
    const char16_t* name;
    const char* variable;
  } to_variable[] = {
      {u"snapmode", "$OSMODE"},
      {u"ScaleSystem", "$THSCALESYS"},
      {u"AutoCADVersion", "$ACADVER"},
      {u"CameraStep", "$CAMERASTEP"},
      {u"NoSuchName", "NoSuchName"},
  };
  for (const Case& c : to_variable) {
    char buffer[128];
    EXPECT_EQ(norvax::AutomationNameToVariable(reinterpret_cast<const OLECHAR*>(c.name), buffer, 101), 1);
    EXPECT_STREQ(buffer, c.variable);
  }
  // Several variables can share one name. "$SNAPMODE" and "$OSMODE" both give SnapMode, but
  // SnapMode leads back to "$OSMODE" alone, so a round trip may end at another variable.
  struct Back {
    const char* variable;
    const char16_t* name;
  } to_name[] = {
      {"$cescalesys", u"ScaleSystem"}, {"$SNAPMODE", u"SnapMode"}, {"$OSMODE", u"SnapMode"}, {"$NOPE", u"$NOPE"}};
  for (const Back& b : to_name) {
    BSTR name = norvax::VariableToAutomationName(b.variable, 101);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), b.name);
    SysFreeString(name);
  }
  // No map, or a resource that is not there.
  char buffer[128];
  // Resource 0 means no map, so the name passes through with success. A resource that cannot be
  // found fails, with 0 one way and null the other.
  EXPECT_EQ(norvax::AutomationNameToVariable(u"SnapMode", buffer, 0), 1);
  EXPECT_STREQ(buffer, "SnapMode");
  EXPECT_EQ(norvax::AutomationNameToVariable(u"SnapMode", buffer, 999), 0);
  EXPECT_EQ(norvax::VariableToAutomationName("$OSMODE", 999), nullptr);
  // A long name is cut to 127 bytes.
  std::u16string long_name(300, u'a');
  // The buffers hold 128 bytes: 127 for the text and one for the terminating zero. Callers have to
  // provide that much.
  EXPECT_EQ(norvax::AutomationNameToVariable(long_name.c_str(), buffer, 101), 1);
  EXPECT_EQ(std::string(buffer).size(), 127u);
}

TEST(NameMap, ResourceHoldsThePairsInOrder) {
  HMODULE module = norvax::ModuleInstance();
  HRSRC found = FindResource(module, MAKEINTRESOURCE(101), RT_RCDATA);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(SizeofResource(module, found), 7274u);
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  int strings = 0;
  // Each step passes one string and its zero byte, and an empty string counts too. With 312 pairs
  // and one more string the total is 625.
  for (size_t i = 0; i < 7274; i += std::strlen(data + i) + 1) ++strings;
  EXPECT_EQ(strings, 312 * 2 + 1);
}

}  // namespace

namespace {

// An array of `dims` dimensions of 2, 3 and 4 elements (lower bounds 0, 1,
// -1) of one element type, its numbers counting up through the data.
SAFEARRAY* Grid(VARTYPE vt, UINT dims) {
  // SafeArrayCreate reads only the first dims entries, so one table serves both shapes.
  SAFEARRAYBOUND bounds[3] = {{2, 0}, {3, 1}, {4, -1}};
  SAFEARRAY* a = SafeArrayCreate(vt, dims, bounds);
  void* data = nullptr;
  SafeArrayAccessData(a, &data);
  // 2 x 3 gives 6 cells and 2 x 3 x 4 gives 24. ExpectSameGrid repeats this rule, so the two must
  // change together.
  ULONG count = dims == 2 ? 6 : 24;
  for (ULONG i = 0; i < count; ++i) {
    if (vt == VT_I4 || vt == VT_UI4) static_cast<int32_t*>(data)[i] = static_cast<int32_t>(i * 7);
    else if (vt == VT_R8) static_cast<double*>(data)[i] = i + 0.5;
    else if (vt == VT_BOOL) static_cast<VARIANT_BOOL*>(data)[i] = i % 2 ? VARIANT_TRUE : VARIANT_FALSE;
    else if (vt == VT_BSTR) static_cast<BSTR*>(data)[i] = SysAllocString(u"s");
    else if (vt == VT_VARIANT) static_cast<VARIANT*>(data)[i] = I4(static_cast<int>(i));
  }
  SafeArrayUnaccessData(a);
  return a;
}

// The same bounds and the same bytes in every cell.
void ExpectSameGrid(SAFEARRAY* a, SAFEARRAY* b, UINT dims, const std::string& what) {
  // A failed ASSERT leaves only this helper; the calling test continues with its next step.
  ASSERT_NE(b, nullptr) << what;
  ASSERT_EQ(SafeArrayGetDim(b), dims) << what;
  for (UINT d = 1; d <= dims; ++d) {
    LONG la, lb, ua, ub;
    SafeArrayGetLBound(a, d, &la);
    SafeArrayGetLBound(b, d, &lb);
    SafeArrayGetUBound(a, d, &ua);
    SafeArrayGetUBound(b, d, &ub);
    EXPECT_EQ(la, lb) << what << " dimension " << d;
    EXPECT_EQ(ua, ub) << what << " dimension " << d;
  }
  ULONG count = dims == 2 ? 6 : 24;
  // Comparing bytes suits plain numbers only. Copied strings would have different pointers, but
  // those types are refused before this point.
  EXPECT_EQ(std::memcmp(a->pvData, b->pvData, count * SafeArrayGetElemsize(a)), 0) << what;
}

// Arrays of two and three dimensions through both engine conversions and
// the argument conversions: plain element types keep every dimension and
// cell; strings, VARIANTs and the converted types need one dimension.
TEST(EngineValues, ArraysOfTwoAndThreeDimensions) {
  // VT_UI4 goes through only one way: towards automation it is normalised to VT_I4 and so counts
  // as a converted type, while towards the engine it is kept and copied whole.
  struct Case {
    VARTYPE vt;
    HRESULT to_automation;  // EngineValueToVariant
    HRESULT to_engine;      // VariantToEngineValue
  } cases[] = {
      {VT_I4, S_OK, S_OK},     {VT_R8, S_OK, S_OK},           {VT_BOOL, S_OK, S_OK},
      {VT_UI4, E_FAIL, S_OK},  {VT_BSTR, E_FAIL, E_FAIL},     {VT_VARIANT, E_FAIL, E_FAIL},
  };
  for (UINT dims : {2u, 3u}) {
    for (const Case& c : cases) {
      std::string what = std::to_string(dims) + " dimensions of type " + std::to_string(c.vt);
      Owned in;
      in.v.vt = VT_ARRAY | c.vt;
      in.v.parray = Grid(c.vt, dims);
      Owned out;
      EXPECT_EQ(norvax::EngineValueToVariant(&out.v, &in.v, true), c.to_automation) << what;
      if (c.to_automation == S_OK) {
        EXPECT_EQ(out.v.vt, VT_ARRAY | c.vt) << what;
        ExpectSameGrid(in.v.parray, out.v.parray, dims, what);
      }
      VariantClear(&out.v);
      EXPECT_EQ(norvax::VariantToEngineValue(&out.v, &in.v, VT_EMPTY), c.to_engine) << what;
      if (c.to_engine == S_OK) {
        EXPECT_EQ(out.v.vt, VT_ARRAY | c.vt) << what;
        ExpectSameGrid(in.v.parray, out.v.parray, dims, what);
      }
      VariantClear(&out.v);
      // The same array passed by reference.
      VARIANT by_ref = Empty();
      by_ref.vt = VT_BYREF | VT_ARRAY | c.vt;
      // Points at the array that in still owns, so by_ref must not be cleared.
      by_ref.pparray = &in.v.parray;
      EXPECT_EQ(norvax::VariantToEngineValue(&out.v, &by_ref, VT_EMPTY), c.to_engine) << what << " by reference";
      if (c.to_engine == S_OK) ExpectSameGrid(in.v.parray, out.v.parray, dims, what + " by reference");
      VariantClear(&out.v);
      // No argument conversion takes an array.
      int32_t l = 5;
      double d = 5;
      BSTR s = nullptr;
      // Passing true for optional makes no difference: an array is not a missing argument, and the
      // value stays 5.
      EXPECT_FALSE(norvax::VariantToLong(in.v, &l, true)) << what;
      EXPECT_FALSE(norvax::VariantToDouble(in.v, &d, true)) << what;
      EXPECT_FALSE(norvax::VariantToBstr(in.v, &s)) << what;
      EXPECT_EQ(l, 5);
    }
  }
}

}  // namespace

namespace {

// Arrays whose last index is the largest LONG are walked to their end and
// no further, in every element conversion.
TEST(EngineValues, ArraysEndingAtTheLargestIndex) {
  struct Case {
    VARTYPE vt;
    bool to_engine;  // else engine to automation
  } cases[] = {{VT_BSTR, true}, {VT_VARIANT, true}, {VT_BSTR, false}, {VT_UI4, false}};
  for (const Case& c : cases) {
    Owned in;
    in.v.vt = VT_ARRAY | c.vt;
    // The two elements sit at INT32_MAX - 1 and INT32_MAX, the last index a LONG can hold.
    in.v.parray = SafeArrayCreateVector(c.vt, INT32_MAX - 1, 2);
    // Has no end condition because i <= INT32_MAX is always true and a further ++i would overflow.
    // The break after the last element ends it, and the conversions need the same care.
    for (LONG i = INT32_MAX - 1;; ++i) {
      VARIANT e = I4(3);
      if (c.vt == VT_BSTR) {
        BSTR s = c.to_engine ? SysAllocString(u"x") : EngineString("x", 1);
        SafeArrayPutElement(in.v.parray, &i, s);
        SysFreeString(s);
      } else {
        // SafeArrayPutElement takes a BSTR as the pointer itself but other elements by address:
        // the whole VARIANT for VT_VARIANT, only its number for VT_UI4.
        SafeArrayPutElement(in.v.parray, &i, c.vt == VT_VARIANT ? static_cast<void*>(&e) : &e.lVal);
      }
      if (i == INT32_MAX) break;
    }
    Owned out;
    // Normalising is on, so VT_UI4 is converted element by element instead of being copied as a
    // block.
    HRESULT hr = c.to_engine ? norvax::VariantToEngineValue(&out.v, &in.v, VT_EMPTY)
                             : norvax::EngineValueToVariant(&out.v, &in.v, true);
    ASSERT_EQ(hr, S_OK) << c.vt;
    LONG lb = 0, ub = 0;
    SafeArrayGetLBound(out.v.parray, 1, &lb);
    SafeArrayGetUBound(out.v.parray, 1, &ub);
    // The result keeps the source's bounds and is not moved to start at 0.
    EXPECT_EQ(lb, INT32_MAX - 1);
    EXPECT_EQ(ub, INT32_MAX);
  }
}

}  // namespace
