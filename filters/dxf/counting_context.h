// The import context of the shipped read until the conversion comes: it
// checks the drawing and container, reports progress to the host, keeps
// each entity's extended data for the reader, and counts what it is given;
// it makes no graphic.
#pragma once

#include <cstdint>
#include <vector>

#include "dxf_context.h"

namespace dxf {

// The host's progress callbacks of an application (absent ones skipped).
void DxfProgressBegin(AppRecord* app, int32_t total, const char* text);
int16_t DxfProgressStep(AppRecord* app, int32_t position, const char* text);
void DxfProgressEnd(AppRecord* app);

// The extended-data collector every context shares: items as read, reals
// kept in single precision.
class DxfExtDataCollector {
 public:
  void Begin() { items_.clear(); }
  void Add(int32_t code, const char* text);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const DxfExtItem* Item(int32_t index) const {
    return index >= 0 && index < Count() ? &items_[static_cast<size_t>(index)] : nullptr;
  }

 private:
  std::vector<DxfExtItem> items_;
};

class DxfCountingContext : public DxfImportContextOps {
 public:
  DxfCountingContext(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing);
  ~DxfCountingContext() override;

  int16_t Failure() const override { return failure_; }
  int16_t Options() const override { return options_; }
  void ProgressBegin(int32_t total, const char* text) override { DxfProgressBegin(app_, total, text); }
  // The step runs once per object: the host's slot is taken once per read.
  int16_t ProgressStep(int32_t position, const char* text) override {
    return step_ ? step_(position, text) : static_cast<int16_t>(1);
  }
  void ProgressEnd() override { DxfProgressEnd(app_); }
  int32_t AddDxfEntity(DxfEntityHead* head, int32_t seen) override;
  void ApplyDxfHeader(DxfHeaderRecord*, const uint8_t*) override {}
  void ApplyDxfTables(DxfHeaderRecord*, DxfTableArrays*) override {}
  void BeginEntitiesSection() override {}
  int32_t BeginExtData() override {
    ext_.Begin();
    return 1;
  }
  void AddExtData(int32_t code, const char* text) override { ext_.Add(code, text); }
  int32_t ExtDataCount() const override { return ext_.Count(); }
  const DxfExtItem* ExtDataItem(int32_t index) const override { return ext_.Item(index); }
  void AddAttdef(const DxfAttdefObject&) override { ++attdefs_; }
  int32_t AddGroup(const DxfGroupObject&) override { return 1; }
  int32_t BeginVertexGraphic(int16_t) override { return 1; }
  int16_t ExaminePolyline() override { return 0; }
  void DisposePendingExtData() override {}
  void EndPolyline() override {}
  void KeepMlineStyles(DxfMlineStyleRecord* first) override;
  GraphicRecord* CurrentTarget() const override { return container_; }
  DrawingRecord* Drawing() const override { return drawing_; }
  AppRecord* App() const override { return app_; }
  void Finish() override {}

  int32_t entities() const { return entities_; }

 private:
  AppRecord* app_;
  GraphicRecord* container_;
  DrawingRecord* drawing_;
  HostProgressStepProc step_ = nullptr;
  int16_t failure_ = 0;
  int16_t options_ = kDefaultImportOptions;
  DxfExtDataCollector ext_;
  DxfMlineStyleRecord* styles_ = nullptr;
  int32_t entities_ = 0;
  int32_t attdefs_ = 0;
};

}  // namespace dxf
