// AddFilterDescriptor: the narrow text in a BSTR of the same wide length,
// texts of 255 characters kept whole, longer ones cut, missing ones empty;
// the FilterInit made of a list of descriptor ids.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "filters/descriptor.h"
#include "ole/bstr.h"
#include "ole/safearray.h"

namespace {

// The address of a function in this test binary leads to the module it was loaded from, which is
// the one whose string resources the tests read.
HMODULE Self() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Self)); }

TEST(AddFilterDescriptorTest, TextsLengthsAndMissingStrings) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 4);
  ASSERT_NE(array, nullptr);
  // Element i is loaded from string id i + 1, so element 3 asks for id 4, which has no text and
  // must give an empty string.
  for (LONG i = 0; i < 4; ++i) qv::filters::AddFilterDescriptor(Self(), array, i, static_cast<UINT>(i + 1));
  struct Case {
    LONG index;
    size_t length;
    char first;
  } cases[] = {{0, 38, 'N'}, {1, 255, 'a'}, {2, 255, 'A'}, {3, 0, 0}};
  for (const Case& c : cases) {
    LONG i = c.index;
    BSTR b = nullptr;
    // The array hands out a copy of its string, which the test has to free in every round.
    ASSERT_EQ(SafeArrayGetElement(array, &i, &b), S_OK);
    ASSERT_NE(b, nullptr) << i;
    const std::string text = qv::ole::AnsiFromBstr(b);
    // Narrow and wide length are compared separately, so a terminating zero counted into the BSTR
    // would show.
    EXPECT_EQ(text.size(), c.length) << i;
    EXPECT_EQ(SysStringLen(b), c.length) << i;
    if (c.length) {
      EXPECT_EQ(text[0], c.first) << i;
    }
    SysFreeString(b);
  }
  LONG i = 0;
  BSTR b = nullptr;
  SafeArrayGetElement(array, &i, &b);
  EXPECT_EQ(qv::ole::AnsiFromBstr(b), "NORVAX.TST.4,Test Format,0,100,TST,TST");
  SysFreeString(b);
  SafeArrayDestroy(array);
}

TEST(DescriptorsFilterInitTest, OneElementPerIdInOrderAndRefusals) {
  // The missing id comes first on purpose: it must still take up element 0, so that id 1 lands in
  // element 1.
  const UINT ids[] = {4, 1};
  SAFEARRAY* array = nullptr;
  ASSERT_EQ(qv::filters::DescriptorsFilterInit(&array, Self(), ids, 2), 2);
  ASSERT_NE(array, nullptr);
  for (LONG i = 0; i < 2; ++i) {
    BSTR b = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array, &i, &b), S_OK);
    EXPECT_EQ(qv::ole::AnsiFromBstr(b), i == 0 ? "" : "NORVAX.TST.4,Test Format,0,100,TST,TST");
    SysFreeString(b);
  }
  // Index 2 has to be refused, which shows that the array has exactly two elements.
  LONG past = 2;
  BSTR none = nullptr;
  EXPECT_NE(SafeArrayGetElement(array, &past, &none), S_OK);
  SafeArrayDestroy(array);
  EXPECT_EQ(qv::filters::SingleDescriptorFilterInit(&array, Self(), 1), 1);
  SafeArrayDestroy(array);
  EXPECT_EQ(qv::filters::DescriptorsFilterInit(nullptr, Self(), ids, 2), 0);
  // The pointer is only a non-null marker and is never followed. An empty id list must overwrite
  // it with null and return 0.
  array = reinterpret_cast<SAFEARRAY*>(&past);
  EXPECT_EQ(qv::filters::DescriptorsFilterInit(&array, Self(), ids, 0), 0);
  EXPECT_EQ(array, nullptr);
}

}  // namespace
