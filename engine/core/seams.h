// The seam and hook tables that join the parts of the engine library: the
// one start-up routine that installs them all, a listing of every slot of
// every table, the slots still empty on purpose, and a copy of all tables
// that can be put back (for tests that change them).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/drawing.h"
#include "core/extents.h"
#include "core/graphic.h"
#include "core/graphic_style.h"
#include "core/heap_internal.h"
#include "core/host_interface.h"
#include "core/metrics.h"
#include "core/table_internal.h"
#include "core/undo.h"
#include "core/vertex.h"
#include "geometry/arc.h"
#include "plugins/filter.h"
#include "plugins/property.h"
#include "plugins/regen.h"
#include "render/draw.h"

namespace qv::engine {

// Installs every seam and hook of the engine: each part's install function
// is called from here and from nowhere else.  ProcessAttach calls it once.
void InstallEngineSeams();

// One slot of a table, named "Table.slot", and whether it holds something.
struct SeamSlot {
  std::string name;
  bool filled;
};
// Every slot of every table as it stands now.
std::vector<SeamSlot> EngineSeamSlots();

// A slot left empty on purpose until a later capability fills it.  The
// capability that fills the slot removes its line from the list.
struct PendingSeam {
  const char* slot;        // "Table.slot"
  const char* waits_for;   // the capability, e.g. "arcs", "text", "links"
};
extern const PendingSeam kPendingSeams[];
extern const size_t kPendingSeamCount;
// The capability a slot waits for; null when the slot is not pending.
const char* PendingCapability(const std::string& slot);

// The kinds whose regeneration the update seam dispatches (UpdateByKind),
// listed as "KindUpdate.<name>".
inline constexpr uint8_t kKindUpdateKinds[] = {GRAPHIC_KIND_ARC, GRAPHIC_KIND_VIEWPORT, GRAPHIC_KIND_TEXT,
                                               GRAPHIC_KIND_OLE};
inline constexpr const char* kKindUpdateNames[] = {"arc", "viewport", "text", "ole"};
inline constexpr size_t kKindUpdateCount = sizeof kKindUpdateKinds / sizeof kKindUpdateKinds[0];

// A copy of every seam and hook table.
struct EngineSeams {
  RenderSeams render;
  GraphicDrawingSeams graphic_drawing;
  CurrentAppSeam current_app = nullptr;
  GraphicRegenSeams graphic_regen;
  GraphicKindSeams graphic_kinds;
  GraphicLayerSeams graphic_layers;
  GraphicLinkSeams graphic_links;
  undo::UndoSeams undo;
  metrics::MetricsSeams metrics;
  StyleTreePropertySeams style_tree_properties;
  FontCatalogue fonts;
  AppLifecycleHooks app_lifecycle;
  ScreenQuery screen;
  DrawingLifecycleHooks drawing_lifecycle;
  ExtentsHooks extents;
  VertexOwnerHooks vertex_owner;
  table::OwnerHooks table_owner;
  table::GlobalNotifyHook global_notify = nullptr;
  host::CallbackSlotsHook callback_slots = nullptr;
  AssertHooks asserts;
  regen::GraphicSeams regen_graphic;
  regen::ServerSeams regen_server;
  filters::FilterServerSeams filter_server;
  properties::StyleSeams property_styles;
  properties::UserPropertySeams user_properties;
  ArcLinkSeams arc_links;
  KindUpdate kind_updates[kKindUpdateCount] = {};
};
EngineSeams CurrentEngineSeams();
void RestoreEngineSeams(const EngineSeams& seams);
// Every table emptied, then installed as the library starts: the shipped
// state.
void ResetEngineSeams();

// Saves every table when made and puts them back when destroyed: a test
// fixture that changes seams or hooks holds one.
class EngineSeamsGuard {
 public:
  EngineSeamsGuard() : saved_(CurrentEngineSeams()) {}
  ~EngineSeamsGuard() { RestoreEngineSeams(saved_); }
  EngineSeamsGuard(const EngineSeamsGuard&) = delete;
  EngineSeamsGuard& operator=(const EngineSeamsGuard&) = delete;

 private:
  EngineSeams saved_;
};

}  // namespace qv::engine
