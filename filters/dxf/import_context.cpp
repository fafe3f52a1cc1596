// The import context's life: building it over the drawing, placing the
// model space in the container and merging the file's blocks when it is
// finished, and the entity conversion's common attributes.
#include "import_context.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include "dxf_extrusion.h"

namespace dxf {

namespace {

// Turns the records of a DXF file into graphics of a drawing. Each constructor ends in Init, which
// finds the tables and the unit factor and makes model_space_, the first target_. The reader then
// passes its records to AddDxfEntity: a block header makes BeginDxfBlock choose a new target_, and
// another entity is converted into current_ and gets its attributes in Epilogue. Errors gather in
// failure_, and once it is set further entities are refused. Finish, run by the destructor at the
// latest, places the model space and merges the anonymous blocks held in blocks_.
bool SameNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

}  // namespace

bool SameNoCaseText(const char* a, const char* b) { return SameNoCase(a, b); }

// Uses the stored import options. The flags in the initialiser are just a start value, as Init
// replaces them with those of the options.
DxfImportContext::DxfImportContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing)
    : app_(app), container_(container), drawing_(drawing), options_(kDefaultImportOptions) {
  DxfImportOptions options;
  // Without a drawing nothing is read: the options are not loaded either.
  if (drawing_) LoadDxfImportOptions(app_, options, false);
  else options.flags = kDefaultImportOptions;
  Init(options);
}

// The flags come from the caller and the colours are the defaults for the window colour; the
// stored options are not read.
DxfImportContext::DxfImportContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing, int16_t flags)
    : app_(app), container_(container), drawing_(drawing), options_(flags) {
  DxfImportOptions options;
  MakeDxfDefaultColours(options.colours, DxfWindowColour());
  options.flags = flags;
  Init(options);
}

DxfImportContext::DxfImportContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing,
                                   const DxfImportOptions& options)
    : app_(app), container_(container), drawing_(drawing), options_(options.flags) {
  Init(options);
}

// An early return leaves target_ null and a reason in failure_, and AddDxfEntity then refuses its
// input.
void DxfImportContext::Init(const DxfImportOptions& options) {
  colours_ = options.colours;
  options_ = options.flags;
  HostCallbacks slots{};
  // The progress callback is optional: step_ is set only when the host supplies its callbacks.
  if (app_ && AppGetHostCallbacks(app_, &slots)) step_ = slots.progress_step;
  if (!drawing_) {
    failure_ = kContextNoDrawing;
    return;
  }
  // Without a container the import goes into the drawing's root.
  if (!container_) container_ = DrawingGetRootGraphic(drawing_);
  if (!container_) {
    failure_ = kContextNoRoot;
    return;
  }
  // Has to be asked now, before the import itself adds graphics to the container.
  root_had_graphics_ = GraphicCount(container_, 0, -1) > 0;
  unit_ = DxfUnitFactor(app_, drawing_, options);
  // Only the drawing's root takes the model space as a block.
  if (container_ != DrawingGetRootGraphic(drawing_)) options_ = static_cast<int16_t>(options_ & ~kOptionModelSpace);
  variables_ = DrawingGetTable(drawing_, "_DrawingDefaults_");
  line_styles_ = LineStyleGetHandle(drawing_);
  TableRecord* blocks = Blocks();
  const bool keep_model_space = (options_ & kOptionModelSpace) != 0;
  const uint16_t existing = blocks ? BlocksFindBlock(blocks, "$MODEL_SPACE") : 0;
  GraphicRecord* existing_graphic = existing ? BlockGetGraphic(blocks, existing) : nullptr;
  // Remembered for PlaceModelSpace, which must not insert a model space that was there before the
  // import.
  model_space_existed_ = existing_graphic != nullptr;
  // With the ModelSpace option an existing model space is continued, so the new entities join the
  // graphics already in it.
  if (keep_model_space && existing_graphic) {
    model_space_ = existing_graphic;
  } else {
    model_space_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (!model_space_) {
      failure_ = kContextOutOfMemory;
      return;
    }
    uint16_t id = 0;
    // The entry exists but has no graphic: it gets the new one, and its ID stays the same for
    // whatever refers to it.
    if (blocks && keep_model_space && existing) {
      BlockSetGraphic(blocks, existing, model_space_);
      id = existing;
    } else if (blocks) {
      // Without the option the block has a temporary name, so a "$MODEL_SPACE" already in the
      // drawing is left alone.
      id = BlocksAddBlock(blocks, keep_model_space ? "$MODEL_SPACE" : "$$MODEL_SPACE", model_space_);
    }
    // No ID also results when the drawing has no block table. Nothing owns the graphic yet, so it
    // is disposed here.
    if (!id) {
      GraphicDispose(&model_space_);
      failure_ = kContextOutOfMemory;
      return;
    }
  }
  target_ = model_space_;
}

