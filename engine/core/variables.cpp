// System and drawing variables.
//
// A variable is an entry of a variable table whose name is the variable's
// name and whose datum is its value as an engine text.  A variable without
// an entry takes its default from the defaults sections on first read by
// name, which also stores it.  Value texts are always replaced by a new
// block that is set before the old one is freed, so that a refused change
// never leaves the table with a freed text.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/heap_internal.h"
#include "core/numtext_internal.h"
#include "core/table_internal.h"
#include "core/text_internal.h"
#include "core/variables_internal.h"
#include "core/vertex.h"
#include "modlx/numeric.h"
#include "modlx/units.h"
#include "modlx/vertex.h"
#include "win/resource.h"

namespace {

int32_t g_global_notify = 1;

// Property types of the defaults sections.
constexpr uint32_t kVector = 0x1000;
enum : uint32_t {
  kEmpty = 0, kI2 = 2, kI4 = 3, kR4 = 4, kR8 = 5, kText = 8, kBool = 11,
  kUI2 = 18, kUI4 = 19, kLpwstr = 31, kClsid = 72,
};

// Value texts are read through a buffer of this many characters.
constexpr size_t kValueChars = 127;

struct Section {
  const uint8_t* base = nullptr;
  uint32_t size = 0;
};
bool g_sections_located = false;
Section g_sections[2];  // the drawing section first, then the system section

uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Locate() {
  if (g_sections_located) return;
  g_sections_located = true;
  const char* names[2] = {"_DrawingDefaults_", "_SystemDefaults_"};
  for (int i = 0; i < 2; ++i) {
    HMODULE module = qv::engine::EngineModule();
    HRSRC r = FindResource(module, names[i], RT_RCDATA);
    if (!r) continue;
    g_sections[i].base = static_cast<const uint8_t*>(LockResource(LoadResource(module, r)));
    g_sections[i].size = SizeofResource(module, r);
    if (g_sections[i].base && g_sections[i].size >= 8 && U32(g_sections[i].base) < g_sections[i].size)
      g_sections[i].size = U32(g_sections[i].base);
  }
}

// The value of a property of the section (its type field), null when absent.
const uint8_t* PropertyValue(const Section& s, uint32_t id) {
  if (!s.base || s.size < 8) return nullptr;
  uint32_t n = U32(s.base + 4);
  if (n > (s.size - 8) / 8) return nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* pair = s.base + 8 + 8 * i;
    if (U32(pair) != id) continue;
    uint32_t offset = U32(pair + 4);
    if (offset > s.size - 4) return nullptr;
    return s.base + offset;
  }
  return nullptr;
}

// The value of the named variable in the section, null when not named there.
const uint8_t* FindNamed(const Section& s, const char* name, size_t length) {
  const uint8_t* dict = PropertyValue(s, 0);
  if (!dict) return nullptr;
  const uint8_t* end = s.base + s.size;
  uint32_t count = U32(dict);
  const uint8_t* p = dict + 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (end - p < 8) return nullptr;
    uint32_t id = U32(p), len = U32(p + 4);
    p += 8;
    if (len > static_cast<uint32_t>(end - p)) return nullptr;
    if (len == length + 1 && qv::engine::CompareNoCase(reinterpret_cast<const char*>(p), name, length) == 0)
      return id ? PropertyValue(s, id) : nullptr;
    p += len;
  }
  return nullptr;
}

int32_t ScalarSize(uint32_t type) {
  switch (type) {
    case kEmpty: return 0;
    case 2: case 18: return 2;
    case 3: case 4: case 11: case 19: return 4;
    case 5: case 6: case 7: case 20: case 64: return 8;
    case kClsid: return 16;
    default: return -1;
  }
}
bool Counted(uint32_t type) { return type == kText || type == 30 || type == kLpwstr || (type >= 65 && type <= 75); }

// A default as TableGetProperty answers it.
struct Default {
  const uint8_t* data = nullptr;
  int32_t size = 0, type = 0, count = 0;
};

