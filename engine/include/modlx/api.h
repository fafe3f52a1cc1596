// Conventions of the engine's exported interface.
//
// Every export is a plain C function with its undecorated name.  The
// engine's calling-convention marker is kept for the declarations but is
// empty on this platform.  Handles are pointers to records that the engine
// allocates and owns; callers never read their fields.
#pragma once

#include <cstdint>

#include "win/types.h"

#define MODLX_CALL
#define MODLX_API extern "C" __attribute__((visibility("default")))

struct AppRecord;
struct DrawingRecord;
struct GraphicRecord;
struct VertexRecord;
struct TableRecord;
struct TableEntryRecord;