// The style list is freed after Finish, because Finish still applies the styles of the multilines.
DxfImportContext::~DxfImportContext() {
  Finish();
  FreeDxfMlineStyles(styles_);
}

// Takes over the list and frees the one held before, so first must not be the list already held.
void DxfImportContext::KeepMlineStyles(DxfMlineStyleRecord* first) {
  FreeDxfMlineStyles(styles_);
  styles_ = first;
}

namespace {

// The value of a handle of 1 to 16 hexadecimal digits.
bool HexHandle(const char* text, uint64_t& value) {
  value = 0;
  int n = 0;
  for (const char* p = text; *p; ++p, ++n) {
    const char c = *p;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    // Sixteen digits fill the 64 bits, so one more would push the first out. Leading zeros count
    // as digits here.
    if (n >= 16) return false;
    // "1F" gives 1, then 1 * 16 + 15 = 31. Since the number is the key, "1f" and "01F" name the
    // same handle.
    value = value << 4 | static_cast<uint64_t>(d);
  }
  return n > 0;
}

}  // namespace

// The spelling decides which table is searched: hexadecimal handles go by number, the rest by
// exact text. An unknown handle gives null.
GraphicRecord* DxfImportContext::HandleGraphic(const std::string& handle) const {
  uint64_t key = 0;
  if (HexHandle(handle.c_str(), key)) {
    const auto it = handles_.find(key);
    return it == handles_.end() ? nullptr : it->second;
  }
  const auto it = text_handles_.find(handle);
  return it == text_handles_.end() ? nullptr : it->second;
}

