// Internal side of the graphic property interface: the built-in property
// table, the value types' markers and conversions, and the seams through
// which the style accessors and the user property sets take part until
// they are built.
#pragma once

#include <cstdint>

#include "modlx/property.h"
#include "ole/types.h"

namespace qv::engine::properties {

// One row of the built-in property table.
struct BuiltIn {
  int32_t id;
  const char* name;
  VARTYPE type;
  VARTYPE alternative;  // the type also accepted on writing (VT_BSTR: a name)
  uint32_t kinds;       // bit k: valid for graphic kind k
  uint32_t with_method; // bit k: valid for kind k only with a regen method
};

// The row of a built-in id (1 to 30), null for any other id.
const BuiltIn* Row(int32_t id);
// The row of a name compared ignoring case, null when none.
const BuiltIn* RowByName(const char* name);
// Whether the row's name is valid for the graphic: kinds of 19 and above,
// and a null graphic, are valid for every row.  only_with_method is set
// when the name is valid for the kind only through a regen method that the
// graphic lacks.
bool ValidFor(const BuiltIn& row, GraphicRecord* g, bool* only_with_method);

// Whether the graphic has a regen method (an id other than 0 and 0xFFFF).
bool HasRegenMethod(GraphicRecord* g);
// The application whose regen methods the graphic's id names: its own, or
// the current application.
AppRecord* ApplicationOf(GraphicRecord* g);
// Whether the id goes to the user property sets: every id of a
// property-set holder, and user ids.
bool GoesToUserSets(GraphicRecord* g, int32_t id);

// --- Value types ----------------------------------------------------------------

// Bytes of a raw value of the type (0 for BSTR, VARIANT and unknown types).
int32_t RawSize(VARTYPE type);
// The marker test, the marker write and equality by type, on raw values.
bool IsMarker(VARTYPE type, const void* raw);
void WriteMarker(VARTYPE type, void* raw);
bool RawEqual(VARTYPE type, const void* a, const void* b);
// Converts a raw value between the types of the conversion matrix (2, 3,
// 5, 11, 16, 17, 18, 19 among themselves, BSTR to BSTR as a new copy, R4
// through VariantChangeType).  False when the pair is not supported or the
// value is out of range; dst is then unchanged.
bool ConvertRaw(VARTYPE src_type, const void* src, VARTYPE dst_type, void* dst);
// The raw value of a VARIANT of one of the raw types (a BOOL widened to 32
// bits); false for other types.
bool RawFromVariant(const VARIANT& v, void* raw);
// A VARIANT of the type from a raw value (a BSTR copied).
bool VariantFromRaw(VARTYPE type, const void* raw, VARIANT* v);

// --- Seams ----------------------------------------------------------------------

// The style accessors of graphics behind ids 1 to 24 (pen, brush, text,
// layer, info string, pen alignment, style tree).  get answers the
// accessor's value as a VARIANT of the row's value type (Info and TextFont
// as BSTRs of ANSI bytes; HatchOriginOffsetX and Y the coordinate of the
// brush origin offset); set stores a value of the row's value type (the
// offsets replace one coordinate).  style_tree is GraphicGetStyleTree.
// Null entries: nothing is read, nothing is stored, no tree governs.  The
// engine installs AccessorStyleSeams; tests may serve stand-ins.
struct StyleSeams {
  bool (*get)(GraphicRecord* g, int32_t id, VARIANT* value) = nullptr;
  void (*set)(GraphicRecord* g, int32_t id, const VARIANT* value) = nullptr;
  uint16_t (*style_tree)(GraphicRecord* g) = nullptr;
};
void SetStyleSeams(const StyleSeams& seams);
const StyleSeams& Styles();

// The user property sets of a graphic (its `CustomProperties` set); the
// graphic is never null.  Null entries: the graphic has no user
// properties.
struct UserPropertySeams {
  int32_t (*count)(GraphicRecord* g) = nullptr;
  // Writes the ids in list order; returns their number.
  int32_t (*map)(GraphicRecord* g, int32_t* ids) = nullptr;
  // The VARTYPE of the value with that id, 0 when absent.
  VARTYPE (*type)(GraphicRecord* g, int32_t id) = nullptr;
  // 1 when the first name is in the set (its id in *id).
  int32_t (*get_id)(GraphicRecord* g, char** names, int32_t count, uint32_t locale, int32_t* id) = nullptr;
  // The name truncated to size-1; its length, 0 when absent.
  int32_t (*name)(GraphicRecord* g, int32_t id, char* buffer, int32_t size) = nullptr;
  // A copy of the value; false when absent.
  bool (*get_value)(GraphicRecord* g, int32_t id, VARIANT* value) = nullptr;
  // Stores the value (of the property's own type); false when it fails.
  bool (*set_value)(GraphicRecord* g, int32_t id, const VARIANT* value) = nullptr;
};
void SetUserPropertySeams(const UserPropertySeams& seams);
const UserPropertySeams& UserProperties();

// The graphic styles' accessors as the style seams.
StyleSeams AccessorStyleSeams();
// Fills the style trees' seam for regen-method properties: resetting a
// graphic's own properties to their markers, and copying those left at the
// marker from a template.
void InstallStyleTreePropertySeams();

// Installs the accessor style seams, no user property sets, and the
// engine's property functions in the regen methods' default entry table.
void InstallPropertySeams();

}  // namespace qv::engine::properties
