// CString: one heap block per non-empty string, a small header (length and
// capacity) in front of the bytes; the empty string shares a static block.
#include "mfc/cstring.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "internal.h"

// Holds text as a bare pointer to its bytes, with the length and capacity just in front of them.
// GetData steps back to that header, so the pointer itself serves as a C string. Assign and Append
// do the copying for most constructors, assignments and joins; editing methods either shift bytes
// in place or build a second string and swap buffers with it. A string without a heap block points
// at one static zero byte that must not be written or freed, so code that frees compares data_
// with EmptyBytes() first.
struct CString::Data {
  int length;
  int capacity;  // bytes available for text, without the terminator
  char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

// Laid out as a header followed by its bytes.
struct EmptyBlock {
  int length = 0;
  int capacity = 0;
  char bytes[1] = {0};
};
// The header fields have the types and order of Data, so GetData() on a string without a block
// reads length 0 and capacity 0 with no special case.
EmptyBlock g_empty;

char* EmptyBytes() { return g_empty.bytes; }

// Counts the heap blocks now owned by strings. It is atomic because strings on different threads
// may allocate and free at once. Swaps and moves only change a block's owner and leave it alone.
std::atomic<long> g_live{0};

int Len(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

}  // namespace

namespace qv::mfc {
long LiveStringBuffers() { return g_live.load(); }
}  // namespace qv::mfc

CString::Data* CString::GetData() const { return reinterpret_cast<Data*>(data_) - 1; }

// Frees first and allocates second, so the old text is lost even if the allocation fails. The new
// block has length 0 until the caller fills in the bytes, the terminator and the length.
void CString::AllocBuffer(int length) {
  // Replaces the buffer by a new one of room `length` (contents undefined).
  if (length < 0) length = 0;
  if (data_ != EmptyBytes()) {
    std::free(GetData());
    --g_live;
  }
  if (length == 0) {
    data_ = EmptyBytes();
    return;
  }
  void* block = std::malloc(sizeof(Data) + static_cast<size_t>(length) + 1);
  if (!block) {
    // The old block is already freed; without this reset the destructor would free it a second
    // time after the throw.
    data_ = EmptyBytes();
    qv::mfc::ThrowMemory();
  }
  ++g_live;
  Data* d = static_cast<Data*>(block);
  d->length = 0;
  d->capacity = length;
  data_ = d->Bytes();
  data_[0] = 0;
}

void CString::Reserve(int length) {
  // Grows the buffer to hold `length` bytes, keeping the text.
  if (length <= GetData()->capacity) return;
  // Grows by half to save repeated copying: capacity 20 asked for 21 gives 30, and asked for 50
  // gives 50. A string on the static block gets at least 15.
  int want = GetData()->capacity + GetData()->capacity / 2;
  if (want < length) want = length;
  if (want < 15) want = 15;
  int old_len = GetLength();
  void* block = std::malloc(sizeof(Data) + static_cast<size_t>(want) + 1);
  // Throws before the old block is touched, so the string keeps its text.
  if (!block) qv::mfc::ThrowMemory();
  Data* d = static_cast<Data*>(block);
  d->capacity = want;
  d->length = old_len;
  std::memcpy(d->Bytes(), data_, static_cast<size_t>(old_len) + 1);
  if (data_ != EmptyBytes()) {
    std::free(GetData());
  } else {
    // Leaving the static block adds a heap block; replacing one heap block by another keeps the
    // count.
    ++g_live;
  }
  data_ = d->Bytes();
}

// A length of 0 or less clears the text but keeps the heap block for reuse, unlike Empty(), which
// frees it. `text` is not read then and may be null.
void CString::Assign(const char* text, int length) {
  if (length <= 0) {
    if (data_ != EmptyBytes()) {
      GetData()->length = 0;
      data_[0] = 0;
    }
    return;
  }
  if (length > GetData()->capacity) {
    // The source may live in our own buffer: copy before freeing.
    CString tmp;
    tmp.AllocBuffer(length);
    std::memcpy(tmp.data_, text, static_cast<size_t>(length));
    tmp.data_[length] = 0;
    tmp.GetData()->length = length;
    // tmp now owns the old buffer and frees it on leaving this scope, when `text` is no longer
    // needed.
    std::swap(data_, tmp.data_);
    return;
  }
  // memmove, because `text` may overlap this buffer, as when a string is assigned its own tail.
  std::memmove(data_, text, static_cast<size_t>(length));
  data_[length] = 0;
  GetData()->length = length;
}

void CString::Append(const char* text, int length) {
  if (length <= 0) return;
  int old = GetLength();
  if (old + length > GetData()->capacity) {
    // `text` may point into this string.
    CString tmp;
    // tmp starts without a block, so its room is the joined length or 15, whichever is larger: 10
    // + 3 gives 15, 20 + 5 gives 25.
    tmp.Reserve(old + length);
    std::memcpy(tmp.data_, data_, static_cast<size_t>(old));
    std::memcpy(tmp.data_ + old, text, static_cast<size_t>(length));
    tmp.data_[old + length] = 0;
    tmp.GetData()->length = old + length;
    std::swap(data_, tmp.data_);
    return;
  }
  std::memmove(data_ + old, text, static_cast<size_t>(length));
  data_[old + length] = 0;
  GetData()->length = old + length;
}

CString::CString() : data_(EmptyBytes()) {}
CString::CString(const CString& other) : data_(EmptyBytes()) { Assign(other.data_, other.GetLength()); }
// The block changes owner. The source must go back to the static block, or both destructors would
// free the same memory.
CString::CString(CString&& other) noexcept : data_(other.data_) { other.data_ = EmptyBytes(); }
CString::CString(const char* text) : data_(EmptyBytes()) { Assign(text, Len(text)); }
CString::CString(const char* text, int length) : data_(EmptyBytes()) {
  if (!text) length = 0;
  Assign(text, length);
}
CString::CString(char c, int repeat) : data_(EmptyBytes()) {
  if (repeat <= 0) return;
  AllocBuffer(repeat);
  std::memset(data_, c, static_cast<size_t>(repeat));
  data_[repeat] = 0;
  GetData()->length = repeat;
}
CString::~CString() {
  if (data_ != EmptyBytes()) {
    std::free(GetData());
    --g_live;
  }
}

CString& CString::operator=(const CString& other) {
  if (this != &other) Assign(other.data_, other.GetLength());
  return *this;
}
// Swaps instead of freeing: `other` leaves with this string's old buffer and releases it when
// destroyed, if not before.
CString& CString::operator=(CString&& other) noexcept {
  if (this != &other) std::swap(data_, other.data_);
  return *this;
}
CString& CString::operator=(const char* text) {
  Assign(text, Len(text));
  return *this;
}
CString& CString::operator=(char c) {
  Assign(&c, 1);
  return *this;
}
CString& CString::operator+=(const CString& other) {
  Append(other.data_, other.GetLength());
  return *this;
}
CString& CString::operator+=(const char* text) {
  Append(text, Len(text));
  return *this;
}
CString& CString::operator+=(char c) {
  Append(&c, 1);
  return *this;
}

int CString::GetLength() const { return GetData()->length; }
bool CString::IsEmpty() const { return GetData()->length == 0; }
void CString::Empty() { AllocBuffer(0); }
CString::operator const char*() const { return data_; }
// An index outside the text gives 0 instead of reading past the buffer.
char CString::GetAt(int index) const {
  return index >= 0 && index < GetLength() ? data_[index] : 0;
}
char CString::operator[](int index) const { return GetAt(index); }
// The range check also protects the static block, whose length is 0.
void CString::SetAt(int index, char c) {
  if (index >= 0 && index < GetLength()) data_[index] = c;
}

// The caller may write through the result, so even a request for 0 bytes moves a string off the
// static block. The stored length does not follow such writes; ReleaseBuffer sets it afterwards.
char* CString::GetBuffer(int min_length) {
  if (min_length < 0) min_length = 0;
  if (min_length > GetData()->capacity || data_ == EmptyBytes()) Reserve(min_length > 0 ? min_length : 1);
  return data_;
}
// Sets the length at once, so no ReleaseBuffer is needed for that length. Bytes beyond the old
// text have no defined content until the caller writes them.
char* CString::GetBufferSetLength(int length) {
  if (length < 0) length = 0;
  GetBuffer(length);
  data_[length] = 0;
  GetData()->length = length;
  return data_;
}
void CString::ReleaseBuffer(int new_length) {
  if (data_ == EmptyBytes()) return;
  int cap = GetData()->capacity;
  // A negative length means "measure up to the first zero byte". strnlen stops at the capacity in
  // case the caller filled the buffer without a terminator.
  if (new_length < 0) new_length = static_cast<int>(strnlen(data_, static_cast<size_t>(cap)));
  if (new_length > cap) new_length = cap;
  data_[new_length] = 0;
  GetData()->length = new_length;
}
void CString::FreeExtra() {
  if (GetLength() < GetData()->capacity) {
    // The copy gets a block of exactly the current length, and the swap leaves the larger one to
    // tmp for release. With length 0 the string returns to the static block.
    CString tmp(data_, GetLength());
    std::swap(data_, tmp.data_);
  }
}

int CString::Compare(const char* text) const { return std::strcmp(data_, text ? text : ""); }
int CString::CompareNoCase(const char* text) const { return strcasecmp(data_, text ? text : ""); }
int CString::Collate(const char* text) const { return std::strcoll(data_, text ? text : ""); }

// The inner clamp keeps a negative `first` from enlarging the count: on 6 bytes, Mid(-2) asks for
// 6, not 8.
CString CString::Mid(int first) const { return Mid(first, GetLength() - (first < 0 ? 0 : first)); }
CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  int len = GetLength();
  if (first > len) first = len;
  // Compares by subtraction because first + count could overflow. For "abcdef", Mid(4, 10) is cut
  // to 2 bytes and gives "ef".
  if (count > len - first) count = len - first;
  return CString(data_ + first, count);
}
CString CString::Left(int count) const { return Mid(0, count); }
CString CString::Right(int count) const {
  int len = GetLength();
  if (count < 0) count = 0;
  if (count > len) count = len;
  return CString(data_ + len - count, count);
}
// A null set acts as an empty one, so nothing matches and the result is empty; in SpanExcluding
// nothing then stops the scan.
CString CString::SpanIncluding(const char* set) const {
  return Left(static_cast<int>(std::strspn(data_, set ? set : "")));
}
CString CString::SpanExcluding(const char* set) const {
  return Left(static_cast<int>(std::strcspn(data_, set ? set : "")));
}