// A handle met twice refers to the later graphic. The key is kept in handle_key_ or handle_text_
// so that ForgetHandle can take the entry back if the entity fails.
bool DxfImportContext::EnterHandle(const char* handle, GraphicRecord* g) {
  try {
    if (HexHandle(handle, handle_key_)) {
      handles_[handle_key_] = g;
      // An empty handle_text_ tells ForgetHandle that the entry is in the numeric table.
      handle_text_.clear();
    } else {
      handle_text_ = handle;
      text_handles_[handle_text_] = g;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  handle_entered_ = true;
  return true;
}

// The four tables hold plain pointers, so this must run while the graphics still exist: it climbs
// from each one through its parents. The root itself counts as being under the root.
void DxfImportContext::ForgetGraphicsUnder(GraphicRecord* root) {
  if (!root) return;
  const auto under = [root](GraphicRecord* g) {
    for (; g; g = GraphicGetParent(g))
      if (g == root) return true;
    return false;
  };
  for (auto it = handles_.begin(); it != handles_.end();) it = under(it->second) ? handles_.erase(it) : std::next(it);
  for (auto it = text_handles_.begin(); it != text_handles_.end();)
    it = under(it->second) ? text_handles_.erase(it) : std::next(it);
  for (auto it = multilines_.begin(); it != multilines_.end();)
    it = under(it->first) ? multilines_.erase(it) : std::next(it);
  for (auto it = unknown_brushes_.begin(); it != unknown_brushes_.end();)
    it = under(it->second) ? unknown_brushes_.erase(it) : std::next(it);
}

// Undoes the last EnterHandle, once; without a handle entered for the current entity it does
// nothing.
void DxfImportContext::ForgetHandle() {
  if (!handle_entered_) return;
  handle_entered_ = false;
  if (handle_text_.empty()) handles_.erase(handle_key_);
  else text_handles_.erase(handle_text_);
}

// Runs once, whether called directly or by the destructor. The flag is set before the work starts,
// so a second call returns at once.
void DxfImportContext::Finish() {
  if (finished_) return;
  finished_ = true;
  // The multilines first, while every graphic they are in still exists.
  for (const auto& [group, style] : multilines_) ApplyMlineStyle(group, style);
  multilines_.clear();
  GraphicDispose(&scratch_);
  GraphicDispose(&polyline_);
  GraphicDispose(&viewport_data_);
  VertexDispose(&scratch_vertex_);
  // After a failure too: what was read stays placed and the blocks merged.
  PlaceModelSpace();
  MergeBlocks();
  EnsureBlockGraphics();
  // Skipped only when the failure is a missing drawing or root and nothing else, since there is
  // then nothing to fit. After running out of memory it is still done.
  if (!failure_ || (failure_ & ~(kContextNoDrawing | kContextNoRoot)) != 0) FitViewAndPaper();
  // The tables point to graphics the drawing now owns, and these may be disposed at any time after
  // the import.
  handles_.clear();
  text_handles_.clear();
  unknown_brushes_.clear();
  FreeDxfRecord(kRecordHeader, default_header_);
  default_header_ = nullptr;
}

// The model space goes into the container through the active view's
// placement: as a view insertion of "$MODEL_SPACE" with the ModelSpace
// option, else its graphics themselves, in file order, and the temporary
// block "$$MODEL_SPACE" is disposed.
void DxfImportContext::PlaceModelSpace() {
  if (!model_space_) return;
  TableRecord* blocks = Blocks();
  const bool keep_model_space = (options_ & kOptionModelSpace) != 0;
  const uint16_t id = blocks ? BlocksFindBlock(blocks, keep_model_space ? "$MODEL_SPACE" : "$$MODEL_SPACE") : 0;
  // If the viewports have placed the model space, the general placement is skipped. It is also
  // skipped for an empty model space and for one that was in the drawing before, whose entities
  // are already in their place.
  if (PlaceViewports()) {
    // placed through the viewports
  } else if (id && container_ && GraphicCount(model_space_, 0, -1) > 0 &&
             (!keep_model_space || !model_space_existed_)) {
    Matrix* m = nullptr;
    if (vport_) {
      const DxfVportRecord& v = *vport_;
      // One value that is not finite leaves the matrix null, and the model space is then placed
      // without a view transformation.
      const bool finite = std::isfinite(v.view_centre.x) && std::isfinite(v.view_centre.y) &&
                          std::isfinite(v.view_target.x) && std::isfinite(v.view_target.y) &&
                          std::isfinite(v.view_target.z) && std::isfinite(v.view_direction.x) &&
                          std::isfinite(v.view_direction.y) && std::isfinite(v.view_direction.z) &&
                          std::isfinite(v.view_twist);
      if (finite) {
        m = BuildPlacementMatrix({v.view_centre.x, v.view_centre.y, 0}, {v.view_centre.x, v.view_centre.y}, 1, 1,
                                 v.view_target, v.view_direction, v.view_twist);
        if (!m) failure_ |= kContextOutOfMemory;
      }
    }
    if (keep_model_space) {
      GraphicRecord* insertion = GraphicNewEx(app_, -1, GRAPHIC_KIND_INSERT, nullptr, 0);
      if (insertion) {
        InsertSetData(insertion, blocks, id, m);
        InsertSetFlags(insertion, INSERT_VIEW);
        if (!GraphicAdd(container_, insertion)) GraphicDispose(&insertion);
      }
      if (!insertion) failure_ |= kContextOutOfMemory;
    } else {
      // The block is kept here because the code below disposes it by the same ID; letting both do
      // it would dispose it twice.
      MoveBlockIntoContainer(id, m, true);
      if (variables_) TableSetIntVarEx(variables_, "$TILEMODE", 1);
    }
    MatrixDispose(&m);
  }
  if (!keep_model_space && id) {
    // Reached after a placement through viewports as well, so the temporary block does not stay in
    // the drawing.
    BlockDispose(blocks, id);
  } else if (!id && !keep_model_space) {
    GraphicDispose(&model_space_);  // never made a block
  }
  // With target_ null, AddDxfEntity accepts later entities without doing anything.
  model_space_ = nullptr;
  target_ = nullptr;
}

// Moves the children rather than copying them, so the block is left empty even when keep is true.
void DxfImportContext::MoveBlockIntoContainer(uint16_t id, const Matrix* matrix, bool keep) {
  TableRecord* blocks = Blocks();
  GraphicRecord* block = blocks ? BlockGetGraphic(blocks, id) : nullptr;
  if (!block || !container_) return;
  // An identity matrix is treated like none, which spares the transformation and the dirty marks.
  const bool transform = matrix && !MatrixIsIdentity(matrix);
  // The children are listed first, because deleting them from the block while stepping through it
  // would upset the iteration.
  std::vector<GraphicRecord*> children;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(block, &it, 0, 1); g; g = GraphicNext(block, &it, 0, 1)) children.push_back(g);
  for (GraphicRecord* g : children) {
    GraphicDelete(block, g);
    if (transform) GraphicTransform(g, matrix, 0, 1);
    if (!GraphicAdd(container_, g)) {
      // The graphic has already left the block, so nobody else would free it. The remaining
      // children are still moved.
      GraphicDispose(&g);
      continue;
    }
    if (transform) GraphicSetDirty(g, 1);
  }
  if (!keep) BlockDispose(blocks, id);
}

// Gives each table entry that has none an empty graphic, for example a block that was named but
// not defined. An entry for which no graphic can be made is passed over without an error.
void DxfImportContext::EnsureBlockGraphics() {
  TableRecord* blocks = Blocks();
  if (!blocks) return;
  uintptr_t it = 0;
  for (uint16_t id = TableEntryFirst(blocks, &it); id; id = TableEntryNext(blocks, &it)) {
    if (BlockGetGraphic(blocks, id)) continue;
    if (GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0)) BlockSetGraphic(blocks, id, g);
  }
}

