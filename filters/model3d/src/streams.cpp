// The checked output and input streams: typed values as text or binary
// bytes, every write and read followed by a state check that raises the
// library's codes.
#include "model3d/streams.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <locale>

#include "model3d/errors.h"

namespace {

// Writes and reads typed values through standard streams, in a text or a binary form chosen by
// each stream's mode flag. Binary integers pass through WriteOrdered and ReadOrdered, which follow
// the stream's byte order, and end in single checked bytes; text values use the standard operators
// and are checked after each one. Opening a file does not report failure itself: the first write
// or read does. Reader and writer must agree on mode and byte order, as nothing in the data set
// down here records them.
void RaiseRange() { model3d::ThrowModelError(model3d::kIllegalValue); }

}  // namespace

// --- CCheckedOStream ----------------------------------------------------------

CCheckedOStream::CCheckedOStream(std::streambuf* owned_buffer, int32_t open)
    : std::ostream(owned_buffer), m_open(open), m_buffer(owned_buffer) {
  // The classic locale fixes the decimal point and leaves out digit grouping, whatever the
  // program's global locale is.
  imbue(std::locale::classic());
}

CCheckedOStream::~CCheckedOStream() {
  // The buffer may still hold bytes for its target; a failure here has no
  // one left to be told.
  if (m_buffer) m_buffer->pubsync();
  delete m_buffer;
}

// Returns a stream even when the file cannot be opened. Its buffer is then closed, the first write
// fails, and CheckStreamState reports kFileNotOpen because m_open is 0. The caller owns the
// stream.
CCheckedOStream* CCheckedOStream::OpenFile(const char* path) {
  auto* file = new std::filebuf;
  const bool opened = path && file->open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  auto* stream = new CCheckedOStream(file, opened ? 1 : 0);
  if (path) stream->m_name = path;
  return stream;
}

void CheckStreamState(CCheckedOStream& stream) {
  // Error bits stay set, so after one failure every later checked write raises again unless the
  // state is cleared.
  if (stream.rdstate() == std::ios::goodbit) return;
  model3d::ThrowModelError(stream.m_open ? model3d::kWriteError : model3d::kFileNotOpen);
}

CCheckedOStream& CCheckedOStream::WriteByte(uint8_t byte) {
  put(static_cast<char>(byte));
  CheckStreamState(*this);
  return *this;
}

CCheckedOStream& CCheckedOStream::WriteOrdered(uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    // Order 1 puts the most significant byte first: 0x1234 in two bytes uses shifts 8 and 0 and
    // gives 12 34. With another order the shifts are 0 and 8, giving 34 12.
    const int shift = m_byte_order == 1 ? 8 * (bytes - 1 - i) : 8 * i;
    WriteByte(static_cast<uint8_t>(value >> shift));
  }
  return *this;
}

// The stream's byte order has no effect on these bytes.
CCheckedOStream& CCheckedOStream::WriteRaw(const void* data, int bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (int i = 0; i < bytes; ++i) WriteByte(p[i]);
  return *this;
}

// Text needs the cast to unsigned, as a uint8_t would be inserted as a character: 65 has to appear
// as 65, not as A.
CCheckedOStream& CCheckedOStream::WriteUnsignedChar(uint8_t value) {
  if (m_binary) return WriteByte(value);
  *this << static_cast<unsigned>(value);
  CheckStreamState(*this);
  return *this;
}

CCheckedOStream& CCheckedOStream::WriteSignedChar(int8_t value) {
  if (m_binary) return WriteByte(static_cast<uint8_t>(value));
  *this << static_cast<int>(value);
  CheckStreamState(*this);
  return *this;
}

CCheckedOStream& CCheckedOStream::WriteUnsignedShort(uint16_t value) {
  if (m_binary) return WriteOrdered(value, 2);
  *this << value;
  CheckStreamState(*this);
  return *this;
}

CCheckedOStream& CCheckedOStream::WriteShort(int16_t value) {
  if (m_binary) return WriteOrdered(static_cast<uint16_t>(value), 2);
  *this << value;
  CheckStreamState(*this);
  return *this;
}

CCheckedOStream& CCheckedOStream::WriteUnsignedLong(uint32_t value) {
  if (m_binary) return WriteOrdered(value, 4);
  *this << value;
  CheckStreamState(*this);
  return *this;
}

CCheckedOStream& CCheckedOStream::WriteLong(int32_t value) {
  if (m_binary) return WriteOrdered(static_cast<uint32_t>(value), 4);
  *this << value;
  CheckStreamState(*this);
  return *this;
}

