// The DXF text-file layer over CFile: the module's read buffer,
// line-end folding, line and byte writes, tell and seek.
#include "dxf_file.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "mfc/file.h"

namespace dxf {

// Reads and writes DXF text through CFile, turning its exceptions into error results. Reads go
// through one module-wide buffer: callers take bytes from it, and RefillDxfBuffer loads the next
// block once none are left. The file's own position therefore runs ahead of the caller's by the
// unread count, which TellDxfFile and SeekDxfFile correct for. Writes go straight to the file.
// Since the buffer is shared by all handles, opening a file for reading or closing any handle
// empties it.
DxfReadBuffer g_dxf_buffer{};

namespace {

void EmptyBuffer() {
  g_dxf_buffer.position = 0;
  g_dxf_buffer.unread = 0;
}

bool IsLineEnd(int32_t c) { return c == '\r' || c == '\n'; }

}  // namespace

DxfFile* OpenDxfFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  UINT flags;
  // Text and binary modes open alike, since the readers here fold the line ends. Emptying the
  // buffer keeps bytes of an earlier file out of the new one.
  if (std::strcmp(mode, "rt") == 0 || std::strcmp(mode, "rb") == 0) {
    flags = CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone;
    EmptyBuffer();
  } else if (std::strcmp(mode, "wt") == 0 || std::strcmp(mode, "wb") == 0) {
    flags = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary;
  } else {
    return nullptr;
  }
  DxfFile* handle = new (std::nothrow) DxfFile;
  if (!handle) return nullptr;
  try {
    handle->file = new CFile;
    if (!handle->file->Open(path, flags)) {
      delete handle->file;
      delete handle;
      return nullptr;
    }
  } catch (CException* e) {
    e->Delete();
    delete handle->file;
    delete handle;
    return nullptr;
  } catch (...) {
    delete handle->file;
    delete handle;
    return nullptr;
  }
  return handle;
}

int32_t CloseDxfFile(DxfFile*& handle) {
  if (!handle) return -1;
  EmptyBuffer();
  // A failed Close is only remembered: the object and the handle are still freed and the caller's
  // pointer nulled.
  int32_t result = 0;
  try {
    if (handle->file) handle->file->Close();
  } catch (CException* e) {
    e->Delete();
    result = -1;
  } catch (...) {
    result = -1;
  }
  try {
    delete handle->file;
  } catch (...) {
    result = -1;
  }
  delete handle;
  handle = nullptr;
  return result;
}

bool RefillDxfBuffer(DxfFile* handle) {
  // Any unread bytes are dropped first, so callers refill only when none are left; after a failed
  // read the buffer stays empty.
  EmptyBuffer();
  if (!handle || !handle->file) return false;
  UINT got = 0;
  try {
    got = handle->file->Read(g_dxf_buffer.bytes, kDxfReadBufferBytes);
  } catch (CException* e) {
    e->Delete();
    got = 0;
  } catch (...) {
    got = 0;
  }
  if (got > static_cast<UINT>(kDxfReadBufferBytes)) got = 0;
  g_dxf_buffer.unread = static_cast<int32_t>(got);
  return got > 0;
}

int32_t ReadDxfCharSlow(DxfFile* handle) {
  DxfReadBuffer& b = g_dxf_buffer;
  if (b.unread <= 0 && !RefillDxfBuffer(handle)) return -1;
  const int32_t c = b.bytes[b.position++];
  --b.unread;
  if (!IsLineEnd(c)) return c;
  // A line end: look at the next byte (refilling when needed) and fold a
  // pair of different line-end bytes into one.
  if (b.unread <= 0 && !RefillDxfBuffer(handle)) return c;
  const int32_t next = b.bytes[b.position];
  // CR LF is taken as one line end, while LF LF stays two, so blank lines survive.
  if (IsLineEnd(next) && next != c) {
    ++b.position;
    --b.unread;
    return next;
  }
  return c;
}

int32_t ReadDxfLine(char* buffer, int32_t size, DxfFile* handle) {
  if (size <= 0 || !buffer) return 0;
  int32_t stored = 0;
  for (;;) {
    // The room is tested before a character is read, so nothing is lost: with size 4, ABCDE gives
    // ABC and result 4, and the next call gives DE and 3.
    if (stored == size - 1) {
      buffer[stored] = 0;
      return stored + 1;
    }
    const int32_t c = ReadDxfChar(handle);
    if (c < 0) {
      buffer[stored] = 0;
      return 0;
    }
    if (IsLineEnd(c)) {
      buffer[stored] = 0;
      return stored + 1;
    }
    buffer[stored++] = static_cast<char>(c);
  }
}

