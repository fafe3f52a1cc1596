// The DXF writer: one R12 text file ("AC1009") of the sections HEADER,
// TABLES, BLOCKS and ENTITIES, printed group by group from the records the
// export builder fills.  Every line passes through WriteGroup (CR LF line
// ends, at most 256 bytes, CR and LF inside a value in caret notation),
// every real through one formatting rule.  The first failure stops all
// output; the result code says which.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dxf_file.h"
#include "dxf_records.h"
#include "modlx40.h"

namespace dxf {

class CDxfExportBuilder;

// A real in fixed notation with `decimals` places, trailing zeros removed
// down to one decimal digit (one decimal: as printed); a negative value
// that prints as zero loses its sign.  Any finite double fits.
std::string FormatDxfReal(double value, int32_t decimals);
// The same into a buffer (kDxfRealBytes holds any double); the length.
constexpr size_t kDxfRealBytes = 352;
size_t FormatDxfReal(double value, int32_t decimals, char* out, size_t size);
// A value as written on its line: CR as "^M", LF as "^J", a caret as "^ ".
std::string EscapeDxfValue(const char* text);

class CDxfWriter {
 public:
  enum : uint16_t {
    kComplete = 0x0001,
    kOpenFailed = 0x0002,
    kWriteFailed = 0x0008,
    kNoMemory = 0x0020,
    kFillFailed = 0x0080,
  };

  explicit CDxfWriter(AppRecord* app);
  ~CDxfWriter();
  CDxfWriter(const CDxfWriter&) = delete;
  CDxfWriter& operator=(const CDxfWriter&) = delete;

  // Opens (creates or truncates) the file; false (state 0x0002) when it
  // cannot.
  bool Open(const char* path);
  // Writes the sections; the export's result (0, or -1 to -5).
  int32_t Run(GraphicRecord* container, DrawingRecord* drawing, uint32_t write_flags);
  // Closes the file; false when its last bytes could not be written.
  bool Close();

  void WriteGroup(int32_t code, const char* text);
  void WriteReal(int32_t code, double value);
  void WriteInt(int32_t code, int32_t value);

  uint16_t state() const { return state_; }
  void set_decimals(int32_t decimals) { decimals_ = decimals; }
  int32_t progress_total() const { return progress_total_; }

 private:
  void Begin(int32_t total, uint32_t text_id);
  void Step();
  void Flush();
  void WriteHeaderSection();
  void WriteTablesSection();
  int32_t CountTableEntries();
  void WriteTableEntry(int32_t index);
  void WriteBlocksSection();
  void WriteEntitiesSection();
  void WriteEntityList(CDxfExportBuilder& builder);
  void WriteNested(CDxfExportBuilder& builder, GraphicRecord* root, const Matrix* matrix);
  void WriteCommonGroups(const DxfEntityHead* head);
  bool FillBody(DxfEntityHead* head, CDxfExportBuilder& builder, int32_t type, int16_t kind);
  void WriteEntity(DxfEntityHead* head, CDxfExportBuilder& builder, int16_t kind);
  void WritePolyline(DxfEntityHead* head, CDxfExportBuilder& builder);
  void WriteVertices(CDxfExportBuilder& builder, const char* polyline_layer);
  void WriteText(DxfEntityHead* head, CDxfExportBuilder& builder);
  void WriteXData(CDxfExportBuilder& builder);
  void WritePoint(int32_t code, const DxfPoint3& p, bool z_unless_small);

  AppRecord* app_ = nullptr;
  int32_t progress_total_ = 0;
  int32_t progress_position_ = 0;
  char progress_text_[128] = "";
  DxfFile* file_ = nullptr;
  uint16_t state_ = 0;
  int32_t decimals_ = 6;
  int32_t export_flags_ = 0;
  std::unique_ptr<CDxfExportBuilder> builder_;
  std::string out_;
};

// The whole save: a temporary file beside `path`, renamed over it once the
// file is complete and removed on any failure, so that a failed save
// leaves an existing file as it was.
int32_t DxfWriteFile(const char* path, GraphicRecord* container, DrawingRecord* drawing, AppRecord* app,
                     uint32_t write_flags);

}  // namespace dxf