// Floats and doubles go out in memory order, which is least significant
// byte first on every machine this library runs on.
CCheckedOStream& CCheckedOStream::WriteFloat(float value) {
  if (m_binary) return WriteRaw(&value, sizeof value);
  *this << static_cast<double>(value);
  CheckStreamState(*this);
  return *this;
}

// Text uses the stream's precision, which the constructor leaves at the standard six digits:
// 1234567.0 is written as 1.23457e+06.
CCheckedOStream& CCheckedOStream::WriteDouble(double value) {
  if (m_binary) return WriteRaw(&value, sizeof value);
  *this << value;
  CheckStreamState(*this);
  return *this;
}

// Writes nothing in binary mode, so a reader of the binary form must not expect this value.
CCheckedOStream& CCheckedOStream::WriteTextInt(int32_t value) {
  if (m_binary) return *this;
  *this << value;
  CheckStreamState(*this);
  return *this;
}

// Holds for all later writes until BinaryOff; what is already written stays as it is.
CCheckedOStream& BinaryOn(CCheckedOStream& stream) {
  stream.m_binary = 1;
  return stream;
}

CCheckedOStream& BinaryOff(CCheckedOStream& stream) {
  stream.m_binary = 0;
  return stream;
}

CCheckedOStream& TextNewLine(CCheckedOStream& stream) {
  if (stream.m_binary) return stream;
  // Both characters are given because OpenFile opens in binary mode, where no line-end translation
  // takes place.
  stream << "\r\n";
  CheckStreamState(stream);
  return stream;
}

// --- CCheckedIStream ----------------------------------------------------------

CCheckedIStream::CCheckedIStream(std::streambuf* owned_buffer) : std::istream(owned_buffer), m_buffer(owned_buffer) {
  imbue(std::locale::classic());
  setf(std::ios::skipws);
}

CCheckedIStream::~CCheckedIStream() { delete m_buffer; }

CCheckedIStream* CCheckedIStream::OpenFile(const char* path) {
  auto* file = new std::filebuf;
  const bool opened = path && file->open(path, std::ios::in | std::ios::binary);
  auto* stream = new CCheckedIStream(file);
  if (path) stream->m_name = path;
  // The bad bit makes the first read raise kReadError, as this class keeps no separate open flag.
  if (!opened) stream->setstate(std::ios::badbit);
  return stream;
}

void CCheckedIStream::SetBinary() {
  m_binary = 1;
  // ReadExpectedChar uses the formatted operator in both modes; with skipping on, it would pass
  // over data bytes such as 0x20.
  unsetf(std::ios::skipws);
}

void CCheckedIStream::SetText() {
  m_binary = 0;
  setf(std::ios::skipws);
}

void CheckReadState(std::istream& stream) {
  const std::ios::iostate state = stream.rdstate();
  if (state == std::ios::goodbit) return;
  // Tested first because a read past the end sets the fail bit too. A text number or word also
  // needs some character after it: 12 as the very last bytes is parsed, but sets the end bit and
  // raises here.
  if (state & std::ios::eofbit) model3d::ThrowModelError(model3d::kUnexpectedEof);
  if (state & std::ios::badbit) model3d::ThrowModelError(model3d::kReadError);
  model3d::ThrowModelError(model3d::kIllegalFormat);
}

uint8_t CCheckedIStream::ReadByte() {
  const int c = get();
  // Must come before the cast, which would turn the end-of-file result into the ordinary byte 255.
  CheckReadState(*this);
  return static_cast<uint8_t>(c);
}

uint32_t CCheckedIStream::ReadOrdered(int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const uint32_t byte = ReadByte();
    // Reverses WriteOrdered: bytes 12 34 give 0x1234 in order 1 and 0x3412 otherwise. Four bytes
    // fill the result.
    value = m_byte_order == 1 ? (value << 8) | byte : value | (byte << (8 * i));
  }
  return value;
}

void CCheckedIStream::ReadRaw(void* data, int bytes) {
  auto* p = static_cast<uint8_t*>(data);
  for (int i = 0; i < bytes; ++i) p[i] = ReadByte();
}

// A decimal integer; beyond the 64-bit range is a value out of range, not
// a malformed number.
int64_t CCheckedIStream::ReadTextInteger() {
  long long value = 0;
  *this >> value;
  // On overflow the extraction stores the nearest limit and sets the fail bit. Both are tested,
  // since a limit value read without failure is valid, and this must precede the general check,
  // which would report another code.
  if (fail() && !bad() &&
      (value == std::numeric_limits<long long>::max() || value == std::numeric_limits<long long>::min()))
    RaiseRange();
  CheckReadState(*this);
  return value;
}

