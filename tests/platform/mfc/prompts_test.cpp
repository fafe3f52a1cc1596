// The parse and range prompts with their limits, and %1/%2 formatting.
#include "mfc/prompts.h"

#include <gtest/gtest.h>

namespace {

TEST(ParsePrompts, EachWithItsLimits) {
  struct Case {
    UINT id;
    const char* low;
    const char* high;
    const char* want;
  } cases[] = {
      {AFX_IDP_PARSE_INT, "", "", "Please enter a whole number."},
      {AFX_IDP_PARSE_REAL, "", "", "Please enter a number."},
      {AFX_IDP_PARSE_INT_RANGE, "-5", "300", "Please enter a whole number from -5 to 300."},
      {AFX_IDP_PARSE_REAL_RANGE, "1E-07", "10000000", "Please enter a number from 1E-07 to 10000000."},
      {AFX_IDP_PARSE_STRING_SIZE, "127", "", "Please enter no more than 127 characters."},
      {AFX_IDP_PARSE_BYTE, "", "", "Please enter a whole number from 0 to 255."},
      {AFX_IDP_PARSE_UINT, "", "", "Please enter a whole number of 0 or more."},
  };
  for (const auto& c : cases) {
    CString out;
    // Prompts without limits get empty strings, which leave no trace in the text. The size prompt
    // has one limit and uses only the first.
    AfxFormatString2(out, c.id, c.low, c.high);
    EXPECT_STREQ(out, c.want) << std::hex << c.id;
  }
  CString one;
  AfxFormatString1(one, AFX_IDP_PARSE_STRING_SIZE, "8");
  EXPECT_STREQ(one, "Please enter no more than 8 characters.");
}

TEST(FormatStrings, Markers) {
  // A percent sign counts as a marker only before a digit from 1 up. In "%%1" the first sign is
  // copied and "%1" replaced, giving "%a". "%3" with two texts becomes nothing, while "%0" stays
  // as written.
  struct Case {
    const char* format;
    const char* want;
  } cases[] = {
      {"%1 and %2", "a and b"},  {"%2%1%2", "bab"},        {"100% sure", "100% sure"},
      {"%%1", "%a"},             {"%3 missing", " missing"}, {"%0 stays", "%0 stays"},
      {"trailing %", "trailing %"}, {"", ""},
  };
  const char* texts[] = {"a", "b"};
  for (const auto& c : cases) {
    // The old text shows that the output is replaced and not appended to, even by an empty format.
    CString out("old");
    AfxFormatStrings(out, c.format, texts, 2);
    EXPECT_STREQ(out, c.want) << c.format;
  }
  CString out("old");
  // An unknown id also clears the output.
  AfxFormatString1(out, 39990, "x");  // no such string
  EXPECT_STREQ(out, "");
  // A null text is taken as an empty one.
  const char* with_null[] = {nullptr};
  AfxFormatStrings(out, "[%1]", with_null, 1);
  EXPECT_STREQ(out, "[]");
}

}  // namespace
