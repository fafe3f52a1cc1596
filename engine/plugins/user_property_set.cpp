// User property sets: the set blocks of data graphics, their reading with
// renumbering and writing, the values' conversions, the operations that
// add, delete, read and write user properties, and the application's map
// from user property names to ids.
#include "plugins/user_property_set.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "core/app.h"
#include "core/graphic.h"
#include "modlx/graphic.h"
#include "modlx/heap.h"
#include "modlx/table.h"
#include "ole/bstr.h"
#include "ole/safearray.h"
#include "ole/variant.h"

namespace qv::engine::properties {
namespace {

using ole::kPropertyVector;
using ole::PropertySectionValue;

// Keeps a graphic's named property values in a binary block on a child data graphic: a 40-byte
// head, then a serialised property section. The exported calls find the child by the head's first
// 24 bytes, parse the block into a PropertySet, and work on that copy. Edits write the whole set
// back as a new block, so nothing is cached between calls. Ids come from the application's
// name-to-id map, and a block stamped with another application's GUID is renumbered when it is
// looked up. Stored id 0 is the section's dictionary, not a property.
constexpr uint8_t kMagic[8] = {0xEF, 0xFF, 0xFF, 0xFF, 'P', 'S', 'E', 'C'};
constexpr const char* kCustomName = "CustomProperties";

// Fills 24 bytes: the magic, then the class id. The same function builds both the search key and
// the start of a written block, so the two cannot drift apart.
void Key(const GUID& class_id, uint8_t* key) {
  std::memcpy(key, kMagic, 8);
  std::memcpy(key + 8, &class_id, 16);
}

bool IsNullGuid(const GUID& g) {
  static const GUID zero{};
  return std::memcmp(&g, &zero, sizeof g) == 0;
}

// Prefers the graphic's own application and falls back to the current one. The result can still be
// null, so callers that need an application check it.
AppRecord* AppFor(GraphicRecord* g) {
  AppRecord* app = g ? GraphicGetApp(g) : nullptr;
  return app ? app : CurrentApp();
}

// Bytes of one fixed element of a type, 0 for none, -1 otherwise.
int Fixed(VARTYPE t) {
  // The size is probed with a zeroed buffer, which works for types whose length does not depend on
  // their content. Strings and counted blocks are turned away first because their length is in the
  // data.
  size_t size = 0;
  uint8_t zero[16] = {};
  if (t == 8 || t == 30 || t == 31 || (t >= 65 && t <= 75 && t != 72)) return -1;
  if (!ole::PropertyElementSize(t, zero, sizeof zero, &size)) return -1;
  return static_cast<int>(size);
}

// Emits the low byte first whatever the host order: 0x00000102 becomes 02 01 00 00.
void Append32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The count is in units, not bytes: two-byte characters pass unit 2, so a count of 4 is followed
// by 8 bytes.
void AppendCounted(std::vector<uint8_t>* out, const void* bytes, uint32_t count, size_t unit) {
  Append32(out, count);
  const auto* p = static_cast<const uint8_t*>(bytes);
  out->insert(out->end(), p, p + static_cast<size_t>(count) * unit);
}
// The terminating NUL is part of the count. "abc" gives 04 00 00 00, then 'a' 'b' 'c' 00, 8 bytes
// in all.
void AppendAnsi(std::vector<uint8_t>* out, const std::string& text) {
  AppendCounted(out, text.c_str(), static_cast<uint32_t>(text.size() + 1), 1);
}

// One element of type t whose VARIANT storage is at p (the union's bytes).
bool AppendElement(VARTYPE t, const VARIANT& v, std::vector<uint8_t>* out) {
  // Type 72 has to be refused before the fixed branch, since Fixed lets it through to the size
  // probe instead of giving -1.
  int fixed = Fixed(t);
  if (t == 72) return false;
  if (fixed >= 0) {
    // Fixed values share the union's storage, so copying from llVal yields the right bytes for a
    // narrower member on a little-endian host.
    const auto* p = reinterpret_cast<const uint8_t*>(&v.llVal);
    out->insert(out->end(), p, p + fixed);
    return true;
  }
  switch (t) {
    case VT_BSTR: AppendAnsi(out, ole::AnsiFromBstr(v.bstrVal)); return true;
    case 30: {
      const char* text = static_cast<const char*>(v.byref);
      if (!text) return false;
      AppendAnsi(out, text);
      return true;
    }
    case 31: {
      const auto* text = static_cast<const char16_t*>(v.byref);
      if (!text) return false;
      size_t n = 0;
      while (text[n]) ++n;
      // Keeps the character count, NUL included, within a positive 32-bit value before it is
      // narrowed.
      if (n + 1 > 0x7FFFFFFF) return false;
      AppendCounted(out, text, static_cast<uint32_t>(n + 1), 2);
      return true;
    }
    default: {
      // The counted blocks: a uint32 byte count, then the bytes.
      const auto* block = static_cast<const uint8_t*>(v.byref);
      // Reached for types that are neither fixed nor strings; the bounds 65 to 75 reject the rest
      // before the pointer is read as a counted block.
      if (!block || t < 65 || t > 75) return false;
      uint32_t count = 0;
      std::memcpy(&count, block, 4);
      AppendCounted(out, block + 4, count, 1);
      return true;
    }
  }
}

// The element of a SAFEARRAY at its data pointer as a VARIANT of type t.
bool ElementVariant(VARTYPE t, const uint8_t* p, UINT elem, VARIANT* out) {
  // The copy is shallow: a BSTR or nested VARIANT still belongs to the array. The result must not
  // be cleared, and is to be used only while the array data is being accessed.
  VariantInit(out);
  if (t == VT_VARIANT) {
    std::memcpy(out, p, sizeof(VARIANT));
    return true;
  }
  out->vt = t;
  int fixed = Fixed(t);
  if (fixed >= 0) {
    // An element narrower than the type would be read past its end, and more than 8 bytes would
    // not fit the union member being filled.
    if (static_cast<UINT>(fixed) > elem || fixed > 8) return false;
    std::memcpy(&out->llVal, p, static_cast<size_t>(fixed));
    return true;
  }
  if (t == VT_BSTR && elem == sizeof(BSTR)) {
    std::memcpy(&out->bstrVal, p, sizeof(BSTR));
    return true;
  }
  return false;
}

// Stores a one-dimensional, non-empty array. Two or more elements become a vector with a leading
// count, while a single element is stored as a plain value and so reads back as a scalar. For
// example, VT_I4 {7, 9} gives type VT_I4 with the vector flag and 12 bytes: 2, 7, 9.
bool FromArray(SAFEARRAY* sa, VARTYPE declared, PropertySectionValue* out) {
  if (!sa || SafeArrayGetDim(sa) != 1) return false;
  LONG lo = 0, hi = -1;
  if (FAILED(SafeArrayGetLBound(sa, 1, &lo)) || FAILED(SafeArrayGetUBound(sa, 1, &hi)) || hi < lo) return false;
  // Widened to 64 bits because the bounds of a LONG range can span 2^32 elements, which would
  // overflow 32-bit arithmetic.
  int64_t n = static_cast<int64_t>(hi) - lo + 1;
  if (n > 0x7FFFFFFF) return false;
  UINT elem = SafeArrayGetElemsize(sa);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(sa, &data))) return false;
  const auto* base = static_cast<const uint8_t*>(data);
  VARTYPE element = declared;
  bool ok = true;
  std::vector<VARIANT> items(static_cast<size_t>(n));
  for (int64_t i = 0; ok && i < n; ++i) {
    ok = ElementVariant(declared, base + static_cast<size_t>(i) * elem, elem, &items[static_cast<size_t>(i)]);
    // An array of VARIANTs is stored under its elements' type, so the first element sets the type
    // and the others must match it. {I4, I4} is accepted; {I4, BSTR} is refused, as are nested
    // arrays and references.
    if (ok && declared == VT_VARIANT) {
      VARTYPE t = items[static_cast<size_t>(i)].vt;
      if (t & (VT_ARRAY | VT_BYREF)) ok = false;
      if (i == 0) element = t;
      else if (t != element) ok = false;
    }
  }
  std::vector<uint8_t> bytes;
  if (ok && n >= 2) Append32(&bytes, static_cast<uint32_t>(n));
  // Serialising happens before the array is unaccessed, because the items still point into its
  // data. Failures in the loops only clear ok, so the unaccess below always runs.
  for (int64_t i = 0; ok && i < n; ++i) ok = AppendElement(element, items[static_cast<size_t>(i)], &bytes);
  SafeArrayUnaccessData(sa);
  if (!ok || !ole::PropertyTypeKnown(element)) return false;
  out->type = n >= 2 ? static_cast<VARTYPE>(element | kPropertyVector) : element;
  out->data = std::move(bytes);
  return true;
}

