// The TABLES section: table heads, entries read into the records of tables
// 1 to 8 (arrays grow as entries arrive), DWGMGR skipped, BLOCK_RECORD
// counted, and the default entries added at the end of the section or
// before the first block or entity.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dxf_objects.h"
#include "dxf_reader.h"

namespace dxf {

namespace {

// The position of a name fixes its table number, which is index + 1. That number picks the array
// in tables_, the record type for NewDxfRecord and the Take function in ReadTableEntry, so entries
// cannot be moved here alone. LAYER at index 2, for example, is table 3.
const char* const kTableOrder[kDxfTableCount] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW",
                                                 "DIMSTYLE", "UCS", "APPID", "DWGMGR", "BLOCK_RECORD"};

// Stores the value when the code is one of the two coordinates and tells whether it did. With base
// 12, code 12 sets x and code 22 sets y; other codes leave p untouched.
bool Point2(int32_t code, int32_t base, const char* v, DxfPoint2& p) {
  if (code == base) p.x = DxfParseReal(v);
  else if (code == base + 10) p.y = DxfParseReal(v);
  else return false;
  return true;
}
// Like Point2 with a third coordinate at base + 20, so base 16 answers to codes 16, 26 and 36.
bool Point3(int32_t code, int32_t base, const char* v, DxfPoint3& p) {
  if (code == base) p.x = DxfParseReal(v);
  else if (code == base + 10) p.y = DxfParseReal(v);
  else if (code == base + 20) p.z = DxfParseReal(v);
  else return false;
  return true;
}

// Sets a text that an empty value leaves absent.
bool TextOrAbsent(char*& field, const char* v) { return DxfSetText(field, *v ? v : nullptr); }

// Linear search by exact name. The index found is also the index into seen_, and -1 must be caught
// before it is used as one.
int32_t HeaderNumber(const char* name) {
  for (int32_t i = 0; i < kDxfHeaderVariableCount; ++i)
    if (std::strcmp(kDxfHeaderVariables[i].name, name) == 0) return i;
  return -1;
}

// 1 taken, 0 not a group of the table, -1 out of memory.
int TakeVport(DxfVportRecord* r, int32_t c, const char* v) {
  switch (c) {
    case 2: return DxfSetText(r->name, v) ? 1 : -1;
    case 70: r->flags = DxfParseInt16(v); return 1;
    case 40: r->view_height = DxfParseReal(v); return 1;
    case 41: r->aspect_ratio = DxfParseReal(v); return 1;
    case 42: r->lens_length = DxfParseReal(v); return 1;
    case 43: r->front_clip = DxfParseReal(v); return 1;
    case 44: r->back_clip = DxfParseReal(v); return 1;
    case 50: r->snap_rotation = DxfParseReal(v); return 1;
    case 51: r->view_twist = DxfParseReal(v) * kDegree; return 1;
    case 68: r->status = DxfParseInt16(v); return 1;
    case 69: r->id = DxfParseInt16(v); return 1;
    case 71: r->view_mode = DxfParseInt16(v); return 1;
    case 72: r->circle_zoom = DxfParseInt16(v); return 1;
    case 73: r->fast_zoom = DxfParseInt16(v); return 1;
    case 74: r->ucs_icon = DxfParseInt16(v); return 1;
    case 75: r->snap_on = DxfParseInt16(v); return 1;
    case 76: r->grid_on = DxfParseInt16(v); return 1;
    case 77: r->snap_style = DxfParseInt16(v); return 1;
    case 78: r->snap_isopair = DxfParseInt16(v); return 1;
    // Taken but not stored. Returning 0 instead would send these groups to DropOrFail.
    case 5: case 100: return 1;
    default: break;
  }
  // Each call stores as a side effect and the chain stops at the first match. The bases do not
  // overlap: code 24 fails for bases 10 to 13 and then sets snap_spacing.y through base 14.
  return Point2(c, 10, v, r->lower_left) || Point2(c, 11, v, r->upper_right) || Point2(c, 12, v, r->view_centre) ||
                 Point2(c, 13, v, r->snap_base) || Point2(c, 14, v, r->snap_spacing) ||
                 Point2(c, 15, v, r->grid_spacing) || Point3(c, 16, v, r->view_direction) ||
                 Point3(c, 17, v, r->view_target)
             ? 1
             : 0;
}

int TakeLayer(DxfLayerRecord* r, int32_t c, const char* v) {
  switch (c) {
    case 2: return DxfSetText(r->name, v) ? 1 : -1;
    case 70: r->flags = DxfParseInt16(v); return 1;
    case 62: r->colour = DxfParseInt16(v); return 1;
    // An empty value leaves the line type absent, so users of the record have to expect a null
    // pointer here.
    case 6: return TextOrAbsent(r->line_type, v) ? 1 : -1;
    case 5: case 100: return 1;
    default: return 0;
  }
}

int TakeStyle(DxfStyleRecord* r, int32_t c, const char* v) {
  switch (c) {
    case 2: return DxfSetText(r->name, v) ? 1 : -1;
    // STYLE keeps the value of group 5, while VPORT, LTYPE, LAYER, VIEW, UCS and APPID accept the
    // group and drop it.
    case 5: return DxfSetText(r->handle, v) ? 1 : -1;
    case 70: r->flags = DxfParseInt16(v); return 1;
    case 40: r->fixed_height = DxfParseReal(v); return 1;
    case 41: r->width_factor = DxfParseReal(v); return 1;
    case 50: r->oblique_angle = DxfParseReal(v) * kDegree; return 1;
    case 71: r->generation_flags = DxfParseInt16(v); return 1;
    case 42: r->last_height = DxfParseReal(v); return 1;
    case 3: return TextOrAbsent(r->font_file, v) ? 1 : -1;
    case 4: return TextOrAbsent(r->big_font_file, v) ? 1 : -1;
    case 100: return 1;
    default: return 0;
  }
}

int TakeView(DxfViewRecord* r, int32_t c, const char* v) {
  switch (c) {
    case 2: return DxfSetText(r->name, v) ? 1 : -1;
    case 70: r->flags = DxfParseInt16(v); return 1;
    case 40: r->view_height = DxfParseReal(v); return 1;
    case 41: r->view_width = DxfParseReal(v); return 1;
    case 42: r->lens_length = DxfParseReal(v); return 1;
    case 43: r->front_clip = DxfParseReal(v); return 1;
    case 44: r->back_clip = DxfParseReal(v); return 1;
    case 50: r->twist = DxfParseReal(v) * kDegree; return 1;
    case 71: r->view_mode = DxfParseInt16(v); return 1;
    case 5: case 100: return 1;
    default: break;
  }
  return Point2(c, 10, v, r->centre) || Point3(c, 11, v, r->view_direction) || Point3(c, 12, v, r->target) ? 1 : 0;
}

// Maps runs of consecutive codes to fields through arrays of addresses, so the order inside each
// array is the mapping. Code 42 takes reals40[2], which is dimexo, and code 173 takes ints170[3],
// which is dimsah. A field inserted in the middle would shift those after it.
int TakeDimStyle(DxfDimStyleRecord* r, int32_t c, const char* v) {
  char** texts[] = {&r->dimpost, &r->dimapost, &r->dimblk, &r->dimblk1, &r->dimblk2};
  double* reals40[] = {&r->dimscale, &r->dimasz, &r->dimexo, &r->dimdli, &r->dimexe,
                       &r->dimrnd,   &r->dimdle, &r->dimtp,  &r->dimtm};
  double* reals140[] = {&r->dimtxt, &r->dimcen, &r->dimtsz, &r->dimaltf,
                        &r->dimlfac, &r->dimtvp, &r->dimtfac, &r->dimgap};
  int16_t* ints71[] = {&r->dimtol, &r->dimlim, &r->dimtih, &r->dimtoh, &r->dimse1, &r->dimse2, &r->dimtad, &r->dimzin};
  int16_t* ints170[] = {&r->dimalt,  &r->dimaltd, &r->dimtofl, &r->dimsah, &r->dimtix,
                        &r->dimsoxd, &r->dimclrd, &r->dimclre, &r->dimclrt};
  if (c == 2) return DxfSetText(r->name, v) ? 1 : -1;
  // The comma expression stores the value first and then yields 1 for "taken"; the lines below use
  // the same form.
  if (c == 70) return r->flags = DxfParseInt16(v), 1;
  // Code 5 lies in this run and sets dimblk, so in this table it is no handle. Empty values are
  // passed on as they are, not turned into absent ones as TextOrAbsent does.
  if (c >= 3 && c <= 7) return DxfSetText(*texts[c - 3], v) ? 1 : -1;
  if (c >= 40 && c <= 48) return *reals40[c - 40] = DxfParseReal(v), 1;
  if (c >= 140 && c <= 147) return *reals140[c - 140] = DxfParseReal(v), 1;
  if (c >= 71 && c <= 78) return *ints71[c - 71] = DxfParseInt16(v), 1;
  if (c >= 170 && c <= 178) return *ints170[c - 170] = DxfParseInt16(v), 1;
  // Known groups without a field in the record: accepted so that they do not count as foreign, and
  // their values are dropped.
  if (c == 100 || c == 105 || (c >= 270 && c <= 276) || (c >= 280 && c <= 288) || c == 340) return 1;
  return 0;
}

int TakeUcs(DxfUcsRecord* r, int32_t c, const char* v) {
  switch (c) {
    case 2: return DxfSetText(r->name, v) ? 1 : -1;
    case 70: r->flags = DxfParseInt16(v); return 1;
    case 5: case 100: return 1;
    default: break;
  }
  return Point3(c, 10, v, r->origin) || Point3(c, 11, v, r->x_axis) || Point3(c, 12, v, r->y_axis) ? 1 : 0;
}

int TakeAppId(DxfAppIdRecord* r, int32_t c, const char* v) {
  switch (c) {
    case 2: return DxfSetText(r->name, v) ? 1 : -1;
    case 70: r->flags = DxfParseInt16(v); return 1;
    case 5: case 71: case 100: return 1;
    default: return 0;
  }
}

}  // namespace

