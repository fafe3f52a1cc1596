// The filters' stdio-like file layer over the class library's CFile: open,
// close, whole-item reads and writes, characters with line-end pairs read
// as one, text lines written with CR LF, tell and seek.  Failures come back
// as results (never as exceptions).  One state per filter module: the layer
// serves one open file at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mfc/file.h"

extern "C" {

// "rb"/"rt" read, "wb"/"wt" create or truncate for writing (both binary);
// null when the file cannot be opened or the mode is none of these.
CFile* FilterFileOpen(const char* path, const char* mode);
// 0; -1 when closing failed.  The handle is destroyed either way.
int32_t FilterFileClose(CFile* file);
// The number of whole items read (0 for a zero size or count, and when the
// file fails underneath).
size_t FilterFileRead(void* buffer, size_t size, size_t count, CFile* file);
// The count on success, 0 on failure (the position is then -1).
size_t FilterFileWrite(const void* buffer, size_t size, size_t count, CFile* file);
// The next byte (0 to 255), any pair of CR/LF bytes as its second byte;
// -1 at the end or on failure.
int32_t FilterFileGetChar(CFile* file);
// Writes the text with a CR before each LF; the bytes written, or -1 when
// the converted text and its zero do not fit 256 bytes or the write fails.
int32_t FilterFilePutString(const char* text, CFile* file);
// The logical position: -1 after a failed write or seek.
int32_t FilterFileTell(CFile* file);
// Origin 0 begin, 1 current, 2 end; 0, or -1 on failure.
int32_t FilterFileSeek(CFile* file, int32_t offset, int32_t origin);

}  // extern "C"
