// Line styles of a drawing's line-style table and their INI section.
#include "core/text_internal.h"
#include "core/linestyle.h"

#include <cmath>
#include <cstring>

#include "core/heap_internal.h"
#include "core/linestyle_ini.h"
#include "modlx/ini.h"
#include "modlx/table.h"

namespace {

using qv::engine::kMaxDashItems;
using qv::engine::LineStyleRecord;

// Key and value lengths of the INI section.
constexpr int32_t kKeyLength = 32;
// Both lengths leave out the terminating zero; the loader declares its buffers one character
// larger.
constexpr int32_t kValueLength = 128;

struct SpecialName {
  int16_t id;
  const char* name;
};
// Compared exactly, case included.
constexpr SpecialName kSpecialNames[] = {
    {MODLX_LINESTYLE_UNDEFINED, "UNDEFINED"},
    {MODLX_LINESTYLE_INDETERMINATE, "INDETERMINATE"},
    {MODLX_LINESTYLE_BYLAYER, "BYLAYER"},
    {MODLX_LINESTYLE_BYBLOCK, "BYBLOCK"},
};

// The datum is the record's address, so an entry with datum 0 gives null, just as id 0 and a null
// table do; the getters turn that into 0.
LineStyleRecord* Record(TableRecord* table, int16_t id) {
  if (!table || id == 0) return nullptr;
  return reinterpret_cast<LineStyleRecord*>(TableEntryGetData(table, static_cast<uint16_t>(id)));
}

// With a null buffer nothing is copied and the full length of the name comes back.
int32_t CopyName(const char* name, char* buffer, int32_t size) {
  size_t length = std::strlen(name);
  if (!buffer) return static_cast<int32_t>(length);
  return static_cast<int32_t>(qv::engine::CopyTruncated(buffer, size, name, length));
}

// Reads up to `count` dash items from the text after the count: numbers
// separated by ",".  Stops early at the end of the value or at a number
// that is not finite, so a short list gives what is there.
int32_t ReadDashItems(const char* p, int32_t count, double* items) {
  int32_t read = 0;
  // "0.5,-0.25" with count 3 gives two items: after the second there is no comma, p becomes null
  // and the loop ends.
  while (read < count && p && *p) {
    const char* end = nullptr;
    if (!qv::engine::IniReadReal(p, &items[read], &end)) break;
    ++read;
    // Searching from the end of the number skips text left in the field. An empty field counts as
    // an item of 0, so "1,,2" gives 1, 0 and 2.
    p = std::strchr(end, ',');
    if (p) ++p;
  }
  return read;
}

}  // namespace

namespace qv::engine {
const LineStyleRecord* LineStyleGetRecord(TableRecord* table, int16_t id) {
  return Record(table, id);
}
}  // namespace qv::engine

// Creates a style or redefines the one with this name. An existing record is overwritten in its
// own block, so its id and address stay valid.
MODLX_API int16_t MODLX_CALL LineStyleNew(TableRecord* table, const char* name, uint16_t flags,
                                          int32_t alignment, int32_t count, const double* items) {
  if (!table || !name) return 0;
  uintptr_t iterator = 0;
  uint16_t id = TableEntryGetIDFirst(table, &iterator, name);
  auto* record = id ? reinterpret_cast<LineStyleRecord*>(TableEntryGetData(table, id)) : nullptr;
  bool made = false;
  if (!record) {
    record =
        static_cast<LineStyleRecord*>(MODLXNewEx(static_cast<int32_t>(sizeof(LineStyleRecord))));
    if (!record) return 0;
    made = true;
  }
  // A negative count or null items makes a style without dashes; items beyond the eighth are
  // dropped.
  if (count < 0 || !items) count = 0;
  if (count > kMaxDashItems) count = kMaxDashItems;
  // The new contents are built aside and assigned whole: unused dash slots become 0, and items may
  // even point into the record being replaced.
  LineStyleRecord value{};
  value.flags = flags;
  value.alignment = alignment;
  value.dash_count = static_cast<uint16_t>(count);
  for (int32_t i = 0; i < count; ++i) {
    value.dashes[i] = items[i];
    // Gaps count with their absolute length: items 0.5 and -0.25 give a pattern length of 0.75.
    value.pattern_length += std::fabs(items[i]);
  }
  *record = value;
  if (made) {
    // A new block goes to the entry that was found with datum 0, or else to a new entry. If
    // neither takes it, the block is still owned here and must be freed.
    uint16_t entry = id ? TableEntrySetData(table, id, reinterpret_cast<intptr_t>(record))
                        : TableEntryNew(table, name, reinterpret_cast<intptr_t>(record));
    if (!entry) {
      MODLXDisposeEx(record);
      return 0;
    }
    id = entry;
  }
  return static_cast<int16_t>(id);
}

