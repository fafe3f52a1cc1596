// The import context's life: building it over the drawing, placing the
// model space in the container and merging the file's blocks when it is
// finished, and the entity conversion's common attributes.
#include "import_context.h"

#include <cctype>
#include <cmath>
#include <new>

#include "dxf_extrusion.h"

namespace dxf {

namespace {

// Children of a graphic in order (every mask).
std::vector<GraphicRecord*> Children(GraphicRecord* parent) {
  std::vector<GraphicRecord*> out;
  uintptr_t it = 0;
  for (GraphicRecord* g = GraphicFirst(parent, &it, 0, -1); g; g = GraphicNext(parent, &it, 0, -1)) out.push_back(g);
  return out;
}

bool SameNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

}  // namespace

DxfImportContext::DxfImportContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing, int16_t options)
    : app_(app), container_(container), drawing_(drawing), options_(options) {
  MakeDxfDefaultColours(colours_, DxfWindowColour());
  HostCallbacks slots{};
  if (app_ && AppGetHostCallbacks(app_, &slots)) step_ = slots.progress_step;
  if (!drawing_) {
    failure_ = kContextNoDrawing;
    return;
  }
  if (!container_) container_ = DrawingGetRootGraphic(drawing_);
  if (!container_) {
    failure_ = kContextNoRoot;
    return;
  }
  root_had_graphics_ = GraphicCount(container_, 0, -1) > 0;
  // Only the drawing's root takes the model space as a block.
  if (container_ != DrawingGetRootGraphic(drawing_)) options_ = static_cast<int16_t>(options_ & ~kOptionModelSpace);
  variables_ = DrawingGetTable(drawing_, "_DrawingDefaults_");
  line_styles_ = LineStyleGetHandle(drawing_);
  model_space_ = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!model_space_) {
    failure_ = kContextOutOfMemory;
    return;
  }
  target_ = model_space_;
}

DxfImportContext::~DxfImportContext() {
  Finish();
  FreeDxfMlineStyles(styles_);
}

void DxfImportContext::KeepMlineStyles(DxfMlineStyleRecord* first) {
  FreeDxfMlineStyles(styles_);
  styles_ = first;
}

GraphicRecord* DxfImportContext::HandleGraphic(const std::string& handle) const {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second;
}

void DxfImportContext::Finish() {
  if (finished_) return;
  finished_ = true;
  // After a failure too: what was read stays placed and the blocks merged.
  PlaceModelSpace();
  MergeBlocks();
  if (!failure_ || (failure_ & ~(kContextNoDrawing | kContextNoRoot)) != 0) FitViewAndPaper();
  handles_.clear();
}

// The model space's graphics go into the container in file order; the
// temporary model-space graphic is disposed.
void DxfImportContext::PlaceModelSpace() {
  if (!model_space_) return;
  if (container_) {
    for (GraphicRecord* g : Children(model_space_)) {
      GraphicDelete(model_space_, g);
      GraphicAdd(container_, g);
    }
  }
  GraphicDispose(&model_space_);
  target_ = nullptr;
}

