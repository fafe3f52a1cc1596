// Last error, environment, tick count, MulDiv, code pages and GUIDs.
#include "win/system.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Kept per thread, so a failure on one thread does not overwrite the code another is about to
// read. Successful calls in this code leave the old value in place.
thread_local DWORD g_last_error = 0;

// Guards the two replaceable sources and stays held while a source runs. The mutex is not
// recursive, so a source must not call back into GetTickCount, CoCreateGuid or the setters.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

// An empty function means the steady clock is used.
std::function<DWORD()>& TickSource() {
  static std::function<DWORD()> f;
  return f;
}

// Receives a 16-byte array to fill and returns false on failure. While it is empty, ReadRandom
// supplies the bytes.
std::function<bool(uint8_t*)>& GuidSource() {
  static std::function<bool(uint8_t*)> f;
  return f;
}

// The bytes 0x80..0x9F of code page 1252; 0 where the code page has a hole.
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool ReadRandom(uint8_t* out) {
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  // read may deliver fewer bytes than asked, so the loop continues from where it stopped. An error
  // or end of file ends it, and a partial result counts as failure.
  while (got < 16) {
    ssize_t n = read(fd, out + got, 16 - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return got == 16;
}

// Decodes one UTF-8 sequence; returns U+FFFD for a malformed one.
char32_t NextUtf8(const unsigned char*& p, const unsigned char* end) {
  // At least this one byte is consumed on each call, so the caller's loop always advances, even
  // over malformed input.
  unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || end - p < extra) return 0xFFFD;
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 further
  // bytes. For E2 82 AC, u goes 0x2, 0x82, 0x20AC.
  char32_t u = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // p still stands just after the lead byte here, so decoding resumes there and a valid
    // character that follows is not swallowed.
    if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
    u = (u << 6) | (p[i] & 0x3F);
  }
  p += extra;
  return u;
}

}  // namespace

DWORD GetLastError() { return g_last_error; }
void SetLastError(DWORD code) { g_last_error = code; }

// The result has two meanings. For the value "abc", size 4 copies it and returns 3, the length
// without the terminator; size 3 or a null buffer copies nothing and returns 4, the size needed.
DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size) {
  const char* v = name ? std::getenv(name) : nullptr;
  if (!v) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  size_t n = std::strlen(v);
  if (!buffer || n + 1 > size) return static_cast<DWORD>(n + 1);
  std::memcpy(buffer, v, n + 1);
  return static_cast<DWORD>(n);
}

BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value) {
  if (!name || !*name || std::strchr(name, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A null value removes the variable, while an empty string is stored as a value. The 1 makes
  // setenv replace an existing value.
  int rc = value ? setenv(name, value, 1) : unsetenv(name);
  return rc == 0 ? TRUE : FALSE;
}

DWORD GetTickCount() {
  {
    std::lock_guard<std::mutex> g(Lock());
    if (TickSource()) return TickSource()();
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The cast keeps the low 32 bits, so the count wraps about every 49.7 days. Measure intervals by
  // unsigned subtraction.
  return static_cast<DWORD>(ms.count());
}

// The product is formed in 64 bits, so it cannot overflow. Adding or subtracting half the divisor
// before dividing does the rounding: 7*1/2 becomes 8/2 = 4, and -7*1/2 becomes -8/2 = -4. A result
// of -1 can be a real quotient as well as an error.
INT MulDiv(INT a, INT b, INT c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t q;
  // Round half away from zero, as Win32 does.
  if ((p < 0) != (c < 0)) q = (p - c / 2) / c;
  else q = (p + c / 2) / c;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<INT>(q);
}

int MultiByteToWideChar(UINT cp, DWORD, LPCSTR text, int length, LPWSTR out, int size) {
  if (!text || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative length means zero-terminated text, and the terminator is converted and counted too.
  // The UTF-8 bytes C3 A9 with length -1 give 2 units.
  size_t n = length < 0 ? std::strlen(text) + 1 : static_cast<size_t>(length);
  std::u16string w;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + n;
  if (cp == CP_UTF8) {
    while (p < end) {
      char32_t u = NextUtf8(p, end);
      if (u >= 0x10000) {
        // Splits a code point above U+FFFF into a surrogate pair: U+1F600 leaves 0xF600, which
        // gives D83D and DE00.
        u -= 0x10000;
        w += static_cast<char16_t>(0xD800 + (u >> 10));
        w += static_cast<char16_t>(0xDC00 + (u & 0x3FF));
      } else {
        w += static_cast<char16_t>(u);
      }
    }
  } else {
    // Any code page other than UTF-8 and Latin-1 is treated as 1252.
    bool latin1 = cp == CP_LATIN1;
    for (; p < end; ++p) w += latin1 ? static_cast<char16_t>(*p) : qv::win::Cp1252ToUnicode(*p);
  }
  // Size 0 asks for the number of units needed; out is not touched and may be null.
  if (size == 0) return static_cast<int>(w.size());
  if (w.size() > static_cast<size_t>(size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, w.data(), w.size() * sizeof(char16_t));
  return static_cast<int>(w.size());
}

int WideCharToMultiByte(UINT cp, DWORD, LPCWSTR text, int length, LPSTR out, int size,
                        LPCSTR default_char, BOOL* used_default) {
  if (!text || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = 0;
  if (length < 0) {
    while (text[n]) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(length);
  }
  std::string s;
  bool defaulted = false;
  char dflt = default_char && *default_char ? *default_char : '?';
  for (size_t i = 0; i < n; ++i) {
    char32_t u = text[i];
    // Joins a surrogate pair into one code point, so D83D DE00 becomes U+1F600. The i + 1 < n test
    // keeps the look-ahead inside the given length.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (cp == CP_UTF8) {
      if (u < 0x80) s += static_cast<char>(u);
      else if (u < 0x800) {
        s += static_cast<char>(0xC0 | (u >> 6));
        s += static_cast<char>(0x80 | (u & 0x3F));
      } else if (u < 0x10000) {
        s += static_cast<char>(0xE0 | (u >> 12));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        s += static_cast<char>(0xF0 | (u >> 18));
        s += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (u & 0x3F));
      }
    } else {
      int b = cp == CP_LATIN1 ? (u < 0x100 ? static_cast<int>(u) : -1) : qv::win::UnicodeToCp1252(u);
      // A character the code page lacks becomes the default character. The UTF-8 branch never gets
      // here, so it never reports a default.
      if (b < 0 || (b == 0 && u != 0)) {
        s += dflt;
        defaulted = true;
      } else {
        s += static_cast<char>(b);
      }
    }
  }
  // Set before the size checks, so a size query or a buffer that is too small still reports
  // whether a default was used.
  if (used_default) *used_default = defaulted ? TRUE : FALSE;
  if (size == 0) return static_cast<int>(s.size());
  if (s.size() > static_cast<size_t>(size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, s.data(), s.size());
  return static_cast<int>(s.size());
}

HRESULT CoCreateGuid(GUID* guid) {
  if (!guid) return E_POINTER;
  uint8_t b[16];
  bool ok;
  {
    std::lock_guard<std::mutex> g(Lock());
    ok = GuidSource() ? GuidSource()(b) : ReadRandom(b);
  }
  if (!ok) return E_FAIL;
  // The fixed bits are stamped over the output of an installed source too: sixteen 0xFF bytes end
  // up with 0x4F at index 6 and 0xBF at index 8.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // The bytes are joined high byte first, so 01 02 03 04 gives 0x01020304 whatever the machine's
  // byte order.
  guid->Data1 = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                static_cast<uint32_t>(b[2]) << 8 | b[3];
  guid->Data2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
  guid->Data3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
  std::memcpy(guid->Data4, b + 8, 8);
  return S_OK;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

namespace qv::win {

// Returns the previous source, so a caller can put it back later. Passing an empty function
// restores the steady clock.
std::function<DWORD()> SetTickCountSource(std::function<DWORD()> source) {
  std::lock_guard<std::mutex> g(Lock());
  std::swap(TickSource(), source);
  return source;
}

std::function<bool(uint8_t*)> SetGuidSource(std::function<bool(uint8_t*)> source) {
  std::lock_guard<std::mutex> g(Lock());
  std::swap(GuidSource(), source);
  return source;
}

char16_t Cp1252ToUnicode(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) {
    char16_t u = kCp1252High[c - 0x80];
    return u ? u : static_cast<char16_t>(c);  // holes map to the C1 control, as Windows does
  }
  return static_cast<char16_t>(c);
}

int UnicodeToCp1252(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return static_cast<int>(u);
  // The holes are stored as 0, but u is at least 0x80 by now, so they cannot match. U+20AC matches
  // index 0 and gives 0x80.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == u) return 0x80 + i;
  // Mirrors Cp1252ToUnicode for the holes, so byte 0x81 survives a round trip. U+0080 has no byte,
  // because 0x80 is taken by U+20AC, and gives -1.
  if (u >= 0x80 && u < 0xA0 && !kCp1252High[u - 0x80]) return static_cast<int>(u);
  return -1;
}

}  // namespace qv::win
