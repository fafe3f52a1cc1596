// TextArchive: the archive of the text exchange file, every value one
// CR LF-terminated line of text, over a file descriptor that the caller
// opened and closes.  FdStreamBuf is the small two-way stream buffer it
// reads and writes through.
#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>

#include "archive.h"

namespace qvw {

// A buffered stream over a descriptor it never closes.  Writes reach the
// descriptor on sync (a failed write makes sync answer -1, which the
// stream turns into its bad flag); reads refill the get area.
class FdStreamBuf final : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd);
  ~FdStreamBuf() override;
  FdStreamBuf(const FdStreamBuf&) = delete;
  FdStreamBuf& operator=(const FdStreamBuf&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  int_type underflow() override;
  int sync() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  static constexpr int kSize = 8192;
  // Writes the put area out; false when the descriptor refused bytes.
  bool WriteOut();
  // Gives back the read-ahead so that the descriptor's offset is the
  // stream's logical position.
  bool DropReadAhead();

  int fd_;
  char in_[kSize];
  char out_[kSize];
};

// Reads of numbers that find none answer 255 (codes and bytes) or 0; the
// stream's flags are what IsGood and AtEnd report.
class TextArchive final : public NativeArchive {
 public:
  // Lines are skipped, and codes skipped to their "(", by at most this many
  // characters.
  static constexpr std::streamsize kSkipLimit = 1024;

  explicit TextArchive(int fd);
  TextArchive(const TextArchive&) = delete;
  TextArchive& operator=(const TextArchive&) = delete;

  void WriteItemType(uint8_t code) override { CodeLine("IT( ", code); }
  void WriteSectionCode(uint8_t code) override { CodeLine("IS( ", code); }
  void WriteItemTag(int32_t, uint8_t tag) override { CodeLine("IE( ", tag); }
  void WriteByte(uint8_t value) override { NumberLine(value); }
  void WriteFloat(float value) override { RealLine(static_cast<double>(value)); }
  void WriteDouble(double value) override { RealLine(value); }
  void WriteShort(int16_t value) override { NumberLine(static_cast<uint16_t>(value)); }
  int32_t WriteLong(int32_t value) override {
    NumberLine(value);
    return 0;
  }
  void WriteString(const char* text) override { WriteStringZ(text); }
  void WriteStringZ(const char* text) override;
  void WriteBlock(const void* data, uint32_t count) override;
  uint8_t ReadItemType() override { return Code(); }
  uint8_t ReadSectionCode() override { return Code(); }
  uint8_t ReadItemTag(int32_t) override { return Code(); }
  uint8_t ReadByte() override;
  float ReadFloat() override;
  double ReadDouble() override;
  int16_t ReadShort() override;
  int32_t ReadLong() override;
  int32_t ReadString(char* buffer, int32_t size) override { return ReadStringZ(buffer, size); }
  // Returns the characters stored + 1, 0 for a size below 1.
  int32_t ReadStringZ(char* buffer, int32_t size) override;
  void ReadBlock(void* data, uint32_t count) override;
  int32_t Tell() override;
  void Seek(uint32_t position) override;  // ends any block
  void Flush() override { stream_.flush(); }
  int32_t IsGood() override { return stream_.good() ? 1 : 0; }
  int32_t AtEnd() override { return stream_.eof() ? 1 : 0; }
  void WriteLongString(const char* text) override { WriteStringZ(text); }
  int32_t ReadLongString(char* buffer, int32_t size) override { return ReadStringZ(buffer, size); }

 private:
  void Put(const char* text, size_t length) { stream_.write(text, static_cast<std::streamsize>(length)); }
  void CodeLine(const char* prefix, uint8_t code);
  void NumberLine(int64_t value);
  void RealLine(double value);
  uint8_t Code();
  // Every read but ReadBlock ends here, which also ends any block.
  void SkipLine() {
    stream_.ignore(kSkipLimit, '\n');
    block_left_ = 0;
  }

  FdStreamBuf buffer_;
  std::iostream stream_;
  // What the last ReadBlock left of its block's stated count.  A reader
  // that takes one written block in pieces (whole lines of 16 each) calls
  // ReadBlock again at once: that call continues the block, no header.
  uint64_t block_left_ = 0;
};

}  // namespace qvw