// Runs a small state machine over the groups of the section. kStateTables waits for TABLE or
// ENDSEC, kStateTableHead waits for the table's name, and ReadDxfTable then consumes the table
// itself up to its ENDTAB and sets the state back to kStateTables. ENDSEC sets kStateBetween,
// which ends the loop.
void DxfReader::ReadDxfTablesSection() {
  while (!Failed() && state_ != kStateBetween && ReadDxfGroup()) {
    if (state_ == kStateTables) {
      if (code_ == 0 && IsValue("ENDSEC")) {
        // The defaults have to be in the arrays before the context receives them. Setting
        // defaults_added_ afterwards turns a later EnsureTablesApplied into a no-op, so they are
        // not appended twice.
        AddDxfTableDefaults();
        defaults_added_ = true;
        // After an error the tables may be incomplete, so they are handed over only while no flag
        // is set.
        if (!flags_ && context_) context_->ApplyDxfTables(header_, &tables_);
        state_ = kStateBetween;
      } else if (code_ == 0 && IsValue("TABLE")) {
        state_ = kStateTableHead;
      } else {
        SkipOrFail();
      }
    } else if (state_ == kStateTableHead) {
      // A table that ends before naming itself is accepted and adds nothing.
      if (code_ == 0 && IsValue("ENDTAB")) state_ = kStateTables;
      else if (code_ == 2) ReadDxfTable();
      else if (code_ == 0) SkipOrFail();
      else DropOrFail();
    } else {
      // No other state belongs in this loop, so reaching one is reported as a format error.
      flags_ |= kFlagFormat;
    }
  }
}

