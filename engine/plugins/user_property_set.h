// Internal side of the user property sets: the in-memory set, its reading
// from and writing to a data graphic's block, and the conversions between
// stored values and VARIANTs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modlx/user_property.h"
#include "plugins/property.h"
#include "ole/property_section.h"

namespace qv::engine::properties {

// Bytes of a set block's head: -17, "PSEC", class id, writer's GUID.
constexpr size_t kSetHeadSize = 40;
// Bytes of the key: the head without the writer's GUID.
constexpr size_t kSetKeySize = 24;

struct PropertySet {
  GUID class_id{};
  ole::PropertySection section;
};

// Reads the data graphic's block into set; with remap, a block written by
// another application is renumbered through the current application's
// property map and written again.  False when the block is not a set.
bool UserPropertySetRead(AppRecord* app, GraphicRecord* data, PropertySet* set, bool remap);
// Replaces the data graphic's block by the set with the application's GUID.
bool UserPropertySetWrite(AppRecord* app, GraphicRecord* data, const PropertySet& set);

// A stored value from a VARIANT; false for types that cannot be stored.
bool ValueFromVariant(const VARIANT& v, ole::PropertySectionValue* out);
// A VARIANT from a stored value; false for types that cannot be read.
bool VariantFromValue(const ole::PropertySectionValue& value, VARIANT* out);

// A declared property of an automation-server regen kind: its id relative
// to the kind's base, its name and its default value (not owned).
struct ServerPropertyDefault {
  uint32_t id;
  std::string name;
  VARIANT value;
};
// The section name of a server kind's set: its description, cut to 254
// characters so that the name with its NUL stays within the length the
// reader accepts.
std::string ServerSectionName(const char* description);
// Gives a new graphic of a server kind its default set (the kind's class
// id, the section name from its description, the declared properties in
// order) as a new data child (kind 14, regen id -1).  False, and nothing
// appended, when a name is too long, a value cannot be stored, or the set
// cannot be written or appended.
bool AddServerPropertySet(GraphicRecord* graphic, const GUID& class_id, const char* description,
                          const std::vector<ServerPropertyDefault>& declared);

// Whether the graphic has a data child holding a set of the class.
bool HasPropertySet(GraphicRecord* graphic, const GUID& class_id);

// The user property sets as the graphic property interface's seams.
UserPropertySeams CustomPropertySeams();
void InstallUserPropertySeams();

}  // namespace qv::engine::properties
