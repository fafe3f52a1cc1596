// Brush styles of a drawing's brush-style table and their INI section.
#include "core/text_internal.h"
#include "core/brushstyle.h"

#include <cstring>
#include <string>

#include "core/heap_internal.h"
#include "core/linestyle_ini.h"
#include "modlx/ini.h"
#include "modlx/table.h"

namespace {

using qv::engine::BrushStyleEntry;
using qv::engine::kBrushStyleHatch;
using qv::engine::kBrushStyleVector;

// Equals the size of BrushPatternRecord::dashes, so a count cut to this limit never writes past
// the record's array.
constexpr int32_t kMaxDashItems = 8;
constexpr int32_t kKeyLength = 32;
constexpr int32_t kValueLength = 128;
// Pi divided by 180. The INI file gives angles in degrees while a pattern line stores radians, so
// 45 becomes about 0.7854.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Windows hatch style numbers of the INI file's hatches 1 to 6: backward
// diagonal, cross, diagonal cross, forward diagonal, horizontal, vertical.
constexpr intptr_t kHatchStyles[] = {3, 4, 5, 2, 0, 1};

// Stands in while no reader is installed. Because g_reader is never null, BrushStyleSetBitmap can
// call it without a test; a refused file leaves the style without a bitmap.
void* RefuseEveryFile(const char*, int32_t*) { return nullptr; }
qv::engine::BrushBitmapReader g_reader = RefuseEveryFile;

// Id 0 stands for "None" and has no entry. The cast to uint16_t undoes the signed id type of the
// public functions, so -1 reaches the table as 65535.
BrushStyleEntry* Entry(TableRecord* table, int16_t id) {
  if (!table || id == 0) return nullptr;
  return reinterpret_cast<BrushStyleEntry*>(TableEntryGetData(table, static_cast<uint16_t>(id)));
}

// Both bits must be set. A vector style therefore also passes IsHatch, and code that treats the
// two differently has to ask IsVector as well.
bool IsVector(const BrushStyleEntry* e) {
  return (e->flags & (kBrushStyleVector | kBrushStyleHatch)) ==
         (kBrushStyleVector | kBrushStyleHatch);
}
bool IsHatch(const BrushStyleEntry* e) { return (e->flags & kBrushStyleHatch) != 0; }

// The link is read before its record is freed, since the record cannot be touched afterwards.
void FreeList(BrushPatternRecord* line) {
  while (line) {
    BrushPatternRecord* next = line->next;
    MODLXDisposeEx(line);
    line = next;
  }
}

// The flags decide what the data is, so this must run before they change. A list is freed line by
// line and a bitmap as one block, while a plain hatch number is no address and is only cleared.
// With the data at 0 a second call frees nothing.
void FreeData(BrushStyleEntry* e) {
  if (IsVector(e)) {
    FreeList(reinterpret_cast<BrushPatternRecord*>(e->data));
  } else if (!IsHatch(e) && e->data) {
    MODLXDisposeEx(reinterpret_cast<void*>(e->data));
  }
  e->data = 0;
  e->bitmap_size = 0;
}

// The text after the next "," from p, or null when there is none.
const char* AfterComma(const char* p) {
  // Passing null through lets calls be chained without a test between them. A comma at the very
  // end gives an empty string, not null.
  const char* comma = p ? std::strchr(p, ',') : nullptr;
  return comma ? comma + 1 : nullptr;
}

enum class LineResult { kOk, kMalformed };

// Reads "angle,origin x,origin y,offset x,offset y,n,d1,...,dn" (the text
// after "T,H,"); every field must be there and every number finite.
LineResult ReadPatternLine(const char* p, double fields[5], int32_t* count, double* items) {
  // For "45,0,0,0,3,2,5,-1" the fields become 45, 0, 0, 0, 3, the count 2 and the items 5 and -1.
  // The first field starts at p itself, so only the later ones step over a comma.
  for (int i = 0; i < 5; ++i) {
    if (i > 0 && !(p = AfterComma(p))) return LineResult::kMalformed;
    const char* end = nullptr;
    if (!qv::engine::IniReadReal(p, &fields[i], &end)) return LineResult::kMalformed;
  }
  if (!(p = AfterComma(p))) return LineResult::kMalformed;
  int32_t n = qv::engine::IniReadInteger(p);
  // The caller's array has room for eight items. A count of -3 is read as 0, and with 12 the items
  // after the eighth are not looked at.
  if (n < 0) n = 0;
  if (n > kMaxDashItems) n = kMaxDashItems;
  for (int32_t i = 0; i < n; ++i) {
    if (!(p = AfterComma(p))) return LineResult::kMalformed;
    const char* end = nullptr;
    if (!qv::engine::IniReadReal(p, &items[i], &end)) return LineResult::kMalformed;
  }
  *count = n;
  return LineResult::kOk;
}

}  // namespace