MODLX_API void MODLX_CALL LineStyleDispose(TableRecord* table, int16_t id) {
  LineStyleRecord* record = Record(table, id);
  if (!record) return;
  // The datum is cleared before the block is freed, so the entry does not hold a dead address
  // while it still exists.
  TableEntrySetData(table, static_cast<uint16_t>(id), 0);
  MODLXDisposeEx(record);
  TableEntryDelete(table, static_cast<uint16_t>(id));
}

MODLX_API int32_t MODLX_CALL LineStyleDataSize(int32_t) {
  return static_cast<int32_t>(sizeof(LineStyleRecord));
}

MODLX_API int32_t MODLX_CALL LineStyleGetName(TableRecord* table, int16_t id, char* buffer,
                                              int32_t size) {
  // Puts a zero in the last byte first, so the buffer is terminated there whichever branch fills
  // it.
  if (buffer && size > 0) buffer[size - 1] = '\0';
  for (const auto& special : kSpecialNames) {
    if (special.id == id) return CopyName(special.name, buffer, size);
  }
  if (!table) return CopyName("UNDEFINED", buffer, size);
  return TableEntryGetName(table, static_cast<uint16_t>(id), buffer, size);
}

MODLX_API int16_t MODLX_CALL LineStyleGetID(TableRecord* table, const char* name) {
  if (!table || !name) return 0;
  // The fixed names come before the table's entries. "bylayer" in lower case is no match and goes
  // on to the table; without a table even the fixed names give 0.
  for (const auto& special : kSpecialNames) {
    if (std::strcmp(special.name, name) == 0) return special.id;
  }
  uintptr_t iterator = 0;
  return static_cast<int16_t>(TableEntryGetIDFirst(table, &iterator, name));
}

MODLX_API uint16_t MODLX_CALL LineStyleGetFlags(TableRecord* table, int16_t id) {
  const LineStyleRecord* record = Record(table, id);
  return record ? record->flags : 0;
}

MODLX_API int32_t MODLX_CALL LineStyleGetAlignment(TableRecord* table, int16_t id) {
  const LineStyleRecord* record = Record(table, id);
  return record ? record->alignment : 0;
}

MODLX_API uint16_t MODLX_CALL LineStyleGetDLItems(TableRecord* table, int16_t id) {
  const LineStyleRecord* record = Record(table, id);
  return record ? record->dash_count : 0;
}

MODLX_API double MODLX_CALL LineStyleGetPatternLength(TableRecord* table, int16_t id) {
  const LineStyleRecord* record = Record(table, id);
  return record ? record->pattern_length : 0.0;
}

MODLX_API int32_t MODLX_CALL LineStyleGetPattern(TableRecord* table, int16_t id, double* items) {
  const LineStyleRecord* record = Record(table, id);
  if (!record || !items) return 0;
  // The caller's array needs room for up to 8 items; the clamp holds even if the stored count is
  // larger.
  int32_t count = record->dash_count < kMaxDashItems ? record->dash_count : kMaxDashItems;
  for (int32_t i = 0; i < count; ++i) items[i] = record->dashes[i];
  return count;
}

MODLX_API int32_t MODLX_CALL LineStyleTableLoadSectionFromINI(TableRecord* table,
                                                              const char* ini_file,
                                                              const char* section) {
  char* buffer = ini_file ? GetIniBuffer(ini_file) : nullptr;
  if (!buffer) return -1;
  char* cursor = buffer;
  // Only an unreadable file gives -1: a missing section or a null table loads nothing and still
  // returns 0 after freeing the buffer.
  if (table && section && IniSeekForwardToSection(&cursor, section)) {
    char key[kKeyLength + 1];
    char value[kValueLength + 1];
    while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
      if (!key[0]) continue;  // a line without "=" names no style
      // The count is taken as 16 bits unsigned: 8 or more, negative counts
      // included, keep 8 items.
      auto count = static_cast<uint16_t>(qv::engine::IniReadInteger(value));
      // The 16-bit cast comes before the limit, so "65537" wraps to 1 and keeps one item.
      int32_t wanted = count >= kMaxDashItems ? kMaxDashItems : count;
      double items[kMaxDashItems] = {};
      int32_t read = 0;
      if (wanted) {
        const char* comma = std::strchr(value, ',');
        if (comma) read = ReadDashItems(comma + 1, wanted, items);
      }
      // Stores the number of items read, not the number announced: "4,0.5,-0.25" makes a style
      // with two dashes.
      LineStyleNew(table, key, 0, 1, read, items);
    }
  }
  MODLXDisposeEx(buffer);
  return 0;
}
