// CFile: open modes, seeks and the causes of failures.
#include "mfc/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/test_env.h"

namespace {

// Runs CFile on real files in a directory that SetUp obtains for each test. Failures arrive in two
// ways: Open returns FALSE and fills in the CFileException it was given, while the constructor and
// the operations on a file throw a pointer that the handler must Delete. Where a throw is
// expected, ADD_FAILURE follows the call, so a call that returns normally fails the test.
class CFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = qvtest::NewTempDir("cfile"); }
  std::string Path(const char* name) { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(CFileTest, OpenModes) {
  std::string existing = qvtest::WriteFile(Path("old.bin"), "0123456789");
  struct Case {
    const char* name;
    std::string path;
    UINT flags;
    bool opens;
    int cause;           // when it fails
    const char* after;   // file contents after opening and writing "AB"
  } cases[] = {
      {"read existing", existing, CFile::modeRead | CFile::typeBinary, true, 0, nullptr},
      {"create truncates", existing, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, true, 0, "AB"},
      {"no truncate keeps", existing, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite, true, 0,
       "AB23456789"},
      {"write existing", existing, CFile::modeWrite, true, 0, "AB23456789"},
      {"create new", Path("new.bin"), CFile::modeCreate | CFile::modeWrite, true, 0, "AB"},
      {"read missing", Path("missing.bin"), CFile::modeRead, false, CFileException::fileNotFound, nullptr},
      {"write missing", Path("missing.bin"), CFile::modeWrite, false, CFileException::fileNotFound, nullptr},
      {"bad folder", Path("nofolder/x.bin"), CFile::modeCreate | CFile::modeWrite, false,
       CFileException::fileNotFound, nullptr},
      {"file as folder", existing + "/x", CFile::modeRead, false, CFileException::badPath, nullptr},
      {"a folder", dir_, CFile::modeRead, false, CFileException::accessDenied, nullptr},
      {"empty name", "", CFile::modeRead, false, CFileException::badPath, nullptr},
      {"bad access bits", existing, 3, false, CFileException::generic, nullptr},
  };
  for (const auto& c : cases) {
    // Earlier rows change this file; "create truncates", for one, leaves just "AB" in it.
    // Restoring the ten digits keeps the rows independent of their order.
    qvtest::WriteFile(existing, "0123456789");
    CFile f;
    CFileException error;
    BOOL ok = f.Open(c.path.c_str(), c.flags, &error);
    ASSERT_EQ(ok != 0, c.opens) << c.name;
    if (!ok) {
      EXPECT_EQ(error.m_cause, c.cause) << c.name;
      EXPECT_STREQ(error.m_strFileName, c.path.c_str()) << c.name;
      EXPECT_EQ(f.m_hFile, CFile::hFileNull);
      // Without an exception object the failure is just FALSE.
      EXPECT_FALSE(CFile().Open(c.path.c_str(), c.flags)) << c.name;
      continue;
    }
    // Rows opened for reading have a null here and skip the write. For the others, writing two
    // bytes at the start shows whether Open truncated: "AB" alone if it did, "AB23456789" if the
    // old contents were kept.
    if (c.after) {
      f.Write("AB", 2);
      f.Close();
      EXPECT_EQ(qvtest::ReadFile(c.path), c.after) << c.name;
    }
  }
}

TEST_F(CFileTest, ReadWriteSeek) {
  CFile f;
  ASSERT_TRUE(f.Open(Path("rw.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite));
  f.Write("hello world", 11);
  EXPECT_EQ(f.GetPosition(), 11u);
  EXPECT_EQ(f.GetLength(), 11u);
  struct Step {
    LONG offset;
    UINT from;
    LONG want;
  } steps[] = {{0, CFile::begin, 0}, {6, CFile::current, 6}, {-2, CFile::current, 4},
               {-5, CFile::end, 6},  {20, CFile::begin, 20}, {0, CFile::end, 11}};
  // The steps run in order on one file of 11 bytes, and those relative to the current position
  // build on the step before: 6 - 2 gives 4. From the end, 11 - 5 gives 6. Seeking to 20 is
  // allowed and does not grow the file, as the last step still finds the end at 11.
  for (const auto& s : steps) EXPECT_EQ(f.Seek(s.offset, s.from), s.want) << s.offset << "/" << s.from;
  // Failed seeks raise badSeek and leave the position alone.
  struct Bad {
    LONG offset;
    UINT from;
  } bad[] = {{-1, CFile::begin}, {-12, CFile::end}, {-100, CFile::current}, {0, 7}};
  // The first three targets fall before the start of the file: -1, 11 - 12 = -1 and 3 - 100 = -97.
  // The last row has a valid offset but an origin of 7, which must be refused too.
  for (const auto& b : bad) {
    // Sets a known position, so that finding 3 again after the failure shows the seek moved
    // nothing.
    f.Seek(3, CFile::begin);
    try {
      f.Seek(b.offset, b.from);
      ADD_FAILURE() << "seek " << b.offset << " from " << b.from;
    } catch (CFileException* e) {
      EXPECT_EQ(e->m_cause, CFileException::badSeek);
      e->Delete();
    }
    EXPECT_EQ(f.GetPosition(), 3u);
  }
  f.SeekToBegin();
  // Zero filled, so the five bytes read below are followed by a terminator and can be compared as
  // a string.
  char buf[32] = {0};
  EXPECT_EQ(f.Read(buf, 5), 5u);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(f.SeekToEnd(), 11u);
  EXPECT_EQ(f.Read(buf, 5), 0u);  // at the end
  f.SetLength(4);
  EXPECT_EQ(f.GetLength(), 4u);
  EXPECT_STREQ(f.GetFileName(), "rw.bin");
  f.Close();
  EXPECT_EQ(f.m_hFile, CFile::hFileNull);
}

TEST_F(CFileTest, OperationFailures) {
  std::string path = qvtest::WriteFile(Path("ro.bin"), "data");
  CFile reader(path.c_str(), CFile::modeRead);
  try {
    // The file is open but only for reading, which must give accessDenied, distinct from the
    // invalidFile that a closed file gives below.
    reader.Write("x", 1);
    ADD_FAILURE() << "write on a read-only file";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::accessDenied);
    e->Delete();
  }
  reader.Close();
  // A closed file: every operation raises invalidFile.
  for (int op = 0; op < 4; ++op) {
    try {
      char b[4];
      if (op == 0) reader.Write("x", 1);
      if (op == 1) reader.Read(b, 1);
      if (op == 2) reader.Seek(0, CFile::begin);
      if (op == 3) reader.GetLength();
      ADD_FAILURE() << "operation " << op;
    } catch (CFileException* e) {
      EXPECT_EQ(e->m_cause, CFileException::invalidFile) << op;
      e->Delete();
    }
  }
  // The throwing constructor.
  try {
    CFile missing(Path("none.bin").c_str(), CFile::modeRead);
    ADD_FAILURE();
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    e->Delete();
  }
  // A full device.
  CFile full;
  // On Linux each write to this device fails with ENOSPC, which gives diskFull without filling a
  // real disk. The check is skipped where the device can't be opened.
  if (full.Open("/dev/full", CFile::modeWrite)) {
    try {
      full.Write("x", 1);
      ADD_FAILURE();
    } catch (CFileException* e) {
      EXPECT_EQ(e->m_cause, CFileException::diskFull);
      e->Delete();
    }
  }
}

TEST_F(CFileTest, ExclusiveShareRefusesASecondOpen) {
  std::string path = qvtest::WriteFile(Path("lock.bin"), "x");
  CFile first;
  ASSERT_TRUE(first.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
  CFile second;
  CFileException error;
  EXPECT_FALSE(second.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite, &error));
  EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
  // Succeeds while first still holds the file exclusively: the refusal above depends on the share
  // mode that the second open asks for as well.
  EXPECT_TRUE(CFile().Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
  first.Close();
  // The same request that was refused before now succeeds, so closing first ended its hold, and a
  // CFile can be opened again after a failed Open.
  EXPECT_TRUE(second.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
}

}  // namespace