uint32_t Read32(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

// A VARIANT of one stored element at p (n bytes); false for types that
// cannot be read.
bool ElementToVariant(VARTYPE t, const uint8_t* p, size_t n, VARIANT* out) {
  // Reads fixed types of up to 8 bytes, except type 64, and the two byte-string types, which both
  // come out as a newly allocated BSTR. Type 31 and the counted blocks can be stored but give
  // false here.
  VariantInit(out);
  int fixed = Fixed(t);
  if (fixed >= 0 && fixed <= 8 && t != 64) {
    if (n < static_cast<size_t>(fixed)) return false;
    if (fixed > 0) std::memcpy(&out->llVal, p, static_cast<size_t>(fixed));
    out->vt = t;
    return true;
  }
  if (t == VT_BSTR || t == 30) {
    if (n < 4) return false;
    uint32_t count = Read32(p);
    // Compared with n - 4 rather than adding 4 to count, which keeps a huge stored count from
    // wrapping; n is already known to be at least 4.
    if (count > n - 4) return false;
    size_t len = 0;
    while (len < count && p[4 + len]) ++len;
    out->bstrVal = ole::AnsiBstr(reinterpret_cast<const char*>(p + 4), len);
    if (!out->bstrVal) return false;
    out->vt = VT_BSTR;
    return true;
  }
  return false;
}

// The ids of a set's values other than the dictionary, in list order.
std::vector<uint32_t> ValueIds(const PropertySet& set) {
  // Skipping id 0 makes this the list behind both the property count and the id map, so the two
  // agree in number and order.
  std::vector<uint32_t> ids;
  for (const PropertySectionValue& v : set.section.values)
    if (v.id != 0) ids.push_back(v.id);
  return ids;
}

const std::string* NameOf(const PropertySet& set, uint32_t id) {
  for (const auto& [nid, name] : set.section.names)
    if (nid == id) return &name;
  return nullptr;
}

// Names match without regard to case, so "Width" finds "width". The pointer goes into the set's
// own vector and is invalid once an entry is added or erased.
std::pair<uint32_t, std::string>* EntryNamed(PropertySet& set, const char* name) {
  for (auto& entry : set.section.names)
    if (strcasecmp(entry.second.c_str(), name) == 0) return &entry;
  return nullptr;
}

PropertySectionValue* ValueWith(PropertySet& set, uint32_t id) {
  // Id 0 would match the dictionary, which must not be handed out as a property value.
  if (id == 0) return nullptr;
  for (PropertySectionValue& v : set.section.values)
    if (v.id == id) return &v;
  return nullptr;
}

// The data child and set of the class; false when there is none or its
// block cannot be read.
bool FindSet(GraphicRecord* g, const GUID& class_id, GraphicRecord** data, PropertySet* set) {
  // Reads with remapping on, so even a plain query can rewrite the child's block when another
  // application wrote it. The data pointer is set only on success.
  if (!g) return false;
  uint8_t key[kSetKeySize];
  Key(class_id, key);
  GraphicRecord* d = GetDataGraphic(g, key, static_cast<int32_t>(kSetKeySize));
  if (!d) return false;
  if (!UserPropertySetRead(AppFor(g), d, set, true)) return false;
  if (data) *data = d;
  return true;
}

}  // namespace

