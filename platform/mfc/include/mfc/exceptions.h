// The framework's exceptions: C++ exceptions thrown and caught as pointers
// (`catch (CException* e)`) and freed with `Delete`.
#pragma once

#include "mfc/cstring.h"
#include "mfc/object.h"
#include "win/ui.h"

class QV_MFC_API CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  CException();
  explicit CException(BOOL auto_delete);
  ~CException() override;
  // Frees the exception unless it is one of the library's static objects.
  void Delete();
  // Copies a description (at most max_length-1 bytes and a terminator);
  // false when the exception has none.
  virtual BOOL GetErrorMessage(LPTSTR buffer, UINT max_length, UINT* help_context = nullptr);
  // Shows the description (or message_id when it has none) in a framework
  // message box and returns the answer.
  virtual int ReportError(UINT type = MB_OK, UINT message_id = 0);

 protected:
  BOOL m_bAutoDelete;
};

class QV_MFC_API CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
 public:
  CUserException();
  ~CUserException() override;
};

class QV_MFC_API CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  CNotSupportedException();
  explicit CNotSupportedException(BOOL auto_delete);
  ~CNotSupportedException() override;
  BOOL GetErrorMessage(LPTSTR buffer, UINT max_length, UINT* help_context = nullptr) override;
};

class QV_MFC_API CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  CMemoryException();
  explicit CMemoryException(BOOL auto_delete);
  ~CMemoryException() override;
  BOOL GetErrorMessage(LPTSTR buffer, UINT max_length, UINT* help_context = nullptr) override;
};

class QV_MFC_API CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none = 0,
    generic = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };
  explicit CFileException(int cause = none, LONG os_error = -1, LPCTSTR file_name = nullptr);
  ~CFileException() override;
  BOOL GetErrorMessage(LPTSTR buffer, UINT max_length, UINT* help_context = nullptr) override;

  // The cause that a system error number (errno) stands for.
  static int ErrnoToException(int error_number);
  [[noreturn]] static void ThrowErrno(int error_number, LPCTSTR file_name = nullptr);

  int m_cause;
  LONG m_lOsError;  // the system's error number, -1 when none
  CString m_strFileName;
};

[[noreturn]] QV_MFC_API void AfxThrowMemoryException();
[[noreturn]] QV_MFC_API void AfxThrowNotSupportedException();
[[noreturn]] QV_MFC_API void AfxThrowUserException();
[[noreturn]] QV_MFC_API void AfxThrowFileException(int cause, LONG os_error = -1, LPCTSTR file_name = nullptr);
