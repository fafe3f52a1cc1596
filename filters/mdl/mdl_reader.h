// MdlReader: one import of an MDL model file into a drawing.  Polylines,
// curves and texts become engine graphics of a model graphic of the read's
// own, groups nested group graphics, MDL layers drawing layers and palette
// entries pen colours; at the end the model is placed into the target
// through the chosen view (Read) and an empty target's drawing is set up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mdl_format.h"
#include "mdl_options.h"
#include "mfc/file.h"
#include "modlx40.h"

namespace mdl {

// Construction status bits.
constexpr int32_t kStatusNoMemory = 0x20;
constexpr int32_t kStatusNoFile = 2;

// Read results.
constexpr int32_t kBadRecord = -1;      // a type above 6, a value that is no number, groups too deep
constexpr int32_t kEofInGroup = -2;     // the end byte inside a group
constexpr int32_t kReadFailed = -3;     // a short read, an unknown identification
constexpr int32_t kWriteFailed = -4;
constexpr int32_t kNoMemory = -5;
constexpr int32_t kNoFile = -6;
constexpr int32_t kUnknownKind = -7;

// Where a text record's box puts its engine text: the reference point, the
// height given to the text (before the 0.95 of its setting), the angle in
// its own plane, and the plane's azimuth and elevation.
struct TextPlacement {
  bool made = false;  // false: the text is left out
  MdlPoint reference;
  double height = 0;
  double angle = 0;
  double azimuth = 0;
  double elevation = 0;
};
// The placement of a text of `characters` characters with box corners P1,
// P2, P3 seen in `view` (its two angles in degrees).
TextPlacement PlaceText(const MdlPoint& p1, const MdlPoint& p2, const MdlPoint& p3, int32_t characters,
                        const MdlView& view);

class MdlReader {
 public:
  // `options` null: the options of the application's INI file.
  MdlReader(CFile* file, AppRecord* app, GraphicRecord* target, DrawingRecord* drawing, const char* path,
            const ImportOptions* options = nullptr);
  ~MdlReader();
  MdlReader(const MdlReader&) = delete;
  MdlReader& operator=(const MdlReader&) = delete;

  int32_t Status() const { return m_status; }
  // 0, or a negative code; after a failure the target and the drawing's
  // variables are untouched and no model graphic stays.
  int32_t Read();

  // The header as read (tests).
  const std::vector<uint8_t>& Header() const { return m_header; }
  // The graphics counted by the last read (groups, polylines, curves, texts).
  static int32_t GraphicsCounted();

 private:
  int32_t ReadHeader();
  int32_t ReadStream(GraphicRecord* parent, int32_t depth);
  int32_t ReadPoints(uint8_t head_type, int32_t count, std::vector<MdlPoint>* points);
  int32_t MakePolyline(GraphicRecord* parent, uint8_t type, uint8_t colour, uint8_t layer,
                       const std::vector<MdlPoint>& points);
  int32_t MakeText(GraphicRecord* parent, uint8_t colour, uint8_t layer, const MdlPoint* corners,
                   const std::string& text, int32_t view_index);
  GraphicRecord* NewGraphic(GraphicRecord* parent, int32_t kind, uint8_t layer, uint8_t colour, bool coloured);
  // Adds the graphic made to its parent.
  void Adopt(GraphicRecord* parent, GraphicRecord* g);
  uint16_t LayerOf(uint8_t index);
  int32_t ColourOf(uint8_t index) const;
  void AddExtents(const MdlPoint& p);
  void ReportProgress();
  void SetUpDrawing();
  int32_t Place();
  int32_t MoveIntoTarget(GraphicRecord* from);
  void DisposeModel();

  CFile* m_file;
  AppRecord* m_app;
  GraphicRecord* m_target;
  DrawingRecord* m_drawing;
  GraphicRecord* m_model = nullptr;  // the model's graphics while the read runs
  Matrix* m_view_matrix = nullptr;
  VertexRecord* m_scratch = nullptr;
  bool m_target_was_not_empty = false;
  int32_t m_status = 0;
  ImportOptions m_options;
  std::vector<uint8_t> m_header;
  int32_t m_version = 0;
  double m_extents[6];
  uint16_t m_layers[256] = {};
  bool m_layer_known[256] = {};
  // Read straight into the target (no view to turn the model by, no model
  // space block): the graphics made there, disposed again after a failure.
  bool m_direct = false;
  std::vector<GraphicRecord*> m_created;
  int32_t m_curve_method = 0;
  int32_t m_file_size = 0;
  int32_t m_last_report = 0;
  std::string m_progress_text;
  HostCallbacks m_callbacks{};
};

}  // namespace mdl
