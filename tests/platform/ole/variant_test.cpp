// VARIANT life cycle, copies, references and objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ole/ole.h"

namespace {

// An object whose value property answers a fixed variant.
class ValueObject : public IDispatch {
 public:
  // Takes over the variant together with what it owns: the destructor clears it, so the caller
  // must not.
  explicit ValueObject(VARIANT value) : value_(value) {}
  ~ValueObject() { VariantClear(&value_); }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      // The pointer handed out carries a reference of its own, which the receiver has to release.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  // Never deletes the object. The tests keep it on the stack and read refs to see whether
  // references balance.
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    // Counted before the checks, so refused calls show up in the count too.
    ++invokes;
    // Accepts nothing but a plain read of the default property without arguments. The flags must
    // be exactly DISPATCH_PROPERTYGET; a combination with another flag is refused.
    if (id != DISPID_VALUE || flags != DISPATCH_PROPERTYGET || !params || params->cArgs != 0)
      return DISP_E_MEMBERNOTFOUND;
    // The caller gets a copy to clear, and value_ stays for the next call. VariantCopy clears the
    // old content of result first, so that must be a valid variant.
    return VariantCopy(result, &value_);
  }

  // Starts at 1 for the test's own reference, so a test that ends with 1 has released all that it
  // took.
  ULONG refs = 1;
  int invokes = 0;

 private:
  VARIANT value_;
};

// An IUnknown that is not a dispatch object.
class PlainObject : public IUnknown {
 public:
  // Refuses IID_IDispatch, which is what makes a conversion from VT_UNKNOWN to VT_DISPATCH fail
  // for this object.
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

// The caller owns the string until it clears the variant or passes it on to a ValueObject.
VARIANT Text(const char16_t* s) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(s);
  return v;
}