// Tests the key alone and does not parse the section. It can therefore be true for a block that
// FindSet fails to read.
bool HasPropertySet(GraphicRecord* graphic, const GUID& class_id) {
  if (!graphic) return false;
  uint8_t key[kSetKeySize];
  Key(class_id, key);
  return GetDataGraphic(graphic, key, static_cast<int32_t>(kSetKeySize)) != nullptr;
}

namespace {

// Maps each value id from kFirstUserPropertyId upward to this application's id for the same name;
// lower ids stay as they are. False means either that no id changed or that a name or mapping was
// missing, in which case names already added to the map remain there. The caller passes a copy.
bool Renumber(AppRecord* app, PropertySet* set) {
  // Runs parallel to the values, with 0 holding the dictionary's place, so that index i means the
  // same value in both loops.
  std::vector<uint32_t> fresh;
  bool changed = false;
  for (const PropertySectionValue& v : set->section.values) {
    if (v.id == 0) {
      fresh.push_back(0);
      continue;
    }
    const std::string* name = NameOf(*set, v.id);
    if (!name) return false;
    uint32_t id = v.id;
    if (id >= kFirstUserPropertyId) {
      int32_t mapped = AppPropertyMapFind(app, name->c_str());
      if (mapped == 0) mapped = AppPropertyMapAdd(app, name->c_str());
      if (mapped == 0) return false;
      id = static_cast<uint32_t>(mapped);
    }
    changed |= id != v.id;
    fresh.push_back(id);
  }
  if (!changed) return false;
  // Each dictionary entry of a value takes the value's new id.
  std::vector<std::pair<uint32_t, std::string>> names = set->section.names;
  for (size_t i = 0; i < fresh.size(); ++i) {
    PropertySectionValue& v = set->section.values[i];
    if (v.id == 0) continue;
    // Old ids are compared in the untouched list and new ones written to the copy. If a moves from
    // 5000 to 5001 while b moves from 5001 to 5000, editing in place would move a's entry back on
    // the second pass.
    for (size_t e = 0; e < names.size(); ++e)
      if (set->section.names[e].first == v.id) names[e].first = fresh[i];
    v.id = fresh[i];
  }
  set->section.names = std::move(names);
  return true;
}

}  // namespace

