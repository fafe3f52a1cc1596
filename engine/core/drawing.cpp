// The drawing record: construction with its tables, default view, layer,
// line style and brush style; destruction in its fixed order; the table
// getters, viewports, named views, work plane, path and title.
#include "core/text_internal.h"
#include "core/drawing.h"

#include <cstring>
#include <string>

#include "core/app.h"
#include "core/brushstyle.h"
#include "core/extents.h"
#include "core/heap_internal.h"
#include "core/kinds.h"
#include "core/layer.h"
#include "core/linestyle.h"
#include "core/table_internal.h"
#include "core/ini_internal.h"
#include "core/handles.h"
#include "modlx/units.h"
#include "modlx/variables.h"
#include "geometry/region_grid.h"
#include "render/viewport.h"
#include "modlx/app.h"
#include "modlx/brushstyle.h"
#include "modlx/extents.h"
#include "modlx/heap.h"
#include "modlx/linestyle.h"
#include "modlx/table.h"
#include "modlx/vertex.h"
#include "modlx/wrapper.h"
#include "win/win.h"

namespace qv::engine {
namespace {

// Work on graphics, blocks, undo and links is done through these functions. Each may be unset, so
// it is tested before a call. SetDrawingLifecycleHooks replaces the whole set, not single members.
DrawingLifecycleHooks g_hooks;

// The serial the next viewport gets when it joins a drawing's list.  Serials
// only grow and nothing resets them, so every list runs in ascending
// serial order.
uint64_t g_viewport_serial = 0;

constexpr int32_t kDrawingTableNames = 32;
constexpr int32_t kLayerNames = 64;
constexpr uint32_t kUniqueFlags = 0x2102;
// For the property-tree table alone; it differs from kUniqueFlags in one bit, 0x4.
constexpr uint32_t kGrowingIdFlags = 0x2106;

// The default view: an A4 sheet in landscape, in millimetres.
constexpr double kDefaultViewWidthMm = 297.0;
constexpr double kDefaultViewHeightMm = 210.0;
constexpr const char* kDefaultViewName = "View_0";

// A drawing's tables are found by name, made of the drawing's own prefix and a suffix shared by
// all drawings. The prefix is what keeps the tables of two drawings apart.
std::string Prefixed(const DrawingRecord* d, const char* suffix) {
  return std::string(d->owner_prefix ? d->owner_prefix : "") + suffix;
}

// The result may be dropped: as long as the prefix exists, DrawingTable finds the table again by
// its suffix.
TableRecord* NewTable(DrawingRecord* d, const char* suffix, int32_t names, uint32_t flags) {
  return TableNewEx(Prefixed(d, suffix).c_str(), names, flags, d);
}

// Frees every datum (an engine block) and the table.
void DestroyTexts(DrawingRecord* d, const char* suffix) {
  if (TableRecord* t = DrawingTable(d, suffix)) TableDestroy(t, 2);
}

void DisposeBlocks(DrawingRecord* d, const char* suffix) {
  // A table that was never made is passed over, which Destroy needs when construction stopped
  // early. An installed hook takes over the whole disposal, the table included.
  TableRecord* t = DrawingTable(d, suffix);
  if (!t) return;
  if (g_hooks.blocks_dispose) g_hooks.blocks_dispose(t);
  else TableDispose(&t);
}

// The slot is emptied whether or not a hook is installed, so a second call on it does nothing.
void DisposeGraphic(GraphicRecord** g) {
  if (!*g) return;
  if (g_hooks.graphic_dispose) g_hooks.graphic_dispose(g);
  *g = nullptr;
}

}  // namespace

bool DrawingHoldsPropertyTree(DrawingRecord* d, const GraphicRecord* tree) {
  // A null drawing or tree gives a null table, and the loop then starts at id 0 and does not run.
  // Trees are compared by address, not by content.
  TableRecord* t = d && tree ? DrawingTable(d, kPropertyTreesSuffix) : nullptr;
  uintptr_t it = 0;
  for (uint16_t id = t ? TableEntryFirst(t, &it) : 0; id; id = TableEntryNext(t, &it))
    if (reinterpret_cast<const GraphicRecord*>(TableEntryGetData(t, id)) == tree) return true;
  return false;
}

bool DrawingKeepReplacedTree(DrawingRecord* d, GraphicRecord* tree) {
  if (!d || !tree) return false;
  // A tree already kept is not added twice, since Destroy would otherwise free it twice.
  for (int32_t i = 0; i < d->replaced_count; ++i)
    if (d->replaced_trees[i] == tree) return true;
  // The array grows by one pointer at a time: with two trees kept, room for three is made. The old
  // array is freed only after its pointers have been copied, so when memory runs out the list is
  // unchanged and the caller still has the tree.
  const auto bytes = static_cast<int32_t>(sizeof(GraphicRecord*)) * (d->replaced_count + 1);
  auto* grown = static_cast<GraphicRecord**>(MODLXNewEx(bytes));
  if (!grown) return false;
  // With nothing kept yet the old array may be null, which memcpy must not be given even for a
  // length of zero.
  if (d->replaced_count)
    std::memcpy(grown, d->replaced_trees, sizeof(GraphicRecord*) * static_cast<size_t>(d->replaced_count));
  grown[d->replaced_count] = tree;
  MODLXDisposeEx(d->replaced_trees);
  d->replaced_trees = grown;
  ++d->replaced_count;
  return true;
}

void DrawingForgetReplacedTree(DrawingRecord* d, const GraphicRecord* tree) {
  if (!d || !tree) return;
  // The slot is cleared and not closed up, so the count stays the same. The loops over the array
  // pass over null slots.
  for (int32_t i = 0; i < d->replaced_count; ++i)
    if (d->replaced_trees[i] == tree) d->replaced_trees[i] = nullptr;
}

namespace {

// Empties the viewport list: the viewports (which the drawing does not own)
// forget the drawing, so that disposing one later leaves the freed record
// alone.
void UnlinkViewports(DrawingRecord* d) {
  for (Viewport* v = d->first_viewport; v;) {
    // Read first, because the link is cleared in the next step.
    Viewport* following = v->next;
    v->next = nullptr;
    v->list_drawing = nullptr;
    // A viewport can sit in this list while its drawing or its pen refers to another one, so each
    // is cleared only when it names this drawing. The pen's table pointers go too, as those tables
    // are about to be freed.
    if (v->drawing == d) v->drawing = nullptr;
    if (v->pen.drawing == d) {
      v->pen.drawing = nullptr;
      v->pen.blocks = v->pen.layers = v->pen.line_styles = nullptr;
    }
    v = following;
  }
  d->first_viewport = nullptr;
}

// Frees the drawing and what it owns, in the documented order.  Works on a
// drawing that construction left half-made.
void Destroy(DrawingRecord* d) {
  HandleDrop(d);
  // The cursor in use before is kept and put back as the last step.
  HCURSOR old_cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  KindsForgetOleList(d);
  if (d->host_drawing) {
    d->host_drawing->Release();
    d->host_drawing = nullptr;
  }
  if (d->app) AppRemoveDrawing(d->app, d);
  UnlinkViewports(d);
  if (IWrapperLink* w = d->header.wrapper) {
    // The field is cleared before the call, so code that Attach leads back to the drawing no
    // longer finds a wrapper there.
    d->header.wrapper = nullptr;
    w->Attach(nullptr);
  }
  VertexDispose(&d->scratch_vertex);
  MODLXDisposeEx(d->path);
  MODLXDisposeEx(d->title);
  d->path = d->title = nullptr;
  // The undo engine goes while the drawing's tables and graphics still exist.
  if (d->undo_engine && g_hooks.undo_dispose) g_hooks.undo_dispose(d);
  d->undo_engine = nullptr;

  DestroyTexts(d, kLayersSuffix);
  DestroyTexts(d, kLineStylesSuffix);
  if (TableRecord* brushes = DrawingTable(d, kBrushStylesSuffix)) {
    // Brush style records own lists and bitmaps that destroying the table would not free. These go
    // first, while the records with their flags can still be read.
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(brushes, &it); id; id = TableEntryNext(brushes, &it))
      BrushStyleDataDispose(brushes, static_cast<int16_t>(id));
    TableDestroy(brushes, 2);
  }
  DestroyTexts(d, kPropertyStylesSuffix);
  // The trees of the table go with it; a default tree outside it, and the
  // replaced ones kept, are freed with the other graphics below.
  if (DrawingHoldsPropertyTree(d, d->default_tree)) d->default_tree = nullptr;
  // Both checks look into the property-tree table, so they must come before it is disposed.
  // Without them a tree found there would be freed a second time further down.
  for (int32_t i = 0; i < d->replaced_count; ++i)
    if (DrawingHoldsPropertyTree(d, d->replaced_trees[i])) d->replaced_trees[i] = nullptr;
  DisposeBlocks(d, kPropertyTreesSuffix);
  if (TableRecord* views = DrawingTable(d, kViewsSuffix)) {
    uintptr_t it = 0;
    for (uint16_t id = TableEntryFirst(views, &it); id; id = TableEntryNext(views, &it)) {
      // The data of this table are viewports, not plain blocks, and need ViewportDispose. Each
      // entry is cleared at once, so the table holds no freed address when it is disposed itself.
      auto* v = reinterpret_cast<Viewport*>(TableEntryGetData(views, id));
      ViewportDispose(&v);
      TableEntrySetData(views, id, 0);
    }
    TableDispose(&views);
  }
  DisposeBlocks(d, kBlocksSuffix);
  if (TableRecord* vars = DrawingTable(d, kDrawingDefaultsSuffix)) {
    // Turned off so that taking the variables apart is not announced as a series of changes.
    TableSetIsNotifyChanges(vars, 0);
    TableDestroy(vars, 2);
  }
  // This pointed at the table just destroyed.
  d->variables = nullptr;
  DestroyTexts(d, kTemplateMacrosSuffix);
  DestroyTexts(d, kAppIDsSuffix);