// Appends a record and keeps the array null-terminated. On success the array owns the record; on
// false it is still the caller's to free. The table number counts from 1.
bool DxfReader::AppendTableEntry(int32_t table, void* record) {
  DxfTableArray& a = tables_.table[table - 1];
  // One slot stays reserved for the terminating null. With capacity 2 the first entry fits, and
  // the second finds 1 + 1 >= 2 and grows the array to 4 before it is stored.
  if (a.count + 1 >= a.capacity) {
    // Capacity goes 0, 2, 4, 8 and so on. Above 2^28 slots growth is refused, which keeps the
    // doubling well inside int32_t.
    const int32_t capacity = a.capacity < 2 ? 2 : (a.capacity > (1 << 28) ? -1 : a.capacity * 2);
    if (capacity < 0) return false;
    // The result goes to a local first: when realloc fails, the old block is still valid and
    // a.entries must keep pointing to it.
    void** grown = static_cast<void**>(std::realloc(a.entries, sizeof(void*) * static_cast<size_t>(capacity)));
    if (!grown) return false;
    for (int32_t i = a.capacity; i < capacity; ++i) grown[i] = nullptr;
    a.entries = grown;
    a.capacity = capacity;
  }
  a.entries[a.count++] = record;
  a.entries[a.count] = nullptr;
  return true;
}