// The result is built in a local set, so the caller's set is unchanged on failure.
bool UserPropertySetRead(AppRecord* app, GraphicRecord* data, PropertySet* set, bool remap) {
  if (!data || !set || data->kind != GRAPHIC_KIND_DATA || !data->data ||
      data->data_length <= static_cast<int32_t>(kSetKeySize))
    return false;
  const auto* bytes = static_cast<const uint8_t*>(data->data);
  size_t size = static_cast<size_t>(data->data_length);
  if (size < kSetHeadSize || std::memcmp(bytes, kMagic, 8) != 0) return false;
  PropertySet read;
  std::memcpy(&read.class_id, bytes + 8, 16);
  if (!ole::ReadPropertySection(bytes + kSetHeadSize, size - kSetHeadSize, &read.section)) return false;
  // Bytes 24 to 39 hold the writer's GUID. If renumbering changes nothing or fails, or the write
  // fails, the ids are returned as stored and the call still succeeds; the block keeps its old
  // GUID, so the next read tries again.
  if (remap && app && std::memcmp(bytes + 24, &app->guid, 16) != 0) {
    PropertySet renumbered = read;
    if (Renumber(app, &renumbered) && UserPropertySetWrite(app, data, renumbered)) read = std::move(renumbered);
  }
  *set = std::move(read);
  return true;
}

// Builds the complete new block before releasing the old one, so a failure leaves the graphic's
// data as it was. Success invalidates pointers into the former block.
bool UserPropertySetWrite(AppRecord* app, GraphicRecord* data, const PropertySet& set) {
  if (!app || !data || data->kind != GRAPHIC_KIND_DATA || IsNullGuid(set.class_id)) return false;
  std::vector<uint8_t> section;
  if (!ole::WritePropertySection(set.section, &section)) return false;
  size_t total = kSetHeadSize + section.size();
  // Both the allocation size and data_length are signed 32-bit.
  if (total > 0x7FFFFFFF) return false;
  auto* block = static_cast<uint8_t*>(MODLXNewEx(static_cast<int32_t>(total)));
  if (!block) return false;
  Key(set.class_id, block);
  std::memcpy(block + 24, &app->guid, 16);
  std::memcpy(block + kSetHeadSize, section.data(), section.size());
  if (data->data && data->data_length != 0) MODLXDisposeEx(data->data);
  data->data = block;
  data->data_length = static_cast<int32_t>(total);
  return true;
}

