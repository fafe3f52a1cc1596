// The text-file readers of the script functions: one token or one line of
// at most 255 characters from a byte source, with the script functions'
// results (0, -1, E_FAIL).  The files themselves are apifile.cpp's.
#pragma once

#include <cstdint>
#include <string>

namespace cmdlib {

constexpr size_t kMaxTextPiece = 255;

// Bytes one at a time: 1 with a byte, 0 at the end, -1 on a read error.
class ByteSource {
 public:
  virtual int Next(unsigned char* byte) = 0;

 protected:
  ~ByteSource() = default;
};

// A token: blanks, carriage returns and line feeds before it are skipped,
// the first one after it ends it (and is consumed).  0, -1 for an empty
// token (the end came first), E_FAIL on a read error.
int32_t ReadTextToken(ByteSource& in, std::string* token);
// A line: carriage returns dropped, a line feed ends it (consumed).  0,
// -1 when this call met the end (also after a last line without a line
// feed), E_FAIL on a read error.  A longer line comes in pieces of 255.
int32_t ReadTextLine(ByteSource& in, std::string* line);

}  // namespace cmdlib
