// The DXF filter's import and export options: the records, their INI
// sections "ACAD_Import" and "ACAD_Export" with the colour palette of
// "Color_Palette", the defaults, and the unit and block lists the options
// index.  Reading never fails an import: anything missing or unreadable
// gives the defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxf_colours.h"
#include "dxf_context.h"
#include "modlx40.h"

namespace dxf {

struct DxfImportOptions {
  int16_t flags = 0;
  int32_t units = 0;  // index into the unit list
  std::vector<std::string> unit_list;  // "By Drawing", then the linear units
  DxfColours colours{};
};

struct DxfExportOptions {
  int32_t decimals = 6;
  int16_t flags = 62;
  int32_t block = 0;  // index into the block list
  std::vector<std::string> block_list;  // "Whole Drawing", then the blocks
};

// The export option bits.
constexpr int16_t kExportUnblock = 0x1;
constexpr int16_t kExportDefaultFlags = 62;

// The palette of "Color_Palette" (keys RGB2 to RGB17) and the default map
// of the window colour; the default palette when the INI has none.
void MakeDxfDefaultColours(AppRecord* app, DxfImportOptions& options, uint32_t window);
// 1.  Builds the unit list; unless forced, reads the INI file, and on any
// missing colour or flag (or with no INI file, or when forced) takes the
// defaults: flags 0x803E, units 0, the default colours.
int32_t LoadDxfImportOptions(AppRecord* app, DxfImportOptions& options, bool force_defaults);
int32_t LoadDxfExportOptions(AppRecord* app, DxfExportOptions& options, bool force_defaults);
// True when the INI file's export section holds every option key (else
// the defaults are used).
bool DxfExportOptionsComplete(const char* ini_file);
// 0 when a write fails.
int32_t SaveDxfImportOptions(const char* ini_file, const DxfImportOptions& options);
int32_t SaveDxfExportOptions(const char* ini_file, const DxfExportOptions& options);
// The factor by which the import scales lengths: the size of the unit the
// options name over the size of the drawing's linear unit; 1 for "By
// Drawing", an unknown unit or a drawing unit of no size.
double DxfUnitFactor(AppRecord* app, DrawingRecord* drawing, const DxfImportOptions& options);

}  // namespace dxf