// Follows one reference to a VARIANT, then handles arrays, held directly or by reference. Other
// references are refused. The output is filled only after conversion has succeeded.
bool ValueFromVariant(const VARIANT& source, PropertySectionValue* out) {
  const VARIANT* v = &source;
  if (v->vt == (VT_BYREF | VT_VARIANT)) {
    if (!v->pvarVal) return false;
    v = v->pvarVal;
  }
  if (v->vt & VT_ARRAY) {
    SAFEARRAY* sa = (v->vt & VT_BYREF) ? (v->pparray ? *v->pparray : nullptr) : v->parray;
    return FromArray(sa, static_cast<VARTYPE>(v->vt & ~(VT_ARRAY | VT_BYREF)), out);
  }
  if (v->vt & VT_BYREF) return false;
  if (v->vt == 72 || !ole::PropertyTypeKnown(v->vt)) return false;
  std::vector<uint8_t> bytes;
  if (!AppendElement(v->vt, *v, &bytes)) return false;
  out->type = v->vt;
  out->data = std::move(bytes);
  return true;
}

// Produces an independent value: strings and arrays are newly allocated and the caller clears
// them. The output is overwritten without being cleared first, so it must not own anything on
// entry.
bool VariantFromValue(const PropertySectionValue& value, VARIANT* out) {
  if (!out) return false;
  VARTYPE t = static_cast<VARTYPE>(value.type & ~kPropertyVector);
  const uint8_t* p = value.data.data();
  size_t n = value.data.size();
  if (!(value.type & kPropertyVector)) {
    VARIANT v;
    if (!ElementToVariant(t, p, n, &v)) return false;
    if (t != VT_BSTR && t != 30) v.vt = t;
    *out = v;
    return true;
  }
  if (n < 4) return false;
  uint32_t count = Read32(p);
  // Strings of type 30 become BSTRs, so the array has to be created with the converted element
  // type.
  VARTYPE element = t == 30 ? VARTYPE{VT_BSTR} : t;
  if (Fixed(t) < 0 && t != VT_BSTR && t != 30) return false;
  if (t == 64 || t == 72) return false;
  SAFEARRAY* sa = SafeArrayCreateVector(element, 0, count);
  if (!sa) return false;
  // Skips the count. For 2, 7, 9 as VT_I4, elements are read at offsets 4 and 8, leaving the
  // offset at 12, the end of the data.
  size_t at = 4;
  bool ok = true;
  for (uint32_t i = 0; ok && i < count; ++i) {
    size_t one = 0;
    ok = ole::PropertyElementSize(t, p + at, n - at, &one);
    VARIANT e;
    if (ok) ok = ElementToVariant(t, p + at, one, &e);
    if (ok) {
      LONG index = static_cast<LONG>(i);
      // SafeArrayPutElement takes the BSTR itself but the address of other types. It copies the
      // string, so the local one is cleared afterwards.
      void* slot = element == VT_BSTR ? static_cast<void*>(e.bstrVal) : static_cast<void*>(&e.llVal);
      ok = SUCCEEDED(SafeArrayPutElement(sa, &index, slot));
      VariantClear(&e);
    }
    at += one;
  }
  if (!ok) {
    SafeArrayDestroy(sa);
    return false;
  }
  VariantInit(out);
  out->vt = static_cast<VARTYPE>(VT_ARRAY | element);
  out->parray = sa;
  return true;
}

namespace {

int32_t UserCount(GraphicRecord* g) { return GraphicUserPropertyCount(g); }
int32_t UserMap(GraphicRecord* g, int32_t* ids) { return GraphicUserPropertyMap(g, ids); }
VARTYPE UserType(GraphicRecord* g, int32_t id) { return GraphicGetUserPropertyType(g, id); }
int32_t UserId(GraphicRecord* g, char** names, int32_t count, uint32_t locale, int32_t* id) {
  // The id lookup accepts exactly one name, so a longer list is cut to its first name rather than
  // failing.
  return GraphicGetUserPropertyID(g, names, count > 1 ? 1 : count, locale, id);
}
int32_t UserName(GraphicRecord* g, int32_t id, char* buffer, int32_t size) {
  return GraphicGetUserPropertyName(g, id, buffer, size);
}
bool UserGet(GraphicRecord* g, int32_t id, VARIANT* value) {
  return GraphicGetUserPropertyValue(g, &CLSID_CustomProperties, id, value) != 0;
}
bool UserSet(GraphicRecord* g, int32_t id, const VARIANT* value) {
  return GraphicSetUserPropertyValue(g, &CLSID_CustomProperties, id, value) != 0;
}

}  // namespace

