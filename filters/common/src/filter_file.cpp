// The filters' file layer: CFile calls wrapped so that their exceptions
// become stdio-style results, with one read buffer for character reads and
// a logical position the callers measure records with.
#include "filters/filter_file.h"

#include <cstring>
#include <new>

namespace {

// The one state of this filter module's layer.
struct FilterFileState {
  // Filled by FilterFileGetChar only; FilterFileRead goes straight to the file.
  unsigned char buffer[1024];
  int32_t next = 0;
  int32_t left = 0;
  // Counts the bytes handed out, not those buffered: after one character from a full buffer it is
  // 1, while the CFile already stands at 1024.
  int32_t position = 0;
};
FilterFileState g_state;

void Reset() {
  g_state.next = 0;
  g_state.left = 0;
  g_state.position = 0;
}

int32_t PositionOf(CFile* file) { return static_cast<int32_t>(file->GetPosition()); }

// Refills the buffer when it is empty: 1 with a byte ready, 0 at the end,
// -1 when the read failed.
int Fill(CFile* file) {
  // Unread bytes are never overwritten; the file is read again only when all of them are taken.
  if (g_state.left > 0) return 1;
  g_state.next = 0;
  try {
    g_state.left = static_cast<int32_t>(file->Read(g_state.buffer, sizeof g_state.buffer));
  } catch (CException* e) {
    e->Delete();
    g_state.left = 0;
    return -1;
  }
  return g_state.left > 0 ? 1 : 0;
}

// Call only after Fill has answered 1, since nothing here checks that a byte is left.
int32_t Take() {
  const int32_t c = g_state.buffer[g_state.next];
  ++g_state.next;
  --g_state.left;
  ++g_state.position;
  return c;
}

bool IsLineEnd(int32_t c) { return c == 13 || c == 10; }

}  // namespace

extern "C" {

CFile* FilterFileOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  UINT flags;
  if (std::strcmp(mode, "wb") == 0 || std::strcmp(mode, "wt") == 0) {
    // Text modes open as binary too, as the line ends are handled in FilterFileGetChar and
    // FilterFilePutString.
    flags = CFile::modeCreate | CFile::modeWrite | CFile::typeBinary;
  } else if (std::strcmp(mode, "rb") == 0 || std::strcmp(mode, "rt") == 0) {
    flags = CFile::modeRead | CFile::typeBinary;
  } else {
    return nullptr;
  }
  CFile* file = new (std::nothrow) CFile();
  if (!file) return nullptr;
  // The state belongs to the module and not to the handle, so opening a file clears it, even when
  // the open then fails.
  Reset();
  bool opened = false;
  try {
    opened = file->Open(path, flags, nullptr) != FALSE;
  } catch (CException* e) {
    e->Delete();
  }
  if (!opened) {
    delete file;
    return nullptr;
  }
  return file;
}

int32_t FilterFileClose(CFile* file) {
  Reset();
  if (!file) return -1;
  int32_t result = 0;
  try {
    file->Close();
  } catch (CException* e) {
    e->Delete();
    result = -1;
  }
  delete file;
  return result;
}

size_t FilterFileRead(void* buffer, size_t size, size_t count, CFile* file) {
  if (size == 0 || count == 0) return 0;
  // The division keeps size * count within 32 bits: with items of 4 bytes, at most 1073741823 of
  // them are accepted.
  if (!file || !buffer || count > 0xFFFFFFFFu / size) return 0;
  UINT got = 0;
  try {
    got = file->Read(buffer, static_cast<UINT>(size * count));
    g_state.position = PositionOf(file);
  } catch (CException* e) {
    // A failing medium reads as the end of the data.
    e->Delete();
    return 0;
  }
  // A partial item at the end is not counted, though the position includes it: 10 bytes read as
  // items of 4 give 2 and move the position by 10.
  return got / size;
}

size_t FilterFileWrite(const void* buffer, size_t size, size_t count, CFile* file) {
  if (size == 0 || count == 0) return 0;
  if (!file || !buffer || count > 0xFFFFFFFFu / size) return 0;
  try {
    file->Write(buffer, static_cast<UINT>(size * count));
    g_state.position = PositionOf(file);
  } catch (CException* e) {
    e->Delete();
    g_state.position = -1;
    return 0;
  }
  return count;
}

int32_t FilterFileGetChar(CFile* file) {
  if (!file) return -1;
  if (Fill(file) <= 0) return -1;
  const int32_t c = Take();
  if (!IsLineEnd(c)) return c;
  // The second byte of a pair may lie beyond the buffer's end, so the buffer is refilled before
  // looking. "A", CR, LF, "B" reads as 65, 10, 66; two LFs in a row also read as one.
  const int more = Fill(file);
  if (more < 0) return -1;
  // A single line end as the file's last byte is answered as it is.
  if (more == 0) return c;
  if (IsLineEnd(g_state.buffer[g_state.next])) return Take();
  return c;
}

int32_t FilterFilePutString(const char* text, CFile* file) {
  if (!text || !file) return -1;
  char converted[256];
  size_t n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') {
      // One byte is always kept for the closing zero, so at most 255 converted bytes fit. Longer
      // text is refused before anything is written.
      if (n + 1 >= sizeof converted) return -1;
      converted[n++] = '\r';
    }
    if (n + 1 >= sizeof converted) return -1;
    converted[n++] = *p;
  }
  converted[n] = 0;
  try {
    file->Write(converted, static_cast<UINT>(n));
    g_state.position = PositionOf(file);
  } catch (CException* e) {
    e->Delete();
    g_state.position = -1;
    return -1;
  }
  return static_cast<int32_t>(n);
}

int32_t FilterFileTell(CFile*) { return g_state.position; }

int32_t FilterFileSeek(CFile* file, int32_t offset, int32_t origin) {
  g_state.next = 0;
  g_state.left = 0;
  if (!file) return -1;
  UINT from = static_cast<UINT>(origin);
  LONG target = offset;
  // The CFile may be ahead of the logical position by the buffered bytes, so a relative seek is
  // turned into an absolute one: from position 1, an offset of 10 goes to 11 even if the CFile
  // stands at 1024.
  if (origin == 1) {
    from = CFile::begin;
    target = static_cast<LONG>(static_cast<int64_t>(offset) + g_state.position);
  }
  try {
    file->Seek(target, from);
    g_state.position = PositionOf(file);
  } catch (CException* e) {
    e->Delete();
    g_state.position = -1;
    return -1;
  }
  return 0;
}

}  // extern "C"
