// The converting import context of DXFREAD: it owns the model-space graphic
// that receives the ENTITIES section, the graphics of the file's blocks,
// the colour map and the handle map, converts the simple entity kinds
// (points, lines, circles, arcs, ellipses, rays and construction lines)
// into engine graphics, carries the tables and header into the drawing and,
// when finished, places the model space in the container and merges the
// blocks.  Kinds the later conversions own make nothing yet.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "counting_context.h"
#include "dxf_colours.h"
#include "dxf_context.h"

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

class DxfImportContext : public DxfImportContextOps {
 public:
  DxfImportContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing,
                   int16_t options = kDefaultImportOptions);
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
  void BeginEntitiesSection() override { target_ = model_space_; }
  int32_t BeginExtData() override {
    ext_.Begin();
    return 1;
  }
  void AddExtData(int32_t code, const char* text) override { ext_.Add(code, text); }
  int32_t ExtDataCount() const override { return ext_.Count(); }
  const DxfExtItem* ExtDataItem(int32_t index) const override { return ext_.Item(index); }
  void AddAttdef(const DxfAttdefObject&) override {}
  int32_t AddGroup(const DxfGroupObject&) override { return 1; }
  int32_t BeginVertexGraphic(int16_t) override { return 1; }
  int16_t ExaminePolyline() override { return kPolylineNotConverted; }
  void DisposePendingExtData() override {}
  void EndPolyline() override {}
  void KeepMlineStyles(DxfMlineStyleRecord* first) override;
  GraphicRecord* CurrentTarget() const override { return target_; }
  DrawingRecord* Drawing() const override { return drawing_; }
  AppRecord* App() const override { return app_; }
  void Finish() override;

  // For the tests: the graphic a handle maps to (null when none), the
  // model-space graphic (null once finished) and the colour of a number.
  GraphicRecord* HandleGraphic(const std::string& handle) const;
  GraphicRecord* ModelSpace() const { return model_space_; }
  uint32_t MapColour(int32_t number) const { return MapDxfColor(colours_, number); }

 private:
  struct Block {
    std::string name;
    GraphicRecord* graphic;
    DxfPoint3 base;
  };

  // The conversions of the simple kinds: true on success (a dropped entity
  // sets kFailDegenerate and answers false).
  bool ConvertPoint(const DxfEntityHead& head);
  bool ConvertLine(const DxfEntityHead& head);
  bool ConvertCircle(const DxfEntityHead& head);
  bool ConvertArc(const DxfEntityHead& head);
  bool ConvertEllipse(const DxfEntityHead& head);
  bool ConvertRay(const DxfEntityHead& head);
  bool BeginBlock(const DxfEntityHead& head);
  // The common attributes of the current graphic.
  bool Epilogue(const DxfEntityHead& head, int32_t seen, bool colour, bool line_type);

  GraphicRecord* NewGraphic(int32_t kind);
  bool AddVertex(GraphicRecord* g, double x, double y, double z, uint32_t set_bits);
  bool Place(GraphicRecord* g, GraphicRecord* parent);
  int16_t LineStyleOf(const char* name) const;
  int32_t PenColourOf(int32_t number) const;
  uint16_t ConstructionLayer();
  void PlaceModelSpace();
  void MergeBlocks();
  void FitViewAndPaper();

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
  GraphicRecord* model_space_ = nullptr;
  GraphicRecord* target_ = nullptr;
  GraphicRecord* current_ = nullptr;
  TableRecord* variables_ = nullptr;
  TableRecord* line_styles_ = nullptr;
  DxfHeaderRecord* header_ = nullptr;
  DxfVportRecord* vport_ = nullptr;
  std::vector<Block> blocks_;
  std::unordered_map<std::string, GraphicRecord*> handles_;
  DxfExtDataCollector ext_;
  DxfMlineStyleRecord* styles_ = nullptr;
};

}  // namespace dxf