// The functions behind these seams are bound to CLSID_CustomProperties; sets of server classes are
// reached through the calls that take a class id.
UserPropertySeams CustomPropertySeams() {
  UserPropertySeams s;
  s.count = &UserCount;
  s.map = &UserMap;
  s.type = &UserType;
  s.get_id = &UserId;
  s.name = &UserName;
  s.get_value = &UserGet;
  s.set_value = &UserSet;
  return s;
}

void InstallUserPropertySeams() { SetUserPropertySeams(CustomPropertySeams()); }

}  // namespace qv::engine::properties

using namespace qv::engine;
using namespace qv::engine::properties;

// Returns the first data child whose block starts with the key. A child shorter than 24 bytes is
// skipped even for a shorter key, and a key of length 0 matches the first child that is long
// enough.
MODLX_API GraphicRecord* MODLX_CALL GetDataGraphic(GraphicRecord* graphic, const void* key, int32_t length) {
  if (!graphic || !key || length < 0) return nullptr;
  uintptr_t it = 0;
  for (GraphicRecord* c = GraphicFirst(graphic, &it, 0, GRAPHIC_NORMAL); c; c = GraphicNext(graphic, &it, 0, GRAPHIC_NORMAL)) {
    if (c->kind != GRAPHIC_KIND_DATA || !c->data) continue;
    if (c->data_length < static_cast<int32_t>(kSetKeySize) || c->data_length < length) continue;
    if (std::memcmp(c->data, key, static_cast<size_t>(length)) == 0) return c;
  }
  return nullptr;
}

// Returns the property's id, or 0 on failure, including when the name already exists in any case.
// A name keeps the same id throughout the application, because the map is asked before a new id is
// made.
MODLX_API int32_t MODLX_CALL GraphicAddProperty(GraphicRecord* graphic, const char* name, VARIANT* value) {
  if (!graphic || !name || !value || std::strlen(name) + 1 > qv::ole::kPropertyNameLimit) return 0;
  AppRecord* app = AppFor(graphic);
  if (!app) return 0;
  PropertySet set;
  GraphicRecord* data = nullptr;
  uint8_t key[kSetKeySize];
  Key(CLSID_CustomProperties, key);
  // A set that is present but unreadable stops the call; otherwise a second set with the same key
  // would be added beside it.
  if (GetDataGraphic(graphic, key, static_cast<int32_t>(kSetKeySize)) &&
      !FindSet(graphic, CLSID_CustomProperties, &data, &set))
    return 0;
  if (!data) {
    set.class_id = CLSID_CustomProperties;
    set.section.name = kCustomName;
  }
  if (EntryNamed(set, name)) return 0;
  PropertySectionValue v;
  if (!ValueFromVariant(*value, &v)) return 0;
  int32_t id = AppPropertyMapFind(app, name);
  if (id == 0) id = AppPropertyMapAdd(app, name);
  if (id == 0) return 0;
  v.id = static_cast<uint32_t>(id);
  // The new value goes before the dictionary when the set has one.
  auto& values = set.section.values;
  // Starts at the end for a set without a dictionary. With values a, b, dictionary, the result is
  // a, b, new, dictionary.
  auto at = values.end();
  for (auto i = values.begin(); i != values.end(); ++i)
    if (i->id == 0) at = i;
  values.insert(at, std::move(v));
  set.section.names.emplace_back(static_cast<uint32_t>(id), name);
  GraphicRecord* made = nullptr;
  if (!data) {
    made = GraphicNewEx(app, -1, GRAPHIC_KIND_DATA, nullptr, 0);
    if (!made) return 0;
    made->regen_id = 0xFFFF;
    data = made;
  }
  // A new child is attached only after its block is written, so the graphic never gains an empty
  // one. On failure only the child made here is disposed; an existing one keeps its old block.
  if (!UserPropertySetWrite(app, data, set) || (made && !GraphicAdd(graphic, made))) {
    if (made) GraphicDispose(&made);
    return 0;
  }
  return id;
}

