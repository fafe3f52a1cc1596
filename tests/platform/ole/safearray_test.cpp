// SAFEARRAY: bounds, dimensions, element copies, locking, freeing.
// The suite runs under AddressSanitizer, which shows that destroying an array
// frees every string and variant exactly once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ole/ole.h"

namespace {

// Drives the SAFEARRAY calls from creation to destruction and checks results, storage and
// ownership. A test creates its own arrays, moves values through put and get or through the raw
// pointer from AccessData, and destroys them, so no state passes between tests. Indexes go in as a
// pointer to LONG, one per dimension, and count from the lower bound. Put and get copy strings and
// variants and add references to interfaces, so a test frees its originals and what it gets back.
class CountedObject : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  // Nothing is deleted at zero, because the object lives on the test's stack and its count is read
  // after the array has let go of it.
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(SafeArrayTest, ElementTypesSizesAndFeatures) {
  struct Case {
    VARTYPE vt;
    UINT size;
    USHORT feature;
  } cases[] = {
      {VT_UI1, 1, 0},        {VT_I1, 1, 0},           {VT_I2, 2, 0},
      {VT_UI2, 2, 0},        {VT_BOOL, 2, 0},         {VT_I4, 4, 0},
      {VT_UI4, 4, 0},        {VT_R4, 4, 0},           {VT_ERROR, 4, 0},
      {VT_R8, 8, 0},         {VT_I8, 8, 0},           {VT_CY, 8, 0},
      {VT_BSTR, 8, FADF_BSTR}, {VT_VARIANT, 16, FADF_VARIANT}, {VT_UNKNOWN, 8, FADF_UNKNOWN},
      {VT_DISPATCH, 8, FADF_DISPATCH},
  };
  for (const auto& c : cases) {
    SAFEARRAY* psa = SafeArrayCreateVector(c.vt, 0, 3);
    ASSERT_NE(psa, nullptr) << c.vt;
    EXPECT_EQ(SafeArrayGetElemsize(psa), c.size) << c.vt;
    EXPECT_EQ(SafeArrayGetDim(psa), 1u);
    EXPECT_EQ(psa->fFeatures, FADF_HAVEVARTYPE | c.feature) << c.vt;
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
    EXPECT_EQ(vt, c.vt);
    // Elements start zeroed.
    void* data;
    ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
    // Zero bytes mean a null string or interface, and VT_EMPTY for a variant, so an element that
    // was not set yet can still be freed or replaced.
    for (UINT i = 0; i < 3 * c.size; ++i) EXPECT_EQ(static_cast<char*>(data)[i], 0);
    SafeArrayUnaccessData(psa);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
  }
  const VARTYPE refused[] = {VT_EMPTY, VT_NULL, VT_RECORD, VT_LPSTR, VT_I4 | VT_BYREF};
  for (VARTYPE vt : refused) EXPECT_EQ(SafeArrayCreateVector(vt, 0, 1), nullptr) << vt;
}

// The upper bound is lower bound + count - 1, so -3 with 4 elements ends at 0, and an empty array
// at 0 ends at -1. Refused are bounds that leave the 32-bit range, as INT32_MAX with 2 elements or
// INT32_MIN with none, and 0x40000000 elements of 4 bytes, which need 2^32 bytes.
TEST(SafeArrayTest, Bounds) {
  struct Case {
    LONG lbound;
    ULONG count;
    bool made;
    LONG ubound;
  } cases[] = {
      {0, 5, true, 4},         {1, 1, true, 1},          {-3, 4, true, 0},
      {0, 0, true, -1},        {INT32_MAX, 1, true, INT32_MAX}, {INT32_MAX, 2, false, 0},
      {INT32_MIN, 1, true, INT32_MIN}, {INT32_MIN, 0, false, 0}, {0, 0x40000000, false, 0},
  };
  for (const auto& c : cases) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, c.lbound, c.count);
    EXPECT_EQ(psa != nullptr, c.made) << c.lbound << "+" << c.count;
    if (!psa) continue;
    // No row expects 7, so a call that returns S_OK without writing its result is caught.
    LONG lb = 7, ub = 7;
    EXPECT_EQ(SafeArrayGetLBound(psa, 1, &lb), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(psa, 1, &ub), S_OK);
    EXPECT_EQ(lb, c.lbound);
    EXPECT_EQ(ub, c.ubound);
    EXPECT_EQ(SafeArrayGetLBound(psa, 0, &lb), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(psa, 2, &ub), DISP_E_BADINDEX);
    SafeArrayDestroy(psa);
  }
  // The dimension count decides how many bounds are read: 0 is refused, and 1 takes {2, 0} alone,
  // two elements from index 0.
  SAFEARRAYBOUND two[2] = {{2, 0}, {3, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, two), nullptr);
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 1, two);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(psa->rgsabound[0].cElements, 2u);
  SafeArrayDestroy(psa);
  LONG v;
  EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &v), E_INVALIDARG);
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
}