  if (d->root && g_hooks.dump_tree) g_hooks.dump_tree(&d->root);
  d->root = nullptr;
  if (d->link_table && g_hooks.links_dispose) g_hooks.links_dispose(d);
  d->link_table = nullptr;
  // A default tree that belonged to the table has been set to null above, so only one held outside
  // it is freed here.
  DisposeGraphic(&d->default_tree);
  for (int32_t i = 0; i < d->replaced_count; ++i) DisposeGraphic(&d->replaced_trees[i]);
  MODLXDisposeEx(d->replaced_trees);
  d->replaced_trees = nullptr;
  d->replaced_count = 0;

  // The prefix must last until here, because every lookup by DrawingTable above builds the table's
  // name from it.
  OwnerPrefixRelease(d);
  MODLXDisposeEx(d->owner_prefix);
  MODLXDisposeEx(d->region_grid);
  ExtentsDispose(&d->previous_view);
  DisposeGraphic(&d->work_plane);
  // Copied out because the record is already freed when the library is unloaded.
  HMODULE automation = d->automation;
  MODLXDisposeEx(d);
  if (automation) FreeLibrary(automation);
  SetCursor(old_cursor);
}

// Fills the drawing variables with their defaults in id order.
void FillVariables(TableRecord* vars) {
  TableSetIsNotifyChanges(vars, 0);
  char buffer[128];
  // The text that is read is thrown away; the calls are made for what they do to the table. Both
  // end ids are included.
  for (uint32_t id = kFirstDrawingVariable; id <= kLastDrawingVariable; ++id)
    TableGetStringVar(vars, static_cast<uint16_t>(id), buffer, sizeof buffer);
  TableSetIsNotifyChanges(vars, 1);
}

// The default view "View_0".
bool AddDefaultView(DrawingRecord* d) {
  Viewport* temp = ViewportNewEx();
  if (!temp) return false;
  double u = UnitsGetLinearUnitInMm(d->variables);
  // Written this way round so that a NaN falls back to 1 as well as zero and negative values. With
  // a unit of 25.4 mm the sheet becomes about 11.69 by 8.27 units, and with the fallback 297 by
  // 210.
  if (!(u > 0)) u = 1.0;
  ExtentsSet(temp->world, 0, 0, 0, kDefaultViewWidthMm / u, kDefaultViewHeightMm / u, 0);
  uint16_t id = ViewNew(d, kDefaultViewName, temp);
  // ViewNew has stored a copy of its own, so the temporary viewport is freed whether or not that
  // worked.
  ViewportDispose(&temp);
  return id != 0;
}

// Stops at the first failure and cleans nothing up. The caller passes the half-made record to
// Destroy, which copes with parts that do not exist yet.
bool Build(DrawingRecord* d) {
  d->scratch_vertex = VertexNewFromEx(nullptr);
  if (!d->scratch_vertex) return false;
  d->previous_view = nullptr;
  // Must come before the first table, since both making and finding a table use the prefix.
  d->owner_prefix = OwnerPrefixNew(d);
  if (!d->owner_prefix) return false;
  d->header.tag = kTagDrawing;
  d->next_graphic_id = 1;

  TableRecord* vars = TableNewVarEx(Prefixed(d, kDrawingDefaultsSuffix).c_str(), kFirstDrawingVariable, 250, 10,
                                    kDrawingTableNames, d);
  if (!vars) return false;
  d->variables = vars;
  // The variables must be filled before the views are made: AddDefaultView reads the linear unit
  // from them.
  FillVariables(vars);

  if (!NewTable(d, kViewsSuffix, 0, kUniqueFlags) || !AddDefaultView(d)) return false;
  if (!NewTable(d, kPropertyStylesSuffix, kDrawingTableNames, kUniqueFlags)) return false;
  TableRecord* line_styles = NewTable(d, kLineStylesSuffix, kDrawingTableNames, kUniqueFlags);
  if (!line_styles || !LineStyleNew(line_styles, "CONTINUOUS", 0, 1, 0, nullptr)) return false;
  if (!NewTable(d, kLayersSuffix, kLayerNames, kUniqueFlags)) return false;
  if (!LayerNew(d, "0", 1, 0, 0, 0, 1, 0)) return false;
  TableRecord* brushes = NewTable(d, kBrushStylesSuffix, kDrawingTableNames, kUniqueFlags);
  // This style has the hatch flag but gets no data here. The INI load skips the name "Solid", so
  // the section cannot replace it.
  if (!brushes || !BrushStyleNew(brushes, "Solid", kBrushStyleHatch)) return false;
  if (!NewTable(d, kTemplateMacrosSuffix, kDrawingTableNames, kUniqueFlags)) return false;
  if (!NewTable(d, kAppIDsSuffix, kDrawingTableNames, kUniqueFlags)) return false;
  if (!NewTable(d, kBlocksSuffix, kDrawingTableNames, kUniqueFlags)) return false;

  for (int32_t& w : d->settings_on) w = 1;
  d->settings_off[0] = d->settings_off[1] = 0;
  if (!NewTable(d, kPropertyTreesSuffix, kDrawingTableNames, kGrowingIdFlags)) return false;

  d->undo_ring = d->undo_current = nullptr;
  d->undo_depth = 0;
  d->app = nullptr;
  d->default_tree = nullptr;
  // Without a hook the drawing is made with no undo engine; a hook that reports failure fails the
  // whole drawing. The link table below follows the same rule.
  if (g_hooks.undo_new && !g_hooks.undo_new(d)) return false;
  if (g_hooks.links_new && !g_hooks.links_new(d)) return false;
  d->region_grid = static_cast<RegionGrid*>(MODLXNewEx(sizeof(RegionGrid)));
  if (!d->region_grid) return false;
  // Marked for rebuilding from the start, so the grid is not used before it has been built.
  d->region_grid->state = kRegionGridRebuild;
  d->setting0 = 0;
  d->setting_real = -1.0;
  d->setting1 = 0;
  d->work_plane = nullptr;
  return true;
}

// Lets the automation library make the drawing's automation object.
// False when its DwgHook fails (or is missing).
bool AttachAutomation(DrawingRecord* d, IUnknown* outer, IUnknown** inner) {
  HMODULE module = LoadLibraryCWD("NORVAX40.DLL");
  // A library that is not there is no failure: the drawing just goes without automation.
  if (!module) return true;
  using DwgHookProc = HRESULT (*)(DrawingRecord*, IUnknown*, IUnknown**);
  auto hook = reinterpret_cast<DwgHookProc>(GetProcAddress(module, "DwgHook"));
  HRESULT hr = hook ? hook(d, outer, inner) : E_FAIL;
  // Only negative results are failures, so S_FALSE, which is 1, still counts as success.
  if (hr < 0) {
    d->header.wrapper = nullptr;  // the failed object is not touched again
    FreeLibrary(module);
    return false;
  }
  // From now on the record holds the library, and Destroy unloads it.
  d->automation = module;
  return true;
}

// RUNASSERT's view of the records.
std::string AssertCaption() {
  AppRecord* app = AppGetCurrentApp();
  // The first call only measures. A name of 8 characters gets 9 bytes for the second call, and the
  // string is then cut back to 8 to drop the terminator.
  int32_t n = AppGetAppName(app, nullptr, 0);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  AppGetAppName(app, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

HWND AssertOwner() { return AppGetWindow(AppGetCurrentApp()); }

// Gives addresses inside the record, so the caller can change the flags in place while the drawing
// lives. Other codes have no flag and give null.
int32_t* AssertFlags(DrawingRecord* d, int which) {
  switch (which) {
    case kCorruptData: return &d->corrupt_data;
    case kCorruptShown: return &d->corrupt_shown;
    case kBrushShown: return &d->brush_shown;
    default: return nullptr;
  }
}

// A change of a drawing root's box: the drawing's region grid is rebuilt
// before its next use.  Drawings are found through their applications.
void RootBoxChanged(RecordHeader* root) {
  // Only the state is set here, so many changes in a row cost one rebuild. A drawing that is in no
  // application's list is not reached.
  for (AppRecord* a = AppListHead(); a; a = a->next)
    for (DrawingRecord* d = a->first_drawing; d; d = d->next)
      if (reinterpret_cast<RecordHeader*>(d->root) == root && d->region_grid)
        d->region_grid->state = kRegionGridRebuild;
}

}  // namespace

void SetDrawingLifecycleHooks(const DrawingLifecycleHooks& hooks) { g_hooks = hooks; }
const DrawingLifecycleHooks& GetDrawingLifecycleHooks() { return g_hooks; }

// The tables of drawings by suffix are looked up for nearly every graphic
// made, read or drawn: the last answers are kept while no table has been
// made, disposed or renamed since.
TableRecord* DrawingTable(DrawingRecord* d, const char* suffix) {
  if (!d || !suffix || !d->owner_prefix) return nullptr;
  struct Found {
    const DrawingRecord* drawing = nullptr;
    uint64_t generation = 0;
    char suffix[32] = {};
    TableRecord* table = nullptr;
  };
  // Sixteen slots shared by all drawings. Two lookups that fall on one slot just replace each
  // other's answer. A null answer is kept as well, so asking again for a missing table is quick
  // until the generation moves on.
  static Found found[16];
  const size_t length = std::strlen(suffix);
  const uint64_t generation = table::ChainGeneration();
  Found* slot = nullptr;
  // A suffix of 32 characters or more does not fit the slot with its terminator and is looked up
  // by name each time.
  if (length < sizeof found[0].suffix) {
    // The key only picks a slot from 0 to 15 and need not be unique, because drawing, generation
    // and full suffix are compared before an answer is used. The index tests keep empty and
    // one-character suffixes within the string.
    const uintptr_t key = reinterpret_cast<uintptr_t>(d) ^ (length * 0x9E3779B9u) ^
                          static_cast<unsigned char>(suffix[length ? length - 1 : 0]) ^
                          (static_cast<unsigned char>(suffix[length > 1 ? 1 : 0]) << 4);
    slot = &found[(key ^ (key >> 7)) % 16];
    if (slot->drawing == d && slot->generation == generation && std::strcmp(slot->suffix, suffix) == 0)
      return slot->table;
  }
  TableRecord* t = TableGetHandle(Prefixed(d, suffix).c_str());
  if (slot) {
    slot->drawing = d;
    slot->generation = generation;
    std::memcpy(slot->suffix, suffix, length + 1);
    slot->table = t;
  }
  return t;
}

uint32_t* DrawingTreeFlags(void* owner) {
  auto* h = static_cast<RecordHeader*>(owner);
  // The owner may be another kind of record that starts with the same header, so the tag is
  // checked before it is used as a drawing.
  if (h->tag != kTagDrawing) return nullptr;
  auto* d = static_cast<DrawingRecord*>(owner);
  return d->default_tree ? &reinterpret_cast<RecordHeader*>(d->default_tree)->flags : nullptr;
}

namespace {
// The brush styles of a new drawing: a malformed line ends the section's
// load but not the drawing; only an unreadable file or a record that
// cannot be made fails it.
int32_t LoadDrawingBrushStyles(TableRecord* table, const char* ini_file, const char* section) {
  BrushStyleLoad load = LoadBrushStyleSection(table, ini_file, section);
  switch (load.end) {
    case BrushStyleLoad::kUnreadable:
    case BrushStyleLoad::kNoRecord:
      return -1;
    case BrushStyleLoad::kComplete:
    case BrushStyleLoad::kMalformed:
      break;
  }
  // Zero or more, which DrawingLoadTablesFromINI takes as success even after a malformed line.
  return load.vector_styles;
}
}  // namespace

bool DrawingLoadTablesFromINI(DrawingRecord* d, const char* ini_file) {
  struct Step {
    const char* suffix;
    uint32_t section;  // engine string, or 0 for the suffix as the section name
    int32_t (*load)(TableRecord*, const char*, const char*);
  };
  const Step steps[] = {
      {kLineStylesSuffix, kLineStyleSectionString, &LineStyleTableLoadSectionFromINI},
      {kBrushStylesSuffix, kBrushStyleSectionString, &LoadDrawingBrushStyles},
      {kLayersSuffix, kLayerSectionString, &LayerTableLoadSectionFromINI},
      {kTemplateMacrosSuffix, kSectionScripts, &TableLoadSectionFromINI},
      {kAppIDsSuffix, 0, &TableLoadSectionFromINI},
      {kPropertyStylesSuffix, 0, &TableLoadSectionFromINI},
      {kDrawingDefaultsSuffix, kSectionDrawingDefaults, &TableLoadSectionFromINI},
  };
  // The steps run in the order of the array, and the first one that fails ends the load. What
  // earlier steps put into their tables stays there.
  for (const Step& s : steps) {
    TableRecord* t = DrawingTable(d, s.suffix);
    if (!t) return false;
    std::string section = s.section ? LoadEngineString(s.section) : std::string(s.suffix);
    if (s.load(t, ini_file, section.c_str()) < 0) return false;
  }
  return true;
}

// Without this call nothing here learns that a root's box has changed, and the region grids would
// not be marked for rebuilding.
void InstallDrawingRecordSeams() {
  AssertHooks hooks;
  hooks.caption = &AssertCaption;
  hooks.owner = &AssertOwner;
  hooks.flags = &AssertFlags;
  SetAssertHooks(hooks);
  ExtentsHooks extents;
  extents.root_changed = &RootBoxChanged;
  SetExtentsHooks(extents);
}

}  // namespace qv::engine

using namespace qv::engine;

MODLX_API DrawingRecord* MODLX_CALL DrawingNewEx(IUnknown* outer, IUnknown** inner) {
  auto* d = static_cast<DrawingRecord*>(MODLXNewEx(sizeof(DrawingRecord)));
  if (!d) return nullptr;
  d->ole_list = nullptr;
  // The result code from before the call is set aside and put back after success, so that codes
  // left by the construction do not reach the caller.
  int16_t saved = MODLXResult(1);
  bool ok = Build(d);
  // Catches a shortage of memory that a called function recorded but that did not make Build
  // return false.
  if (ok && MODLXResult(0) == MODLX_RESULT_OUT_OF_MEMORY) ok = false;
  if (!ok) {
    Destroy(d);
    // Set after Destroy, so that nothing done while cleaning up can replace the code.
    MODLXSetResult(MODLX_RESULT_OUT_OF_MEMORY);
    return nullptr;
  }
  MODLXSetResult(saved);
  // Automation is attached only when both pointers are given. If it fails, the finished drawing is
  // disposed again and the caller gets null, but the out-of-memory code is not set here.
  if (outer && inner && !AttachAutomation(d, outer, inner)) {
    DrawingDispose(&d);
    return nullptr;
  }
  return d;
}

MODLX_API void MODLX_CALL DrawingDispose(DrawingRecord** drawing) {
  if (!drawing || !*drawing) return;
  // The caller's pointer is cleared before the work starts, so it does not lead to a
  // half-destroyed record in the meantime.
  DrawingRecord* d = *drawing;
  *drawing = nullptr;
  Destroy(d);
}

MODLX_API void MODLX_CALL DrawingSetGraphic(DrawingRecord* drawing, GraphicRecord* root) {
  if (!drawing) return;
  drawing->root = root;
  // The wrapper is told even when the root becomes null. The flag and the hook below apply only to
  // a real root, and the hook finds the flag already set.
  if (IWrapperLink* w = drawing->header.wrapper) w->Notify(kWrapperRootGraphicSet, reinterpret_cast<intptr_t>(root));
  if (!root) return;
  reinterpret_cast<RecordHeader*>(root)->flags |= kGraphicRoot;
  if (g_hooks.root_set) g_hooks.root_set(drawing, root);
}

MODLX_API IWrapperLink* MODLX_CALL DrawingGetWrapper(DrawingRecord* drawing) {
  return drawing ? drawing->header.wrapper : nullptr;
}

MODLX_API DrawingRecord* MODLX_CALL DrawingSetWrapper(DrawingRecord* drawing, IWrapperLink* wrapper) {
  // Only the pointer is stored; neither the old nor the new wrapper is called.
  if (drawing) drawing->header.wrapper = wrapper;
  return drawing;
}

MODLX_API TableRecord* MODLX_CALL DrawingGetTable(DrawingRecord* drawing, const char* suffix) {
  // A null drawing or suffix gives null, which the getters below rely on. The table still belongs
  // to the drawing.
  return DrawingTable(drawing, suffix);
}
MODLX_API TableRecord* MODLX_CALL ViewGetHandle(DrawingRecord* drawing) { return DrawingTable(drawing, kViewsSuffix); }
MODLX_API TableRecord* MODLX_CALL DrawingGetPropertyTrees(DrawingRecord* drawing) {
  return DrawingTable(drawing, kPropertyTreesSuffix);
}
MODLX_API TableRecord* MODLX_CALL DrawingGetPropertyStyles(DrawingRecord* drawing) {
  return DrawingTable(drawing, kPropertyStylesSuffix);
}
MODLX_API TableRecord* MODLX_CALL BrushStyleGetHandle(DrawingRecord* drawing) {
  return DrawingTable(drawing, kBrushStylesSuffix);
}
MODLX_API TableRecord* MODLX_CALL LineStyleGetHandle(DrawingRecord* drawing) {
  return DrawingTable(drawing, kLineStylesSuffix);
}
MODLX_API TableRecord* MODLX_CALL BlocksFromDrawing(DrawingRecord* drawing) {
  return DrawingTable(drawing, kBlocksSuffix);
}

namespace {
uint16_t FirstIdOfName(TableRecord* t, const char* name) {
  // Accepting a null table lets the callers pass on the result of DrawingTable unchecked. The
  // answer 0 means that nothing was found.
  if (!t || !name) return 0;
  uintptr_t it = 0;
  return TableEntryGetIDFirst(t, &it, name);
}
}  // namespace

MODLX_API uint16_t MODLX_CALL PropertyStyleGetID(DrawingRecord* drawing, const char* name) {
  return FirstIdOfName(DrawingTable(drawing, kPropertyStylesSuffix), name);
}

MODLX_API uint16_t MODLX_CALL PropertyTreeGetID(DrawingRecord* drawing, const char* name) {
  return FirstIdOfName(DrawingTable(drawing, kPropertyTreesSuffix), name);
}

MODLX_API uint16_t MODLX_CALL PropertyTreeGetIDFromGraphic(DrawingRecord* drawing, GraphicRecord* graphic) {
  TableRecord* t = DrawingTable(drawing, kPropertyTreesSuffix);
  if (!t || !graphic) return 0;
  uintptr_t it = 0;
  // The reverse of a lookup by name, comparing addresses. A default tree held outside the table
  // gives 0.
  for (uint16_t id = TableEntryFirst(t, &it); id; id = TableEntryNext(t, &it))
    if (TableEntryGetData(t, id) == reinterpret_cast<intptr_t>(graphic)) return id;
  return 0;
}

// ---------------------------------------------------------------- viewports

namespace {

// The serial an iterator holds for the viewport: 0 at the end of the list.
uintptr_t SerialOf(const Viewport* v) { return v ? static_cast<uintptr_t>(v->list_serial) : 0; }

}  // namespace

// Viewport iterators hold the serial of the next viewport, not its address:
// a viewport taken out of the list or disposed meanwhile is skipped, and the
// walk goes on with the one that followed it.
MODLX_API Viewport* MODLX_CALL DrawingViewportFirst(DrawingRecord* drawing, uintptr_t* iterator) {
  Viewport* v = drawing ? drawing->first_viewport : nullptr;
  if (iterator) *iterator = v ? SerialOf(v->next) : 0;
  return v;
}

MODLX_API Viewport* MODLX_CALL DrawingViewportNext(DrawingRecord* drawing, uintptr_t* iterator) {
  if (!iterator) return nullptr;
  if (!drawing || !*iterator) {
    *iterator = 0;
    return nullptr;
  }
  // Relies on the ascending order of serials. With 3, 5 and 8 in the list and 5 in the iterator,
  // removing viewport 5 makes the search stop at 8, and the iterator then becomes 0.
  Viewport* v = drawing->first_viewport;
  while (v && v->list_serial < *iterator) v = v->next;
  *iterator = v ? SerialOf(v->next) : 0;
  return v;
}

MODLX_API Viewport* MODLX_CALL DrawingViewportAdd(DrawingRecord* drawing, Viewport* viewport) {
  if (!drawing || !viewport) return viewport;
  // The walk does two jobs: it finds out whether the viewport is already here, in which case
  // nothing changes and no one is told, and it leaves p at the empty link at the end. Taking the
  // viewport out of another drawing's list does not disturb that link.
  Viewport** p = &drawing->first_viewport;
  for (; *p; p = &(*p)->next)
    if (*p == viewport) return viewport;
  // One viewport sits in one list at a time.
  if (viewport->list_drawing) DrawingViewportDelete(viewport->list_drawing, viewport);
  *p = viewport;
  viewport->drawing = drawing;
  viewport->detached = 0;
  viewport->next = nullptr;
  viewport->list_drawing = drawing;
  // Joining at the end with a new highest serial keeps the list in order. A viewport removed and
  // added again counts as new, so a walk under way can meet it a second time.
  viewport->list_serial = ++g_viewport_serial;
  if (IWrapperLink* w = viewport->wrapper) w->Notify(kWrapperViewportAdded, reinterpret_cast<intptr_t>(drawing));
  return viewport;
}

MODLX_API int32_t MODLX_CALL DrawingViewportCount(DrawingRecord* drawing) {
  int32_t n = 0;
  for (Viewport* v = drawing ? drawing->first_viewport : nullptr; v; v = v->next) ++n;
  return n;
}

MODLX_API Viewport* MODLX_CALL DrawingViewportDelete(DrawingRecord* drawing, Viewport* viewport) {
  if (!drawing || !viewport) return nullptr;
  for (Viewport** p = &drawing->first_viewport; *p; p = &(*p)->next) {
    if (*p == viewport) {
      // The viewport is unlinked, not freed, and its drawing field keeps its value. The result is
      // the viewport that came after it, so null can mean that it was the last one or that it was
      // not in the list.
      Viewport* following = viewport->next;
      *p = following;
      viewport->next = nullptr;
      viewport->list_drawing = nullptr;
      return following;
    }
  }
  return nullptr;
}

MODLX_API int32_t MODLX_CALL DrawingSetActiveViewport(DrawingRecord* drawing, Viewport* viewport) {
  int32_t found = 0;
  // The whole list is walked so that at most one viewport stays active. A viewport that is null or
  // not in this list leaves none active and gives 0.
  for (Viewport* v = drawing ? drawing->first_viewport : nullptr; v; v = v->next) {
    if (v == viewport) {
      v->flags |= VIEWPORT_ACTIVE;
      found = 1;
    } else {
      v->flags &= static_cast<uint16_t>(~VIEWPORT_ACTIVE);
    }
  }
  return found;
}

MODLX_API Viewport* MODLX_CALL DrawingGetActiveViewport(DrawingRecord* drawing) {
  for (Viewport* v = drawing ? drawing->first_viewport : nullptr; v; v = v->next)
    if (v->flags & VIEWPORT_ACTIVE) return v;
  return nullptr;
}

// ---------------------------------------------------------------- named views

MODLX_API uint16_t MODLX_CALL ViewNew(DrawingRecord* drawing, const char* name, const Viewport* viewport) {
  TableRecord* views = DrawingTable(drawing, kViewsSuffix);
  if (!views || !viewport) return 0;
  // The table gets a copy of its own, so the caller keeps the viewport passed in. If no entry can
  // be made, the copy has no owner and is freed.
  Viewport* copy = ViewportCopyView(viewport);
  if (!copy) return 0;
  uint16_t id = TableEntryNew(views, name, reinterpret_cast<intptr_t>(copy));
  if (!id) ViewportDispose(&copy);
  return id;
}

MODLX_API Viewport* MODLX_CALL ViewGetViewport(DrawingRecord* drawing, uint16_t id) {
  TableRecord* views = DrawingTable(drawing, kViewsSuffix);
  // The viewport still belongs to the table and lasts until the view is set anew or deleted.
  return views ? reinterpret_cast<Viewport*>(TableEntryGetData(views, id)) : nullptr;
}

MODLX_API uint16_t MODLX_CALL ViewSetViewport(DrawingRecord* drawing, uint16_t id, const Viewport* viewport) {
  TableRecord* views = DrawingTable(drawing, kViewsSuffix);
  if (!views || !viewport) return 0;
  auto* old = reinterpret_cast<Viewport*>(TableEntryGetData(views, id));
  ViewportDispose(&old);
  // The old view is already gone and the entry is cleared at once. If the copy then fails, the
  // entry stays in the table without a viewport and the answer is 0.
  TableEntrySetData(views, id, 0);
  Viewport* copy = ViewportCopyView(viewport);
  if (!copy) return 0;
  if (!TableEntrySetData(views, id, reinterpret_cast<intptr_t>(copy))) {
    ViewportDispose(&copy);
    return 0;
  }
  return id;
}

MODLX_API int32_t MODLX_CALL ViewDelete(DrawingRecord* drawing, uint16_t id) {
  TableRecord* views = DrawingTable(drawing, kViewsSuffix);
  if (!views) return 0;
  auto* v = reinterpret_cast<Viewport*>(TableEntryGetData(views, id));
  ViewportDispose(&v);
  // Cleared before the entry is deleted, so the table does not keep the address of the freed
  // viewport.
  TableEntrySetData(views, id, 0);
  return TableEntryDelete(views, id);
}

MODLX_API Extents* MODLX_CALL DrawingGetPreviousViewExtents(DrawingRecord* drawing) {
  return drawing ? drawing->previous_view : nullptr;
}

// ---------------------------------------------------------------- work plane

MODLX_API GraphicRecord* MODLX_CALL DrawingCreateWorkPlane(DrawingRecord* drawing, const Matrix* matrix) {
  if (!drawing || !g_hooks.work_plane_new) return nullptr;
  GraphicRecord* plane = g_hooks.work_plane_new(drawing, matrix);
  // When the hook makes no plane, the one already set stays in use.
  if (plane) drawing->work_plane = plane;
  return plane;
}

MODLX_API GraphicRecord* MODLX_CALL DrawingGetWorkPlane(DrawingRecord* drawing) {
  return drawing ? drawing->work_plane : nullptr;
}

MODLX_API DrawingRecord* MODLX_CALL DrawingSetWorkPlane(DrawingRecord* drawing, GraphicRecord* plane) {
  // Destroy disposes whatever plane is set at the end, so the drawing takes the graphic over here.
  if (drawing) drawing->work_plane = plane;
  return drawing;
}

MODLX_API DrawingRecord* MODLX_CALL DrawingDeleteWorkPlane(DrawingRecord* drawing) {
  // Also clears the field, so WorkPlaneGetMatrix answers null afterwards.
  if (drawing) DisposeGraphic(&drawing->work_plane);
  return drawing;
}

MODLX_API const Matrix* MODLX_CALL WorkPlaneGetMatrix(DrawingRecord* drawing) {
  if (!drawing || !drawing->work_plane || !g_hooks.graphic_matrix) return nullptr;
  return g_hooks.graphic_matrix(drawing->work_plane);
}

MODLX_API void MODLX_CALL WorkPlaneSetMatrix(DrawingRecord* drawing, const Matrix* matrix) {
  if (drawing && drawing->work_plane && g_hooks.graphic_set_matrix)
    g_hooks.graphic_set_matrix(drawing->work_plane, matrix);
}

MODLX_API void MODLX_CALL WorkPlaneGetExtents(DrawingRecord*, Extents*, int32_t) {}

// ---------------------------------------------------------------- path and title

namespace {
void StoreText(char** slot, const char* text) {
  // An empty text is kept as null, just like no text at all, and both are read back with length 0.
  MODLXDisposeEx(*slot);
  *slot = text && *text ? StrDupBlock(text) : nullptr;
}

int32_t FetchText(const char* stored, char* buffer, int32_t size) {
  // A null buffer asks for the full length without the terminator: 8 for a text of 8 characters,
  // which then needs a buffer of 9. A real buffer is zeroed over its whole size first, so it ends
  // up empty when nothing is stored.
  if (!buffer) return stored ? static_cast<int32_t>(std::strlen(stored)) : 0;
  if (size < 1) return 0;
  std::memset(buffer, 0, static_cast<size_t>(size));
  if (!stored) return 0;
  return static_cast<int32_t>(CopyTruncated(buffer, size, stored, std::strlen(stored)));
}
}  // namespace

MODLX_API void MODLX_CALL DrawingSetPathName(DrawingRecord* drawing, const char* text) {
  if (drawing) StoreText(&drawing->path, text);
}

MODLX_API void MODLX_CALL DrawingSetTitle(DrawingRecord* drawing, const char* text) {
  if (drawing) StoreText(&drawing->title, text);
}

MODLX_API int32_t MODLX_CALL DrawingGetPathName(DrawingRecord* drawing, char* buffer, int32_t size) {
  // Without a drawing the answer is 0 and the buffer is left as it was.
  return drawing ? FetchText(drawing->path, buffer, size) : 0;
}

MODLX_API int32_t MODLX_CALL DrawingGetTitle(DrawingRecord* drawing, char* buffer, int32_t size) {
  return drawing ? FetchText(drawing->title, buffer, size) : 0;
}

