// Exceptions thrown and caught as pointers and freed with Delete.
#include "mfc/exceptions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "mfc/afxmsg.h"

namespace {

// Checks the exceptions that the AfxThrow helpers raise as pointers: their run-time class, the
// cause, error number and file name they carry, and the message built from them. Handlers give the
// pointer back through Delete, so one handler can serve both the shared memory exception and the
// others. ReportError is tested on stack objects through the list of recorded message boxes, which
// is cleared first. The errno mapping is tested by itself, with nothing thrown.
TEST(Exceptions, CaughtAsTheBaseAndFreed) {
  struct Case {
    void (*raise)();
    CRuntimeClass* cls;
  } cases[] = {
      {[] { AfxThrowUserException(); }, RUNTIME_CLASS(CUserException)},
      {[] { AfxThrowNotSupportedException(); }, RUNTIME_CLASS(CNotSupportedException)},
      {[] { AfxThrowMemoryException(); }, RUNTIME_CLASS(CMemoryException)},
      {[] { AfxThrowFileException(CFileException::diskFull, ENOSPC, "out.bin"); }, RUNTIME_CLASS(CFileException)},
  };
  for (const auto& c : cases) {
    // If the helper returned without throwing, the handler and its checks would be skipped
    // silently; this flag turns that into a failure.
    bool caught = false;
    try {
      c.raise();
    } catch (CException* e) {
      caught = true;
      EXPECT_TRUE(e->GetRuntimeClass() == c.cls) << c.cls->m_lpszClassName;
      EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
      e->Delete();
    }
    EXPECT_TRUE(caught) << c.cls->m_lpszClassName;
  }
}

TEST(Exceptions, FileExceptionCarriesCauseAndName) {
  try {
    AfxThrowFileException(CFileException::badSeek, EINVAL, "trace.tmp");
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::badSeek);
    EXPECT_EQ(e->m_lOsError, EINVAL);
    EXPECT_STREQ(e->m_strFileName, "trace.tmp");
    char text[200];
    // Starts at a nonzero value so that the check for 0 proves GetErrorMessage wrote to it.
    UINT help = 99;
    ASSERT_TRUE(e->GetErrorMessage(text, sizeof text, &help));
    EXPECT_EQ(help, 0u);
    EXPECT_NE(std::string(text).find("'trace.tmp'"), std::string::npos);
    // Five bytes hold four characters and the terminator, hence the length of 4 below.
    char tiny[5];
    ASSERT_TRUE(e->GetErrorMessage(tiny, sizeof tiny));
    EXPECT_EQ(std::string(tiny).size(), 4u);  // truncated and terminated
    e->Delete();
  }
}

TEST(Exceptions, MemoryExceptionIsStatic) {
  CException* first = nullptr;
  CException* second = nullptr;
  try {
    AfxThrowMemoryException();
  } catch (CMemoryException* e) {
    first = e;
    e->Delete();  // does not free the shared object
  }
  try {
    AfxThrowMemoryException();
  } catch (CException* e) {
    second = e;
    e->Delete();
  }
  EXPECT_EQ(first, second);
  ASSERT_NE(first, nullptr);
  // Reads the object after both handlers called Delete, which is valid only because Delete leaves
  // the shared object alive.
  EXPECT_TRUE(first->IsKindOf(RUNTIME_CLASS(CMemoryException)));
}

TEST(Exceptions, ReportErrorShowsTheDescription) {
  qv::mfc::ClearRecordedAfxMessageBoxes();
  CFileException e(CFileException::fileNotFound, ENOENT, "a.txt");
  e.ReportError(MB_ICONEXCLAMATION);
  CUserException u;
  // 302 is a string id; the text it loads is the "Short" expected in the second recorded call.
  u.ReportError(MB_OK, 302);  // no description: the given message
  auto calls = qv::mfc::RecordedAfxMessageBoxes();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].text.find("'a.txt'"), std::string::npos);
  EXPECT_EQ(calls[0].type, MB_ICONEXCLAMATION);
  EXPECT_EQ(calls[1].text, "Short");
}

TEST(Exceptions, ErrnoCauses) {
  struct Case {
    int error;
    int cause;
  } cases[] = {{0, CFileException::none},
               {ENOENT, CFileException::fileNotFound},
               {ENOTDIR, CFileException::badPath},
               {EMFILE, CFileException::tooManyOpenFiles},
               {EACCES, CFileException::accessDenied},
               {EISDIR, CFileException::accessDenied},
               {EBADF, CFileException::invalidFile},
               {EINVAL, CFileException::badSeek},
               {EIO, CFileException::hardIO},
               {EWOULDBLOCK, CFileException::sharingViolation},
               {ENOSPC, CFileException::diskFull},
               {EFBIG, CFileException::diskFull},
               {ECONNRESET, CFileException::generic}};
  // Several errno values may share a cause, so the errno is printed to identify the failing row.
  for (const auto& c : cases) EXPECT_EQ(CFileException::ErrnoToException(c.error), c.cause) << c.error;
}

}  // namespace