TEST(VariantTest, LayoutHoldsAPointer) {
  static_assert(sizeof(VARIANT) == 16);
  static_assert(offsetof(VARIANT, pdispVal) == 8 && offsetof(VARIANT, dblVal) == 8);
  // Two pointers and two 32-bit counts make 24 bytes only if a pointer has 8, so a 32-bit build
  // stops here at compile time.
  static_assert(sizeof(DISPPARAMS) == 24);
  VARIANT v;
  v.vt = VT_I4;
  // VariantInit sets the type without looking at the old one. It frees nothing, so it is not for a
  // variant that owns something.
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(VariantTest, ClearFreesWhatTheVariantOwns) {
  VARIANT v = Text(u"abc");
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  ValueObject object(VARIANT{});
  v.vt = VT_DISPATCH;
  v.pdispVal = &object;
  // This is the variant's own reference, the one that VariantClear gives back. Without it the
  // count would fall to 0 instead of 1.
  object.AddRef();
  EXPECT_EQ(object.refs, 2u);
  VariantClear(&v);
  EXPECT_EQ(object.refs, 1u);
  // A reference owns nothing.
  BSTR b = SysAllocString(u"kept");
  v.vt = VT_BSTR | VT_BYREF;
  // The variant points at the local b, which stays the owner of the string and is freed by the
  // test itself.
  v.pbstrVal = &b;
  VariantClear(&v);
  EXPECT_EQ(std::u16string(b), u"kept");
  SysFreeString(b);
  // Arrays are destroyed, not while locked.
  v.vt = VT_ARRAY | VT_I4;
  v.parray = SafeArrayCreateVector(VT_I4, 0, 3);
  SafeArrayLock(v.parray);
  // The refused clear must leave type and array in place, or the second call after the unlock
  // would have nothing to free.
  EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
  SafeArrayUnlock(v.parray);
  EXPECT_EQ(VariantClear(&v), S_OK);
  // Unknown types are refused.
  v.vt = 15;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  // VT_VARIANT is valid only together with VT_BYREF or VT_ARRAY; a variant cannot hold another one
  // by value.
  v.vt = VT_VARIANT;
  EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(VariantTest, CopyDuplicatesStringsArraysAndReferences) {
  VARIANT src;
  src.vt = VT_BSTR;
  // An odd byte length shows that the copy goes by bytes. Counted in 16-bit units, the string
  // would have length 1 and lose its third byte.
  src.bstrVal = qv::ole::AnsiBstr("odd");  // 3 bytes
  VARIANT dest = Text(u"old");
  ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
  EXPECT_NE(dest.bstrVal, src.bstrVal);
  EXPECT_EQ(SysStringByteLen(dest.bstrVal), 3u);
  EXPECT_EQ(qv::ole::AnsiFromBstr(dest.bstrVal), "odd");
  // Copying a variant onto itself must not free the string before it is read.
  EXPECT_EQ(VariantCopy(&dest, &dest), S_OK);
  VariantClear(&src);

  ValueObject object(VARIANT{});
  src.vt = VT_DISPATCH;
  // src borrows the object without a reference, so it is overwritten further down and not cleared.
  // The count of 2 after the copy is the test's reference and that of dest.
  src.pdispVal = &object;
  ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
  EXPECT_EQ(object.refs, 2u);
  VariantClear(&dest);
  EXPECT_EQ(object.refs, 1u);

  src.vt = VT_ARRAY | VT_BSTR;
  src.parray = SafeArrayCreateVector(VT_BSTR, 1, 2);
  // The vector starts at 1 and has two elements, so index 2 is the last one. Element 1 stays a
  // null string.
  LONG i = 2;
  BSTR two = SysAllocString(u"two");
  SafeArrayPutElement(src.parray, &i, two);
  // SafeArrayPutElement stored a copy, so the original is freed at once. SafeArrayGetElement below
  // likewise returns a copy that the test must free.
  SysFreeString(two);
  ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
  // Source and copy must be separate arrays, because both are cleared below.
  EXPECT_NE(dest.parray, src.parray);
  BSTR got = nullptr;
  ASSERT_EQ(SafeArrayGetElement(dest.parray, &i, &got), S_OK);
  EXPECT_EQ(std::u16string(got), u"two");
  SysFreeString(got);
  VariantClear(&src);
  VariantClear(&dest);

  // A reference is copied as the reference; VariantCopyInd copies the value.
  LONG n = 42;
  src.vt = VT_I4 | VT_BYREF;
  src.plVal = &n;
  ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
  EXPECT_EQ(dest.vt, VT_I4 | VT_BYREF);
  EXPECT_EQ(dest.plVal, &n);
  ASSERT_EQ(VariantCopyInd(&dest, &src), S_OK);
  EXPECT_EQ(dest.vt, VT_I4);
  EXPECT_EQ(dest.lVal, 42);
  // In place, the reference in src is replaced by the value it points at, and n itself is not
  // touched.
  ASSERT_EQ(VariantCopyInd(&src, &src), S_OK);
  EXPECT_EQ(src.vt, VT_I4);

  VARIANT bad;
  bad.vt = 0x7F;
  EXPECT_EQ(VariantCopy(&dest, &bad), DISP_E_BADVARTYPE);
  // The bad source is refused before dest is cleared, so dest keeps the value from the earlier
  // copy.
  EXPECT_EQ(dest.vt, VT_I4);
}

TEST(VariantTest, ChangeTypeOfAStringInPlaceFreesTheOldString) {
  VARIANT v = Text(u" 12.5 ");
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_R8), S_OK);
  EXPECT_EQ(v.dblVal, 12.5);
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(std::u16string(v.bstrVal), u"12.5");
  // 12.5 is a tie and goes to the even 12.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I2), S_OK);
  EXPECT_EQ(v.iVal, 12);
  VariantClear(&v);
}

