// The plan import: PlanReader, an importer of the model library, reads the
// header, then the plan level by level into record lists, orders each
// level's records into a build list and hands them one by one to the
// builders, which make the model objects the importer turns into graphics.
// With all levels of a plan of several, each level becomes a group on a
// layer of its own ("Level n"; only the first visible).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model3d/model3d.h"
#include "plan_records.h"

namespace rmstr {

// --- The plan's tables ------------------------------------------------------------

// Palette index to COLORREF; -2 (the layer's colour) beyond the 16 entries.
int32_t PlanColour(int index);
// Line-style index to the engine's style name; "CONTINUOUS" beyond the table.
const char* PlanLineStyle(int index);
// Fill-pattern index to the brush-style name; "" (no fill) beyond the table.
const char* PlanFillPattern(int index);
// The string id of a record type's category layer (0 for none).
uint32_t CategoryStringId(int type);
// The category's layer name from the filter's strings (at most 29 characters).
std::string CategoryName(int type);

// The pen width of every polyline built from a plan.
constexpr double kPlanPenWidth = 0.01;

class PlanReader : public CModelImporter {
 public:
  // Opens the file (never made; a missing file fails at the first read).
  // `level_filter` is -1 for all levels, else the 0-based level to import.
  PlanReader(const char* path, AppRecord* app, GraphicRecord* container, DrawingRecord* drawing,
             int32_t level_filter);
  // Reads from the caller's buffer (owned) as if it were the file.
  PlanReader(std::unique_ptr<std::streambuf> file, const char* name, AppRecord* app, GraphicRecord* container,
             DrawingRecord* drawing, int32_t level_filter);
  ~PlanReader() override;

  // Reads and checks the header; the long header's grid step becomes the
  // drawing's grid.
  void BeginRead() override;
  // Builds the objects under the parent; a level group's objects go under
  // its graphic.
  void CreateObjects(GraphicRecord* parent) override;
  // The next object of the plan, null at its end or at the end of a level group.
  CCommonGr* NextObject() override;

  // Reads the next level into the build list; 1 when more levels follow.
  int32_t ReadLevel();
  // Reads one record into the list (null: the reader's lists by kind);
  // answers the type byte (0 level end, 255 end of the plan, unconsumed).
  int ReadRecord(PlanRecordList* destination, int depth = 0);
  // Builds the list's next buildable record (null when none is left) and
  // puts it on the category's layer (-1: its type's).
  CCommonGr* BuildNext(PlanRecordList& list, int category);

  // The first wall of the build list with the id (not one of an earlier level).
  const PlanWallRecord* FindWallRecord(int32_t wall_id) const;
  // The index of the first opening of the wall at or after `start`, -1 when none.
  int FindNextOpeningOfWall(int32_t wall_id, size_t start) const;

  const std::vector<std::string>& Fonts() const { return m_fonts; }
  std::vector<std::string>& Fonts() { return m_fonts; }
  const PlanFileHeader* Header() const { return m_header.get(); }
  PlanRecordList& BuildList() { return m_build; }
  int32_t CurrentLevel() const { return m_current_level; }
  void SetProgressOff() { m_progress_off = 1; }

 private:
  void Init(const char* name, int32_t level_filter);
  bool OnChosenLevel() const { return m_level_filter == -1 || m_level_filter == m_current_level; }
  void Keep(PlanRecordList* destination, PlanRecordList& named, std::unique_ptr<PlanRecord> record);
  void ReadSymbol(PlanRecordList* destination, int depth, bool keep);
  void ReadPolyline(PlanRecordList* destination);
  uint8_t LevelColour() const;
  CCommonGr* Build(PlanRecordList& list, PlanRecord& record);
  CCommonGr* MakeLevelGroup();

  std::string m_path;
  std::unique_ptr<CCheckedIStream> m_stream;
  std::unique_ptr<PlanInput> m_in;
  std::vector<std::string> m_fonts;
  PlanRecordList m_build;
  PlanRecordList m_floors, m_areas, m_walls, m_others, m_texts;
  std::unique_ptr<PlanFileHeader> m_header;
  int32_t m_level_filter = -1;
  int32_t m_current_level = 0;
  int32_t m_multi_level = 0;
  int32_t m_first_level_layer = 1;
  int32_t m_level_group_open = 0;
  const CCommonGr* m_level_group = nullptr;  // the group NextObject handed out last
};

// Appends "Roman", "Modern", "Script" and then the TrueType faces of the
// screen that are not symbol fonts, each unless an entry equals it ignoring case.
void BuildFontList(std::vector<std::string>& fonts);

// --- The builders (each answers a new object the caller owns) --------------------

CPolyLine3D* BuildWall(PlanReader& reader, const PlanWallRecord& wall);
CGroup3D* BuildOpening(PlanReader& reader, PlanRecordList& list, const PlanOpeningRecord& opening);
CGroup3D* BuildSymbol(PlanReader& reader, PlanSymbolRecord& symbol, int category);
void PlaceDoor(const PlanOpeningRecord& door, const PlanSymbolRecord& symbol, const PlanWallRecord& wall,
               CMatrixHolder& matrix);
void PlaceWindow(const PlanOpeningRecord& window, const PlanSymbolRecord& symbol, const PlanWallRecord& wall,
                 CMatrixHolder& matrix);
CPolyLine3D* BuildPlanPolyline(PlanReader& reader, const PlanPolylineRecord& record);
CText3D* BuildText(PlanReader& reader, const PlanTextRecord& record);
CDimension3D* BuildDimension(PlanReader& reader, const PlanDimensionRecord& record);
CGroup3D* BuildStraightStair(PlanReader& reader, const PlanStraightStairRecord& record);
CGroup3D* BuildCircularStair(PlanReader& reader, const PlanCircularStairRecord& record);
// The dimension end mark of a plan's end-mark code.
int16_t DimensionEndMark(uint8_t code);
CPolyLine3D* MakeArrowHead(const CPolyLine3D& model, const CVertex3D& position, double angle, double length,
                           double width);

}  // namespace rmstr
