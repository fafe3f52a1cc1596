// BSTR blocks, the byte-length form and the 8-bit text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ole/ole.h"

namespace {

// Checks the BSTR functions by looking at the block itself: a four-byte length in front of the
// pointer, the data, then two NUL bytes. This helper reads that length with memcpy, so it needs a
// non-null string. The later tests cover odd byte lengths, 8-bit text, conversion to wide text and
// reallocation, and free the strings they allocate.
uint32_t Prefix(BSTR b) {
  uint32_t n;
  std::memcpy(&n, reinterpret_cast<const char*>(b) - 4, 4);
  return n;
}

TEST(BstrTest, LayoutIsPrefixDataAndTwoNuls) {
  BSTR b = SysAllocString(u"abc");
  ASSERT_NE(b, nullptr);
  // The prefix counts bytes without the terminator: 3 characters of 2 bytes.
  EXPECT_EQ(Prefix(b), 6u);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(SysStringByteLen(b), 6u);
  EXPECT_EQ(std::u16string(b), u"abc");
  EXPECT_EQ(b[3], 0);
  SysFreeString(b);
}

TEST(BstrTest, LengthsOfTheAllocationForms) {
  // The character count is the byte count halved and rounded down, so 5 bytes give 2 and a single
  // byte gives 0.
  struct Case {
    BSTR b;
    UINT chars, bytes;
  } cases[] = {
      {SysAllocString(u""), 0, 0},
      {SysAllocStringLen(u"hello", 3), 3, 6},
      {SysAllocStringLen(nullptr, 4), 4, 8},
      {SysAllocStringLen(u"a\0b", 3), 3, 6},  // embedded NULs are kept
      {SysAllocStringByteLen("abc", 3), 1, 3},
      {SysAllocStringByteLen("ab", 2), 1, 2},
      {SysAllocStringByteLen("a", 1), 0, 1},
      {SysAllocStringByteLen(nullptr, 5), 2, 5},
      {SysAllocStringByteLen("", 0), 0, 0},
      {nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SysStringLen(c.b), c.chars);
    EXPECT_EQ(SysStringByteLen(c.b), c.bytes);
    if (c.b) {
      // Two NUL bytes always follow the data.
      const char* p = reinterpret_cast<const char*>(c.b);
      // Checked bytewise because an odd length puts the terminator at an odd offset: for 5 bytes,
      // at 5 and 6.
      EXPECT_EQ(p[c.bytes], 0);
      EXPECT_EQ(p[c.bytes + 1], 0);
    }
    SysFreeString(c.b);
  }
}

TEST(BstrTest, NullsAndZeroFill) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
  BSTR b = SysAllocStringByteLen(nullptr, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reinterpret_cast<const char*>(b)[i], 0);
  SysFreeString(b);
  // Beyond 2 GB nothing is allocated.
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
  // Doubled to bytes, this count is 2^32, which would wrap to 0 in 32 bits.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
}

TEST(BstrTest, ByteFormKeepsEightBitTextExactly) {
  // The literal is split because a hex escape would otherwise take the following "e" as another
  // digit.
  const char text[] = "Stra\xDF" "e \xE9\x80";  // 1252 bytes, odd length
  BSTR b = qv::ole::AnsiBstr(text);
  EXPECT_EQ(SysStringByteLen(b), 9u);
  EXPECT_EQ(SysStringLen(b), 4u);
  EXPECT_EQ(std::memcmp(b, text, 9), 0);
  EXPECT_EQ(qv::ole::AnsiFromBstr(b), text);
  BSTR c = qv::ole::CopyBstr(b);
  EXPECT_EQ(SysStringByteLen(c), 9u);
  EXPECT_EQ(qv::ole::AnsiFromBstr(c), text);
  char small[4];
  // A buffer of 4 holds 3 bytes and the NUL; with size 0 below, nothing fits and 0 is returned.
  EXPECT_EQ(qv::ole::CopyAnsiFromBstr(b, small, sizeof small), 3u);
  EXPECT_STREQ(small, "Str");
  EXPECT_EQ(qv::ole::CopyAnsiFromBstr(b, small, 0), 0u);
  SysFreeString(b);
  SysFreeString(c);
  EXPECT_EQ(qv::ole::AnsiBstr(nullptr), nullptr);
  EXPECT_EQ(qv::ole::AnsiFromBstr(nullptr), "");
  EXPECT_EQ(qv::ole::CopyBstr(nullptr), nullptr);
}

TEST(BstrTest, ByteFormTextEndsAtTheFirstNulByte) {
  BSTR b = qv::ole::AnsiBstr("ab\0cd", 5);
  // The stored length keeps all 5 bytes; only reading it as text stops at the NUL.
  EXPECT_EQ(SysStringByteLen(b), 5u);
  EXPECT_EQ(qv::ole::AnsiFromBstr(b), "ab");
  SysFreeString(b);
}

TEST(BstrTest, WideConversionAtTheEdge) {
  BSTR b = qv::ole::WideBstrFromAnsi("caf\xE9 \x80");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"caf\u00e9 \u20ac");
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(b), "caf\xE9 \x80");
  SysFreeString(b);
  EXPECT_EQ(qv::ole::WideBstrFromAnsi(nullptr), nullptr);
  BSTR e = qv::ole::WideBstrFromAnsi("");
  EXPECT_EQ(SysStringLen(e), 0u);
  // Empty text gives a real string of length 0, while null text gives null.
  EXPECT_NE(e, nullptr);
  SysFreeString(e);
  EXPECT_EQ(qv::ole::AnsiFromWideBstr(nullptr), "");
}

TEST(BstrTest, Reallocation) {
  BSTR b = SysAllocString(u"hello world");
  // A null text keeps what fits (and the caller ends the text itself).
  ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 5));
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"hello");
  ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 7));
  EXPECT_EQ(std::u16string(b, SysStringLen(b)), std::u16string(u"hello\0\0", 7));
  // The new text may be part of the old string.
  ASSERT_TRUE(SysReAllocStringLen(&b, b + 1, 3));
  EXPECT_EQ(std::u16string(b), u"ell");
  ASSERT_TRUE(SysReAllocString(&b, b + 1));
  EXPECT_EQ(std::u16string(b), u"ll");
  // Null text frees the string and sets the pointer to null, yet counts as success. The next call
  // starts from that null.
  ASSERT_TRUE(SysReAllocString(&b, nullptr));
  EXPECT_EQ(b, nullptr);
  ASSERT_TRUE(SysReAllocStringLen(&b, u"xy", 2));
  EXPECT_EQ(std::u16string(b), u"xy");
  // Too long: FALSE and the string unchanged.
  EXPECT_FALSE(SysReAllocStringLen(&b, nullptr, 0x80000000u));
  EXPECT_EQ(std::u16string(b), u"xy");
  SysFreeString(b);
}

}  // namespace
