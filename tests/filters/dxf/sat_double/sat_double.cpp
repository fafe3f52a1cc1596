// A stand-in for the ACIS solids library in the hand-off tests.  Its reading
// records the stream's position and the decoded text in one marker graphic
// (a vertex graphic of one point under the target, whose info string is
// "<position>|<text>") and answers by the text: "fail" 5 (explained),
// "silent" 6 (not explained), "throw" raises a class-library exception,
// "raise" any other; else 1.  Built without the reading entry (SAT_BARE)
// it stands for a library that lacks it.
#include <iterator>
#include <string>

#include "mfc/exceptions.h"
#include "modlx40.h"
#include "satport/satport.h"

#ifndef SAT_BARE
SATPORT_EXPORT int32_t DoSatReading(std::istream* stream, intptr_t, intptr_t, GraphicRecord* target, DrawingRecord*,
                                    AppRecord* app, intptr_t, intptr_t) {
  const long long at = static_cast<long long>(stream->tellg());
  const std::string text{std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>()};
  if (target) {
    GraphicRecord* marker = GraphicNewEx(app, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    VertexRecord* v = VertexNewEx(0, 0, 0);
    if (marker && v) GraphicVertexAdd(marker, v);
    VertexDispose(&v);
    if (marker) {
      GraphicSetInfoString(marker, (std::to_string(at) + "|" + text).c_str());
      GraphicAdd(target, marker);
    }
  }
  if (text.find("throw") != std::string::npos) AfxThrowMemoryException();
  if (text.find("raise") != std::string::npos) throw 7;
  if (text.find("fail") != std::string::npos) return 5;
  if (text.find("silent") != std::string::npos) return 6;
  return 1;
}
#endif

SATPORT_EXPORT int32_t SATEXPLAIN(int32_t code, char* buffer, int32_t size) {
  if (code != 5 || !buffer || size < 1) return 0;
  const std::string text = "the double failed";
  const size_t n = text.size() < static_cast<size_t>(size) - 1 ? text.size() : static_cast<size_t>(size) - 1;
  text.copy(buffer, n);
  buffer[n] = 0;
  return 1;
}
