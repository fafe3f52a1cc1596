// The library's checked streams over standard stream buffers: typed values
// written and read as text (the "C" locale's number formatting) or as
// binary bytes in a chosen byte order.  Every failed write or read raises
// the library exception with its code, so readers and writers never go on
// with a broken file.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

#include "mfc/cstring.h"

// --- Output -----------------------------------------------------------------

class CCheckedOStream : public std::ostream {
 public:
  // A stream over the buffer, which it owns and deletes (null: every write
  // fails).  `open` says whether the writer's file was opened: a failed
  // write raises -32766 when it was, -32765 when not.
  explicit CCheckedOStream(std::streambuf* owned_buffer = nullptr, int32_t open = 0);
  ~CCheckedOStream() override;
  CCheckedOStream(const CCheckedOStream&) = delete;
  CCheckedOStream& operator=(const CCheckedOStream&) = delete;

  // A stream writing a new (or emptied) file at the path, in binary file
  // mode; the open flag tells whether the file could be opened.
  static CCheckedOStream* OpenFile(const char* path);

  // Each typed write returns the stream.  Text mode: the value formatted
  // with the stream's flags and precision.  Binary mode: the bytes, 16- and
  // 32-bit values in the stream's byte order, floats and doubles in memory
  // order (least significant byte first) whatever the byte order.
  CCheckedOStream& WriteUnsignedChar(uint8_t value);
  CCheckedOStream& WriteSignedChar(int8_t value);
  CCheckedOStream& WriteUnsignedShort(uint16_t value);
  CCheckedOStream& WriteShort(int16_t value);
  CCheckedOStream& WriteUnsignedLong(uint32_t value);
  CCheckedOStream& WriteLong(int32_t value);
  CCheckedOStream& WriteFloat(float value);
  CCheckedOStream& WriteDouble(double value);
  // Text mode only: the value as a decimal number; nothing in binary mode.
  CCheckedOStream& WriteTextInt(int32_t value);

  CString m_name;
  int32_t m_open = 0;
  int32_t m_binary = 0;      // 0 text
  int32_t m_byte_order = 0;  // 1 most significant byte first, else least first

 private:
  CCheckedOStream& WriteByte(uint8_t byte);
  CCheckedOStream& WriteOrdered(uint32_t value, int bytes);
  CCheckedOStream& WriteRaw(const void* data, int bytes);
  std::streambuf* m_buffer = nullptr;  // owned
};

// Raises -32766 (open flag set) or -32765 when the stream's state is not good.
void CheckStreamState(CCheckedOStream& stream);

// Manipulators: binary mode on, off; CR LF in text mode (nothing in binary).
CCheckedOStream& BinaryOn(CCheckedOStream& stream);
CCheckedOStream& BinaryOff(CCheckedOStream& stream);
CCheckedOStream& TextNewLine(CCheckedOStream& stream);
inline CCheckedOStream& operator<<(CCheckedOStream& stream, CCheckedOStream& (*manipulator)(CCheckedOStream&)) {
  return manipulator(stream);
}

// --- Input ------------------------------------------------------------------

class CCheckedIStream : public std::istream {
 public:
  // A stream over the buffer, which it owns and deletes (null: every read
  // fails).  Text mode, white space skipped, until SetBinary.
  explicit CCheckedIStream(std::streambuf* owned_buffer = nullptr);
  ~CCheckedIStream() override;
  CCheckedIStream(const CCheckedIStream&) = delete;
  CCheckedIStream& operator=(const CCheckedIStream&) = delete;

  // A stream reading the file at the path (never made); a file that cannot
  // be opened gives a stream whose first read fails.
  static CCheckedIStream* OpenFile(const char* path);

  // Binary: values are raw bytes (white space not skipped); text: values
  // are decimal numbers between white space.
  void SetBinary();
  void SetText();
  void SetByteOrder(int32_t byte_order) { m_byte_order = byte_order; }
  int32_t IsBinary() const { return m_binary; }

  // Each typed read returns the stream and raises the library code of a
  // failed read (CheckReadState) or of a value out of the type's range
  // (-32761).  In binary mode byte order 1 takes the first byte read as the
  // most significant; floats and doubles are raw bytes in memory order.
  CCheckedIStream& ReadString(CString& word);
  // One character (after white space in text mode); -32762 when it differs.
  CCheckedIStream& ReadExpectedChar(char expected);
  CCheckedIStream& ReadUnsignedChar(uint8_t& value);
  CCheckedIStream& ReadSignedChar(int8_t& value);
  CCheckedIStream& ReadUnsignedShort(uint16_t& value);
  CCheckedIStream& ReadShort(int16_t& value);
  // Text: a number read as a double and truncated; only the upper bound is
  // checked, so a negative value keeps its truncated two's complement.
  CCheckedIStream& ReadUnsignedLong(uint32_t& value);
  // Text: a number read as a double and truncated; -2147483647 .. 2147483647.
  CCheckedIStream& ReadLong(int32_t& value);
  CCheckedIStream& ReadFloat(float& value);
  CCheckedIStream& ReadDouble(double& value);

  CString m_name;
  int32_t m_binary = 0;
  int32_t m_byte_order = 0;

 private:
  uint8_t ReadByte();
  uint32_t ReadOrdered(int bytes);
  void ReadRaw(void* data, int bytes);
  int64_t ReadTextInteger();
  template <typename T>
  T ReadTextNumber();
  std::streambuf* m_buffer = nullptr;  // owned
};

// Raises -32764 when the end-of-file bit is set, else -32767 for the bad
// bit, else -32762 for the fail bit; nothing when the stream is good.
void CheckReadState(std::istream& stream);
