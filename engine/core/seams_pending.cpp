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
    // OLE objects, surfaces, viewport frames and paper-space views, screens.
    {"RenderSeams.draw_ole", "OLE"},
    {"GraphicKindSeams.ole_selected", "OLE"},
    {"MetricsSeams.ole", "OLE"},
    {"RenderSeams.draw_surface", "surfaces"},
    {"MetricsSeams.facet_count", "surfaces"},
    {"GraphicKindSeams.make_data", "device output: viewport frames and OLE objects"},
    {"GraphicKindSeams.release", "device output: OLE objects and surfaces"},
    {"RenderSeams.draw_through_view", "device output: paper-space views"},
    {"MetricsSeams.viewport", "device output: viewport frames"},
    {"KindUpdate.viewport", "device output: viewport frames"},
    {"KindUpdate.ole", "OLE"},
    {"ScreenQuery.palette_size", "device output: palette screens"},
    {"ScreenQuery.palette_entry", "device output: palette screens"},
    {"ScreenQuery.xor_pixel", "device output: palette screens"},
    // Filters.
    {"AppLifecycleHooks.filter_scan", "filters"},
    {"AppLifecycleHooks.filters_free", "filters"},
    // Regen methods that draw themselves, automation-server kinds.
    {"RenderSeams.regen_draw", "regen methods that draw (RegenMethodDraw)"},
    {"AppLifecycleHooks.automation_initialize", "automation kinds"},
    {"ServerSeams.bind_file", "automation kinds"},
    {"ServerSeams.regen", "automation kinds"},
    {"ServerSeams.get_property", "automation kinds"},
    {"ServerSeams.set_property", "automation kinds"},
    {"ServerSeams.on_new_graphic", "automation kinds"},
    {"ServerSeams.on_copy_graphic", "automation kinds"},
    // User property sets (CustomProperties).
    {"UserPropertySeams.count", "user property sets"},
    {"UserPropertySeams.map", "user property sets"},
    {"UserPropertySeams.type", "user property sets"},
    {"UserPropertySeams.get_id", "user property sets"},
    {"UserPropertySeams.name", "user property sets"},
    {"UserPropertySeams.get_value", "user property sets"},
    {"UserPropertySeams.set_value", "user property sets"},
};

const size_t kPendingSeamCount = sizeof kPendingSeams / sizeof kPendingSeams[0];

}  // namespace qv::engine