namespace qv::engine {

const BrushStyleEntry* BrushStyleGetEntry(TableRecord* table, int16_t id) {
  return Entry(table, id);
}

BrushBitmapReader SetBrushBitmapReader(BrushBitmapReader reader) {
  BrushBitmapReader previous = g_reader;
  g_reader = reader ? reader : RefuseEveryFile;
  return previous;
}

}  // namespace qv::engine

MODLX_API int16_t MODLX_CALL BrushStyleNew(TableRecord* table, const char* name, uint16_t flags) {
  // A name already in the table keeps its id, and its record if it has one, so ids held by others
  // stay valid while the style itself starts again empty.
  if (!table || !name) return 0;
  uintptr_t iterator = 0;
  uint16_t id = TableEntryGetIDFirst(table, &iterator, name);
  BrushStyleEntry* e =
      id ? reinterpret_cast<BrushStyleEntry*>(TableEntryGetData(table, id)) : nullptr;
  if (e) {
    // The old data must be freed while the old flags still say what it is.
    FreeData(e);
    e->flags = flags;
    return static_cast<int16_t>(id);
  }
  e = static_cast<BrushStyleEntry*>(MODLXNewEx(static_cast<int32_t>(sizeof(BrushStyleEntry))));
  if (!e) return 0;
  e->flags = flags;
  // An entry found by name but without a record gets the new one attached; otherwise a new entry
  // is made. If the table takes neither, the record still belongs to this function and is freed.
  uint16_t entry = id ? TableEntrySetData(table, id, reinterpret_cast<intptr_t>(e))
                      : TableEntryNew(table, name, reinterpret_cast<intptr_t>(e));
  if (!entry) {
    MODLXDisposeEx(e);
    return 0;
  }
  return static_cast<int16_t>(entry);
}

MODLX_API void MODLX_CALL BrushStyleDispose(TableRecord* table, int16_t id) {
  BrushStyleEntry* e = Entry(table, id);
  if (!e) return;
  // From the inside out: the contents, then the table's pointer, then the record, then the entry.
  // The table thus never points at a freed record.
  FreeData(e);
  TableEntrySetData(table, static_cast<uint16_t>(id), 0);
  MODLXDisposeEx(e);
  TableEntryDelete(table, static_cast<uint16_t>(id));
}

MODLX_API void MODLX_CALL BrushStyleDataDispose(TableRecord* table, int16_t id) {
  // Keeps the entry, its record and its flags. The drawing's destruction uses this before it
  // destroys the table together with the records.
  if (BrushStyleEntry* e = Entry(table, id)) FreeData(e);
}

MODLX_API uint16_t MODLX_CALL BrushStyleGetFlags(TableRecord* table, int16_t id) {
  // A bitmap style has flags 0 too, so 0 does not tell it from a missing style.
  const BrushStyleEntry* e = Entry(table, id);
  return e ? e->flags : 0;
}

