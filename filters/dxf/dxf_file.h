// The DXF filter's text-file layer: open and close, one character at a time
// with line ends folded (CR LF and LF CR are one line end), one line written
// with LF turned into CR LF, raw bytes, tell and seek in logical positions.
// The file object is the class library's CFile in binary mode; one read
// buffer of 64 KiB belongs to the module, so one file is read at a time
// (positions are logical: the buffer's size is not seen outside).
// No exception leaves this layer: a failure of the file object is the call's
// error result.
#pragma once

#include <cstdint>

class CFile;

namespace dxf {

constexpr int kDxfReadBufferBytes = 65536;
// The longest text WriteDxfLine takes: more bytes than this (line feeds
// counted twice) refuse the whole line.
constexpr int kDxfWriteLineBytes = 256;

struct DxfFile {
  CFile* file = nullptr;
};

// The module's read buffer: the next unread byte and the count left.
struct DxfReadBuffer {
  uint8_t bytes[kDxfReadBufferBytes];
  int32_t position;
  int32_t unread;
};
extern DxfReadBuffer g_dxf_buffer;

// "rt"/"rb" open an existing file for reading, "wt"/"wb" create or truncate
// one for writing; null when it cannot be opened (or the mode is unknown).
DxfFile* OpenDxfFile(const char* path, const char* mode);
// Empties the buffer, closes and frees the file and nulls the caller's
// handle; 0, or -1 for a null handle or when closing failed.
int32_t CloseDxfFile(DxfFile*& handle);
// Refills the buffer; false when nothing more could be read.
bool RefillDxfBuffer(DxfFile* handle);
// The next character (0 to 255), -1 at the end or on a read error.
int32_t ReadDxfCharSlow(DxfFile* handle);
inline int32_t ReadDxfChar(DxfFile* handle) {
  DxfReadBuffer& b = g_dxf_buffer;
  if (b.unread > 0) {
    const uint8_t c = b.bytes[b.position];
    if (c != '\r' && c != '\n') {
      ++b.position;
      --b.unread;
      return c;
    }
  }
  return ReadDxfCharSlow(handle);
}
// Reads one line: at most size - 1 characters and a zero are stored, the
// result is their count plus one; 0 when size is 0 or the file ends before
// the line does.  Characters beyond size - 1 stay for the next line.
int32_t ReadDxfLine(char* buffer, int32_t size, DxfFile* handle);
// As ReadDxfLine, but the characters beyond size - 1 are consumed and
// dropped, so an over-long line stays one line, and the file's last line
// needs no line end (0 only when nothing is left).  `consumed` receives the
// characters taken from the file plus one for the line end.
int32_t ReadDxfLineWhole(char* buffer, int32_t size, DxfFile* handle, int64_t* consumed);
// Writes the text with a CR before each LF; the byte count, or -1 (nothing
// written) when more than kDxfWriteLineBytes bytes were produced before one
// of its characters, or on a failure.
int32_t WriteDxfLine(const char* text, DxfFile* handle);
// Writes size * count bytes; count, or 0 when either is 0 or on a failure.
int32_t WriteDxfBytes(const void* data, int32_t size, int32_t count, DxfFile* handle);
// The logical position: the file's minus the unread bytes; -1 on a failure.
int64_t TellDxfFile(DxfFile* handle);
// Origin 0 begin, 1 logical position, 2 end; 0, or -1 on a failure.
int32_t SeekDxfFile(DxfFile* handle, int64_t offset, int32_t origin);
// The file's length in bytes (64-bit); -1 on a failure.
int64_t DxfFileLength(DxfFile* handle);

}  // namespace dxf
