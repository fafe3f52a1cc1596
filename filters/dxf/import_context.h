// The converting import context of DXFREAD: it owns the model-space graphic
// that receives the ENTITIES section (a block "$MODEL_SPACE" or the
// temporary "$$MODEL_SPACE"), the file's anonymous blocks until they are
// merged, the options with the colour map and unit factor, the handle map
// and the pending extended data; it converts entities into engine graphics,
// carries the tables and header into the drawing and, when finished,
// places the model space in the container and merges the blocks.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "counting_context.h"
#include "dxf_objects.h"
#include "dxf_colours.h"
#include "dxf_context.h"
#include "dxf_options.h"

namespace dxf {

// Import option bits beyond the reader's.
constexpr int16_t kOptionModelSpace = 0x1;
constexpr int16_t kOptionOverwriteSysVars = 0x2;
constexpr int16_t kOptionOverwriteBlocks = 0x4;
constexpr int16_t kOptionOverwriteLayers = 0x8;
constexpr int16_t kOptionOverwriteLineStyles = 0x10;

// The conversion's failure bits beyond the context's.
constexpr int16_t kFailMatrix = 0x0004;
constexpr int16_t kFailStyle = 0x0010;
constexpr int16_t kFailDegenerate = static_cast<int16_t>(0x8000);

// Where a TEXT goes: the reference point (moved onto the baseline), the
// engine's alignment code and, for the fitted codes, the width.
struct TextPlacement {
  DxfPoint3 reference{};
  int16_t alignment = 8;
  bool fitted = false;
  double fit_width = 0;
};
TextPlacement DxfTextPlacement(int16_t horizontal, int16_t vertical, const DxfPoint3& first, const DxfPoint3& second,
                               double own_height, double rotation);
// The lines of an MTEXT: one more for each line end not right after another.
int32_t DxfMtextLineCount(const char* text);
// An attribute's text with its "%%" codes replaced (c, d and p the
// diameter, degree and plus-minus signs; u removed, setting `underline`).
std::string DxfAttributeText(const std::string& text, bool& underline);
bool SameNoCaseText(const char* a, const char* b);

class DxfImportContext : public DxfImportContextOps {
 public:
  // The options from the application's INI file (the defaults without one).
  DxfImportContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing);
  // Default options with these flags (for the tests).
  DxfImportContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing, int16_t flags);
  DxfImportContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing,
                   const DxfImportOptions& options);
  ~DxfImportContext() override;

  int16_t Failure() const override { return failure_; }
  int16_t Options() const override { return options_; }
  void ProgressBegin(int32_t total, const char* text) override { DxfProgressBegin(app_, total, text); }
  int16_t ProgressStep(int32_t position, const char* text) override {
    return step_ ? step_(position, text) : static_cast<int16_t>(1);
  }
  void ProgressEnd() override { DxfProgressEnd(app_); }
  int32_t AddDxfEntity(DxfEntityHead* head, int32_t seen) override;
  void ApplyDxfHeader(DxfHeaderRecord* header, const uint8_t* seen) override;
  void ApplyDxfTables(DxfHeaderRecord* header, DxfTableArrays* tables) override;
  void BeginEntitiesSection() override {
    target_ = model_space_;
    block_name_.clear();
    block_graphic_ = nullptr;
  }
  int32_t BeginExtData() override {
    ext_.Begin();
    ext_pending_ = true;
    return 1;
  }
  void AddExtData(int32_t code, const char* text) override { ext_.Add(code, text); }
  int32_t ExtDataCount() const override { return ext_.Count(); }
  const DxfExtItem* ExtDataItem(int32_t index) const override { return ext_.Item(index); }
  void AddAttdef(const DxfAttdefObject& attdef) override;
  // A GROUP object: its members, found by handle, moved into a new group.
  int32_t AddGroup(const DxfGroupObject& group) override;
  int32_t BeginVertexGraphic(int16_t kind) override;
  int16_t ExaminePolyline() override;
  void DisposePendingExtData() override {
    ext_pending_ = false;
    polyline_ext_pending_ = false;
  }
  void EndPolyline() override {}
  void KeepMlineStyles(DxfMlineStyleRecord* first) override;
  GraphicRecord* CurrentTarget() const override { return target_; }
  DrawingRecord* Drawing() const override { return drawing_; }
  AppRecord* App() const override { return app_; }
  void Finish() override;

  // Fills the graphic (made current) from the anonymous block of the name:
  // with a definition already read, its graphics move into the graphic,
  // attached to the drawing; with none yet, the later definition is read
  // straight into it.  The graphic gets flag 0x40.  0 when the name's entry
  // has no graphic (its definition is to be discarded), else 1.
  int32_t AttachAnonymousBlock(GraphicRecord* graphic, const char* name);

  // For the tests: the graphic a handle maps to (null when none), the
  // model-space graphic (null once finished) and the colour of a number.
  GraphicRecord* HandleGraphic(const std::string& handle) const;
  GraphicRecord* ModelSpace() const { return model_space_; }
  uint32_t MapColour(int32_t number) const { return MapDxfColor(colours_, number); }
  double UnitFactor() const { return unit_; }
  GraphicRecord* Scratch() const { return scratch_; }

  // Parametric graphics carried in extended data written by this filter:
  // the kind the pending data names (see import_parametric.cpp), its
  // application to the current graphic, and the kind readers, each 1 when
  // its block was read whole, else 0.
  void DetectParametricKind();
  int32_t ApplyParametricKind();
  int32_t ReadGraphicXData(GraphicRecord* graphic);
  int32_t ReadDoubleLineXData();
  int32_t ReadCurveXData();
  int32_t ReadPointXData();
  int32_t ReadLeaderXData();
  int32_t ReadGroupXData();
  int32_t ReadTextXData(GraphicRecord* text);
  int32_t ReadBrushXData();
  int16_t ParametricKind() const { return parametric_kind_; }

  // One group of the pending extended data; a point's coordinates are
  // joined into one group.
  struct XGroup {
    int32_t code = 0;
    const DxfExtItem* item = nullptr;
    DxfPoint3 point{};
  };
  // Dimensions: the style's (or the header's) values with the entity's
  // "DSTYLE" overrides written as the properties of the regen kind.
  void ApplyDimensionStyle(const DxfDimStyleRecord* style, const DxfHeaderRecord* header, int32_t regen);
  // 1 when the "ACAD" "DSTYLE" data overrides the DIMSTYLE group code; the
  // value group is then in `value`.
  int32_t FindDimStyleOverride(int32_t code, XGroup* value);
  const DxfStyleRecord* FindTextStyleByName(const char* name) const;
  const DxfStyleRecord* FindTextStyleByHandle(const char* handle) const;

 private:
  // An entry of the temporary table of anonymous blocks
  // ("ACAD_QVW25BLOCKS"): merged into the drawing's blocks at the end.
  struct Block {
    std::string name;
    GraphicRecord* graphic;
    DxfPoint3 base;
    // Made by AttachAnonymousBlock before the definition was read: the
    // definition then reads into the graphic (or is thrown away).
    bool awaiting = false;
  };

  void Init(const DxfImportOptions& options);

  // The conversions of the simple kinds: true on success (a dropped entity
  // sets kFailDegenerate and answers false).
  bool ConvertPoint(const DxfEntityHead& head);
  bool ConvertLine(const DxfEntityHead& head);
  bool ConvertCircle(const DxfEntityHead& head);
  bool ConvertArc(const DxfEntityHead& head);
  bool ConvertEllipse(const DxfEntityHead& head);
  bool ConvertRay(const DxfEntityHead& head);
  bool ConvertVertex(const DxfEntityHead& head);
  bool ConvertPolylineEnd(const DxfEntityHead& head, bool& line_type);
  GraphicRecord* DoubleLineOutline(GraphicRecord* polyline, double width, bool may_fill);
  bool ConvertQuad(const DxfEntityHead& head, bool& fill);
  bool Convert3DFace(const DxfEntityHead& head);
  bool ConvertText(const DxfEntityHead& head);
  bool ConvertInsert(const DxfEntityHead& head);
  bool ConvertMline(const DxfEntityHead& head);
  bool ConvertViewport(const DxfEntityHead& head);
  bool ConvertDimension(const DxfEntityHead& head);
  // The INSERT of a parametric graphic or group written by this filter.
  bool ConvertParametricInsert(const DxfEntityHead& head);
  bool NextXDataGroup(XGroup& group);
  bool NextXData(int32_t code, XGroup& group) { return NextXDataGroup(group) && group.code == code; }
  void SetKindReal(GraphicRecord* g, int32_t regen, int32_t offset, double value);
  void SetKindShort(GraphicRecord* g, int32_t regen, int32_t offset, uint16_t value);
  void SetKindColour(GraphicRecord* g, int32_t regen, int32_t offset, uint32_t value);
  bool AddVertexFlags(GraphicRecord* g, const DxfPoint3& p, uint32_t flags);
  // Ends a double line's or curve's block: nothing more, or the brush.
  int32_t ReadBrushTail();
  void DropAnonymousBlock(const char* name);
  // True when there were viewports to place.
  bool PlaceViewports();
  void ApplyMlineStyle(GraphicRecord* group, const std::string& name);
  bool MakeAttributeText(const DxfAttribData& a, GraphicRecord* parent, GraphicRecord*& out);
  int InsertDepth(GraphicRecord* graphic, GraphicRecord* avoid, int depth, bool& cycle);
  bool ConvertMtext(const DxfEntityHead& head);
  // The STYLE entry of the name (without case; "STANDARD" when empty).
  const DxfStyleRecord* FindStyle(const char* name) const;
  // The entity's height, else the style's fixed height, else its last.
  double ResolveHeight(double height, const DxfStyleRecord& style) const;
  // Appends to the current polyline the arc points of a's bulge up to b.
  bool AddBulgePoints(const DxfVertexRecord& a, const DxfVertexRecord& b);
  // 1 when the block's entities are read into a new container, 0 when
  // they are skipped.
  int32_t BeginDxfBlock(const DxfEntityHead& head);
  // A kind-16 graphic of the pending extended data (null when none or
  // when memory runs out).
  GraphicRecord* ExtDataGraphic();
  // The common attributes of the current graphic.
  bool Epilogue(const DxfEntityHead& head, int32_t seen, bool colour, bool line_type, bool fill = false);

  GraphicRecord* NewGraphic(int32_t kind);
  bool AddVertex(GraphicRecord* g, double x, double y, double z, uint32_t set_bits, uint32_t mask = 0);
  bool Place(GraphicRecord* g, GraphicRecord* parent);
  int16_t LineStyleOf(const char* name);
  int32_t PenColourOf(int32_t number) const;
  uint16_t ConstructionLayer();
  void PlaceModelSpace();
  void MergeBlocks();
  void FitViewAndPaper();
  // Copies the limits of the reader's header into the context.
  void KeepLimits();
  // Moves every child of the block into the container (through the matrix
  // when one is given); disposes the block unless asked to keep it.
  void MoveBlockIntoContainer(uint16_t id, const Matrix* matrix, bool keep);
  void EnsureBlockGraphics();
  TableRecord* Blocks() const { return drawing_ ? BlocksFromDrawing(drawing_) : nullptr; }

  AppRecord* app_;
  GraphicRecord* container_;
  DrawingRecord* drawing_;
  HostProgressStepProc step_ = nullptr;
  int16_t failure_ = 0;
  int16_t options_;
  bool root_had_graphics_ = false;
  bool view_defined_ = false;
  bool finished_ = false;
  double unit_ = 1.0;
  DxfColours colours_;
  bool model_space_existed_ = false;
  bool ext_pending_ = false;
  GraphicRecord* scratch_ = nullptr;  // receives "*D" blocks, disposed at the end
  GraphicRecord* model_space_ = nullptr;
  GraphicRecord* target_ = nullptr;
  GraphicRecord* current_ = nullptr;
  VertexRecord* scratch_vertex_ = nullptr;
  // The POLYLINE being read: its graphic, first and previous vertices.
  GraphicRecord* polyline_ = nullptr;
  bool polyline_first_seen_ = false;
  DxfVertexRecord polyline_first_{};
  DxfVertexRecord previous_vertex_{};
  std::vector<DxfPoint3> arc_;
  TableRecord* variables_ = nullptr;
  TableRecord* line_styles_ = nullptr;
  // The reader's header while it reads (entities take point and fill modes from it).
  DxfHeaderRecord* header_ = nullptr;
  // The file's limits, kept for the finish (the reader may be closed by then).
  bool have_limits_ = false;
  DxfPoint2 limmin_ = {}, limmax_ = {};
  // The active view port: a copy of the reader's record (the reader frees its
  // tables when it closes, possibly before the import is finished); its name
  // is not kept.
  DxfVportRecord active_vport_ = {};
  DxfVportRecord* vport_ = nullptr;
  const DxfTableArray* styles_table_ = nullptr;
  // The block being read (its name and graphic; empty in the ENTITIES
  // section) and the constant ATTDEFs of each block by tag.
  // The paper space's stored view (until a viewport takes it) and the
  // viewports to place at the end, each an insertion and its placement.
  struct ViewportNode {
    GraphicRecord* insertion;
    Matrix* matrix;
  };
  GraphicRecord* viewport_data_ = nullptr;
  bool viewport_data_made_ = false;
  std::vector<ViewportNode> viewports_;
  // The multilines awaiting their style: group and style name.
  std::vector<std::pair<GraphicRecord*, std::string>> multilines_;
  std::string block_name_;
  GraphicRecord* block_graphic_ = nullptr;
  std::unordered_map<std::string, std::unordered_map<std::string, DxfAttribData>> attdefs_;
  std::vector<Block> blocks_;
  // Handles of hexadecimal digits (all a file writes) by their value; any
  // other text by itself.
  std::unordered_map<uint64_t, GraphicRecord*> handles_;
  std::unordered_map<std::string, GraphicRecord*> text_handles_;
  // The current entity's entry, dropped when its graphic is disposed.
  bool handle_entered_ = false;
  uint64_t handle_key_ = 0;
  std::string handle_text_;
  // The last layer and line type looked up, with their ids.
  std::string last_layer_;
  uint16_t last_layer_id_ = 0;
  std::string last_line_type_;
  int16_t last_line_type_id_ = 0;
  bool EnterHandle(const char* handle, GraphicRecord* g);
  void ForgetHandle();
  // Drops every reference to the graphic and what is below it.
  void ForgetGraphicsUnder(GraphicRecord* root);
  DxfExtDataCollector ext_;
  DxfMlineStyleRecord* styles_ = nullptr;
  // The POLYLINE's own extended data, kept over its vertices.
  DxfExtDataCollector polyline_ext_;
  bool polyline_ext_pending_ = false;
  // The parametric kind of the pending extended data (0 none), whether it
  // makes a parametric graphic, its regen method, and the reading position.
  int16_t parametric_kind_ = 0;
  bool parametric_marker_ = false;
  int32_t parametric_regen_ = 0;
  bool no_parametric_ = false;
  int32_t xpos_ = 0;
  // Brush styles the drawing lacks, each with the graphic that named it.
  std::unordered_map<std::string, GraphicRecord*> unknown_brushes_;
  const DxfTableArray* dimstyles_table_ = nullptr;
  // The header's defaults for a file without HEADER.
  DxfHeaderRecord* default_header_ = nullptr;
  const DxfHeaderRecord* HeaderOrDefaults();
};

}  // namespace dxf
