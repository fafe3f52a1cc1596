// The archive through which every section of a native drawing file is
// written and read: typed values in a fixed order, and StreamArchive, the
// buffered little-endian binary form over an IStream.
#pragma once

#include <cstdint>
#include <cstring>

struct IStream;

namespace qvw {

// The operations stand in the order every implementation keeps.
class NativeArchive {
 public:
  virtual void WriteItemType(uint8_t code) = 0;
  virtual void WriteSectionCode(uint8_t code) = 0;
  // `context` is the section being written; it never reaches the file.
  virtual void WriteItemTag(int32_t context, uint8_t tag) = 0;
  virtual void WriteByte(uint8_t value) = 0;
  virtual void WriteFloat(float value) = 0;
  virtual void WriteDouble(double value) = 0;
  virtual void WriteShort(int16_t value) = 0;
  virtual int32_t WriteLong(int32_t value) = 0;
  // A length byte and at most 255 characters.
  virtual void WriteString(const char* text) = 0;
  // The characters and their terminator.
  virtual void WriteStringZ(const char* text) = 0;
  virtual void WriteBlock(const void* data, uint32_t count) = 0;
  virtual uint8_t ReadItemType() = 0;
  virtual uint8_t ReadSectionCode() = 0;
  virtual uint8_t ReadItemTag(int32_t context) = 0;
  virtual uint8_t ReadByte() = 0;
  virtual float ReadFloat() = 0;
  virtual double ReadDouble() = 0;
  virtual int16_t ReadShort() = 0;
  virtual int32_t ReadLong() = 0;
  // Returns the stored length + 1 (cut to size - 1 characters), 0 for size < 1.
  virtual int32_t ReadString(char* buffer, int32_t size) = 0;
  // Returns the number of characters stored.
  virtual int32_t ReadStringZ(char* buffer, int32_t size) = 0;
  virtual void ReadBlock(void* data, uint32_t count) = 0;
  virtual int32_t Tell() = 0;
  virtual void Seek(uint32_t position) = 0;
  virtual void Flush() = 0;
  virtual int32_t IsGood() = 0;
  virtual int32_t AtEnd() = 0;
  // A 16-bit length and at most 65535 characters.
  virtual void WriteLongString(const char* text) = 0;
  virtual int32_t ReadLongString(char* buffer, int32_t size) = 0;

  virtual ~NativeArchive() = default;
};

// The binary archive.  The stream is borrowed, never released.  The first
// transfer fixes the direction; the failure flag is set by a short read or
// write or a buffer that cannot be had, and only Seek clears it, so that a
// lost write can never be hidden by a later complete one.
class StreamArchive final : public NativeArchive {
 public:
  static constexpr uint32_t kBufferSize = 2048;

  explicit StreamArchive(IStream* stream) : stream_(stream) {}
  ~StreamArchive() override;
  StreamArchive(const StreamArchive&) = delete;
  StreamArchive& operator=(const StreamArchive&) = delete;

  void WriteItemType(uint8_t code) override { Put(&code, 1); }
  void WriteSectionCode(uint8_t code) override { Put(&code, 1); }
  void WriteItemTag(int32_t, uint8_t tag) override { Put(&tag, 1); }
  void WriteByte(uint8_t value) override { Put(&value, 1); }
  void WriteFloat(float value) override { Put(&value, 4); }
  void WriteDouble(double value) override { Put(&value, 8); }
  void WriteShort(int16_t value) override { Put(&value, 2); }
  int32_t WriteLong(int32_t value) override {
    Put(&value, 4);
    return 0;
  }
  void WriteString(const char* text) override;
  void WriteStringZ(const char* text) override;
  void WriteBlock(const void* data, uint32_t count) override { Put(data, count); }
  uint8_t ReadItemType() override { return Byte(); }
  uint8_t ReadSectionCode() override { return Byte(); }
  uint8_t ReadItemTag(int32_t) override { return Byte(); }
  uint8_t ReadByte() override { return Byte(); }
  float ReadFloat() override;
  double ReadDouble() override;
  int16_t ReadShort() override;
  int32_t ReadLong() override;
  int32_t ReadString(char* buffer, int32_t size) override;
  int32_t ReadStringZ(char* buffer, int32_t size) override;
  void ReadBlock(void* data, uint32_t count) override { Get(data, count); }
  int32_t Tell() override;
  void Seek(uint32_t position) override;
  void Flush() override;
  int32_t IsGood() override { return failed_ ? 0 : 1; }
  int32_t AtEnd() override { return failed_; }
  void WriteLongString(const char* text) override;
  int32_t ReadLongString(char* buffer, int32_t size) override;

 private:
  enum class Direction { kStoring, kLoading };

  // Transfers that fit the buffer are done here; the rest (the first
  // transfer, a full or empty buffer, a wrong direction, no bytes) by the
  // Slow forms.
  void Put(const void* data, uint32_t count) {
    if (direction_ == Direction::kStoring &&
        count - 1u < static_cast<uint32_t>(limit_ - cursor_)) {
      std::memcpy(cursor_, data, count);
      cursor_ += count;
      return;
    }
    PutSlow(data, count);
  }
  // A null `data` skips the bytes.
  void Get(void* data, uint32_t count) {
    if (direction_ == Direction::kLoading &&
        count - 1u < static_cast<uint32_t>(limit_ - cursor_)) {
      if (data) std::memcpy(data, cursor_, count);
      cursor_ += count;
      return;
    }
    GetSlow(data, count);
  }
  uint8_t Byte() {
    uint8_t v = 0xFF;
    Get(&v, 1);
    return v;
  }
  void PutSlow(const void* data, uint32_t count);
  void GetSlow(void* data, uint32_t count);
  bool MakeBuffer(Direction direction);
  int32_t CountedString(uint32_t length, char* buffer, int32_t size);
  // One stream call; the bytes moved (0 when the stream fails).
  uint32_t StreamRead(void* data, uint32_t count);
  uint32_t StreamWrite(const void* data, uint32_t count);
  bool StreamSkip(int64_t offset);

  IStream* stream_;
  int32_t failed_ = 0;
  Direction direction_ = Direction::kStoring;
  uint8_t* buffer_ = nullptr;
  uint8_t* cursor_ = nullptr;
  uint8_t* limit_ = nullptr;
};

// Test seam: when set, the archive's buffer allocation fails while the
// function answers true.
using ArchiveAllocHook = bool (*)();
ArchiveAllocHook SetArchiveAllocFailure(ArchiveAllocHook hook);

}  // namespace qvw