namespace qv::engine::properties {

// A null description gives an empty name.
std::string ServerSectionName(const char* description) {
  std::string name = description ? description : "";
  if (name.size() + 1 > qv::ole::kPropertyNameLimit) name.resize(qv::ole::kPropertyNameLimit - 1);
  return name;
}

// Converts every default before creating a graphic, so a bad declaration leaves nothing to undo.
// Existing sets of the class are not looked for: a second call would append another child, and
// lookups would go on finding the first.
bool AddServerPropertySet(GraphicRecord* graphic, const GUID& class_id, const char* description,
                          const std::vector<ServerPropertyDefault>& declared) {
  AppRecord* app = graphic ? AppFor(graphic) : nullptr;
  if (!app) return false;
  PropertySet set;
  set.class_id = class_id;
  set.section.name = ServerSectionName(description);
  for (const ServerPropertyDefault& d : declared) {
    PropertySectionValue v;
    // Id 0 is reserved for the dictionary and cannot be declared.
    if (d.id == 0 || d.name.size() + 1 > qv::ole::kPropertyNameLimit || !ValueFromVariant(d.value, &v)) return false;
    v.id = d.id;
    set.section.values.push_back(std::move(v));
    set.section.names.emplace_back(d.id, d.name);
  }
  GraphicRecord* made = GraphicNewEx(app, -1, GRAPHIC_KIND_DATA, nullptr, 0);
  if (!made) return false;
  made->regen_id = 0xFFFF;
  if (!UserPropertySetWrite(app, made, set) || !GraphicAdd(graphic, made)) {
    GraphicDispose(&made);
    return false;
  }
  return true;
}

}  // namespace qv::engine::properties

// Removes the name and its value, and the whole data child once no values are left. The
// application's map is not touched, so adding the name again gives it the same id.
MODLX_API int32_t MODLX_CALL GraphicDeleteProperty(GraphicRecord* graphic, const char* name) {
  if (!graphic || !name) return 0;
  PropertySet set;
  GraphicRecord* data = nullptr;
  if (!FindSet(graphic, CLSID_CustomProperties, &data, &set)) return 0;
  auto* entry = EntryNamed(set, name);
  if (!entry) return 0;
  // Copied out because erasing the entry invalidates the pointer to it.
  uint32_t id = entry->first;
  auto& names = set.section.names;
  names.erase(names.begin() + (entry - names.data()));
  auto& values = set.section.values;
  for (auto i = values.begin(); i != values.end(); ++i)
    if (i->id == id && id != 0) {
      values.erase(i);
      break;
    }
  if (ValueIds(set).empty()) {
    GraphicDispose(&data);
    return 1;
  }
  return UserPropertySetWrite(AppFor(graphic), data, set) ? 1 : 0;
}

// Reports the stored type, which can differ from the VARIANT's: a type 30 value is read back as
// VT_BSTR, and a vector as VT_ARRAY. VT_EMPTY also stands for a missing property or set.
MODLX_API VARTYPE MODLX_CALL GraphicGetUserPropertyType(GraphicRecord* graphic, int32_t id) {
  PropertySet set;
  if (!FindSet(graphic, CLSID_CustomProperties, nullptr, &set)) return VT_EMPTY;
  PropertySectionValue* v = ValueWith(set, static_cast<uint32_t>(id));
  return v ? v->type : VARTYPE{VT_EMPTY};
}

// The locale argument is ignored, and the id is written only when the name is found.
MODLX_API int32_t MODLX_CALL GraphicGetUserPropertyID(GraphicRecord* graphic, char** names, int32_t count,
                                                      uint32_t, int32_t* id) {
  if (!names || !names[0] || !id || count != 1) return 0;
  PropertySet set;
  if (!FindSet(graphic, CLSID_CustomProperties, nullptr, &set)) return 0;
  auto* entry = EntryNamed(set, names[0]);
  if (!entry) return 0;
  *id = static_cast<int32_t>(entry->first);
  return 1;
}

