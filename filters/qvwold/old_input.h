// The byte input of the 2.x reader: a source (a file or a block of memory)
// read through one window buffer, with every number decoded explicitly in
// little-endian order.  Reads past the end fail and leave the position at
// the end; nothing is ever read beyond the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qvwold {

// Where the bytes come from: random reads by offset.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to n bytes from the offset; the number copied.
  virtual size_t ReadAt(uint64_t offset, void* out, size_t n) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* out, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// A file opened for binary reading; closed when destroyed.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const char* path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t offset, void* out, size_t n) override;

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
};

// Decoders of little-endian fields (the buffer holds enough bytes).
inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t LoadS16(const uint8_t* p) { return static_cast<int16_t>(LoadU16(p)); }
inline uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
double LoadReal(const uint8_t* p);

class OldInput {
 public:
  explicit OldInput(ByteSource* source) : source_(source), size_(source ? source->Size() : 0) {}

  uint64_t Tell() const { return position_; }
  uint64_t Size() const { return size_; }
  uint64_t Left() const { return size_ - position_; }

  // All of n bytes, or false (the position then stands at the end).
  bool Bytes(void* out, size_t n) {
    // Most reads lie inside the window.
    const uint64_t at = position_ - window_start_;
    if (position_ >= window_start_ && at <= window_.size() && n <= window_.size() - at) {
      if (n) std::memcpy(out, window_.data() + at, n);
      position_ += n;
      return true;
    }
    return BytesAcross(out, n);
  }
  bool Skip(uint64_t n);
  // Moves to an offset within the source (the end included).
  bool Seek(uint64_t offset);

  bool U8(uint8_t* v) { return Bytes(v, 1); }
  bool S16(int16_t* v) {
    uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    *v = static_cast<int16_t>(LoadU16(b));
    return true;
  }
  bool S32(int32_t* v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *v = static_cast<int32_t>(LoadU32(b));
    return true;
  }
  bool F64(double* v);
  // A 6-byte real, through the engine's conversion.
  bool Real(double* v) {
    uint8_t b[6];
    if (!Bytes(b, 6)) return false;
    *v = LoadReal(b);
    return true;
  }
  // The next short without consuming it.
  bool PeekS16(int16_t* v);
  // A string of n bytes (n checked against what is left).
  bool Text(int32_t n, std::string* out);

 private:
  bool Fill();
  bool BytesAcross(void* out, size_t n);

  ByteSource* source_;
  uint64_t size_;
  uint64_t position_ = 0;
  // The window: bytes [window_start_, window_start_ + window_.size()).
  std::vector<uint8_t> window_;
  uint64_t window_start_ = 0;
};


}  // namespace qvwold
