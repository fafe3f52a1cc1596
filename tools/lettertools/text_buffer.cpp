// The text tool's typed text: growth into an engine block and the way back.
#include "text_buffer.h"

#include <cstring>

#include "modlx40.h"

namespace qv::tools {

// Keeps the text in the inline array or, once block_ is set, in the block, and reads and writes go
// to whichever is current. Room is obtained before a character is written, so a refusal leaves the
// text intact, and RemoveLast gives room back below shrink_mark_.
TextBuffer::~TextBuffer() { MODLXDisposeEx(block_); }

bool TextBuffer::Grow(int32_t capacity) {
  char* grown = static_cast<char*>(block_ ? MODLXRenewEx(block_, capacity) : MODLXNewEx(capacity));
  if (!grown) return false;
  if (!block_) std::memcpy(grown, inline_, static_cast<size_t>(length_) + 1);
  block_ = grown;
  capacity_ = capacity;
  return true;
}

bool TextBuffer::Append(char c) {
  if (length_ + 2 > capacity_) {
    const int32_t old = capacity_;
    if (!Grow(capacity_ + kStep)) return false;
    // The mark lies 128 under the old capacity, so typing around a boundary does not resize at
    // each key: growing from 256 to 512 sets it to 128.
    shrink_mark_ = old - 128;
  }
  char* t = block_ ? block_ : inline_;
  t[length_++] = c;
  t[length_] = 0;
  return true;
}

bool TextBuffer::Assign(const char* s) {
  const int32_t n = s ? static_cast<int32_t>(std::strlen(s)) : 0;
  if (n + 1 > capacity_) {
    // Rounds up to whole steps with the zero counted: 600 characters need 601 bytes and get 768,
    // with the mark at 384.
    const int32_t capacity = (n + 1 + kStep - 1) / kStep * kStep;
    if (!Grow(capacity)) return false;
    shrink_mark_ = capacity - 384;
  }
  char* t = block_ ? block_ : inline_;
  if (n) std::memcpy(t, s, static_cast<size_t>(n));
  t[n] = 0;
  length_ = n;
  return true;
}

void TextBuffer::RemoveLast() {
  if (!length_) return;
  char* t = block_ ? block_ : inline_;
  t[--length_] = 0;
  if (!block_ || length_ >= shrink_mark_) return;
  if (shrink_mark_ < kStep + 1 && length_ < kStep) {
    std::memcpy(inline_, block_, static_cast<size_t>(length_) + 1);
    MODLXDisposeEx(block_);
    block_ = nullptr;
    capacity_ = kStep;
    shrink_mark_ = 0;
    return;
  }
  // Smaller block; a refused one keeps the larger block as it is.
  if (char* smaller = static_cast<char*>(MODLXRenewEx(block_, capacity_ - kStep))) {
    block_ = smaller;
    capacity_ -= kStep;
  } else {
    MODLXResult(1);
  }
  shrink_mark_ -= kStep;
}

void TextBuffer::Clear() {
  MODLXDisposeEx(block_);
  block_ = nullptr;
  capacity_ = kStep;
  length_ = 0;
  shrink_mark_ = 0;
  inline_[0] = 0;
}

}  // namespace qv::tools