// A decimal number; one too large for the type is out of range as well.
template <typename T>
T CCheckedIStream::ReadTextNumber() {
  T value = 0;
  *this >> value;
  if (fail() && !bad() && std::fabs(value) == std::numeric_limits<T>::max()) RaiseRange();
  CheckReadState(*this);
  return value;
}

CCheckedIStream& CCheckedIStream::ReadString(CString& word) {
  std::string text;
  *this >> text;
  CheckReadState(*this);
  // The conversion from a C string ends at the first null byte in the word.
  word = text.c_str();
  return *this;
}

CCheckedIStream& CCheckedIStream::ReadExpectedChar(char expected) {
  char c = 0;
  *this >> c;
  CheckReadState(*this);
  if (c != expected) model3d::ThrowModelError(model3d::kIllegalFormat);
  return *this;
}

CCheckedIStream& CCheckedIStream::ReadUnsignedChar(uint8_t& value) {
  if (m_binary) {
    value = ReadByte();
    return *this;
  }
  const int64_t v = ReadTextInteger();
  // The test precedes the assignment, so a refused number such as 300 leaves the caller's variable
  // unchanged.
  if (v < 0 || v > 255) RaiseRange();
  value = static_cast<uint8_t>(v);
  return *this;
}

CCheckedIStream& CCheckedIStream::ReadSignedChar(int8_t& value) {
  if (m_binary) {
    value = static_cast<int8_t>(ReadByte());
    return *this;
  }
  const int64_t v = ReadTextInteger();
  if (v < -128 || v > 127) RaiseRange();
  value = static_cast<int8_t>(v);
  return *this;
}

// A negative text is no unsigned number: as the unsigned extraction would
// wrap it, it counts as above the range.
CCheckedIStream& CCheckedIStream::ReadUnsignedShort(uint16_t& value) {
  if (m_binary) {
    value = static_cast<uint16_t>(ReadOrdered(2));
    return *this;
  }
  const int64_t v = ReadTextInteger();
  // Checked at 64 bits, before narrowing could turn 70000 into 4464.
  if (v < 0 || v > 65535) RaiseRange();
  value = static_cast<uint16_t>(v);
  return *this;
}

CCheckedIStream& CCheckedIStream::ReadShort(int16_t& value) {
  if (m_binary) {
    value = static_cast<int16_t>(ReadOrdered(2));
    return *this;
  }
  const int64_t v = ReadTextInteger();
  if (v < -32768 || v > 32767) RaiseRange();
  value = static_cast<int16_t>(v);
  return *this;
}

CCheckedIStream& CCheckedIStream::ReadUnsignedLong(uint32_t& value) {
  if (m_binary) {
    value = ReadOrdered(4);
    return *this;
  }
  // Parsing as a double also admits forms such as 1e3 and 12.7; the fraction is cut off, giving
  // 12.
  const double v = ReadTextNumber<double>();
  // Only the upper bound is the format's; the lower one keeps the
  // truncation inside 64-bit integers.
  if (!(v <= 4294967295.0) || v < -9223372036854775808.0) RaiseRange();
  // The step through int64_t gives negative numbers a defined result: -1 wraps to 4294967295. A
  // direct cast from a negative double to an unsigned type is undefined.
  value = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
  return *this;
}

CCheckedIStream& CCheckedIStream::ReadLong(int32_t& value) {
  if (m_binary) {
    value = static_cast<int32_t>(ReadOrdered(4));
    return *this;
  }
  const double v = ReadTextNumber<double>();
  // Written as a negated condition so that a NaN, which fails every comparison, is refused as
  // well.
  if (!(v <= 2147483647.0 && v >= -2147483647.0)) RaiseRange();
  value = static_cast<int32_t>(v);
  return *this;
}

CCheckedIStream& CCheckedIStream::ReadFloat(float& value) {
  if (m_binary) {
    uint8_t bytes[sizeof(float)];
    // The bytes are gathered aside first, so a file that ends midway leaves value untouched.
    ReadRaw(bytes, sizeof bytes);
    std::memcpy(&value, bytes, sizeof value);
    return *this;
  }
  value = ReadTextNumber<float>();
  return *this;
}

CCheckedIStream& CCheckedIStream::ReadDouble(double& value) {
  if (m_binary) {
    uint8_t bytes[sizeof(double)];
    ReadRaw(bytes, sizeof bytes);
    std::memcpy(&value, bytes, sizeof value);
    return *this;
  }
  value = ReadTextNumber<double>();
  return *this;
}