const void* GetProperty(const char* name, int32_t* size_out, int32_t* type_out, int32_t* count_out) {
  if (!name) return nullptr;
  Locate();
  size_t length = std::strlen(name);
  for (const Section& s : g_sections) {
    const uint8_t* value = FindNamed(s, name, length);
    if (!value) continue;
    const uint8_t* end = s.base + s.size;
    uint32_t type = U32(value);
    const uint8_t* data = value + 4;
    uint32_t element = type & ~kVector;
    uint32_t count = 1;
    if (type & kVector) {
      if (end - data < 4) return nullptr;
      count = U32(data);
      data += 4;
    }
    int64_t size = 0;
    int32_t scalar = ScalarSize(element);
    if (scalar >= 0) {
      size = static_cast<int64_t>(count) * scalar;
      if (size > end - data) return nullptr;
    } else if (Counted(element)) {
      const uint8_t* p = data;
      for (uint32_t i = 0; i < count; ++i) {
        if (end - p < 4) return nullptr;
        int64_t len = U32(p);
        int64_t bytes = element == kLpwstr ? 2 * len : len;
        if (bytes > end - p - 4) return nullptr;
        size += 4 + bytes;
        p += 4 + ((bytes + 3) & ~int64_t{3});
      }
      if (!(type & kVector) && (element == kText || element == 30 || element == 66 || element == 67)) {
        size = U32(data);
        data += 4;
      }
    } else {
      return nullptr;
    }
    if (size_out) *size_out = static_cast<int32_t>(size);
    if (type_out) *type_out = static_cast<int32_t>(type);
    if (count_out) *count_out = static_cast<int32_t>(count);
    return data;
  }
  return nullptr;
}

bool LookupDefault(const char* name, Default& d) {
  d.data = static_cast<const uint8_t*>(GetProperty(name, &d.size, &d.type, &d.count));
  return d.data != nullptr;
}

