// String tables and data resources of a module.
#include <gtest/gtest.h>

#include <cstring>

#include "win/win.h"

namespace {

// Looks up string tables and raw data in the module that contains these tests. Self finds that
// module from its own address, and the tests pass the handle to LoadString and FindResource. One
// check loads a second library to show that a lookup stays within the module it is given.
HMODULE Self() { return qv::win::ModuleFromAddress(reinterpret_cast<const void*>(&Self)); }

TEST(LoadStringTest, TruncatesToSizeMinusOneAndReturnsLength) {
  char buf[64];
  struct Case {
    UINT id;
    int size;
    int want;
    const char* text;
  } cases[] = {
      {100, 64, 16, "Hello, resources"}, {100, 6, 5, "Hello"}, {100, 1, 0, ""},
      {101, 64, 0, ""},                  {999, 64, 0, ""},     {102, 64, 17, "Line one\nLine two"},
  };
  for (const auto& c : cases) {
    // Filling with 'x' makes a missing terminator show up in the comparison, even where the
    // expected text is empty.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadString(Self(), c.id, buf, c.size), c.want) << c.id << "/" << c.size;
    EXPECT_STREQ(buf, c.text);
  }
  EXPECT_EQ(LoadString(Self(), 100, buf, 0), 0);
  EXPECT_EQ(LoadString(Self(), 100, nullptr, 10), 0);
}

TEST(FindResourceTest, RcdataByNameIgnoringCase) {
  HRSRC r = FindResource(Self(), "_SOMEDATA_", RT_RCDATA);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(Self(), r), 4u);
  auto* p = static_cast<const char*>(LockResource(LoadResource(Self(), r)));
  // Compared as raw bytes because the data has a NUL in the middle.
  EXPECT_EQ(std::memcmp(p, "ab\0c", 4), 0);
  EXPECT_EQ(FindResource(Self(), "_other_", RT_RCDATA), nullptr);
  EXPECT_NE(FindResource(Self(), MAKEINTRESOURCE(200), "DIALOG"), nullptr);
  // "#200" is the text form of the integer id 200.
  EXPECT_NE(FindResource(Self(), "#200", "dialog"), nullptr);
  // Another module's resources are not this module's.
  HMODULE other = LoadLibrary("platwin.dll");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(FindResource(other, "_SomeData_", RT_RCDATA), nullptr);
  EXPECT_TRUE(FreeLibrary(other));  // the module's use count as it was
}

}  // namespace
