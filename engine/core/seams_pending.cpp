// The seam and hook slots that stay empty on purpose until a later
// capability of the engine fills them, each with that capability.  A
// capability that fills a slot adds its install call to InstallEngineSeams
// (seams.cpp) and deletes the slot's line here: the seams test fails on an
// empty slot missing from this list and on a listed slot that is filled.
#include "core/seams.h"

namespace qv::engine {

const PendingSeam kPendingSeams[] = {
    // Screens with palettes.
    {"ScreenQuery.palette_size", "device output: palette screens"},
    {"ScreenQuery.palette_entry", "device output: palette screens"},
    {"ScreenQuery.xor_pixel", "device output: palette screens"},
};

const size_t kPendingSeamCount = sizeof kPendingSeams / sizeof kPendingSeams[0];

}  // namespace qv::engine
