// The engine's one start-up routine for its seams and hooks, the listing of
// every slot of every table, and the copy that saves and restores them.
#include "core/seams.h"

#include <cstring>

#include "core/block.h"
#include "core/kinds.h"
#include "core/links.h"
#include "core/variables_internal.h"
#include "geometry/arc.h"
#include "plugins/user_property_set.h"
#include "render/text.h"

namespace qv::engine {

// Fills the engine's function tables at start-up and moves all of them as one value.
// CurrentEngineSeams gathers each table through its getter into an EngineSeams, and
// RestoreEngineSeams hands every field back to the matching setter. EngineSeamSlots works on such
// a copy and turns it into "Table.slot" rows, the same spelling PendingCapability looks up in
// kPendingSeams. ResetEngineSeams restores a default EngineSeams and then runs the install calls
// again. A new table therefore needs a field in EngineSeams, a line in both copy functions and a
// Describe call in the listing.
void InstallEngineSeams() {
  // The application record: callback slots and table owners.
  InstallAppSeams();
  variables::InstallGlobalNotifyHook();
  // The graphic tree over the vertex, application and drawing records.
  InstallGraphicTreeSeams();
  InstallRecordSeams();
  InstallFontCatalogue();
  // Blocks and their insertions: boxes, lookups, metrics and drawing.
  InstallBlockSeams();
  // The drawing record: undo engine, asserts and the region grid.
  undo::InstallUndoHooks();
  InstallDrawingRecordSeams();
  // The regen-method registry and the property interface.
  regen::InstallRecordSeams();
  regen::InstallServerSeams();
  properties::InstallPropertySeams();
  properties::InstallUserPropertySeams();
  properties::InstallStyleTreePropertySeams();
  // The filter registry: the scan of the Filters folder and its records.
  filters::InstallFilterSeams();
  // Automation filters: binding, "Initialize", setups and their trials.
  filters::InstallFilterServerSeams();
  // Arcs and ellipses: their regeneration, box, drawing and metrics rows.
  InstallArcSeams();
  // Device output, the viewport, OLE and surface kinds, bitmap brushes.
  InstallDeviceOutputSeams();
  // Links: the drawing's link table, selection by association, the undo
  // engine's link items and id search, and the links of arcs.
  InstallLinkSeams();
  // Text: the text engine's users, new texts' frames, text regeneration.
  text::InstallTextSeams();
  // A later capability adds its install call here and removes its slots
  // from kPendingSeams (seams_pending.cpp).
}

namespace {

// One row on its way into Describe, carrying the member's bare name without the table prefix. The
// name points at a string literal, so a Slot can be copied freely and owns nothing.
struct Slot {
  const char* name;
  bool filled;
};

// Lists the table's slots; the size check makes sure no slot is left out
// when a table grows.
template <typename Table, typename... Slots>
void Describe(std::vector<SeamSlot>& out, const char* table, const Table&, Slots... slots) {
  // Counts slots by size, so it holds for tables made up entirely of pointer-sized members: three
  // slots on a 64-bit build must make a 24-byte table. Only the number is compared, not which
  // members were named, so a new member has to be added to the Describe call by its own name.
  static_assert(sizeof(Table) == sizeof...(Slots) * sizeof(void*), "every slot of the table is listed");
  // Rows keep the order of the arguments. The table name and the slot name are joined with a dot,
  // so "ScreenQuery" and "palette_size" give "ScreenQuery.palette_size", which has to equal the
  // spelling in kPendingSeams for the lookup to find it.
  for (const Slot& s : {slots...}) out.push_back({std::string(table) + "." + s.name, s.filled});
}

// Takes the listed name from the member itself: QV_SLOT(r, draw_arc) becomes Slot{"draw_arc",
// (r).draw_arc != nullptr}. Renaming a member thus renames its row, and a pending entry for it
// must be renamed along with it.
#define QV_SLOT(table, member) Slot{#member, (table).member != nullptr}

}  // namespace

// Reads one copy taken at the start, so the rows describe that moment and do not follow later
// changes to the tables. Table names are written by hand in each call, since the macro supplies
// only the part after the dot.
std::vector<SeamSlot> EngineSeamSlots() {
  const EngineSeams s = CurrentEngineSeams();
  std::vector<SeamSlot> out;
  const auto& r = s.render;
  Describe(out, "RenderSeams", r, QV_SLOT(r, draw_arc), QV_SLOT(r, draw_text), QV_SLOT(r, draw_ole),
           QV_SLOT(r, draw_surface), QV_SLOT(r, regen_draw), QV_SLOT(r, insert_block),
           QV_SLOT(r, insert_matrix), QV_SLOT(r, draw_through_view));
  const auto& gd = s.graphic_drawing;
  Describe(out, "GraphicDrawingSeams", gd, QV_SLOT(gd, application), QV_SLOT(gd, set_modified),
           QV_SLOT(gd, take_next_id), QV_SLOT(gd, region_grid), QV_SLOT(gd, root), QV_SLOT(gd, limits),
           QV_SLOT(gd, line_styles), QV_SLOT(gd, work_plane), QV_SLOT(gd, active_viewport),
           QV_SLOT(gd, default_tree), QV_SLOT(gd, property_trees));
  // This seam is a bare pointer rather than a struct, so there is no member for QV_SLOT to name
  // and the Slot is written out. The size check still applies, with one slot for one pointer. The
  // global notify and callback slots hooks below are listed the same way.
  Describe(out, "CurrentAppSeam", s.current_app, Slot{"current_app", s.current_app != nullptr});
  const auto& gr = s.graphic_regen;
  Describe(out, "GraphicRegenSeams", gr, QV_SLOT(gr, on_new_graphic), QV_SLOT(gr, regen), QV_SLOT(gr, vtbl));
  const auto& k = s.graphic_kinds;
  Describe(out, "GraphicKindSeams", k, QV_SLOT(k, make_data), QV_SLOT(k, text_layout), QV_SLOT(k, update),
           QV_SLOT(k, release), QV_SLOT(k, release_eed), QV_SLOT(k, arc_box), QV_SLOT(k, insert_box),
           QV_SLOT(k, insert_block_graphic), QV_SLOT(k, scale_system_distance), QV_SLOT(k, ole_selected),
           QV_SLOT(k, redraw));
  const auto& gl = s.graphic_layers;
  Describe(out, "GraphicLayerSeams", gl, QV_SLOT(gl, layer_state));
  const auto& gk = s.graphic_links;
  Describe(out, "GraphicLinkSeams", gk, QV_SLOT(gk, for_each_associate), QV_SLOT(gk, any_subject_selected));
  const auto& u = s.undo;
  Describe(out, "UndoSeams", u, QV_SLOT(u, find), QV_SLOT(u, link_delete), QV_SLOT(u, link_new),
           QV_SLOT(u, invalidate));
  const auto& m = s.metrics;
  Describe(out, "MetricsSeams", m, QV_SLOT(m, arc), QV_SLOT(m, viewport), QV_SLOT(m, insert), QV_SLOT(m, ole),
           QV_SLOT(m, facet_count));
  const auto& st = s.style_tree_properties;
  Describe(out, "StyleTreePropertySeams", st, QV_SLOT(st, reset), QV_SLOT(st, copy_unset));
  const auto& f = s.fonts;
  Describe(out, "FontCatalogue", f, QV_SLOT(f, available), QV_SLOT(f, enumerate_family));
  const auto& a = s.app_lifecycle;
  Describe(out, "AppLifecycleHooks", a, QV_SLOT(a, text_engine_init), QV_SLOT(a, text_engine_done),
           QV_SLOT(a, scratch_make), QV_SLOT(a, scratch_free), QV_SLOT(a, filter_scan),
           QV_SLOT(a, filters_free), QV_SLOT(a, regen_scan), QV_SLOT(a, regens_free),
           QV_SLOT(a, automation_initialize));
  const auto& sq = s.screen;
  Describe(out, "ScreenQuery", sq, QV_SLOT(sq, palette_size), QV_SLOT(sq, palette_entry), QV_SLOT(sq, xor_pixel));
  const auto& d = s.drawing_lifecycle;
  Describe(out, "DrawingLifecycleHooks", d, QV_SLOT(d, undo_new), QV_SLOT(d, undo_dispose),
           QV_SLOT(d, links_new), QV_SLOT(d, links_dispose), QV_SLOT(d, blocks_dispose), QV_SLOT(d, dump_tree),
           QV_SLOT(d, graphic_dispose), QV_SLOT(d, root_set), QV_SLOT(d, work_plane_new),
           QV_SLOT(d, graphic_matrix), QV_SLOT(d, graphic_set_matrix), QV_SLOT(d, graphic_layer),
           QV_SLOT(d, graphic_drawing));
  const auto& e = s.extents;
  Describe(out, "ExtentsHooks", e, QV_SLOT(e, root_changed));
  const auto& vo = s.vertex_owner;
  Describe(out, "VertexOwnerHooks", vo, QV_SLOT(vo, moved), QV_SLOT(vo, unlink));
  const auto& to = s.table_owner;
  Describe(out, "OwnerHooks", to, QV_SLOT(to, application), QV_SLOT(to, tree_flags));
  Describe(out, "GlobalNotifyHook", s.global_notify, Slot{"is_on", s.global_notify != nullptr});
  Describe(out, "CallbackSlotsHook", s.callback_slots, Slot{"slots", s.callback_slots != nullptr});
  const auto& as = s.asserts;
  Describe(out, "AssertHooks", as, QV_SLOT(as, caption), QV_SLOT(as, owner), QV_SLOT(as, flags));
  // Not to be confused with GraphicRegenSeams above: this table is regen::GraphicSeams, with its
  // own getter and setter in the regen namespace.
  const auto& rg = s.regen_graphic;
  Describe(out, "GraphicSeams", rg, QV_SLOT(rg, regen_id), QV_SLOT(rg, application), QV_SLOT(rg, flags),
           QV_SLOT(rg, in_drawing), QV_SLOT(rg, set_dirty), QV_SLOT(rg, mark_always_visible),
           QV_SLOT(rg, lock_count), QV_SLOT(rg, new_graphic));
  const auto& sv = s.regen_server;
  Describe(out, "ServerSeams", sv, QV_SLOT(sv, bind_file), QV_SLOT(sv, regen), QV_SLOT(sv, get_property),
           QV_SLOT(sv, set_property), QV_SLOT(sv, on_new_graphic), QV_SLOT(sv, on_copy_graphic), QV_SLOT(sv, stock_pages),
           QV_SLOT(sv, auto_page));
  const auto& fs = s.filter_server;
  Describe(out, "FilterServerSeams", fs, QV_SLOT(fs, bind_file), QV_SLOT(fs, initialize), QV_SLOT(fs, setup),
           QV_SLOT(fs, try_candidate));
  const auto& ps = s.property_styles;
  Describe(out, "StyleSeams", ps, QV_SLOT(ps, get), QV_SLOT(ps, set), QV_SLOT(ps, style_tree));
  const auto& up = s.user_properties;
  const auto& al = s.arc_links;
  Describe(out, "ArcLinkSeams", al, QV_SLOT(al, exists), QV_SLOT(al, make));
  // The kind updates form an array instead of a struct, so they bypass Describe and its size
  // check. Index 0 gives "KindUpdate.arc". The count comes from kKindUpdateKinds, so
  // kKindUpdateNames must keep the same length and order.
  for (size_t i = 0; i < kKindUpdateCount; ++i)
    out.push_back({std::string("KindUpdate.") + kKindUpdateNames[i], s.kind_updates[i] != nullptr});
  Describe(out, "UserPropertySeams", up, QV_SLOT(up, count), QV_SLOT(up, map), QV_SLOT(up, type),
           QV_SLOT(up, get_id), QV_SLOT(up, name), QV_SLOT(up, get_value), QV_SLOT(up, set_value));
  return out;
}

#undef QV_SLOT

// Compares the whole name exactly, case included, and the first match wins. The result points into
// the constant table, so the caller must not free it.
const char* PendingCapability(const std::string& slot) {
  for (size_t i = 0; i < kPendingSeamCount; ++i)
    if (slot == kPendingSeams[i].slot) return kPendingSeams[i].waits_for;
  return nullptr;
}

// Returns the tables by value, so later setter calls leave the copy as it was. A table restored
// below but not read here would be saved as its default value and then overwritten with that on
// restore.
EngineSeams CurrentEngineSeams() {
  EngineSeams s;
  s.render = GetRenderSeams();
  s.graphic_drawing = DrawingSeams();
  s.current_app = GetCurrentAppSeam();
  s.graphic_regen = RegenSeams();
  s.graphic_kinds = KindSeams();
  s.graphic_layers = LayerSeams();
  s.graphic_links = LinkSeams();
  s.undo = undo::GetUndoSeams();
  s.metrics = metrics::GetMetricsSeams();
  s.style_tree_properties = StyleTreeProperties();
  s.fonts = GetFontCatalogue();
  s.app_lifecycle = GetAppLifecycleHooks();
  s.screen = GetScreenQuery();
  s.drawing_lifecycle = GetDrawingLifecycleHooks();
  s.extents = GetExtentsHooks();
  s.vertex_owner = GetVertexOwnerHooks();
  s.table_owner = table::GetOwnerHooks();
  s.global_notify = table::GetGlobalNotifyHook();
  s.callback_slots = host::GetCallbackSlotsHook();
  s.asserts = GetAssertHooks();
  s.regen_graphic = regen::GetGraphicSeams();
  s.regen_server = regen::GetServerSeams();
  s.filter_server = filters::GetFilterServerSeams();
  s.property_styles = properties::Styles();
  s.user_properties = properties::UserProperties();
  s.arc_links = GetArcLinkSeams();
  // The index is the position in kKindUpdateKinds, not the kind's own value: entry 2 holds the
  // update for GRAPHIC_KIND_TEXT. The restore loop relies on the same positions.
  for (size_t i = 0; i < kKindUpdateCount; ++i) s.kind_updates[i] = GetKindUpdate(kKindUpdateKinds[i]);
  return s;
}

// Replaces whole tables, so a slot that is empty in the copy is handed over empty instead of
// keeping its present function. The setters run one after another, and engine code called in
// between could meet a mixture of old and new tables.
void RestoreEngineSeams(const EngineSeams& s) {
  SetRenderSeams(s.render);
  SetGraphicDrawingSeams(s.graphic_drawing);
  SetCurrentAppSeam(s.current_app);
  SetGraphicRegenSeams(s.graphic_regen);
  SetGraphicKindSeams(s.graphic_kinds);
  SetGraphicLayerSeams(s.graphic_layers);
  SetGraphicLinkSeams(s.graphic_links);
  undo::SetUndoSeams(s.undo);
  metrics::SetMetricsSeams(s.metrics);
  SetStyleTreePropertySeams(s.style_tree_properties);
  SetFontCatalogue(s.fonts);
  SetAppLifecycleHooks(s.app_lifecycle);
  SetScreenQuery(s.screen);
  SetDrawingLifecycleHooks(s.drawing_lifecycle);
  SetExtentsHooks(s.extents);
  SetVertexOwnerHooks(s.vertex_owner);
  table::SetOwnerHooks(s.table_owner);
  table::SetGlobalNotifyHook(s.global_notify);
  host::SetCallbackSlotsHook(s.callback_slots);
  SetAssertHooks(s.asserts);
  regen::SetGraphicSeams(s.regen_graphic);
  regen::SetServerSeams(s.regen_server);
  filters::SetFilterServerSeams(s.filter_server);
  properties::SetStyleSeams(s.property_styles);
  properties::SetUserPropertySeams(s.user_properties);
  SetArcLinkSeams(s.arc_links);
  for (size_t i = 0; i < kKindUpdateCount; ++i) SetKindUpdate(kKindUpdateKinds[i], s.kind_updates[i]);
}

void ResetEngineSeams() {
  // Clearing comes first because a slot that no install call fills would otherwise keep whatever
  // was last put into it. Between the two calls the engine has only default tables, so nothing
  // that depends on a seam may run there.
  RestoreEngineSeams(EngineSeams{});
  InstallEngineSeams();
}

}  // namespace qv::engine
