// GUID text, the well-known interface ids and the task allocator.
#include <gtest/gtest.h>

#include <string>

#include "ole/ole.h"

namespace {

// Converts GUIDs to text and back, compares the results with fixed strings, and checks which
// inputs and buffer sizes are turned down. Text is the shared helper; its buffer of 39 holds the
// 38 characters of the braced form and the terminator.
std::u16string Text(REFGUID g) {
  OLECHAR buf[39];
  EXPECT_EQ(StringFromGUID2(g, buf, 39), 39);
  return buf;
}

TEST(GuidTest, WellKnownInterfaceIds) {
  EXPECT_EQ(Text(IID_IUnknown), u"{00000000-0000-0000-C000-000000000046}");
  EXPECT_EQ(Text(IID_IDispatch), u"{00020400-0000-0000-C000-000000000046}");
  EXPECT_EQ(Text(IID_NULL), u"{00000000-0000-0000-0000-000000000000}");
  EXPECT_TRUE(IsEqualIID(GUID_NULL, IID_NULL));
  EXPECT_FALSE(IsEqualIID(IID_IUnknown, IID_IDispatch));
}

TEST(GuidTest, TextRoundTrip) {
  const GUID g = {0x6A481100, 0xE531, 0x11CF, {0xA1, 0x15, 0x00, 0xA0, 0x24, 0x15, 0x8D, 0xAF}};
  EXPECT_EQ(Text(g), u"{6A481100-E531-11CF-A115-00A024158DAF}");
  CLSID back;
  ASSERT_EQ(CLSIDFromString(u"{6a481100-e531-11cf-a115-00a024158daf}", &back), S_OK);
  EXPECT_EQ(back, g);
  // Random ids bring many digit combinations through both directions, including leading zeros.
  for (int i = 0; i < 20; ++i) {
    GUID r;
    ASSERT_EQ(CoCreateGuid(&r), S_OK);
    CLSID c;
    ASSERT_EQ(CLSIDFromString(Text(r).c_str(), &c), S_OK);
    EXPECT_EQ(c, r);
  }
  LPOLESTR s = nullptr;
  ASSERT_EQ(StringFromCLSID(g, &s), S_OK);
  EXPECT_EQ(std::u16string(s), u"{6A481100-E531-11CF-A115-00A024158DAF}");
  // StringFromCLSID allocates the text with the task allocator, so the caller frees it there.
  CoTaskMemFree(s);
  OLECHAR small[38];
  // One short: the text would fit, but not its terminator.
  EXPECT_EQ(StringFromGUID2(g, small, 38), 0);
}

TEST(GuidTest, BadTextIsRefused) {
  const char16_t* bad[] = {
      u"",
      u"6A481100-E531-11CF-A115-00A024158DAF",
      u"{6A481100-E531-11CF-A115-00A024158DAF",
      u"{6A481100-E531-11CF-A115-00A024158DAF}x",
      u"{6A481100-E531-11CF-A115-00A024158DA}",
      u"{6A481100-E531-11CF-A11500A024158DAF}",
      u"{6A481100E531-11CF-A115-00A024158DAF}",
      u"{6A48110G-E531-11CF-A115-00A024158DAF}",
      u"{6A481100-E531-11CF-A115-00A024158DAF }",
      u" {6A481100-E531-11CF-A115-00A024158DAF}",
      u"{+A481100-E531-11CF-A115-00A024158DAF}",
      u"{",
      u"Quovalen.Application",
  };
  // A recognisable value shows that a refused text leaves the output as it was.
  const CLSID keep = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  for (const char16_t* t : bad) {
    CLSID c = keep;
    EXPECT_EQ(CLSIDFromString(t, &c), CO_E_CLASSSTRING) << std::string(t, t + std::char_traits<char16_t>::length(t));
    EXPECT_EQ(c, keep);
    IID iid;
    // The same texts are refused by both functions, but with different error codes.
    EXPECT_EQ(IIDFromString(t, &iid), E_INVALIDARG);
  }
  CLSID c = keep;
  // A null text is no error: it yields the null id.
  EXPECT_EQ(CLSIDFromString(nullptr, &c), S_OK);
  EXPECT_EQ(c, CLSID_NULL);
  EXPECT_EQ(CLSIDFromString(u"{00000000-0000-0000-C000-000000000046}", nullptr), E_INVALIDARG);
}

TEST(GuidTest, TaskAllocator) {
  // A request for 0 bytes still gives a real block, which can be resized and has to be freed.
  void* p = CoTaskMemAlloc(0);
  EXPECT_NE(p, nullptr);
  p = CoTaskMemRealloc(p, 100);
  ASSERT_NE(p, nullptr);
  CoTaskMemFree(p);
  CoTaskMemFree(nullptr);
}

}  // namespace