MODLX_API int32_t MODLX_CALL GraphicGetUserPropertyName(GraphicRecord* graphic, int32_t id, char* buffer,
                                                        int32_t size) {
  PropertySet set;
  if (!buffer || size <= 0 || !FindSet(graphic, CLSID_CustomProperties, nullptr, &set)) return 0;
  const std::string* name = NameOf(set, static_cast<uint32_t>(id));
  if (!name) return 0;
  // Leaves room for the NUL: "Width" with size 4 gives "Wid" and returns 3, the characters copied
  // without the NUL.
  size_t n = std::min(name->size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name->data(), n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

MODLX_API int32_t MODLX_CALL GraphicUserPropertyCount(GraphicRecord* graphic) {
  PropertySet set;
  if (!FindSet(graphic, CLSID_CustomProperties, nullptr, &set)) return 0;
  return static_cast<int32_t>(ValueIds(set).size());
}

// The buffer's size is not passed, so it must hold as many ids as GraphicUserPropertyCount
// reports. A null buffer just returns the count.
MODLX_API int32_t MODLX_CALL GraphicUserPropertyMap(GraphicRecord* graphic, int32_t* ids) {
  PropertySet set;
  if (!FindSet(graphic, CLSID_CustomProperties, nullptr, &set)) return 0;
  std::vector<uint32_t> list = ValueIds(set);
  if (ids)
    for (size_t i = 0; i < list.size(); ++i) ids[i] = static_cast<int32_t>(list[i]);
  return static_cast<int32_t>(list.size());
}

MODLX_API int32_t MODLX_CALL GraphicGetUserPropertyValue(GraphicRecord* graphic, const GUID* class_id, int32_t id,
                                                         VARIANT* value) {
  PropertySet set;
  if (!class_id || !value || !FindSet(graphic, *class_id, nullptr, &set)) return 0;
  PropertySectionValue* v = ValueWith(set, static_cast<uint32_t>(id));
  return v && VariantFromValue(*v, value) ? 1 : 0;
}

// Changes an existing property only; an unknown id gives 0. The type may change with the value,
// while id, name and position in the set stay.
MODLX_API int32_t MODLX_CALL GraphicSetUserPropertyValue(GraphicRecord* graphic, const GUID* class_id, int32_t id,
                                                         const VARIANT* value) {
  PropertySet set;
  GraphicRecord* data = nullptr;
  if (!class_id || !value || !FindSet(graphic, *class_id, &data, &set)) return 0;
  PropertySectionValue* v = ValueWith(set, static_cast<uint32_t>(id));
  if (!v) return 0;
  PropertySectionValue fresh;
  if (!ValueFromVariant(*value, &fresh)) return 0;
  v->type = fresh.type;
  v->data = std::move(fresh.data);
  return UserPropertySetWrite(AppFor(graphic), data, set) ? 1 : 0;
}

// Zero means not found, which is unambiguous because AppPropertyMapAdd never hands out an id below
// kFirstUserPropertyId.
MODLX_API int32_t MODLX_CALL AppPropertyMapFind(AppRecord* app, const char* name) {
  if (!app || !app->property_map || !name) return 0;
  uintptr_t it = 0;
  uint16_t entry = TableEntryGetIDFirst(app->property_map, &it, name);
  return entry ? static_cast<int32_t>(TableEntryGetData(app->property_map, entry)) : 0;
}

// Does not check whether the name is already mapped, so callers try AppPropertyMapFind first.
MODLX_API int32_t MODLX_CALL AppPropertyMapAdd(AppRecord* app, const char* name) {
  if (!app || !app->property_map || !name) return 0;
  uint32_t id = app->next_property_id;
  // Ids are returned as int32_t, so 0x7FFFFFFF is the last one usable; after it the counter stands
  // at 0x80000000 and further adds fail.
  if (id < kFirstUserPropertyId || id > 0x7FFFFFFFu) return 0;
  if (TableEntryNew(app->property_map, name, static_cast<intptr_t>(id)) == 0) return 0;
  // Advanced only after the entry exists, so a failed insertion does not use up an id.
  app->next_property_id = id + 1;
  return static_cast<int32_t>(id);
}

MODLX_API int32_t MODLX_CALL AppGetGUID(AppRecord* app, GUID* guid) {
  if (!app || !guid) return 0;
  *guid = app->guid;
  return 1;
}

MODLX_API int32_t MODLX_CALL AppHasGUID(AppRecord* app, const void* guid) {
  return app && guid && std::memcmp(&app->guid, guid, sizeof(GUID)) == 0 ? 1 : 0;
}