TEST(SafeArrayTest, ScalarElementsAndIndexChecks) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_I2, 10, 3);
  for (LONG i = 10; i <= 12; ++i) {
    SHORT value = static_cast<SHORT>(i * 100);
    EXPECT_EQ(SafeArrayPutElement(psa, &i, &value), S_OK);
  }
  // 9 and 13 lie just outside the range. The extremes catch a check that wraps: INT32_MIN - 10
  // does not fit in 32 bits.
  for (LONG bad : {9, 13, INT32_MIN, INT32_MAX}) {
    SHORT value = 1;
    EXPECT_EQ(SafeArrayPutElement(psa, &bad, &value), DISP_E_BADINDEX) << bad;
    EXPECT_EQ(SafeArrayGetElement(psa, &bad, &value), DISP_E_BADINDEX) << bad;
  }
  LONG i = 11;
  SHORT got = 0;
  EXPECT_EQ(SafeArrayGetElement(psa, &i, &got), S_OK);
  EXPECT_EQ(got, 1100);
  SHORT* data;
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(data[0], 1000);
  EXPECT_EQ(data[2], 1200);
  void* p;
  EXPECT_EQ(SafeArrayPtrOfIndex(psa, &i, &p), S_OK);
  EXPECT_EQ(p, data + 1);
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  // One AccessData allows one UnaccessData; the second finds no lock left to release.
  EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayPutElement(psa, &i, nullptr), E_INVALIDARG);
  SafeArrayDestroy(psa);
}

// Put takes the BSTR itself, get the address of a BSTR. The test frees text, other and out, and
// SafeArrayDestroy frees what is still stored.
TEST(SafeArrayTest, StringsAreCopiedInAndOut) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 2);
  BSTR text = qv::ole::AnsiBstr("abc");  // 3-byte form
  LONG i = 0;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, text), S_OK);
  BSTR* data;
  SafeArrayAccessData(psa, reinterpret_cast<void**>(&data));
  EXPECT_NE(data[0], text);  // stored as a copy
  // Three bytes are one and a half char16_t, so a copy made by whole characters would lose the
  // last byte.
  EXPECT_EQ(SysStringByteLen(data[0]), 3u);
  SafeArrayUnaccessData(psa);
  SysFreeString(text);
  // Replacing an element frees the old string; null is stored as null.
  BSTR other = SysAllocString(u"other");
  ASSERT_EQ(SafeArrayPutElement(psa, &i, other), S_OK);
  SysFreeString(other);
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, nullptr), S_OK);
  // A non-null start shows that get really writes the null. As 1 is no valid string, a get that
  // tried to free the old content would break.
  BSTR out = reinterpret_cast<BSTR>(1);
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(out, nullptr);
  i = 0;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(std::u16string(out), u"other");
  SysFreeString(out);  // the caller owns the copy
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArrayTest, VariantsAreCopiedInAndOut) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 1, 3);
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"in a variant");
  LONG i = 1;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, &v), S_OK);
  VariantClear(&v);
  v.vt = VT_R8;
  v.dblVal = 2.5;
  i = 2;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, &v), S_OK);
  // Replace the string element by a number: the string is freed.
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, &v), S_OK);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"last");
  i = 3;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, &v), S_OK);
  VariantClear(&v);
  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(out.bstrVal), u"last");
  VariantClear(&out);
  i = 1;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(out.vt, VT_R8);
  EXPECT_EQ(out.dblVal, 2.5);
  // An array inside a variant element is freed with it.
  v.vt = VT_ARRAY | VT_BSTR;
  // Copies nest here: s is copied into the small array, then that array is copied into element 1
  // of psa, replacing 2.5. Clearing v frees the source array, and destroying psa must free the
  // second one.
  v.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
  BSTR s = SysAllocString(u"nested");
  LONG z = 0;
  SafeArrayPutElement(v.parray, &z, s);
  SysFreeString(s);
  ASSERT_EQ(SafeArrayPutElement(psa, &i, &v), S_OK);
  VariantClear(&v);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

