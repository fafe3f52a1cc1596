// The hand-off of a solid's ACIS text to the outside ACIS library: the
// stream that decodes the DXF group 1 and 3 lines back into ACIS text, and
// the loader that runs the library over it and shows its warning.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>

#include "dxf_file.h"

struct AppRecord;
struct DrawingRecord;
struct GraphicRecord;

namespace dxf {

// A read-only character stream over the DXF file from its current
// position: each group 1 value is a new ACIS line, each group 3 value
// continues it, and the first other group code ends the stream with the
// file put back before that code.  Values are decoded (each character but
// a blank becomes 159 minus its code; a caret and blank become "A").
class DxfAcisStream : public std::streambuf {
 public:
  explicit DxfAcisStream(DxfFile* file) : file_(file) { setg(buffer_, buffer_, buffer_); }
  DxfAcisStream(const DxfAcisStream&) = delete;
  DxfAcisStream& operator=(const DxfAcisStream&) = delete;
  // Decodes a value line in place; answers its new length.
  static size_t Decode(char* text, size_t length);

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
  int_type overflow(int_type) override { return traits_type::eof(); }
  int_type pbackfail(int_type c) override { return c; }

 private:
  DxfFile* file_;
  bool finished_ = false;
  // A leading line feed, 256 value characters and a terminating zero.
  char buffer_[258] = {};
};

// Runs the outside library over the ACIS text at the file's position (the
// group 1 code line of the solid comes next), shows a warning box owned by
// the active window when the library is missing, lacks its reading entry
// or fails, reads the stream to its end and answers the library's result.
int32_t LoadDxfAcisData(DxfFile* file, GraphicRecord* target, DrawingRecord* drawing, AppRecord* app);

// The library's path: the engine's folder with the library's file, unless
// a path was set (tests load a double); an empty path puts the default
// back.  Answers the earlier setting.
std::string SetDxfAcisLibraryPath(const std::string& path);

}  // namespace dxf
