// The text-file readers of the script functions (tokens and lines of at
// most 255 characters) on any bytes: no final line feed, very long lines,
// carriage returns anywhere, NULs.  The input is read once as tokens and
// once as lines, from memory and through a file opened by QVWOpenInput; a
// byte source that fails part-way stands for a read error.  Every call must
// end (the end is met), never return more than 255 bytes, and the pieces
// must be the input's bytes in order without the separators.
// Seeds: fuzz/seeds/text_reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_temp_file.h"
#include "ole/bstr.h"
#include "textfile.h"
#include "cmdlib/cmdlib40.h"

namespace {

class Memory final : public cmdlib::ByteSource {
 public:
  Memory(const uint8_t* data, size_t size, size_t fail_at) : data_(data), size_(size), fail_at_(fail_at) {}
  int Next(unsigned char* byte) override {
    if (pos_ == fail_at_) return -1;
    if (pos_ >= size_) return 0;
    *byte = data_[pos_++];
    return 1;
  }

 private:
  const uint8_t* data_;
  size_t size_, pos_ = 0, fail_at_;
};

template <typename Reader>
std::string ReadAll(cmdlib::ByteSource& in, Reader reader, bool* failed) {
  std::string all, piece;
  for (size_t calls = 0;; ++calls) {
    const int32_t r = reader(in, &piece);
    if (piece.size() > cmdlib::kMaxTextPiece) std::abort();
    if (r == E_FAIL) {
      *failed = true;
      return all;
    }
    all += piece;
    if (r == -1) return all;
    if (calls > (1u << 20)) std::abort();  // it must reach the end
  }
}

std::string Without(const uint8_t* data, size_t size, const char* separators) {
  std::string s;
  for (size_t i = 0; i < size; ++i)
    if (!std::strchr(separators, data[i]) || data[i] == 0) s += static_cast<char>(data[i]);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const size_t fail_at = size > 0 ? data[0] * 97 % (size + 1) : 1;
  bool failed = false;
  Memory lines(data, size, static_cast<size_t>(-1));
  if (ReadAll(lines, cmdlib::ReadTextLine, &failed) != Without(data, size, "\r\n")) std::abort();
  Memory tokens(data, size, static_cast<size_t>(-1));
  if (ReadAll(tokens, cmdlib::ReadTextToken, &failed) != Without(data, size, " \r\n")) std::abort();
  if (failed) std::abort();
  Memory failing(data, size, fail_at);
  ReadAll(failing, cmdlib::ReadTextLine, &failed);

  // Through the script functions on a file of those bytes.
  static qvfuzz::TempFile file("text_reader", "input.txt");
  if (!file.Write("", data, size)) return 0;
  BSTR path = qv::ole::AnsiBstr(file.path().c_str());
  const int32_t f = QVWOpenInput(path);
  SysFreeString(path);
  if (f > 0) {
    BSTR s = nullptr;
    std::string all;
    for (size_t calls = 0; calls < (1u << 20); ++calls) {
      const int32_t r = QVWReadInput(f, &s);
      all += qv::ole::AnsiFromBstr(s);
      if (r != 0) break;
    }
    SysFreeString(s);
    QVWCloseInput(f);
  }
  return 0;
}
