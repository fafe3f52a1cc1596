// WmfWriter: a drawing, or what its active view shows, as a placeable
// metafile.  The drawing is redrawn through a temporary viewport into a
// memory metafile; the metafile is copied to a temporary file, read back
// and written after its placeable header to a temporary file beside the
// target, which replaces the target only when complete.
#pragma once

#include <cstdint>
#include <string>

#include "gdi/gdi.h"
#include "modlx40.h"

namespace wmf {

struct ExportSettings {
  int16_t all_view = 0;  // 0 All, 1 View
  int32_t max_resolution = 0;
  int16_t height = 400, width = 400;
};

// Section "WMF_Export" of the INI file: defaults without a file or at the
// first missing key; MaxResolution keeps its low 16 bits.
ExportSettings LoadExportSettings(const char* ini_file);
// The output size as the writer takes it: 50 to 8000.
int32_t ClampSize(int32_t value);

// The output rectangle and scale of a write.
struct Area {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct Fit {
  RECT rect{};
  double k = 0;
  Area area;  // the world area the picture shows
};
// From the settings, the reference rectangle and area; `root` is the root
// graphic's extents (null when not valid), taken instead of a view's area
// under "All" when `from_view`.
Fit FitOutput(const ExportSettings& settings, const RECT& rect, const Area& area, bool from_view, const Area* root);

// The 22-byte placeable header of a picture of the rectangle and inch.
void PlaceableHeader(int32_t right, int32_t bottom, int32_t inch, uint8_t out[22]);

// Steps of a write, for the test seam: the hook is called at each (after
// the redraw for kStepRedraw, with the temporary viewport) and a non-zero
// answer fails it.
enum WriterStep : int32_t {
  kStepViewport = 1,
  kStepMetafileDc = 5,
  kStepExtents = 6,
  kStepRedraw = 11,
  kStepTempFile = 12,
  kStepCopy = 13,
  kStepOpen = 15,
  kStepBlock = 16,
  kStepWrite = 17,
};
using WriterStepHook = int32_t (*)(int32_t step, DrawingRecord* drawing, Viewport* temporary);
void SetWriterStepHook(WriterStepHook hook);

class WmfWriter {
 public:
  WmfWriter(AppRecord* app, DrawingRecord* drawing, int32_t write_flags, const ExportSettings& settings);
  // 0, -4 (write error) or -5 (no memory).
  int32_t Run(const std::string& path);
  uint16_t status() const { return status_; }

 private:
  int32_t Produce(const std::string& path, Viewport* temp, HDC reference);
  AppRecord* app_;
  DrawingRecord* drawing_;
  int32_t flags_;
  ExportSettings settings_;
  uint16_t status_ = 0;
};

}  // namespace wmf
