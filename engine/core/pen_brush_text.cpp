// Shared pen, brush and text records (see pen_brush_text.h).
#include "core/pen_brush_text.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

#include "core/heap_internal.h"
#include "core/infostring.h"
#include "core/table_internal.h"
#include "modlx/table.h"

namespace {

using qv::engine::BrushAttributes;
using qv::engine::PenAttributes;
using qv::engine::TextAttributes;

// The shared tables have empty entry names.
constexpr int32_t kTableNameLength = 1;
constexpr int32_t kTableFlags = 0;

// The functions that take just an id work on these current tables, so an id has meaning only
// together with the tables that were current when it was given out.
TableRecord* g_pen = nullptr;
TableRecord* g_brush = nullptr;
TableRecord* g_text = nullptr;

// Compares bits and not values: 0.0 and -0.0 differ, and a NaN equals itself. This agrees with the
// keys from KeyOf, which also hold floats by their bits.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The use count is left out, since it is not part of a record's value. Every field compared here
// must be in KeyOf as well, or the index would mix up two different values.
bool SameValue(const PenAttributes& a, const PenAttributes& b) {
  return a.colour == b.colour && SameBits(a.width, b.width) && SameBits(a.scale, b.scale) &&
         a.scale_system == b.scale_system && a.line_style == b.line_style;
}
bool SameValue(const BrushAttributes& a, const BrushAttributes& b) {
  return a.style == b.style && a.flags == b.flags && a.colour == b.colour &&
         SameBits(a.scale, b.scale) && SameBits(a.angle, b.angle) &&
         SameBits(a.origin_x, b.origin_x) && SameBits(a.origin_y, b.origin_y);
}
bool SameValue(const TextAttributes& a, const TextAttributes& b) {
  return a.colour == b.colour && a.mode == b.mode && SameBits(a.height, b.height) &&
         a.font == b.font && a.style_flags == b.style_flags && a.format == b.format &&
         SameBits(a.slant, b.slant);
}

// Gives null for a null table and for id 0, so id 0 can stand for "no record" throughout. The
// pointer ends with the record: once Release has freed it, it must not be used.
template <class R>
R* Record(TableRecord* table, uint16_t id) {
  if (!table || id == 0) return nullptr;
  if (table->max_name > 0) return reinterpret_cast<R*>(qv::engine::table::FixedEntryData(table, id));
  return reinterpret_cast<R*>(TableEntryGetData(table, id));
}

// The value fields of a record as words (floats by their bits), the key of
// the value index.
using ValueKey = std::array<uint32_t, 7>;

uint32_t Bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
uint32_t Word(int32_t v) { return static_cast<uint32_t>(v); }

// A pen fills five of the seven words. The rest must be the same constant each time, since the
// whole array is hashed and compared.
ValueKey KeyOf(const PenAttributes& a) {
  return {Word(a.colour), Bits(a.width), Bits(a.scale), a.scale_system, Word(a.line_style), 0, 0};
}
ValueKey KeyOf(const BrushAttributes& a) {
  return {Word(a.style), a.flags, Word(a.colour), Bits(a.scale), Bits(a.angle), Bits(a.origin_x), Bits(a.origin_y)};
}
ValueKey KeyOf(const TextAttributes& a) {
  return {Word(a.colour),           Word(a.mode),   Bits(a.height), Word(a.font),
          Word(a.style_flags),      Word(a.format), Bits(a.slant)};
}

struct KeyHash {
  size_t operator()(const ValueKey& k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t w : k) h = (h ^ w) * 1099511628211ull;
    // Multiplying carries changes only towards higher bits, so the high bits are folded back into
    // the low ones at the end.
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The value index of one table: for each value, the first id in table order
// holding it, so that finding a record (and so adding one) takes constant
// time instead of a walk of every record.  It follows the table's change
// count: a change the index did not make itself (any table call on the
// table from elsewhere) has it built again from the table.
struct ValueIndex {
  // A new table can get the address of a disposed one. The creation number tells them apart where
  // the address cannot.
  uint64_t serial = 0;  // of the table it was built for
  uint32_t changes = 0;  // the table's change count it is in step with
  // With two records of one value the index knows only the first. When that one goes, the next
  // holder is unknown, so Release has the index built again.
  bool unique = true;    // no two records hold one value
  bool built = false;
  using Map = std::unordered_map<ValueKey, uint16_t, KeyHash>;
  Map ids;
  // The node of the value last taken out, used again for the next value
  // put in: records come and go by the hundred thousand while graphics
  // change one field after another.
  Map::node_type spare;