// The count is 1 at the start, 3 after two puts, 4 after the get, 3 once out is released, 2 when
// null replaces element 1, and 1 after the destroy.
TEST(SafeArrayTest, InterfacesAreReferenced) {
  CountedObject object;
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
  LONG i = 0;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, static_cast<IUnknown*>(&object)), S_OK);
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(psa, &i, static_cast<IUnknown*>(&object)), S_OK);
  EXPECT_EQ(object.refs, 3u);
  IUnknown* out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(out, &object);
  EXPECT_EQ(object.refs, 4u);
  out->Release();
  ASSERT_EQ(SafeArrayPutElement(psa, &i, nullptr), S_OK);
  EXPECT_EQ(object.refs, 2u);
  SafeArrayDestroy(psa);
  EXPECT_EQ(object.refs, 1u);
}

// Access and lock share the counter cLocks: access makes it 1, lock 2, unlock 1, unaccess 0, and
// one more unlock is refused. A refused destroy or redim leaves the array usable, which the later
// calls rely on.
TEST(SafeArrayTest, LockedArraysAreNotDestroyedOrResized) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 1);
  void* data;
  ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
  EXPECT_EQ(psa->cLocks, 1u);
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  SAFEARRAYBOUND b{4, 0};
  EXPECT_EQ(SafeArrayRedim(psa, &b), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayLock(psa), S_OK);
  EXPECT_EQ(SafeArrayUnlock(psa), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
  EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

// Redim keeps elements by position and not by index. Cutting to one element with lower bound 5
// leaves "zero" at index 5, and the redim to {4, 0} brings it back to index 0.
TEST(SafeArrayTest, RedimKeepsElementsAndFreesTheCutOnes) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 3);
  const char16_t* words[] = {u"zero", u"one", u"two"};
  for (LONG i = 0; i < 3; ++i) {
    BSTR w = SysAllocString(words[i]);
    SafeArrayPutElement(psa, &i, w);
    SysFreeString(w);
  }
  SAFEARRAYBOUND b{1, 5};
  ASSERT_EQ(SafeArrayRedim(psa, &b), S_OK);  // "one" and "two" are freed
  LONG lb, ub;
  SafeArrayGetLBound(psa, 1, &lb);
  SafeArrayGetUBound(psa, 1, &ub);
  EXPECT_EQ(lb, 5);
  EXPECT_EQ(ub, 5);
  b = {4, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &b), S_OK);
  BSTR out;
  LONG i = 0;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(std::u16string(out), u"zero");
  SysFreeString(out);
  i = 3;
  ASSERT_EQ(SafeArrayGetElement(psa, &i, &out), S_OK);
  EXPECT_EQ(out, nullptr);
  // An empty array gives up its storage but keeps its descriptor, so the redim to two elements
  // below can allocate again.
  b = {0, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &b), S_OK);
  EXPECT_EQ(psa->pvData, nullptr);
  b = {2, 0};
  ASSERT_EQ(SafeArrayRedim(psa, &b), S_OK);
  EXPECT_EQ(SafeArrayRedim(nullptr, &b), E_INVALIDARG);
  SafeArrayDestroy(psa);
}

// Two elements from -1 cover the indexes -1 and 0, so the string sits in the second slot. The
// source is destroyed before the copy is read, so a shared string would show as a use after free.
TEST(SafeArrayTest, CopyIsDeep) {
  SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, -1, 2);
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"deep");
  LONG i = 0;
  SafeArrayPutElement(psa, &i, &v);
  VariantClear(&v);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
  SafeArrayDestroy(psa);
  LONG lb;
  SafeArrayGetLBound(copy, 1, &lb);
  EXPECT_EQ(lb, -1);
  VARIANT out;
  ASSERT_EQ(SafeArrayGetElement(copy, &i, &out), S_OK);
  EXPECT_EQ(std::u16string(out.bstrVal), u"deep");
  VariantClear(&out);
  SafeArrayDestroy(copy);
  // copy still holds the address of the array just destroyed, so the null check shows that copying
  // null writes its result.
  ASSERT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
  EXPECT_EQ(copy, nullptr);
}

