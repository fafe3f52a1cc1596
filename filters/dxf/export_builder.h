// The DXF export's walker: which graphics of a drawing are written, in
// which order and as which entity kind; the named and generated blocks;
// colour indexes and legal, unique names; and the records (header values,
// table entries, entity bodies, extended data) that the writer prints.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dxf_records.h"
#include "gdi/gdi.h"
#include "modlx40.h"

namespace dxf {

// The kind given to graphics that are not written.
constexpr int16_t kKindNotWritten = -1;  // 65535 as a 16-bit code
// Face records of a polyface mesh.
constexpr int16_t kKindFace = 40;
// How deep insertions are followed (unblocked contents, used blocks).
constexpr int32_t kMaxInsertDepth = 256;

// One header variable as written: present or not, and its value.
struct DxfHeaderValue {
  bool present = false;
  std::string text;
  int32_t number = 0;
  double real[3] = {0, 0, 0};
};

// The view values of a VIEWPORT record (view centre, target, direction and
// twist) from a placement frame: its origin, the ends of its three axes and
// the viewport's centre.
void ViewFromFrame(const double origin[3], const double ex[3], const double ey[3], const double ez[3],
                   const double centre[3], DxfViewportRecord* record);

class CDxfExportBuilder {
 public:
  enum : uint16_t { kNoDrawing = 1, kNoRoot = 2, kOutOfMemory = 4 };
  enum Selector : int32_t { kVport = 3, kLtype = 4, kLayer = 5, kStyle = 6 };

  // `transformation` is copied; null for none.  Without an application the
  // options, lists and colours are left to CopySettingsFrom.
  CDxfExportBuilder(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing, const Matrix* transformation,
                    uint32_t write_flags, int32_t depth = 0);
  ~CDxfExportBuilder();
  CDxfExportBuilder(const CDxfExportBuilder&) = delete;
  CDxfExportBuilder& operator=(const CDxfExportBuilder&) = delete;

  uint16_t state() const { return state_; }
  void FailMemory() { state_ |= kOutOfMemory; }
  int32_t decimals() const { return decimals_; }
  int32_t export_flags() const { return export_flags_; }
  int32_t depth() const { return depth_; }
  DrawingRecord* drawing() const { return drawing_; }
  AppRecord* app() const { return app_; }
  GraphicRecord* current() const { return current_; }
  GraphicRecord* export_root() const { return export_root_; }
  bool block_chosen() const { return chosen_block_ != 0; }
  bool paper_layout() const { return paper_layout_; }
  const std::vector<double>* transformation() const { return has_matrix_ ? &matrix_ : nullptr; }
  const Matrix* engine_matrix() const { return engine_matrix_; }

  void CopySettingsFrom(const CDxfExportBuilder& other);

  // Progress totals of BLOCKS (1) and ENTITIES (2).
  int32_t CountForSection(int32_t section);
  // 0 the root, 1 the chosen block, 2 the "$MODEL_SPACE" block of a paper
  // layout (0 when there is none); 1 when selected.
  int32_t SelectWalk(int32_t which);
  // The next shape of the walk; 0 when it is finished.
  int16_t NextShape();
  // Fills the head and its body (the head's kind names it); 0 when it
  // cannot (the export then stops).
  int32_t FillRecord(DxfEntityHead* head);
  // The BLOCK header of the next block; 0 when none is left.
  int32_t FillBlockRecord(DxfEntityHead* head, DxfBlockRecord* block);
  // The texts an unblocked or exploded entity is written from.
  GraphicRecord* InsertionContents(GraphicRecord* insertion, Matrix** matrix);

  void FillHeaderRecord(DxfHeaderValue* values, int32_t count);
  int32_t CountTableEntries(int32_t selector);
  int32_t NextTableEntry(int32_t selector, void* record);