  void Put(const ValueKey& key, uint16_t id) {
    if (spare.empty()) {
      ids.emplace(key, id);
      return;
    }
    // A node taken out of the map may have its key changed, so the entry goes in again without a
    // new allocation.
    spare.key() = key;
    spare.mapped() = id;
    auto put = ids.insert(std::move(spare));
    // If the value is already present, the map keeps its old id and hands the node back, so it
    // remains available as the spare.
    if (!put.inserted) spare = std::move(put.node);
  }
  // The node leaves the map together with its memory and waits for the next Put; a spare that was
  // still held is freed.
  void Take(Map::iterator at) { spare = ids.extract(at); }
};

template <class R>
std::unordered_map<const TableRecord*, ValueIndex>& Indexes() {
  // The map is allocated once and not destroyed, so it can still be used while other static
  // objects are being torn down at exit. Each record type has its own map.
  static auto* indexes = new std::unordered_map<const TableRecord*, ValueIndex>;
  return *indexes;
}

// The index last asked for: the map's element of that table (which stays
// where it is until the map erases it), kept for the table of that address
// and creation number only.
template <class R>
struct LastIndex {
  static inline const TableRecord* table = nullptr;
  static inline uint64_t serial = 0;
  static inline ValueIndex* index = nullptr;
};

template <class R>
ValueIndex& IndexOf(TableRecord* table) {
  // The pointer test is needed as well: ForgetIndex clears only the pointer and leaves the address
  // and the number in place.
  if (LastIndex<R>::table != table || LastIndex<R>::serial != table->serial || !LastIndex<R>::index) {
    LastIndex<R>::index = &Indexes<R>()[table];
    LastIndex<R>::table = table;
    LastIndex<R>::serial = table->serial;
  }
  ValueIndex& x = *LastIndex<R>::index;
  // The fast way out: the same table with an unchanged count means that the index still matches
  // it.
  if (x.built && x.serial == table->serial && x.changes == TableGetHash(table)) return x;
  x.ids.clear();
  x.unique = true;
  uintptr_t iterator = 0;
  for (uint16_t id = TableEntryFirst(table, &iterator); id; id = TableEntryNext(table, &iterator)) {
    const R* record = Record<R>(table, id);
    // emplace keeps the entry that came first, so with equal records at ids 3 and 7 the index
    // holds 3, and unique turns false.
    if (record && !x.ids.emplace(KeyOf(*record), id).second) x.unique = false;
  }
  x.serial = table->serial;
  x.changes = TableGetHash(table);
  x.built = true;
  return x;
}

template <class R>
void ForgetIndex(const TableRecord* table) {
  // Cleared before the erase, because the remembered pointer refers to the element that is about
  // to go.
  if (LastIndex<R>::table == table) LastIndex<R>::index = nullptr;
  Indexes<R>().erase(table);
}

// Returns the id of a record with this value and takes one use of it for the caller, who gives it
// back through Release. The result is 0 if there is no table or the record cannot be made.
template <class R>
uint16_t FindOrAdd(TableRecord* table, const R& value) {
  if (!table) return 0;
  ValueIndex& x = IndexOf<R>(table);
  auto found = x.ids.find(KeyOf(value));
  if (found != x.ids.end()) {
    const uint16_t id = found->second;
    R* record = Record<R>(table, id);
    if (record && SameValue(*record, value)) {
      // Record 1 holds the defaults and is not counted; AddUse and Release leave its count alone
      // in the same way.
      if (id != 1) ++record->use_count;
      return id;
    }
  }
  auto* record = static_cast<R*>(MODLXNewEx(static_cast<int32_t>(sizeof(R))));
  if (!record) return 0;
  *record = value;
  // The value may be a copy of another record, count included, so the count is set afresh to the
  // caller's single use.
  record->use_count = 1;
  // Has to be taken before TableEntryNew, which changes the count itself; afterwards it could not
  // be told whether something else had changed the table too.
  const bool in_step = x.changes == TableGetHash(table);
  uint16_t id = TableEntryNew(table, "", reinterpret_cast<intptr_t>(record));
  if (!id) {
    // No entry took the record over, so it is freed here. The index is marked for rebuilding,
    // because the failed call may have changed the table.
    MODLXDisposeEx(record);
    x.built = false;
    return 0;
  }
  if (in_step) {
    x.Put(KeyOf(value), id);
    // The change was the index's own and is already entered, so the new count is adopted and no
    // rebuild follows.
    x.changes = TableGetHash(table);
  } else {
    x.built = false;
  }
  return id;
}

// Returns false for a missing record and also for id 1, which needs no counting; false therefore
// does not mean that id 1 is unusable.
template <class R>
bool AddUse(TableRecord* table, uint16_t id) {
  R* record = Record<R>(table, id);
  if (!record || id == 1) return false;
  ++record->use_count;
  return true;
}

// Gives back one use and deletes the record with the last one. With force the record goes at once,
// whatever its count, and this is the one way to delete id 1.
template <class R>
void Release(TableRecord* table, uint16_t id, bool force) {
  R* record = Record<R>(table, id);
  if (!record || (id == 1 && !force)) return;
  if (!force && --record->use_count > 0) return;
  // The index and the key are fetched while the record still exists: the delete below changes the
  // table's count, and the key cannot be read from freed memory.
  ValueIndex& x = IndexOf<R>(table);
  const ValueKey key = KeyOf(*record);
  // The entry lets go of the record before it is freed, so the table holds no pointer to freed
  // memory in between.
  TableEntrySetData(table, id, 0);
  MODLXDisposeEx(record);
  TableEntryDelete(table, id);
  auto found = x.ids.find(key);
  // The entry may be taken out directly only if no other record shares the value and the index
  // really names this id.
  if (x.unique && found != x.ids.end() && found->second == id) {
    x.Take(found);
    x.changes = TableGetHash(table);
  } else {
    x.built = false;  // another record of the value may be the first now
  }
}

// Copy on write: the value of record `id` (or the defaults for id 0, and
// for pens and brushes an id without record) with the fields changed; the
// same id when nothing changed, else the caller's use moves to the result.
//
// Graphic after graphic moves from one shared record to the same few
// others (a template's pen to each pen of a table): the last moves are
// remembered, each for the table's change count after it.  While the
// table is unchanged the same move gives the same record again, so it is
// made by the use counts alone (when the old record keeps a use: giving
// back its last use deletes it, which takes the full way).
struct Move {
  const TableRecord* table = nullptr;
  uint64_t serial = 0;
  uint32_t changes = 0;
  uint16_t from = 0, to = 0;
  ValueKey key{};
};
// Picks one of 16 slots, held separately for each record type; moves that share a slot overwrite
// each other, which costs only the shortcut. With from 2, key[0] 5, key[1] 0 and key[4] 1 the slot
// is 2 ^ 5 ^ 0 ^ 4 = 3.
template <class R>
Move& MoveSlot(uint16_t from, const ValueKey& key) {
  static Move moves[16];
  return moves[(from ^ key[0] ^ (key[1] >> 3) ^ (key[4] << 2)) & 15];
}

// The release function works on the current table of its kind, so table has to be that same table.
template <class R, class Change>
uint16_t SetAttributes(TableRecord* table, uint16_t id, const R& defaults, Change change,
                       void (*release)(uint16_t, bool)) {
  if (!table) return 0;
  R* old = Record<R>(table, id);
  R value = old ? *old : defaults;
  change(value);
  // Without an old record there is no use to give back, so the changed defaults are simply found
  // or added.
  if (!old) return FindOrAdd(table, value);
  if (SameValue(value, *old)) return id;
  const ValueKey key = KeyOf(value);
  Move& m = MoveSlot<R>(id, key);
  // Matches only while the table is unchanged since the move was stored. The use count must be
  // above 1, because giving back the last use has to delete the record, which this shortcut does
  // not do.
  if (m.table == table && m.serial == table->serial && m.changes == TableGetHash(table) && m.from == id &&
      m.key == key && (id == 1 || old->use_count > 1)) {
    if (R* to = Record<R>(table, m.to); to && SameValue(*to, value)) {
      // The caller's use moves from the old record to the new one; id 1 is left uncounted on
      // either side.
      if (id != 1) --old->use_count;
      if (m.to != 1) ++to->use_count;
      return m.to;
    }
  }
  // This may free the old record, so old must not be used from here on; value and key are copies
  // and remain usable. Releasing first also lets a sole user's entry go before the new one is
  // added.
  release(id, false);
  const uint16_t to = FindOrAdd(table, value);
  // The change count is read after both steps, so the stored move holds until the next change to
  // the table.
  if (to) m = Move{table, table->serial, TableGetHash(table), id, to, key};
  return to;
}

// Frees the records but keeps the entries, each with its data set to 0. DisposeTable then removes
// the table itself.
void FreeAll(TableRecord* table) {
  if (!table) return;
  uintptr_t iterator = 0;
  for (uint16_t id = TableEntryFirst(table, &iterator); id; id = TableEntryNext(table, &iterator)) {
    void* record = reinterpret_cast<void*>(TableEntryGetData(table, id));
    if (!record) continue;
    TableEntrySetData(table, id, 0);
    MODLXDisposeEx(record);
  }
}

void DisposeTable(TableRecord* table) {
  if (!table) return;
  // The table's record type is not known here, so the index of every type is dropped; for a table
  // without one this does nothing. It comes first, while the address still belongs to this table.
  ForgetIndex<PenAttributes>(table);
  ForgetIndex<BrushAttributes>(table);
  ForgetIndex<TextAttributes>(table);
  FreeAll(table);
  TableDispose(&table);
}

}  // namespace

namespace qv::engine {

TableRecord* CurrentPenTable() { return g_pen; }
TableRecord* CurrentBrushTable() { return g_brush; }
TableRecord* CurrentTextTable() { return g_text; }

// Only switches the pointers. The tables that were current before are not disposed and remain with
// whoever holds them.
void SetCurrentAttributeTables(TableRecord* pen, TableRecord* brush, TableRecord* text) {
  g_pen = pen;
  g_brush = brush;
  g_text = text;
}

bool AttributeTablesStart(const char* owner_prefix) {
  std::string prefix = owner_prefix ? owner_prefix : "";
  // Kept so that a failed start can put the earlier tables back.
  TableRecord* old_pen = g_pen;
  TableRecord* old_brush = g_brush;
  TableRecord* old_text = g_text;
  TableRecord* pen = TableNew((prefix + kPenTableSuffix).c_str(), kTableNameLength, kTableFlags);
  g_pen = pen;
  // The default must come out as id 1, the id that the use counting leaves alone; any other result
  // counts as a failure.
  bool ok = pen && PenTableAddDefault(pen, kPenDefaults.colour, kPenDefaults.width,
                                      kPenDefaults.scale, kPenDefaults.scale_system,
                                      kPenDefaults.line_style) == 1;
  TableRecord* brush = nullptr;
  if (ok) {
    brush = TableNew((prefix + kBrushTableSuffix).c_str(), kTableNameLength, kTableFlags);
    g_brush = brush;
    ok = brush && BrushTableAddDefault(brush, kBrushDefaults.style, kBrushDefaults.flags,
                                       kBrushDefaults.colour, kBrushDefaults.scale,
                                       kBrushDefaults.angle, kBrushDefaults.origin_x,
                                       kBrushDefaults.origin_y) == 1;
  }
  TableRecord* text = nullptr;
  if (ok) {
    text = TableNew((prefix + kTextTableSuffix).c_str(), kTableNameLength, kTableFlags);
    g_text = text;
    ok = text && TextStyleTableAddDefault(text, kTextDefaults.colour, kTextDefaults.mode,
                                          kTextDefaults.height, kTextDefaults.font,
                                          kTextDefaults.style_flags, kTextDefaults.format,
                                          kTextDefaults.slant) == 1;
  }
  // Tables that were not reached are still null, which DisposeTable accepts, so one path serves a
  // failure at any step.
  if (!ok) {
    DisposeTable(pen);
    DisposeTable(brush);
    DisposeTable(text);
    SetCurrentAttributeTables(old_pen, old_brush, old_text);
    return false;
  }
  // Done only when all three tables stand, so the failure path above has no change to the string
  // table to undo.
  InfoStringTableReplace(0, kDefaultFontFace, "");
  return true;
}

void AttributeTablesShutdown() {
  DisposeTable(g_pen);
  DisposeTable(g_brush);
  DisposeTable(g_text);
  // Clears the pointers to the disposed tables; until the next start, lookups by id find no
  // record.
  SetCurrentAttributeTables(nullptr, nullptr, nullptr);
  InfoStringTableReplace(1, nullptr, kDefaultFontFace);
  InfoStringBufferRelease();
}

// Forgets the tables without disposing them, unlike AttributeTablesShutdown.
void AttributeTablesReset() { SetCurrentAttributeTables(nullptr, nullptr, nullptr); }

const PenAttributes* PenRecord(TableRecord* table, uint16_t id) {
  return Record<PenAttributes>(table, id);
}
const BrushAttributes* BrushRecord(TableRecord* table, uint16_t id) {
  return Record<BrushAttributes>(table, id);
}
const TextAttributes* TextRecord(TableRecord* table, uint16_t id) {
  return Record<TextAttributes>(table, id);
}

// The returned id carries a use, as with FindOrAdd, so the caller has to release it when done.
uint16_t PenTableFindOrAdd(TableRecord* table, const PenAttributes& value) {
  return FindOrAdd(table, value);
}
uint16_t BrushTableFindOrAdd(TableRecord* table, const BrushAttributes& value) {
  return FindOrAdd(table, value);
}
uint16_t TextStyleTableFindOrAdd(TableRecord* table, const TextAttributes& value) {
  return FindOrAdd(table, value);
}

uint16_t PenTableAddDefault(TableRecord* table, int32_t colour, float width, float scale,
                            uint8_t scale_system, int16_t line_style) {
  // The last 0 is the use count, which FindOrAdd replaces with 1 when it makes the record. On an
  // empty table the result is expected to be id 1.
  return FindOrAdd(table, PenAttributes{colour, width, scale, scale_system, line_style, 0});
}
uint16_t BrushTableAddDefault(TableRecord* table, int16_t style, uint16_t flags, int32_t colour,
                              float scale, float angle, float origin_x, float origin_y) {
  return FindOrAdd(table,
                   BrushAttributes{style, flags, colour, scale, angle, origin_x, origin_y, 0});
}
uint16_t TextStyleTableAddDefault(TableRecord* table, int32_t colour, int16_t mode, float height,
                                  int16_t font, int16_t style_flags, int16_t format, float slant) {
  return FindOrAdd(table,
                   TextAttributes{colour, mode, height, font, style_flags, format, slant, 0});
}

bool PenAddUse(uint16_t id) { return AddUse<PenAttributes>(g_pen, id); }
bool BrushAddUse(uint16_t id) { return AddUse<BrushAttributes>(g_brush, id); }
bool TextStyleAddUse(uint16_t id) { return AddUse<TextAttributes>(g_text, id); }

void PenRelease(uint16_t id, bool force) { Release<PenAttributes>(g_pen, id, force); }
void BrushRelease(uint16_t id, bool force) { Release<BrushAttributes>(g_brush, id, force); }

void TextStyleRelease(uint16_t id, bool force, bool font) {
  const TextAttributes* record = Record<TextAttributes>(g_text, id);
  if (!record) return;
  // Must run before Release, which may free the record that holds the font id. It happens at each
  // call with font set, even if the record itself keeps other uses.
  if (font) InfoStringTableReplace(static_cast<uint16_t>(record->font), nullptr, "");
  Release<TextAttributes>(g_text, id, force);
}

int32_t TextStyleGetFontName(uint16_t id, char* buffer, int32_t size) {
  // Three cases: id 0 asks for the kInfoFollow text, an id without a record for the kInfoNone
  // text, and a real record for its font's text with the default face as fallback.
  if (id == 0) return InfoStringTableGet(kInfoFollow, buffer, size, nullptr, nullptr);
  const TextAttributes* record = Record<TextAttributes>(g_text, id);
  if (!record) return InfoStringTableGet(kInfoNone, buffer, size, nullptr, nullptr);
  return InfoStringTableGet(static_cast<uint16_t>(record->font), buffer, size, kDefaultFontFace,
                            nullptr);
}

uint16_t TextStyleSetFontName(uint16_t text, uint16_t template_text, const char* face) {
  int16_t font = 1;
  if (text) {
    const TextAttributes* record = Record<TextAttributes>(g_text, text);
    // An unknown text is refused before the string table is touched, so there is nothing to undo.
    if (!record) return 0;
    font = record->font;
  }
  font = static_cast<int16_t>(
      InfoStringTableReplace(static_cast<uint16_t>(font), face, kDefaultFontFace));
  if (template_text) {
    const TextAttributes* other = Record<TextAttributes>(g_text, template_text);
    // If the template's font is a different one, the new id is handed back to the string table
    // with a null face, and the record gets -1 in its place.
    if (other && other->font != font) {
      InfoStringTableReplace(static_cast<uint16_t>(font), nullptr, kDefaultFontFace);
      font = -1;
    }
  }
  // Only the font is passed on. The null pointers keep the other fields, and SetAttributes moves
  // the text's use to the resulting record.
  return TextStyleSetAttributes(text, nullptr, nullptr, &font, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace qv::engine

using qv::engine::kBrushDefaults;
using qv::engine::kPenDefaults;
using qv::engine::kTextDefaults;

MODLX_API uint16_t MODLX_CALL PenSetAttributes(uint16_t pen, const float* scale, const float* width,
                                               const int32_t* color, const int16_t* line_style,
                                               const uint8_t* scale_system) {
  // An id without a record counts as id 0 (nothing to give back).
  if (pen && !qv::engine::PenRecord(g_pen, pen)) pen = 0;
  // A null pointer keeps its field, so a caller can change one attribute alone. With pen 0 the
  // changes are applied to the defaults, and the result carries a new use.
  return SetAttributes(
      g_pen, pen, kPenDefaults,
      [&](PenAttributes& v) {
        if (scale) v.scale = *scale;
        if (width) v.width = *width;
        if (color) v.colour = *color;
        if (line_style) v.line_style = *line_style;
        if (scale_system) v.scale_system = *scale_system;
      },
      qv::engine::PenRelease);
}

MODLX_API int32_t MODLX_CALL PenGetAttributes(uint16_t pen, float* scale, float* width,
                                              int32_t* color, int16_t* line_style,
                                              uint8_t* scale_system) {
  const PenAttributes* record = qv::engine::PenRecord(g_pen, pen);
  // Without a record the outputs still receive the defaults; the return value of 0 is what shows
  // that the pen was not found.
  const PenAttributes& v = record ? *record : kPenDefaults;
  if (scale) *scale = v.scale;
  if (width) *width = v.width;
  if (color) *color = v.colour;
  if (line_style) *line_style = v.line_style;
  if (scale_system) *scale_system = v.scale_system;
  return record ? 1 : 0;
}

MODLX_API uint16_t MODLX_CALL BrushSetAttributes(uint16_t brush, const float* scale,
                                                 const float* angle, const int32_t* color,
                                                 const float* origin_x, const float* origin_y,
                                                 const uint16_t* flags, const int16_t* style) {
  // Treated as for pens: an unknown id counts as 0, so the change starts from the defaults instead
  // of failing.
  if (brush && !qv::engine::BrushRecord(g_brush, brush)) brush = 0;
  return SetAttributes(
      g_brush, brush, kBrushDefaults,
      [&](BrushAttributes& v) {
        if (scale) v.scale = *scale;
        if (angle) v.angle = *angle;
        if (color) v.colour = *color;
        if (origin_x) v.origin_x = *origin_x;
        if (origin_y) v.origin_y = *origin_y;
        if (flags) v.flags = *flags;
        if (style) v.style = *style;
      },
      qv::engine::BrushRelease);
}

MODLX_API int32_t MODLX_CALL BrushGetAttributes(uint16_t brush, float* scale, float* angle,
                                                int32_t* color, float* origin_x, float* origin_y,
                                                uint16_t* flags, int16_t* style) {
  // Without a record: scale 1.0 and 0 for every other field (not the
  // defaults that a new record takes).
  static constexpr BrushAttributes kNoRecord{0, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f, 0};
  const BrushAttributes* record = qv::engine::BrushRecord(g_brush, brush);
  const BrushAttributes& v = record ? *record : kNoRecord;
  if (scale) *scale = v.scale;
  if (angle) *angle = v.angle;
  if (color) *color = v.colour;
  if (origin_x) *origin_x = v.origin_x;
  if (origin_y) *origin_y = v.origin_y;
  if (flags) *flags = v.flags;
  if (style) *style = v.style;
  return record ? 1 : 0;
}

MODLX_API uint16_t MODLX_CALL TextStyleSetAttributes(uint16_t text, const int16_t* mode,
                                                     const float* height, const int16_t* font,
                                                     const int32_t* color,
                                                     const int16_t* style_flags,
                                                     const int16_t* format, const float* slant) {
  // Texts differ from pens and brushes here: an unknown id is refused with 0, and no record is
  // made from the defaults.
  if (text && !qv::engine::TextRecord(g_text, text)) return 0;
  return SetAttributes(
      g_text, text, kTextDefaults,
      [&](TextAttributes& v) {
        if (mode) v.mode = *mode;
        if (height) v.height = *height;
        if (font) v.font = *font;
        if (color) v.colour = *color;
        if (style_flags) v.style_flags = *style_flags;
        if (format) v.format = *format;
        if (slant) v.slant = *slant;
      },
      [](uint16_t id, bool force) { qv::engine::TextStyleRelease(id, force, false); });
}

MODLX_API int32_t MODLX_CALL TextStyleGetAttributes(uint16_t text, int16_t* mode, float* height,
                                                    int16_t* font, int32_t* color,
                                                    int16_t* style_flags, int16_t* format,
                                                    float* slant) {
  const TextAttributes* record = qv::engine::TextRecord(g_text, text);
  // The outputs are left untouched without a record, unlike those of PenGetAttributes and
  // BrushGetAttributes, so callers must check the result before using them.
  if (!record) return 0;
  if (mode) *mode = record->mode;
  if (height) *height = record->height;
  if (font) *font = record->font;
  if (color) *color = record->colour;
  if (style_flags) *style_flags = record->style_flags;
  if (format) *format = record->format;
  if (slant) *slant = record->slant;
  return 1;
}
