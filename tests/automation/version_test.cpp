// ReadVersionString: the translation it chooses, the cut to the buffer,
// the missing cases, and the built library's own name and version.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "version.h"

namespace {

TEST(ReadVersionStringTest, ChoosesTheTranslation) {
  struct Case {
    WORD language, code_page;
    const char* want;
  } cases[] = {
      {0, 0, "German"},           // language 0: the first pair
      {0, 1252, "German"},        // ... whatever the code page
      {0x409, 0, "US Unicode"},   // the first pair of the language
      {0x409, 1252, "US Latin"},  // that language and code page
      {0x409, 850, "US Unicode"}, // no exact match: the first of the language
      {0x40C, 850, "French"},
      {0x411, 0, "German"},  // no pair of the language: the first pair
      {0x411, 932, "German"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(norvax::ReadVersionString(VERSION_BLOCK_LIB, c.language, c.code_page, "ProductName", buffer,
                                        sizeof buffer),
              S_OK)
        << c.language << "/" << c.code_page;
    EXPECT_STREQ(buffer, c.want) << c.language << "/" << c.code_page;
  }
}

TEST(ReadVersionStringTest, CutsToTheBufferLessTwoBytes) {
  struct Case {
    size_t size;
    const char* want;
  } cases[] = {{8, "012345"}, {2, ""}, {3, "0"}, {21, "0123456789abcdefghi"}, {22, "0123456789abcdefghij"},
               {64, "0123456789abcdefghij"}};
  for (const Case& c : cases) {
    char buffer[80];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(norvax::ReadVersionString(VERSION_BLOCK_LIB, 0x409, 1252, "Comments", buffer, c.size), S_OK) << c.size;
    EXPECT_STREQ(buffer, c.want) << c.size;
    EXPECT_EQ(buffer[c.size - 1], '\0');
    EXPECT_EQ(buffer[c.size], 'x') << "written past the buffer";
  }
}

TEST(ReadVersionStringTest, MissingBlocksAndValuesFail) {
  char buffer[32] = "kept";
  EXPECT_EQ(norvax::ReadVersionString(VERSION_BLOCK_LIB, 0, 0, "Comments", buffer, sizeof buffer), E_FAIL)
      << "the value lives in another translation";
  EXPECT_EQ(norvax::ReadVersionString(VERSION_BLOCK_LIB, 0, 0, "NoSuchValue", buffer, sizeof buffer), E_FAIL);
  EXPECT_EQ(norvax::ReadVersionString("/nowhere/libnothing.so", 0, 0, "ProductName", buffer, sizeof buffer), E_FAIL);
  EXPECT_EQ(norvax::ReadVersionString(VERSION_BLOCK_LIB, 0, 0, "ProductName", buffer, 1), E_FAIL);
  EXPECT_EQ(norvax::ReadVersionString(VERSION_BLOCK_LIB, 0, 0, std::string(300, 'n').c_str(), buffer, sizeof buffer),
            E_FAIL);
  EXPECT_STREQ(buffer, "kept");
}

// The built library's block carries the project's name and version.
TEST(ReadVersionStringTest, TheLibrarysOwnNameAndVersion) {
  char buffer[200];
  ASSERT_EQ(norvax::ReadVersionString(NORVAX40_PATH, 0, 0, "ProductName", buffer, sizeof buffer), S_OK);
  EXPECT_STREQ(buffer, "Quovalen");
  ASSERT_EQ(norvax::ReadVersionString(NORVAX40_PATH, 0, 0, "FileVersion", buffer, sizeof buffer), S_OK);
  EXPECT_STREQ(buffer, "4.0.0.0");
}

}  // namespace
