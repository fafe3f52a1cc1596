// The typed text of the text tool: zero-terminated, in an inline array of
// 256 bytes until it outgrows it, then in an engine block that grows and
// shrinks in steps of 256 and moves back inline once the text is short.
#pragma once

#include <cstdint>

namespace qv::tools {

class TextBuffer {
 public:
  static constexpr int32_t kStep = 256;
  TextBuffer() = default;
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  const char* text() const { return block_ ? block_ : inline_; }
  int32_t length() const { return length_; }
  int32_t capacity() const { return capacity_; }
  bool in_block() const { return block_ != nullptr; }
  // Appends one character; false (the text unchanged) when the engine
  // refuses the larger block.
  bool Append(char c);
  // Replaces the text by a string; false (the text unchanged) when refused.
  bool Assign(const char* s);
  // Removes the last character (nothing on an empty text).
  void RemoveLast();
  char Last() const { return length_ ? text()[length_ - 1] : 0; }
  void Clear();

 private:
  bool Grow(int32_t capacity);
  char inline_[kStep] = {};
  char* block_ = nullptr;
  int32_t capacity_ = kStep;
  int32_t length_ = 0;
  int32_t shrink_mark_ = 0;
};

}  // namespace qv::tools