// Changes ASCII letters only, whatever the locale, so bytes above 127 keep their value.
void CString::MakeUpper() {
  for (int i = 0; i < GetLength(); ++i)
    if (data_[i] >= 'a' && data_[i] <= 'z') data_[i] = static_cast<char>(data_[i] - 'a' + 'A');
}
void CString::MakeLower() {
  for (int i = 0; i < GetLength(); ++i)
    if (data_[i] >= 'A' && data_[i] <= 'Z') data_[i] = static_cast<char>(data_[i] - 'A' + 'a');
}
void CString::MakeReverse() {
  for (int i = 0, j = GetLength() - 1; i < j; ++i, --j) std::swap(data_[i], data_[j]);
}

namespace {
// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

void CString::TrimLeft() {
  int n = 0;
  while (n < GetLength() && IsSpace(data_[n])) ++n;
  // One Delete after the count moves the remaining text a single time; with n at 0 it does
  // nothing.
  Delete(0, n);
}
void CString::TrimLeft(char c) {
  int n = 0;
  while (n < GetLength() && data_[n] == c) ++n;
  Delete(0, n);
}
void CString::TrimLeft(const char* set) {
  if (!set) return;
  int n = 0;
  while (n < GetLength() && std::strchr(set, data_[n])) ++n;
  Delete(0, n);
}
void CString::TrimRight() {
  int n = GetLength();
  while (n > 0 && IsSpace(data_[n - 1])) --n;
  Delete(n, GetLength() - n);
}
void CString::TrimRight(char c) {
  int n = GetLength();
  while (n > 0 && data_[n - 1] == c) --n;
  Delete(n, GetLength() - n);
}
void CString::TrimRight(const char* set) {
  if (!set) return;
  int n = GetLength();
  while (n > 0 && std::strchr(set, data_[n - 1])) --n;
  Delete(n, GetLength() - n);
}

int CString::Replace(char old_char, char new_char) {
  int n = 0;
  if (old_char == new_char) return 0;
  for (int i = 0; i < GetLength(); ++i)
    if (data_[i] == old_char) {
      data_[i] = new_char;
      ++n;
    }
  return n;
}
int CString::Replace(const char* old_text, const char* new_text) {
  int old_len = Len(old_text);
  if (old_len == 0) return 0;
  int new_len = Len(new_text);
  // Building the result apart lets both arguments point into this string. Matches do not overlap
  // and inserted text is not searched again: replacing "aa" by "b" in "aaa" gives "ba" and returns
  // 1.
  CString out;
  int n = 0;
  const char* p = data_;
  const char* end = data_ + GetLength();
  while (p < end) {
    const char* hit = std::strstr(p, old_text);
    if (!hit) break;
    out.Append(p, static_cast<int>(hit - p));
    out.Append(new_text, new_len);
    p = hit + old_len;
    ++n;
  }
  if (n == 0) return 0;
  out.Append(p, static_cast<int>(end - p));
  std::swap(data_, out.data_);
  return n;
}
int CString::Remove(char c) {
  int w = 0, len = GetLength();
  // w never passes r, so a kept byte lands only where the old one was already read. Removing 'a'
  // from "banana" leaves "bnn" and returns 3.
  for (int r = 0; r < len; ++r)
    if (data_[r] != c) data_[w++] = data_[r];
  if (w != len) {
    data_[w] = 0;
    GetData()->length = w;
  }
  return len - w;
}
int CString::Insert(int index, char c) { return Insert(index, CString(c, 1)); }
int CString::Insert(int index, const char* text) {
  int add = Len(text);
  int len = GetLength();
  if (index < 0) index = 0;
  if (index > len) index = len;
  if (add > 0) {
    CString out;
    // With the full room reserved, the three appends need no further allocation. The old buffer
    // stays intact until the swap, so `text` may point into it.
    out.Reserve(len + add);
    out.Append(data_, index);
    out.Append(text, add);
    out.Append(data_ + index, len - index);
    std::swap(data_, out.data_);
  }
  return GetLength();
}
int CString::Delete(int index, int count) {
  int len = GetLength();
  if (index < 0) index = 0;
  if (count > 0 && index < len) {
    if (count > len - index) count = len - index;
    // The added byte carries the terminator along: deleting 2 bytes at index 1 of "abcde" moves 3
    // bytes, "de" and its zero.
    std::memmove(data_ + index, data_ + index + count, static_cast<size_t>(len - index - count) + 1);
    GetData()->length = len - count;
  }
  return GetLength();
}

int CString::Find(char c) const { return Find(c, 0); }
int CString::Find(char c, int start) const {
  if (start < 0) start = 0;
  for (int i = start; i < GetLength(); ++i)
    if (data_[i] == c) return i;
  return -1;
}
int CString::Find(const char* text) const { return Find(text, 0); }
int CString::Find(const char* text, int start) const {
  // A start equal to the length is accepted; only an empty `text` can match there. The result
  // counts from the beginning of the string, not from `start`.
  if (!text || start < 0 || start > GetLength()) return -1;
  const char* hit = std::strstr(data_ + start, text);
  return hit ? static_cast<int>(hit - data_) : -1;
}
int CString::ReverseFind(char c) const {
  for (int i = GetLength() - 1; i >= 0; --i)
    if (data_[i] == c) return i;
  return -1;
}
int CString::FindOneOf(const char* set) const {
  if (!set) return -1;
  size_t n = std::strcspn(data_, set);
  return n < static_cast<size_t>(GetLength()) ? static_cast<int>(n) : -1;
}

void CString::FormatV(const char* format, va_list args) {
  if (!format) {
    Empty();
    return;
  }
  va_list copy;
  // The arguments are read twice, to measure and then to write. A va_list cannot be read again
  // after the first pass, so that pass uses a copy.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    Empty();
    return;
  }
  // Writing to a separate string lets the format or a %s argument point into this one's buffer.
  CString out;
  out.GetBuffer(n);
  std::vsnprintf(out.data_, static_cast<size_t>(n) + 1, format, args);
  out.ReleaseBuffer(n);
  std::swap(data_, out.data_);
}
void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}
void CString::Format(UINT format_id, ...) {
  CString fmt;
  // If the format string is not found, the current text stays as it was.
  if (!fmt.LoadString(format_id)) return;
  va_list args;
  va_start(args, format_id);
  FormatV(fmt, args);
  va_end(args);
}

