// Profile files: what the writer puts in a file reads back with a plain
// reader, and the Win32 reading rules hold.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_env.h"
#include "win/win.h"

namespace {

// Exercises the profile calls by putting an ini file in place, through the API or as raw bytes,
// then comparing either the exact bytes left in the file or the values read back through the API.
// Get fetches one value as a string, and List unpacks a double-terminated list such as the one
// returned for a null key. The fixture supplies the path the tests write to. Two tests reach
// further: one redirects the process-wide settings folder, the other forks two writers onto the
// same file.
std::string Get(const std::string& file, const char* section, const char* key, const char* dflt = "?") {
  char buf[256];
  GetPrivateProfileString(section, key, dflt, buf, sizeof buf, file.c_str());
  return buf;
}

// Splits a "a\0b\0\0" list.
std::vector<std::string> List(const char* buf) {
  std::vector<std::string> out;
  // The step is the length of the entry just added plus its terminator, so for "a\0b\0\0" p goes
  // 0, 2, 4 and stops on the empty entry. An empty list gives an empty vector.
  for (const char* p = buf; *p; p += out.back().size() + 1) out.emplace_back(p);
  return out;
}

class Profile : public ::testing::Test {
 protected:
  // Only a path: no ini file exists until a test writes one.
  std::string file = qvtest::NewTempDir("ini") + "/test.ini";
};

TEST_F(Profile, FirstWriteCreatesFileWithCrlfLines) {
  ASSERT_TRUE(WritePrivateProfileString("Main", "Key", "value with spaces", file.c_str()));
  EXPECT_EQ(qvtest::ReadFile(file), "[Main]\r\nKey=value with spaces\r\n");
  EXPECT_EQ(Get(file, "main", "KEY"), "value with spaces");
}

TEST_F(Profile, KeysStayContiguousAndNewSectionsGoLast) {
  qvtest::WriteFile(file, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  // Section and key names match in any case, so z joins [A] ahead of the blank line, and "Y" later
  // changes y in place while the file keeps its own spelling.
  WritePrivateProfileString("a", "z", "3", file.c_str());
  WritePrivateProfileString("C", "w", "4", file.c_str());
  WritePrivateProfileString("B", "Y", "5", file.c_str());
  EXPECT_EQ(qvtest::ReadFile(file), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=5\r\n\r\n[C]\r\nw=4\r\n");
}

TEST_F(Profile, EraseKeyAndWholeSection) {
  qvtest::WriteFile(file, "[A]\nx=1\ny=2\n\n[B]\nq=1\n");
  ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, file.c_str()));
  EXPECT_EQ(Get(file, "A", "x"), "?");
  EXPECT_EQ(Get(file, "A", "y"), "2");
  ASSERT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, file.c_str()));
  // The input had bare LF line ends, so CRLF here shows that a write also rewrites lines it did
  // not change.
  EXPECT_EQ(qvtest::ReadFile(file), "[B]\r\nq=1\r\n");
  // Erasing from a file that does not exist creates nothing.
  std::string none = qvtest::TempDir() + "/none.ini";
  EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, none.c_str()));
  EXPECT_EQ(qvtest::ReadFile(none), "");
}

TEST_F(Profile, SectionWriteReplacesBodyInPlace) {
  qvtest::WriteFile(file, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  // The written \0 after q=2 and the literal's own terminator together form the double end of the
  // list.
  ASSERT_TRUE(WritePrivateProfileSection("A", "p=1\0q=2\0", file.c_str()));
  EXPECT_EQ(qvtest::ReadFile(file), "[A]\r\np=1\r\nq=2\r\n\r\n[B]\r\ny=2\r\n");
  // An empty list clears the body but keeps the header, unlike a null key, which removes the
  // section.
  ASSERT_TRUE(WritePrivateProfileSection("A", "", file.c_str()));
  EXPECT_EQ(qvtest::ReadFile(file), "[A]\r\n\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(WritePrivateProfileSection("New", "k=v\0", file.c_str()));
  char buf[64];
  DWORD n = GetPrivateProfileSection("new", buf, sizeof buf, file.c_str());
  // Counts "k=v" and its terminator, but not the NUL that ends the list.
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(List(buf), std::vector<std::string>{"k=v"});
}

TEST_F(Profile, ReadingRules) {
  qvtest::WriteFile(file, "[S]\n  key1 =  padded  \nquoted=\"a b\"\nnoeq\n;comment=1\n[T]\nk=1");
  EXPECT_EQ(Get(file, "S", "key1"), "padded");
  EXPECT_EQ(Get(file, "S", "quoted"), "a b");
  EXPECT_EQ(Get(file, "S", "noeq"), "");
  EXPECT_EQ(Get(file, "S", ";comment"), "?");
  EXPECT_EQ(Get(file, "T", "k"), "1");  // last line without a newline
  EXPECT_EQ(Get(file, "S", "missing", "dflt  "), "dflt");  // default's trailing blanks dropped
  char buf[64];
  GetPrivateProfileString("S", nullptr, "", buf, sizeof buf, file.c_str());
  EXPECT_EQ(List(buf), (std::vector<std::string>{"key1", "quoted", "noeq"}));
  GetPrivateProfileSectionNames(buf, sizeof buf, file.c_str());
  EXPECT_EQ(List(buf), (std::vector<std::string>{"S", "T"}));
}

TEST_F(Profile, TruncationFollowsWin32) {
  qvtest::WriteFile(file, "[S]\nk=abcdefgh\nlong=1\n");
  char buf[5];
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buf, sizeof buf, file.c_str()), 4u);
  EXPECT_STREQ(buf, "abcd");
  // A list that does not fit returns size-2 and stays double-terminated.
  EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", buf, sizeof buf, file.c_str()), 3u);
  // The full list "k\0long\0\0" needs 8 bytes; in 5 it becomes "k\0l\0\0", hence the result 3.
  EXPECT_EQ(buf[3], 0);
  EXPECT_EQ(buf[4], 0);
}

