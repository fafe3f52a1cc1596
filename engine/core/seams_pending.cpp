// The seam and hook slots that stay empty on purpose until a later
// capability of the engine fills them, each with that capability.  A
// capability that fills a slot adds its install call to InstallEngineSeams
// (seams.cpp) and deletes the slot's line here: the seams test fails on an
// empty slot missing from this list and on a listed slot that is filled.
#include "core/seams.h"

namespace qv::engine {

const PendingSeam kPendingSeams[] = {
    // Text.
    {"KindUpdate.text", "text"},
    {"RenderSeams.draw_text", "text"},
    {"GraphicKindSeams.text_layout", "text"},
    {"AppLifecycleHooks.text_engine_init", "text"},
    {"AppLifecycleHooks.text_engine_done", "text"},
    // Screens with palettes.
    {"ScreenQuery.palette_size", "device output: palette screens"},
    {"ScreenQuery.palette_entry", "device output: palette screens"},
    {"ScreenQuery.xor_pixel", "device output: palette screens"},
    // Automation filters.
    {"FilterServerSeams.bind_file", "automation filters"},
    {"FilterServerSeams.initialize", "automation filters"},
    {"FilterServerSeams.setup", "automation filters"},
    {"FilterServerSeams.try_candidate", "automation filters"},
    // Regen methods that draw themselves, automation-server kinds.
    {"RenderSeams.regen_draw", "regen methods that draw (RegenMethodDraw)"},
    {"AppLifecycleHooks.automation_initialize", "automation kinds"},
    {"ServerSeams.bind_file", "automation kinds"},
    {"ServerSeams.regen", "automation kinds"},
    {"ServerSeams.get_property", "automation kinds"},
    {"ServerSeams.set_property", "automation kinds"},
    {"ServerSeams.on_new_graphic", "automation kinds"},
    {"ServerSeams.on_copy_graphic", "automation kinds"},
    {"ServerSeams.stock_pages", "automation kinds"},
    {"ServerSeams.auto_page", "automation kinds"},
};

const size_t kPendingSeamCount = sizeof kPendingSeams / sizeof kPendingSeams[0];

}  // namespace qv::engine