// The anonymous blocks join the drawing's blocks in file order (an existing
// one of the name is replaced only with OverwriteBlocks); entries without
// graphics, and those still awaiting their definition, are dropped.
void DxfImportContext::MergeBlocks() {
  TableRecord* table = Blocks();
  for (Block& b : blocks_) {
    if (b.awaiting) continue;  // never defined: the graphic is its caller's
    const uint16_t existing = table ? BlocksFindBlock(table, b.name.c_str()) : 0;
    // An existing entry without a graphic does not count as a block to be kept, so it is filled
    // even without OverwriteBlocks.
    const bool keep_existing =
        existing && BlockGetGraphic(table, existing) && (options_ & kOptionOverwriteBlocks) == 0;
    // Here the graphic still belongs to blocks_, so a block that is not taken over has to be
    // disposed.
    if (!table || !b.graphic || keep_existing) {
      GraphicDispose(&b.graphic);
      continue;
    }
    const uint16_t id = BlocksAddBlock(table, b.name.c_str(), b.graphic);
    if (!id) {
      GraphicDispose(&b.graphic);
      continue;
    }
    if (VertexRecord* base = VertexNewEx(b.base.x, b.base.y, b.base.z)) {
      BlockSetBasePoint(table, id, base);
      VertexDispose(&base);
    }
    // The drawing's table has the graphic now, so the entry gives up its pointer.
    b.graphic = nullptr;
  }
  blocks_.clear();
}

// Joins an insertion to its anonymous block, whichever comes first in the file. If the definition
// has been read, its graphics move into the insertion's graphic; if not, an entry waits for
// BeginDxfBlock. Returns 0 when there is nothing to join.
int32_t DxfImportContext::AttachAnonymousBlock(GraphicRecord* graphic, const char* name) {
  current_ = graphic;
  if (!graphic || !name) return 0;
  prGraphicSetFlags(graphic, prGraphicGetFlags(graphic) | 0x40u);
  for (Block& b : blocks_) {
    if (b.name != name) continue;
    // The entry has already handed its graphic on, as a "*G" block does when its definition is
    // met.
    if (!b.graphic) return 0;
    // While the definition is awaited the entry belongs to the first graphic that asked; another
    // one is refused.
    if (b.awaiting) return b.graphic == graphic ? 1 : 0;
    GraphicAttach(graphic, drawing_);
    std::vector<GraphicRecord*> children;
    uintptr_t it = 0;
    for (GraphicRecord* c = GraphicFirst(b.graphic, &it, 0, 1); c; c = GraphicNext(b.graphic, &it, 0, 1))
      children.push_back(c);
    // The graphics are moved out of the block, so a later insertion naming the same block finds it
    // empty and still gets 1.
    for (GraphicRecord* c : children) {
      GraphicDelete(b.graphic, c);
      GraphicAdd(graphic, c);
      GraphicSetDirty(c, 1);
    }
    return 1;
  }
  try {
    // The entry refers to the caller's graphic without owning it, and the last value marks it as
    // awaiting. MergeBlocks must pass over such an entry.
    blocks_.push_back(Block{name, graphic, {0, 0, 0}, true});
  } catch (const std::bad_alloc&) {
    failure_ |= kContextOutOfMemory;
    return 0;
  }
  return 1;
}

