// CharUpperA on code page 1252.
#include <gtest/gtest.h>

#include <string>

#include "win/system.h"

namespace {

// Checks upper-casing on code page 1252 through single characters, strings and counted buffers,
// including bytes that must stay as they are.
TEST(CharUpperTest, Cp1252LettersAndTheRestUnchanged) {
  struct Case {
    unsigned char in, out;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {0xE0, 0xC0}, {0xFE, 0xDE},
               {0xF7, 0xF7}, {0xDF, 0xDF}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0xFF, 0x9F}, {0xB5, 0xB5}};
  for (const Case& c : cases) {
    char s[2] = {static_cast<char>(c.in), 0};
    EXPECT_EQ(CharUpperA(s), s);
    EXPECT_EQ(static_cast<unsigned char>(s[0]), c.out) << int(c.in);
    // A value with nothing above the low word is taken as a character, not a pointer, and comes
    // back the same way.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(uintptr_t{c.in}))),
              uintptr_t{c.out});
  }
  std::string t = "gr\xFC\xDF" "e, \xE9t\xE9";
  CharUpperA(t.data());
  EXPECT_EQ(t, "GR\xDC\xDF" "E, \xC9T\xC9");
  char buf[4] = {'a', 0, 'b', 'c'};
  // The count rules, not the NUL: 'b' after it is raised, while 'c' lies beyond the three.
  EXPECT_EQ(CharUpperBuffA(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 4), std::string("A\0Bc", 4));
}

}  // namespace
