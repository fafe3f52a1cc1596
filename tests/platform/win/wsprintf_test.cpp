// wsprintf by the system formatter's rules: 16-bit `h`, 32-bit `l` and
// plain, 64-bit `ll`/`I64`, the flags, widths and precisions, text kinds
// and the 1024-character limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "win/wsprintf.h"

namespace {

// The first result also counts the characters written without the terminator: 14. 0x12345 is cut
// to 0x2345, which is 9029, while 128 stays positive because `h` keeps 16 bits, not 8.
TEST(Wsprintf, SizesFollowTheSystemRules) {
  char out[kWsprintfLimit];
  // `h` cuts to 16 bits, `l` and plain to 32 bits.
  EXPECT_EQ(wsprintf(out, "(%hd,%hd,%hd)", 255, 128, 0x12345), 14);
  EXPECT_STREQ(out, "(255,128,9029)");
  // The same low 16 bits read in three ways: 0xFFFF is -1 when signed, 0x1FFFF leaves 65535, and
  // 0xABCDE loses its top digit.
  wsprintf(out, "%hd %hu %hx", 0xFFFF, 0x1FFFF, 0xABCDE);
  EXPECT_STREQ(out, "-1 65535 bcde");
  wsprintf(out, "%ld %lu %lx %d %u", -5, 0xFFFFFFFFu, 0xDEADBEEFu, INT32_MIN, 3000000000u);
  EXPECT_STREQ(out, "-5 4294967295 deadbeef -2147483648 3000000000");
  wsprintf(out, "%I64d %lld %I64X", static_cast<long long>(-1) << 40, 1234567890123LL, 0x1234567890ABCDEFULL);
  EXPECT_STREQ(out, "-1099511627776 1234567890123 1234567890ABCDEF");
}

TEST(Wsprintf, FlagsWidthsPrecisionsAndText) {
  // Every row passes an int, which "100%%" and "%z" do not use. An unknown letter is printed
  // without its percent sign, and `#` adds no prefix to zero.
  struct Case {
    const char* format;
    int value;
    const char* want;
  } cases[] = {
      {"%08lX\t", 42, "0000002A\t"}, {"%5d|", -42, "  -42|"},  {"%-5d|", 42, "42   |"}, {"%05d", -42, "-0042"},
      {"%.4d", 7, "0007"},           {"%#x", 255, "0xff"},     {"%#X", 255, "0XFF"},    {"%#x", 0, "0"},
      {"%c", 'A', "A"},              {"%3c|", 'B', "  B|"},    {"100%%", 0, "100%"},    {"%z", 0, "z"},
  };
  char out[kWsprintfLimit];
  for (const Case& c : cases) {
    wsprintf(out, c.format, c.value);
    EXPECT_STREQ(out, c.want) << c.format;
  }
  wsprintf(out, "[%s|%.2s|%-4s|%5s|%hs]", "abc", "abc", "ab", "ab", "n");
  EXPECT_STREQ(out, "[abc|ab|ab  |   ab|n]");
  wsprintf(out, "%s", static_cast<const char*>(nullptr));
  EXPECT_STREQ(out, "(null)");
  // Units of 16 bits; the character 0x263A has no narrow form here and becomes a question mark.
  const uint16_t wide[] = {'W', 'i', 0x263A, 0};
  wsprintf(out, "%ls/%S", wide, wide);
  EXPECT_STREQ(out, "Wi?/Wi?");
  wsprintf(out, "%p", reinterpret_cast<void*>(0xABC));
  EXPECT_STREQ(out, "0000000000000ABC");
}

TEST(Wsprintf, OutputStopsAt1023Characters) {
  char out[kWsprintfLimit + 16];
  const std::string big(3000, 'x');
  EXPECT_EQ(wsprintf(out, "%s%s", big.c_str(), "tail"), kWsprintfLimit - 1);
  EXPECT_EQ(std::string(out).size(), static_cast<size_t>(kWsprintfLimit - 1));
  // Padding counts towards the limit as well.
  EXPECT_EQ(wsprintf(out, "%2000d", 5), kWsprintfLimit - 1);
}

}  // namespace
