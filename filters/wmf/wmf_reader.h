// WmfReader: plays the records of one metafile against a drawing state of
// its own (pen, brush, font, colours, text alignment, mapping), builds the
// graphics of the drawing records into a holder graphic outside the
// drawing, and at the end scales and centres them into the target area
// and moves them into the container.  A run that fails adds nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "modlx40.h"
#include "wmf_records.h"

namespace wmf {

// Result codes of the import.
enum Result : int32_t {
  kOk = 0,
  kLoadError = -1,
  kUnexpectedEof = -2,
  kReadError = -3,
  kNoMemory = -5,
  kNotOpen = -6,
  kUnknown = -7,
  kOleError = -8,
};

struct ImportSettings {
  int32_t load_palette = 0;
  int16_t insert_to_extents = 0;  // 0 View, 1 Drawing, 2 Page, 3 Custom
  int16_t top = 0, left = 0, height = 0, width = 0;
};

// Loads section "WMF_Import" of the INI file (all 0 without a file or
// without "LoadPalette" and "InsertToExtents").
ImportSettings LoadImportSettings(const char* ini_file);

struct Object {
  uint16_t function = 0;  // 0: free slot
  uint32_t bytes = 0;
  std::vector<uint8_t> data;
};

struct Font {
  int16_t height = 24, width = 0, escapement = 0, orientation = 0, weight = 400;
  uint8_t italic = 0, underline = 0, strike_out = 0;
  char face[32] = "Times New Roman";
};

class WmfReader {
 public:
  WmfReader(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing, const ImportSettings& settings,
            const std::string& path);
  ~WmfReader();
  WmfReader(const WmfReader&) = delete;
  WmfReader& operator=(const WmfReader&) = delete;

  // 0x02 line styles missing, 0x20 out of memory.
  uint16_t status() const { return status_; }
  // Plays the whole file; 0 or a negative code.
  int32_t Run(Bytes file);
  // The headers and records only: the graphics stay in the holder,
  // unplaced.
  int32_t Read(Bytes file);
  GraphicRecord* holder() const { return holder_; }

  // Read-outs for tests.
  double sy() const { return sy_; }
  int16_t text_align() const { return text_align_; }
  int32_t added() const { return added_; }
  const std::vector<Object>& objects() const { return objects_; }
  void bounds(double* min_x, double* min_y, double* max_x, double* max_y) const {
    *min_x = min_x_, *min_y = min_y_, *max_x = max_x_, *max_y = max_y_;
  }
  double scale() const { return k_; }

 private:
  friend class Geometry;
  int32_t ReadRecords(Bytes file, size_t start, uint16_t objects);
  int32_t Play(const Record& r);
  void UpdateBounds(const Record& r);
  void TakePoint(double x, double y);
  // Bitmaps (wmf_bitmap.cpp).
  int32_t DibRecord(const Record& r, size_t at, size_t dest);
  int32_t StretchBlt(const Record& r);
  int32_t PlaceBitmap(HGLOBAL dib, int16_t x, int16_t y, int16_t width, int16_t height);
  // Palettes (wmf_palette.cpp).
  int32_t PaletteEntries(const Bytes& p);
  int32_t ResizeAppPalette(const Bytes& p);
  int32_t SelectPaletteData(const Object& o);
  int32_t SelectPaletteRecord(uint16_t index);
  const Object* ObjectOf(uint16_t index, uint16_t function) const;
  // Regions (wmf_region.cpp).
  int32_t FillRegion(uint16_t region);
  int32_t FillRegionWith(uint16_t region, uint16_t brush);
  int32_t Place();
  int32_t MoveToContainer();
  int32_t Select(uint16_t index);
  int32_t CreateObject(const Record& r, bool with_data);
  int32_t SelectPen(const Object& o);
  int32_t SelectBrush(const Bytes& b);
  void RecomputeSy();
  // A colour of the file: the nearest entry of the mapping palette when
  // there is one, else as stored.
  int32_t MapColor(uint32_t color) const;
  void Progress(size_t position, size_t length);

 public:
  // Mapping of logical coordinates.
  double X(int32_t x) const {
    return map_mode_ >= 1 && map_mode_ <= 8 ? sx_ * static_cast<int16_t>(x) + org_x_ : x;
  }
  double Y(int32_t y) const {
    return map_mode_ >= 1 && map_mode_ <= 8 ? sy_ * static_cast<int16_t>(y) + org_y_ : y;
  }

  // Geometry (wmf_geometry.cpp).
  GraphicRecord* NewGraphic(int32_t kind);
  void AddToHolder(GraphicRecord** graphic);
  void MoveTo(int16_t x, int16_t y);
  void LineTo(int16_t x, int16_t y);
  void CompletePath();
  int32_t Polyline(const Bytes& p);
  int32_t Polygon(const Bytes& p);
  int32_t PolyPolygon(const Bytes& p);
  int32_t Rectangle(const Bytes& p);
  int32_t Ellipse(const Bytes& p);
  int32_t ArcLike(const Bytes& p, uint16_t function);
  int32_t RoundRect(const Bytes& p);
  int32_t Text(const Bytes& p, uint16_t function);
  // One traced region outline (x, y pairs), every point pen-up, closed.
  void EmitOutline(const std::vector<int16_t>& points);

 private:
  bool ClosingCheck();
  int32_t AddText(const std::string& s, int16_t x, int16_t y, int16_t justification);
  void EllipseBox(int16_t left, int16_t top, int16_t right, int16_t bottom, double* cx, double* cy, double* rx,
                  double* ry) const;
  GraphicRecord* Poly(const std::vector<std::pair<double, double>>& points);

  AppRecord* app_;
  GraphicRecord* container_;
  DrawingRecord* drawing_;
  TableRecord* line_styles_ = nullptr;
  ImportSettings settings_;
  std::string progress_text_;
  size_t last_progress_ = 0;
  size_t file_length_ = 0;
  HostCallbacks progress_{};
  HPALETTE map_palette_ = nullptr;  // the application's, when LoadPalette is 0
  uint16_t status_ = 0;
  GraphicRecord* holder_ = nullptr;
  int32_t added_ = 0;
  GraphicRecord* last_added_ = nullptr;
  std::vector<Object> objects_;

  int32_t text_color_ = 0, pen_color_ = 0, brush_color_ = 0;
  int16_t brush_style_ = 0;
  int16_t pen_line_style_ = 0, continuous_ = 0;
  double pen_width_ = 0;
  int32_t winding_ = 0;
  int16_t text_align_ = 0;
  int16_t map_mode_ = 3;
  int16_t org_x_ = 0, org_y_ = 0, win_ext_x_ = 1, win_ext_y_ = 1, vp_ext_x_ = 1, vp_ext_y_ = 1;
  double sx_ = 1.0, sy_ = -1.0;
  Font font_;

  GraphicRecord* path_ = nullptr;
  int32_t path_count_ = 0;
  VertexRecord* last_move_ = nullptr;
  int16_t cur_x_ = 0, cur_y_ = 0;

  double min_x_ = 9999999999.0, max_y_ = -9999999999.0, max_x_ = -9999999999.0, min_y_ = 9999999999.0;
  double k_ = 0;
  Matrix* matrix_ = nullptr;
};

}  // namespace wmf
