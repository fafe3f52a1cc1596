// CFile over the system's file descriptors and CMemFile, a file in memory
// whose storage hooks (Alloc, Realloc, Free) derived classes may replace.
// Positions and lengths keep their 32-bit meaning.
#pragma once

#include "mfc/cstring.h"
#include "mfc/exceptions.h"
#include "mfc/object.h"

class QV_MFC_API CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
  static constexpr int hFileNull = -1;

  CFile();
  explicit CFile(int descriptor);
  // Opens or throws the CFileException of the failure.
  CFile(LPCTSTR file_name, UINT open_flags);
  ~CFile() override;

  // False on failure; the cause goes into `error` when one is given.
  virtual BOOL Open(LPCTSTR file_name, UINT open_flags, CFileException* error = nullptr);
  virtual DWORD GetPosition() const;
  // Returns the new position; a target before the start or beyond 32 bits
  // raises badSeek.
  virtual LONG Seek(LONG offset, UINT from);
  DWORD SeekToEnd();
  void SeekToBegin();
  virtual DWORD GetLength() const;
  virtual void SetLength(DWORD new_length);
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual void Flush();
  virtual void Close();
  virtual void Abort();  // closes without raising
  virtual CString GetFileName() const;
  virtual CString GetFilePath() const;

  int m_hFile;
  BOOL m_bCloseOnDelete;
  CString m_strFileName;

 protected:
  // Raises the file exception of the current errno for this file.
  [[noreturn]] void ThrowLastError() const;
  void CheckOpen() const;
};

class QV_MFC_API CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)
 public:
  explicit CMemFile(UINT grow_bytes = 1024);
  // Over a caller's buffer; grow_bytes 0 keeps it fixed in size.
  CMemFile(BYTE* buffer, UINT size, UINT grow_bytes = 0);
  ~CMemFile() override;

  void Attach(BYTE* buffer, UINT size, UINT grow_bytes = 0);
  BYTE* Detach();

  DWORD GetPosition() const override;
  LONG Seek(LONG offset, UINT from) override;
  DWORD GetLength() const override;
  void SetLength(DWORD new_length) override;
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  void Flush() override;
  void Close() override;
  void Abort() override;

 protected:
  // Storage hooks; a null result is reported as CMemoryException.
  virtual BYTE* Alloc(DWORD bytes);
  virtual BYTE* Realloc(BYTE* block, DWORD bytes);
  virtual BYTE* Memcpy(BYTE* target, const BYTE* source, UINT count);
  virtual void Free(BYTE* block);
  // Makes the buffer at least new_length bytes, in steps of the growth step.
  virtual void GrowFile(DWORD new_length);

  UINT m_nGrowBytes;
  DWORD m_nPosition;
  DWORD m_nBufferSize;
  DWORD m_nFileSize;
  BYTE* m_lpBuffer;
  BOOL m_bAutoDelete;
};
