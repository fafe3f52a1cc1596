// The small objects of the DXF reader that are not factory records: the
// attribute objects of ATTDEF and ATTRIB entities (each takes the groups it
// knows through ParseGroup, offering them to its base first), the GROUP
// object of the OBJECTS section, and the INSERT body with its attribute map.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dxf_records.h"

namespace dxf {

// Every data field of an attribute object, in order.
struct DxfAttribData {
  // The entity part.
  std::string handle;
  std::string layer = "0";
  std::string line_type = "BYLAYER";
  double elevation = 0, thickness = 0;
  int16_t colour = 256;
  int16_t paper_space = 0;
  DxfPoint3 extrusion{0, 0, 1};
  // The text part (angles in degrees, as read).
  DxfPoint3 insertion{0, 0, 0};
  double height = 0;
  std::string text;
  double rotation = 0;
  double width_factor = 1;
  double oblique_angle = 0;
  std::string style = "STANDARD";
  int16_t generation_flags = 0;
  int16_t horizontal_justification = 0;
  int16_t vertical_justification = 0;
  DxfPoint3 alignment{0, 0, 0};
  // The attribute part.
  std::string tag;
  int16_t flags = 0;
  int16_t field_length = 0;
};

class DxfEntityObject {
 public:
  virtual ~DxfEntityObject() = default;
  // Stores the group and returns 1, or 0 for a code the object does not take.
  virtual int32_t ParseGroup(int32_t code, const char* text);
  DxfAttribData data;
};

class DxfTextObject : public DxfEntityObject {
 public:
  int32_t ParseGroup(int32_t code, const char* text) override;
};

// Attributes read their vertical justification from group 74 and their
// field length from group 73, before the text part sees either.
class DxfAttribObject : public DxfTextObject {
 public:
  int32_t ParseGroup(int32_t code, const char* text) override;
};

class DxfAttdefObject : public DxfAttribObject {
 public:
  int32_t ParseGroup(int32_t code, const char* text) override;
  std::string prompt;
};

class DxfGroupObject {
 public:
  virtual ~DxfGroupObject() = default;
  virtual int32_t ParseGroup(int32_t code, const char* text);
  std::string description;
  std::string name;  // not filled by the reader
  int32_t flags = 0;
  std::vector<std::string> handles;
};

// The INSERT body.  A second attribute with the same tag replaces the first.
class DxfInsertRecord {
 public:
  virtual ~DxfInsertRecord();
  int16_t attributes_follow = 0;
  char* block_name = nullptr;
  DxfPoint3 insertion{0, 0, 0};
  double x_scale = 1, y_scale = 1, z_scale = 1;
  double rotation = 0;  // radians
  int16_t column_count = 1, row_count = 1;
  double column_spacing = 0, row_spacing = 0;
  std::unordered_map<std::string, DxfAttribData> attributes;
};

// Number parsing shared by the readers: an integer is the decimal number at
// the start of the text (blanks first, a sign allowed); anything else, or a
// number beyond 32 bits, is 0.  Reals go through the engine's parser with
// the decimal point.
int32_t DxfParseInt(const char* text);
double DxfParseReal(const char* text);
inline int16_t DxfParseInt16(const char* text) { return static_cast<int16_t>(DxfParseInt(text)); }

// True for the extended-data group codes an entity hands to the collector.
inline bool IsDxfExtDataCode(int32_t code) {
  return (code >= 1000 && code <= 1005) || (code >= 1010 && code <= 1013) || (code >= 1020 && code <= 1023) ||
         (code >= 1030 && code <= 1033) || (code >= 1040 && code <= 1042) || code == 1070 || code == 1071;
}

}  // namespace dxf