double F64(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
float F32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
int16_t I16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
uint16_t U16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Scalar defaults as numbers, by their type; false for texts, vectors and
// empty values.
bool DefaultNumber(const Default& d, double* v) {
  switch (static_cast<uint32_t>(d.type)) {
    case kI2: *v = I16(d.data); return true;
    case kUI2: *v = U16(d.data); return true;
    case kI4: case kBool: *v = static_cast<int32_t>(U32(d.data)); return true;
    case kUI4: *v = U32(d.data); return true;
    case kR4: *v = F32(d.data); return true;
    case kR8: *v = F64(d.data); return true;
    default: return false;
  }
}

int32_t SaturateInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

bool DefaultInt(const Default& d, int32_t* v) {
  switch (static_cast<uint32_t>(d.type)) {
    case kI2: *v = I16(d.data); return true;  // sign-extended
    case kUI2: *v = U16(d.data); return true;  // zero-extended
    case kI4: case kBool: case kUI4: *v = static_cast<int32_t>(U32(d.data)); return true;
    case kR4: *v = SaturateInt32(F32(d.data)); return true;
    case kR8: *v = SaturateInt32(F64(d.data)); return true;
    default: return false;
  }
}

void DefaultPoint(const Default& d, double* x, double* y, double* z) {
  *x = *y = *z = 0;
  if (static_cast<uint32_t>(d.type) != (kVector | kR8) || d.count < 1 || d.count > 3) return;
  *x = F64(d.data);
  if (d.count > 1) *y = F64(d.data + 8);
  if (d.count > 2) *z = F64(d.data + 16);
}

// The default written as a value text; false for a type that has none.
bool DefaultText(const Default& d, std::string& text) {
  char b[32];
  auto type = static_cast<uint32_t>(d.type);
  switch (type) {
    case kEmpty: text.clear(); return true;
    case kI2: std::snprintf(b, sizeof b, "%d", I16(d.data)); text = b; return true;
    case kUI2: std::snprintf(b, sizeof b, "%u", U16(d.data)); text = b; return true;
    case kI4: case kBool:
      std::snprintf(b, sizeof b, "%" PRId32, static_cast<int32_t>(U32(d.data)));
      text = b;
      return true;
    case kUI4: std::snprintf(b, sizeof b, "%" PRIu32, U32(d.data)); text = b; return true;
    case kR4: text = qv::engine::numtext::Format('.', F32(d.data), 10, nullptr, false, true); return true;
    case kR8: text = qv::engine::numtext::Format('.', F64(d.data), 10, nullptr, false, true); return true;
    case kText: case 30: {
      const char* chars = reinterpret_cast<const char*>(d.data);
      text.assign(chars, strnlen(chars, static_cast<size_t>(d.size)));
      return true;
    }
    case kVector | kI2: case kVector | kUI2: case kVector | kR8: {
      text.clear();
      for (int32_t i = 0; i < d.count; ++i) {
        if (i) text += ',';
        if (type == (kVector | kI2)) std::snprintf(b, sizeof b, "%d", I16(d.data + 2 * i));
        else if (type == (kVector | kUI2)) std::snprintf(b, sizeof b, "%u", U16(d.data + 2 * i));
        if (type == (kVector | kR8)) text += qv::engine::numtext::Format('.', F64(d.data + 8 * i), 10, nullptr, false, true);
        else text += b;
      }
      return true;
    }
    default: return false;
  }
}

std::string NameOf(uint16_t id) { return qv::engine::LoadEngineString(id, 127); }

// The value text of an entry (at most 127 characters); false when the entry
// is absent or has no text.
bool EntryText(TableRecord* t, uint16_t id, std::string& text) {
  if (!t || !id) return false;
  const char* datum = reinterpret_cast<const char*>(TableEntryGetData(t, id));
  if (!datum) return false;
  text.assign(datum, strnlen(datum, kValueChars));
  return true;
}

// Variables are asked for by the same few names (mostly the callers' string
// constants) over and over: the last answers are kept by the name's
// address, each with a copy of the name and the table's state of names.
// While the table has made, removed and renamed nothing, the same name gives
// the same entry.
struct NameSlot {
  const char* name = nullptr;
  const TableRecord* table = nullptr;
  uint64_t serial = 0;
  uint32_t names = 0;
  uint16_t id = 0;
  char text[48] = {};
};
NameSlot g_name_slots[64];

uint16_t FindEntry(TableRecord* t, const char* name) {
  if (!t || !name) return 0;
  NameSlot& s = g_name_slots[(reinterpret_cast<uintptr_t>(name) >> 3) & 63];
  if (s.name == name && s.table == t && s.serial == t->serial && s.names == t->names &&
      std::strcmp(s.text, name) == 0)
    return s.id;
  uintptr_t iterator = 0;
  const uint16_t id = TableEntryGetIDFirst(t, &iterator, name);
  const size_t n = std::strlen(name);
  if (n < sizeof s.text) {
    s.name = name;
    s.table = t;
    s.serial = t->serial;
    s.names = t->names;
    s.id = id;
    std::memcpy(s.text, name, n + 1);
  }
  return id;
}

bool TextByName(TableRecord* t, const char* name, std::string& text) {
  return EntryText(t, FindEntry(t, name), text);
}

// The value text of the named entry where it can be read in place (it ends
// within the value buffer's length); else, or when missing, null and the
// copy in `text` (EntryText's cut) with `found` telling whether there is one.
const char* ValueByName(TableRecord* t, const char* name, std::string& text, bool* found) {
  const uint16_t id = FindEntry(t, name);
  const char* datum = id ? reinterpret_cast<const char*>(TableEntryGetData(t, id)) : nullptr;
  *found = datum != nullptr;
  if (!datum) return nullptr;
  if (strnlen(datum, kValueChars + 1) <= kValueChars) return datum;
  text.assign(datum, kValueChars);
  return text.c_str();
}

// Sets a new copy of the text as the entry's datum, then frees the old one;
// when the change is refused the copy goes instead.
bool SetText(TableRecord* t, uint16_t id, const std::string& text, uint16_t variable_id) {
  char* copy = qv::engine::StrDupBlock(text.c_str());
  if (!copy) return false;
  auto* old = reinterpret_cast<char*>(TableEntryGetData(t, id));
  if (!qv::engine::table::EntrySetData(t, id, reinterpret_cast<intptr_t>(copy), variable_id)) {
    MODLXDisposeEx(copy);
    return false;
  }
  if (old && old != copy) MODLXDisposeEx(old);
  return true;
}

// Stores the text under the name, adding the entry (datum 0) when missing.
bool StoreText(TableRecord* t, const char* name, const std::string& text, uint16_t variable_id) {
  if (!t || !name) return false;
  uint16_t id = FindEntry(t, name);
  if (!id) id = TableEntryNew(t, name, 0);
  if (!id) return false;
  return SetText(t, id, text, variable_id);
}

// By id in a variable table whose entry is missing (a table not filled in
// id order), the entry is added by name.
bool SetTextOrAdd(TableRecord* t, uint16_t id, const std::string& name, const std::string& text) {
  if (TableEntryGetData(t, id)) return SetText(t, id, text, id);
  return !name.empty() && StoreText(t, name.c_str(), text, id);
}

int32_t ParseInt(const char* text) {
  const char* p = text;
  while (qv::engine::IsSpaceByte(*p)) ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int64_t v = 0;
  while (qv::engine::IsDigitByte(*p)) {
    v = v * 10 + (*p++ - '0');
    if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

double ParseDouble(const char* text) { return StringToDouble('.', text, nullptr); }

bool IsVariableTable(const TableRecord* t) { return t && t->variable; }

// The current text of a variable by name, made from its default when
// missing (as the text getter does); empty when there is none.
std::string CurrentText(TableRecord* t, const char* name) {
  TableGetStringVarEx(t, name, nullptr, 0);
  const char* datum = reinterpret_cast<const char*>(TableEntryGetData(t, FindEntry(t, name)));
  return datum ? std::string(datum) : std::string();
}

bool SetStringCommon(TableRecord* t, const char* name, const char* text, uint16_t variable_id) {
  if (!t || !name) return false;
  const char* wanted = text ? text : "";
  // A variable that has its text: one look-up, no copies.
  if (const uint16_t id = FindEntry(t, name))
    if (const char* datum = reinterpret_cast<const char*>(TableEntryGetData(t, id))) {
      if (*datum && std::strcmp(datum, wanted) == 0) return true;
      return SetText(t, id, wanted, variable_id);
    }
  std::string value = wanted;
  std::string current = CurrentText(t, name);
  if (!current.empty() && current == value) return true;
  return StoreText(t, name, value, variable_id);
}

}  // namespace

namespace qv::engine::variables {

void ResetDefaults() {
  g_sections_located = false;
  g_sections[0] = Section();
  g_sections[1] = Section();
}

void ResetGlobalNotify() { g_global_notify = 1; }

void InstallGlobalNotifyHook() {
  table::SetGlobalNotifyHook([] { return g_global_notify; });
}

int32_t GlobalNotify() { return g_global_notify; }

std::string IntText(int32_t value) {
  char b[16];
  std::snprintf(b, sizeof b, "%" PRId32, value);
  return b;
}

std::string DoubleText(double value) { return numtext::Format('.', value, 14, nullptr, false, true); }

std::string PointText(double x, double y, double z) {
  return DoubleText(x) + ',' + DoubleText(y) + ',' + DoubleText(z);
}

// Whether the text spells a value that is not a finite number ("inf",
// "-Infinity", "nan"), which the number reader does not take.
bool SpellsNonFinite(const char* p) {
  while (IsSpaceByte(*p)) ++p;
  if (*p == '+' || *p == '-') ++p;
  auto starts = [p](const char* word) {
    for (size_t i = 0; word[i]; ++i)
      if (FoldAscii(p[i]) != word[i]) return false;
    return true;
  };
  return starts("inf") || starts("nan");
}

// Reads one coordinate of a point text and answers where the reading
// stopped; null when it is not a finite number (too large, or spelt "inf"
// or "nan").
const char* ParseCoordinate(const char* text, double* value) {
  char* stop = nullptr;
  *value = StringToDouble('.', text, &stop);
  if (stop == text && SpellsNonFinite(text)) return nullptr;
  return std::isfinite(*value) ? stop : nullptr;
}

bool ParsePoint(const char* text, double* x, double* y, double* z) {
  const char* end = ParseCoordinate(text, x);
  const char* comma = end ? std::strchr(end, ',') : nullptr;
  if (!comma) return false;
  end = ParseCoordinate(comma + 1, y);
  if (!end) return false;
  comma = std::strchr(end, ',');
  *z = 0.0;
  return !comma || ParseCoordinate(comma + 1, z) != nullptr;
}

void FillTable(TableRecord* table, uint16_t first, uint16_t last) {
  if (!table) return;
  int32_t notify = TableGetIsNotifyChanges(table);
  TableSetIsNotifyChanges(table, 0);
  for (uint32_t id = first; id <= last; ++id) TableGetStringVar(table, static_cast<uint16_t>(id), nullptr, 0);
  TableSetIsNotifyChanges(table, notify ? 1 : 0);
}

}  // namespace qv::engine::variables

namespace vars = qv::engine::variables;

MODLX_API const void* MODLX_CALL MODLXGetPropertySection(const char* name) {
  if (!name) return nullptr;
  HMODULE module = qv::engine::EngineModule();
  HRSRC r = FindResource(module, name, RT_RCDATA);
  return r ? LockResource(LoadResource(module, r)) : nullptr;
}

MODLX_API const void* MODLX_CALL TableGetProperty(const char* name, int32_t* size, int32_t* type,
                                                  int32_t* count) {
  return GetProperty(name, size, type, count);
}

MODLX_API int32_t MODLX_CALL TableGetNumericVarEx(TableRecord* table, const char* name, double* value) {
  if (!name) return 0;
  std::string text;
  bool found = false;
  if (const char* at = ValueByName(table, name, text, &found); found) {
    if (value) *value = ParseDouble(at);
    return 1;
  }
  Default d;
  double v = 0;
  if (!LookupDefault(name, d) || !DefaultNumber(d, &v)) return 0;
  if (table) StoreText(table, name, vars::DoubleText(v), 0);
  if (value) *value = v;
  return 1;
}

MODLX_API int32_t MODLX_CALL TableGetNumericVar(TableRecord* table, uint16_t id, double* value) {
  if (!table) return 0;
  if (!IsVariableTable(table)) {
    std::string name = NameOf(id);
    return name.empty() ? 0 : TableGetNumericVarEx(table, name.c_str(), value);
  }
  std::string text;
  if (!EntryText(table, id, text)) return 0;
  if (value) *value = ParseDouble(text.c_str());
  return 1;
}

MODLX_API int32_t MODLX_CALL TableGetIntVarEx(TableRecord* table, const char* name, int32_t* value) {
  if (!name) return 0;
  std::string text;
  bool found = false;
  if (const char* at = ValueByName(table, name, text, &found); found) {
    if (value) *value = ParseInt(at);
    return 1;
  }
  Default d;
  int32_t v = 0;
  if (!LookupDefault(name, d) || !DefaultInt(d, &v)) return 0;
  if (table) StoreText(table, name, vars::IntText(v), 0);
  if (value) *value = v;
  return 1;
}

MODLX_API int32_t MODLX_CALL TableGetIntVar(TableRecord* table, uint16_t id, int32_t* value) {
  if (!table) return 0;
  if (!IsVariableTable(table)) {
    std::string name = NameOf(id);
    return name.empty() ? 0 : TableGetIntVarEx(table, name.c_str(), value);
  }
  std::string text;
  if (!EntryText(table, id, text)) return 0;
  if (value) *value = ParseInt(text.c_str());
  return 1;
}

MODLX_API int32_t MODLX_CALL TableGetVertexVar(TableRecord* table, uint16_t id, VertexRecord* vertex) {
  std::string text;
  double x, y, z;
  if (!table || !EntryText(table, id, text) || !vars::ParsePoint(text.c_str(), &x, &y, &z)) return 0;
  if (vertex) VertexSet(vertex, x, y, z);
  return 1;
}

MODLX_API int32_t MODLX_CALL TableGetVertexVarEx(TableRecord* table, const char* name, VertexRecord* vertex) {
  if (!name) return 0;
  std::string text;
  double x = 0, y = 0, z = 0;
  if (TextByName(table, name, text)) {
    if (!vars::ParsePoint(text.c_str(), &x, &y, &z)) return 0;
  } else {
    Default d;
    if (!LookupDefault(name, d)) return 0;
    DefaultPoint(d, &x, &y, &z);
    if (table) StoreText(table, name, vars::PointText(x, y, z), 0);
  }
  if (vertex) VertexSet(vertex, x, y, z);
  return 1;
}

MODLX_API int32_t MODLX_CALL TableGetStringVarEx(TableRecord* table, const char* name, char* buffer,
                                                 int32_t size) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!name) return 0;
  if (const char* datum = reinterpret_cast<const char*>(TableEntryGetData(table, FindEntry(table, name)));
      table && datum) {
    size_t length = std::strlen(datum);
    if (!buffer) return static_cast<int32_t>(length);
    return static_cast<int32_t>(qv::engine::CopyTruncated(buffer, size, datum, length));
  }
  Default d;
  std::string text;
  if (!LookupDefault(name, d)) {
    if (table) StoreText(table, name, std::string(), 0);
    return 0;
  }
  if (!DefaultText(d, text)) return 0;
  if (table) StoreText(table, name, text, 0);
  qv::engine::CopyTruncated(buffer, size, text.data(), text.size());
  return static_cast<int32_t>(text.size());
}

