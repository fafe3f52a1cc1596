// The base of the library's readers of foreign files: the reader hands out
// model objects one at a time, the importer builds them under the
// container graphic (block contents inside their block graphics), reports
// progress to the host, and sets up an empty drawing's paper, limits, view,
// units, scale and grid from what was imported.
#pragma once

#include <cstdint>

#include "model3d/base.h"
#include "modlx40.h"

class CModelImporter {
 public:
  // The progress text (the file's path) is kept by pointer.
  CModelImporter(AppRecord* app, GraphicRecord* container, DrawingRecord* drawing, const char* progress_text);
  // Ends the host's progress report unless progress is off.
  virtual ~CModelImporter();
  CModelImporter(const CModelImporter&) = delete;
  CModelImporter& operator=(const CModelImporter&) = delete;

  // Reads the file's header and prepares the reading.
  virtual void BeginRead() = 0;
  // Builds every object NextObject hands out into the parent; a block's
  // contents go into its own graphic until NextObject answers null for the
  // block's end, then the block is registered.
  virtual void CreateObjects(GraphicRecord* parent);
  // The next object (the importer owns it), or null at the end of the file
  // or of the block being read.
  virtual CCommonGr* NextObject() = 0;
  // The sheet the drawing gets, in tenths of millimetres: US Letter.
  virtual void GetDefaultSheetSize(int32_t size[2], int32_t landscape);
  // Non-zero with a drawing rectangle of the reader's own (first corner the
  // minimum, second the maximum); 0 here.
  virtual int32_t GetContentRect(CRect3D& rect);
  // The progress total: 100 here.
  virtual int32_t EstimateObjectCount();
  // The drawing units, a name of the unit table: "in" here.
  virtual const char* GetUnitsName();

  // Begins the progress report, reads the header and the objects and sets
  // up an empty drawing.  1, or the code of the library error raised on the
  // way (the graphics made so far stay); other exceptions pass through.
  int32_t Import();
  // The setup of a drawing that was empty before the import; nothing when
  // it had content, when nothing measurable was imported, or when the
  // extents, the content rectangle or the units give no finite sheet.
  void FitDrawingToContent();

  // Sets the progress position and reports it unless progress is off; a
  // host answering 0 cancels the import (-32758).
  void StepProgress(int32_t position);

  int32_t m_had_content = 0;
  double m_grid_step = 0.0;
  AppRecord* m_progress_app = nullptr;
  const char* m_progress_text = nullptr;
  int32_t m_progress_total = 100;
  int32_t m_progress_position = 0;
  int32_t m_progress_off = 0;
  AppRecord* m_app = nullptr;
  GraphicRecord* m_current_parent = nullptr;
  DrawingRecord* m_drawing = nullptr;
  GraphicRecord* m_container = nullptr;  // where Import builds the objects

  // Blocks nest at most this deep (-32762 beyond).
  static constexpr int kMaxBlockDepth = 256;

 private:
  int m_block_depth = 0;
};