  // Extended data of the current entity: the prepared data, else the
  // graphic's kept kind-16 child.  Returns 0 after the last item (and
  // drops the prepared data when `discard` is set).
  int32_t NextXDataItem(int32_t* code, int32_t* size, bool discard);
  // The current item's value: text into `buffer` (at most size bytes), or
  // for points three doubles.
  void GetXDataValue(int32_t code, void* buffer, int32_t size, bool text);
  void DiscardXData();
  // New extended data: 1001 "QVAD" and the kind block of the prefix ("A"
  // leader, "C" curve, "G" group, "H" brush, "L" double line, "P" point);
  // prefix 0 makes it empty.  False when it cannot be made.
  bool StartXData(char prefix, GraphicRecord* g);
  // The special blocks: "H" a hatch insertion's style name, "S" a line an
  // importer drops, "T" a text's font, style and format.
  bool StartSpecialXData(char letter, GraphicRecord* g);
  bool AppendBrushBlock(GraphicRecord* g);
  bool AppendGraphicDescription(GraphicRecord* g);
  // The extended data of the entity just filled.
  bool PrepareXData(DxfEntityHead* head);
  // True once the current entity's extended data has been written.
  bool xdata_written() const { return xdata_written_; }

  int32_t NearestColorIndex(uint32_t colour) const;
  static void SanitizeName(char* text);

  // The text graphic that the writer must write from its exploded form,
  // or null.
  GraphicRecord* TakeExploded(GraphicRecord* text);
  void BuildExplodedTexts();

 private:
  struct Run {
    int32_t first, count;
  };
  struct AnonNode {
    char prefix;
    GraphicRecord* graphic;
  };
  struct Named {
    uint16_t id;
    GraphicRecord* graphic;
  };

  void BuildBlockList();
  void MarkUsed(GraphicRecord* parent, int32_t mask, int32_t depth);
  int32_t BlockIndexOf(uint16_t id) const;
  void BuildAnonList();
  void BuildNames();
  std::string UniqueName(std::vector<std::string>& taken, const char* name) const;
  char Classify(GraphicRecord* g, int16_t* kind);
  int16_t ClassifyCurrent();
  int16_t ClassifyRun();
  bool StartSplit();
  void CollectVertices(GraphicRecord* g);
  void ResetWalk(GraphicRecord* root);
  int32_t ChildMask() const;
  std::string BlockName(int32_t index) const;
  std::string AnonName(char prefix, int32_t number) const;
  void FillCommon(DxfEntityHead* head, bool colour, bool line_type);
  void FillCommonBlock(DxfEntityHead* head, GraphicRecord* g);
  std::string LayerName(int16_t id) const;
  std::string LineTypeName(int16_t id) const;
  void Transform(double& x, double& y, double& z) const;
  DxfPoint3 RunPoint(int32_t index) const;
  bool FillArc(DxfEntityHead* head, DxfArcRecord* arc);
  bool FillInsert(DxfEntityHead* head, DxfInsertRecord* insert);
  bool FillDimension(DxfDimensionRecord* dimension);
  // `common` is cleared for records written without the graphic's layer,
  // colour and line type (the overall viewport, stored records).
  bool FillViewport(DxfEntityHead* head, DxfViewportRecord* record, bool& common);
  bool PrepareViewportXData(DxfViewportRecord* record);
  static double FrameScale(const double origin[3], const double ex[3], const double ey[3], const double ez[3]);
  bool PrepareDimStyleXData(GraphicRecord* g);
  bool FillText(DxfEntityHead* head, DxfTextRecord* text);
  bool FillPolyline(DxfEntityHead* head, DxfPolylineRecord* polyline);
  bool FillVertex(DxfVertexRecord* vertex);
  bool FillFace(DxfVertexRecord* vertex);
  void AdvanceText();
  GraphicRecord* MakeAuxiliary(const std::vector<DxfPoint3>& points);

  AppRecord* app_ = nullptr;
  DrawingRecord* drawing_ = nullptr;
  TableRecord* blocks_ = nullptr;
  TableRecord* layers_ = nullptr;
  TableRecord* line_styles_ = nullptr;
  TableRecord* variables_ = nullptr;
  uint16_t state_ = 0;
  int32_t depth_ = 0;
  GraphicRecord* export_root_ = nullptr;
  GraphicRecord* walk_root_ = nullptr;
  GraphicRecord* current_ = nullptr;
  uintptr_t iterator_ = 0;
  bool has_matrix_ = false;
  std::vector<double> matrix_;  // rows 0..3, columns 0..2
  Matrix* engine_matrix_ = nullptr;

