// The reader and writer of property-set sections.
#include "ole/property_section.h"

#include <cstring>
#include <strings.h>

namespace qv::ole {
namespace {

// Converts property-set sections between bytes and PropertySection. A section is a little-endian
// total size and property count, a table of id and offset pairs, then the values at those offsets.
// Both directions measure values with PropertyDataSize, so the reader copies no byte beyond the
// section and the writer refuses data whose length disagrees with its type. Property 0 is the
// dictionary, which carries the section name and the names of other ids instead of a typed value.
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Set32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Fixed data size of the type, 0 for none, -1 for counted, -2 unknown.
int FixedSize(VARTYPE type) {
  switch (type) {
    case 0: return 0;
    case 2: case 11: case 18: return 2;
    case 3: case 4: case 10: case 19: return 4;
    case 5: case 6: case 7: case 20: case 64: return 8;
    case 16: case 17: return 1;
    case 72: return 16;
    case 8: case 30: case 31:
    case 65: case 66: case 67: case 68: case 69: case 70: case 71:
    case 73: case 74: case 75: return -1;
    default: return -2;
  }
}

// Ignores case: of the dictionary names "Title" and "TITLE" the reader keeps the first and drops
// the second together with its id.
bool NameKnown(const std::vector<std::pair<uint32_t, std::string>>& names, const std::string& name) {
  for (const auto& [id, n] : names)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return true;
  return false;
}

// One dictionary entry at p; false past avail or too long.
bool ReadEntry(const uint8_t* p, size_t avail, uint32_t* id, std::string* name, size_t* used) {
  if (avail < 8) return false;
  *id = Get32(p);
  uint32_t len = Get32(p + 4);
  // The length includes the terminating zero, so 0 is malformed. avail is at least 8 here, so the
  // subtraction cannot wrap.
  if (len == 0 || len > kPropertyNameLimit || len > avail - 8) return false;
  const char* text = reinterpret_cast<const char*>(p + 8);
  // The name ends at the first zero byte, but the size reported below still covers all len bytes,
  // so the next entry is found behind them.
  size_t n = 0;
  while (n < len && text[n]) ++n;
  name->assign(text, n);
  *used = 8 + static_cast<size_t>(len);
  return true;
}

}  // namespace

bool PropertyTypeKnown(VARTYPE type) { return FixedSize(type) != -2; }

bool PropertyElementSize(VARTYPE type, const uint8_t* p, size_t avail, size_t* size) {
  int fixed = FixedSize(type);
  if (fixed == -2) return false;
  if (fixed >= 0) {
    if (static_cast<size_t>(fixed) > avail) return false;
    *size = static_cast<size_t>(fixed);
    return true;
  }
  if (avail < 4) return false;
  uint64_t count = Get32(p);
  // Type 31 counts two-byte units, the others bytes: a count of 5 takes 4 + 10 = 14 bytes for type
  // 31 and 9 for type 30. The 64-bit product cannot wrap past the check below.
  uint64_t bytes = type == 31 ? count * 2 : count;
  if (bytes > avail - 4) return false;
  *size = 4 + static_cast<size_t>(bytes);
  return true;
}

bool PropertyDataSize(VARTYPE type, const uint8_t* p, size_t avail, size_t* size) {
  if (!(type & kPropertyVector)) return (type & ~kPropertyVector) == type && PropertyElementSize(type, p, avail, size);
  VARTYPE element = static_cast<VARTYPE>(type & ~kPropertyVector);
  if (element & 0xF000) return false;
  int fixed = FixedSize(element);
  if (fixed == -2 || avail < 4) return false;
  uint64_t count = Get32(p);
  size_t at = 4;
  if (fixed >= 0) {
    // Three values of type 3 take 4 + 3 * 4 = 16 bytes. For type 0 the product is 0, so whatever
    // the count, only its own 4 bytes are used.
    uint64_t bytes = count * static_cast<uint64_t>(fixed);
    if (bytes > avail - 4) return false;
    *size = 4 + static_cast<size_t>(bytes);
    return true;
  }
  // Every counted element takes at least its 4-byte count, so the walk
  // ends within the available bytes.
  for (uint64_t i = 0; i < count; ++i) {
    size_t one = 0;
    if (!PropertyElementSize(element, p + at, avail - at, &one)) return false;
    at += one;
  }
  *size = at;
  return true;
}

bool ReadPropertySection(const uint8_t* bytes, size_t size, PropertySection* out) {
  if (!bytes || !out || size < 8) return false;
  uint32_t total = Get32(bytes);
  uint32_t count = Get32(bytes + 4);
  if (total < 8 || total > size) return false;
  // Pairs take 8 bytes each after the 8-byte head, so a total of 32 allows 3 at most. This keeps
  // the table reads in the loop inside the section.
  if (count > (total - 8) / 8) return false;
  // Filled locally and moved out at the end, so a failed read leaves the caller's section as it
  // was.
  PropertySection s;
  bool dictionary = false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t id = Get32(bytes + 8 + 8 * static_cast<size_t>(i));
    uint32_t offset = Get32(bytes + 12 + 8 * static_cast<size_t>(i));
    // Offsets count from the section start. One equal to total passes here but leaves avail at 0,
    // which both branches below refuse.
    if (offset < 8 || offset > total) return false;
    const uint8_t* p = bytes + offset;
    size_t avail = total - offset;
    PropertySectionValue v;
    v.id = id;
    if (id == 0) {
      if (dictionary || avail < 4) return false;
      dictionary = true;
      uint32_t entries = Get32(p);
      // Every entry takes at least 9 bytes.
      if (entries == 0 || entries > (avail - 4) / 9) return false;
      size_t at = 4;
      for (uint32_t e = 0; e < entries; ++e) {
        uint32_t eid = 0;
        std::string name;
        size_t used = 0;
        if (!ReadEntry(p + at, avail - at, &eid, &name, &used)) return false;
        at += used;
        if (e == 0) {
          // The first entry must have id 0; its text is the name of the section itself, not of a
          // property.
          if (eid != 0) return false;
          s.name = name;
        } else if (!NameKnown(s.names, name)) {
          s.names.emplace_back(eid, name);
        }
      }
    } else {
      if (avail < 4) return false;
      uint32_t type = Get32(p);
      // The type is stored in 32 bits, but VARTYPE holds 16: refuse rather than truncate.
      if (type > 0xFFFF) return false;
      v.type = static_cast<VARTYPE>(type);
      size_t data = 0;
      if (!PropertyDataSize(v.type, p + 4, avail - 4, &data)) return false;
      v.data.assign(p + 4, p + 4 + data);
    }
    // The dictionary is pushed too, without data, so that writing the section back puts it at the
    // same position.
    s.values.push_back(std::move(v));
  }
  *out = std::move(s);
  return true;
}