MODLX_API int32_t MODLX_CALL TableGetStringVar(TableRecord* table, uint16_t id, char* buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!table) return 0;
  std::string name = NameOf(id);
  if (name.empty()) {
    MODLXSetResult(MODLX_RESULT_NOT_FOUND);
    return 0;
  }
  return TableGetStringVarEx(table, name.c_str(), buffer, size);
}

MODLX_API int32_t MODLX_CALL TableSetNumericVarEx(TableRecord* table, const char* name, double value) {
  if (!table || !name) return 0;
  double current = 0;
  if (TableGetNumericVarEx(table, name, &current) && DoubleVsDouble(&current, &value) == 0) return 1;
  return StoreText(table, name, vars::DoubleText(value), 0) ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL TableSetNumericVar(TableRecord* table, uint16_t id, double value) {
  if (!table) return 0;
  std::string name = NameOf(id);
  if (!IsVariableTable(table)) return name.empty() ? 0 : TableSetNumericVarEx(table, name.c_str(), value);
  double current = 0;
  if (TableGetNumericVar(table, id, &current) && DoubleVsDouble(&current, &value) == 0) return 1;
  std::string text = vars::DoubleText(value);
  return SetTextOrAdd(table, id, name, text) ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL TableSetIntVarEx(TableRecord* table, const char* name, int32_t value) {
  if (!table || !name) return 0;
  int32_t current = 0;
  if (TableGetIntVarEx(table, name, &current) && current == value) return 1;
  return StoreText(table, name, vars::IntText(value), 0) ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL TableSetIntVar(TableRecord* table, uint16_t id, int32_t value) {
  if (!table) return 0;
  std::string name = NameOf(id);
  if (!IsVariableTable(table)) return name.empty() ? 0 : TableSetIntVarEx(table, name.c_str(), value);
  int32_t current = 0;
  if (TableGetIntVar(table, id, &current) && current == value) return 1;
  std::string text = vars::IntText(value);
  return SetTextOrAdd(table, id, name, text) ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL TableSetVertexVar(TableRecord* table, uint16_t id, const VertexRecord* vertex) {
  if (!table || !vertex) return 0;
  VertexRecord current{};
  if (TableGetVertexVar(table, id, &current) && VertexEqual(&current, vertex)) return 1;
  return SetText(table, id, vars::PointText(vertex->x, vertex->y, vertex->z), id) ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL TableSetVertexVarEx(TableRecord* table, const char* name,
                                                 const VertexRecord* vertex) {
  if (!table || !name || !vertex) return 0;
  VertexRecord current{};
  if (TableGetVertexVarEx(table, name, &current) && VertexEqual(&current, vertex)) return 1;
  return StoreText(table, name, vars::PointText(vertex->x, vertex->y, vertex->z), 0) ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL TableSetStringVarEx(TableRecord* table, const char* name, const char* text) {
  return SetStringCommon(table, name, text, 0) ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL TableSetStringVar(TableRecord* table, uint16_t id, const char* text) {
  if (!table) return 0;
  std::string name = NameOf(id);
  if (name.empty()) return 0;
  return SetStringCommon(table, name.c_str(), text, id) ? 1 : 0;
}

MODLX_API int32_t MODLX_CALL MODLXSetGlobalNotify(int32_t value) {
  g_global_notify = value;
  return value;
}
