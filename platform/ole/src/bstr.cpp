// BSTR blocks: a 32-bit byte length, the data, two NUL bytes.  The pointer
// handed out addresses the data, 4 bytes into the block.
#include "ole/bstr.h"

#include <cstdlib>
#include <cstring>

#include "win/system.h"

namespace {

// Allocates, resizes, measures and converts length-prefixed strings whose data is either UTF-16 or
// plain bytes. The allocating functions all end in AllocBytes, which builds the block, and Head
// steps back from the data pointer to the prefix for reading the length and for freeing. Lengths
// come from the prefix and not from a terminator, so embedded NULs survive copying.
constexpr size_t kPrefix = sizeof(uint32_t);
// The largest byte length: the block (prefix, data, terminator) must stay
// below 2^31 bytes, as a Win32 allocation must.
constexpr size_t kMaxBytes = 0x7FFFFFFFu - kPrefix - 2;

uint32_t* Head(BSTR b) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(b) - kPrefix); }

// A block for `bytes` data bytes, data zeroed, terminator written.
BSTR AllocBytes(size_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  // calloc supplies both the zeroed data and the terminator; 3 data bytes take a block of 4 + 3 +
  // 2 = 9 bytes.
  char* block = static_cast<char*>(std::calloc(1, kPrefix + bytes + 2));
  if (!block) return nullptr;
  uint32_t n = static_cast<uint32_t>(bytes);
  std::memcpy(block, &n, sizeof n);
  return reinterpret_cast<BSTR>(block + kPrefix);
}

size_t Length(const OLECHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  size_t n = Length(text);
  // Checked before the cast, since narrowing a larger size_t to UINT could silently shorten the
  // string.
  if (n > kMaxBytes / 2) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(n));
}

// The length counts characters, and a null text yields a zero-filled string of that length.
BSTR SysAllocStringLen(const OLECHAR* text, UINT len) {
  if (len > kMaxBytes / 2) return nullptr;
  BSTR b = AllocBytes(size_t{len} * 2);
  if (b && text && len) std::memcpy(b, text, size_t{len} * 2);
  return b;
}

// The byte count may be odd; a null source leaves the data zeroed.
BSTR SysAllocStringByteLen(const char* bytes, UINT len) {
  BSTR b = AllocBytes(len);
  if (b && bytes && len) std::memcpy(b, bytes, len);
  return b;
}

INT SysReAllocString(BSTR* bstr, const OLECHAR* text) {
  if (!bstr) return FALSE;
  // Copy first: text may lie inside the old string.
  BSTR b = SysAllocString(text);
  // A null text is no failure: the old string is freed and the result is a null BSTR. When
  // allocation fails, the old string stays untouched.
  if (text && !b) return FALSE;
  SysFreeString(*bstr);
  *bstr = b;
  return TRUE;
}

// The old string is freed last, so text may point into it. With a null text, "abcd" resized to 2
// becomes "ab", and resized to 6 gains two zero characters.
INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT len) {
  if (!bstr) return FALSE;
  BSTR b = SysAllocStringLen(nullptr, len);
  if (!b) return FALSE;
  if (text) {
    if (len) std::memcpy(b, text, size_t{len} * 2);
  } else if (*bstr) {
    // A null text keeps what fits of the old characters.
    size_t keep = SysStringLen(*bstr);
    if (keep > len) keep = len;
    if (keep) std::memcpy(b, *bstr, keep * 2);
  }
  SysFreeString(*bstr);
  *bstr = b;
  return TRUE;
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t n;
  std::memcpy(&n, Head(bstr), sizeof n);
  return n;
}

// An odd byte length rounds down, so 5 bytes count as 2 characters.
UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / 2; }

void SysFreeString(BSTR bstr) {
  if (bstr) std::free(Head(bstr));
}

namespace qv::ole {

BSTR AnsiBstr(const char* text) {
  if (!text) return nullptr;
  return AnsiBstr(text, std::strlen(text));
}

BSTR AnsiBstr(const char* bytes, size_t len) {
  if (len > kMaxBytes) return nullptr;
  return SysAllocStringByteLen(bytes, static_cast<UINT>(len));
}

namespace {
// Counts up to the first NUL byte but never past the stored length: the five bytes of "ab\0cd"
// give 2.
size_t AnsiLength(BSTR bstr) {
  if (!bstr) return 0;
  const char* p = reinterpret_cast<const char*>(bstr);
  const void* nul = std::memchr(p, 0, SysStringByteLen(bstr));
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : SysStringByteLen(bstr);
}
}  // namespace

std::string AnsiFromBstr(BSTR bstr) {
  return std::string(reinterpret_cast<const char*>(bstr ? bstr : u""), AnsiLength(bstr));
}

size_t CopyAnsiFromBstr(BSTR bstr, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  size_t n = AnsiLength(bstr);
  // Leaves room for the terminator: "hello" into a 4-byte buffer stores "hel" and returns 3.
  if (n > size - 1) n = size - 1;
  if (n) std::memcpy(buffer, bstr, n);
  buffer[n] = 0;
  return n;
}

BSTR WideBstrFromAnsi(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  if (n > kMaxBytes / 2) return nullptr;
  BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(n));
  // An empty text gives an allocated empty string, not null, and skips the conversion, which
  // rejects a zero length.
  if (!b || n == 0) return b;
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), b, static_cast<int>(n));
  return b;
}

std::string AnsiFromWideBstr(BSTR bstr) {
  UINT n = SysStringLen(bstr);
  if (n == 0) return {};
  // The first call only measures, and the second fills a string of exactly that size.
  int size = WideCharToMultiByte(CP_ACP, 0, bstr, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string s(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, bstr, static_cast<int>(n), s.data(), size, nullptr, nullptr);
  return s;
}

BSTR CopyBstr(BSTR bstr) {
  if (!bstr) return nullptr;
  // Copying by byte length preserves odd lengths and embedded NULs.
  return SysAllocStringByteLen(reinterpret_cast<const char*>(bstr), SysStringByteLen(bstr));
}

}  // namespace qv::ole