// Returns 1 with target_ set to the graphic that receives the block's entities, or 0 with target_
// unchanged when the definition is not to be read.
int32_t DxfImportContext::BeginDxfBlock(const DxfEntityHead& head) {
  const auto* block = static_cast<const DxfBlockRecord*>(head.body);
  const char* name = block && block->name ? block->name : "";
  // The space blocks are not made into ordinary blocks, and a block without a name could not be
  // referred to.
  if (!*name || SameNoCase(name, "$MODEL_SPACE") || SameNoCase(name, "*MODEL_SPACE") ||
      SameNoCase(name, "*PAPER_SPACE"))
    return 0;
  DxfPoint3 base = block->base;
  // One bad coordinate resets the whole point. The units are applied afterwards: with a factor of
  // 25.4, a base x of 2 becomes 50.8.
  if (!std::isfinite(base.x) || !std::isfinite(base.y) || !std::isfinite(base.z)) base = {0, 0, 0};
  base = {base.x * unit_, base.y * unit_, base.z * unit_};
  // Compares two characters and minds the case: "*D12" counts as "*D", while "*d12" is treated as
  // an ordinary name.
  const auto prefix = [&](const char* p) { return std::strncmp(name, p, 2) == 0; };
  GraphicRecord* g = nullptr;
  if (prefix("*L") || prefix("*C") || prefix("*A") || prefix("*H") || prefix("*G")) {
    // The temporary table of anonymous blocks.
    for (Block& b : blocks_) {
      if (b.name != name) continue;
      // A second definition of the same name is refused; the first one stands.
      if (!b.awaiting) return 0;  // read once
      b.awaiting = false;
      if (prefix("*G") && b.graphic) {
        // A group's definition goes straight into the graphic that asked for it.
        target_ = b.graphic;
        // The graphic belongs to whoever asked for it. With the pointer cleared, MergeBlocks
        // cannot enter it in the drawing's table as a block.
        b.graphic = nullptr;
        return 1;
      }
      // Any other definition met after its insertion is read and thrown away.
      g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
      if (!g) {
        failure_ |= kContextOutOfMemory;
        return 0;
      }
      GraphicAttach(g, drawing_);
      // Just one scratch graphic exists at a time. A target_ equal to scratch_ also tells
      // AddDxfEntity not to note a block name and Epilogue not to enter handles.
      GraphicDispose(&scratch_);
      scratch_ = g;
      target_ = g;
      return 1;
    }
    g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (!g) {
      failure_ |= kContextOutOfMemory;
      return 0;
    }
    try {
      // The entry owns the graphic from here until AttachAnonymousBlock empties it or MergeBlocks
      // hands it over.
      blocks_.push_back(Block{name, g, base});
    } catch (const std::bad_alloc&) {
      GraphicDispose(&g);
      failure_ |= kContextOutOfMemory;
      return 0;
    }
  } else {
    TableRecord* table = Blocks();
    if (!table) return 0;
    const uint16_t existing = BlocksFindBlock(table, name);
    // Without OverwriteBlocks the drawing's own block wins and the one in the file is not read.
    if (existing && BlockGetGraphic(table, existing) && !(options_ & kOptionOverwriteBlocks)) return 0;
    // The graphic the new definition replaces goes: nothing may refer to it.
    if (existing) ForgetGraphicsUnder(BlockGetGraphic(table, existing));
    g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
    if (!g) {
      failure_ |= kContextOutOfMemory;
      return 0;
    }
    if (prefix("*D")) {
      // Dimensions are rebuilt from their parameters: their blocks go to a
      // scratch graphic that is thrown away.
      GraphicAttach(g, drawing_);
      GraphicDispose(&scratch_);
      scratch_ = g;
    } else {
      // Colour -4 and style -3 are what PenColourOf and LineStyleOf return for BYBLOCK, so the
      // block starts out with the pen of its insertion.
      GraphicSetPenColor(g, -4);
      GraphicSetPenStyle(g, -3);
      const uint16_t id = BlocksAddBlock(table, name, g);
      if (!id) {
        GraphicDispose(&g);
        failure_ |= kContextOutOfMemory;
        return 0;
      }
      // A base point at the origin is not stored.
      if (base.x != 0 || base.y != 0 || base.z != 0) {
        VertexRecord* v = VertexNewEx(base.x, base.y, base.z);
        if (!v) {
          failure_ |= kContextOutOfMemory;
          return 0;
        }
        BlockSetBasePoint(table, id, v);
        VertexDispose(&v);
      }
    }
  }
  target_ = g;
  return 1;
}

