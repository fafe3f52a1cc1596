// Folder search: "*.ext" patterns matched ignoring case, in name order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "win/win.h"

namespace {

// Each pattern goes through the find-first, find-next and close sequence, and the names collected
// are compared with an exact list, so matching and order are checked together. A search that
// cannot start gives an empty list; one that does must end with ERROR_NO_MORE_FILES and close its
// handle. The files lie in fresh temporary folders, and the failing calls are made directly to
// read their error codes.
std::vector<std::string> Find(const std::string& pattern) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return out;
  do out.push_back(data.cFileName);
  while (FindNextFileA(h, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(h));
  return out;
}

TEST(FindFileTest, PatternsIgnoreCaseAndComeInNameOrder) {
  std::string dir = qvtest::NewTempDir("find");
  for (const char* name : {"b.so", "A.SO", "c.So", "d.bas", "e.so.1", "noext"})
    qvtest::WriteFile(dir + "/" + name, "x");
  // A folder whose name fits *.so but stands in no expected list, so returning it would fail both
  // the *.so and the * case.
  std::filesystem::create_directory(dir + "/folder.so");
  using V = std::vector<std::string>;
  struct Case {
    std::string pattern;
    V want;
  } cases[] = {
      {dir + "/*.so", V{"A.SO", "b.so", "c.So"}},
      {dir + "/*.BAS", V{"d.bas"}},
      {dir + "\\*.exe", V{}},
      {dir + "/*", V{"A.SO", "b.so", "c.So", "d.bas", "e.so.1", "noext"}},
      {dir + "/noext", V{"noext"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.pattern), c.want) << c.pattern;
}

TEST(FindFileTest, FailuresSetTheLastError) {
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA((qvtest::TempDir() + "/no-such-folder/*.so").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  std::string dir = qvtest::NewTempDir("empty");
  EXPECT_EQ(FindFirstFileA((dir + "/*.so").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextFileA(nullptr, &data));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

}  // namespace