bool WritePropertySection(const PropertySection& section, std::vector<uint8_t>* out, bool add_dictionary) {
  if (!out) return false;
  std::vector<const PropertySectionValue*> list;
  bool dictionary = false;
  for (const PropertySectionValue& v : section.values) {
    list.push_back(&v);
    if (v.id == 0) dictionary = true;
  }
  // Goes through the loop below like a property; its default id must be 0 for a dictionary to be
  // written.
  PropertySectionValue placeholder;
  if (!dictionary && add_dictionary) list.push_back(&placeholder);
  if (section.name.size() + 1 > kPropertyNameLimit) return false;
  for (const auto& [id, name] : section.names)
    if (name.size() + 1 > kPropertyNameLimit) return false;
  std::vector<uint8_t> b;
  Put32(&b, 0);
  Put32(&b, static_cast<uint32_t>(list.size()));
  size_t pairs = b.size();
  // Reserves the pair table; the loop fills in each pair when the position of its value is known.
  b.resize(b.size() + 8 * list.size(), 0);
  bool seen_dictionary = false;
  for (size_t i = 0; i < list.size(); ++i) {
    const PropertySectionValue& v = *list[i];
    Set32(&b, pairs + 8 * i, v.id);
    // The value starts at the current end: with two properties the first lands at 8 + 2 * 8 = 24.
    Set32(&b, pairs + 8 * i + 4, static_cast<uint32_t>(b.size()));
    if (v.id == 0) {
      if (seen_dictionary) return false;
      seen_dictionary = true;
      Put32(&b, static_cast<uint32_t>(section.names.size() + 1));
      auto entry = [&](uint32_t id, const std::string& name) {
        Put32(&b, id);
        Put32(&b, static_cast<uint32_t>(name.size() + 1));
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
      };
      entry(0, section.name);
      for (const auto& [id, name] : section.names) entry(id, name);
      continue;
    }
    size_t size = 0;
    if (!PropertyDataSize(v.type, v.data.data(), v.data.size(), &size) || size != v.data.size()) return false;
    Put32(&b, v.type);
    b.insert(b.end(), v.data.begin(), v.data.end());
    while (b.size() % 4) b.push_back(0);
  }
  if (b.size() > 0xFFFFFFFFu) return false;
  Set32(&b, 0, static_cast<uint32_t>(b.size()));
  *out = std::move(b);
  return true;
}

}  // namespace qv::ole
