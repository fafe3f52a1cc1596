// CMemFile: a file in a growable buffer.  Growth goes through the virtual
// storage hooks; bytes between the old end and a write past it read as 0.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "mfc/file.h"

// Keeps a file's contents in one memory block with a position, a file length and a buffer size.
// Write and SetLength call GrowFile when the block is too small, and that gets memory through
// Alloc or Realloc. m_bAutoDelete says who owns the block: Attach clears it for a caller's block,
// Close frees only while it is set, and Detach hands the block out and sets it again.
IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT grow_bytes)
    : m_nGrowBytes(grow_bytes),
      m_nPosition(0),
      m_nBufferSize(0),
      m_nFileSize(0),
      m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT grow_bytes) : CMemFile(grow_bytes) {
  Attach(buffer, size, grow_bytes);
}

CMemFile::~CMemFile() {
  // The storage hooks of a derived class are gone by now: such classes close
  // the file in their own destructor.
  if (m_lpBuffer) Close();
}

void CMemFile::Attach(BYTE* buffer, UINT size, UINT grow_bytes) {
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = buffer;
  m_nBufferSize = size;
  // Attaching 100 bytes with no growth gives a file of length 100 over the existing contents. With
  // growth it gives an empty file that has room for 100 bytes; such a block must suit Realloc.
  m_nFileSize = grow_bytes == 0 ? size : 0;
  m_nGrowBytes = grow_bytes;
  m_nPosition = 0;
  m_bAutoDelete = FALSE;
}

// The caller owns the returned block. The length is reset too, so read GetLength first.
BYTE* CMemFile::Detach() {
  BYTE* b = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nFileSize = m_nBufferSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return b;
}

// Asking for at least one byte keeps null as a sign of failure alone.
BYTE* CMemFile::Alloc(DWORD bytes) { return static_cast<BYTE*>(std::malloc(bytes ? bytes : 1)); }
BYTE* CMemFile::Realloc(BYTE* block, DWORD bytes) {
  return static_cast<BYTE*>(std::realloc(block, bytes ? bytes : 1));
}
BYTE* CMemFile::Memcpy(BYTE* target, const BYTE* source, UINT count) {
  return static_cast<BYTE*>(std::memmove(target, source, count));
}
void CMemFile::Free(BYTE* block) { std::free(block); }

void CMemFile::GrowFile(DWORD new_length) {
  if (new_length <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();  // a fixed buffer
  unsigned long long size = m_nBufferSize;
  while (size < new_length) size += m_nGrowBytes;
  // The sum is kept in 64 bits so it cannot wrap. From 1024 in steps of 1024, a length of 2500
  // gives 3072; if the rounded size exceeds 32 bits, the exact length is used.
  if (size > 0xFFFFFFFFull) size = new_length;
  BYTE* grown = m_lpBuffer ? Realloc(m_lpBuffer, static_cast<DWORD>(size)) : Alloc(static_cast<DWORD>(size));
  // Checked before the member is replaced, because a failed realloc leaves the old block valid.
  if (!grown) AfxThrowMemoryException();
  m_lpBuffer = grown;
  m_nBufferSize = static_cast<DWORD>(size);
}

DWORD CMemFile::GetPosition() const { return m_nPosition; }

LONG CMemFile::Seek(LONG offset, UINT from) {
  // An unknown origin becomes -1 and is refused below. A target past the end is allowed; the
  // length changes only when something is written there.
  long long base = from == begin ? 0 : from == current ? m_nPosition : from == end ? m_nFileSize : -1;
  long long target = base + offset;
  if (base < 0 || target < 0 || target > LONG_MAX)
    AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  m_nPosition = static_cast<DWORD>(target);
  return static_cast<LONG>(target);
}

DWORD CMemFile::GetLength() const { return m_nFileSize; }

void CMemFile::SetLength(DWORD new_length) {
  if (new_length > m_nBufferSize) GrowFile(new_length);
  // The block may still hold bytes from before an earlier shortening, so the added part is
  // cleared.
  if (new_length > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, new_length - m_nFileSize);
  m_nFileSize = new_length;
  if (m_nPosition > new_length) m_nPosition = new_length;
}

UINT CMemFile::Read(void* buffer, UINT count) {
  if (count == 0 || m_nPosition >= m_nFileSize) return 0;
  UINT n = m_nFileSize - m_nPosition < count ? m_nFileSize - m_nPosition : count;
  Memcpy(static_cast<BYTE*>(buffer), m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return n;
}

void CMemFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  unsigned long long end_pos = static_cast<unsigned long long>(m_nPosition) + count;
  if (end_pos > 0xFFFFFFFFull) AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
  if (end_pos > m_nBufferSize) GrowFile(static_cast<DWORD>(end_pos));
  // With length 10 and position 20, writing 5 bytes clears bytes 10 to 19 first and leaves the
  // length at 25.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  Memcpy(m_lpBuffer + m_nPosition, static_cast<const BYTE*>(buffer), count);
  m_nPosition = static_cast<DWORD>(end_pos);
  if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

void CMemFile::Flush() {}

void CMemFile::Close() {
  m_nPosition = m_nBufferSize = m_nFileSize = 0;
  if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
  m_lpBuffer = nullptr;
}

void CMemFile::Abort() { Close(); }