// Expects the table's name in value_. The first rounds read the table's head, up to group 70 or
// the first group 0; the later ones read one entry each until ENDTAB.
void DxfReader::ReadDxfTable() {
  const int32_t table = FindDxfName(value_, kTableOrder, kDxfTableCount);
  // FindDxfName gives 0 for a name outside kTableOrder. Such a table is skipped when Ignoring()
  // holds and is a format error otherwise.
  if (table == 0) {
    if (Ignoring()) {
      SkipDxfGroupsUntil(0, nullptr, 1);
      state_ = kStateTables;
    } else {
      flags_ |= kFlagFormat;
    }
    return;
  }
  const char* name = kTableOrder[table - 1];
  while (!Failed() && ReadDxfGroup()) {
    if (state_ == kStateTableHead) {
      if (code_ == 0) {
        // The head ended without a count. This group 0 already starts an entry or is ENDTAB, so it
        // is pushed back and read again in the new state.
        push_back_ = 1;
        state_ = kStateTableEntries;
        entry_index_ = 0;
      } else if (code_ == 70) {
        const int32_t n = DxfParseInt(value_);
        // A negative count is stored as 0. The number is only recorded: the loop runs to ENDTAB
        // however many entries were announced.
        tables_.table[table - 1].announced = n > 0 ? n : 0;
        state_ = kStateTableEntries;
        entry_index_ = 0;
      } else if (code_ != 5 && code_ != 100 && code_ != 105) {
        DropOrFail();
      }
      continue;
    }
    // Between entries.
    if (code_ != 0) {
      DropOrFail();
      continue;
    }
    if (IsValue("ENDTAB")) {
      state_ = kStateTables;
      return;
    }
    // An entry must repeat the name of its table, so a LAYER entry inside the STYLE table is not
    // read as a style.
    if (!IsValue(name)) {
      SkipOrFail();
      continue;
    }
    state_ = kStateTableEntry;
    DxfRecordHolder entry{table};
    bool counts = false;
    // The result and counts are separate answers. A BLOCK_RECORD entry counts but has no record,
    // and a BYLAYER line type is read without error but does not count.
    const bool ok = ReadTableEntry(table, &entry.record, &counts);
    if (ok && counts && entry.record && !flags_) {
      // The array owns the record from here on, so the holder has to let go of it; otherwise two
      // owners would point to the same record.
      if (AppendTableEntry(table, entry.record)) entry.record = nullptr;
      else flags_ |= kFlagMemory;
    }
    if (counts && !flags_) ++entry_index_;
    // The group 0 that ended the entry starts the next round.
    if (!flags_) push_back_ = 1;
    state_ = kStateTableEntries;
  }
}