// The pending extended data as a kind-16 graphic: its items in order,
// the coordinates of a point joined into one item.
GraphicRecord* DxfImportContext::ExtDataGraphic() {
  GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_EED, nullptr, 0);
  auto* table = g ? static_cast<TableRecord*>(GraphicGetKindData(g)) : nullptr;
  if (!table) {
    GraphicDispose(&g);
    return nullptr;
  }
  // Holds a point whose y and z may still follow. For the items 1010, 1020, 1030, 1070 the first
  // three build one vertex, which is stored when 1070 arrives, so the table gets two items.
  int32_t point_code = 0;
  intptr_t point = 0;
  bool ok = true;
  const auto store_point = [&]() {
    if (point_code && point && !EEDNew(table, point_code, point)) {
      // The table did not take the vertex, so it is still ours to dispose.
      VertexRecord* v = reinterpret_cast<VertexRecord*>(point);
      VertexDispose(&v);
      ok = false;
    }
    point_code = 0;
    point = 0;
  };
  for (int32_t i = 0; ok && i < ext_.Count(); ++i) {
    const DxfExtItem& item = *ext_.Item(i);
    const int32_t c = item.code;
    if ((c >= 1000 && c <= 1005) || (c >= 1040 && c <= 1042) || c == 1070 || c == 1071) {
      // The pending point goes in before the new item, otherwise the order of the data would
      // change.
      store_point();
      const intptr_t datum = EEDFromPtr(c, item.text.c_str(), nullptr, EED_MODE_TEXT);
      if (!EEDNew(table, c, datum)) ok = false;
    } else if (c >= 1010 && c <= 1013) {
      store_point();
      point = EEDFromPtr(c, item.text.c_str(), nullptr, EED_MODE_TEXT);
      point_code = point ? c : 0;
      if (!point) ok = false;
    } else if (((c >= 1020 && c <= 1023) || (c >= 1030 && c <= 1033)) && point) {
      // A y or z without a point before it has nothing to join and is ignored.
      EEDFromPtr(c, item.text.c_str(), reinterpret_cast<VertexRecord*>(point), EED_MODE_TEXT);
    }
  }
  // A point at the very end has no item after it to trigger the storing.
  store_point();
  if (!ok) GraphicDispose(&g);
  return g;
}

