// The text exchange archive: one line per value, CR LF line ends, reals
// with 6 significant digits, blocks as hexadecimal pairs, and the stream
// buffer over a borrowed file descriptor.
#include "text_archive.h"

#include <errno.h>
#include <unistd.h>

#include <cctype>
#include <limits>
#include <istream>
#include <cstdio>
#include <cstring>
#include <locale>

namespace qvw {

// Turns typed values into lines of text and back, over one descriptor whose single offset serves
// both reading and writing. FdStreamBuf therefore sends pending output before a refill or a seek,
// and moves the offset back over unread input before output goes out. TextArchive formats a line
// and hands it to the stream; its readers extract a value and then skip to the next line.
// ReadBlock alone carries state between calls, the count still left in a block. Failures stay in
// the stream's flags, so callers check IsGood after reading or flushing.
FdStreamBuf::FdStreamBuf(int fd) : fd_(fd) {
  setg(in_, in_, in_);
  setp(out_, out_ + kSize);
}

// A failure here cannot be reported; a caller that needs to know has to call Flush and check
// IsGood first.
FdStreamBuf::~FdStreamBuf() { WriteOut(); }

bool FdStreamBuf::WriteOut() {
  const char* p = pbase();
  const char* end = pptr();
  if (p == end) return true;
  // Output must land at the logical position, not behind the read-ahead. With 8192 bytes buffered
  // and 100 consumed, the offset goes back 8092 and the write starts at byte 100.
  if (!DropReadAhead()) {
    setp(out_, out_ + kSize);
    return false;
  }
  bool ok = true;
  while (p < end) {
    ssize_t n = ::write(fd_, p, static_cast<size_t>(end - p));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too, since retrying it could loop forever.
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
  }
  // What could not be written is dropped: the bad flag keeps the loss.
  setp(out_, out_ + kSize);
  return ok;
}

bool FdStreamBuf::DropReadAhead() {
  const off_t ahead = egptr() - gptr();
  setg(in_, in_, in_);
  // With nothing read ahead there is no lseek, so plain writing also works on a descriptor that
  // cannot seek.
  return ahead == 0 || ::lseek(fd_, -ahead, SEEK_CUR) >= 0;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type ch) {
  // Success leaves the put area empty, so there is room for ch below.
  if (!WriteOut()) return traits_type::eof();
  if (!traits_type::eq_int_type(ch, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

FdStreamBuf::int_type FdStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Pending output goes first, so that the read continues behind it.
  if (!WriteOut()) return traits_type::eof();
  ssize_t n;
  do {
    n = ::read(fd_, in_, kSize);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return traits_type::eof();
  setg(in_, in_, in_ + n);
  return traits_type::to_int_type(*gptr());
}

// With no output pending, WriteOut returns at once and the read-ahead stays, so a flush alone does
// not realign the descriptor's offset.
int FdStreamBuf::sync() { return WriteOut() ? 0 : -1; }

FdStreamBuf::pos_type FdStreamBuf::seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) {
  // A relative seek needs the descriptor at the logical position first. Tell also comes through
  // here, so each call discards the read-ahead and the next read refills it.
  if (!WriteOut() || !DropReadAhead()) return pos_type(off_type(-1));
  const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return at < 0 ? pos_type(off_type(-1)) : pos_type(static_cast<off_type>(at));
}

FdStreamBuf::pos_type FdStreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

TextArchive::TextArchive(int fd) : buffer_(fd), stream_(&buffer_) { stream_.imbue(std::locale::classic()); }

// Prefix "IT( " with code 5 gives "IT( 5 )". Code() skips to the parenthesis, so the letters
// before it are not checked on reading.
void TextArchive::CodeLine(const char* prefix, uint8_t code) {
  char line[16];
  int n = std::snprintf(line, sizeof line, "%s%u )\r\n", prefix, static_cast<unsigned>(code));
  Put(line, static_cast<size_t>(n));
}

void TextArchive::NumberLine(int64_t value) {
  char line[32];
  int n = std::snprintf(line, sizeof line, "%lld\r\n", static_cast<long long>(value));
  Put(line, static_cast<size_t>(n));
}

// Digits beyond the sixth are lost for doubles as well: 1234567 is written as 1.23457e+06.
void TextArchive::RealLine(double value) {
  // "%g": 6 significant digits, fixed notation for exponents -4 to 5, and
  // at least two exponent digits otherwise.
  char line[48];
  int n = std::snprintf(line, sizeof line, "%g\r\n", value);
  Put(line, static_cast<size_t>(n));
}

// Null is written as an empty string. Line breaks in the text go out unescaped, and ReadStringZ
// copies them back because it stops at the closing quote, not at the line end.
void TextArchive::WriteStringZ(const char* text) {
  std::string line;
  line.reserve(text ? std::strlen(text) + 4 : 4);
  line += '"';
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '"' || *p == '\\') line += '\\';
    line += *p;
  }
  line += "\"\r\n";
  Put(line.data(), line.size());
}

void TextArchive::WriteBlock(const void* data, uint32_t count) {
  char header[32];
  int n = std::snprintf(header, sizeof header, "BLOCK( %u )\r\n", count);
  Put(header, static_cast<size_t>(n));
  static const char kHex[] = "0123456789abcdef";
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string line;
  // For 20 bytes this gives a line of 16 pairs, then a line of 4 pairs with a trailing space. A
  // count of 0 leaves an empty line after the header.
  for (uint32_t at = 0; at < count; at += 16) {
    const uint32_t group = count - at < 16 ? count - at : 16;
    line.clear();
    for (uint32_t i = 0; i < group; ++i) {
      line += kHex[bytes[at + i] >> 4];
      line += kHex[bytes[at + i] & 15];
      if (i != 15) line += ' ';
    }
    if (at + group < count) line += "\r\n";
    Put(line.data(), line.size());
  }
  Put("\r\n", 2);
}

uint8_t TextArchive::Code() {
  stream_.ignore(kSkipLimit, '(');
  return ReadByte();
}

uint8_t TextArchive::ReadByte() {
  uint8_t result = 255;
  long long v;
  if (stream_ >> v) result = static_cast<uint8_t>(v);
  // After a failed extraction the fail flag makes this skip nothing, and later reads answer their
  // defaults too.
  SkipLine();
  return result;
}

namespace {

// A real as the writer gives it back: a number, or "nan", "inf" and
// "-inf", which "%g" writes for values that are not finite (formatted
// extraction refuses those words, so such a file could not be read back).
// False, with the stream's failure set, when the line holds neither.
template <typename T>
bool ExtractReal(std::istream& in, T* out) {
  in >> std::ws;
  int c = in.peek();
  bool negative = false;
  if (c == '-' || c == '+') {
    negative = c == '-';
    in.get();
    c = in.peek();
    if (c != 'n' && c != 'N' && c != 'i' && c != 'I') {
      // A signed number: the sign goes back to the number's extraction.
      in.putback(negative ? '-' : '+');
      return static_cast<bool>(in >> *out);
    }
  }
  if (c != 'n' && c != 'N' && c != 'i' && c != 'I') return static_cast<bool>(in >> *out);
  // At most a word: "infinity" is the longest form.
  char word[10] = {};
  // The word holds up to nine letters, one more than "infinity", so a longer word fails the
  // comparison and is not cut down to a match.
  size_t n = 0;
  while (n + 1 < sizeof word && std::isalpha(in.peek())) word[n++] = static_cast<char>(std::tolower(in.get()));
  T value;
  if (std::strcmp(word, "nan") == 0) {
    value = std::numeric_limits<T>::quiet_NaN();
  } else if (std::strcmp(word, "inf") == 0 || std::strcmp(word, "infinity") == 0) {
    value = std::numeric_limits<T>::infinity();
  } else {
    in.setstate(std::ios::failbit);
    return false;
  }
  *out = negative ? -value : value;
  return true;
}

}  // namespace

float TextArchive::ReadFloat() {
  float result = 0, v = 0;
  // On failure v may hold an extreme value, for example after a number too large for the type;
  // result keeps 0 then.
  if (ExtractReal(stream_, &v)) result = v;
  SkipLine();
  return result;
}

double TextArchive::ReadDouble() {
  double result = 0, v = 0;
  if (ExtractReal(stream_, &v)) result = v;
  SkipLine();
  return result;
}

int16_t TextArchive::ReadShort() {
  int16_t result = 0;
  // WriteShort writes the unsigned form, so -1 is stored as 65535, which a signed short would
  // refuse.
  unsigned short v;
  if (stream_ >> v) result = static_cast<int16_t>(v);
  SkipLine();
  return result;
}

int32_t TextArchive::ReadLong() {
  int32_t result = 0;
  // Unsigned extraction wraps a minus sign: "-5" becomes 4294967291, and the cast gives -5 again.
  unsigned int v;
  if (stream_ >> v) result = static_cast<int32_t>(v);
  SkipLine();
  return result;
}

int32_t TextArchive::ReadStringZ(char* buffer, int32_t size) {
  if (!buffer) size = 0;
  int32_t stored = 0;
  auto next = [&](char& c) {
    if (!stream_.get(c)) c = 0;
  };
  char c = 0;
  next(c);  // the opening quote
  next(c);
  if (c != '"' || stream_.fail()) {
    for (;;) {
      if (stream_.fail()) break;
      const char p = c;
      next(c);
      // Keeps one place for the terminator. A null buffer or a size below 2 stops here before
      // anything is stored.
      if (stored >= size - 1) break;
      if (p != '\\') {
        buffer[stored++] = p;
      } else {
        // The character after a backslash is consumed here, so an escaped quote cannot end the
        // string. A backslash before any other character drops both.
        if (c == '"' || c == '\\') buffer[stored++] = c;
        next(c);
      }
      if (c == '"') break;
    }
  }
  SkipLine();
  if (size < 1) return 0;
  buffer[stored] = 0;
  return stored + 1;
}

void TextArchive::ReadBlock(void* data, uint32_t count) {
  auto* bytes = static_cast<uint8_t*>(data);
  uint64_t left = block_left_;
  // Nonzero means the previous ReadBlock left part of its block: 40 stated bytes read as 16 and
  // then 24 need only one header.
  if (left == 0) {
    stream_.ignore(kSkipLimit, '(');
    unsigned long long stated = 0;
    if (!(stream_ >> stated)) stated = 0;
    SkipLine();
    left = stated;
  }
  stream_ >> std::hex;
  uint32_t i = 0;
  for (unsigned v; i < count && stream_ >> v; ++i) bytes[i] = static_cast<uint8_t>(v);
  // A block cut short keeps zeros, never what the buffer held.
  if (i < count) std::memset(bytes + i, 0, count - i);
  // The base is sticky; left at hex, a later "10" would read as 16.
  stream_ >> std::dec;
  SkipLine();
  // Set after SkipLine, which clears the field.
  block_left_ = stream_.good() && left > count ? left - count : 0;
}

int32_t TextArchive::Tell() { return static_cast<int32_t>(static_cast<std::streamoff>(stream_.tellg())); }

void TextArchive::Seek(uint32_t position) {
  block_left_ = 0;
  // seekg clears the end flag but does not move once the fail flag is set.
  stream_.seekg(static_cast<std::streamoff>(position));
}

}  // namespace qvw
