// SATPORT40 as this platform ships it: ACIS solids are not converted.  The
// reading consumes the whole stream, makes no graphic and answers the one
// failure code, whose text tells the user the solid is skipped.
#include <cstdio>
#include <cstring>

#include "satport/satport.h"

namespace {
constexpr int32_t kNotConverted = 2;
}

SATPORT_EXPORT int32_t DoSatReading(std::istream* stream, intptr_t, intptr_t, GraphicRecord*, DrawingRecord*,
                                    AppRecord*, intptr_t, intptr_t) {
  try {
    if (stream) {
      char chunk[512];
      while (stream->read(chunk, sizeof chunk) || stream->gcount() > 0) {
      }
    }
  } catch (...) {
  }
  return kNotConverted;
}

SATPORT_EXPORT int32_t SATEXPLAIN(int32_t code, char* buffer, int32_t size) {
  if (code != kNotConverted || !buffer || size < 1) return 0;
  std::snprintf(buffer, static_cast<size_t>(size), "%s",
                "ACIS solids are not converted on this platform. The solid is skipped.");
  return 1;
}