// Arrays of several dimensions: bounds by dimension, the cell each index
// set reaches (the first dimension varies fastest), copies, redim of the
// last dimension and the limits of a descriptor.
TEST(SafeArrayTest, SeveralDimensions) {
  SAFEARRAYBOUND bounds[3] = {{2, 1}, {3, -1}, {4, 10}};
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 3, bounds);
  ASSERT_NE(psa, nullptr);
  EXPECT_EQ(SafeArrayGetDim(psa), 3u);
  // The descriptor keeps the bounds last dimension first.
  EXPECT_EQ(psa->rgsabound[0].lLbound, 10);
  EXPECT_EQ(psa->rgsabound[2].lLbound, 1);
  struct Bound {
    UINT dim;
    LONG lb, ub;
  } want[] = {{1, 1, 2}, {2, -1, 1}, {3, 10, 13}};
  for (const Bound& b : want) {
    LONG lb = 0, ub = 0;
    EXPECT_EQ(SafeArrayGetLBound(psa, b.dim, &lb), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(psa, b.dim, &ub), S_OK);
    EXPECT_EQ(lb, b.lb) << b.dim;
    EXPECT_EQ(ub, b.ub) << b.dim;
  }
  LONG lb;
  EXPECT_EQ(SafeArrayGetLBound(psa, 4, &lb), DISP_E_BADINDEX);
  // Every cell once: value 100a + 10b + c at (a, b, c).
  for (LONG c = 10; c <= 13; ++c)
    for (LONG b = -1; b <= 1; ++b)
      for (LONG a = 1; a <= 2; ++a) {
        LONG at[3] = {a, b, c};
        int32_t value = 100 * a + 10 * b + c;
        ASSERT_EQ(SafeArrayPutElement(psa, at, &value), S_OK);
      }
  int32_t* data = nullptr;
  // The slot is (a - 1) + 2 * (b + 1) + 6 * (c - 10), as a step in b passes 2 cells and a step in
  // c passes 2 * 3. (2, 1, 13) gives 1 + 4 + 18 = 23, the last cell.
  ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(data[0], 100 - 10 + 10);       // (1, -1, 10)
  EXPECT_EQ(data[1], 200 - 10 + 10);       // (2, -1, 10): the first dimension fastest
  EXPECT_EQ(data[2], 100 + 0 + 10);        // (1, 0, 10)
  EXPECT_EQ(data[6], 100 - 10 + 11);       // (1, -1, 11)
  EXPECT_EQ(data[23], 200 + 10 + 13);      // (2, 1, 13)
  void* p = nullptr;
  LONG second[3] = {2, 0, 12};
  EXPECT_EQ(SafeArrayPtrOfIndex(psa, second, &p), S_OK);
  EXPECT_EQ(p, data + 1 + 2 + 12);
  SafeArrayUnaccessData(psa);
  // One index at a time leaves its range. Checking the final offset would not do: (3, 0, 10) works
  // out as slot 4, well inside the 24 cells.
  LONG outside[][3] = {{0, 0, 10}, {3, 0, 10}, {1, -2, 10}, {1, 2, 10}, {1, 0, 9}, {1, 0, 14}};
  for (auto& at : outside) {
    int32_t v = 0;
    EXPECT_EQ(SafeArrayGetElement(psa, at, &v), DISP_E_BADINDEX) << at[0] << "," << at[1] << "," << at[2];
  }
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
  EXPECT_EQ(SafeArrayGetDim(copy), 3u);
  int32_t got = 0;
  EXPECT_EQ(SafeArrayGetElement(copy, second, &got), S_OK);
  EXPECT_EQ(got, 200 + 0 + 12);
  // Redim changes the last dimension; the cells of the others stay.
  SAFEARRAYBOUND last{2, 10};
  // 12 of the 24 cells stay. They are the leading ones, because the last dimension varies slowest,
  // so their offsets do not change.
  ASSERT_EQ(SafeArrayRedim(copy, &last), S_OK);
  LONG ub = 0;
  SafeArrayGetUBound(copy, 3, &ub);
  EXPECT_EQ(ub, 11);
  LONG kept[3] = {2, 1, 11};
  EXPECT_EQ(SafeArrayGetElement(copy, kept, &got), S_OK);
  EXPECT_EQ(got, 200 + 10 + 11);
  EXPECT_EQ(SafeArrayGetElement(copy, second, &got), DISP_E_BADINDEX);
  SafeArrayDestroy(copy);
  SafeArrayDestroy(psa);

  // Strings in two dimensions are freed once each (AddressSanitizer).
  SAFEARRAYBOUND grid[2] = {{3, 0}, {2, 0}};
  SAFEARRAY* words = SafeArrayCreate(VT_BSTR, 2, grid);
  for (LONG r = 0; r < 2; ++r)
    for (LONG c = 0; c < 3; ++c) {
      LONG at[2] = {c, r};
      BSTR w = SysAllocString(u"cell");
      SafeArrayPutElement(words, at, w);
      SysFreeString(w);
    }
  SafeArrayDestroy(words);

  // Limits: no dimension, too many, a total count past 32 bits, an
  // upper bound past 32 bits in any dimension.
  std::vector<SAFEARRAYBOUND> many(kMaxDimensions + 1, SAFEARRAYBOUND{1, 0});
  EXPECT_NE(psa = SafeArrayCreate(VT_UI1, kMaxDimensions, many.data()), nullptr);
  SafeArrayDestroy(psa);
  EXPECT_EQ(SafeArrayCreate(VT_UI1, kMaxDimensions + 1, many.data()), nullptr);
  // 2^16 * 2^16 * 2 is 2^33, which a 32-bit product would wrap to 0 and take for an empty array.
  SAFEARRAYBOUND huge[3] = {{0x10000, 0}, {0x10000, 0}, {2, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 3, huge), nullptr);
  SAFEARRAYBOUND zero[3] = {{0x10000, 0}, {0, 0}, {0x10000, 0}};
  EXPECT_NE(psa = SafeArrayCreate(VT_UI1, 3, zero), nullptr);  // no element at all
  SafeArrayDestroy(psa);
  // Two elements are few, but the second of them would have the index INT32_MAX + 1.
  SAFEARRAYBOUND past[2] = {{1, 0}, {2, INT32_MAX}};
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, past), nullptr);
}