MODLX_API int16_t MODLX_CALL BrushStyleGetID(TableRecord* table, const char* name) {
  // The comparison is case-sensitive. The answer 0 is the id that BrushStyleGetName turns back
  // into "None".
  if (!table || !name || std::strcmp(name, "None") == 0) return 0;
  uintptr_t iterator = 0;
  return static_cast<int16_t>(TableEntryGetIDFirst(table, &iterator, name));
}

MODLX_API int32_t MODLX_CALL BrushStyleGetName(TableRecord* table, int16_t id, char* buffer,
                                               int32_t size) {
  if (buffer && size > 0) buffer[size - 1] = '\0';
  // Id 0 needs no table. A null buffer asks for the length only, which is 4 for "None".
  if (id == 0) {
    static constexpr char kNone[] = "None";
    constexpr size_t length = sizeof kNone - 1;
    if (!buffer) return static_cast<int32_t>(length);
    return static_cast<int32_t>(qv::engine::CopyTruncated(buffer, size, kNone, length));
  }
  if (!table) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return TableEntryGetName(table, static_cast<uint16_t>(id), buffer, size);
}

MODLX_API intptr_t MODLX_CALL BrushStyleGetBitmap(TableRecord* table, int16_t id, void** bitmap) {
  const BrushStyleEntry* e = Entry(table, id);
  if (!e) return 0;
  // The result depends on the kind: a hatch style answers its data, a list address or hatch
  // number, and leaves *bitmap alone. A bitmap style answers the size in bytes and lends the
  // block, which the style still owns. The horizontal hatch is number 0, so here too 0 is not
  // proof of a missing style; the flags tell.
  if (IsHatch(e)) return e->data;
  if (!e->data) return 0;
  if (bitmap) *bitmap = reinterpret_cast<void*>(e->data);
  return e->bitmap_size;
}

MODLX_API int32_t MODLX_CALL BrushStyleSetBitmap(TableRecord* table, int16_t id, intptr_t data) {
  BrushStyleEntry* e = Entry(table, id);
  if (!e) return 0;
  if (IsHatch(e)) {
    // Handing back the style's own list keeps it.
    if (!(IsVector(e) && data == e->data)) FreeData(e);
    // A list handed to a vector style belongs to it from here on and is freed with it.
    e->data = data;
    return 1;
  }
  // Here the data is a file name. The old bitmap goes before the reader runs, so a null or empty
  // name, or a file that is refused, leaves the style without a bitmap and still answers 1.
  FreeData(e);
  const char* file = reinterpret_cast<const char*>(data);
  if (file && *file) {
    int32_t size = 0;
    void* block = g_reader(file, &size);
    if (block && size > 0) {
      e->data = reinterpret_cast<intptr_t>(block);
      e->bitmap_size = size;
    } else if (block) {
      MODLXDisposeEx(block);
    }
  }
  return 1;
}

MODLX_API int32_t MODLX_CALL BrushStyleSetBitmapData(TableRecord* table, int16_t id, const void* bytes,
                                                     int32_t size) {
  BrushStyleEntry* e = Entry(table, id);
  if (!e || IsHatch(e) || size < 0 || (size > 0 && !bytes)) return 0;
  void* copy = nullptr;
  // The copy is made before the old data is freed, so a failed allocation leaves the style as it
  // was, and the bytes may even come from the style's own block. Size 0 just removes the bitmap.
  if (size > 0) {
    copy = MODLXNewEx(size);
    if (!copy) return 0;
    std::memcpy(copy, bytes, static_cast<size_t>(size));
  }
  FreeData(e);
  e->data = reinterpret_cast<intptr_t>(copy);
  e->bitmap_size = size;
  return 1;
}

