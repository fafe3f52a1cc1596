// One section of the property-set format: its values in list order, the
// dictionary of names with the section's own name, and the byte-exact
// reader and writer of the section's stored form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ole/types.h"

namespace qv::ole {

// The vector bit of a stored value's type.
constexpr VARTYPE kPropertyVector = 0x1000;

// One value: its id, stored type and data as in the section (for vectors
// the element count first), without the type field and the padding.  The
// value with id 0 stands for the dictionary; its type and data are unused.
struct PropertySectionValue {
  uint32_t id = 0;
  VARTYPE type = 0;
  std::vector<uint8_t> data;
};

struct PropertySection {
  std::vector<PropertySectionValue> values;
  // The dictionary names in the order in which they were entered.
  std::vector<std::pair<uint32_t, std::string>> names;
  std::string name;  // the section's name (the dictionary's id-0 entry)
};

// Longest stored name in bytes, the NUL included.
constexpr size_t kPropertyNameLimit = 255;

// Whether values of the type (without the vector bit) can be stored.
bool PropertyTypeKnown(VARTYPE type);
// The number of data bytes of one element of the type at p (avail bytes
// there); false when the type is unknown or the element runs past avail.
bool PropertyElementSize(VARTYPE type, const uint8_t* p, size_t avail, size_t* size);
// The same for a whole value (a vector with its count).
bool PropertyDataSize(VARTYPE type, const uint8_t* p, size_t avail, size_t* size);

// Reads a section from size bytes.  Every offset, count and length is
// checked against the section; false on any violation (out untouched).
bool ReadPropertySection(const uint8_t* bytes, size_t size, PropertySection* out);
// Writes the section: a dictionary value is appended to the list when
// none is there.  False when a value's data does not match its type or a
// name is too long.  Without add_dictionary a section that holds no
// dictionary value is written without one (as summary information is).
bool WritePropertySection(const PropertySection& section, std::vector<uint8_t>* out, bool add_dictionary = true);

}  // namespace qv::ole
