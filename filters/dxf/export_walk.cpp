// The export builder's walk: the next shape of the current walk and its
// entity kind, runs of vertex graphics split where the pen is lifted, the
// BLOCK headers of the named and generated blocks, and the common groups
// (layer, colour, line type, paper space) of every entity.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "export_builder.h"

namespace dxf {

namespace {

// Feeds the DXF writer one entity at a time. SelectWalk or FillBlockRecord picks a root graphic
// and ResetWalk rewinds to it; NextShape then returns the entity kind of the next piece until it
// answers 0. One graphic may yield several pieces: runs of vertices, then a hatch insertion. The
// piece is described by shared members (current_, vertices_, run_, polyline_kind_, prefix_), which
// hold until the next call, and FillCommon reads the common groups from the same state. Widths and
// coordinates up to kSmall count as zero.
constexpr double kSmall = 1e-7;

}  // namespace

// The answer is cached under the method number, so the name is fetched and compared once per
// method. A name outside the table is cached too, with the blank class.
const CDxfExportBuilder::RegenClass& CDxfExportBuilder::ClassOf(int32_t method) {
  auto it = regen_classes_.find(method);
  if (it != regen_classes_.end()) return it->second;
  char name[64] = "";
  RegenMethodName(app_, method, name, sizeof name);
  static const struct {
    const char* name;
    RegenClass c;
  } kTable[] = {
      // Dimensions: DIMENSION records with their pictures in "*D" blocks.
      {"QVW25DimLin", {'D', kKindDimension, false, 0}}, {"QVW25DimAng", {'D', kKindDimension, false, 5}},
      {"QVW25DimRad", {'D', kKindDimension, false, 4}}, {"QVW25DimDia", {'D', kKindDimension, false, 3}},
      {"QVW25DimDat", {'D', kKindDimension, false, 6}}, {"QVW25DimLead", {'A', kKindInsert, false, -1}},
      {"QVW30POINT", {' ', kKindPoint, false, -1}},       {"QVW25DblLine", {'L', kKindInsert, false, -1}},
      {"QVW30CURVE", {'C', kKindInsert, false, -1}},      {"QVW25Brush", {'H', 0, true, -1}}};
  // Kind 0 with a blank prefix means no special entity: the callers then choose one from the
  // geometry.
  RegenClass c{' ', 0, false, -1};
  for (const auto& row : kTable)
    if (strcasecmp(row.name, name) == 0) c = row.c;
  return regen_classes_.emplace(method, c).first->second;
}

// Returns the prefix and puts the kind in *kind; a kind of 0 leaves the choice to the caller. It
// also has a side effect, as it may raise hatch_pending_, so a call made just to learn the prefix
// has to clear that flag again.
char CDxfExportBuilder::Classify(GraphicRecord* g, int16_t* kind) {
  *kind = 0;
  // The group test comes before the method, so a group that also has a method is still written as
  // an insertion.
  if (GraphicGetIsGroup(g)) {
    *kind = kKindInsert;
    return 'G';
  }
  const int32_t method = GraphicGetRegenMethod(g);
  if (!method) return ' ';
  const RegenClass& c = ClassOf(method);
  *kind = c.kind;
  if (c.brush && current_) hatch_pending_ = true;
  return c.prefix;
}

// With current_ null the next NextShape call starts at the root's first child. Clearing
// split_source_ keeps runs left from the previous root from being continued in this one.
void CDxfExportBuilder::ResetWalk(GraphicRecord* root) {
  walk_root_ = root;
  current_ = nullptr;
  iterator_ = 0;
  split_source_ = nullptr;
  hatch_pending_ = false;
}

// A root made by a method is walked with 128, another with 1. The extra 4 applies to the export
// root alone, not to block contents: with write flag 0x04 a plain export root gives 1 | 4 = 5.
int32_t CDxfExportBuilder::ChildMask() const {
  int32_t mask = walk_root_ && GraphicGetRegenMethod(walk_root_) ? 128 : 1;
  if ((write_flags_ & 0x04) && walk_root_ == export_root_) mask |= 4;
  return mask;
}

// The value 2 selects the model space as a second walk, and 0 is returned when there is none to
// make. Other values select the main root and return 1 even if it is null, in which case NextShape
// ends at once.
int32_t CDxfExportBuilder::SelectWalk(int32_t which) {
  if (which == 2) {
    // Index 0 stands for no model space, since entry 0 of the list is the main root.
    if (!model_space_index_ || !paper_layout_ || chosen_block_) return 0;
    GraphicRecord* g = block_list_[static_cast<size_t>(model_space_index_)].graphic;
    if (!g) return 0;
    export_root_ = g;
    ResetWalk(g);
    return 1;
  }
  GraphicRecord* g = block_list_.empty() ? export_root_ : block_list_[0].graphic;
  if (which == 1 && chosen_block_ && static_cast<size_t>(chosen_block_) < block_list_.size())
    g = block_list_[static_cast<size_t>(chosen_block_)].graphic;
  // export_root_ has to change together with the walk: ChildMask and FillCommon compare walk_root_
  // with it to tell the top level from a block.
  export_root_ = g;
  ResetWalk(g);
  return 1;
}

// Counts direct children, not entities: NextShape may leave a graphic out or make several entities
// of one, so the result is a measure of the work and not an exact total.
int32_t CDxfExportBuilder::CountForSection(int32_t section) {
  auto children = [](GraphicRecord* g, int32_t mask) { return g ? GraphicCount(g, 0, mask) : 0; };
  int32_t n = 0;
  if (section == 1) {
    if (chosen_block_) {
      n = children(block_list_[static_cast<size_t>(chosen_block_)].graphic, 1);
    } else {
      // Entry 0 is the main root and is counted with the entities, as is the model space when
      // there is a paper layout.
      for (size_t i = 1; i < block_list_.size(); ++i)
        if (used_[i] && static_cast<int32_t>(i) != model_space_index_) n += children(block_list_[i].graphic, 1);
    }
    for (const AnonNode& node : anon_) n += children(node.graphic, GraphicGetRegenMethod(node.graphic) ? 128 : 1);
    return n;
  }
  n = children(export_root_, 1);
  // The same conditions as in SelectWalk(2), so the count includes the second walk exactly when
  // that walk can take place.
  if (model_space_index_ && paper_layout_ && !chosen_block_)
    n += children(block_list_[static_cast<size_t>(model_space_index_)].graphic, 1);
  return n;
}

// vertices_ is shared by the whole walk and runs_ holds indexes into it. Refilling it for another
// graphic while runs remain would make them refer to the wrong vertices.
void CDxfExportBuilder::CollectVertices(GraphicRecord* g) {
  vertices_.clear();
  uintptr_t it = 0;
  for (VertexRecord* v = GraphicVertexFirst(g, &it, 0, -1); v; v = GraphicVertexNext(g, &it, 0, -1))
    vertices_.push_back(v);
}

// Runs of connected vertices: a run starts at any vertex and goes on while
// the pen stays down; runs of one vertex are left out, unless the graphic
// has only that one (a zero-length LINE).
bool CDxfExportBuilder::StartSplit() {
  CollectVertices(current_);
  runs_.clear();
  const int32_t n = static_cast<int32_t>(vertices_.size());
  if (n == 1) runs_.push_back({0, 1});
  // With six vertices and the pen lifted at 0 and 3, the runs are {0, 3} and {3, 3}. The flag of a
  // run's first vertex is not looked at, and a vertex followed by another lifted one forms a run
  // of one and is dropped.
  for (int32_t i = 0; i < n && n > 1;) {
    int32_t j = i + 1;
    while (j < n && (VertexGetFlags(vertices_[static_cast<size_t>(j)]) & VERTEX_PEN_DOWN)) ++j;
    if (j - i >= 2) runs_.push_back({i, j - i});
    i = j;
  }
  if (runs_.empty()) return false;
  // Marks the graphic whose runs are not used up; NextShape stays on it until run_index_ reaches
  // the end.
  split_source_ = current_;
  run_index_ = 0;
  return true;
}

// Takes the next run, so run_index_ must be below runs_.size(). A special kind wins; otherwise the
// simplest fitting entity is tried first: LINE, then SOLID, then POLYLINE.
int16_t CDxfExportBuilder::ClassifyRun() {
  run_ = runs_[run_index_++];
  const int32_t n = static_cast<int32_t>(vertices_.size());
  const bool all = run_.first == 0 && run_.count == n;
  const bool ring =
      run_.count > 1 && VertexEqual(vertices_[static_cast<size_t>(run_.first)],
                                    vertices_[static_cast<size_t>(run_.first + run_.count - 1)]);
  // A piece of a closed graphic is itself closed only if it holds all the vertices or ends where
  // it began. When a closed outline is split in two open runs, neither may get a closing segment.
  run_closed_ = (all || ring) && GraphicGetClosed(current_);
  int16_t kind = 0;
  Classify(current_, &kind);
  if (kind) return kind;
  const double width = GraphicGetPenWidth(current_);
  if (run_.count == 1 && !GraphicGetRegenMethod(current_)) return kKindLine;
  // A LINE carries no width, so two vertices with a wide pen go on to become a polyline.
  if (run_.count == 2 && std::fabs(width) <= kSmall) return kKindLine;
  // The last vertex repeats the first, so 4 vertices make a triangle and 5 a quadrilateral. A
  // SOLID has one colour, hence the brush must be -5 or equal to the pen.
  if ((run_.count == 4 || run_.count == 5) && ring && std::fabs(width) <= kSmall && run_closed_ &&
      GraphicGetBrushStyle(current_) == 1) {
    const int32_t brush = GraphicGetBrushColor(current_);
    if (brush == -5 || brush == GraphicGetPenColor(current_)) return kKindSolid;
  }
  polyline_kind_ = 0;
  return kKindPolyline;
}

int16_t CDxfExportBuilder::ClassifyCurrent() {
  GraphicRecord* g = current_;
  // A construction style or layer of 0 means none is set. This test precedes the Classify calls
  // below, so a construction graphic raises no hatch insertion either.
  if ((construction_style_ && GraphicGetPenStyle(g) == construction_style_) ||
      (construction_layer_ && GraphicGetLayer(g) == construction_layer_))
    return kKindNotWritten;
  switch (GraphicGetKind(g)) {
    case GRAPHIC_KIND_ARC: {
      int16_t kind = 0;
      Classify(g, &kind);
      // One axis above 0 is enough: 5 by 0 is written, 0 by 0 is not.
      const double major = ArcGetMajor(g), minor = ArcGetMinor(g);
      // An arc without its data (or of no size) is left out.
      if (!std::isfinite(major) || !std::isfinite(minor) || !(std::max(major, minor) > 0)) return kKindNotWritten;
      return kind ? kind : static_cast<int16_t>(kKindArc);
    }
    case GRAPHIC_KIND_MESH:
      CollectVertices(g);
      polyline_kind_ = 2;
      return vertices_.empty() ? kKindNotWritten : static_cast<int16_t>(kKindPolyline);
    case GRAPHIC_KIND_TEXT: {
      const char* info = prGraphicGetInfoBuffer(g);
      return info && *info ? static_cast<int16_t>(kKindText) : kKindNotWritten;  // a text without lines is left out
    }
    case GRAPHIC_KIND_VERTEX: {
      uintptr_t it = 0;
      const bool children = GraphicFirst(g, &it, 0, -1) != nullptr;
      // A graphic made by a method is split into runs only when the walk is inside such a graphic.
      // Elsewhere it goes on below as a whole, where its method may turn it into a dimension,
      // insertion or point.
      if (!children && (!GraphicGetRegenMethod(g) || (ChildMask() & 128))) {
        if (!StartSplit()) return kKindNotWritten;
        return ClassifyRun();
      }
      CollectVertices(g);
      // One run over all vertices, whatever the pen does; ClassifyRun below takes it from runs_.
      // split_source_ stays unset, so NextShape does not come back for more.
      runs_.assign(1, Run{0, static_cast<int32_t>(vertices_.size())});
      run_index_ = 0;
      run_ = runs_[0];
      int16_t kind = 0;
      Classify(g, &kind);
      // A point needs a vertex for its position, while the other special kinds are accepted
      // without vertices of their own.
      if (kind == kKindPoint && vertices_.empty()) return kKindNotWritten;
      if (kind) return kind;
      if (vertices_.empty()) return kKindNotWritten;
      return ClassifyRun();
    }
    case GRAPHIC_KIND_INSERT:
      // Insertions showing a view are paper-space viewports (none unblocked).
      if (InsertIsView(g)) return (export_flags_ & 0x01) ? kKindNotWritten : static_cast<int16_t>(kKindViewport);
      if (GraphicVertexCount(g, 0, -1) < 4) return kKindNotWritten;
      return kKindInsert;
    case GRAPHIC_KIND_SURFACE:
      CollectVertices(g);
      if (vertices_.empty()) return kKindNotWritten;
      // A 3DFACE has four corners, so a single facet of up to four vertices fits; a larger surface
      // becomes a polyline of kind 3.
      if (SurfaceFacetCount(g, -1) == 1 && vertices_.size() <= 4) return kKind3DFace;
      polyline_kind_ = 3;
      facets_started_ = false;
      return kKindPolyline;
    case GRAPHIC_KIND_VIEWPORT:
      return (export_flags_ & 0x01) ? kKindNotWritten : static_cast<int16_t>(kKindViewport2);
    default:
      return kKindNotWritten;  // data, OLE and extended data
  }
}

// The sources are tried in a fixed order: a repeated viewport, auxiliary lines, an unfinished
// text, remaining runs, a pending hatch, and last the next child. Moving to the next child earlier
// would lose what the current graphic still has to give.
int16_t CDxfExportBuilder::NextShape() {
  xdata_written_ = false;
  xdata_started_ = false;
  if (!walk_root_) return 0;
  if (viewport_repeat_ && viewport_graphic_) {
    current_ = viewport_graphic_;  // its second VIEWPORT
    return viewport_repeat_;
  }
  // The auxiliary graphic belongs to the builder and lives until the next call. It must go before
  // the walk continues, because FillCommon prefers it to current_.
  if (auxiliary_current_) GraphicDispose(&auxiliary_current_);
  if (!auxiliary_.empty()) {
    auxiliary_current_ = auxiliary_.front();
    auxiliary_.erase(auxiliary_.begin());
    // auxiliary_skips_ runs parallel to auxiliary_, so both lose their front together; a missing
    // entry counts as false.
    auxiliary_skip_ = !auxiliary_skips_.empty() && auxiliary_skips_.front();
    if (!auxiliary_skips_.empty()) auxiliary_skips_.erase(auxiliary_skips_.begin());
    CollectVertices(auxiliary_current_);
    polyline_kind_ = 0;
    run_ = {0, static_cast<int32_t>(vertices_.size())};
    run_closed_ = false;
    return kKindPolyline;
  }
  if (text_active_) return kKindText;
  prefix_ = ' ';
  if (split_source_ && current_ == split_source_ && run_index_ < runs_.size()) return ClassifyRun();
  split_source_ = nullptr;
  if (hatch_pending_ && current_) {
    // The flag is cleared first so that the insertion comes once. current_ stays on the outline,
    // and the caller takes the brush from there.
    hatch_pending_ = false;
    prefix_ = 'H';
    return kKindInsert;
  }
  hatch_pending_ = false;
  const int32_t mask = ChildMask();
  // A null current_ means the start, and the end leaves it null as well. The caller must stop at
  // 0, since another call would begin with the first child again.
  current_ = current_ ? GraphicNext(walk_root_, &iterator_, 0, mask) : GraphicFirst(walk_root_, &iterator_, 0, mask);
  if (!current_) return 0;
  int16_t kind = 0;
  prefix_ = Classify(current_, &kind);
  if (prefix_ == 'H') prefix_ = ' ';  // the hatch's own outline comes first
  // The Classify call above may have raised the flag. Only the calls made from ClassifyCurrent or
  // ClassifyRun may leave it raised for the next NextShape.
  hatch_pending_ = false;
  const int16_t shape = ClassifyCurrent();
  return shape;
}

// --- Blocks ----------------------------------------------------------------

int32_t CDxfExportBuilder::FillBlockRecord(DxfEntityHead* head, DxfBlockRecord* block) {
  // Each call fills one header, rewinds the walk to that block's contents and returns 1. Named
  // blocks come first, then the generated ones, with block_cursor_ serving both lists in turn. A 0
  // means the end, or a failed copy with kOutOfMemory set.
  const bool only_used = (write_flags_ & 0x04) || chosen_block_;
  if (!in_anon_) {
    if (block_cursor_ == 0) block_cursor_ = 1;
    while (block_cursor_ < block_list_.size()) {
      const size_t i = block_cursor_++;
      // The chosen block is itself the export root, so its contents go out as entities and it gets
      // no header.
      if (only_used && (!used_[i] || static_cast<int32_t>(i) == chosen_block_)) continue;
      const std::string name = block_names_[i];
      GraphicRecord* g = block_list_[i].graphic;
      // An anonymous block gives just its first two characters as second name: "*D12" is followed
      // by "*D".
      const bool anonymous = !name.empty() && name[0] == '*';
      if (!DxfSetText(block->name, name.c_str()) ||
          !DxfSetText(block->second_name, anonymous ? name.substr(0, 2).c_str() : name.c_str())) {
        state_ |= kOutOfMemory;
        return 0;
      }
      block->flags = anonymous ? 65 : 64;
      uintptr_t it = 0;
      if (!g || !GraphicFirst(g, &it, 0, 1)) {
        // A block without contents is written as a reference to itself.
        if (!DxfSetText(block->path, name.c_str())) {
          state_ |= kOutOfMemory;
          return 0;
        }
        block->flags = static_cast<int16_t>(block->flags | 0x24);
      }
      block->base = {0, 0, 0};
      if (VertexRecord* base = BlockGetBasePoint(blocks_, block_list_[i].id)) {
        // Rounding residue is flattened, so a base coordinate of 3e-9 is written as 0.
        block->base = {VertexGetX(base), VertexGetY(base), VertexGetZ(base)};
        for (double* c : {&block->base.x, &block->base.y, &block->base.z})
          if (std::fabs(*c) <= kSmall) *c = 0;
      }
      ResetWalk(g);
      current_ = nullptr;
      prefix_ = ' ';
      FillCommonBlock(head, g);
      return 1;
    }
    // The cursor restarts for the second list, and in_anon_ makes later calls skip the named
    // blocks.
    in_anon_ = true;
    block_cursor_ = 0;
  }
  if (block_cursor_ < anon_.size()) {
    const AnonNode& node = anon_[block_cursor_++];
    const std::string name = AnonName(node.prefix, anon_number_[node.graphic]);
    if (!DxfSetText(block->name, name.c_str()) || !DxfSetText(block->second_name, name.substr(0, 2).c_str())) {
      state_ |= kOutOfMemory;
      return 0;
    }
    block->flags = 65;
    block->base = {0, 0, 0};
    ResetWalk(node.graphic);
    FillCommonBlock(head, node.graphic);
    return 1;
  }
  // Both lists are used up: the state is rewound for another pass and the walk returns to the
  // export root.
  in_anon_ = false;
  block_cursor_ = 0;
  ResetWalk(export_root_);
  return 0;
}

void CDxfExportBuilder::FillCommonBlock(DxfEntityHead* head, GraphicRecord* g) {
  const int16_t layer = g ? GraphicGetLayer(g) : 0;
  if (layer) {
    const std::string name = LayerName(layer);
    if (!name.empty() && !DxfSetText(head->layer, name.c_str())) state_ |= kOutOfMemory;
  }
}

// --- Common groups -----------------------------------------------------------

void CDxfExportBuilder::FillCommon(DxfEntityHead* head, bool colour, bool line_type) {
  // While an auxiliary line is being written, layer, colour and line type come from that line and
  // not from current_.
  GraphicRecord* g = auxiliary_current_ ? auxiliary_current_ : current_;
  if (!g) return;
  const bool paper = GraphicGetKind(g) == GRAPHIC_KIND_VIEWPORT ||
                     (paper_layout_ && walk_root_ == export_root_ && !chosen_block_ && model_space_index_ &&
                      export_root_ != block_list_[static_cast<size_t>(model_space_index_)].graphic) ||
                     !(prGraphicGetFlags(g) & GRAPHIC_MODEL_SPACE);
  head->paper_space = paper ? 1 : 0;
  const int16_t layer = GraphicGetLayer(g);
  if (layer) {
    const std::string name = LayerName(layer);
    // The layer is copied only if it differs from the one already in the record, ignoring case.
    if (!name.empty() && strcasecmp(name.c_str(), head->layer ? head->layer : "") != 0 &&
        !DxfSetText(head->layer, name.c_str()))
      state_ |= kOutOfMemory;
  }
  if (colour) {
    const int32_t pen = GraphicGetPenColor(g);
    // 0 is BYBLOCK and 256 BYLAYER in DXF; a pen from 0 up is a real colour and becomes the
    // nearest index. Other negative values leave the record's colour as it is.
    if (pen == -4 || pen == -2) head->colour = 0;
    else if (pen == -3) head->colour = 256;
    else if (pen >= 0) head->colour = static_cast<int16_t>(NearestColorIndex(static_cast<uint32_t>(pen)));
  }
  if (line_type) {
    const int16_t style = GraphicGetPenStyle(g);
    std::string name;
    // Style -2 leaves the name empty, so the record keeps the line type it already has.
    if (style == 0 || style == -3) name = "BYBLOCK";
    else if (style != -2) name = LineTypeName(style);
    if (!name.empty() && !DxfSetText(head->line_type, name.c_str())) state_ |= kOutOfMemory;
  }
}

}  // namespace dxf
