// The calling convention of the ACIS solids library the DXF filter loads by
// path while it reads a 3DSOLID or BODY entity.  The library reads the
// decoded ACIS text from the stream and builds the solids as graphics under
// the target graphic; DoSatReading answers 1 on success.  SATEXPLAIN writes
// the text of a failure code and answers non-zero when it wrote one.
#pragma once

#include <cstdint>
#include <istream>

struct AppRecord;
struct DrawingRecord;
struct GraphicRecord;

#define SATPORT_EXPORT extern "C" __attribute__((visibility("default")))

using DoSatReadingProc = int32_t (*)(std::istream* stream, intptr_t reserved1, intptr_t reserved2,
                                     GraphicRecord* target, DrawingRecord* drawing, AppRecord* app,
                                     intptr_t reserved3, intptr_t reserved4);
using SatExplainProc = int32_t (*)(int32_t code, char* buffer, int32_t size);

// The library's file under the engine's folder.
inline constexpr const char* kSatLibraryFile = "Filters/libSATPORT40.so";