// Reads the groups of one entry up to the next group 0, which it leaves current for the caller to
// push back. The record is stored in *record as soon as it exists, so the caller holds it on the
// error paths too.
bool DxfReader::ReadTableEntry(int32_t table, void** record, bool* counts) {
  *counts = false;
  if (table == 9) {  // DWGMGR
    // False without a flag: the caller stores nothing, counts nothing and goes on with the next
    // entry.
    SkipDxfGroupsUntil(0, nullptr, 0);
    return false;
  }
  // Only the name matters here, because the model space and paper space blocks are left out of the
  // count, in upper or lower case.
  if (table == 10) {  // BLOCK_RECORD: counted, no record
    std::string block;
    while (ReadDxfGroup() && code_ != 0) {
      if (code_ == 2) block = value_;
      else if (code_ != 5 && code_ != 100) DropOrFail();
      if (flags_) return false;
    }
    *counts = strcasecmp(block.c_str(), "*MODEL_SPACE") != 0 && strcasecmp(block.c_str(), "*PAPER_SPACE") != 0;
    return !flags_;
  }
  void* r = NewDxfRecord(table);
  if (!r) {
    flags_ |= kFlagMemory;
    return false;
  }
  *record = r;
  // Applied to the dash lengths of group 49 below: with an ltscale of 2, a dash of 0.5 is stored
  // as 1.0. Without a header record the lengths stay as read.
  const double scale = header_ ? header_->ltscale : 1.0;
  while (ReadDxfGroup() && code_ != 0) {
    int taken = 0;
    switch (table) {
      case 1: taken = TakeVport(static_cast<DxfVportRecord*>(r), code_, value_); break;
      case 2: {
        auto* lt = static_cast<DxfLtypeRecord*>(r);
        switch (code_) {
          case 2: taken = DxfSetText(lt->name, value_) ? 1 : -1; break;
          case 70: lt->flags = DxfParseInt16(value_); taken = 1; break;
          case 3: taken = TextOrAbsent(lt->description, value_) ? 1 : -1; break;
          case 72: lt->alignment = DxfParseInt16(value_); taken = 1; break;
          case 40: lt->pattern_length = DxfParseReal(value_); taken = 1; break;
          case 73: {
            const int32_t n = DxfParseInt(value_);
            // The dash count has to come before the dashes and must fit the int16_t field. A
            // second count after the array exists would leave the old array without an owner, so
            // it is refused.
            if (lt->dashes || n < 0 || n > INT16_MAX || !CanFill(n, 1)) {
              // Setting taken to 1 keeps this a pure format error; with 0 the group would also go
              // through DropOrFail.
              flags_ |= kFlagFormat;
              taken = 1;
              break;
            }
            lt->dash_count = static_cast<int16_t>(n);
            if (n > 0) {
              lt->dashes = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
              if (!lt->dashes) {
                taken = -1;
                break;
              }
            }
            taken = 1;
            break;
          }
          case 49:
            // Guards the array against more dashes than announced, and against a dash that comes
            // before any count.
            if (!lt->dashes || lt->dashes_read >= lt->dash_count) flags_ |= kFlagFormat;
            else lt->dashes[lt->dashes_read++] = DxfParseReal(value_) * scale;
            taken = 1;
            break;
          case 4: case 5: case 44: case 45: case 46: case 50: case 74: case 100: taken = 1; break;
          default: break;
        }
        break;
      }
      case 3: taken = TakeLayer(static_cast<DxfLayerRecord*>(r), code_, value_); break;
      case 4: taken = TakeStyle(static_cast<DxfStyleRecord*>(r), code_, value_); break;
      case 5: taken = TakeView(static_cast<DxfViewRecord*>(r), code_, value_); break;
      case 6: taken = TakeDimStyle(static_cast<DxfDimStyleRecord*>(r), code_, value_); break;
      case 7: taken = TakeUcs(static_cast<DxfUcsRecord*>(r), code_, value_); break;
      case 8: taken = TakeAppId(static_cast<DxfAppIdRecord*>(r), code_, value_); break;
      default: break;
    }
    // Translates the answer of the Take functions: negative is lack of memory, and 0 is a group
    // the table does not know, which DropOrFail judges.
    if (taken < 0) flags_ |= kFlagMemory;
    else if (taken == 0) DropOrFail();
    if (flags_) return false;
  }
  if (flags_) return false;
  if (table == 2) {
    auto* lt = static_cast<DxfLtypeRecord*>(r);
    // Fewer dashes than announced is an error as well: a count of 4 followed by three groups 49
    // leaves dashes_read at 3.
    if (lt->dashes_read < lt->dash_count) {
      flags_ |= kFlagFormat;
      return false;
    }
    // These two names are read to the end but reported with counts still false, so the caller
    // neither appends them nor raises entry_index_.
    if (lt->name && (strcasecmp(lt->name, "BYBLOCK") == 0 || strcasecmp(lt->name, "BYLAYER") == 0)) return true;
  }
  *counts = true;
  return true;
}