// Arrays held by VARIANT elements 100 000 deep are freed without
// recursion; a copy of them is refused past its nesting limit.
TEST(SafeArrayTest, DeeplyNestedArraysAreFreedAndCopiesRefused) {
  // Builds from the inside out: the first array holds a string, and each later one holds the array
  // made before it.
  auto nest = [](int levels) {
    SAFEARRAY* current = nullptr;
    for (int level = 0; level < levels; ++level) {
      SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 1);
      VARIANT* slot = nullptr;
      SafeArrayAccessData(a, reinterpret_cast<void**>(&slot));
      if (current) {
        // Writing the slot directly hands current over without a copy, while SafeArrayPutElement
        // would copy the whole nest at each level.
        slot->vt = VT_ARRAY | VT_VARIANT;
        slot->parray = current;
      } else {
        slot->vt = VT_BSTR;
        slot->bstrVal = SysAllocString(u"bottom");
      }
      SafeArrayUnaccessData(a);
      current = a;
    }
    return current;
  };
  SAFEARRAY* deep = nest(100000);
  SAFEARRAY* copy = nullptr;
  // Too much nesting is reported as E_OUTOFMEMORY, and no half-made copy may reach the caller.
  EXPECT_EQ(SafeArrayCopy(deep, &copy), E_OUTOFMEMORY);
  EXPECT_EQ(copy, nullptr);
  // v takes over deep, so one clear frees the whole nest and deep must not be destroyed again.
  VARIANT v;
  v.vt = VT_ARRAY | VT_VARIANT;
  v.parray = deep;
  EXPECT_EQ(VariantClear(&v), S_OK);  // through SafeArrayDestroy

  SAFEARRAY* shallow = nest(200);
  ASSERT_EQ(SafeArrayCopy(shallow, &copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(shallow), S_OK);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

}  // namespace
