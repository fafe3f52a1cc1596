// CFile over POSIX descriptors.  Failures become CFileExceptions whose cause
// follows the system's error number; share modes are advisory locks
// (exclusive and deny-read take an exclusive lock, deny-write a shared one).
#include "mfc/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

// Wraps one descriptor, with m_hFile equal to hFileNull while nothing is open. Open reports
// failure by its result and the error object, whereas the reading, writing and positioning methods
// check for an open file and throw. The position is kept by the system in the descriptor, so Read,
// Write and Seek all act on the same one. m_bCloseOnDelete decides whether the destructor closes
// the descriptor.
IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}
// A descriptor handed in stays the caller's: the destructor does not close it, though an explicit
// Close or Abort does.
CFile::CFile(int descriptor) : m_hFile(descriptor), m_bCloseOnDelete(FALSE) {}
CFile::CFile(LPCTSTR file_name, UINT open_flags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
  CFileException error;
  if (!Open(file_name, open_flags, &error))
    AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

// Uses Abort because Close can throw, and an exception leaving a destructor ends the program.
CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

// Reads errno, so it must be called right after the failed system call, before another can change
// it.
void CFile::ThrowLastError() const { CFileException::ThrowErrno(errno, m_strFileName); }

void CFile::CheckOpen() const {
  if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
}

// The members are set only at the very end, so a failed Open leaves the object as it was. The
// error object is optional.
BOOL CFile::Open(LPCTSTR file_name, UINT open_flags, CFileException* error) {
  auto fail = [&](int cause, int os_error) {
    if (error) {
      error->m_cause = cause;
      error->m_lOsError = os_error;
      error->m_strFileName = file_name;
    }
    return FALSE;
  };
  // Opening over an open file would lose the old descriptor without closing it.
  if (m_hFile != hFileNull) return fail(CFileException::generic, EBUSY);
  if (!file_name || !*file_name) return fail(CFileException::badPath, ENOENT);
  int flags = O_CLOEXEC;
  switch (open_flags & 3) {
    case modeRead:
      flags |= O_RDONLY;
      break;
    case modeWrite:
      flags |= O_WRONLY;
      break;
    case modeReadWrite:
      flags |= O_RDWR;
      break;
    default:
      return fail(CFileException::generic, EINVAL);
  }
  if (open_flags & modeCreate) {
    flags |= O_CREAT;
    if (!(open_flags & modeNoTruncate)) flags |= O_TRUNC;
  }
  int fd = ::open(file_name, flags, 0666);
  if (fd < 0) {
    int e = errno;
    return fail(CFileException::ErrnoToException(e), e);
  }
  struct stat st;
  // The system lets a directory be opened for reading, so it has to be turned away here.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(CFileException::accessDenied, EISDIR);
  }
  UINT share = open_flags & 0x70;
  int lock = 0;
  if (share == shareExclusive || share == shareDenyRead)
    lock = LOCK_EX;
  else if (share == shareDenyWrite)
    lock = LOCK_SH;
  if (lock && flock(fd, lock | LOCK_NB) != 0) {
    // Saved first, since close may change errno.
    int e = errno;
    ::close(fd);
    return fail(e == EWOULDBLOCK ? CFileException::sharingViolation : CFileException::ErrnoToException(e), e);
  }
  m_hFile = fd;
  m_bCloseOnDelete = TRUE;
  m_strFileName = file_name;
  return TRUE;
}

DWORD CFile::GetPosition() const {
  CheckOpen();
  off_t p = ::lseek(m_hFile, 0, SEEK_CUR);
  if (p < 0) ThrowLastError();
  return static_cast<DWORD>(p);
}

// The target is worked out and checked before the descriptor moves. In a file of 100 bytes, -10
// from end gives 90, while -101 gives -1 and throws.
LONG CFile::Seek(LONG offset, UINT from) {
  CheckOpen();
  int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : from == end ? SEEK_END : -1;
  if (whence < 0) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  off_t base = 0;
  if (whence == SEEK_CUR) base = ::lseek(m_hFile, 0, SEEK_CUR);
  if (whence == SEEK_END) {
    struct stat st;
    base = fstat(m_hFile, &st) == 0 ? st.st_size : -1;
  }
  if (base < 0) ThrowLastError();
  long long target = static_cast<long long>(base) + offset;
  // A failed seek leaves the position where it was.
  if (target < 0 || target > LONG_MAX) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  off_t p = ::lseek(m_hFile, static_cast<off_t>(target), SEEK_SET);
  if (p < 0) ThrowLastError();
  return static_cast<LONG>(p);
}

DWORD CFile::SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
void CFile::SeekToBegin() { Seek(0, begin); }

DWORD CFile::GetLength() const {
  CheckOpen();
  struct stat st;
  if (fstat(m_hFile, &st) != 0) ThrowLastError();
  // A size too large for a DWORD is reported as 0xFFFFFFFF instead of wrapping to a small number.
  return st.st_size > static_cast<off_t>(0xFFFFFFFFu) ? 0xFFFFFFFFu : static_cast<DWORD>(st.st_size);
}

// The position does not move, even when the file is cut shorter than it; added length reads as
// zeros.
void CFile::SetLength(DWORD new_length) {
  CheckOpen();
  if (ftruncate(m_hFile, static_cast<off_t>(new_length)) != 0) ThrowLastError();
}

// One read may return less than asked, as from a pipe, so it repeats until count is reached. A
// result below count therefore means the end of the file, not an error.
UINT CFile::Read(void* buffer, UINT count) {
  CheckOpen();
  if (count == 0) return 0;
  UINT done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = ::read(m_hFile, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A descriptor opened for writing only.
      if (errno == EBADF) AfxThrowFileException(CFileException::accessDenied, EBADF, m_strFileName);
      ThrowLastError();
    }
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

// Continues after a partial write: if 60 of 100 bytes go out, the next call offers the other 40.
// On an exception, part of the data may already be written.
void CFile::Write(const void* buffer, UINT count) {
  CheckOpen();
  UINT done = 0;
  auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = ::write(m_hFile, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EBADF) AfxThrowFileException(CFileException::accessDenied, EBADF, m_strFileName);
      ThrowLastError();
    }
    // Without this, a write that makes no progress would loop forever.
    if (n == 0) AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    done += static_cast<UINT>(n);
  }
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  // EINVAL comes from descriptors that cannot be synced, such as pipes, and is not treated as a
  // failure.
  if (fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS) ThrowLastError();
}

// The members are reset before close is called, so the object counts as closed even if this
// throws, and a second Close does nothing.
void CFile::Close() {
  int fd = m_hFile;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (fd != hFileNull && ::close(fd) != 0) {
    int e = errno;
    m_strFileName.Empty();
    CFileException::ThrowErrno(e);
  }
  m_strFileName.Empty();
}

void CFile::Abort() {
  if (m_hFile != hFileNull) ::close(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

// ReverseFind gives -1 when nothing is found, so a bare name starts at 0 and is returned whole.
// For /tmp/a.txt the slash is at 4 and Mid(5) gives a.txt.
CString CFile::GetFileName() const {
  int slash = m_strFileName.ReverseFind('/');
  int back = m_strFileName.ReverseFind('\\');
  if (back > slash) slash = back;
  return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFilePath() const { return m_strFileName; }
