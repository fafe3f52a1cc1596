// MdlWriter: one export of a drawing (or one graphic of it) as an MDL model
// file.  A pre-pass counts the graphics, gathers the hues of their colours
// and explodes texts when asked; the header carries the views, a palette of
// one shading ramp per hue and the drawing's layers; then every graphic goes
// through the dispatcher by kind into polyline, curve, text and group
// records in drawing coordinates.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "mdl_format.h"
#include "mdl_reader.h"
#include "mfc/file.h"
#include "modlx40.h"

namespace mdl {

// The hue table of the palette: at most this many hues, one ramp each.
constexpr int32_t kMaxHues = 232;

struct Rgb {
  int32_t r = 0, g = 0, b = 0;
};

// Whether two colours share a hue: both grey, or neither black and their
// vectors less than 1/128 radian apart.
bool SimilarHue(const Rgb& a, const Rgb& b);
// The stored form of a hue: scaled so that its largest component is 255
// (black as white).
Rgb NormalisedHue(const Rgb& colour);

// The palette of the header: hues into shading ramps from index 12, the
// ramp table and byte 194.
class MdlPalette {
 public:
  void Clear() { m_hues.clear(); }
  // Adds the colour's hue unless a similar one is stored or the table is full.
  void Add(int32_t colour);
  int32_t HueCount() const { return static_cast<int32_t>(m_hues.size()); }
  const std::vector<Rgb>& Hues() const { return m_hues; }
  // Writes bytes 194 to 1738 of the header.
  void WriteTo(uint8_t* header) const;

 private:
  std::vector<Rgb> m_hues;
};

// The palette index nearest the colour in the header's palette (the smallest
// sum of component differences, the lowest index among equals).
int32_t NearestPaletteIndex(const uint8_t* header, int32_t colour);

// A point of a polyline to be written and whether the segment to it is drawn.
struct PathPoint {
  MdlPoint p;
  bool pen_down = true;
};

class MdlWriter {
 public:
  // `explode_text` -1: the ExplodeText option of the application's INI file.
  MdlWriter(CFile* file, AppRecord* app, GraphicRecord* target, DrawingRecord* drawing, uint32_t mask,
            const char* path, int32_t explode_text = -1);
  ~MdlWriter();
  MdlWriter(const MdlWriter&) = delete;
  MdlWriter& operator=(const MdlWriter&) = delete;

  int32_t Status() const { return m_status; }
  // 1, or a negative code.
  int32_t Write();

  const std::vector<uint8_t>& Header() const { return m_header; }
  int32_t Counted() const { return m_counted; }
  const MdlPalette& Palette() const { return m_palette; }

  // The record writers (public for tests): a path split into polyline
  // records, a curve's control points, a text's lines.
  int32_t WritePath(const std::vector<PathPoint>& path, int32_t layer, int32_t colour);
  int32_t WriteCurvePoints(const std::vector<MdlPoint>& points, int32_t layer, int32_t colour);

 private:
  void BuildHeader();
  void PrePass(GraphicRecord* g, int32_t depth);
  void AddHueOf(GraphicRecord* g);
  int32_t Dispatch(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour, int32_t mask);
  int32_t DispatchChildren(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour, int32_t mask);
  int32_t WriteVertexGraphic(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour);
  int32_t WriteCurve(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour);
  int32_t WriteArc(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour);
  int32_t WriteText(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour);
  int32_t WriteSurface(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour);
  int32_t WriteMesh(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour);
  int32_t WriteInsertion(GraphicRecord* g, const Matrix* m, uint16_t layer, int32_t colour);
  // Group records: false when the nesting limit keeps this one out.
  int32_t GroupStart(uint16_t layer, bool* opened);
  int32_t GroupEnd(bool opened);
  int32_t WriteRecord(uint8_t type, int32_t colour_index, int32_t layer_index, const std::vector<MdlPoint>& points);
  int32_t WriteBytes(const uint8_t* bytes, size_t size);
  int32_t LayerIndex(uint16_t layer);
  int32_t ColourIndex(int32_t colour);
  MdlPoint Placed(VertexRecord* v, const Matrix* m);
  void Progress();
  GraphicRecord* BlockOf(GraphicRecord* insertion, uint16_t* id);
  bool BlockActive(uint16_t id) const;

  CFile* m_file;
  AppRecord* m_app;
  GraphicRecord* m_target;
  DrawingRecord* m_drawing;
  uint32_t m_mask;
  int32_t m_status = 0;
  int32_t m_explode_text = 0;
  uint16_t m_layer0 = 0;
  int32_t m_layer0_colour = -2;
  int32_t m_curve_method = 0;
  TableRecord* m_blocks = nullptr;
  std::vector<uint8_t> m_header;
  MdlPalette m_palette;
  VertexRecord* m_scratch = nullptr;
  int32_t m_counted = 0;
  uint32_t m_written = 0;
  uint32_t m_last_report = 0;
  int32_t m_group_depth = 0;
  std::vector<uint16_t> m_active_blocks;
  std::unordered_map<GraphicRecord*, GraphicRecord*> m_replacements;
  std::map<uint16_t, int32_t> m_layer_indexes;
  int32_t m_last_colour = -1, m_last_colour_index = 0;
  std::string m_progress_text;
  HostCallbacks m_callbacks{};
};

}  // namespace mdl