TEST_F(Profile, IntegerValues) {
  qvtest::WriteFile(file, "[S]\na=42\nb=-7\nc= 12abc\nd=x\n");
  EXPECT_EQ(GetPrivateProfileInt("S", "a", 5, file.c_str()), 42u);
  // The call returns an unsigned value, so a negative one needs the cast.
  EXPECT_EQ(static_cast<INT>(GetPrivateProfileInt("S", "b", 5, file.c_str())), -7);
  EXPECT_EQ(GetPrivateProfileInt("S", "c", 5, file.c_str()), 12u);
  EXPECT_EQ(GetPrivateProfileInt("S", "d", 5, file.c_str()), 0u);
  // A missing key gives the default, while d, present but not a number, gives 0.
  EXPECT_EQ(GetPrivateProfileInt("S", "e", 5, file.c_str()), 5u);
}

TEST_F(Profile, HostileFilesReadWithoutOverflow) {
  std::string junk(100000, 'x');
  junk += "\n[S]\nk=";
  junk += std::string(5000, 'v');
  junk += "\n";
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  // The explicit length is needed because the text starts with NULs, which would otherwise end it
  // at once.
  junk += std::string("\0\0[S2]\nq=1", 10);
  qvtest::WriteFile(file, junk);
  char buf[16];
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", buf, sizeof buf, file.c_str()), 15u);
  EXPECT_EQ(std::string(buf), std::string(15, 'v'));
  // A write keeps the rest of the file readable.
  ASSERT_TRUE(WritePrivateProfileString("S", "n", "1", file.c_str()));
  EXPECT_EQ(Get(file, "S", "n"), "1");
  // The stored value has 5000 characters; 255 is what fits in Get's 256-byte buffer.
  EXPECT_EQ(Get(file, "S", "k").size(), 255u);
}

TEST_F(Profile, BareNamesAndSystemSettingsUseTheSettingsFolder) {
  std::string dir = qvtest::NewTempDir("settings");
  qv::win::SetSettingsFolder(dir);
  ASSERT_TRUE(WriteProfileString("intl", "sDecimal", ","));
  char buf[8];
  GetProfileString("intl", "sDecimal", ".", buf, sizeof buf);
  EXPECT_STREQ(buf, ",");
  EXPECT_EQ(qvtest::ReadFile(dir + "/win.ini"), "[intl]\r\nsDecimal=,\r\n");
  ASSERT_TRUE(WritePrivateProfileString("A", "b", "c", "bare.ini"));
  EXPECT_EQ(qvtest::ReadFile(dir + "/bare.ini"), "[A]\r\nb=c\r\n");
  qv::win::SetSettingsFolder(qvtest::TempDir());
}

// Two programs writing keys into one file at the same time lose none of
// them: each reading, change and putting back waits for the other's.
TEST_F(Profile, TwoProgramsWritingAtOnceLoseNoKey) {
  ASSERT_TRUE(WritePrivateProfileString("S", "start", "1", file.c_str()));
  pid_t children[2] = {};
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      bool ok = true;
      for (int i = 0; i < 150; ++i)
        ok = WritePrivateProfileString("S", ("k" + std::to_string(c) + "_" + std::to_string(i)).c_str(), "v",
                                       file.c_str()) &&
             ok;
      // Leaves the child at once, so that it does not go on to run the remaining tests or the
      // parent's exit handlers.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  char keys[16384];
  GetPrivateProfileString("S", nullptr, "", keys, sizeof keys, file.c_str());
  // 2 children times 150 distinct keys, plus "start".
  EXPECT_EQ(List(keys).size(), 301u);
}

}  // namespace
