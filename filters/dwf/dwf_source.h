// The DWF reader's input: a file buffer with a stack of pushed sources
// (texts the reader parses as if they stood in the file, decoded chunks,
// bytes put back), and the buffer that expands compressed blocks while the
// reader parses through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <streambuf>
#include <vector>

namespace dwf {

class CDwfSourceBuffer : public std::streambuf {
 public:
  CDwfSourceBuffer();
  // Reads from a buffer of the caller's (owned); tests and the fuzz target
  // read from memory this way.
  explicit CDwfSourceBuffer(std::unique_ptr<std::streambuf> file);
  ~CDwfSourceBuffer() override;
  CDwfSourceBuffer(const CDwfSourceBuffer&) = delete;
  CDwfSourceBuffer& operator=(const CDwfSourceBuffer&) = delete;

  // Opens the file for binary reading (never made); false when it cannot be.
  bool Open(const char* path);
  bool IsOpen() const { return m_file != nullptr; }

  // Makes the bytes the next ones read; what was being read goes on after
  // them.  The bytes stay the caller's and must outlive their reading.
  void PushSource(const char* start, size_t length);
  // Entries on the stack of pushed sources.
  size_t Depth() const { return m_stack.size(); }
  // The file's size in bytes (-1 when unknown), the read position kept.
  int64_t FileSize();

 protected:
  int_type underflow() override;
  int_type pbackfail(int_type c) override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

  // Drops used-up pushed areas; refills the file's own area when it is
  // current and used up.  False at the end of the file.
  bool Fill();
  // The next byte below any decoding (-1 at the end of the input).
  int RawByte();
  // Forgets the bytes put back (only once no pushed area refers to them).
  void ClearPutBack() { m_put_back.clear(); }

  struct Entry {
    char* start;
    char* next;
    char* end;
  };
  std::vector<Entry> m_stack;

 private:
  std::unique_ptr<std::streambuf> m_file;
  std::vector<char> m_area;      // the file's own get area
  int64_t m_area_end = 0;        // file position just past m_area's bytes
  std::deque<char> m_put_back;   // bytes put back where no room was left
};

class CDwfLzSourceBuffer : public CDwfSourceBuffer {
 public:
  using CDwfSourceBuffer::CDwfSourceBuffer;
  ~CDwfLzSourceBuffer() override;

  // The file version the history rule follows (set from the header).
  void SetVersion(float version) { m_version = version; }
  float Version() const { return m_version; }
  bool Decompressing() const { return m_decompressing; }
  // The moniker of a block was read: decode from here on until the end
  // token.  A block opened inside compressed data is refused (false).
  bool StartDecompression();
  // A fault in the compressed data (a match reaching before the block's own
  // output in a file of version 0.23 or later): the library code, else 0.
  // Once set, the input ends (end of file) after the chunk being read.
  int32_t Error() const { return m_error; }

 protected:
  int_type underflow() override;

 private:
  // Reads the next token into the chunk and pushes it; false at the end of
  // the input or on a fault.
  bool DecodeToken();
  void Append(uint8_t byte);

  float m_version = 0.0f;
  bool m_decompressing = false;
  bool m_chunk_current = false;  // the chunk is the get area on top
  std::vector<uint8_t> m_history;
  std::vector<char> m_chunk;
  uint16_t m_position = 0;
  bool m_wrapped = false;
  uint32_t m_block_output = 0;  // bytes this block produced, up to 65,536
  int32_t m_error = 0;
};

}  // namespace dwf