// For a block header the answer says whether its definition is to be read; for other entities 0
// reports a failure. With no target and no failure an entity is dropped and 1 returned.
int32_t DxfImportContext::AddDxfEntity(DxfEntityHead* head, int32_t seen) {
  if (!head || failure_ || !target_) return failure_ ? 0 : 1;
  if (head->kind == kKindBlock) {
    ext_pending_ = false;
    current_ = nullptr;
    block_name_.clear();
    block_graphic_ = nullptr;
    const int32_t begun = BeginDxfBlock(*head);
    // A block read into the scratch graphic is not noted, because that graphic is thrown away.
    if (begun && target_ != scratch_) {
      const auto* b = static_cast<const DxfBlockRecord*>(head->body);
      block_name_ = b && b->name ? b->name : "";
      block_graphic_ = target_;
    }
    return begun;
  }
  current_ = nullptr;
  handle_entered_ = false;
  no_parametric_ = false;
  if (head->kind == kKindPolyline) {
    // The polyline's own data, kept over its vertices.
    ext_ = polyline_ext_;
    ext_pending_ = polyline_ext_pending_;
    // The data is handed over once; a later polyline without data of its own must not find it
    // again.
    polyline_ext_pending_ = false;
  }
  if (head->kind != kKindVertex) {
    // Kinds 7 and 8 wait for the POLYLINE or TEXT they are meant for.
    if (parametric_kind_ >= 1 && parametric_kind_ <= 6) parametric_kind_ = 0;
    // The state of the entity before is cleared ahead of the detection. Vertices skip this part,
    // so they do not disturb what was found for their polyline.
    parametric_marker_ = false;
    parametric_regen_ = 0;
    DetectParametricKind();
    if (parametric_kind_ == 7) parametric_kind_ = 0;  // only a POLYLINE is skipped
  }
  // The change to the container holds for this one entity, and the target is put back at the end
  // whatever the outcome.
  GraphicRecord* const section_target = target_;
  // Paper-space entities of the ENTITIES section go to the container.
  if (head->paper_space == 1 && target_ == model_space_) target_ = container_;
  // The head is changed in place, so passing the same one twice would scale its thickness twice.
  head->thickness *= unit_;
  // These switches tell Epilogue which attributes to set. Points, texts and 3D faces get no line
  // type, rays neither colour nor line type, and fill can become true only through ConvertQuad.
  bool ok = true, colour = true, line_type = true, fill = false;
  switch (head->kind) {
    case kKindPoint: ok = ConvertPoint(*head); line_type = false; break;
    case kKindLine: ok = ConvertLine(*head); break;
    case kKindCircle: ok = ConvertCircle(*head); break;
    case kKindArc: ok = ConvertArc(*head); break;
    case kKindEllipse: ok = ConvertEllipse(*head); break;
    case kKindRay:
    case kKindXline: ok = ConvertRay(*head); colour = line_type = false; break;
    case kKindVertex:
      // The polyline stays current: vertices take no attributes.
      ok = ConvertVertex(*head);
      // With current_ null the epilogue is skipped, and so is the cleanup: a vertex that fails
      // must not dispose the polyline under construction.
      current_ = nullptr;
      break;
    case kKindPolyline: ok = ConvertPolylineEnd(*head, line_type); break;
    case kKindTrace:
    case kKindSolid: ok = ConvertQuad(*head, fill); break;
    case kKind3DFace: ok = Convert3DFace(*head); line_type = false; break;
    case kKindText: ok = ConvertText(*head); line_type = false; break;
    case kKindInsert: ok = ConvertInsert(*head); break;
    case kKindMline: ok = ConvertMline(*head); break;
    case kKindViewport: ok = ConvertViewport(*head); break;
    case kKindMtext: ok = ConvertMtext(*head); line_type = false; break;
    case kKindDimension: ok = ConvertDimension(*head); break;
    default: break;  // converted by later parts: nothing yet
  }
  if (ok && current_) ok = Epilogue(*head, seen, colour, line_type, fill);
  ext_pending_ = false;
  parametric_marker_ = false;
  if (!ok) {
    // The tables must let go of the graphic before it is disposed, or they would keep a pointer to
    // it.
    if (current_) {
      for (auto it = unknown_brushes_.begin(); it != unknown_brushes_.end();)
        it = it->second == current_ ? unknown_brushes_.erase(it) : std::next(it);
      ForgetHandle();
      GraphicDispose(&current_);
    }
    // A degenerate entity is dropped and the import goes on. The comparison is exact, so a more
    // serious error recorded beside it still stops the import.
    if (failure_ == kFailDegenerate) {
      failure_ = 0;
      ok = true;
    }
  }
  current_ = nullptr;
  target_ = section_target;
  return ok ? 1 : 0;
}

// The reverse of the export's FillCommon: 0 is BYBLOCK and becomes -4, 256 is BYLAYER and becomes
// -3. Other numbers go through the colour table.
int32_t DxfImportContext::PenColourOf(int32_t number) const {
  if (number == 0) return -4;
  if (number == 256) return -3;
  return static_cast<int32_t>(MapDxfColor(colours_, number));
}

