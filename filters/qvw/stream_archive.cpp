// StreamArchive: the binary archive of native drawing files over an
// IStream, with one 2048-byte buffer and direct transfers of whole buffers.
#include <algorithm>
#include <cstring>
#include <new>

#include "archive.h"
#include "ole/storage.h"

namespace qvw {

namespace {
// Moves native values between memory and a stream through one buffer. The first transfer that
// reaches PutSlow or GetSlow makes the buffer and fixes the direction; slow transfers the other
// way then only set failed_. Transfer errors gather in failed_ instead of being returned, so a
// caller can read a group of values and test the archive once. While loading, the stream stands
// ahead of the reader, so Tell and Seek call Flush first to bring the two together.
ArchiveAllocHook g_alloc_failure = nullptr;
}  // namespace

// The hook is shared by all archives; when it returns true, MakeBuffer fails as if memory had run
// out. The old hook is returned so that a caller can put it back.
ArchiveAllocHook SetArchiveAllocFailure(ArchiveAllocHook hook) {
  ArchiveAllocHook old = g_alloc_failure;
  g_alloc_failure = hook;
  return old;
}

StreamArchive::~StreamArchive() {
  // A write error at this last flush can no longer be seen, so a caller that needs to know must
  // flush and test the archive earlier.
  if (direction_ == Direction::kStoring) Flush();
  delete[] buffer_;
}

bool StreamArchive::MakeBuffer(Direction direction) {
  if (g_alloc_failure && g_alloc_failure()) return false;
  buffer_ = new (std::nothrow) uint8_t[kBufferSize];
  if (!buffer_) return false;
  direction_ = direction;
  if (direction == Direction::kStoring) {
    cursor_ = buffer_;
    limit_ = buffer_ + kBufferSize;
  } else {
    // Cursor and limit both at the end mean that nothing is buffered, so the first read goes to
    // the stream.
    cursor_ = limit_ = buffer_ + kBufferSize;
  }
  return true;
}

uint32_t StreamArchive::StreamRead(void* data, uint32_t count) {
  ULONG got = 0;
  // A failed read counts as 0 bytes, just like the end of the stream. The cap below keeps
  // GetSlow's counts within what it asked for.
  if (FAILED(stream_->Read(data, count, &got))) return 0;
  return std::min<uint32_t>(got, count);
}

uint32_t StreamArchive::StreamWrite(const void* data, uint32_t count) {
  ULONG done = 0;
  if (FAILED(stream_->Write(data, count, &done))) return std::min<uint32_t>(done, count);
  return std::min<uint32_t>(done, count);
}

bool StreamArchive::StreamSkip(int64_t offset) {
  LARGE_INTEGER move;
  move.QuadPart = offset;
  return SUCCEEDED(stream_->Seek(move, STREAM_SEEK_CUR, nullptr));
}

void StreamArchive::PutSlow(const void* data, uint32_t n) {
  if (n == 0) return;
  auto* p = static_cast<const uint8_t*>(data);
  // An archive works in one direction: writes to a loading one are lost.
  if (!stream_ || (buffer_ && direction_ != Direction::kStoring)) {
    failed_ = 1;
    return;
  }
  if (!buffer_ && !MakeBuffer(Direction::kStoring)) {
    failed_ = 1;
    return;
  }
  uint32_t take = std::min<uint32_t>(n, static_cast<uint32_t>(limit_ - cursor_));
  std::memcpy(cursor_, p, take);
  cursor_ += take;
  p += take;
  n -= take;
  if (n == 0) return;
  // The flush empties the buffer, so the tail below fits. With 100 bytes free, a write of 5000
  // buffers 100, flushes, sends 4096 directly and keeps 804.
  Flush();
  uint32_t k = n - n % kBufferSize;
  if (k > 0) {
    if (StreamWrite(p, k) < k) {
      failed_ = 1;
      return;
    }
    p += k;
    n -= k;
  }
  std::memcpy(cursor_, p, n);
  cursor_ += n;
}

void StreamArchive::GetSlow(void* data, uint32_t n) {
  if (n == 0) return;
  auto* p = static_cast<uint8_t*>(data);
  if (buffer_ && direction_ != Direction::kLoading) {
    failed_ = 1;
    return;
  }
  uint32_t take = std::min<uint32_t>(n, static_cast<uint32_t>(limit_ - cursor_));
  if (take) {
    if (p) {
      std::memcpy(p, cursor_, take);
      p += take;
    }
    cursor_ += take;
    n -= take;
  }
  if (n == 0) return;
  if (!stream_) {
    failed_ = 1;
    return;
  }
  if (!buffer_ && !MakeBuffer(Direction::kLoading)) {
    failed_ = 1;
    return;
  }
  // Whole buffers go directly to the caller, or are passed over by a seek when `data` is null. The
  // loop is needed because a stream may deliver less than asked.
  uint32_t k = n - n % kBufferSize;
  uint32_t got = 0;
  if (k > 0) {
    if (p) {
      uint32_t last = 0;
      do {
        last = StreamRead(p + got, k - got);
        got += last;
      } while (got < k && last > 0);
      if (last == 0) failed_ = 1;
      p += got;
    } else if (StreamSkip(k)) {
      got = k;
    } else {
      failed_ = 1;
    }
    n -= got;
  }
  // Skipped after a short direct read. For a remainder of 604 it asks for a full 2048 but stops
  // once 604 have come; surplus bytes stay buffered for the next call.
  if (got == k && n > 0) {
    uint32_t filled = 0;
    while (filled < kBufferSize && filled < n) {
      uint32_t r = StreamRead(buffer_ + filled, kBufferSize - filled);
      if (r == 0) {
        failed_ = 1;
        break;
      }
      filled += r;
    }
    cursor_ = buffer_;
    limit_ = buffer_ + filled;
    take = std::min(n, filled);
    if (p) std::memcpy(p, cursor_, take);
    cursor_ += take;
    n -= take;
  }
  if (n > 0) failed_ = 1;
}

float StreamArchive::ReadFloat() {
  float v = 0;
  uint8_t b[4];
  // Bytes that a failed read does not deliver stay zero, here and in the readers below.
  std::memset(b, 0, 4);
  Get(b, 4);
  std::memcpy(&v, b, 4);
  return v;
}

double StreamArchive::ReadDouble() {
  uint8_t b[8] = {};
  Get(b, 8);
  double v;
  std::memcpy(&v, b, 8);
  return v;
}

int16_t StreamArchive::ReadShort() {
  uint8_t b[2] = {};
  Get(b, 2);
  int16_t v;
  std::memcpy(&v, b, 2);
  return v;
}

int32_t StreamArchive::ReadLong() {
  uint8_t b[4] = {};
  Get(b, 4);
  int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

void StreamArchive::WriteString(const char* text) {
  // Longer texts are cut to what the length byte can say, so that the
  // file stays readable.
  size_t length = text ? std::min<size_t>(std::strlen(text), 255) : 0;
  uint8_t l = static_cast<uint8_t>(length);
  WriteByte(l);
  if (length) Put(text, static_cast<uint32_t>(length));
}

void StreamArchive::WriteLongString(const char* text) {
  size_t length = text ? std::min<size_t>(std::strlen(text), 65535) : 0;
  // The length keeps its 16 bits: 40000 is stored as -25536, and ReadLongString turns it back into
  // 40000.
  WriteShort(static_cast<int16_t>(static_cast<uint16_t>(length)));
  if (length) Put(text, static_cast<uint32_t>(length));
}

void StreamArchive::WriteStringZ(const char* text) {
  if (!text) text = "";
  Put(text, static_cast<uint32_t>(std::strlen(text) + 1));
}

// Consumes the whole text even when the buffer is small, so the next item is read from its right
// place. Length 10 with size 6 keeps 5 characters, skips 5 and returns 6, counting the terminator.
int32_t StreamArchive::CountedString(uint32_t length, char* buffer, int32_t size) {
  uint32_t keep = length, surplus = 0;
  uint32_t room = size >= 1 ? static_cast<uint32_t>(size - 1) : 0;
  if (keep > room) {
    surplus = keep - room;
    keep = room;
  }
  if (keep > 0) Get(buffer, keep);
  if (surplus) Get(nullptr, surplus);
  if (size < 1) return 0;
  buffer[keep] = 0;
  return static_cast<int32_t>(keep) + 1;
}

int32_t StreamArchive::ReadString(char* buffer, int32_t size) {
  uint8_t length = 0;
  Get(&length, 1);
  return CountedString(length, buffer, size);
}

int32_t StreamArchive::ReadLongString(char* buffer, int32_t size) {
  uint16_t length = static_cast<uint16_t>(ReadShort());
  return CountedString(length, buffer, size);
}

int32_t StreamArchive::ReadStringZ(char* buffer, int32_t size) {
  int32_t stored = 0;
  // Reads up to the zero byte even after the buffer is full. Unlike CountedString, the result
  // leaves out the terminator.
  while (!AtEnd()) {
    uint8_t c = 0;
    Get(&c, 1);
    if (c == 0) break;
    if (size >= 1 && stored < size - 1) buffer[stored++] = static_cast<char>(c);
  }
  if (size < 1) return 0;
  buffer[stored] = 0;
  return stored;
}

int32_t StreamArchive::Tell() {
  Flush();
  if (!stream_) return -1;
  LARGE_INTEGER zero;
  zero.QuadPart = 0;
  ULARGE_INTEGER position;
  if (FAILED(stream_->Seek(zero, STREAM_SEEK_CUR, &position)) || position.QuadPart > 0xFFFFFFFFu) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(position.QuadPart));
}

void StreamArchive::Seek(uint32_t position) {
  Flush();
  // Cleared after the flush, so that the flag then tells only whether this seek worked.
  failed_ = 0;
  if (!stream_) return;
  LARGE_INTEGER move;
  move.QuadPart = position;
  if (FAILED(stream_->Seek(move, STREAM_SEEK_SET, nullptr))) failed_ = 1;
}

void StreamArchive::Flush() {
  if (!stream_ || !buffer_) return;
  if (direction_ == Direction::kStoring) {
    uint32_t waiting = static_cast<uint32_t>(cursor_ - buffer_);
    if (waiting == 0) return;
    uint32_t done = StreamWrite(buffer_, waiting);
    cursor_ = buffer_;
    if (done < waiting) failed_ = 1;
  } else if (cursor_ < limit_) {
    // Gives back what was read ahead: with 48 of 2048 bytes used, the stream moves back 2000.
    if (!StreamSkip(-static_cast<int64_t>(limit_ - cursor_))) failed_ = 1;
    cursor_ = limit_;
  }
}

}  // namespace qvw