MODLX_API int32_t MODLX_CALL BrushStyleAddPattern(TableRecord* table, int16_t id,
                                                  BrushPatternRecord* line) {
  BrushStyleEntry* e = Entry(table, id);
  if (!e || !line || !IsVector(e)) return 0;
  // The line goes to the front, so adding A and then B gives the list B, A. The style owns the
  // line only when 1 is returned; after 0 the caller must still free it.
  line->next = reinterpret_cast<BrushPatternRecord*>(e->data);
  e->data = reinterpret_cast<intptr_t>(line);
  return 1;
}

MODLX_API BrushPatternRecord* MODLX_CALL BrushPatternNew(double angle, double origin_x,
                                                         double origin_y, double offset_x,
                                                         double offset_y, int32_t count,
                                                         const double* items) {
  auto* line = static_cast<BrushPatternRecord*>(
      MODLXNewEx(static_cast<int32_t>(sizeof(BrushPatternRecord))));
  if (!line) return nullptr;
  // Without items the line is continuous, whatever the count says. More than eight items are cut
  // to the first eight.
  if (count < 0 || !items) count = 0;
  if (count > kMaxDashItems) count = kMaxDashItems;
  line->angle = angle;
  line->origin_x = origin_x;
  line->origin_y = origin_y;
  line->offset_x = offset_x;
  line->offset_y = offset_y;
  line->dash_count = static_cast<int16_t>(count);
  for (int32_t i = 0; i < count; ++i) line->dashes[i] = items[i];
  line->next = nullptr;
  return line;
}

MODLX_API void MODLX_CALL BrushPatternGetData(const BrushPatternRecord* line, double* angle,
                                              double* origin_x, double* origin_y, double* offset_x,
                                              double* offset_y, int32_t* count, double* items) {
  if (!line) return;
  if (angle) *angle = line->angle;
  if (origin_x) *origin_x = line->origin_x;
  if (origin_y) *origin_y = line->origin_y;
  if (offset_x) *offset_x = line->offset_x;
  if (offset_y) *offset_y = line->offset_y;
  // The count is limited again before copying, so a record with a count outside 0 to 8 is not read
  // past its array. The caller's items need room for up to eight values.
  int32_t n = line->dash_count < 0               ? 0
              : line->dash_count > kMaxDashItems ? kMaxDashItems
                                                 : line->dash_count;
  if (count) *count = n;
  if (items) {
    for (int32_t i = 0; i < n; ++i) items[i] = line->dashes[i];
  }
}

MODLX_API BrushPatternRecord* MODLX_CALL BrushStyleGetFirstPattern(TableRecord* table, int16_t id,
                                                                   BrushPatternRecord** iterator) {
  const BrushStyleEntry* e = Entry(table, id);
  if (!e || !IsVector(e)) return nullptr;
  // The iterator holds the line just returned, not the one after it, so that line must still exist
  // when BrushStyleGetNextPattern reads its link.
  auto* first = reinterpret_cast<BrushPatternRecord*>(e->data);
  if (iterator) *iterator = first;
  return first;
}

MODLX_API BrushPatternRecord* MODLX_CALL BrushStyleGetNextPattern(TableRecord* table, int16_t id,
                                                                  BrushPatternRecord** iterator) {
  if (!iterator) return nullptr;
  const BrushStyleEntry* e = Entry(table, id);
  if (!e || !IsVector(e)) {
    *iterator = nullptr;
    return nullptr;
  }
  BrushPatternRecord* next = *iterator ? (*iterator)->next : nullptr;
  *iterator = next;
  return next;
}