BOOL CString::LoadString(UINT id) {
  const char* text = nullptr;
  int length = 0;
  if (!qv::mfc::FindStringInChain(id, &text, &length)) return FALSE;
  Assign(text, length);
  return TRUE;
}

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const char* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(char a, const CString& b) {
  CString r(a, 1);
  r += b;
  return r;
}

namespace {
// Null compares equal to empty text. The order is by byte value; Collate is the comparison that
// follows the locale.
int Cmp(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : ""); }
}  // namespace

bool operator==(const CString& a, const CString& b) {
  return a.GetLength() == b.GetLength() && Cmp(a, b) == 0;
}
bool operator==(const CString& a, const char* b) { return Cmp(a, b) == 0; }
bool operator==(const char* a, const CString& b) { return Cmp(a, b) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return Cmp(a, b) != 0; }
bool operator!=(const char* a, const CString& b) { return Cmp(a, b) != 0; }
bool operator<(const CString& a, const CString& b) { return Cmp(a, b) < 0; }
bool operator<(const CString& a, const char* b) { return Cmp(a, b) < 0; }
bool operator<(const char* a, const CString& b) { return Cmp(a, b) < 0; }
bool operator>(const CString& a, const CString& b) { return Cmp(a, b) > 0; }
bool operator>(const CString& a, const char* b) { return Cmp(a, b) > 0; }
bool operator>(const char* a, const CString& b) { return Cmp(a, b) > 0; }
bool operator<=(const CString& a, const CString& b) { return Cmp(a, b) <= 0; }
bool operator<=(const CString& a, const char* b) { return Cmp(a, b) <= 0; }
bool operator<=(const char* a, const CString& b) { return Cmp(a, b) <= 0; }
bool operator>=(const CString& a, const CString& b) { return Cmp(a, b) >= 0; }
bool operator>=(const CString& a, const char* b) { return Cmp(a, b) >= 0; }
bool operator>=(const char* a, const CString& b) { return Cmp(a, b) >= 0; }