TEST(VariantTest, ChangeTypeClearsTheOldDestination) {
  VARIANT dest = Text(u"to be freed");
  VARIANT src;
  src.vt = VT_UI1;
  src.bVal = 200;
  ASSERT_EQ(VariantChangeType(&dest, &src, 0, VT_I4), S_OK);
  EXPECT_EQ(dest.vt, VT_I4);
  EXPECT_EQ(dest.lVal, 200);
  EXPECT_EQ(VariantChangeType(nullptr, &src, 0, VT_I4), E_INVALIDARG);
  EXPECT_EQ(VariantChangeType(&dest, nullptr, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantTest, ReferenceToAReferencedVariant) {
  VARIANT inner = Text(u"77");
  VARIANT ref;
  ref.vt = VT_VARIANT | VT_BYREF;
  ref.pvarVal = &inner;
  VARIANT dest;
  VariantInit(&dest);
  ASSERT_EQ(VariantChangeType(&dest, &ref, 0, VT_UI2), S_OK);
  EXPECT_EQ(dest.uiVal, 77);
  // Converting the reference in place replaces the reference, not the value
  // it refers to.
  ASSERT_EQ(VariantChangeType(&ref, &ref, 0, VT_I4), S_OK);
  EXPECT_EQ(ref.vt, VT_I4);
  EXPECT_EQ(inner.vt, VT_BSTR);
  VariantClear(&inner);
  // A null reference is refused.
  ref.vt = VT_I4 | VT_BYREF;
  ref.plVal = nullptr;
  EXPECT_EQ(VariantChangeType(&dest, &ref, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantTest, ObjectsConvertThroughTheirValueProperty) {
  ValueObject object(Text(u"2.5"));
  VARIANT v;
  v.vt = VT_DISPATCH;
  v.pdispVal = &object;
  VARIANT dest;
  VariantInit(&dest);
  ASSERT_EQ(VariantChangeType(&dest, &v, 0, VT_I4), S_OK);
  // Two steps are at work: Invoke returns the text "2.5", which then converts like any string,
  // with the tie going to the even 2.
  EXPECT_EQ(dest.lVal, 2);
  ASSERT_EQ(VariantChangeType(&dest, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(std::u16string(dest.bstrVal), u"2.5");
  VariantClear(&dest);
  EXPECT_EQ(VariantChangeType(&dest, &v, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
  // The two successful conversions made one call each. With VARIANT_NOVALUEPROP the object was not
  // asked, so the count stays at 2.
  EXPECT_EQ(object.invokes, 2);
  EXPECT_EQ(object.refs, 1u);
  // Dispatch and unknown convert into each other.
  ASSERT_EQ(VariantChangeType(&dest, &v, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(dest.punkVal, static_cast<IUnknown*>(&object));
  EXPECT_EQ(object.refs, 2u);
  // In place, the new interface pointer must be obtained before the old one is released. The clear
  // below then brings the count back to 1, so no reference was lost or left over.
  ASSERT_EQ(VariantChangeType(&dest, &dest, 0, VT_DISPATCH), S_OK);
  EXPECT_EQ(dest.pdispVal, &object);
  VariantClear(&dest);
  EXPECT_EQ(object.refs, 1u);
  PlainObject plain;
  v.vt = VT_UNKNOWN;
  v.punkVal = &plain;
  EXPECT_EQ(VariantChangeType(&dest, &v, 0, VT_DISPATCH), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&dest, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);
  // Neither failure may leave a reference behind. v itself only borrows plain and is overwritten
  // next.
  EXPECT_EQ(plain.refs, 1u);
  v.vt = VT_DISPATCH;
  v.pdispVal = nullptr;
  EXPECT_EQ(VariantChangeType(&dest, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(VariantTest, ArraysConvertOnlyToTheirOwnType) {
  VARIANT v;
  v.vt = VT_ARRAY | VT_I4;
  v.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  VARIANT dest;
  VariantInit(&dest);
  // Conversion to the same array type makes a full copy, so both variants own an array and both
  // are cleared at the end.
  ASSERT_EQ(VariantChangeType(&dest, &v, 0, VT_ARRAY | VT_I4), S_OK);
  EXPECT_NE(dest.parray, v.parray);
  // Elements are not converted one by one, even where each value would fit.
  EXPECT_EQ(VariantChangeType(&dest, &v, 0, VT_ARRAY | VT_I2), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&dest, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&dest, &v, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
  VariantClear(&dest);
  VariantClear(&v);
}

}  // namespace