namespace qv::engine {

BrushStyleLoad LoadBrushStyleSection(TableRecord* table, const char* ini_file, const char* section) {
  BrushStyleLoad load;
  char* buffer = ini_file ? GetIniBuffer(ini_file) : nullptr;
  if (!buffer) {
    load.end = BrushStyleLoad::kUnreadable;
    return load;
  }
  char* cursor = buffer;
  // A missing section is no error: the load ends as kComplete with no styles made.
  if (!table || !section || !IniSeekForwardToSection(&cursor, section)) {
    MODLXDisposeEx(buffer);
    return load;
  }
  std::string vector_name;  // the vector style that lines are being added to
  int16_t vector_id = 0;
  char key[kKeyLength + 1];
  char value[kValueLength + 1];
  while (load.end == BrushStyleLoad::kComplete &&
         IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
    // These two names are skipped before the value is looked at, so even a malformed value under
    // them does not end the load.
    if (std::strcmp(key, "None") == 0 || std::strcmp(key, "Solid") == 0) continue;
    // For "T,H,45,0,0,0,3,0" second starts at "H" and rest at "45". A value with fewer than two
    // commas is malformed.
    const char* second = AfterComma(value);
    const char* rest = second ? AfterComma(second) : nullptr;
    if (!rest) {
      load.end = BrushStyleLoad::kMalformed;
      break;
    }
    if (!key[0]) continue;  // a well-formed value without a name makes no style
    if (value[0] == 'T' && second[0] == 'H') {
      double f[5] = {};
      double items[kMaxDashItems] = {};
      int32_t count = 0;
      if (ReadPatternLine(rest, f, &count, items) != LineResult::kOk) {
        load.end = BrushStyleLoad::kMalformed;
        break;
      }
      // Lines that follow under the same name join one style, compared over at most 32 characters.
      // When another vector style came between, BrushStyleNew empties the earlier style of that
      // name and its lines start afresh.
      if (vector_name.empty() || vector_name.compare(0, kKeyLength, key, 0, kKeyLength) != 0) {
        vector_id = BrushStyleNew(table, key, kBrushStyleVector | kBrushStyleHatch);
        if (!vector_id) {
          load.end = BrushStyleLoad::kNoRecord;
          break;
        }
        vector_name = key;
        ++load.vector_styles;
      }
      BrushPatternRecord* line =
          BrushPatternNew(f[0] * kRadiansPerDegree, f[1], f[2], f[3], f[4], count, items);
      // A line the style did not take over is still owned here and must be freed.
      if (!line || !BrushStyleAddPattern(table, vector_id, line)) {
        if (line) MODLXDisposeEx(line);
        load.end = BrushStyleLoad::kNoRecord;
        break;
      }
    } else if (value[0] == 'W' && (second[0] == 'H' || second[0] == 'B')) {
      intptr_t data = 0;
      uint16_t flags = 0;
      if (second[0] == 'H') {
        // A number outside 1 to 6 skips this entry only. Hatch 4 takes kHatchStyles[3], which is
        // 2, the forward diagonal.
        int32_t hatch = IniReadInteger(rest);
        if (hatch < 1 || hatch > 6) continue;
        data = kHatchStyles[hatch - 1];
        flags = kBrushStyleHatch;
      } else {
        // The rest must be a file name alone, so a further comma skips the entry. The pointer
        // leads into value, which stays unchanged until BrushStyleSetBitmap below has used it.
        if (std::strchr(rest, ',')) continue;
        data = reinterpret_cast<intptr_t>(rest);
      }
      int16_t id = BrushStyleNew(table, key, flags);
      if (!id) {
        load.end = BrushStyleLoad::kNoRecord;
        break;
      }
      // A vector style overwritten by another kind takes no more lines.
      if (id == vector_id) vector_name.clear();
      BrushStyleSetBitmap(table, id, data);
    }
  }
  MODLXDisposeEx(buffer);
  return load;
}

}  // namespace qv::engine

MODLX_API int32_t MODLX_CALL BrushStyleTableLoadSectionFromINI(TableRecord* table,
                                                               const char* ini_file,
                                                               const char* section) {
  qv::engine::BrushStyleLoad load = qv::engine::LoadBrushStyleSection(table, ini_file, section);
  // Here a malformed value also answers -1, although the styles made before it remain in the
  // table.
  return load.end == qv::engine::BrushStyleLoad::kComplete ? load.vector_styles : -1;
}
