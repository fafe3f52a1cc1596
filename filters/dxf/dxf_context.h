// What the DXF reader asks of the import context: progress, the options,
// the failure bits, and the hand-over of every record it reads.  The
// shipped read counts entities through a context that makes no graphic;
// tests record the calls; the converting context implements the same
// operations.
#pragma once

#include <cstdint>
#include <string>

#include "dxf_records.h"
#include "modlx40.h"

namespace dxf {

class DxfAttdefObject;
class DxfGroupObject;

// The context's failure bits that have result codes.
constexpr int16_t kContextNoDrawing = 1;
constexpr int16_t kContextNoRoot = 2;
constexpr int16_t kContextOutOfMemory = 8;

// The polyline states the context answers after a POLYLINE's own groups.
constexpr int16_t kPolylineDeferred = 2;
constexpr int16_t kPolylineNotConverted = 7;

// The import options the reader reads (the others are the conversion's).
constexpr int16_t kOptionIgnoreUnknown = static_cast<int16_t>(0x8000);
// The options without an INI file: all but ModelSpace.
constexpr int16_t kDefaultImportOptions = static_cast<int16_t>(0x803E);

// The ten tables of the TABLES section, each a null-terminated array of
// entry records (tables 1 to 8; DWGMGR and BLOCK_RECORD keep none).
constexpr int kDxfTableCount = 10;
struct DxfTableArray {
  void** entries = nullptr;  // count entries and a null; null when none
  int32_t count = 0;
  int32_t capacity = 0;  // slots, the final null included
  int32_t announced = 0;  // the table head's group 70
};
struct DxfTableArrays {
  DxfTableArray table[kDxfTableCount];
};

// One item of an entity's extended data as the collector keeps it.
struct DxfExtItem {
  int32_t code = 0;
  std::string text;
  double real = 0;  // single precision, as collected
  int32_t integer = 0;
};

class DxfImportContextOps {
 public:
  virtual ~DxfImportContextOps() = default;

  virtual int16_t Failure() const = 0;
  virtual int16_t Options() const = 0;

  virtual void ProgressBegin(int32_t total, const char* text) = 0;
  // 0 asks the reader to stop.
  virtual int16_t ProgressStep(int32_t position, const char* text) = 0;
  virtual void ProgressEnd() = 0;

  // Non-zero on success; `seen` has 1 layer, 2 line type, 4 colour.
  virtual int32_t AddDxfEntity(DxfEntityHead* head, int32_t seen) = 0;
  virtual void ApplyDxfHeader(DxfHeaderRecord* header, const uint8_t* seen) = 0;
  virtual void ApplyDxfTables(DxfHeaderRecord* header, DxfTableArrays* tables) = 0;
  // The ENTITIES section begins: entities go to the container and model space.
  virtual void BeginEntitiesSection() = 0;

  // The current entity's extended data: begin (non-zero on success), add,
  // and read back.
  virtual int32_t BeginExtData() = 0;
  virtual void AddExtData(int32_t code, const char* text) = 0;
  virtual int32_t ExtDataCount() const = 0;
  virtual const DxfExtItem* ExtDataItem(int32_t index) const = 0;

  virtual void AddAttdef(const DxfAttdefObject& attdef) = 0;
  // Non-zero on success.
  virtual int32_t AddGroup(const DxfGroupObject& group) = 0;
  // Begins the graphic of a POLYLINE's vertices (kind 3 mesh, 18 surface,
  // 11 vertex graphic); non-zero on success.
  virtual int32_t BeginVertexGraphic(int16_t kind) = 0;
  // Examines the extended data collected for a POLYLINE: the polyline state.
  virtual int16_t ExaminePolyline() = 0;
  // Drops the pending extended data of a polyline that is not converted.
  virtual void DisposePendingExtData() = 0;
  virtual void EndPolyline() = 0;
  // Takes the MLINESTYLE chain (the context frees it).
  virtual void KeepMlineStyles(DxfMlineStyleRecord* first) = 0;

  // What an ACIS loader draws into.
  virtual GraphicRecord* CurrentTarget() const = 0;
  virtual DrawingRecord* Drawing() const = 0;
  virtual AppRecord* App() const = 0;

  // Called once when the reader is destroyed.
  virtual void Finish() = 0;
};

// Frees an MLINESTYLE chain.
void FreeDxfMlineStyles(DxfMlineStyleRecord* first);

}  // namespace dxf