// Appends one fresh record to each of the tables 1 to 4, whether or not the file had entries for
// them, so the default comes after the entries read.
void DxfReader::AddDxfTableDefaults() {
  for (int32_t table = 1; table <= 4; ++table) {
    void* r = NewDxfRecord(table);
    if (!r) {
      flags_ |= kFlagMemory;
      return;
    }
    if (table == 1 && header_ && seen_) {
      auto* vp = static_cast<DxfVportRecord*>(r);
      // True only for a variable that is in the header table and was marked in seen_. The others
      // keep the value NewDxfRecord gave the viewport, not the one in the header record.
      auto was = [&](const char* name) {
        const int32_t n = HeaderNumber(name);
        return n >= 0 && seen_[n];
      };
      const DxfHeaderRecord& h = *header_;
      if (was("$FASTZOOM")) vp->fast_zoom = h.fastzoom;
      if (was("$GRIDMODE")) vp->grid_on = h.gridmode;
      if (was("$GRIDUNIT")) vp->grid_spacing = h.gridunit;
      if (was("$SNAPANG")) vp->snap_rotation = h.snapang;
      if (was("$SNAPBASE")) vp->snap_base = h.snapbase;
      if (was("$SNAPISOPAIR")) vp->snap_isopair = h.snapisopair;
      if (was("$SNAPMODE")) vp->snap_on = h.snapmode;
      if (was("$SNAPSTYLE")) vp->snap_style = h.snapstyle;
      if (was("$SNAPUNIT")) vp->snap_spacing = h.snapunit;
      if (was("$VIEWCTR")) vp->view_centre = h.viewctr;
      if (was("$VIEWDIR")) vp->view_direction = h.viewdir;
      if (was("$VIEWSIZE")) vp->view_height = h.viewsize;
    }
    if (!AppendTableEntry(table, r)) {
      // The append failed, so the record still belongs to this method.
      FreeDxfRecord(table, r);
      flags_ |= kFlagMemory;
      return;
    }
  }
}

// Does the work of ENDSEC when no TABLES section has done it yet. The flag is set even if adding
// the defaults failed, so a second call does not append them again.
void DxfReader::EnsureTablesApplied() {
  if (defaults_added_) return;
  AddDxfTableDefaults();
  defaults_added_ = true;
  if (!flags_ && context_) context_->ApplyDxfTables(header_, &tables_);
}

}  // namespace dxf