// A missing, empty or unknown name gives BYLAYER. The last name is remembered with its result, so
// a long row of entities with one line type needs a single lookup; the unknown name is remembered
// as well.
int16_t DxfImportContext::LineStyleOf(const char* name) {
  if (!name || !*name || SameNoCase(name, "BYLAYER")) return MODLX_LINESTYLE_BYLAYER;
  if (SameNoCase(name, "BYBLOCK")) return -3;
  if (last_line_type_id_ && last_line_type_ == name) return last_line_type_id_;
  const int16_t id = line_styles_ ? LineStyleGetID(line_styles_, name) : 0;
  last_line_type_ = name;
  last_line_type_id_ = id ? id : static_cast<int16_t>(MODLX_LINESTYLE_BYLAYER);
  return last_line_type_id_;
}

// Gives the converted graphic its space, handle, extended data, layer and pen, in that order, and
// rebuilds a parametric kind last. On false the caller forgets the handle and disposes the
// graphic.
bool DxfImportContext::Epilogue(const DxfEntityHead& head, int32_t seen, bool colour, bool line_type, bool fill) {
  GraphicRecord* g = current_;
  // Both space flags are cleared first, so just one can be set afterwards; a paper_space other
  // than 0 or 1 leaves both off.
  uint32_t flags = prGraphicGetFlags(g) & ~static_cast<uint32_t>(GRAPHIC_PAPER_SPACE | GRAPHIC_MODEL_SPACE);
  if (head.paper_space == 1) flags |= GRAPHIC_PAPER_SPACE;
  if (head.paper_space == 0) flags |= GRAPHIC_MODEL_SPACE;
  prGraphicSetFlags(g, flags);
  // Graphics of "*D" blocks are thrown away with their scratch graphic.
  if (head.handle && *head.handle && target_ != scratch_ && !EnterHandle(head.handle, g)) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  // Extended data of other applications stays with the graphic; a
  // parametric kind's rebuilds it (after the entity's own colour and line
  // type: its description holds the exact pen).
  const bool parametric = ext_pending_ && parametric_marker_ && !no_parametric_;
  // Data with the parametric marker is not stored, even if no_parametric_ keeps it from being
  // applied.
  if (ext_pending_ && ext_.Count() > 0 && !parametric_marker_) {
    GraphicRecord* data = ExtDataGraphic();
    if (!data || !GraphicAdd(g, data)) {
      // The data graphic was not added, so it is not disposed along with its parent and has to go
      // here.
      GraphicDispose(&data);
      failure_ |= kContextOutOfMemory;
      return false;
    }
  }
  if (!parametric) ext_pending_ = false;
  if (GraphicGetKind(g) == GRAPHIC_KIND_DATA) return true;
  const int16_t layer = GraphicGetLayer(g);
  // A graphic that already has a layer other than 0 or 1 keeps it.
  if (layer == 0 || layer == 1) {
    const char* name = head.layer ? head.layer : "";
    // Entities of one layer mostly follow each other, so the last lookup is reused. A name the
    // drawing lacks falls back to layer "0", and that result is remembered too.
    if (!last_layer_id_ || last_layer_ != name) {
      uint16_t id = *name ? LayerGetID(drawing_, name) : 0;
      if (!id) id = LayerGetID(drawing_, "0");
      last_layer_ = name;
      last_layer_id_ = id;
    }
    if (last_layer_id_) GraphicSetLayer(g, static_cast<int16_t>(last_layer_id_));
  }
  if (colour) {
    if (fill) GraphicSetBrushColor(g, -5);
    // Bit 4 of seen says that the entity gave a colour. Without it the record's number means
    // nothing and the pen is set to BYLAYER.
    GraphicSetPenColor(g, (seen & 4) ? PenColourOf(head.colour) : -3);
  }
  // A line type counts if bit 2 of seen is set or the name is not empty; otherwise null is passed,
  // which gives BYLAYER.
  if (line_type) GraphicSetPenStyle(g, LineStyleOf((seen & 2) || (head.line_type && *head.line_type) ? head.line_type
                                                                                                      : nullptr));
  if (fill) GraphicSetBrushStyle(g, 1);
  if (parametric) {
    const int32_t applied = ApplyParametricKind();
    // The data has been used up and must not be applied to the next entity.
    ext_pending_ = false;
    if (!applied) return false;
  }
  return true;
}

}  // namespace dxf