// Named blocks join the drawing's blocks (an existing one of the name is
// replaced only with OverwriteBlocks); anonymous blocks ("*..."), whose
// graphics the later conversions use, are disposed.
void DxfImportContext::MergeBlocks() {
  TableRecord* table = drawing_ ? BlocksFromDrawing(drawing_) : nullptr;
  for (Block& b : blocks_) {
    const bool anonymous = b.name.empty() || b.name[0] == '*';
    const uint16_t existing = table && !anonymous ? BlocksFindBlock(table, b.name.c_str()) : 0;
    const bool keep_existing =
        existing && BlockGetGraphic(table, existing) && (options_ & kOptionOverwriteBlocks) == 0;
    if (!table || anonymous || keep_existing || GraphicCount(b.graphic, 0, -1) == 0) {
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
    b.graphic = nullptr;
  }
  blocks_.clear();
}

bool DxfImportContext::BeginBlock(const DxfEntityHead& head) {
  const auto* block = static_cast<const DxfBlockRecord*>(head.body);
  GraphicRecord* g = GraphicNewEx(app_, -1, GRAPHIC_KIND_VERTEX, nullptr, 0);
  if (!g) {
    failure_ |= kContextOutOfMemory;
    return false;
  }
  try {
    blocks_.push_back(Block{block && block->name ? block->name : "", g,
                            block ? block->base : DxfPoint3{0, 0, 0}});
  } catch (const std::bad_alloc&) {
    GraphicDispose(&g);
    failure_ |= kContextOutOfMemory;
    return false;
  }
  target_ = g;
  return true;
}

int32_t DxfImportContext::AddDxfEntity(DxfEntityHead* head, int32_t seen) {
  if (!head || failure_ || !target_) return failure_ ? 0 : 1;
  current_ = nullptr;
  GraphicRecord* const section_target = target_;
  // Paper-space entities of the ENTITIES section go to the container.
  if (head->paper_space == 1 && target_ == model_space_) target_ = container_;
  head->thickness *= unit_;
  bool ok = true, colour = true, line_type = true;
  switch (head->kind) {
    case kKindPoint: ok = ConvertPoint(*head); line_type = false; break;
    case kKindLine: ok = ConvertLine(*head); break;
    case kKindCircle: ok = ConvertCircle(*head); break;
    case kKindArc: ok = ConvertArc(*head); break;
    case kKindEllipse: ok = ConvertEllipse(*head); break;
    case kKindRay:
    case kKindXline: ok = ConvertRay(*head); colour = line_type = false; break;
    case kKindBlock:
      ok = BeginBlock(*head);
      return ok ? 1 : 0;
    default: break;  // converted by later parts: nothing yet
  }
  if (ok && current_) ok = Epilogue(*head, seen, colour, line_type);
  if (!ok) {
    if (current_) {
      for (auto it = handles_.begin(); it != handles_.end();)
        it = it->second == current_ ? handles_.erase(it) : std::next(it);
      GraphicDispose(&current_);
    }
    if (failure_ == kFailDegenerate) {
      failure_ = 0;
      ok = true;
    }
  }
  current_ = nullptr;
  target_ = section_target;
  return ok ? 1 : 0;
}

int32_t DxfImportContext::PenColourOf(int32_t number) const {
  if (number == 0) return -4;
  if (number == 256) return -3;
  return static_cast<int32_t>(MapDxfColor(colours_, number));
}

int16_t DxfImportContext::LineStyleOf(const char* name) const {
  if (!name || !*name || SameNoCase(name, "BYLAYER")) return MODLX_LINESTYLE_BYLAYER;
  if (SameNoCase(name, "BYBLOCK")) return -3;
  const int16_t id = line_styles_ ? LineStyleGetID(line_styles_, name) : 0;
  return id ? id : static_cast<int16_t>(MODLX_LINESTYLE_BYLAYER);
}

bool DxfImportContext::Epilogue(const DxfEntityHead& head, int32_t seen, bool colour, bool line_type) {
  GraphicRecord* g = current_;
  uint32_t flags = prGraphicGetFlags(g) & ~static_cast<uint32_t>(GRAPHIC_PAPER_SPACE | GRAPHIC_MODEL_SPACE);
  if (head.paper_space == 1) flags |= GRAPHIC_PAPER_SPACE;
  if (head.paper_space == 0) flags |= GRAPHIC_MODEL_SPACE;
  prGraphicSetFlags(g, flags);
  if (head.handle && *head.handle) {
    try {
      handles_[head.handle] = g;
    } catch (const std::bad_alloc&) {
      failure_ |= kContextOutOfMemory;
      return false;
    }
  }
  if (GraphicGetKind(g) == GRAPHIC_KIND_DATA) return true;
  const int16_t layer = GraphicGetLayer(g);
  if (layer == 0 || layer == 1) {
    uint16_t id = head.layer ? LayerGetID(drawing_, head.layer) : 0;
    if (!id) id = LayerGetID(drawing_, "0");
    if (id) GraphicSetLayer(g, static_cast<int16_t>(id));
  }
  if (colour) GraphicSetPenColor(g, (seen & 4) ? PenColourOf(head.colour) : -3);
  if (line_type) GraphicSetPenStyle(g, LineStyleOf((seen & 2) || (head.line_type && *head.line_type) ? head.line_type
                                                                                                      : nullptr));
  return true;
}

}  // namespace dxf
