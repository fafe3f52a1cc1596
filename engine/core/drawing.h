// Internal side of the drawing record: its layout and the hooks through
// which later parts of the engine (graphic tree, undo, links, blocks,
// viewports) take part in a drawing's construction and destruction.
#pragma once

#include <cstdint>

#include "core/record_header.h"
#include "modlx/drawing.h"
#include "modlx/host.h"

namespace qv::engine {
struct RegionGrid;
}

struct DrawingRecord {
  qv::engine::RecordHeader header;  // tag 2; the automation wrapper
  IHostDrawing* host_drawing;
  int32_t modified;
  GraphicRecord* root;
  DrawingRecord* next;  // the application's drawing list
  uint64_t list_serial;  // given when it joined that list; iterators hold it
  Viewport* first_viewport;
  AppRecord* app;
  char* owner_prefix;
  void* undo_ring;
  void* undo_current;
  int32_t undo_depth;
  TableRecord* variables;
  GraphicRecord* default_tree;
  int32_t next_graphic_id;
  qv::engine::RegionGrid* region_grid;
  Extents* previous_view;
  VertexRecord* scratch_vertex;
  // Settings words: only initialised here (0, -1.0, 0, 1, 1, 1, 0, 0).
  int32_t setting0;
  double setting_real;
  int32_t setting1;
  int32_t settings_on[3];
  int32_t settings_off[2];
  GraphicRecord* work_plane;
  char* path;
  char* title;
  // RUNASSERT's warning state.
  int32_t corrupt_data;
  int32_t corrupt_shown;
  int32_t brush_shown;
  // The automation library, kept loaded while the drawing's automation
  // object (made by it) lives.
  HMODULE automation;
  void* undo_engine;
  void* link_table;
  GraphicRecord* ole_list;  // the drawing's OLE graphics, newest first
  // Default trees that a style-tree change replaced while no table held
  // them (an engine block of pointers): freed with the drawing.
  GraphicRecord** replaced_trees;
  int32_t replaced_count;
};

namespace qv::engine {

// Whether the graphic is one of the drawing's "_PropertyTrees_" trees.
bool DrawingHoldsPropertyTree(DrawingRecord* d, const GraphicRecord* tree);
// The drawing keeps a replaced default tree that nothing else holds until
// it is disposed (false when out of memory); a tree that becomes the
// default tree again leaves the list.
bool DrawingKeepReplacedTree(DrawingRecord* d, GraphicRecord* tree);
void DrawingForgetReplacedTree(DrawingRecord* d, const GraphicRecord* tree);

// Table-name suffixes after the drawing's owner prefix.
constexpr const char* kDrawingDefaultsSuffix = "_DrawingDefaults_";
constexpr const char* kViewsSuffix = "_Views_";
constexpr const char* kPropertyStylesSuffix = "_PropertyStyles_";
constexpr const char* kLineStylesSuffix = "_LineStyles_";
constexpr const char* kLayersSuffix = "_Layers_";
constexpr const char* kBrushStylesSuffix = "_BrushStyles_";
constexpr const char* kTemplateMacrosSuffix = "_TemplateMacros_";
constexpr const char* kAppIDsSuffix = "_AppIDs_";
constexpr const char* kBlocksSuffix = "_Blocks_";
constexpr const char* kPropertyTreesSuffix = "_PropertyTrees_";
constexpr const char* kLinksSuffix = "_Links_";

constexpr uint16_t kFirstDrawingVariable = 20481;
constexpr uint16_t kLastDrawingVariable = 20731;

// What later parts add to a drawing's life.  Every hook may be null.
struct DrawingLifecycleHooks {
  // The undo engine and the link table of a new drawing; false when they
  // cannot be made.
  bool (*undo_new)(DrawingRecord* drawing) = nullptr;
  void (*undo_dispose)(DrawingRecord* drawing) = nullptr;
  bool (*links_new)(DrawingRecord* drawing) = nullptr;
  void (*links_dispose)(DrawingRecord* drawing) = nullptr;
  // Frees every block graphic of a blocks or property-tree table, then
  // the table.
  void (*blocks_dispose)(TableRecord* table) = nullptr;
  // Frees a graphic's whole tree without unlinking (the root at disposal).
  void (*dump_tree)(GraphicRecord** graphic) = nullptr;
  // Disposes one graphic (the default tree, the work plane).
  void (*graphic_dispose)(GraphicRecord** graphic) = nullptr;
  // A new drawing's root: makes the drawing its parent and numbers the
  // tree from the drawing's next id when the root has id 0.
  void (*root_set)(DrawingRecord* drawing, GraphicRecord* root) = nullptr;
  // The work plane: the closed unit square with the matrix (null when it
  // cannot be made).
  GraphicRecord* (*work_plane_new)(DrawingRecord* drawing, const Matrix* matrix) = nullptr;
  const Matrix* (*graphic_matrix)(GraphicRecord* graphic) = nullptr;
  void (*graphic_set_matrix)(GraphicRecord* graphic, const Matrix* matrix) = nullptr;
  // The layer id of a graphic (resolved through the tree) and its drawing.
  uint16_t (*graphic_layer)(GraphicRecord* graphic) = nullptr;
  DrawingRecord* (*graphic_drawing)(GraphicRecord* graphic) = nullptr;
};
void SetDrawingLifecycleHooks(const DrawingLifecycleHooks& hooks);
const DrawingLifecycleHooks& GetDrawingLifecycleHooks();

// A drawing's table of the given suffix (owner prefix + suffix).
TableRecord* DrawingTable(DrawingRecord* drawing, const char* suffix);

// Loads the drawing's tables from the INI file (line styles, brush styles,
// layers, template macros, application ids, property styles, drawing
// variables); false when a table is missing or the file cannot be read.
bool DrawingLoadTablesFromINI(DrawingRecord* drawing, const char* ini_file);

// For the change notification of the keyed tables: the flag word of a
// drawing owner's default property-tree graphic (null when none).
uint32_t* DrawingTreeFlags(void* owner);

// Installs what RUNASSERT learns of a drawing (its warning flags, the
// current application's name and window) and the extents hook that marks
// a drawing's region grid when its root's box changes.
void InstallDrawingRecordSeams();

}  // namespace qv::engine
