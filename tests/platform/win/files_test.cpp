// Files by name: the temporary folder, unique temporary names (prefix cut
// to three characters, number 0 creating the file) and deleting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <string>

#include "support/test_env.h"
#include "win/files.h"
#include "win/system.h"

namespace {

bool Exists(const std::string& p) {
  struct stat st{};
  return stat(p.c_str(), &st) == 0;
}

TEST(TempFilesTest, FolderNamesAndDeletion) {
  const std::string dir = qvtest::NewTempDir("files");
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", dir.c_str(), 1);
  char path[8];
  EXPECT_EQ(GetTempPath(sizeof path, path), dir.size() + 2);  // too small: the size needed
  char folder[MAX_PATH];
  ASSERT_EQ(GetTempPath(sizeof folder, folder), dir.size() + 1);
  EXPECT_EQ(std::string(folder), dir + "/");
  // Number 0: new files of names not yet taken.
  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    char name[MAX_PATH];
    const UINT n = GetTempFileName(folder, "WMFX", 0, name);
    ASSERT_NE(n, 0u);
    const std::string s = name;
    EXPECT_EQ(s.rfind(dir + "/WMF", 0), 0u) << s;
    EXPECT_EQ(s.substr(s.size() - 4), ".tmp");
    EXPECT_TRUE(Exists(s));
    names.insert(s);
  }
  EXPECT_EQ(names.size(), 5u);
  // Another number only names the file.
  char named[MAX_PATH];
  EXPECT_EQ(GetTempFileName(folder, "WM", 0x2A, named), 0x2Au);
  EXPECT_EQ(std::string(named), dir + "/WM2A.tmp");
  EXPECT_FALSE(Exists(named));
  EXPECT_EQ(GetTempFileName((dir + "/missing").c_str(), "WM", 0, named), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Deleting.
  for (const std::string& s : names) EXPECT_TRUE(DeleteFile(s.c_str()));
  EXPECT_FALSE(DeleteFile(names.begin()->c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  // Without TMPDIR: /tmp.
  const char* now = std::getenv("TMPDIR");
  if (!now) {
    ASSERT_EQ(GetTempPath(sizeof folder, folder), 5u);
    EXPECT_EQ(std::string(folder), "/tmp/");
  }
}

}  // namespace
