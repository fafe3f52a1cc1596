// The plan reader: the tables, construction with the font list, the
// header, reading levels and records into the lists, the build order, the
// level groups and the dispatch of each record to its builder.
#include "plan_reader.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "filters/descriptor.h"
#include "filters/rgb.h"
#include "gdi/font.h"
#include "gdi/gdi.h"
#include "win/resource.h"

namespace rmstr {

namespace {

// Passes its own address, so the lookup finds the module that holds this code; CategoryName loads
// its strings from there.
HMODULE Module() { return qv::filters::FilterModuleOf(reinterpret_cast<const void*>(&Module)); }

constexpr uint8_t kPalette[16][3] = {{0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},
                                     {128, 0, 0},   {128, 0, 128},   {128, 128, 0},   {128, 128, 128},
                                     {192, 192, 192}, {0, 0, 255},   {0, 255, 0},     {0, 255, 255},
                                     {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255}};
// Index 0 and index 5 both give "CONTINUOUS".
constexpr const char* kLineStyles[6] = {"CONTINUOUS", "DASHED", "DOT", "DASHDOT", "DIVIDE", "CONTINUOUS"};
// Index 6 is the empty name, which means no fill, and indexes 7 to 11 all give "SOLID".
constexpr const char* kFillPatterns[12] = {"WH_HORIZONTAL", "WH_VERTICAL", "WH_FDIAGONAL", "WH_BDIAGONAL",
                                           "WH_CROSS",      "WH_DIAGCROSS", "",          "SOLID",
                                           "SOLID",         "SOLID",        "SOLID",     "SOLID"};
// Record type 1 to 13 to its category string.
constexpr uint32_t kCategoryStrings[14] = {0, 100, 101, 102, 103, 104, 105, 106, 106, 107, 108, 109, 111, 112};

// Marked noreturn so that ReadRecord can end a branch with it without having a type to answer.
[[noreturn]] void Fail(int32_t code) { model3d::ThrowModelError(code); }

// Keeps the list free of duplicates by a linear search that ignores case. The first spelling
// stays: with "Roman" present, "ROMAN" adds nothing.
void AddFace(std::vector<std::string>& fonts, const char* face) {
  for (const std::string& f : fonts)
    if (strcasecmp(f.c_str(), face) == 0) return;
  fonts.emplace_back(face);
}

int FaceProc(const LOGFONTA* font, const TEXTMETRICA*, DWORD font_type, LPARAM data) {
  constexpr BYTE kSymbolCharSetBit = 2;
  if ((font_type & TRUETYPE_FONTTYPE) && !(font->lfCharSet & kSymbolCharSetBit)) {
    // One byte longer than the field and zeroed, so the name is terminated even when it fills
    // lfFaceName completely.
    char face[sizeof font->lfFaceName + 1] = {};
    std::memcpy(face, font->lfFaceName, sizeof font->lfFaceName);
    if (face[0]) AddFace(*reinterpret_cast<std::vector<std::string>*>(data), face);
  }
  // A nonzero answer keeps the enumeration going; 0 would stop it at this font.
  return 1;
}

}  // namespace

// An index outside 0 to 15 gives -2, so the 0xFF that LevelColour answers for an unknown level
// ends up as the layer's colour.
int32_t PlanColour(int index) {
  if (index < 0 || index > 15) return -2;
  return static_cast<int32_t>(qv::filters::PackRGB(kPalette[index][0], kPalette[index][1], kPalette[index][2]));
}

const char* PlanLineStyle(int index) { return index >= 0 && index < 6 ? kLineStyles[index] : "CONTINUOUS"; }

const char* PlanFillPattern(int index) { return index >= 0 && index < 12 ? kFillPatterns[index] : ""; }

// Types 7 and 8, the two stairs, share string 106. Type 0 and anything above 13 give 0, which
// CategoryName turns into an empty name.
uint32_t CategoryStringId(int type) { return type >= 1 && type <= 13 ? kCategoryStrings[type] : 0; }

std::string CategoryName(int type) {
  char text[30] = {};
  const uint32_t id = CategoryStringId(type);
  // The size passed includes the terminator, so a longer string is cut to 29 characters. A missing
  // string gives the same empty name as a type without an id.
  if (id == 0 || LoadString(Module(), id, text, sizeof text) <= 0) return std::string();
  return text;
}

void BuildFontList(std::vector<std::string>& fonts) {
  for (const char* face : {"Roman", "Modern", "Script"}) AddFace(fonts, face);
  // The screen's faces are enumerated once per load of the filter (the
  // host loads it for each call).
  static std::vector<std::string> screen_faces;
  // A flag of its own, because an empty screen_faces could also mean that the enumeration found no
  // suitable face.
  static bool enumerated = false;
  if (!enumerated) {
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesA(dc, nullptr, &FaceProc, reinterpret_cast<LPARAM>(&screen_faces));
    if (dc) ReleaseDC(nullptr, dc);
    enumerated = true;
  }
  // Goes through AddFace again, since a screen face may have the name of one of the three fixed
  // entries or of an entry the caller already had.
  for (const std::string& face : screen_faces) AddFace(fonts, face.c_str());
}

// --- Construction --------------------------------------------------------------------

PlanReader::PlanReader(const char* path, AppRecord* app, GraphicRecord* container, DrawingRecord* drawing,
                       int32_t level_filter)
    : CModelImporter(app, container, drawing, path), m_stream(CCheckedIStream::OpenFile(path)) {
  Init(path, level_filter);
}

PlanReader::PlanReader(std::unique_ptr<std::streambuf> file, const char* name, AppRecord* app,
                       GraphicRecord* container, DrawingRecord* drawing, int32_t level_filter)
    : CModelImporter(app, container, drawing, name), m_stream(new CCheckedIStream(file.release())) {
  // The buffer was released to the stream in the initializer list, so m_stream is ready before
  // Init uses it.
  Init(name, level_filter);
}

void PlanReader::Init(const char* name, int32_t level_filter) {
  // A null name becomes an empty string, since a std::string must not be assigned from a null
  // pointer.
  m_path = name ? name : "";
  m_progress_text = m_path.c_str();
  m_stream->SetBinary();
  m_stream->SetByteOrder(0);
  // Works on *m_stream, so the stream must outlive it. The member order sees to that: m_in is
  // declared after m_stream and is destroyed first.
  m_in = std::make_unique<PlanInput>(*m_stream);
  m_level_filter = level_filter;
  BuildFontList(m_fonts);
}

PlanReader::~PlanReader() = default;

// Has to run before the first ReadLevel, because it leaves the stream at the first record and
// supplies the level colours. With a short header m_grid_step keeps the value it had.
void PlanReader::BeginRead() {
  m_header = std::make_unique<PlanFileHeader>();
  ReadPlanFileHeader(*m_in, *m_header);
  if (m_header->long_header) m_grid_step = m_header->grid_step;
}

// --- Reading ---------------------------------------------------------------------------

uint8_t PlanReader::LevelColour() const {
  // m_current_level grows with each level end in the file and can pass the table, so it is checked
  // before it is used as an index. 0xFF lies outside the palette.
  if (!m_header || m_current_level < 0 || m_current_level >= kLevelCount) return 0xFF;
  return m_header->level_colours[m_current_level];
}

// A given destination, such as a symbol's children, takes the record whatever its kind; only with
// null does the list by kind count. The record's ownership passes to the list.
void PlanReader::Keep(PlanRecordList* destination, PlanRecordList& named, std::unique_ptr<PlanRecord> record) {
  (destination ? *destination : named).Append(std::move(record));
}

// Reads the symbol's head and then its children, which may be symbols themselves, by calling
// ReadRecord again. With keep false everything is still read, so that the stream stands at the
// next record, and is then discarded.
void PlanReader::ReadSymbol(PlanRecordList* destination, int depth, bool keep) {
  // Nested symbols recurse through ReadRecord, so the depth a file can ask for is limited here.
  if (depth >= kMaxSymbolDepth) Fail(model3d::kIllegalFormat);
  auto symbol = std::make_unique<PlanSymbolRecord>();
  ReadSymbolHead(*m_in, *symbol);
  symbol->type = 5;  // whatever the byte said after an opening
  symbol->level = m_current_level;
  // An opening counts as one child although ReadRecord also reads the symbol behind it. A count of
  // zero or less reads no children.
  for (int i = 0; i < symbol->child_count; ++i) {
    const int t = ReadRecord(&symbol->children, depth + 1);
    // A level or plan end before the count is reached means the symbol is incomplete.
    if (t == kLevelEnd || t == kPlanEnd) Fail(model3d::kIllegalFormat);
  }
  if (keep) Keep(destination, m_others, std::move(symbol));
}

void PlanReader::ReadPolyline(PlanRecordList* destination) {
  auto polyline = std::make_unique<PlanPolylineRecord>();
  int16_t count = 0;
  ReadPolylineHead(*m_in, *polyline, count);
  ReadPolylinePoints(*m_in, *polyline, count);
  polyline->level = m_current_level;
  // Decides by the type byte in the polyline's own head, not by the byte ReadRecord peeked at,
  // which for prefixed records belonged to the prefix.
  switch (polyline->type) {
    case 4:
      // Floors of other levels are kept, but marked and given their level's colour; areas and the
      // remaining polylines of other levels are dropped.
      if (!OnChosenLevel()) {
        polyline->other_level = 1;
        polyline->style.colour = LevelColour();
      }
      Keep(destination, m_floors, std::move(polyline));
      break;
    case 10:
      if (OnChosenLevel()) Keep(destination, m_areas, std::move(polyline));
      break;
    case 6:
    case 9:
    case 11:
      if (OnChosenLevel()) Keep(destination, m_others, std::move(polyline));
      break;
    default:
      break;
  }
}

// Peeks at the type without consuming it, because each record reader reads the type byte itself.
// Records not on the chosen level are still read to their end, or the next peek would land inside
// one.
int PlanReader::ReadRecord(PlanRecordList* destination, int depth) {
  const int t = m_in->Peek();
  if (t < 0) {
    CheckReadState(*m_stream);  // a broken stream keeps its own code
    Fail(model3d::kUnexpectedEof);
  }
  if (t == kLevelEnd) {
    m_in->U8();
    return t;
  }
  // Left in the stream so that ReadLevel can see it again when it decides whether more levels
  // follow.
  if (t == kPlanEnd) return t;
  if (t > kLastRecordType) Fail(model3d::kIllegalFormat);
  const bool chosen = OnChosenLevel();
  switch (t) {
    case 1: {
      auto wall = std::make_unique<PlanWallRecord>();
      ReadWallRecord(*m_in, *wall);
      wall->level = m_current_level;
      // Walls, like floors, survive from other levels. The mark makes FindWallRecord pass over
      // them, so an opening cannot be matched to a wall of another level.
      if (!chosen) {
        wall->other_level = 1;
        wall->style.colour = LevelColour();
      }
      Keep(destination, m_walls, std::move(wall));
      break;
    }
    case 2:
    case 3: {
      auto opening = std::make_unique<PlanOpeningRecord>();
      ReadOpeningRecord(*m_in, *opening);
      opening->level = m_current_level;
      if (chosen) Keep(destination, m_others, std::move(opening));
      // A symbol follows each opening in the file and must be read even when the opening is
      // dropped. Both go to the same list, so the symbol stands right behind its opening.
      ReadSymbol(destination, depth, chosen);
      break;
    }
    case 4:
    case 6:
    case 9:
    case 10:
      // These four types carry a style in front of the polyline; type 11 below starts directly
      // with the polyline head.
      ReadPrefix(*m_in, t);
      ReadPolyline(destination);
      break;
    case 5:
      ReadSymbol(destination, depth, chosen);
      break;
    case 7: {
      auto stair = std::make_unique<PlanStraightStairRecord>();
      ReadStraightStairRecord(*m_in, *stair);
      stair->level = m_current_level;
      if (chosen) Keep(destination, m_others, std::move(stair));
      break;
    }
    case 8: {
      auto stair = std::make_unique<PlanCircularStairRecord>();
      ReadCircularStairRecord(*m_in, *stair);
      stair->level = m_current_level;
      if (chosen) Keep(destination, m_others, std::move(stair));
      break;
    }
    case 11:
      ReadPolyline(destination);
      break;
    case 12: {
      auto text = std::make_unique<PlanTextRecord>();
      ReadTextRecord(*m_in, *text);
      text->level = m_current_level;
      if (chosen) Keep(destination, m_texts, std::move(text));
      break;
    }
    default: {
      auto dimension = std::make_unique<PlanDimensionRecord>();
      ReadDimensionRecord(*m_in, *dimension);
      dimension->level = m_current_level;
      if (chosen) Keep(destination, m_others, std::move(dimension));
      break;
    }
  }
  return t;
}

// Reads up to the next level end and gathers the records by kind, then joins the lists in build
// order. The records keep the level they were read on, while m_current_level has already moved on.
int32_t PlanReader::ReadLevel() {
  m_build.Clear();
  // Levels above the chosen one are not read. With filter 1, levels 0 and 1 are read; at level 2
  // the empty build list and the 0 end the plan.
  if (m_level_filter != -1 && m_current_level > m_level_filter) return 0;
  int t = 0;
  do {
    t = ReadRecord(nullptr);
  } while (t != kLevelEnd && t != kPlanEnd);
  if (t == kLevelEnd) {
    ++m_current_level;
    // This is the build order: floors, areas, walls, others, texts. The source lists are emptied
    // on the way, so the next level starts with none of these records.
    for (PlanRecordList* list : {&m_floors, &m_areas, &m_walls, &m_others, &m_texts}) m_build.MoveCopiesFrom(*list);
  }
  // Further level ends directly behind are empty levels. They are counted so that later numbers
  // stay right: after level 0, two more end bytes make the next level 3.
  while (m_in->Peek() == kLevelEnd) {
    m_in->U8();
    ++m_current_level;
  }
  // The end of the stream also answers 1; the next ReadRecord then reports the missing plan end as
  // an error.
  return m_in->Peek() == kPlanEnd ? 0 : 1;
}

// --- Handing out objects -------------------------------------------------------------

CCommonGr* PlanReader::MakeLevelGroup() {
  char name[32];
  // Needs a build list that is not empty. The number comes from the first record, since
  // m_current_level already points past this level; level 0 is named "Level 1".
  std::snprintf(name, sizeof name, "Level %d", m_build.At(0)->level + 1);
  CLayer3D layer;
  layer.m_layer = name;
  layer.m_visible = m_first_level_layer;
  layer.CreateGraphic(m_app, nullptr, m_drawing);
  m_first_level_layer = 0;
  auto* group = new CGroup3D(CCommonAttr());
  group->m_line_style = "CONTINUOUS";
  group->m_layer = name;
  // Tells NextObject to answer null once when this level's records run out, which closes the
  // group.
  m_level_group_open = 1;
  m_level_group = group;
  return group;
}

// Works as a state machine over the build list: hand out what is left, close an open group with
// one null, then load the next level that has records. A null therefore ends either the group or
// the plan, and CreateObjects tells them apart by its nesting.
CCommonGr* PlanReader::NextObject() {
  for (;;) {
    if (m_build.cursor < m_build.Size()) {
      if (CCommonGr* object = BuildNext(m_build, -1)) return object;
      // BuildNext ran to the end of the list without an object, so the next round goes on to the
      // group or level step.
      continue;
    }
    if (m_level_group_open) {
      m_level_group_open = 0;
      return nullptr;
    }
    // A level whose build list stays empty does not end the plan while
    // levels follow.
    for (;;) {
      const int32_t more = ReadLevel();
      // Stays set once a level had a successor, so the last level, which answers 0, still gets its
      // own group.
      if (more) m_multi_level = 1;
      // Tested before `more`, because the last level can have records although nothing follows it.
      if (!m_build.Empty()) break;
      if (!more) return nullptr;
    }
    m_progress_position = 0;
    m_progress_total = static_cast<int32_t>(m_build.Size());
    if (!m_progress_off && m_progress_app) {
      // Zeroed first, so a callback that is not filled in stays null and is skipped.
      HostCallbacks slots{};
      AppGetHostCallbacks(m_progress_app, &slots);
      if (slots.progress_begin) slots.progress_begin(m_progress_total, m_progress_text);
    }
    if (m_level_filter == -1 && m_multi_level) return MakeLevelGroup();
  }
}

void PlanReader::CreateObjects(GraphicRecord* parent) {
  m_current_parent = parent;
  while (CCommonGr* next = NextObject()) {
    // The object is only needed until its graphic exists; it is deleted at the end of each round.
    std::unique_ptr<CCommonGr> held(next);
    const bool level_group = next == m_level_group;
    GraphicRecord* graphic = next->CreateGraphic(m_app, parent, m_drawing);
    if (level_group) {
      // Cleared because the group is deleted after this round, and a later object at the same
      // address would be taken for a group.
      m_level_group = nullptr;
      // The nested call draws from the same reader and stops at the null that closes the group. It
      // cannot meet another group, since no level is read while one is open.
      CreateObjects(graphic ? graphic : parent);
      // The nested call set this to the group's graphic.
      m_current_parent = parent;
    }
  }
}

// --- Building ---------------------------------------------------------------------------

const PlanWallRecord* PlanReader::FindWallRecord(int32_t wall_id) const {
  for (size_t i = 0; i < m_build.Size(); ++i) {
    const PlanRecord* r = m_build.At(i);
    if (r->type != 1 || r->other_level != 0) continue;
    const auto* wall = dynamic_cast<const PlanWallRecord*>(r);
    if (wall && wall->id == wall_id) return wall;
  }
  return nullptr;
}

// The start index is included, so a caller going on to the next opening must pass the found index
// plus one.
int PlanReader::FindNextOpeningOfWall(int32_t wall_id, size_t start) const {
  for (size_t i = start; i < m_build.Size(); ++i) {
    const PlanRecord* r = m_build.At(i);
    if (r->type != 2 && r->type != 3) continue;
    const auto* opening = dynamic_cast<const PlanOpeningRecord*>(r);
    if (opening && opening->wall_id == wall_id) return static_cast<int>(i);
  }
  return -1;
}

// The type byte picks the builder and the cast confirms the class; a mismatch gives null, and
// BuildNext goes on to the next record. Only openings also get the list.
CCommonGr* PlanReader::Build(PlanRecordList& list, PlanRecord& record) {
  switch (record.type) {
    case 1:
      if (auto* r = dynamic_cast<PlanWallRecord*>(&record)) return BuildWall(*this, *r);
      break;
    case 2:
    case 3:
      if (auto* r = dynamic_cast<PlanOpeningRecord*>(&record)) return BuildOpening(*this, list, *r);
      break;
    case 4:
    case 6:
    case 9:
    case 10:
    case 11:
      if (auto* r = dynamic_cast<PlanPolylineRecord*>(&record)) return BuildPlanPolyline(*this, *r);
      break;
    case 5:
      if (auto* r = dynamic_cast<PlanSymbolRecord*>(&record)) return BuildSymbol(*this, *r, -1);
      break;
    case 7:
      if (auto* r = dynamic_cast<PlanStraightStairRecord*>(&record)) return BuildStraightStair(*this, *r);
      break;
    case 8:
      if (auto* r = dynamic_cast<PlanCircularStairRecord*>(&record)) return BuildCircularStair(*this, *r);
      break;
    case 12:
      if (auto* r = dynamic_cast<PlanTextRecord*>(&record)) return BuildText(*this, *r);
      break;
    case 13:
      if (auto* r = dynamic_cast<PlanDimensionRecord*>(&record)) return BuildDimension(*this, *r);
      break;
    default:
      break;
  }
  return nullptr;
}

CCommonGr* PlanReader::BuildNext(PlanRecordList& list, int category) {
  std::unique_ptr<CCommonGr> object;
  const PlanRecord* built = nullptr;
  while (!object && list.cursor < list.Size()) {
    // The cursor moves before the builder runs, so BuildOpening finds it at the record behind the
    // opening, which is where its symbol was stored.
    PlanRecord* record = list.At(list.cursor++);
    object.reset(Build(list, *record));
    built = record;
  }
  if (object) {
    if (CCommonAttr* a = object->GetAttributes()) {
      // With one level chosen, the walls and floors of other levels keep the layer their builder
      // gave them.
      if (m_level_filter == -1 || m_level_filter == built->level)
        a->m_layer = CategoryName(category != -1 ? category : built->type).c_str();
      a->m_scale_system = 0;
    }
  }
  // Measured on m_build even when another list is being built, such as a symbol's children. The
  // product is formed in 64 bits; with a total of 40 and the cursor at 10 of 40 the position is
  // 10.
  const uint64_t count = m_build.Size();
  const uint64_t total = static_cast<uint32_t>(m_progress_total);
  const uint64_t position = count == 0 ? total : total * m_build.cursor / count;
  StepProgress(static_cast<int32_t>(position));
  return object.release();
}

}  // namespace rmstr
