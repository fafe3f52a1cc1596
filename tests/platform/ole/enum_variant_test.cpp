// The VARIANT enumerator: batches with S_FALSE at the end, Skip and Reset,
// clones at the same position, and copies that outlive the caller's list.
#include <gtest/gtest.h>

#include "ole/bstr.h"
#include "ole/enum_variant.h"
#include "ole/unknown.h"
#include "ole/variant.h"

namespace {

// Walks a VARIANT enumerator through its positions and checks what it reports when fewer items are
// left than asked for. Long builds plain items that own no memory, so the first test can reuse its
// output array without clearing it; the second uses a string to show who owns what.
VARIANT Long(LONG v) {
  VARIANT x;
  VariantInit(&x);
  x.vt = VT_I4;
  x.lVal = v;
  return x;
}

TEST(EnumVariant, NextSkipResetAndClone) {
  VARIANT items[3] = {Long(1), Long(2), Long(3)};
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(qv::ole::CreateEnumVariant(items, 3, &e), S_OK);
  VARIANT out[4];
  ULONG fetched = 9;
  ASSERT_EQ(e->Next(2, out, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(out[1].lVal, 2);
  IEnumVARIANT* copy = nullptr;
  ASSERT_EQ(e->Clone(&copy), S_OK);
  EXPECT_EQ(e->Next(4, out, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(out[0].lVal, 3);
  EXPECT_EQ(e->Next(1, out, nullptr), S_FALSE);
  // Only a request for a single item may leave out the count, since S_OK or S_FALSE then tells
  // everything.
  EXPECT_EQ(e->Next(2, out, nullptr), E_POINTER);
  // The clone kept its own position.
  ASSERT_EQ(copy->Next(1, out, nullptr), S_OK);
  EXPECT_EQ(out[0].lVal, 3);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(2), S_OK);
  // One item was left, so the skip falls short but still moves to the end; the next read gets
  // nothing.
  EXPECT_EQ(e->Skip(2), S_FALSE);
  EXPECT_EQ(e->Next(1, out, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  void* unk = nullptr;
  EXPECT_EQ(e->QueryInterface(IID_IUnknown, &unk), S_OK);
  EXPECT_EQ(e->QueryInterface(IID_IDispatch, &unk), E_NOINTERFACE);
  EXPECT_EQ(unk, nullptr);
  // The successful QueryInterface added a reference, and the failed one then set unk to null, so
  // both are released through e.
  EXPECT_EQ(e->Release(), 1u);
  EXPECT_EQ(e->Release(), 0u);
  EXPECT_EQ(copy->Release(), 0u);
}

TEST(EnumVariant, ItemsAreCopies) {
  VARIANT s;
  VariantInit(&s);
  s.vt = VT_BSTR;
  s.bstrVal = qv::ole::AnsiBstr("text");
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(qv::ole::CreateEnumVariant(&s, 1, &e), S_OK);
  // Frees the caller's string before the first read.
  VariantClear(&s);
  VARIANT out;
  ASSERT_EQ(e->Next(1, &out, nullptr), S_OK);
  EXPECT_EQ(qv::ole::AnsiFromBstr(out.bstrVal), "text");
  VariantClear(&out);
  e->Release();
  EXPECT_EQ(qv::ole::CreateEnumVariant(nullptr, 2, &e), E_POINTER);
}

}  // namespace
