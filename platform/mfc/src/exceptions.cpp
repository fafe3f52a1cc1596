// The exception classes and the AfxThrow helpers.  The out-of-memory
// exception is one static object, so raising it needs no memory.
#include "mfc/exceptions.h"

#include <cerrno>
#include <cstring>

#include "internal.h"
#include "mfc/afxmsg.h"

// Exceptions are thrown as pointers, and m_bAutoDelete records whether the object is on the heap.
// A handler ends with Delete, which frees a heap object and leaves a static one alone, so it need
// not know which it caught. ReportError shows the text from GetErrorMessage, with fallbacks when a
// class has none. For files, a system error number is mapped to a cause by ErrnoToException, and
// that cause later selects the message.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

namespace {

// max_length counts the closing null: with 5, "Out of memory." is cut to "Out " and still returns
// TRUE. Zero is refused first, as max_length - 1 would wrap round to a huge value.
BOOL CopyMessage(const char* text, LPTSTR buffer, UINT max_length) {
  if (!buffer || max_length == 0) return FALSE;
  size_t n = std::strlen(text);
  if (n > max_length - 1) n = max_length - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return TRUE;
}

}  // namespace

CException::CException() : m_bAutoDelete(TRUE) {}
CException::CException(BOOL auto_delete) : m_bAutoDelete(auto_delete) {}
CException::~CException() = default;

// The object may be gone afterwards, so a handler must read what it needs first.
void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

// The base class has no text; FALSE makes ReportError fall back to its message id.
BOOL CException::GetErrorMessage(LPTSTR buffer, UINT max_length, UINT* help_context) {
  if (help_context) *help_context = 0;
  if (buffer && max_length) buffer[0] = 0;
  return FALSE;
}

// Tries the exception's own text, then the caller's message_id, then a fixed sentence, so the user
// sees something in each case. Text over 511 characters is cut.
int CException::ReportError(UINT type, UINT message_id) {
  char text[512];
  if (GetErrorMessage(text, sizeof text, nullptr)) return AfxMessageBox(text, type);
  if (message_id != 0) return AfxMessageBox(message_id, type);
  return AfxMessageBox("An unexpected error has occurred.", type);
}

CUserException::CUserException() = default;
CUserException::~CUserException() = default;

CNotSupportedException::CNotSupportedException() = default;
CNotSupportedException::CNotSupportedException(BOOL auto_delete) : CException(auto_delete) {}
CNotSupportedException::~CNotSupportedException() = default;
BOOL CNotSupportedException::GetErrorMessage(LPTSTR buffer, UINT max_length, UINT* help_context) {
  if (help_context) *help_context = 0;
  return CopyMessage("The operation is not supported.", buffer, max_length);
}

CMemoryException::CMemoryException() = default;
CMemoryException::CMemoryException(BOOL auto_delete) : CException(auto_delete) {}
CMemoryException::~CMemoryException() = default;
BOOL CMemoryException::GetErrorMessage(LPTSTR buffer, UINT max_length, UINT* help_context) {
  if (help_context) *help_context = 0;
  return CopyMessage("Out of memory.", buffer, max_length);
}

// The default base constructor leaves m_bAutoDelete on, even for a local object such as the one in
// CFile's constructor; Delete must not be called on those.
CFileException::CFileException(int cause, LONG os_error, LPCTSTR file_name)
    : m_cause(cause), m_lOsError(os_error), m_strFileName(file_name) {}
CFileException::~CFileException() = default;

// kTexts is indexed by cause, so its order must follow the enum. The file name is added in quotes:
// fileNotFound with a.txt gives "The file was not found: 'a.txt'."
BOOL CFileException::GetErrorMessage(LPTSTR buffer, UINT max_length, UINT* help_context) {
  static const char* const kTexts[] = {
      "No error occurred",
      "An unspecified error occurred while accessing",
      "The file was not found:",
      "The path is invalid:",
      "Too many files are open to open",
      "Access was denied to",
      "The file handle is invalid for",
      "The current folder cannot be removed:",
      "The folder is full; cannot create",
      "The seek failed on",
      "A hardware input/output error occurred on",
      "A sharing violation occurred on",
      "A locking violation occurred on",
      "The disk is full while writing",
      "The end of the file was reached in",
  };
  if (help_context) *help_context = 0;
  // A cause outside the table is reported as generic instead of reading past its end.
  int cause = m_cause >= 0 && m_cause <= endOfFile ? m_cause : generic;
  CString text(kTexts[cause]);
  if (cause != none) {
    text += ' ';
    text += m_strFileName.IsEmpty() ? CString("an unnamed file") : "'" + m_strFileName + "'";
    text += '.';
  } else {
    text += '.';
  }
  return CopyMessage(text, buffer, max_length);
}

// Several error numbers share one cause, so the mapping cannot be undone; ThrowErrno therefore
// passes the number along as well. Numbers not listed become generic.
int CFileException::ErrnoToException(int error_number) {
  switch (error_number) {
    case 0:
      return none;
    case ENOENT:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return badPath;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return accessDenied;
    case EBADF:
      return invalidFile;
    case EBUSY:
      return removeCurrentDir;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW:
      return badSeek;
    case EIO:
      return hardIO;
    case EWOULDBLOCK:
      return sharingViolation;
    case ENOLCK:
    case EDEADLK:
      return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return diskFull;
    default:
      return generic;
  }
}

void CFileException::ThrowErrno(int error_number, LPCTSTR file_name) {
  AfxThrowFileException(ErrnoToException(error_number), error_number, file_name);
}

void AfxThrowMemoryException() {
  // Built with FALSE because the object is static: a handler's Delete must not free it. Each throw
  // hands out the same object.
  static CMemoryException the_exception(FALSE);
  throw &the_exception;
}

void AfxThrowNotSupportedException() {
  static CNotSupportedException the_exception(FALSE);
  throw &the_exception;
}

// Made on the heap with auto-delete on, so the handler has to call Delete or the object leaks.
void AfxThrowUserException() { throw new CUserException; }

void AfxThrowFileException(int cause, LONG os_error, LPCTSTR file_name) {
  throw new CFileException(cause, os_error, file_name);
}

namespace qv::mfc {
void ThrowMemory() { AfxThrowMemoryException(); }
}  // namespace qv::mfc
