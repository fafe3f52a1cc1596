// The 2.x reader's byte input: the file and memory sources and the window
// buffer with its little-endian decoders.
#include "old_input.h"

#include <cstring>

#include "modlx40.h"

namespace qvwold {

namespace {
constexpr size_t kWindow = 64 * 1024;
}

// Gives a short count near the end and 0 at or past it. With 10 bytes held, asking for 8 at offset
// 6 copies 4.
size_t MemorySource::ReadAt(uint64_t offset, void* out, size_t n) {
  if (offset >= size_) return 0;
  const size_t take = static_cast<size_t>(size_ - offset) < n ? static_cast<size_t>(size_ - offset) : n;
  std::memcpy(out, data_ + offset, take);
  return take;
}

FileSource::FileSource(const char* path) {
  if (!path || !*path) return;
  file_ = std::fopen(path, "rb");
  if (!file_) return;
  // The size is found by seeking to the end. If that fails the file is closed and the handle
  // nulled, so IsOpen reports false.
  if (fseeko(file_, 0, SEEK_END) != 0) {
    std::fclose(file_);
    file_ = nullptr;
    return;
  }
  const off_t end = ftello(file_);
  // A failed ftello returns -1 and gives size 0, after which ReadAt returns 0 for any offset.
  size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
}

FileSource::~FileSource() {
  if (file_) std::fclose(file_);
}

size_t FileSource::ReadAt(uint64_t offset, void* out, size_t n) {
  if (!file_ || offset >= size_) return 0;
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return std::fread(out, 1, n, file_);
}

// The window is placed to start at the current position, and it shrinks to what the source gave,
// so its size is the count of valid bytes.
bool OldInput::Fill() {
  if (!source_ || position_ >= size_) return false;
  window_.resize(kWindow);
  const size_t got = source_->ReadAt(position_, window_.data(), kWindow);
  window_.resize(got);
  window_start_ = position_;
  return got > 0;
}

bool OldInput::BytesAcross(void* out, size_t n) {
  auto* dst = static_cast<uint8_t*>(out);
  // The length is checked before anything is copied, so a request that is too long leaves the
  // output untouched.
  if (n > Left()) {
    position_ = size_;
    return false;
  }
  // Copies piece by piece, refilling when the position leaves the window. With a window over bytes
  // 0 to 65535, 8 bytes from 65530 come as 6, a refill at 65536, then 2.
  while (n > 0) {
    if (position_ < window_start_ || position_ >= window_start_ + window_.size()) {
      if (!Fill()) {
        position_ = size_;
        return false;
      }
    }
    const size_t at = static_cast<size_t>(position_ - window_start_);
    const size_t take = window_.size() - at < n ? window_.size() - at : n;
    std::memcpy(dst, window_.data() + at, take);
    dst += take;
    n -= take;
    position_ += take;
  }
  return true;
}

bool OldInput::Skip(uint64_t n) {
  if (n > Left()) {
    position_ = size_;
    return false;
  }
  position_ += n;
  return true;
}

// Unlike Skip, a refused offset leaves the position where it was.
bool OldInput::Seek(uint64_t offset) {
  if (offset > size_) return false;
  position_ = offset;
  return true;
}

bool OldInput::F64(double* v) {
  uint8_t b[8];
  if (!Bytes(b, 8)) return false;
  const uint64_t bits = static_cast<uint64_t>(LoadU32(b)) | (static_cast<uint64_t>(LoadU32(b + 4)) << 32);
  std::memcpy(v, &bits, sizeof *v);
  return true;
}

double LoadReal(const uint8_t* p) {
  double d = 0;
  Numeric6to8(p, &d);
  return d;
}

bool OldInput::PeekS16(int16_t* v) {
  const uint64_t at = position_;
  const bool ok = S16(v);
  // Restored on failure too, since a failed read moves the position to the end.
  position_ = at;
  return ok;
}

bool OldInput::Text(int32_t n, std::string* out) {
  // Checked before the string is sized, so a corrupt count cannot cause a large allocation.
  if (n < 0 || static_cast<uint64_t>(n) > Left()) {
    position_ = size_;
    return false;
  }
  out->assign(static_cast<size_t>(n), '\0');
  return n == 0 || Bytes(out->data(), static_cast<size_t>(n));
}

}  // namespace qvwold