int32_t ReadDxfLineWhole(char* buffer, int32_t size, DxfFile* handle, int64_t* consumed) {
  if (consumed) *consumed = 0;
  if (size <= 0 || !buffer) return 0;
  const size_t room = static_cast<size_t>(size) - 1;
  size_t stored = 0;
  int64_t taken = 0;
  DxfReadBuffer& b = g_dxf_buffer;
  for (;;) {
    // Scan the buffered bytes for the line end with local pointers.
    const uint8_t* start = b.bytes + b.position;
    const uint8_t* end = start + b.unread;
    const uint8_t* q = start;
    while (q < end && *q != '\r' && *q != '\n') ++q;
    const size_t n = static_cast<size_t>(q - start);
    if (n > 0) {
      // Only what fits is copied, but all n bytes are consumed. With size 4 the line ABCDE stores
      // ABC, returns 4 and reports 6 consumed: five characters and one line end, even for CR LF.
      const size_t keep = n < room - stored ? n : room - stored;
      if (keep <= 16) {
        for (size_t k = 0; k < keep; ++k) buffer[stored + k] = static_cast<char>(start[k]);
      } else {
        std::memcpy(buffer + stored, start, keep);
      }
      stored += keep;
      taken += static_cast<int64_t>(n);
      b.position += static_cast<int32_t>(n);
      b.unread -= static_cast<int32_t>(n);
    }
    if (q < end && q + 1 < end) {
      // The line end and the byte after it are both buffered.
      const uint8_t c = *q;
      const uint8_t next = q[1];
      const int32_t step = ((next == '\r' || next == '\n') && next != c) ? 2 : 1;
      b.position += step;
      b.unread -= step;
      buffer[stored] = 0;
      if (consumed) *consumed = taken + 1;
      return static_cast<int32_t>(stored) + 1;
    }
    // Reached when the buffer ran out or its last byte is the line end; ReadDxfChar refills and
    // folds a pair split across two blocks. After an ordinary character the loop goes back to
    // scanning the new block.
    const int32_t c = ReadDxfChar(handle);
    if (c < 0) {
      // The file's last line needs no line end; an empty rest is the end.
      buffer[stored] = 0;
      if (consumed) *consumed = taken;
      return taken > 0 ? static_cast<int32_t>(stored) + 1 : 0;
    }
    if (IsLineEnd(c)) {
      buffer[stored] = 0;
      if (consumed) *consumed = taken + 1;
      return static_cast<int32_t>(stored) + 1;
    }
    ++taken;
    if (stored < room) buffer[stored++] = static_cast<char>(c);
  }
}

int32_t WriteDxfLine(const char* text, DxfFile* handle) {
  if (!text || !handle || !handle->file) return -1;
  char local[kDxfWriteLineBytes + 3];
  int32_t n = 0;
  for (const char* p = text; *p; ++p) {
    // The test comes before each character, which adds at most two bytes, so n ends at 258 at most
    // and fits local. 257 plain characters pass; 258 are refused before anything is written.
    if (n > kDxfWriteLineBytes) return -1;
    if (*p == '\n') local[n++] = '\r';
    local[n++] = *p;
  }
  try {
    handle->file->Write(local, static_cast<UINT>(n));
  } catch (CException* e) {
    e->Delete();
    return -1;
  } catch (...) {
    return -1;
  }
  return n;
}

int32_t WriteDxfBytes(const void* data, int32_t size, int32_t count, DxfFile* handle) {
  if (size <= 0 || count <= 0 || !data || !handle || !handle->file) return 0;
  // The product is formed in 64 bits, so 65536 times 65536 is refused rather than wrapping to 0.
  const int64_t total = static_cast<int64_t>(size) * count;
  if (total > 0x7FFFFFFF) return 0;
  try {
    handle->file->Write(data, static_cast<UINT>(total));
  } catch (CException* e) {
    e->Delete();
    return 0;
  } catch (...) {
    return 0;
  }
  return count;
}

int64_t TellDxfFile(DxfFile* handle) {
  if (!handle || !handle->file) return -1;
  try {
    // With the file at 65536 after one full block and 65436 bytes unread, the result is 100.
    return static_cast<int64_t>(handle->file->GetPosition()) - g_dxf_buffer.unread;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return -1;
}

int32_t SeekDxfFile(DxfFile* handle, int64_t offset, int32_t origin) {
  if (!handle || !handle->file) return -1;
  DxfReadBuffer& b = g_dxf_buffer;
  try {
    if (origin == 1) {
      // A move inside the buffer, back to its first byte or forward to its end, leaves the file
      // alone.
      if (offset <= b.unread && offset >= -static_cast<int64_t>(b.position)) {
        b.position += static_cast<int32_t>(offset);
        b.unread -= static_cast<int32_t>(offset);
        return 0;
      }
      // The file already stands past the unread bytes, so they are subtracted: offset 80 with 50
      // unread moves it by 30.
      const int64_t move = offset - b.unread;
      EmptyBuffer();
      if (move < INT32_MIN || move > INT32_MAX) return -1;
      handle->file->Seek(static_cast<LONG>(move), CFile::current);
      return 0;
    }
    if (origin != 0 && origin != 2) return -1;
    EmptyBuffer();
    if (offset < INT32_MIN || offset > INT32_MAX) return -1;
    handle->file->Seek(static_cast<LONG>(offset), origin == 0 ? CFile::begin : CFile::end);
    return 0;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return -1;
}

int64_t DxfFileLength(DxfFile* handle) {
  if (!handle || !handle->file || handle->file->m_hFile < 0) return -1;
  // The length comes from the descriptor, so neither the file position nor the buffer changes.
  struct stat st {};
  if (fstat(handle->file->m_hFile, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

}  // namespace dxf