  int32_t decimals_ = 6;
  int32_t export_flags_ = 62;
  int32_t chosen_block_ = 0;
  uint32_t write_flags_ = 0;
  uint32_t colours_[256] = {};
  HPALETTE palette_ = nullptr;
  HPALETTE parent_palette_ = nullptr;  // a nested walk maps colours as its parent

  std::vector<Named> block_list_;  // index 0 the root
  std::vector<uint8_t> used_;
  int32_t used_count_ = 0;
  int32_t model_space_index_ = 0;  // 0: none
  // Construction graphics (their line style or layer) are never written.
  int16_t construction_style_ = 0;
  int16_t construction_layer_ = 0;
  bool paper_layout_ = false;
  bool viewport_present_ = false;
  std::vector<AnonNode> anon_;
  std::unordered_map<GraphicRecord*, int32_t> anon_number_;
  size_t block_cursor_ = 0;  // next list index of the BLOCKS walk (named, then anonymous)
  bool in_anon_ = false;

  std::unordered_map<int16_t, std::string> layer_names_;
  std::unordered_map<int16_t, std::string> line_type_names_;
  std::vector<std::string> block_names_;  // by list index

  // Classification by regen method (prefix letter, entity kind), looked
  // up by name once per method.
  struct RegenClass {
    char prefix;
    int16_t kind;
    bool brush;
    int16_t dimension_type;  // -1 for no dimension
  };
  std::unordered_map<int32_t, RegenClass> regen_classes_;
  const RegenClass& ClassOf(int32_t method);

  // The shape being written.
  char prefix_ = ' ';
  bool hatch_pending_ = false;
  GraphicRecord* split_source_ = nullptr;
  std::vector<VertexRecord*> vertices_;  // of the current graphic
  std::vector<Run> runs_;
  size_t run_index_ = 0;
  Run run_{0, 0};
  bool run_closed_ = false;
  int32_t next_vertex_ = 0;
  uintptr_t facet_iterator_ = 0;
  bool facets_started_ = false;
  int16_t polyline_kind_ = 0;  // 0 plain, 1 3D, 2 mesh, 3 polyface

  // Text state.
  GraphicRecord* text_ = nullptr;
  std::vector<std::string> lines_;
  size_t line_index_ = 0;
  size_t piece_index_ = 0, piece_count_ = 0;
  double piece_dx_ = 0, piece_dy_ = 0;
  double average_width_ = 0;
  bool single_line_ = false;
  bool text_active_ = false;
  std::vector<GraphicRecord*> auxiliary_;  // pending strike lines and boxes
  std::vector<bool> auxiliary_skips_;     // each: an importer drops it
  GraphicRecord* auxiliary_current_ = nullptr;
  bool auxiliary_skip_ = false;

  // Extended data.
  bool NewXData();
  bool AddXDataItem(int32_t code, const void* data);
  bool AddXDataText(int32_t code, const std::string& text);
  bool AddXDataShort(int32_t value);
  bool AddXDataLong(int32_t value);
  bool AddXDataReal(double value);
  bool AddXDataPoint(double x, double y, double z);
  double KindReal(GraphicRecord* g, int32_t offset);
  int32_t KindShort(GraphicRecord* g, int32_t offset);
  uint32_t KindColour(GraphicRecord* g, int32_t offset);
  std::string InfoOf(GraphicRecord* g, size_t limit);
  TableRecord* pending_table_ = nullptr;
  GraphicRecord* pending_xdata_ = nullptr;
  GraphicRecord* xdata_source_ = nullptr;
  TableRecord* xdata_table_ = nullptr;
  uintptr_t xdata_iterator_ = 0;
  uint16_t xdata_item_ = 0;
  bool xdata_started_ = false;
  bool xdata_written_ = false;

  std::unordered_map<GraphicRecord*, GraphicRecord*> exploded_;

  // Paper-space viewports: the overall one written, the last id and status
  // number, and a graphic that gives a second VIEWPORT (its kind).
  bool first_viewport_written_ = false;
  int16_t last_viewport_id_ = 0;
  int16_t last_viewport_status_ = 0;
  int16_t viewport_repeat_ = 0;
  GraphicRecord* viewport_graphic_ = nullptr;

  // Table cursors.
  uintptr_t ltype_iterator_ = 0, layer_iterator_ = 0;
  bool ltype_started_ = false, layer_started_ = false;
};

}  // namespace dxf
